#include "kit/gui/EditorBase.h"

#include "kit/gui/LookAndFeel.h"

namespace kellwyn
{
EditorBase::EditorBase (ProcessorBase& owner)
    : juce::AudioProcessorEditor (owner),
      trackColour (owner.getTrackProperties().colour),
      trackName (owner.getTrackProperties().name)
{
}

void EditorBase::showTrackProperties (const juce::AudioProcessor::TrackProperties& track)
{
    trackColour = track.colour;
    trackName = track.name;
    repaint();
}

void EditorBase::drawTrackStrip (juce::Graphics& g, juce::Colour background, float scale) const
{
    const auto stripHeight = static_cast<int> (20.0f * scale);
    g.setColour (trackColour);
    g.fillRect (0, getHeight() - stripHeight, getWidth(), stripHeight);

    // A transparent strip shows the background, so the name must stand out from that.
    g.setColour (contrastingTextColour (trackColour.isTransparent() ? background : trackColour));
    g.setFont (juce::Font (20.0f * scale, juce::Font::bold));
    drawTextCentredOn (g, trackName, getWidth() / 2, getHeight() - static_cast<int> (4.0f * scale));
}

void drawTextCentredOn (juce::Graphics& g, const juce::String& text, int x, int baselineY)
{
    g.drawSingleLineText (text, x, baselineY, juce::Justification::horizontallyCentred);
}
} // namespace kellwyn

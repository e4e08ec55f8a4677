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
    g.setFont (editorFont (20.0f * scale, juce::Font::bold));
    drawTextCentredOn (g, trackName, getWidth() / 2, getHeight() - static_cast<int> (4.0f * scale));
}

juce::Font editorFont (float height, int styleFlags)
{
    juce::Font requested (height, styleFlags); // not const: returned by move
    const auto wantsBold = (styleFlags & juce::Font::bold) != 0;
    const auto wantsItalic = (styleFlags & juce::Font::italic) != 0;

    const auto hasStyle = [&] (const juce::String& style) {
        bool bold = false, italic = false;
        for (const auto& word : juce::StringArray::fromTokens (style.toLowerCase(), false))
        {
            if (word == "bold")
                bold = true;
            else if (word == "italic" || word == "oblique")
                italic = true;
            else if (word != "regular" && word != "book" && word != "normal" && word != "roman")
                return false; // condensed, light and the like are other faces
        }
        return bold == wantsBold && italic == wantsItalic;
    };

    const auto family = requested.getTypefacePtr()->getName();
    for (const auto& style : juce::Font::findAllTypefaceStyles (family))
        if (hasStyle (style))
            return juce::Font (family, style, height);

    return requested;
}

void drawTextCentredOn (juce::Graphics& g, const juce::String& text, int x, int baselineY)
{
    g.drawSingleLineText (text, x, baselineY, juce::Justification::horizontallyCentred);
}

void drawTitleStrip (juce::Graphics& g, juce::Rectangle<int> titleArea, const juce::String& title,
                     int trademarkOffset, float scale)
{
    g.setColour (juce::Colours::black);
    g.fillRect (titleArea);
    g.setColour (juce::Colour (titleTextColour));
    g.setFont (editorFont (25.0f * scale, juce::Font::bold | juce::Font::italic));
    drawTextCentredOn (g, title, titleArea.getCentreX(), titleArea.getCentreY() + static_cast<int> (7.0f * scale));
    g.setColour (juce::Colours::silver);
    g.setFont (editorFont (10.0f * scale));
    drawTextCentredOn (g, "TM", titleArea.getCentreX() + trademarkOffset, titleArea.getCentreY());
}
} // namespace kellwyn

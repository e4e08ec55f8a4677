#include "kit/dynamics/DynamicsEditor.h"

#include "kit/gui/ChannelSetName.h"

namespace kellwyn::dynamics
{
DynamicsEditorFrame::DynamicsEditorFrame (ProcessorBase& p, const DynamicsEditorStyle& s)
    : EditorBase (p),
      style (s),
      numInputs (p.getTotalNumInputChannels()),
      numOutputs (p.getTotalNumOutputChannels())
{
}

int DynamicsEditorFrame::layOut (juce::Component& inputFader, juce::Component& inputMeter, juce::Component& outputFader,
                                 juce::Component& outputMeter, juce::Component& centreMeter, juce::Component& modeButton,
                                 juce::Component& bypassButton, juce::Component& automation, juce::Component& help,
                                 juce::Component& info)
{
    area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (30, getHeight()));
    const auto c = area.getCentreX();
    const auto rightColumn = style.width - meterWidth - 22; // the fixed width: only help and info follow the actual one

    inputFader.setBounds (22, 182, meterWidth, faderHeight);
    inputMeter.setBounds (22, 50, meterWidth, levelMeterHeight);
    outputFader.setBounds (rightColumn, 182, meterWidth, faderHeight);
    outputMeter.setBounds (rightColumn, 50, meterWidth, levelMeterHeight);
    centreMeter.setBounds (c - meterWidth / 2, 52, meterWidth, gainMeterHeight);
    automation.setBounds (c - 78, 347, 156, 44);
    bypassButton.setBounds (5, 5, buttonWidth, buttonHeight);
    modeButton.setBounds (c - buttonWidth / 2, 229, buttonWidth, buttonHeight);
    help.setBounds (getWidth() - 43, 5, 18, 20);
    info.setBounds (getWidth() - 23, 5, 18, 20);
    return c;
}

void DynamicsEditorFrame::placeKnobs (int centre, std::initializer_list<juce::Component*> knobs)
{
    auto x = centre - knobSize * static_cast<int> (knobs.size()) / 2;
    for (auto* knob : knobs)
    {
        knob->setBounds (x, 275, knobSize, knobSize);
        x += knobSize;
    }
}

void DynamicsEditorFrame::paint (juce::Graphics& g)
{
    const juce::Colour background (style.background);
    const auto c = area.getCentreX();
    const auto width = style.width;

    g.fillAll (background);
    drawTitleStrip (g, titleArea, style.title, style.trademarkOffset);

    // The middle panel, darker below the gain meter and beside it.
    const auto panel = background.darker();
    g.setColour (panel);
    g.fillRoundedRectangle (100.0f, 35.0f, float (width - 200), float (editorHeight - 60), 5.0f);
    g.setColour (panel.darker());
    g.fillRect (100, 255, width - 200, 85);
    g.fillRect (c - meterWidth / 2 - 24, 52, 24, gainMeterHeight);
    g.fillRect (c + meterWidth / 2, 52, 24, gainMeterHeight);
    juce::LookAndFeel_V2::drawBevel (g, c - meterWidth / 2 - 26, 48, meterWidth + 52, gainMeterHeight + 8, 4,
                                     panel.darker (style.bevelDarker), panel.brighter (style.bevelBrighter));

    drawTrackStrip (g, background);

    g.setColour (background.contrasting (style.captionContrast));
    g.setFont (editorFont (11.0f, juce::Font::bold));
    drawTextCentredOn (g, style.meterCaption, c, 45);
    for (const auto& [text, baseline] : style.scale)
    {
        drawTextCentredOn (g, text, c - 40, baseline);
        drawTextCentredOn (g, text, c + 40, baseline);
    }

    g.setFont (editorFont (18.0f, juce::Font::bold));
    drawTextCentredOn (g, channelSetName (numInputs), 50, 45);
    drawTextCentredOn (g, channelSetName (numOutputs), width - 50, 45);

    g.setFont (editorFont (15.0f));
    drawTextCentredOn (g, "In", style.inOutInset, 395);
    drawTextCentredOn (g, "Out", width - style.inOutInset, 395);
}
} // namespace kellwyn::dynamics

#include "PluginEditor.h"

#include "MorliskIdentity.h"
#include "kit/gui/ChannelSetName.h"

MorliskAudioProcessorEditor::MorliskAudioProcessorEditor (MorliskAudioProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : EditorBase (p),
      inputGainAttachment (parameters, "inputgain", inputGainSlider),
      outputGainAttachment (parameters, "outputgain", outputGainSlider),
      thresholdAttachment (parameters, "threshold", thresholdSlider),
      articulateAttachment (parameters, "articulate", articulateSlider),
      ratioAttachment (parameters, "ratio", ratioSlider),
      modeAttachment (parameters, "mode", modeButton),
      bypassButton (p),
      bypassAttachment (parameters, "bypass", bypassButton),
      numInputs (p.getTotalNumInputChannels()),
      numOutputs (p.getTotalNumOutputChannels()),
      inputMeter (numInputs, int (kellwyn::dynamics::MeterStage::input), p),
      outputMeter (numOutputs, int (kellwyn::dynamics::MeterStage::output), p),
      gainReductionMeter (p),
      automationButtons (p),
      helpButton (kellwyn::helpPage (kellwyn::morlisk::identity)),
      infoButton (p)
{
    setOpaque (true);

    for (auto* widget : std::initializer_list<juce::Component*> { &inputGainSlider, &inputMeter, &outputGainSlider, &outputMeter,
                                                                  &gainReductionMeter, &thresholdSlider, &articulateSlider,
                                                                  &ratioSlider, &modeButton, &bypassButton, &automationButtons,
                                                                  &helpButton, &infoButton })
        addAndMakeVisible (widget);

    setSize (editorWidth, editorHeight);
}

void MorliskAudioProcessorEditor::resized()
{
    area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (30, getHeight()));
    const auto c = area.getCentreX();

    inputGainSlider.setBounds (22, 182, meterWidth, faderHeight);
    inputMeter.setBounds (22, 50, meterWidth, levelMeterHeight);
    outputGainSlider.setBounds (editorWidth - meterWidth - 22, 182, meterWidth, faderHeight);
    outputMeter.setBounds (editorWidth - meterWidth - 22, 50, meterWidth, levelMeterHeight);
    gainReductionMeter.setBounds (c - meterWidth / 2, 52, meterWidth, gainMeterHeight);
    thresholdSlider.setBounds (c - 90, 275, rotarySize, rotarySize);
    ratioSlider.setBounds (c - 30, 275, rotarySize, rotarySize);
    articulateSlider.setBounds (c + 30, 275, rotarySize, rotarySize);
    automationButtons.setBounds (c - 78, 347, 156, 44);
    bypassButton.setBounds (5, 5, buttonWidth, buttonHeight);
    modeButton.setBounds (c - buttonWidth / 2, 229, buttonWidth, buttonHeight);
    helpButton.setBounds (getWidth() - 43, 5, 18, 20);
    infoButton.setBounds (getWidth() - 23, 5, 18, 20);
}

void MorliskAudioProcessorEditor::paint (juce::Graphics& g)
{
    using kellwyn::drawTextCentredOn;
    using kellwyn::editorFont;

    const juce::Colour background (backgroundColour);
    const auto c = area.getCentreX();

    g.fillAll (background);
    g.setColour (juce::Colours::black);
    g.fillRect (titleArea);

    g.setColour (juce::Colour (0xffeeeeee));
    g.setFont (editorFont (25.0f, juce::Font::bold | juce::Font::italic));
    drawTextCentredOn (g, "Morlisk", titleArea.getCentreX(), titleArea.getCentreY() + 7);
    g.setColour (juce::Colours::silver);
    g.setFont (editorFont (10.0f));
    drawTextCentredOn (g, "TM", titleArea.getCentreX() + 65, titleArea.getCentreY());

    // The middle panel, darker below the gain meter and beside it.
    const auto panel = background.darker();
    g.setColour (panel);
    g.fillRoundedRectangle (100.0f, 35.0f, float (editorWidth - 200), float (editorHeight - 60), 5.0f);
    g.setColour (panel.darker());
    g.fillRect (100, 255, editorWidth - 200, 85);
    g.fillRect (c - meterWidth / 2 - 24, 52, 24, gainMeterHeight);
    g.fillRect (c + meterWidth / 2, 52, 24, gainMeterHeight);
    juce::LookAndFeel_V2::drawBevel (g, c - meterWidth / 2 - 26, 48, meterWidth + 52, gainMeterHeight + 8, 4,
                                     panel.darker (0.95f), panel.brighter (0.1f));

    drawTrackStrip (g, background);

    // The gain meter's scale: +6 dB at its top edge, -13 dB at its bottom.
    g.setColour (background.contrasting (0.8f));
    g.setFont (editorFont (11.0f, juce::Font::bold));
    drawTextCentredOn (g, "Gain", c, 45);
    const std::pair<const char*, int> scale[] = { { "+3", 82 }, { "0db", 109 }, { "-3", 136 }, { "-6", 163 }, { "-9", 189 } };
    for (const auto& [text, baseline] : scale)
    {
        drawTextCentredOn (g, text, c - 40, baseline);
        drawTextCentredOn (g, text, c + 40, baseline);
    }

    g.setFont (editorFont (18.0f, juce::Font::bold));
    drawTextCentredOn (g, kellwyn::channelSetName (numInputs), 50, 45);
    drawTextCentredOn (g, kellwyn::channelSetName (numOutputs), editorWidth - 50, 45);

    g.setFont (editorFont (15.0f));
    drawTextCentredOn (g, "In", 50, 395);
    drawTextCentredOn (g, "Out", editorWidth - 50, 395);
}

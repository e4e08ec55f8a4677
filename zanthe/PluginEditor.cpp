#include "PluginEditor.h"

ZantheAudioProcessorEditor::ZantheAudioProcessorEditor (ZantheAudioProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : EditorBase (p),
      trimAttachment (parameters, "trim", trimSlider),
      highPassAttachment (parameters, "highpasshz", highPassSlider),
      lowPassAttachment (parameters, "lowpasshz", lowPassSlider),
      highPassQAttachment (parameters, "higpassq", highPassQSlider),
      lowPassQAttachment (parameters, "lowpassq", lowPassQSlider),
      lowPassButtonAttachment (parameters, "enablelow", lowPassButton),
      highPassButtonAttachment (parameters, "enablehigh", highPassButton),
      infoButton (p)
{
    for (auto* widget : std::initializer_list<juce::Component*> { &trimSlider, &highPassSlider, &lowPassSlider,
                                                                  &highPassQSlider, &lowPassQSlider,
                                                                  &highPassButton, &lowPassButton, &infoButton })
        addAndMakeVisible (widget);

    setSize (editorWidth, editorHeight);
}

void ZantheAudioProcessorEditor::resized()
{
    area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (30, getHeight()));
    const auto cx = area.getX() + area.getWidth() / 2;
    const auto cy = area.getY() + area.getHeight() / 2;

    trimSlider.setBounds (22, 50, trimWidth, trimHeight);
    highPassSlider.setBounds (cx - 30, cy + 30, rotarySize, rotarySize);
    lowPassSlider.setBounds (cx + 60, cy + 30, rotarySize, rotarySize);
    highPassQSlider.setBounds (cx - 30, cy - 60, rotarySize, rotarySize);
    lowPassQSlider.setBounds (cx + 60, cy - 60, rotarySize, rotarySize);
    highPassButton.setBounds (cx - 33, 45, buttonWidth, buttonHeight);
    lowPassButton.setBounds (cx + 57, 45, buttonWidth, buttonHeight);
    infoButton.setBounds (getWidth() - 20, 5, 18, 20);
}

void ZantheAudioProcessorEditor::paint (juce::Graphics& g)
{
    const juce::Colour background (backgroundColour);
    g.fillAll (background);

    kellwyn::drawTitleStrip (g, titleArea, "Zanthe", 60);

    // The trim panel is outlined, the two filter panels filled.
    const auto panelWidth = static_cast<float> (getWidth() - 200);
    const auto panelHeight = static_cast<float> (getHeight() - 60);
    g.setColour (background.darker (0.4f));
    g.drawRoundedRectangle (10.0f, 35.0f, panelWidth, panelHeight, 5.0f, 3.0f);
    g.fillRoundedRectangle (100.0f, 35.0f, panelWidth, panelHeight, 5.0f);
    g.fillRoundedRectangle (190.0f, 35.0f, panelWidth, panelHeight, 5.0f);

    drawTrackStrip (g, background);

    g.setColour (kellwyn::contrastingTextColour (background));
    g.setFont (kellwyn::editorFont (13.0f));
    kellwyn::drawTextCentredOn (g, "Trim", 48, 47);
}

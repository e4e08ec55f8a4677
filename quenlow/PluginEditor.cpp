#include "PluginEditor.h"

QuenlowAudioProcessorEditor::QuenlowAudioProcessorEditor (QuenlowAudioProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : EditorBase (p),
      panAttachment (parameters, "pan", panSlider),
      volumeAttachment (parameters, "slider", volumeSlider),
      infoButton (p)
{
    setOpaque (true);

    for (auto* widget : std::initializer_list<juce::Component*> { &panSlider, &volumeSlider, &infoButton })
        addAndMakeVisible (widget);

    setSize (editorWidth, editorHeight);
}

void QuenlowAudioProcessorEditor::resized()
{
    area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (30, getHeight()));

    panSlider.setBounds (30, 70, panWidth, panHeight);
    volumeSlider.setBounds (area.getX() + area.getWidth() / 2 - volumeWidth / 2, 125, volumeWidth, volumeHeight);
    infoButton.setBounds (getWidth() - 20, 5, 18, 20);
}

void QuenlowAudioProcessorEditor::paint (juce::Graphics& g)
{
    const juce::Colour background (backgroundColour);
    g.fillAll (background);

    kellwyn::drawTitleStrip (g, titleArea, "Quenlow", 55);

    g.setColour (background.darker (0.4f));
    g.fillRoundedRectangle (30.0f, 40.0f, static_cast<float> (getWidth() - 60), static_cast<float> (getHeight() - 70), 5.0f);

    drawTrackStrip (g, background);

    g.setColour (kellwyn::contrastingTextColour (background));
    g.setFont (kellwyn::editorFont (18.0f));
    kellwyn::drawTextCentredOn (g, "Haas Effect Pan", area.getCentreX(), 63);
    kellwyn::drawTextCentredOn (g, "Volume", area.getCentreX(), 340);
}

#include "PluginEditor.h"

#include "OmbrelIdentity.h"
#include "kit/gui/ChannelSetName.h"

#include <cmath>

namespace
{
constexpr float largestScale = 2.5f;
} // namespace

float OmbrelAudioProcessorEditor::largestScaleFor (int displayHeight) noexcept
{
    return juce::jmin (largestScale, static_cast<float> (displayHeight) * 0.9f / static_cast<float> (unscaledHeight));
}

float OmbrelAudioProcessorEditor::scaleFromState (const juce::var& pluginScale) noexcept
{
    // The state comes from the host's project: a value that is no number, or
    // one no display could show, must not size the window.
    const auto value = static_cast<double> (pluginScale);
    if (! std::isfinite (value))
        return 1.0f;

    return static_cast<float> (juce::jlimit (1.0, static_cast<double> (largestScale), value));
}

OmbrelAudioProcessorEditor::OmbrelAudioProcessorEditor (OmbrelAudioProcessor& p, juce::AudioProcessorValueTreeState& tree)
    : EditorBase (p),
      audioProcessor (p),
      parameters (tree),
      spectroGram (tree),
      bypassButton (p),
      bypassAttachment (tree, "bypass", bypassButton),
      helpButton (kellwyn::helpPage (kellwyn::ombrel::identity)),
      infoButton (p),
      responseAttachment (tree, "response", responseSlider),
      bandMinAttachment (tree, "bandlimitmin", bandMinSlider),
      bandMaxAttachment (tree, "bandlimitmax", bandMaxSlider),
      weightingAttachment (tree, "weighting", weightingButtons.getPinkButton()),
      plus3dbAttachment (tree, "plus3db", weightingButtons.getPlus3dbButton())
{
    setOpaque (true);

    scaleButton.onClick = [this] { toggleScale(); };
    responseSlider.setTooltip ("The Response control allows you to adjust\nhow quickly Ombrel integrates the ongoing RMS levels.\nDefault is 0.97 (97%)");
    bandMinSlider.setTooltip ("Sets the minimum level of the desired spectral band\nwith values from -66db to -33db.\nDefault is -50db");
    bandMaxSlider.setTooltip ("Sets the maximum level of the desired spectral band\nwith values from -27db to -6db.\nDefault is -9db");

    for (auto* widget : std::initializer_list<juce::Component*> { &bypassButton, &helpButton, &infoButton, &scaleButton,
                                                                  &spectroGram, &responseSlider, &bandMinSlider,
                                                                  &bandMaxSlider, &weightingButtons })
        addAndMakeVisible (widget);

    // Without a known display the window keeps its normal size.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    maxScale = largestScaleFor (display != nullptr ? display->userArea.getHeight() : unscaledHeight);

    scale = scaleFromState (parameters.state.getProperty (OmbrelAudioProcessor::pluginScale));
    scaleButton.setButtonText (scale > 1.0f ? "-" : "+");
    scaleButton.setTooltip ("Allows the plugin to be scaled from from 1.0X to " + juce::String (maxScale) + "X.\nDefault is 1.0X.");
    applyScale();

    startTimer (33);
}

OmbrelAudioProcessorEditor::~OmbrelAudioProcessorEditor()
{
    stopTimer();
}

void OmbrelAudioProcessorEditor::toggleScale()
{
    // Enlarging stores the display's largest scale even when that is below 1,
    // where the window stays at its normal size.
    const auto enlarge = ! (scale > 1.0f);
    scaleButton.setButtonText (enlarge ? "-" : "+");
    parameters.state.setProperty (OmbrelAudioProcessor::pluginScale, enlarge ? static_cast<double> (maxScale) : 1.0, nullptr);
    scale = scaleFromState (parameters.state.getProperty (OmbrelAudioProcessor::pluginScale));
    applyScale();
}

void OmbrelAudioProcessorEditor::applyScale()
{
    editorWidth = scaled (unscaledWidth);
    editorHeight = scaled (unscaledHeight);
    spectrumSize = static_cast<int> (static_cast<float> (editorWidth) * 0.8958f);
    setSize (editorWidth, editorHeight);
}

void OmbrelAudioProcessorEditor::timerCallback()
{
    if (audioProcessor.getFrames().consume ([this] (const kellwyn::ombrel::FrameView& frame) { spectroGram.renderSpectrogram (frame); }))
        spectroGram.repaint();
}

void OmbrelAudioProcessorEditor::resized()
{
    const auto width = getWidth(), height = getHeight();

    area = getLocalBounds();
    titleArea = area.removeFromTop (juce::jmin (scaled (30), height));

    bypassButton.setBounds (scaled (5), scaled (5), scaled (66), scaled (20));
    scaleButton.setBounds (width - scaled (63), scaled (5), scaled (18), scaled (20));
    helpButton.setBounds (width - scaled (43), scaled (5), scaled (18), scaled (20));
    infoButton.setBounds (width - scaled (23), scaled (5), scaled (18), scaled (20));

    spectroGram.setBounds ((width - spectrumSize) / 2, static_cast<int> (16.0f * scale + 56.0f * scale), spectrumSize, spectrumSize);

    responseSlider.setBounds (scaled (22), height - scaled (77), scaled (100), scaled (40));
    weightingButtons.setBounds (scaled (132), height - scaled (76), scaled (40), scaled (48));
    bandMinSlider.setBounds (scaled (238), height - scaled (77), scaled (100), scaled (40));
    bandMaxSlider.setBounds (scaled (338), height - scaled (77), scaled (100), scaled (40));
}

void OmbrelAudioProcessorEditor::paint (juce::Graphics& g)
{
    using kellwyn::drawTextCentredOn;
    using kellwyn::editorFont;

    const juce::Colour background (backgroundColour);
    const auto width = getWidth(), height = getHeight();
    const auto s = scale;

    g.fillAll (background);
    kellwyn::drawTitleStrip (g, titleArea, "Ombrel", scaled (70), s);

    g.setColour (background.contrasting (0.8f));
    g.setFont (editorFont (18.0f * s, juce::Font::bold));
    drawTextCentredOn (g, kellwyn::channelSetName (audioProcessor.getTotalNumInputChannels()), scaled (47), scaled (52));
    drawTextCentredOn (g, "Ombrel Analyzer", area.getCentreX(), scaled (45));

    // The display's frame, and the black strip of captions above it.
    juce::LookAndFeel_V2::drawBevel (g, area.getCentreX() - spectrumSize / 2 - scaled (4), scaled (56), scaled (420), scaled (432),
                                     scaled (4), background.darker (0.95f), background.brighter (0.25f), true, true);
    g.setColour (juce::Colours::black);
    g.fillRect ((width - spectrumSize) / 2, scaled (60), spectrumSize, scaled (12));

    const auto captionBaseline = static_cast<int> (58.0f * s + 12.0f * s);
    const char* const decibels[] = { "-12", "-24", "-36", "-48", "-60" };
    const float leftCaptions[] = { 46.0f, 69.0f, 91.0f, 113.0f, 135.0f };
    const float rightCaptions[] = { 47.0f, 71.0f, 93.0f, 116.0f, 139.0f };
    g.setColour (juce::Colours::white);
    g.setFont (editorFont (10.0f * s));
    for (size_t i = 0; i < std::size (decibels); ++i)
    {
        drawTextCentredOn (g, decibels[i], scaled (leftCaptions[i]), captionBaseline);
        drawTextCentredOn (g, decibels[i], width - scaled (rightCaptions[i]), captionBaseline);
    }
    drawTextCentredOn (g, "Hz", area.getCentreX(), captionBaseline);
    g.setColour (juce::Colours::yellow);
    drawTextCentredOn (g, "Left", scaled (177), captionBaseline);
    drawTextCentredOn (g, "Right", width - scaled (178), captionBaseline);

    drawTrackStrip (g, background, s);

    // Panels of the control strip and their captions.
    const auto panel = background.darker (0.4f);
    const auto h = static_cast<float> (height);
    g.setColour (panel);
    g.fillRoundedRectangle (20.0f * s, h - 80.0f * s, 104.0f * s, 55.0f * s, 3.0f * s);
    g.fillRoundedRectangle (130.0f * s, h - 80.0f * s, 100.0f * s, 55.0f * s, 3.0f * s);
    g.fillRoundedRectangle (236.0f * s, h - 80.0f * s, 204.0f * s, 55.0f * s, 3.0f * s);

    g.setColour (panel.contrasting (0.8f));
    g.setFont (editorFont (10.0f * s, juce::Font::bold));
    drawTextCentredOn (g, "Response", scaled (72), height - scaled (28));
    drawTextCentredOn (g, "Weighting", scaled (200), height - scaled (63));
    drawTextCentredOn (g, "Low End", scaled (200), height - scaled (41));
    drawTextCentredOn (g, "+3db Shelf", scaled (200), height - scaled (31));
    drawTextCentredOn (g, "Band Minimum", scaled (288), height - scaled (28));
    drawTextCentredOn (g, "Band Maximum", scaled (388), height - scaled (28));
}

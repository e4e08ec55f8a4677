#pragma once

#include "PluginProcessor.h"
#include "SpectroGram.h"
#include "kit/gui/Buttons.h"
#include "kit/gui/EditorBase.h"
#include "kit/gui/Sliders.h"

/** Ombrel's window: a title bar with bypass, size, help and information
    buttons, the spectrum display in a bevelled frame, and a control strip with
    the response slider, the weighting buttons and the two band limits, over
    the host track's strip. The whole layout scales by one factor, kept in the
    saved state as "pluginScale". Drawn with the framework's default look. */
class OmbrelAudioProcessorEditor : public kellwyn::EditorBase,
                                   public juce::Timer
{
public:
    OmbrelAudioProcessorEditor (OmbrelAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~OmbrelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::Colour getBackgroundColour() const override { return juce::Colour (backgroundColour); }

    /** Renders the frame the processor has handed over, if any. */
    void timerCallback() override;

    /** The largest scale for a main display whose user area is this high:
        the window then takes at most 90 % of it, and never more than 2.5 times
        its size. Below 1 on displays up to 635 pixels high. */
    static float largestScaleFor (int displayHeight) noexcept;

    /** The scale the saved state asks for, at least 1 and at most 2.5. */
    static float scaleFromState (const juce::var& pluginScale) noexcept;

    static constexpr int unscaledWidth = 460, unscaledHeight = 572;
    static constexpr juce::uint32 backgroundColour = 0xff22506f;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void toggleScale();
    void applyScale();
    int scaled (float length) const noexcept { return static_cast<int> (length * scale); }

    OmbrelAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& parameters;

    // Each attachment follows its widget, so it is destroyed first.
    SpectroGram spectroGram;
    kellwyn::BypassTextButton<OmbrelAudioProcessor> bypassButton;
    ButtonAttachment bypassAttachment;
    kellwyn::HelpButton helpButton;
    kellwyn::InformationButton<OmbrelAudioProcessor> infoButton;
    juce::TextButton scaleButton;
    kellwyn::HorizontalSlider responseSlider { juce::Slider::TextBoxAbove, false };
    SliderAttachment responseAttachment;
    kellwyn::HorizontalSlider bandMinSlider { juce::Slider::TextBoxAbove, true };
    SliderAttachment bandMinAttachment;
    kellwyn::HorizontalSlider bandMaxSlider { juce::Slider::TextBoxAbove, true };
    SliderAttachment bandMaxAttachment;
    WeightingButtons weightingButtons { spectroGram };
    ButtonAttachment weightingAttachment, plus3dbAttachment;

    float scale = 1.0f;
    int editorWidth = unscaledWidth, editorHeight = unscaledHeight, spectrumSize = 412;
    float maxScale = 2.5f;

    juce::Rectangle<int> area, titleArea;
    juce::TooltipWindow tooltipWindow { this, 700 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OmbrelAudioProcessorEditor)
};

// Decibel sliders show linear gains in decibels and read typed decibels back.
#include "support/ComponentSearch.h"
#include "support/TestSignals.h"
#include "kit/gui/Sliders.h"
#include "zanthe/PluginProcessor.h"

#include <gtest/gtest.h>

using kellwyn::dbLinearSlider;
using kellwyn::dbRotarySlider;
using kellwyn::HorizontalSlider;

namespace
{
struct TextCase
{
    double gain;
    const char* oneDecimal;  // dbLinearSlider
    const char* twoDecimals; // dbRotarySlider, decibel HorizontalSlider
};

const TextCase textCases[] = {
    { 1.0, "+0.0 dB", "+0.00 dB" },
    { 0.5, "-6.0 dB", "-6.02 dB" },
    { 2.0, "+6.0 dB", "+6.02 dB" },
    { 3.98107195, "+12.0 dB", "+12.00 dB" },
    { 0.251188636, "-12.0 dB", "-12.00 dB" },
    { 0.0000125, "-98.1 dB", "-98.06 dB" },
    { 0.00001, "-INF dB", "-INF dB" }, // -100 dB is the floor
    { 0.000001, "-INF dB", "-INF dB" },
    { 0.0, "-INF dB", "-INF dB" },
    { -0.5, "-INF dB", "-INF dB" },
};

struct ParseCase
{
    const char* typed;
    double gain;
};

const ParseCase parseCases[] = {
    { "-6", 0.501187 },
    { "-6 dB", 0.501187 },
    { "  -6dB", 0.501187 },
    { "+6.02 dB", 1.999862 },
    { "12", 3.981072 },
    { "-INF", 0.0 },
    { "-INF dB", 0.0 },
    { "-120", 0.0 },
    { "-100", 0.0 },
    { "-99.9", 0.0000101158 },
    { "abc", 1.0 },
    { "", 1.0 },
};
} // namespace

TEST (DecibelSliders, ShowGainsAsDecibelsWithTheirOwnDecimals)
{
    dbLinearSlider fader ("fader");
    dbRotarySlider knob ("Gain", "knob");
    HorizontalSlider horizontal (juce::Slider::TextBoxAbove, true);

    for (const auto& c : textCases)
    {
        EXPECT_EQ (fader.getTextFromValue (c.gain), c.oneDecimal) << c.gain;
        EXPECT_EQ (knob.getTextFromValue (c.gain), c.twoDecimals) << c.gain;
        EXPECT_EQ (horizontal.getTextFromValue (c.gain), c.twoDecimals) << c.gain;
    }
}

TEST (DecibelSliders, ReadTypedDecibelsAsGains)
{
    dbLinearSlider fader ("fader");
    dbRotarySlider knob ("Gain", "knob");
    HorizontalSlider horizontal (juce::Slider::TextBoxAbove, true);

    for (const auto& c : parseCases)
    {
        const auto tolerance = 1.0e-6;
        EXPECT_NEAR (fader.getValueFromText (c.typed), c.gain, tolerance) << '"' << c.typed << '"';
        EXPECT_NEAR (knob.getValueFromText (c.typed), c.gain, tolerance) << '"' << c.typed << '"';
        EXPECT_NEAR (horizontal.getValueFromText (c.typed), c.gain, tolerance) << '"' << c.typed << '"';
    }
}

TEST (DecibelSliders, TypedTextReachesTheParameterLimitedToItsRange)
{
    ZantheAudioProcessor processor;
    dbLinearSlider trim ("trim");
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.parameters, "trim", trim);
    auto* box = kellwyn::test::valueBoxOf (trim);
    ASSERT_NE (box, nullptr);

    const struct
    {
        const char* typed;
        float trim;
        const char* shown;
    } cases[] = {
        { "-6 dB", 0.501f, "-6.0 dB" },
        { "-INF", 0.251188636f, "-12.0 dB" }, // 0, limited to the range's start
        { "+20", 3.981f, "+12.0 dB" },        // the largest value on the parameter's grid
        { "abc", 1.0f, "+0.0 dB" },
    };

    for (const auto& c : cases)
    {
        box->setText (c.typed, juce::sendNotificationSync);
        EXPECT_NEAR (kellwyn::test::getParameter (processor.parameters, "trim"), c.trim, 1.0e-6f) << c.typed;
        EXPECT_EQ (box->getText(), c.shown) << c.typed;
    }
}

TEST (HorizontalSlider, WithoutDecibelsShowsAndReadsThePlainValue)
{
    HorizontalSlider slider (juce::Slider::TextBoxAbove, false);

    EXPECT_EQ (slider.getTextFromValue (0.25), "0.25");
    EXPECT_EQ (slider.getTextFromValue (-3.0), "-3");
    EXPECT_EQ (slider.getTextFromValue (44100.0), "44100");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("12.5 Hz"), 12.5);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("-80"), -80.0);
}

TEST (SliderClasses, ConfigureStyleAndTextBoxAsTheEditorsExpect)
{
    kellwyn::RotarySlider rotary ("HiPass Q", "tip r");
    dbRotarySlider dbRotary ("Threshold", "tip d");
    dbLinearSlider linear ("tip l");
    kellwyn::PanSlider pan ("tip p");
    HorizontalSlider horizontal (juce::Slider::TextBoxAbove, true);

    const struct
    {
        juce::Slider& slider;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition box;
        int boxWidth, boxHeight;
        const char* tooltip;
    } cases[] = {
        { rotary, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow, 48, 20, "tip r" },
        { dbRotary, juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow, 54, 20, "tip d" },
        { linear, juce::Slider::LinearVertical, juce::Slider::TextBoxAbove, 56, 20, "tip l" },
        { pan, juce::Slider::LinearHorizontal, juce::Slider::TextBoxAbove, 56, 20, "tip p" },
        { horizontal, juce::Slider::LinearHorizontal, juce::Slider::TextBoxAbove, 100, 40, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip);
        EXPECT_EQ (c.slider.getSliderStyle(), c.style);
        EXPECT_EQ (c.slider.getTextBoxPosition(), c.box);
        EXPECT_EQ (c.slider.getTextBoxWidth(), c.boxWidth);
        EXPECT_EQ (c.slider.getTextBoxHeight(), c.boxHeight);
        EXPECT_TRUE (c.slider.isTextBoxEditable());
        EXPECT_EQ (c.slider.getTooltip(), c.tooltip);
    }

    EXPECT_EQ (horizontal.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0xff333333));
    EXPECT_EQ (horizontal.findColour (juce::Slider::textBoxTextColourId), juce::Colours::yellow);
}

TEST (RotarySlider, ShowsItsNameInYellowAboveTheKnob)
{
    juce::Component parent;
    dbRotarySlider knob ("Threshold", "tip");
    parent.addAndMakeVisible (knob);
    knob.setBounds (100, 100, 60, 60);

    EXPECT_EQ (knob.nameLabel.getText(), "Threshold");
    EXPECT_EQ (knob.nameLabel.getParentComponent(), &parent);
    EXPECT_TRUE (knob.nameLabel.isVisible());
    EXPECT_EQ (knob.nameLabel.getX(), 100);
    EXPECT_EQ (knob.nameLabel.getWidth(), 60);
    EXPECT_EQ (knob.nameLabel.getBottom(), 100);
    EXPECT_EQ (knob.nameLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (knob.nameLabel.findColour (juce::Label::textColourId), juce::Colours::yellow);
}

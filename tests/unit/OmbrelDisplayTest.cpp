// Ombrel's spectrum display, probed in snapshots after known signals have
// passed through the processor, and its weighting buttons.
#include "ombrel/PluginProcessor.h"
#include "ombrel/SpectroGram.h"
#include "support/Material.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using kellwyn::ombrel::frameSize;
using kellwyn::test::setParameter;

namespace
{
constexpr int size = 412; // the display's size in the editor at scale 1

/** A display fed through a processor, as the editor's timer feeds it. */
struct DisplayRig
{
    explicit DisplayRig (double rate) : sampleRate (rate)
    {
        processor.prepareToPlay (rate, 512);
        display.setSize (size, size);
    }

    /** Passes one frame of each tone (amplitude 0 for silence) and renders it. */
    void show (double leftAmplitude, double rightAmplitude, double frequency)
    {
        juce::AudioBuffer<float> buffer (2, frameSize + 1);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto phase = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
            buffer.setSample (0, i, static_cast<float> (leftAmplitude * std::cos (phase)));
            buffer.setSample (1, i, static_cast<float> (rightAmplitude * std::cos (phase)));
        }
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (processor.getFrames().consume ([this] (const auto& frame) { display.renderSpectrogram (frame); }));
    }

    juce::Image snapshot() { return display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f); }

    double sampleRate;
    OmbrelAudioProcessor processor;
    SpectroGram display { processor.parameters };
};

// Geometry of a 412-pixel display: 16-pixel label half-width, 1.9 pixels per dB.
constexpr float centre = size / 2.0f;
constexpr float labelHalf = 0.07767f * size / 2.0f;
constexpr float pixelsPerDb = (size - 2.0f * labelHalf) / 2.0f / 100.0f;

float barLength (float decibels) { return (decibels + 100.0f) * pixelsPerDb; }

/** The vertical middle of a band's row, in whole pixels. */
int rowMiddle (int band, int bands)
{
    const auto row = float (size) / float (bands);
    return static_cast<int> (float (size) - (float (band) + 0.5f) * row);
}

/** Bin 93 at 44.1 kHz lies in band 13, which holds 21 bins: the amplitude of
    a tone there whose unweighted band level reads `decibels`. */
double toneAmplitudeFor (float decibels)
{
    return std::pow (10.0, decibels / 20.0) * 2.0 * std::sqrt (21.0);
}

constexpr double rate = 44100.0;
const double bin93 = 93.0 * rate / frameSize;

::testing::AssertionResult looksLike (juce::Colour actual, juce::Colour expected, int tolerance = 4)
{
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };
    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.toDisplayString (false) << ", expected " << expected.toDisplayString (false);
}

bool isBlack (juce::Colour c) { return c.getRed() < 8 && c.getGreen() < 8 && c.getBlue() < 8; }
} // namespace

struct ColourCase
{
    float decibels, limitMinDb, limitMaxDb;
    float hue, brightness;
};

class OmbrelDisplayColour : public testing::TestWithParam<ColourCase>
{};

// A band's bar grows from the label column by 1.9 pixels per dB above -100 dB
// and is coloured from blue at the lower limit to red at the upper one.
TEST_P (OmbrelDisplayColour, BarLengthAndColourFollowTheLevelAndTheLimits)
{
    const auto& c = GetParam();
    DisplayRig rig (rate);
    setParameter (rig.processor.parameters, "bandlimitmin", juce::Decibels::decibelsToGain (c.limitMinDb));
    setParameter (rig.processor.parameters, "bandlimitmax", juce::Decibels::decibelsToGain (c.limitMaxDb));
    rig.display.setWeighting (false);
    rig.show (toneAmplitudeFor (c.decibels), 0.0, bin93);
    ASSERT_EQ (rig.display.getAnalyser().getBandCount(), 27);

    const auto image = rig.snapshot();
    const auto end = static_cast<int> (centre - labelHalf - barLength (c.decibels));
    const auto y = rowMiddle (13, 27) + 4; // clear of the outline's slope across the row
    const auto expected = juce::Colours::black.overlaidWith (juce::Colour (c.hue, 1.0f, c.brightness, juce::uint8 (191)));

    EXPECT_TRUE (looksLike (image.getPixelAt (end + 3, y), expected)) << "inside the left bar";
    EXPECT_TRUE (isBlack (image.getPixelAt (end - 3, y))) << "beyond the bar's end";
    EXPECT_TRUE (isBlack (image.getPixelAt (static_cast<int> (centre + labelHalf) + 12, y))) << "silent right channel";
    EXPECT_TRUE (isBlack (image.getPixelAt (end + 3, rowMiddle (5, 27)))) << "a band without signal";
}

INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelDisplayColour, testing::Values (ColourCase { -12.0f, -50.0f, -20.0f, 0.0f, 1.0f },         // above the upper limit: red
                                                                        ColourCase { -29.5f, -50.0f, -9.0f, 1.0f / 3.0f, 1.0f },   // halfway: green
                                                                        ColourCase { -40.0f, -45.0f, -25.0f, 0.5f, 1.0f },         // a quarter of the way: cyan
                                                                        ColourCase { -60.0f, -50.0f, -9.0f, 2.0f / 3.0f, 0.1f })); // below the lower limit: blue, dimmed

TEST (OmbrelDisplay, LeftAndRightMirrorEachOtherAroundTheLabels)
{
    DisplayRig rig (rate);
    rig.display.setWeighting (false);
    rig.show (toneAmplitudeFor (-20.0f), toneAmplitudeFor (-20.0f), bin93);
    const auto image = rig.snapshot();
    const auto y = rowMiddle (13, 27) + 4;
    const auto end = static_cast<int> (centre - labelHalf - barLength (-20.0f)); // 38

    for (auto x : { end - 3, end + 3, 100, 180 })
        EXPECT_TRUE (looksLike (image.getPixelAt (x, y), image.getPixelAt (size - 1 - x, y))) << "x = " << x;
    EXPECT_FALSE (isBlack (image.getPixelAt (size - 1 - (end + 3), y)));
    EXPECT_TRUE (isBlack (image.getPixelAt (size - 1 - (end - 3), y)));

    // The middle column holds the band's label in white.
    int white = 0;
    for (int x = static_cast<int> (centre - labelHalf); x < static_cast<int> (centre + labelHalf); ++x)
        for (int row = rowMiddle (13, 27) - 7; row <= rowMiddle (13, 27) + 7; ++row)
            white += image.getPixelAt (x, row).getBrightness() > 0.9f ? 1 : 0;
    EXPECT_GT (white, 10);
}

TEST (OmbrelDisplay, BandWithoutBinsAndSilenceDrawNoBar)
{
    // At 217088 Hz band 0 receives no bin; band 1 (bin 1 alone) shows the tone.
    DisplayRig rig (217088.0);
    rig.display.setWeighting (false);
    rig.show (0.5, 0.5, 60.0);
    ASSERT_EQ (rig.display.getAnalyser().getBandCount(), 33);

    auto image = rig.snapshot();
    const auto beside = static_cast<int> (centre - labelHalf) - 10;
    EXPECT_TRUE (isBlack (image.getPixelAt (beside, rowMiddle (0, 33)))) << "band 0";
    EXPECT_FALSE (isBlack (image.getPixelAt (beside, rowMiddle (1, 33)))) << "band 1";

    // Silence decays every bar below -100 dB, where it has no length.
    setParameter (rig.processor.parameters, "response", 0.8f);
    for (int frame = 0; frame < 60; ++frame)
        rig.show (0.0, 0.0, 60.0);
    image = rig.snapshot();
    for (int band = 0; band < 33; ++band)
        EXPECT_TRUE (isBlack (image.getPixelAt (beside, rowMiddle (band, 33)))) << "band " << band;
}

TEST (OmbrelDisplay, PinkNoiseReadsStraightWithWeightingAndFallsWithout)
{
    // Three seconds of random pink noise, left weighted, right not (two displays).
    DisplayRig rig (rate);
    SpectroGram plain (rig.processor.parameters);
    plain.setWeighting (false);
    kellwyn::test::PinkNoise pink (3);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    for (int b = 0; b < int (3.0 * rate) / 512; ++b)
    {
        pink.fill (block, 0);
        block.copyFrom (1, 0, block, 0, 0, 512);
        rig.processor.processBlock (block, midi);
        rig.processor.getFrames().consume ([&] (const kellwyn::ombrel::FrameView& frame) {
            // The transform works in place: the second display gets its own copy.
            std::vector<float> left (frame.left, frame.left + 2 * frameSize), right (frame.right, frame.right + 2 * frameSize);
            rig.display.renderSpectrogram (frame);
            plain.renderSpectrogram ({ left.data(), right.data(), frame.sampleRate });
        });
    }

    // Bands of seven bins and more; fewer bins scatter more.
    const auto db = [] (const SpectroGram& d, int band) { return 20.0 * std::log10 (d.getAnalyser().getLevel (0, band)); };
    const auto reference = db (rig.display, 17);
    double sumX = 0, sumY = 0, sumXY = 0, sumXX = 0;
    constexpr int first = 8, last = 26;

    for (int band = first; band <= last; ++band)
    {
        EXPECT_NEAR (db (rig.display, band), reference, 1.5) << "band " << band;
        const auto y = db (plain, band);
        sumX += band;
        sumY += y;
        sumXY += band * y;
        sumXX += band * band;
    }
    constexpr double n = last - first + 1;
    EXPECT_NEAR ((n * sumXY - sumX * sumY) / (n * sumXX - sumX * sumX), -1.0, 0.15) << "dB per band without weighting";
}

TEST (OmbrelDisplay, LevelsBeyondFloatRangeDrawAFullBar)
{
    // The band's sum of squares overflows to infinity: the bar still ends
    // beyond the display's edge instead of at an infinite coordinate.
    DisplayRig rig (rate);
    rig.show (1.0e30, 0.0, bin93);
    ASSERT_TRUE (std::isinf (rig.display.getAnalyser().getLevel (0, 13)));

    const auto image = rig.snapshot();
    const auto y = rowMiddle (13, 27) + 4;
    const auto red = juce::Colours::black.overlaidWith (juce::Colour (0.0f, 1.0f, 1.0f, juce::uint8 (191)));
    EXPECT_TRUE (looksLike (image.getPixelAt (1, y), red));
    EXPECT_TRUE (looksLike (image.getPixelAt (100, y), red));
}

TEST (OmbrelDisplay, ClicksSwitchLabelsNearTheCentreAndFreezeElsewhere)
{
    DisplayRig rig (rate);
    const auto click = [&rig] (float x) {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { x, 100.0f },
                                      juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &rig.display, &rig.display, juce::Time::getCurrentTime(), { x, 100.0f },
                                      juce::Time::getCurrentTime(), 1, false);
        rig.display.mouseDown (event);
    };

    click (centre + 17.0f);
    EXPECT_TRUE (rig.display.showsBandEdges());
    click (centre - 17.0f);
    EXPECT_FALSE (rig.display.showsBandEdges());

    rig.show (0.5, 0.5, bin93);
    const auto level = rig.display.getAnalyser().getLevel (0, 13);
    click (centre + 18.0f);
    EXPECT_TRUE (rig.display.isFrozen());
    EXPECT_FALSE (rig.display.showsBandEdges());

    rig.show (0.0, 0.0, bin93); // still taken from the processor, but not analysed
    EXPECT_EQ (rig.display.getAnalyser().getLevel (0, 13), level);
    EXPECT_FALSE (rig.processor.getFrames().isFrameReady());

    click (10.0f);
    rig.show (0.0, 0.0, bin93);
    EXPECT_LT (rig.display.getAnalyser().getLevel (0, 13), level);
}

TEST (OmbrelWeightingButtons, SwitchTheWeightingAndItsShelf)
{
    DisplayRig rig (rate);
    WeightingButtons buttons (rig.display);
    buttons.setSize (40, 48);
    auto& pink = buttons.getPinkButton();
    auto& shelf = buttons.getPlus3dbButton();

    EXPECT_EQ (pink.getButtonText(), "Pink");
    EXPECT_TRUE (pink.getToggleState());
    EXPECT_EQ (shelf.getButtonText(), "0db");
    EXPECT_TRUE (shelf.isEnabled());
    EXPECT_EQ (pink.getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (shelf.getBounds(), juce::Rectangle<int> (0, 27, 40, 20));

    // A click, or an attachment following its parameter, toggles with notification.
    const auto levelOfBand3 = [&rig] {
        rig.show (0.5, 0.5, 9.0 * rate / frameSize); // bin 9, 96.9 Hz
        return rig.display.getAnalyser().getLevel (0, 3);
    };
    const auto weighted = levelOfBand3();

    shelf.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (shelf.getButtonText(), "+3db");
    EXPECT_NEAR (levelOfBand3() / weighted, 1.0f / std::pow (10.0f, 0.15f), 1.0e-3f) << "0 dB instead of +3 dB";

    pink.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (pink.getButtonText(), "none");
    EXPECT_FALSE (shelf.isEnabled());
    EXPECT_NEAR (levelOfBand3() / weighted, 1.0f / std::pow (10.0f, 0.15f), 1.0e-3f) << "unweighted";

    pink.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (pink.getButtonText(), "Pink");
    EXPECT_TRUE (shelf.isEnabled());
    shelf.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (shelf.getButtonText(), "0db");
    EXPECT_NEAR (levelOfBand3() / weighted, 1.0f, 1.0e-5f);
}

// Vesk's gain law and what its high-passed side chain does with real signals.
#include "support/SineBlocks.h"
#include "support/TestSignals.h"
#include "vesk/PluginProcessor.h"

#include <gtest/gtest.h>

using kellwyn::dynamics::MeterStage;
using kellwyn::test::setParameter;
using kellwyn::vesk::DeEsserLaw;

namespace
{
constexpr double defaultThreshold = 0.0630957261; // -24 dB

double crossingGain (double depth)
{
    const auto d = (depth - 1.0) / 9.0;
    return 1.0 - std::log10 (1.0 / (1.0 - 0.9 * d));
}

struct VeskFixture : kellwyn::test::SineBlocks<VeskAudioProcessor>
{
    /** Runs `blocks` blocks of a sine of the same amplitude on both channels. */
    std::vector<double> run (double frequency, double amplitude, int blocks) { return SineBlocks::run (frequency, amplitude, amplitude, blocks); }
};
} // namespace

TEST (VeskGainLaw, AtAndAroundTheThresholdForEveryDepth)
{
    const auto T = defaultThreshold;
    struct Case
    {
        const char* what;
        double level, depth, gain, tolerance;
    };
    const Case cases[] = {
        { "silence", 0.0, 3.0, 1.0, 0.0 },
        { "at the threshold", T, 3.0, 1.0, 0.0 },
        { "just below the threshold, above the scaled one", T * 0.999, 3.0, 1.0, 0.0 },
        { "just above the threshold: the drop", T * 1.000001, 3.0, crossingGain (3.0), 1.0e-6 },
        { "the drop at depth 3 is -0.89 dB", T * 1.000001, 3.0, 0.9031, 1.0e-4 },
        { "at depth 1 there is no drop", T * 1.000001, 1.0, 1.0, 1.0e-6 },
        { "at depth 10 the drop is a full cut", T * 1.000001, 10.0, 0.0, 1.0e-6 },
        { "twice the threshold at depth 3", 2.0 * T, 3.0, 1.0 - std::log10 (2.0 / 0.8), 1.0e-12 },
        { "ten times the scaled threshold", 10.0 * 0.8 * T, 3.0, 0.0, 1.0e-12 },
        { "+40 dBFS never turns the gain over", 100.0, 1.0, 0.0, 0.0 },
        { "+120 dBFS at depth 10", 1.0e6, 10.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR ((DeEsserLaw { T, c.depth }.gain (c.level)), c.gain, c.tolerance) << c.what;
}

// Silence leaves the gain at unity; a sibilant above the threshold at depth
// 10 cuts fully, and the five-block average goes 0.8, 0.76, 0.712.
TEST_F (VeskFixture, FiveBlockAverageFromSilenceToAFullCut)
{
    prepare();
    for (const auto gain : run (8000.0, 0.0, 5))
        EXPECT_EQ (gain, 1.0);
    EXPECT_EQ (processor.getMeterFeed().getDisplayGain(), 1.0);

    setParameter (processor.parameters, "depth", 10.0f);
    const auto gains = run (8000.0, 0.5, 3);
    EXPECT_NEAR (gains[0], 0.8, 1.0e-12);
    EXPECT_NEAR (gains[1], 0.76, 1.0e-12);
    EXPECT_NEAR (gains[2], 0.712, 1.0e-12);
}

// Only what passes the high-pass counts: a loud low tone is left alone, the
// same level of sibilance is cut, and the cut-off decides where that starts.
TEST_F (VeskFixture, HighPassedSideChainDecides)
{
    struct Case
    {
        const char* what;
        float highPassKHz;
        double toneHz;
        bool cuts;
    };
    const Case cases[] = {
        { "200 Hz under the 4.5 kHz high-pass", 4.5f, 200.0, false },
        { "1 kHz under the 4.5 kHz high-pass", 4.5f, 1000.0, false },
        { "8 kHz above the 4.5 kHz high-pass", 4.5f, 8000.0, true },
        { "6 kHz above the 3 kHz high-pass", 3.0f, 6000.0, true },
        { "2.5 kHz under the 9 kHz high-pass", 9.0f, 2500.0, false },
    };

    for (const auto& c : cases)
    {
        setParameter (processor.parameters, "highpasshz", c.highPassKHz);
        prepare();
        const auto gains = run (c.toneHz, 0.2, 20); // -17 dB RMS against a -24 dB threshold
        if (c.cuts)
            EXPECT_LT (gains.back(), 0.7) << c.what;
        else
            EXPECT_EQ (gains.back(), 1.0) << c.what;
    }
}

// The louder side-chain channel decides, and the cut applies to both channels.
TEST_F (VeskFixture, LouderChannelDecidesForBoth)
{
    prepare();
    SineBlocks::run (8000.0, 0.003, 0.3, 20); // left quiet, right sibilant

    EXPECT_LT (processor.getCurrentGain(), 0.7);
    const auto& feed = processor.getMeterFeed();
    EXPECT_NEAR (feed.getLevel (MeterStage::output, 0) / feed.getLevel (MeterStage::output, 1), 0.01, 1.0e-9);
}

// Peak detection reads the filtered side chain's largest sample: a tone
// whose RMS is just under the threshold but whose peak is above it is cut
// only in peak mode.
TEST_F (VeskFixture, PeakModeReadsTheLargestSample)
{
    for (const bool peakMode : { false, true })
    {
        setParameter (processor.parameters, "mode", peakMode ? 1.0f : 0.0f);
        prepare();
        const auto gains = run (9000.0, defaultThreshold * 1.2, 10); // RMS 0.85 T, peak 1.2 T
        if (peakMode)
            EXPECT_LT (gains.back(), 1.0);
        else
            EXPECT_EQ (gains.back(), 1.0);
        EXPECT_NEAR (processor.getMeterFeed().getLevel (MeterStage::input, 0),
                     peakMode ? defaultThreshold * 1.2 : defaultThreshold * 1.2 / std::sqrt (2.0), 1.0e-6);
    }
}

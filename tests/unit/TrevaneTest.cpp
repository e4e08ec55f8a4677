// Trevane's boost law and what its low-passed side chain does with real signals.
#include "support/SineBlocks.h"
#include "support/TestSignals.h"
#include "trevane/PluginProcessor.h"

#include <gtest/gtest.h>

using kellwyn::dynamics::AutomationMode;
using kellwyn::test::setParameter;
using kellwyn::trevane::BoostLaw;

namespace
{
constexpr double defaultThreshold = 0.125892535; // -18 dB
constexpr double rmsToAmplitude = 1.4142135623730951;

struct TrevaneFixture : kellwyn::test::SineBlocks<TrevaneAudioProcessor>
{
    /** Runs `blocks` blocks of a sine, left and right at their own RMS
        levels, and returns the gain after each. */
    std::vector<double> run (double frequency, double leftRms, double rightRms, int blocks)
    {
        return SineBlocks::run (frequency, leftRms * rmsToAmplitude, rightRms * rmsToAmplitude, blocks);
    }
};
} // namespace

TEST (TrevaneBoostLaw, WindowEdgesAndHalfTheThreshold)
{
    const auto T = defaultThreshold;
    const auto L = T * std::pow (10.0, -12.0 / 20.0);
    struct Case
    {
        const char* what;
        double level, gain, tolerance;
    };
    const Case cases[] = {
        { "silence", 0.0, 1.0, 0.0 },
        { "at the threshold", T, 1.0, 0.0 },
        { "above the threshold", 2.0 * T, 1.0, 0.0 },
        { "just below the threshold", T * 0.9999, 1.0, 1.0e-3 },
        { "half the threshold: +3.5 dB", 0.5 * T, 1.5, 1.0e-12 },
        { "just inside the lower edge", L * 1.000001, 1.997, 1.0e-3 },
        { "at the lower edge", L * (1.0 - 1.0e-9), 1.0, 0.0 },
        { "just below the lower edge", L * 0.999, 1.0, 0.0 },
    };

    EXPECT_NEAR (BoostLaw { T }.lowerEdge(), L, 1.0e-12);
    for (const auto& c : cases)
        EXPECT_NEAR (BoostLaw { T }.gain (c.level), c.gain, c.tolerance) << c.what;
}

// A side chain held at half the threshold gives a raw gain of 1.5; with the
// unity term the average goes 1.1, 1.12, 1.144 and settles at 1.25.
TEST_F (TrevaneFixture, AverageWithThePullTowardUnity)
{
    prepare();
    const auto gains = run (1000.0, 0.5 * defaultThreshold, 0.5 * defaultThreshold, 60);

    EXPECT_NEAR (gains[0], 1.1, 2.0e-4);
    EXPECT_NEAR (gains[1], 1.12, 2.0e-4);
    EXPECT_NEAR (gains[2], 1.144, 2.0e-4);
    EXPECT_NEAR (gains.back(), 1.25, 2.0e-4);
    EXPECT_NEAR (processor.getMeterFeed().getDisplayGain(), gains.back(), 0.0);
}

// The louder side-chain channel decides for both: one channel in the window
// and the other at or above the threshold gives no boost.
TEST_F (TrevaneFixture, LouderChannelDecides)
{
    struct Case
    {
        const char* what;
        double leftRms, rightRms;
        bool boosts;
    };
    const Case cases[] = {
        { "both in the window", 0.5 * defaultThreshold, 0.5 * defaultThreshold, true },
        { "left in the window, right silent", 0.5 * defaultThreshold, 0.0, true },
        { "left in the window, right above the threshold", 0.5 * defaultThreshold, 1.5 * defaultThreshold, false },
        { "left below the window, right in it", 0.1 * defaultThreshold, 0.5 * defaultThreshold, true },
        { "both below the window", 0.1 * defaultThreshold, 0.1 * defaultThreshold, false },
    };

    for (const auto& c : cases)
    {
        prepare();
        const auto gains = run (1000.0, c.leftRms, c.rightRms, 20);
        if (c.boosts)
            EXPECT_GT (gains.back(), 1.1) << c.what;
        else
            EXPECT_EQ (gains.back(), 1.0) << c.what;
    }
}

// Only what passes the low-pass counts: a 12 kHz tone in the window boosts
// with the side chain open to 20 kHz, and not with it closed down to 1 kHz.
TEST_F (TrevaneFixture, LowPassedSideChainDecides)
{
    for (const auto& [lowPassKHz, boosts] : { std::pair { 20.0f, true }, std::pair { 1.0f, false } })
    {
        setParameter (processor.parameters, "lowpasshz", lowPassKHz);
        prepare();
        const auto gains = run (12000.0, 0.5 * defaultThreshold, 0.5 * defaultThreshold, 20);
        if (boosts)
            EXPECT_GT (gains.back(), 1.1) << lowPassKHz;
        else
            EXPECT_EQ (gains.back(), 1.0) << lowPassKHz;
    }
}

// A boost is 1 minus a gain above unity: the host's gain-reduction meter
// shows no reduction rather than a value below its range.
TEST_F (TrevaneFixture, HostMeterShowsNoReductionWhileBoosting)
{
    prepare();
    auto* hostMeter = processor.parameters.getParameter ("hostmeter");
    auto& automation = processor.getAutomation();

    run (1000.0, 0.0, 0.0, 1); // the host runs the plug-in: the timer may call it
    processor.reset();
    automation.publish();
    EXPECT_NEAR (hostMeter->getValue(), 0.0f, 1.0e-6f);

    for (const auto mode : { AutomationMode::off, AutomationMode::write })
    {
        automation.setMode (mode);
        run (1000.0, 0.5 * defaultThreshold, 0.5 * defaultThreshold, 10);
        ASSERT_GT (processor.getCurrentGain(), 1.1);
        automation.publish();
        EXPECT_NEAR (hostMeter->getValue(), 0.0f, 1.0e-6f);
    }
}

// The meters and the automation selector of the dynamics kit, and Morlisk's
// gain meter: their ballistics tick by tick, and what the components draw.
#include "kit/dynamics/AutomationButtons.h"
#include "kit/dynamics/GainReductionMeter.h"
#include "kit/dynamics/VUMeter.h"
#include "morlisk/GainReductionMeter.h"
#include "morlisk/PluginProcessor.h"
#include "support/DynamicsTestProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using kellwyn::dynamics::AutomationMode;
using kellwyn::dynamics::LevelMeterBallistics;
using kellwyn::dynamics::MeterFeed;
using kellwyn::dynamics::MeterStage;
using kellwyn::dynamics::BarBallistics;
using kellwyn::dynamics::ReductionScale;
using kellwyn::morlisk::GainMeterBallistics;

namespace
{
const double barStep = juce::Decibels::gainToDecibels (0.9);   // -0.915 dB per tick
const double holdStep = juce::Decibels::gainToDecibels (0.98); // -0.175 dB per tick

/** A processor as the meters see it: its feed, written by the test. */
struct FeedOnly
{
    MeterFeed feed;
    int channels = 2;

    const MeterFeed& getMeterFeed() const { return feed; }
    int getTotalNumInputChannels() const { return channels; }
};

/** Ticks until nothing moves any more; returns the number of ticks taken. */
template <typename Tick>
int settle (Tick&& tick)
{
    int ticks = 0;
    while (tick() && ticks < 1000)
        ++ticks;
    return ticks;
}

juce::Colour pixelAt (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y);
}
} // namespace

TEST (LevelMeter, BarsRiseAtOnceAndFallAFixedStepPerTickWithASlowerHoldLine)
{
    MeterFeed feed;
    LevelMeterBallistics meter (2);
    settle ([&] { return meter.update (feed, MeterStage::input, false); });
    EXPECT_EQ (meter.getLevel (0), LevelMeterBallistics::bottom);

    feed.setLevel (MeterStage::input, 0, 0.5);
    meter.update (feed, MeterStage::input, false);
    EXPECT_NEAR (meter.getLevel (0), -6.0206, 1.0e-4); // at once
    EXPECT_NEAR (meter.getHold (0), -6.0206, 1.0e-4);
    EXPECT_EQ (meter.getLevel (1), LevelMeterBallistics::bottom); // the other channel stays down

    const auto start = juce::Decibels::gainToDecibels (0.5);
    feed.setLevel (MeterStage::input, 0, 0.0);
    for (int tick = 1; tick <= 3; ++tick)
    {
        meter.update (feed, MeterStage::input, false);
        EXPECT_NEAR (meter.getLevel (0), start + tick * barStep, 1.0e-9);
        EXPECT_NEAR (meter.getHold (0), start + tick * holdStep, 1.0e-9);
    }
}

TEST (LevelMeter, ReadoutKeepsTheHighestBarUntilTheHoldLineReachesTheFloorOrAClick)
{
    MeterFeed feed;
    LevelMeterBallistics meter (1);
    feed.setLevel (MeterStage::output, 0, 1.2);
    settle ([&] { return meter.update (feed, MeterStage::output, false); });
    EXPECT_NEAR (meter.getPeak(), 1.5836, 1.0e-4); // +1.58 dB

    feed.setLevel (MeterStage::output, 0, 0.1);
    meter.update (feed, MeterStage::output, false);
    EXPECT_NEAR (meter.getPeak(), 1.5836, 1.0e-4);

    meter.update (feed, MeterStage::output, true); // a click
    EXPECT_EQ (meter.getPeak(), LevelMeterBallistics::bottom);
    meter.update (feed, MeterStage::output, false);
    EXPECT_GT (meter.getPeak(), -20.1); // the falling bar, still above -20 dB

    feed.setLevel (MeterStage::output, 0, 0.0);
    settle ([&] { return meter.update (feed, MeterStage::output, false); });
    EXPECT_EQ (meter.getPeak(), LevelMeterBallistics::bottom); // reset when the hold line reached -30 dB
    EXPECT_EQ (meter.getHold (0), LevelMeterBallistics::bottom);
}

TEST (LevelMeter, ClipLampFollowsTheFlagAndSilenceStopsAllMovement)
{
    MeterFeed feed;
    LevelMeterBallistics meter (2);
    const auto ticks = settle ([&] { return meter.update (feed, MeterStage::input, false); });
    EXPECT_GT (ticks, 30); // the bars start at +1 dB and sweep down to the floor
    for (int tick = 0; tick < 100; ++tick)
        ASSERT_FALSE (meter.update (feed, MeterStage::input, false)) << tick;

    feed.setClip (MeterStage::input, 1, true);
    EXPECT_TRUE (meter.update (feed, MeterStage::input, false));
    EXPECT_TRUE (meter.getClip (1));
    EXPECT_FALSE (meter.getClip (0));
    EXPECT_FALSE (meter.update (feed, MeterStage::input, false));
    feed.setClip (MeterStage::input, 1, false);
    EXPECT_TRUE (meter.update (feed, MeterStage::input, false));
}

TEST (ReductionMeter, FallsAtOnceAndRecoversAtMostTenPercentPerTick)
{
    BarBallistics meter (ReductionScale::bottom, ReductionScale::barFactor, ReductionScale::holdFactor);
    EXPECT_TRUE (meter.update (0.5));
    EXPECT_EQ (meter.getBar(), 0.5);
    EXPECT_EQ (meter.getHold(), 0.5);

    const double fades[] = { 0.55, 0.605, 0.6655 }, holds[] = { 0.51, 0.5202, 0.530604 };
    for (int tick = 0; tick < 3; ++tick)
    {
        EXPECT_TRUE (meter.update (1.0));
        EXPECT_NEAR (meter.getBar(), fades[tick], 1.0e-12);
        EXPECT_NEAR (meter.getHold(), holds[tick], 1.0e-12);
    }

    meter.update (0.01); // below the foot of the scale
    EXPECT_DOUBLE_EQ (meter.getBar(), 0.17782794100389229);
    EXPECT_FALSE (meter.update (0.01));
}

TEST (MorliskGainMeter, BoostAndReductionBarsWithTheirHoldLinesAndReadouts)
{
    GainMeterBallistics meter;

    meter.update (1.5, false, false); // articulation boost: rises at once
    EXPECT_EQ (meter.getBoost(), 1.5);
    EXPECT_EQ (meter.getFade(), 1.0);
    EXPECT_EQ (meter.getPeakGain(), 1.5);

    meter.update (1.0, false, false); // falls 4 % per tick, the hold line 1 %
    EXPECT_NEAR (meter.getBoost(), 1.44, 1.0e-12);
    EXPECT_NEAR (meter.getBoostHold(), 1.485, 1.0e-12);
    meter.update (1.0, false, false);
    EXPECT_NEAR (meter.getBoost(), 1.3824, 1.0e-12);

    meter.update (0.5, false, false); // reduction: falls at once
    EXPECT_EQ (meter.getFade(), 0.5);
    EXPECT_EQ (meter.getFadeHold(), 0.5);
    EXPECT_EQ (meter.getPeakFade(), 0.5);
    EXPECT_EQ (meter.getPointer(), 0.5);

    meter.update (1.0, false, false); // recovers 4 % per tick, the hold line 1 %
    EXPECT_NEAR (meter.getFade(), 0.52, 1.0e-12);
    EXPECT_NEAR (meter.getFadeHold(), 0.505, 1.0e-12);

    meter.update (0.9, true, true); // clicks on both readouts
    EXPECT_EQ (meter.getPeakGain(), 1.0);
    EXPECT_EQ (meter.getPeakFade(), 1.0);
    meter.update (0.8, false, false);
    EXPECT_EQ (meter.getPeakFade(), 0.8);
    EXPECT_EQ (meter.getPeakGain(), 1.0);

    meter.update (0.01, false, false); // never below the foot of the scale
    EXPECT_EQ (meter.getFade(), GainMeterBallistics::bottom);
    EXPECT_EQ (meter.getPointer(), GainMeterBallistics::bottom);

    settle ([&] { return meter.update (0.7, false, false); });
    EXPECT_FALSE (meter.update (0.7, false, false)); // a steady gain moves nothing
    EXPECT_EQ (meter.getFade(), 0.7);
}

// An idle editor on silence does not repaint 30 times a second: once the
// bars have settled, a tick repaints nothing.
TEST (MeterComponents, RepaintOnlyWhenWhatTheyShowHasMoved)
{
    FeedOnly processor;
    kellwyn::dynamics::VUMeter<FeedOnly> level (2, 0, processor);
    kellwyn::dynamics::GainReductionMeter<FeedOnly> reduction (processor);
    level.setSize (56, 130);
    reduction.setSize (56, 170);

    settle ([&] { return level.refresh(); });
    settle ([&] { return reduction.refresh(); });
    for (int tick = 0; tick < 60; ++tick)
    {
        ASSERT_FALSE (level.refresh()) << tick;
        ASSERT_FALSE (reduction.refresh()) << tick;
    }

    processor.feed.setClip (MeterStage::gain, 0, true);
    EXPECT_TRUE (reduction.refresh());
    processor.feed.setDisplayGain (0.5);
    EXPECT_TRUE (reduction.refresh());
}

// A gain that holds steady below unity stays on screen whenever the meter is
// drawn, not only at the tick where it moved.
TEST (MeterComponents, ASteadyReductionStaysOnScreen)
{
    FeedOnly processor;
    processor.feed.setDisplayGain (0.5); // -6 dB
    kellwyn::dynamics::GainReductionMeter<FeedOnly> reduction (processor);
    reduction.setSize (56, 170);
    settle ([&] { return reduction.refresh(); });
    ASSERT_FALSE (reduction.refresh());

    // +1.25 dB at the top, -15 dB at the bottom: 0 dB at y = 13, -6 dB at y = 76.
    EXPECT_EQ (pixelAt (reduction, 28, 40), juce::Colours::yellow); // the bar between 0 and -6 dB, yellow from -6 dB down
    EXPECT_EQ (pixelAt (reduction, 28, 120), juce::Colours::black);

    MorliskAudioProcessor morlisk;
    morlisk.getAutomation().stop();
    morlisk.prepareToPlay (48000.0, 480);
    kellwyn::test::setParameter (morlisk.parameters, "dynamics", 0.5f);
    morlisk.getAutomation().setMode (AutomationMode::read);
    morlisk.getAutomation().publish();
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    for (int i = 0; i < 3; ++i)
    {
        kellwyn::test::fillSine (block, 1000.0, 48000.0, 0.1);
        morlisk.processBlock (block, midi);
    }
    ASSERT_NEAR (morlisk.getMeterFeed().getDisplayGain(), 0.5, 1.0e-7);

    kellwyn::morlisk::GainReductionMeter gain (morlisk);
    gain.setSize (56, 170);
    settle ([&] { return gain.refresh(); });
    ASSERT_FALSE (gain.refresh());

    // +6 dB at the top edge, -13 dB at the bottom: 0 dB at y = 53.7, -6 dB at y = 107.4.
    EXPECT_NE (pixelAt (gain, 28, 80), juce::Colours::black);      // the reduction bar
    EXPECT_EQ (pixelAt (gain, 28, 130), juce::Colours::black);     // below it
    EXPECT_EQ (pixelAt (gain, 28, 45), juce::Colours::black);      // no boost bar
    EXPECT_EQ (pixelAt (gain, 2, 107), juce::Colour (0xff48a448)); // the pointer at -6 dB, green: reading
    EXPECT_EQ (gain.getPeakFadeLabel().getText(), "-6.02 dB");
}

TEST (AutomationSelector, ClicksSwitchTheProcessorAndTheButtonsFollowItsMode)
{
    kellwyn::test::FixedGainProcessor processor;
    processor.getAutomation().stop();
    kellwyn::dynamics::AutomationButtons<kellwyn::test::FixedGainProcessor> selector (processor);

    EXPECT_TRUE (selector.getButton (AutomationMode::off).getToggleState());
    EXPECT_EQ (selector.getGroup().findColour (juce::GroupComponent::textColourId), juce::Colour (0xffb6b600));

    for (const auto mode : { AutomationMode::read, AutomationMode::write, AutomationMode::write, AutomationMode::off })
    {
        selector.getButton (mode).setToggleState (true, juce::sendNotification); // what a click does
        EXPECT_EQ (processor.getAutomation().getMode(), mode);
    }

    // An editor opened later shows the mode the processor has.
    processor.getAutomation().setMode (AutomationMode::write);
    kellwyn::dynamics::AutomationButtons<kellwyn::test::FixedGainProcessor> reopened (processor);
    EXPECT_TRUE (reopened.getButton (AutomationMode::off).getToggleState());
    reopened.showMode();
    EXPECT_TRUE (reopened.getButton (AutomationMode::write).getToggleState());
    EXPECT_FALSE (reopened.getButton (AutomationMode::off).getToggleState());
    EXPECT_EQ (reopened.getGroup().findColour (juce::GroupComponent::textColourId), juce::Colours::yellow);
}

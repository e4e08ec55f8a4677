// The audio thread, the 20 ms automation timer and the message thread all at
// work on one Morlisk, as in a host with the editor open. Under
// ThreadSanitizer this shows that every value they share is shared safely.
#include "kit/dynamics/AutomationButtons.h"
#include "kit/dynamics/VUMeter.h"
#include "morlisk/GainReductionMeter.h"
#include "morlisk/PluginProcessor.h"
#include "support/MessagePump.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kellwyn::dynamics::AutomationMode;

namespace
{
/** Counts what a parameter tells the host; called on the timer thread. */
struct NotificationCounter : juce::AudioProcessorParameter::Listener
{
    std::atomic<int> values { 0 }, gestures { 0 };

    void parameterValueChanged (int, float) override { values.fetch_add (1, std::memory_order_relaxed); }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
            gestures.fetch_add (1, std::memory_order_relaxed);
    }
};

/** Runs the message loop for a while, as the host's message thread would. */
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

TEST (DynamicsThreads, AudioTimerAndMessageThreadShareTheProcessorSafely)
{
    MorliskAudioProcessor processor;
    NotificationCounter dynamics, hostMeter;
    processor.parameters.getParameter ("dynamics")->addListener (&dynamics);
    processor.parameters.getParameter ("hostmeter")->addListener (&hostMeter);
    kellwyn::test::setParameter (processor.parameters, "dynamics", 0.6f);
    processor.prepareToPlay (48000.0, 256);

    // What an open editor runs on the message thread.
    kellwyn::dynamics::AutomationButtons<MorliskAudioProcessor> selector (processor);
    kellwyn::dynamics::VUMeter<MorliskAudioProcessor> inputMeter (2, 0, processor), outputMeter (2, 1, processor);
    kellwyn::morlisk::GainReductionMeter gainMeter (processor);
    inputMeter.setSize (56, 130);
    outputMeter.setSize (56, 130);
    gainMeter.setSize (56, 170);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (long b = 0; running.load (std::memory_order_relaxed); ++b)
        {
            // Loud and quiet passages, now and then over the top: the gain never rests.
            const auto passage = (b / 30) % 3;
            kellwyn::test::fillSine (block, 440.0, 48000.0, passage == 0 ? 1.3 : passage == 1 ? 0.4
                                                                                              : 0.08,
                                     b * 256);
            processor.processBlock (block, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // Each mode lasts at least ten rounds of the editor's work and, however
    // the three threads are scheduled on a loaded machine, until what it is
    // there for has happened: outside Read mode the gain law moves the gain,
    // so the timer sends the host meter on every tick (two ticks are waited
    // for), Write mode records a gesture, and the meter has seen the gain
    // both lifted and reduced before the first Write mode ends.
    const auto& ballistics = gainMeter.getBallistics();
    for (const auto mode : { AutomationMode::write, AutomationMode::read, AutomationMode::off, AutomationMode::write })
    {
        selector.getButton (mode).setToggleState (true, juce::sendNotification);
        const auto sentBefore = hostMeter.values.load();
        for (int i = 0; i < 10 || (mode != AutomationMode::read && hostMeter.values.load() < sentBefore + 2)
                        || (mode == AutomationMode::write && dynamics.gestures.load() == 0)
                        || ballistics.getPeakGain() <= 1.0 || ballistics.getPeakFade() >= 0.9;
             ++i)
        {
            runMessageLoop (15);
            inputMeter.refresh();
            outputMeter.refresh();
            gainMeter.refresh();
            selector.showMode();
            kellwyn::test::setParameter (processor.parameters, "ratio", 2.0f + float (i % 5)); // the user at the knobs
        }
    }

    running = false;
    audio.join();
    processor.getAutomation().stop();
    processor.parameters.getParameter ("dynamics")->removeListener (&dynamics);
    processor.parameters.getParameter ("hostmeter")->removeListener (&hostMeter);

    EXPECT_GT (dynamics.gestures.load(), 0); // written in Write mode
    EXPECT_GT (hostMeter.values.load(), 0);
    EXPECT_GT (ballistics.getPeakGain(), 1.0); // the meter saw the articulation boost...
    EXPECT_LT (ballistics.getPeakFade(), 0.9); // ...and the reduction
}

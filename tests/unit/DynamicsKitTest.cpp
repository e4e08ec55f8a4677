// The dynamics kit that Trevane, Vesk and Morlisk share: the block chain's
// measuring ramps and peak guard, and "dynamics" automation with "hostmeter".
// A plug-in whose gain law returns a gain set by the test stands for all three.
#include "support/AllocationCounter.h"
#include "support/DynamicsTestProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using kellwyn::dynamics::AutomationMode;
using kellwyn::dynamics::Detection;
using kellwyn::dynamics::minimumGain;
using kellwyn::test::FixedGainProcessor;
using kellwyn::test::ParameterEvents;
using kellwyn::test::setParameter;

namespace
{
template <typename Sample>
juce::AudioBuffer<Sample> noise (int channels, int samples, unsigned seed, double amplitude = 0.5)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
    juce::AudioBuffer<Sample> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, static_cast<Sample> (uniform (random)));
    return buffer;
}

template <typename Sample>
struct ScaleAndMeasure : testing::Test
{};
using Precisions = testing::Types<float, double>;
} // namespace

TYPED_TEST_SUITE (ScaleAndMeasure, Precisions);

// The fused pass must give what the framework's ramp, magnitude and RMS give.
TYPED_TEST (ScaleAndMeasure, MatchesTheFrameworksRampMagnitudeAndRms)
{
    using Sample = TypeParam;
    const double tolerance = std::is_same_v<Sample, float> ? 2.0e-6 : 1.0e-12;
    const std::pair<double, double> ramps[] = { { 1.0, 1.0 }, { 0.5, 0.5 }, { 1.0, 0.25 }, { 0.3, 1.7 }, { 0.0, 0.0 } };

    for (const auto& [from, to] : ramps)
        for (const int size : { 0, 1, 5, 64, 67 })
        {
            auto ours = noise<Sample> (1, size, 7u + unsigned (size));
            auto framework = ours;
            const auto original = ours;

            const auto stats = kellwyn::dynamics::scaleAndMeasure (ours.getWritePointer (0), size, from, to);
            framework.applyGainRamp (0, size, static_cast<Sample> (from), static_cast<Sample> (to));

            SCOPED_TRACE (testing::Message() << from << " -> " << to << ", " << size << " samples");
            for (int i = 0; i < size; ++i)
            {
                if (from == 1.0 && to == 1.0)
                {
                    ASSERT_EQ (ours.getSample (0, i), original.getSample (0, i)); // untouched, bit for bit
                }
                ASSERT_NEAR (ours.getSample (0, i), framework.getSample (0, i), tolerance) << i;
            }
            EXPECT_NEAR (stats.peak, framework.getMagnitude (0, 0, size), tolerance);
            EXPECT_NEAR (stats.rms(), framework.getRMSLevel (0, 0, size), tolerance);
        }
}

namespace
{
using kellwyn::dynamics::boundGain;
using kellwyn::dynamics::MeterStage;
using kellwyn::dynamics::scaleAndMeasure;

/** The chain's gains as a pass each, every pass through scaleAndMeasure():
    what the chain's single pass must give sample for sample. */
template <typename Sample>
struct PassPerGain
{
    double input = 1.0, gain = 1.0, output = 1.0; // where the last block ended
    std::array<bool, 8> gainClips {};
    std::array<kellwyn::dynamics::ChannelStats, 8> inputStats {}, outputStats {};

    void process (juce::AudioBuffer<Sample>& buffer, int numInputs, std::optional<double> inputGain, double lawGain, double outputGain)
    {
        const auto n = buffer.getNumSamples();
        const auto each = [&] (double from, double to, auto&& visit) {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                visit (ch, scaleAndMeasure (buffer.getWritePointer (ch), n, from, to));
        };

        if (inputGain)
            each (std::exchange (input, *inputGain), *inputGain, [&] (int ch, auto stats) { inputStats[size_t (ch)] = stats; });

        const auto target = boundGain (lawGain);
        double loudest = 0.0;
        each (gain, target, [&] (int ch, auto stats) {
            if (ch < numInputs)
            {
                gainClips[size_t (ch)] = stats.clipped();
                loudest = std::max (loudest, stats.peak);
            }
        });

        gain = target;
        if (loudest > kellwyn::dynamics::MeterFeed::clipLevel)
        {
            gain = boundGain (target * kellwyn::dynamics::peakGuardGain (loudest));
            each (1.0, gain / target, [] (int, auto) {});
        }

        each (std::exchange (output, outputGain), outputGain, [&] (int ch, auto stats) { outputStats[size_t (ch)] = stats; });
    }
};

bool sameSample (double a, double b) { return a == b || (std::isnan (a) && std::isnan (b)); }
} // namespace

// The chain applies the input gain, the broadband gain, the peak guard and the
// output gain in one pass, and skips the guard's own measuring pass where the
// input's peak shows no sample can clip. Neither may change a single sample,
// flag or meter reading against a pass per gain.
TYPED_TEST (ScaleAndMeasure, ChainInOnePassGivesWhatAPassPerGainGives)
{
    using Sample = TypeParam;
    struct Block
    {
        std::optional<double> inputGain; // empty: applied before, as Morlisk's detector needs
        double lawGain, outputGain, amplitude;
        bool notANumber = false;
    };
    struct Case
    {
        const char* what;
        std::vector<Block> blocks;
    };
    const Case cases[] = {
        { "steady unity", { { 1.0, 1.0, 1.0, 0.3 }, { 1.0, 1.0, 1.0, 0.3 } } },
        { "every gain ramping, far from clipping", { { 2.0, 0.5, 0.8, 0.2 }, { 1.3, 0.7, 1.4, 0.2 }, { 0.4, 1.9, 1.4, 0.1 } } },
        { "near the clip level, not over it", { { 1.0, 1.0, 1.0, 0.94 }, { 1.0, 0.99, 1.0, 0.95 } } },
        { "over the clip level: the guard", { { 2.5, 1.0, 1.0, 0.6 }, { 2.5, 2.0, 0.5, 0.9 }, { 1.0, 0.3, 0.5, 0.9 } } },
        { "input gain applied before", { { std::nullopt, 1.5, 1.2, 0.5 }, { std::nullopt, 3.0, 1.0, 0.9 }, { std::nullopt, 0.2, 1.0, 0.9 } } },
        { "a sample that is not a number", { { 1.0, 1.0, 1.0, 0.1, true }, { 1.0, 0.5, 2.0, 0.1 }, { std::nullopt, 1.0, 1.0, 0.1, true } } },
    };

    for (const auto& c : cases)
        for (const int channels : { 1, 2, 3 })
            for (const int size : { 0, 1, 67, 480 })
            {
                SCOPED_TRACE (testing::Message() << c.what << ", " << channels << " channels, " << size << " samples");
                kellwyn::dynamics::GainChain<Sample, 4> chain;
                kellwyn::dynamics::MeterFeed meters;
                PassPerGain<Sample> reference;
                unsigned seed = 1;

                for (const auto& block : c.blocks)
                {
                    auto ours = noise<Sample> (channels, size, seed++, block.amplitude);
                    if (block.notANumber && size > 0)
                        ours.setSample (channels - 1, size / 2, std::numeric_limits<Sample>::quiet_NaN());
                    auto expected = ours;
                    reference.process (expected, channels, block.inputGain, block.lawGain, block.outputGain);

                    double peak = 0.0;
                    for (int ch = 0; ch < channels; ++ch)
                        peak = std::max (peak, block.notANumber ? kellwyn::dynamics::maximumLevel : double (ours.getMagnitude (ch, 0, size)));
                    chain.advanceGain ({}, [&] (const auto&) { return block.lawGain; });
                    chain.applyGains (ours, channels, channels, block.inputGain, block.outputGain, Detection::rms, peak, meters);

                    for (int ch = 0; ch < channels; ++ch)
                    {
                        for (int i = 0; i < size; ++i)
                            ASSERT_TRUE (sameSample (ours.getSample (ch, i), expected.getSample (ch, i)))
                                << ch << ":" << i << " " << ours.getSample (ch, i) << " against " << expected.getSample (ch, i);
                        EXPECT_EQ (meters.getClip (MeterStage::gain, ch), reference.gainClips[size_t (ch)]) << ch;
                        EXPECT_EQ (meters.getClip (MeterStage::output, ch), reference.outputStats[size_t (ch)].clipped()) << ch;
                        EXPECT_EQ (meters.getLevel (MeterStage::output, ch), reference.outputStats[size_t (ch)].level (Detection::rms)) << ch;
                        if (block.inputGain)
                        {
                            EXPECT_EQ (meters.getLevel (MeterStage::input, ch), reference.inputStats[size_t (ch)].level (Detection::rms)) << ch;
                        }
                    }
                    EXPECT_EQ (chain.getHistory().current(), reference.gain);
                    EXPECT_EQ (meters.getDisplayGain(), reference.gain);
                }
            }
}

TEST (PeakGuard, PullsDownByAThirdOfTheExcessNeverBelowTheFloor)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> cases[] = {
        { 1.25, 0.9 },
        { 0.96, 1.0 - 0.01 / 3.0 },
        { 3.5, 0.15 },
        { 3.95, minimumGain },  // the formula gives zero here
        { 100.0, minimumGain }, // +40 dBFS: the formula would invert the polarity
        { inf, minimumGain },
        { nan, minimumGain },
    };

    for (const auto& [peak, gain] : cases)
        EXPECT_NEAR (kellwyn::dynamics::peakGuardGain (peak), gain, 1.0e-12) << peak;
}

// A law that returns nonsense (Vesk's logarithmic law goes below zero for a
// loud side chain) still leaves a positive, finite gain that keeps polarity.
TEST (GainChain, GainsBelowTheFloorOrNotANumberApplyTheFloor)
{
    for (const double lawGain : { -3.0, 0.0, std::numeric_limits<double>::quiet_NaN() })
    {
        FixedGainProcessor processor;
        processor.getAutomation().stop();
        processor.prepareToPlay (48000.0, 64);
        processor.lawGain = lawGain;

        juce::MidiBuffer midi;
        for (int block = 0; block < 3; ++block)
        {
            auto buffer = noise<float> (2, 64, unsigned (block), 0.5);
            const auto input = buffer;
            processor.processBlock (buffer, midi);

            for (int i = 0; i < 64; ++i)
            {
                const auto in = input.getSample (0, i), out = buffer.getSample (0, i);
                ASSERT_TRUE (std::isfinite (out));
                ASSERT_GE (in * out, 0.0f) << "polarity inverted at " << i;
            }
        }
        EXPECT_DOUBLE_EQ (processor.currentGain<float>(), minimumGain) << lawGain;
        EXPECT_DOUBLE_EQ (processor.getMeterFeed().getDisplayGain(), minimumGain);
    }
}

namespace
{
/** A kit plug-in whose timer is stopped: publish() is one timer tick. */
struct Automation : testing::Test
{
    FixedGainProcessor processor;
    juce::MidiBuffer midi;
    ParameterEvents hostMeter { stoppedParameter ("hostmeter") };
    ParameterEvents dynamics { stoppedParameter ("dynamics") };

    /** The parameter, once the timer no longer runs. */
    juce::AudioProcessorParameter& stoppedParameter (const char* id)
    {
        processor.getAutomation().stop();
        return *processor.parameters.getParameter (id);
    }

    Automation()
    {
        processor.prepareToPlay (48000.0, 32);
        block (1.0); // the host runs the plug-in: from here on the timer may call it
        processor.getAutomation().publish();
        hostMeter.take();
    }

    /** One block of a steady signal at the given law gain. */
    juce::AudioBuffer<float> block (double lawGain)
    {
        processor.lawGain = lawGain;
        juce::AudioBuffer<float> buffer (2, 32);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 32);
        processor.processBlock (buffer, midi);
        return buffer;
    }

    void tick() { processor.getAutomation().publish(); }
    void setMode (AutomationMode mode) { processor.getAutomation().setMode (mode); }
};

using Events = std::vector<std::pair<char, float>>;

Events asPairs (const std::vector<ParameterEvents::Event>& events)
{
    Events pairs;
    for (const auto& e : events)
        pairs.push_back ({ e.kind, e.value });
    return pairs;
}

// (gain - 0.125) / (2.0 - 0.125)
float dynamicsValueOf (double gain) { return static_cast<float> ((gain - 0.125) / 1.875); }
} // namespace

TEST_F (Automation, HostMeterFollowsOneMinusTheGainOnlyWhenItChangesInEveryMode)
{
    for (const auto mode : { AutomationMode::off, AutomationMode::write })
    {
        SCOPED_TRACE (int (mode));
        setMode (mode);
        block (0.5);
        tick();
        EXPECT_EQ (asPairs (hostMeter.take()), (Events { { 'v', 0.5f } }));

        tick();      // no block since the last tick
        block (0.5); // a block at the same gain
        tick();
        EXPECT_TRUE (hostMeter.take().empty());

        block (0.8);
        block (0.7); // two blocks within one tick: only the gain in force is sent
        tick();
        EXPECT_EQ (asPairs (hostMeter.take()), (Events { { 'v', 0.3f } }));

        block (0.6);
        block (0.6); // a change that the next block keeps is still sent
        tick();
        EXPECT_EQ (asPairs (hostMeter.take()), (Events { { 'v', 0.4f } }));

        block (1.0);
        tick();
        hostMeter.take();
    }
}

TEST_F (Automation, HostMeterStaysInsideItsNormalisedRange)
{
    block (0.5);
    tick();
    hostMeter.take();

    block (1.5); // a boost: 1 - gain would be -0.5
    tick();
    EXPECT_EQ (asPairs (hostMeter.take()), (Events { { 'v', 0.0f } }));

    block (minimumGain);
    tick();
    const auto events = hostMeter.take();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_FLOAT_EQ (events[0].value, float (1.0 - minimumGain));
}

TEST_F (Automation, WriteRecordsOneGesturePerChangeAndNothingWhileTheGainStandsStill)
{
    block (0.5);
    setMode (AutomationMode::write);
    tick(); // recording starts with the gain in force
    EXPECT_EQ (asPairs (dynamics.take()), (Events { { 'b', 0.0f }, { 'v', dynamicsValueOf (0.5) }, { 'e', 0.0f } }));

    for (int i = 0; i < 3; ++i)
    {
        block (0.5);
        tick();
    }
    EXPECT_TRUE (dynamics.take().empty());

    block (0.9);
    block (1.6);
    tick();
    EXPECT_EQ (asPairs (dynamics.take()), (Events { { 'b', 0.0f }, { 'v', dynamicsValueOf (1.6) }, { 'e', 0.0f } }));

    block (0.7);
    block (0.7); // the change is recorded even though the last block kept the gain
    tick();
    EXPECT_EQ (asPairs (dynamics.take()), (Events { { 'b', 0.0f }, { 'v', dynamicsValueOf (0.7) }, { 'e', 0.0f } }));

    block (0.05); // below the range: recorded at its foot, not as a negative value
    tick();
    EXPECT_EQ (asPairs (dynamics.take()), (Events { { 'b', 0.0f }, { 'v', 0.0f }, { 'e', 0.0f } }));
}

TEST_F (Automation, OffAndReadNeverWriteDynamics)
{
    for (const auto mode : { AutomationMode::off, AutomationMode::read })
    {
        setMode (mode);
        for (const double gain : { 0.5, 0.7, 0.4 })
        {
            block (gain);
            tick();
        }
    }
    for (const auto& e : dynamics.take())
        EXPECT_NE (e.kind, 'b');
}

TEST_F (Automation, ReadReplaysDynamicsInPlaceOfTheLawWithARampFromThePreviousGain)
{
    block (0.8);
    setParameter (processor.parameters, "dynamics", 0.5f);
    setMode (AutomationMode::read);

    auto out = block (0.3); // nothing replayed yet: the gain holds, the law is not asked
    EXPECT_FLOAT_EQ (out.getSample (0, 31), 0.25f * 0.8f);

    tick();
    out = block (0.3);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f * 0.8f);                          // ramp starts at the previous gain
    EXPECT_NEAR (out.getSample (1, 31), 0.25 * (0.8 - 0.3 * 31.0 / 32.0), 1.0e-6); // and heads for 0.5
    EXPECT_DOUBLE_EQ (processor.currentGain<float>(), 0.5);

    out = block (0.3);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.25f * 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (0, 31), 0.25f * 0.5f);

    setParameter (processor.parameters, "dynamics", 1.25f); // the host plays a new value
    tick();
    block (0.3);
    EXPECT_NEAR (processor.currentGain<float>(), 1.25, 1.0e-6);
}

TEST_F (Automation, AGainPostedBeforeReadingStoppedNeverTurnsUpLater)
{
    setParameter (processor.parameters, "dynamics", 0.5f);
    setMode (AutomationMode::read);
    tick(); // posts 0.5
    setMode (AutomationMode::off);
    block (0.9); // the law decides; the posted gain is dropped
    setMode (AutomationMode::read);
    block (0.3);
    EXPECT_DOUBLE_EQ (processor.currentGain<float>(), 0.9);

    tick();
    block (0.3);
    EXPECT_DOUBLE_EQ (processor.currentGain<float>(), 0.5);
}

// Write, Off and Write again within one tick, the host moving "dynamics" in
// between: the new recording still starts with the gain in force.
TEST_F (Automation, WriteAgainWithinOneTickRecordsTheGainInForceAnew)
{
    block (0.5);
    setMode (AutomationMode::write);
    tick();
    dynamics.take();

    setMode (AutomationMode::off);
    setParameter (processor.parameters, "dynamics", 1.25f);
    setMode (AutomationMode::write);
    dynamics.take();
    tick();
    EXPECT_EQ (asPairs (dynamics.take()), (Events { { 'b', 0.0f }, { 'v', dynamicsValueOf (0.5) }, { 'e', 0.0f } }));
}

// With blocks longer than a tick, the host's automation can move away and
// back before the audio thread takes the value posted in between.
TEST_F (Automation, AValueTheAutomationLeftBeforeTheNextBlockIsNeverReplayed)
{
    setMode (AutomationMode::read);
    setParameter (processor.parameters, "dynamics", 0.5f);
    tick();
    block (0.3);
    ASSERT_DOUBLE_EQ (processor.currentGain<float>(), 0.5);

    setParameter (processor.parameters, "dynamics", 1.25f);
    tick();
    setParameter (processor.parameters, "dynamics", 0.5f);
    tick();
    const auto out = block (0.3);
    EXPECT_DOUBLE_EQ (processor.currentGain<float>(), 0.5);
    EXPECT_FLOAT_EQ (out.getSample (0, 31), 0.25f * 0.5f); // no ramp towards 1.25
}

struct ResetCase
{
    float resetValue;
};

class AutomationReset : public testing::TestWithParam<ResetCase>
{};

// Every bypassed block resets the processor. The host hears of it from the
// timer thread, once, and never from the audio thread.
TEST_P (AutomationReset, BypassedBlocksResetHostMeterOnceAndNeverCallTheHostThemselves)
{
    FixedGainProcessor processor ({ 1.0f, 3.0f, 0.01f, GetParam().resetValue });
    processor.getAutomation().stop();
    processor.prepareToPlay (48000.0, 32);
    ParameterEvents hostMeter { *processor.parameters.getParameter ("hostmeter") };
    juce::MidiBuffer midi;

    processor.lawGain = 0.5;
    auto buffer = noise<float> (2, 32, 1u);
    processor.processBlock (buffer, midi);
    processor.getAutomation().publish();
    hostMeter.take();

    setParameter (processor.parameters, "bypass", 1.0f);
    for (int i = 0; i < 50; ++i)
    {
        auto in = noise<float> (2, 32, unsigned (i));
        auto out = in;
        kellwyn::test::ScopedAllocationCounter counter;
        processor.processBlock (out, midi);
        EXPECT_EQ (counter.allocations(), 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 32; ++s)
                ASSERT_EQ (out.getSample (ch, s), in.getSample (ch, s));
    }
    EXPECT_TRUE (hostMeter.take().empty()); // nothing from the audio thread

    processor.getAutomation().publish();
    EXPECT_EQ (asPairs (hostMeter.take()), (Events { { 'v', GetParam().resetValue } }));
    EXPECT_DOUBLE_EQ (processor.getMeterFeed().getDisplayGain(), 1.0);

    processor.processBlock (buffer, midi);
    processor.getAutomation().publish();
    EXPECT_TRUE (hostMeter.take().empty());
}

// Morlisk and Vesk show no reduction after a reset; Trevane sets the top of the range.
INSTANTIATE_TEST_SUITE_P (DynamicsKit, AutomationReset, testing::Values (ResetCase { 0.0f }, ResetCase { 1.0f }));

// A host may still be setting the plug-in up after it has prepared it (MusE
// crashes when told of a parameter change before the plug-in is on a track),
// and tearing it down after it has released it. The timer tells the host
// nothing until the first block and nothing after the release until the next
// block; what it would have told it then follows.
TEST (AutomationTimer, CallsTheHostOnlyWhileTheHostRunsThePlugin)
{
    FixedGainProcessor processor;
    auto& automation = processor.getAutomation();
    automation.stop();
    ParameterEvents hostMeter { *processor.parameters.getParameter ("hostmeter") };
    ParameterEvents dynamics { *processor.parameters.getParameter ("dynamics") };
    juce::MidiBuffer midi;
    processor.lawGain = 0.5;
    auto buffer = noise<float> (2, 32, 2u);
    const Events reduction { { 'v', 0.0f }, { 'v', 0.5f } }; // the reset value, then 1 minus the gain
    const Events recording { { 'b', 0.0f }, { 'v', dynamicsValueOf (0.5) }, { 'e', 0.0f } };

    automation.setMode (AutomationMode::write);
    automation.publish(); // constructed
    processor.prepareToPlay (48000.0, 32);
    automation.publish(); // prepared: a reset and a recording wait
    EXPECT_TRUE (hostMeter.take().empty());
    EXPECT_TRUE (dynamics.take().empty());

    processor.processBlock (buffer, midi);
    automation.publish();
    EXPECT_EQ (asPairs (hostMeter.take()), reduction);
    EXPECT_EQ (asPairs (dynamics.take()), recording);

    processor.releaseResources();
    automation.setMode (AutomationMode::write); // the gain in force would be recorded anew
    automation.publish();
    EXPECT_TRUE (hostMeter.take().empty());
    EXPECT_TRUE (dynamics.take().empty());

    processor.prepareToPlay (48000.0, 32);
    processor.processBlock (buffer, midi);
    automation.publish();
    EXPECT_EQ (asPairs (hostMeter.take()), reduction);
    EXPECT_EQ (asPairs (dynamics.take()), recording);
}

TEST (AutomationTimer, RecordsTheGainByItselfFromConstructionOn)
{
    FixedGainProcessor processor;
    // Waits for the timer thread's recording itself; the limit only keeps a
    // timer that never records from holding up the run.
    struct Recording : juce::AudioProcessorParameter::Listener
    {
        explicit Recording (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~Recording() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float normalised) override
        {
            if (std::abs (parameter.convertFrom0to1 (normalised) - 0.5f) <= 1.0e-3f)
                recorded.signal();
        }
        void parameterGestureChanged (int, bool) override {}
        juce::RangedAudioParameter& parameter;
        juce::WaitableEvent recorded;
    } recording (*processor.parameters.getParameter ("dynamics"));
    processor.prepareToPlay (48000.0, 32);
    processor.getAutomation().setMode (AutomationMode::write);
    processor.lawGain = 0.5;
    juce::MidiBuffer midi;
    auto buffer = noise<float> (2, 32, 3u);
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (recording.recorded.wait (60000));
    processor.getAutomation().stop();
    const auto* recorded = processor.parameters.getRawParameterValue ("dynamics");
    EXPECT_NEAR (recorded->load(), 0.5f, 1.0e-3f);
}

// Until then it may still call the host, which is closing the plug-in.
TEST (AutomationTimer, HasStoppedBeforeAnyMemberOfThePluginIsDestroyed)
{
    bool timerRan = true;
    {
        FixedGainProcessor processor;
        processor.onFirstMemberDestroyed = [&] (bool running) { timerRan = running; };
    }
    EXPECT_FALSE (timerRan);
}

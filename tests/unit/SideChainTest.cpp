// What Vesk and Trevane share through the kit's side-chain core: the side
// chain's filter and detector, the gain bounds, allocation-free blocks of any
// length, the parameter tables, automation values and the agreement of the
// two precisions. The plug-ins' own laws are tested in VeskTest and TrevaneTest.
#include "support/AllocationCounter.h"
#include "support/DynamicsTestProcessor.h"
#include "support/ParameterTable.h"
#include "support/TestSignals.h"
#include "trevane/PluginProcessor.h"
#include "vesk/PluginProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using kellwyn::dynamics::AutomationMode;
using kellwyn::dynamics::Detection;
using kellwyn::dynamics::MeterStage;
using kellwyn::dynamics::minimumGain;
using kellwyn::dynamics::SideChainDetector;
using kellwyn::dynamics::SideChainShape;
using kellwyn::test::fillSine;
using kellwyn::test::getParameter;
using kellwyn::test::setParameter;
using kellwyn::test::worstPrecisionDifference;

namespace
{
template <class Processor>
std::unique_ptr<Processor> prepared (juce::AudioProcessor::ProcessingPrecision precision, double rate = 48000.0, int blockSize = 480)
{
    auto processor = std::make_unique<Processor>();
    processor->getAutomation().stop();
    processor->setProcessingPrecision (precision);
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

template <typename Body>
void inBothPrecisions (Body&& body)
{
    body (float {}, juce::AudioProcessor::singlePrecision);
    body (double {}, juce::AudioProcessor::doublePrecision);
}

template <typename Sample>
juce::AudioBuffer<Sample> sine (double frequency, double amplitude, long start = 0, int samples = 480, double rate = 48000.0)
{
    juce::AudioBuffer<Sample> buffer (2, samples);
    fillSine (buffer, frequency, rate, amplitude, start);
    return buffer;
}

/** What each plug-in's tests need to know about it. */
template <class Processor>
struct PluginCase;

template <>
struct PluginCase<VeskAudioProcessor>
{
    // A sibilant (8 kHz, well above the high-pass) far above the threshold:
    // the gain law cuts hard.
    static constexpr double activeFrequency = 8000.0, activeAmplitude = 0.5;
    static constexpr double replayed = 0.5; // a "dynamics" value within the range
    // Loud enough that the guard acts once the input gain is at +12 dB.
    static constexpr float loudThreshold = 0.0630957261f;
    static constexpr double loudAmplitude = 0.5;
    static bool lawActs (double gain) { return gain < 0.99; }
};

template <>
struct PluginCase<TrevaneAudioProcessor>
{
    // A 1 kHz tone at half the default threshold: the boost law lifts.
    static constexpr double activeFrequency = 1000.0, activeAmplitude = 0.125892535 * 0.5 * 1.4142135623730951;
    static constexpr double replayed = 2.0;
    // At the highest threshold the window reaches loud tones: with the input
    // gain at +12 dB the boosted block clips and the guard acts.
    static constexpr float loudThreshold = 0.501187205f;
    static constexpr double loudAmplitude = 0.501187205 * 0.5 * 1.4142135623730951;
    static bool lawActs (double gain) { return gain > 1.01; }
};

template <class Processor>
struct SideChainPlugin : testing::Test
{
    using Plugin = PluginCase<Processor>;
};

using Plugins = testing::Types<VeskAudioProcessor, TrevaneAudioProcessor>;
} // namespace

TYPED_TEST_SUITE (SideChainPlugin, Plugins);

TEST (SideChainPlugins, ParametersFollowTheirTablesInOrder)
{
    using namespace kellwyn::test::dynamicsRows;
    using kellwyn::test::ParameterRow;

    VeskAudioProcessor vesk;
    vesk.getAutomation().stop();
    kellwyn::test::expectParameterTable (vesk, { inputGain, outputGain,
                                                 ParameterRow { "threshold", "Threshold", "db", 0.005f, 0.25f, 0.0001f, 0.5f, 0.0630957261f },
                                                 ParameterRow { "highpasshz", "HighPass Hz", "Hz", 3.0f, 9.0f, 0.001f, 1.0f, 4.5f },
                                                 ParameterRow { "depth", "Depth", "db", 1.0f, 10.0f, 0.01f, 1.0f, 3.0f },
                                                 ParameterRow { "dynamics", "Dynamics", "", 0.177827939f, 1.0f, 0.01f, 1.0f, 1.0f },
                                                 hostMeter, mode, bypass });

    TrevaneAudioProcessor trevane;
    trevane.getAutomation().stop();
    kellwyn::test::expectParameterTable (trevane, { inputGain, outputGain,
                                                    ParameterRow { "threshold", "Threshold", "db", 0.0316227749f, 0.501187205f, 0.0001f, 0.5f, 0.125892535f },
                                                    ParameterRow { "lowpasshz", "LowPass Hz", "Hz", 1.0f, 20.0f, 0.001f, 1.0f, 20.0f },
                                                    ParameterRow { "dynamics", "Dynamics", "", 1.0f, 3.0f, 0.01f, 1.0f, 1.0f },
                                                    hostMeter, mode, bypass });
}

TEST (SideChainPlugins, IdentityAndSkeleton)
{
    VeskAudioProcessor vesk;
    TrevaneAudioProcessor trevane;
    vesk.getAutomation().stop();
    trevane.getAutomation().stop();

    const struct
    {
        kellwyn::ProcessorBase& processor;
        const char* name;
        const char* version;
        int versionCode;
        const char* code;
        int programs;
    } cases[] = {
        { vesk, "VESK", "1.5.1", 0x10501, "VESK", 0 }, // the VST2 effect still presents one program
        { trevane, "Trevane", "3.7.1", 0x30701, "TrVn", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.processor.getName(), c.name);
        EXPECT_STREQ (c.processor.getIdentity().version, c.version);
        EXPECT_EQ (c.processor.getIdentity().versionCode, c.versionCode);
        EXPECT_STREQ (c.processor.getIdentity().code, c.code);
        EXPECT_EQ (c.processor.getNumPrograms(), c.programs);
        EXPECT_EQ (c.processor.getCurrentProgram(), 0);
        EXPECT_EQ (c.processor.getProgramName (7), "Default");
        EXPECT_EQ (c.processor.getTailLengthSeconds(), 0.0);
        EXPECT_EQ (c.processor.getMainBusNumInputChannels(), 2);
        EXPECT_EQ (c.processor.getMainBusNumOutputChannels(), 2);

        juce::MemoryBlock state;
        c.processor.getStateInformation (state);
        EXPECT_EQ (juce::ValueTree::readFromData (state.getData(), state.getSize()).getType().toString(), c.name);
    }
}

// The cut-off the user picks may lie at or above half the sample rate (a
// 9 kHz high-pass at 8 kHz, a 20 kHz low-pass at 32 kHz): the side chain is
// then filtered just below half the rate, and stays stable and meaningful.
TEST (SideChainDetector, CutoffIsKeptBelowHalfTheSampleRate)
{
    struct Case
    {
        const char* what;
        SideChainShape shape;
        double rate;
        float kiloHertz;
        double toneHz;
        double minimumLevel, maximumLevel; // RMS of the filtered 0.5-amplitude tone
    };
    const double tone = 0.5 / std::sqrt (2.0);
    const Case cases[] = {
        { "20 kHz low-pass at 32 kHz passes 1 kHz", SideChainShape::lowPass, 32000.0, 20.0f, 1000.0, tone * 0.99, tone * 1.01 },
        { "20 kHz low-pass at 8 kHz passes 500 Hz", SideChainShape::lowPass, 8000.0, 20.0f, 500.0, tone * 0.99, tone * 1.01 },
        { "20 kHz low-pass at 44.1 kHz passes 1 kHz", SideChainShape::lowPass, 44100.0, 20.0f, 1000.0, tone * 0.99, tone * 1.01 },
        { "9 kHz high-pass at 8 kHz stops 1 kHz", SideChainShape::highPass, 8000.0, 9.0f, 1000.0, 0.0, tone * 0.05 },
        { "9 kHz high-pass at 8 kHz passes 3.98 kHz", SideChainShape::highPass, 8000.0, 9.0f, 3980.0, tone * 0.5, tone * 1.5 },
        { "4.5 kHz high-pass at 48 kHz stops 500 Hz", SideChainShape::highPass, 48000.0, 4.5f, 500.0, 0.0, tone * 0.02 },
    };

    for (const auto& c : cases)
    {
        SideChainDetector<double> detector;
        detector.prepare (c.rate);
        detector.setCutoff (c.shape, c.kiloHertz);
        double level = 0.0;

        for (int block = 0; block < 100; ++block)
        {
            juce::AudioBuffer<double> buffer (2, 400);
            fillSine (buffer, c.toneHz, c.rate, 0.5, long (block) * 400);
            const auto before = buffer;
            level = detector.measure (buffer, 2, Detection::rms).level;
            ASSERT_EQ (buffer.getSample (1, 17), before.getSample (1, 17)) << "the side chain leaves the block alone";
        }

        EXPECT_GE (level, c.minimumLevel) << c.what;
        EXPECT_LE (level, c.maximumLevel) << c.what;
    }
}

// The side chain's pass also tells the chain how loud the block is before any
// gain, so the chain knows whether its peak guard must look: a peak reported
// too low would let a clipping block through unguarded.
TEST (SideChainDetector, ReportsTheLoudestInputSample)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        int channels, numInputs;
        int loudChannel;
        float loudSample;
        bool unknown; // the chain must look for itself
    };
    const Case cases[] = {
        { "left", 2, 2, 0, -0.9f, false },
        { "right", 2, 2, 1, 0.7f, false },
        { "mono", 1, 1, 0, 1.5f, false },
        { "three channels, the odd one loudest", 3, 3, 2, -1.25f, false },
        { "not a number", 2, 2, 1, nan, true },
        { "infinite", 2, 2, 0, inf, true },
        { "more inputs than side chains", 9, 9, 0, 0.5f, true },
    };

    for (const auto& c : cases)
    {
        SideChainDetector<float> detector;
        detector.prepare (48000.0);
        detector.setCutoff (SideChainShape::highPass, 4.5f);
        juce::AudioBuffer<float> buffer (c.channels, 256);
        fillSine (buffer, 3000.0, 48000.0, 0.25);
        buffer.setSample (c.loudChannel, 100, c.loudSample);

        const auto block = detector.measure (buffer, c.numInputs, Detection::peak);
        if (c.unknown)
        {
            EXPECT_GE (block.peak, kellwyn::dynamics::maximumLevel) << c.what;
        }
        else
        {
            EXPECT_EQ (block.peak, std::abs (double (c.loudSample))) << c.what;
        }
        EXPECT_GT (block.level, 0.0) << c.what;
    }
}

// The law acts on its test signal in both precisions, and the two agree.
TYPED_TEST (SideChainPlugin, FloatAndDoubleAgree)
{
    using Case = typename TestFixture::Plugin;
    auto single = prepared<TypeParam> (juce::AudioProcessor::singlePrecision, 48000.0, 256);
    auto twin = prepared<TypeParam> (juce::AudioProcessor::doublePrecision, 48000.0, 256);
    double worstGain = 0.0;
    // Quiet, active and over-the-top passages: unity, the law and the peak guard.
    // clang-format off
    const auto worstSample = worstPrecisionDifference (*single, *twin, Case::activeFrequency, 256, 80, [] (int block)
    {
        return block < 10 ? 0.001 : block < 50 ? Case::activeAmplitude : block < 60 ? 1.6 : Case::activeAmplitude;
    }, [&] { worstGain = std::max (worstGain, std::abs (single->getCurrentGain() - twin->getCurrentGain())); });
    // clang-format on

    EXPECT_LT (worstSample, 1.0e-5);
    EXPECT_LT (worstGain, 1.0e-5);
    EXPECT_TRUE (Case::lawActs (twin->getCurrentGain())) << twin->getCurrentGain();
}

// However hot the input and wherever the controls stand, the gain stays at
// or above the floor: the output is finite and never inverts polarity.
TYPED_TEST (SideChainPlugin, HotInputAtAnySettingGivesFiniteOutputOfTheSamePolarity)
{
    inBothPrecisions ([] (auto zero, auto precision) {
        using Sample = decltype (zero);
        for (const auto normalised : { 0.0f, 0.5f, 1.0f })
            for (const auto amplitude : { 1.0, 100.0, 1.0e6 }) // 0, +40 and +120 dBFS
                for (const bool peakMode : { false, true })
                {
                    SCOPED_TRACE (testing::Message() << "controls at " << normalised << ", amplitude " << amplitude << (peakMode ? ", peak" : ", RMS"));
                    auto processor = prepared<TypeParam> (precision);
                    for (auto* parameter : processor->getParameters())
                        parameter->setValueNotifyingHost (normalised);
                    setParameter (processor->parameters, "bypass", 0.0f);
                    setParameter (processor->parameters, "mode", peakMode ? 1.0f : 0.0f);
                    juce::MidiBuffer midi;

                    for (int block = 0; block < 12; ++block)
                    {
                        const auto in = sine<Sample> (5000.0, amplitude, long (block) * 480);
                        auto out = in;
                        processor->processBlock (out, midi);
                        const auto gain = processor->getCurrentGain();
                        ASSERT_TRUE (std::isfinite (gain)) << block;
                        ASSERT_GE (gain, minimumGain) << block;
                        ASSERT_EQ (kellwyn::test::signOrFiniteFault (in, out), "") << "block " << block;
                    }
                }
    });
}

// Nothing is allocated on the audio thread: not for blocks longer than the
// host announced, not without prepareToPlay, not while modes and bypass switch.
TYPED_TEST (SideChainPlugin, ProcessBlockAllocatesNothing)
{
    using Case = typename TestFixture::Plugin;
    inBothPrecisions ([] (auto zero, auto precision) {
        using Sample = decltype (zero);
        auto processor = prepared<TypeParam> (precision, 48000.0, 256);
        TypeParam unprepared;
        unprepared.getAutomation().stop();
        unprepared.setProcessingPrecision (precision);
        juce::MidiBuffer midi;

        const int sizes[] = { 256, 1000, 4096, 7, 0 };
        std::vector<juce::AudioBuffer<Sample>> blocks;
        for (int b = 0; b < 40; ++b)
            blocks.push_back (sine<Sample> (Case::activeFrequency, b % 3 == 0 ? 1.5 : Case::activeAmplitude, 0, sizes[b % 5]));

        kellwyn::test::ScopedAllocationCounter counter;
        for (int b = 0; b < 40; ++b)
        {
            setParameter (processor->parameters, "mode", b % 2 == 0 ? 1.0f : 0.0f);
            setParameter (processor->parameters, "bypass", b % 10 == 9 ? 1.0f : 0.0f);
            setParameter (processor->parameters, "threshold", b % 4 == 0 ? 0.1f : 0.05f);
            processor->getAutomation().setMode (b < 20 ? AutomationMode::off : AutomationMode::read);
            processor->getAutomation().publish();
            processor->processBlock (blocks[size_t (b)], midi);
            unprepared.processBlock (blocks[size_t (b)], midi);
        }
        EXPECT_EQ (counter.allocations(), 0);
        EXPECT_EQ (counter.releases(), 0);
        EXPECT_TRUE (kellwyn::test::allFinite (blocks.back()));
    });
}

// Read mode replays "dynamics" in place of the law; Write records the gain
// normalised by the plug-in's range; the host's meter stays in its range and
// shows no reduction after a reset.
TYPED_TEST (SideChainPlugin, AutomationReplaysRecordsAndFeedsTheHostMeter)
{
    using Case = typename TestFixture::Plugin;
    auto processor = prepared<TypeParam> (juce::AudioProcessor::doublePrecision);
    auto& automation = processor->getAutomation();
    auto* dynamics = processor->parameters.getParameter ("dynamics");
    auto* hostMeter = processor->parameters.getParameter ("hostmeter");
    juce::MidiBuffer midi;

    setParameter (processor->parameters, "dynamics", float (Case::replayed));
    automation.setMode (AutomationMode::read);
    automation.publish();
    for (int block = 0; block < 10; ++block)
    {
        auto quiet = sine<double> (1000.0, 0.01, long (block) * 480);
        processor->processBlock (quiet, midi);
    }
    EXPECT_NEAR (processor->getCurrentGain(), Case::replayed, 1.0e-6);
    automation.publish();
    EXPECT_GE (hostMeter->getValue(), 0.0f);
    EXPECT_NEAR (hostMeter->getValue(), juce::jlimit (0.0, 1.0, 1.0 - Case::replayed), 2.0e-3); // on the parameter's grid

    automation.setMode (AutomationMode::write);
    for (int block = 0; block < 30; ++block)
    {
        auto active = sine<double> (Case::activeFrequency, Case::activeAmplitude, long (block) * 480);
        processor->processBlock (active, midi);
    }
    automation.publish();
    const auto range = processor->parameters.getParameterRange ("dynamics");
    const auto gain = processor->getCurrentGain();
    ASSERT_TRUE (Case::lawActs (gain)) << gain;
    EXPECT_NEAR (range.convertFrom0to1 (dynamics->getValue()), gain, range.interval * 0.5 + 1.0e-6); // on the 0.01 grid
    EXPECT_GE (hostMeter->getValue(), 0.0f);
    EXPECT_LE (hostMeter->getValue(), 1.0f);

    processor->reset();
    automation.publish();
    EXPECT_NEAR (hostMeter->getValue(), 0.0f, 1.0e-6);
    EXPECT_EQ (processor->getMeterFeed().getDisplayGain(), 1.0);
}

// The meter and automation show the gain actually applied: the law's gain,
// pulled down further by the peak guard where the block would clip. The next
// block starts from exactly that gain.
TYPED_TEST (SideChainPlugin, DisplayedGainIsTheGainApplied)
{
    using Case = typename TestFixture::Plugin;
    auto processor = prepared<TypeParam> (juce::AudioProcessor::doublePrecision);
    setParameter (processor->parameters, "inputgain", 3.98107195f); // +12 dB after the side chain: the guard acts
    setParameter (processor->parameters, "threshold", Case::loudThreshold);
    const double inputGain = getParameter (processor->parameters, "inputgain");
    processor->prepareToPlay (48000.0, 480);
    juce::MidiBuffer midi;
    double shown = 1.0;
    int guardedBlocks = 0;

    for (int block = 0; block < 20; ++block)
    {
        // Starting one sample into the tone, so the first sample is not zero.
        const auto in = sine<double> (Case::activeFrequency, Case::loudAmplitude, long (block) * 480 + 1);
        auto out = in;
        processor->processBlock (out, midi);

        EXPECT_NEAR (out.getSample (0, 0) / (in.getSample (0, 0) * inputGain), shown, 1.0e-9) << block;
        shown = processor->getMeterFeed().getDisplayGain();
        EXPECT_EQ (shown, processor->getCurrentGain()) << block;
        guardedBlocks += processor->getMeterFeed().getClip (MeterStage::gain, 0) ? 1 : 0;
    }

    EXPECT_GT (guardedBlocks, 0);
    EXPECT_LT (shown, 1.0);
}

TYPED_TEST (SideChainPlugin, BypassPassesAudioAndResetsMetersAndGain)
{
    using Case = typename TestFixture::Plugin;
    auto processor = prepared<TypeParam> (juce::AudioProcessor::singlePrecision);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        auto active = sine<float> (Case::activeFrequency, Case::activeAmplitude, long (block) * 480);
        processor->processBlock (active, midi);
    }
    ASSERT_TRUE (Case::lawActs (processor->getCurrentGain()));

    setParameter (processor->parameters, "bypass", 1.0f);
    const auto in = sine<float> (Case::activeFrequency, 1.2);
    auto out = in;
    processor->processBlock (out, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << ch << ":" << i;
    EXPECT_EQ (processor->getCurrentGain(), 1.0);
    EXPECT_TRUE (kellwyn::test::isAtRest (processor->getMeterFeed()));

    // releaseResources() resets as well.
    setParameter (processor->parameters, "bypass", 0.0f);
    for (int block = 0; block < 20; ++block)
    {
        auto active = sine<float> (Case::activeFrequency, Case::activeAmplitude, long (block) * 480);
        processor->processBlock (active, midi);
    }
    processor->releaseResources();
    EXPECT_EQ (processor->getCurrentGain(), 1.0);
}

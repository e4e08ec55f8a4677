#include "morlisk/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/DynamicsTestProcessor.h"
#include "support/ParameterTable.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using kellwyn::dynamics::AutomationMode;
using kellwyn::dynamics::MeterStage;
using kellwyn::dynamics::minimumGain;
using kellwyn::morlisk::articulatedGain;
using kellwyn::test::fillSine;
using kellwyn::test::getParameter;
using kellwyn::test::setParameter;
using kellwyn::test::worstPrecisionDifference;

namespace
{
constexpr double defaultThreshold = 0.125892535;  // -18 dB
constexpr double defaultArticulate = 0.251188636; // -12 dB
constexpr double sineRms05 = 0.70710678118654752; // amplitude of a sine whose RMS is 0.5

template <typename Sample>
juce::AudioBuffer<Sample> constant (int channels, int samples, double value)
{
    juce::AudioBuffer<Sample> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, static_cast<Sample> (value));
    return buffer;
}

/** A processor of the given precision, prepared, with its timer stopped:
    tests drive the automation themselves. */
template <typename Sample>
struct MorliskFixture : testing::Test
{
    MorliskAudioProcessor processor;
    juce::MidiBuffer midi;

    void prepare (double sampleRate = 48000.0, int blockSize = 480)
    {
        processor.getAutomation().stop();
        processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                         : juce::AudioProcessor::singlePrecision);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** One block of a 1 kHz sine at 48 kHz: whole periods in 480 samples, so
        the block's RMS is exactly amplitude / sqrt 2. */
    juce::AudioBuffer<Sample> sineBlock (double amplitude, int channels = 2)
    {
        juce::AudioBuffer<Sample> buffer (channels, 480);
        fillSine (buffer, 1000.0, 48000.0, amplitude);
        processor.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<Sample> process (juce::AudioBuffer<Sample> buffer)
    {
        processor.processBlock (buffer, midi);
        return buffer;
    }
};

using Precisions = testing::Types<float, double>;
} // namespace

TYPED_TEST_SUITE (MorliskFixture, Precisions);

TEST (MorliskParameters, FollowTheTableInOrder)
{
    using namespace kellwyn::test::dynamicsRows;
    using kellwyn::test::ParameterRow;

    MorliskAudioProcessor processor;
    kellwyn::test::expectParameterTable (processor, { inputGain, outputGain,
                                                      ParameterRow { "threshold", "Threshold", "db", 0.02f, 0.25f, 0.0001f, 0.5f, 0.125892535f },
                                                      ParameterRow { "articulate", "Articulate", "db", 0.25f, 1.0f, 0.0001f, 0.5f, 0.251188636f },
                                                      ParameterRow { "ratio", "Ratio", "", 2.0f, 6.0f, 0.01f, 1.0f, 3.0f },
                                                      ParameterRow { "dynamics", "Dynamics", "", 0.125f, 2.0f, 0.001f, 1.0f, 1.0f },
                                                      hostMeter, mode, bypass });
}

TEST (MorliskGainLaw, AtAndAroundThresholdAndArticulationLevel)
{
    struct Case
    {
        const char* what;
        double level, trend, threshold, articulate, ratio, gain, tolerance;
    };
    const auto T = defaultThreshold, A = defaultArticulate;
    const auto articulationLevel = T * A; // -30 dB
    const auto k = 2.275;                 // at ratio 3
    const auto maximumBoost = 1.0 + (1.0 - A) / (A * (1.0 + k));
    const Case cases[] = {
        { "0.5 at ratio 3", 0.5, 0.0, T, A, 3.0, 0.3459, 1.0e-4 },
        { "0.5 at ratio 2", 0.5, 0.0, T, A, 2.0, 0.3711, 1.0e-4 },
        { "0.5 at ratio 6", 0.5, 0.0, T, A, 6.0, 0.2565, 1.0e-4 },
        { "0.5 while falling", 0.5, -0.1, T, A, 3.0, 0.3459, 1.0e-4 },
        { "at the threshold", T, 0.0, T, A, 3.0, 1.0, 0.0 },
        { "at the threshold, falling", T, -0.01, T, A, 3.0, 1.0, 1.0e-15 },
        { "just above the threshold", T * 1.01, 0.0, T, A, 3.0, 1.0 - 0.01 * T / (1.01 * T + articulationLevel * k), 1.0e-12 },
        { "-24 dB, falling", 0.0630957344, -0.01, T, A, 3.0, 1.465, 1.0e-3 },
        { "-24 dB, steady", 0.0630957344, 0.0, T, A, 3.0, 1.0, 0.0 },
        { "-24 dB, rising", 0.0630957344, 0.01, T, A, 3.0, 1.0, 0.0 },
        { "at the articulation level, falling", articulationLevel, -0.01, T, A, 3.0, 1.0, 0.0 },
        { "just above it, falling", articulationLevel * 1.0000001, -0.01, T, A, 3.0, maximumBoost, 1.0e-6 },
        { "just below it, falling", articulationLevel * 0.999, -0.01, T, A, 3.0, 1.0, 0.0 },
        { "articulate at 0 dB", 0.1, -0.01, T, 1.0, 3.0, 1.0, 0.0 },
        { "silence", 0.0, -0.01, T, A, 3.0, 1.0, 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (articulatedGain (c.level, c.trend, c.threshold, c.articulate, c.ratio), c.gain, c.tolerance) << c.what;
}

// The first block from a history of ones gives (g + 3) / 4, so g = 4 x gain - 3.
TYPED_TEST (MorliskFixture, DetectorMeasuresRmsOrPeakAveragedOverTheChannels)
{
    struct Case
    {
        const char* what;
        bool peakMode;
        double leftAmplitude, rightAmplitude, level;
    };
    const Case cases[] = {
        { "RMS of a 0.5-RMS sine", false, sineRms05, sineRms05, 0.5 },
        { "peak of a 0.5 sine", true, 0.5, 0.5, 0.5 },
        { "RMS of a 0.5 sine", false, 0.5, 0.5, 0.5 / std::sqrt (2.0) },
        { "peak just below the threshold", true, defaultThreshold * 0.99, defaultThreshold * 0.99, defaultThreshold * 0.99 },
        { "RMS just above the threshold", false, defaultThreshold * 1.01 * std::sqrt (2.0), defaultThreshold * 1.01 * std::sqrt (2.0), defaultThreshold * 1.01 },
        { "one silent channel halves the level", false, sineRms05, 0.0, 0.25 },
        { "peak with one silent channel", true, 0.5, 0.0, 0.25 },
    };

    for (const auto& c : cases)
    {
        setParameter (this->processor.parameters, "mode", c.peakMode ? 1.0f : 0.0f);
        this->prepare();
        juce::AudioBuffer<TypeParam> buffer (2, 480);
        fillSine (buffer, 1000.0, 48000.0, c.leftAmplitude);
        buffer.applyGain (1, 0, 480, static_cast<TypeParam> (c.rightAmplitude / c.leftAmplitude));
        this->process (buffer);

        const auto expected = articulatedGain (c.level, 0.0, defaultThreshold, defaultArticulate, 3.0);
        EXPECT_NEAR (4.0 * this->processor.getCurrentGain() - 3.0, expected, 2.0e-6) << c.what;
        EXPECT_NEAR (this->processor.getMeterFeed().getLevel (MeterStage::input, 0),
                     c.peakMode ? c.leftAmplitude : c.leftAmplitude / std::sqrt (2.0), 1.0e-6)
            << c.what;
    }
}

TYPED_TEST (MorliskFixture, SteadySineAtDefaultsSettlesToTheGainOfTheLaw)
{
    this->prepare();
    const double firstBlocks[] = { 0.8365, 0.7956, 0.7445, 0.6806 };

    for (const auto expected : firstBlocks)
    {
        this->sineBlock (sineRms05);
        EXPECT_NEAR (this->processor.getCurrentGain(), expected, 1.0e-4);
    }

    juce::AudioBuffer<TypeParam> out;
    for (int block = 0; block < 60; ++block)
        out = this->sineBlock (sineRms05);

    EXPECT_NEAR (this->processor.getCurrentGain(), 0.3459, 1.0e-4);
    EXPECT_NEAR (this->processor.getMeterFeed().getDisplayGain(), 0.3459, 1.0e-4);
    EXPECT_NEAR (out.getRMSLevel (0, 0, 480), 0.5 * 0.3459, 1.0e-4);
    EXPECT_NEAR (this->processor.getMeterFeed().getLevel (MeterStage::output, 1), 0.5 * 0.3459, 1.0e-4);
}

// After a step down from loud to between the articulation level and the
// threshold, the gain rises above unity for as long as the level history
// still holds a louder block: historyLength - 1 blocks.
TYPED_TEST (MorliskFixture, FallingTrendLiftsTheGainForTheSpanOfTheLevelHistory)
{
    for (const auto& [rate, length] : { std::pair { 44100.0, 14 }, std::pair { 48000.0, 15 }, std::pair { 384000.0, 120 } })
    {
        this->prepare (rate, 64);
        ASSERT_EQ (this->processor.getHistoryLength(), length);

        std::vector<double> gains { 1.0, 1.0, 1.0 };
        std::vector<double> raw;
        const auto run = [&] (double level, int blocks) {
            for (int b = 0; b < blocks; ++b)
            {
                this->process (constant<TypeParam> (2, 64, level));
                const auto gain = this->processor.getCurrentGain();
                const auto n = gains.size();
                raw.push_back (4.0 * gain - (gains[n - 1] + gains[n - 2] + gains[n - 3]));
                gains.push_back (gain);
            }
        };

        run (0.5, length + 4);
        raw.clear();
        run (0.0630957344, 2 * length); // -24 dB

        SCOPED_TRACE (rate);
        EXPECT_NEAR (raw[0], 1.0, 1.0e-9); // the stored levels have not fallen yet
        EXPECT_NEAR (raw[1], 1.465, 1.0e-3);
        EXPECT_EQ (std::count_if (raw.begin(), raw.end(), [] (double g) { return g > 1.0 + 1.0e-6; }), length - 1);
        EXPECT_NEAR (raw.back(), 1.0, 1.0e-9);
    }
}

TEST (MorliskHistory, LengthFollowsTheRateAndIsBoundedAbove)
{
    // clang-format off
    const std::pair<double, int> cases[] = { { 8000.0, 3 }, { 44100.0, 14 }, { 48000.0, 15 }, { 96000.0, 30 },
                                             { 192000.0, 60 }, { 384000.0, 120 }, { 768000.0, 240 }, { 1536000.0, 240 } };
    // clang-format on
    MorliskAudioProcessor processor;
    processor.getAutomation().stop();

    for (const auto& [rate, length] : cases)
    {
        processor.prepareToPlay (rate, 256);
        EXPECT_EQ (processor.getHistoryLength(), length) << rate;
    }
}

TYPED_TEST (MorliskFixture, PeakGuardPullsTheBlockDownWithinTheSameBlock)
{
    this->prepare (48000.0, 512);
    juce::AudioBuffer<TypeParam> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 100, TypeParam (1.25)); // RMS 0.055: between articulation level and threshold, no trend
    buffer.setSample (1, 200, TypeParam (-0.5));

    const auto out = this->process (buffer);

    EXPECT_NEAR (this->processor.getCurrentGain(), 0.9, 1.0e-12);
    EXPECT_NEAR (out.getSample (0, 100), 1.25 * (1.0 - 0.1 * 100.0 / 512.0), 1.0e-6);
    EXPECT_NEAR (out.getSample (1, 200), -0.5 * (1.0 - 0.1 * 200.0 / 512.0), 1.0e-6);
    const auto& feed = this->processor.getMeterFeed();
    EXPECT_TRUE (feed.getClip (MeterStage::gain, 0));
    EXPECT_FALSE (feed.getClip (MeterStage::gain, 1));
    EXPECT_TRUE (feed.getClip (MeterStage::input, 0));
    EXPECT_TRUE (feed.getClip (MeterStage::output, 0)); // 1.22 after the guard: still above 0.95
    EXPECT_NEAR (feed.getDisplayGain(), 0.9, 1.0e-12);
}

// The guard comes on top of the compression: loud material keeps its
// reduction, the gain moves without jumps from block to block, and the gain
// shown (and recorded by automation) is the gain applied.
TYPED_TEST (MorliskFixture, PeakGuardAddsToTheCompressionWithoutJumps)
{
    this->prepare();
    double previousEnd = 1.0;

    for (int block = 0; block < 100; ++block)
    {
        const auto out = this->process (constant<TypeParam> (2, 480, 1.2)); // law: 0.1555
        const auto start = out.getSample (0, 0) / 1.2, end = out.getSample (0, 479) / 1.2;

        EXPECT_NEAR (start, previousEnd, 0.01) << "jump at the start of block " << block;
        EXPECT_NEAR (this->processor.getMeterFeed().getDisplayGain(), end, 0.01) << block;
        previousEnd = end;
    }

    EXPECT_NEAR (this->processor.getCurrentGain(), 0.1555, 1.0e-3);
    EXPECT_FALSE (this->processor.getMeterFeed().getClip (MeterStage::output, 0));
}

// However hot the input, the output stays finite and never inverts polarity,
// and one corrupt block does not spoil the blocks after it.
TYPED_TEST (MorliskFixture, ExtremeInputsGiveFiniteOutputOfTheSamePolarity)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double amplitude; // of the sine in every block
        double badSample; // put into the first block only (0: none)
    };
    const Case cases[] = {
        { "+40 dBFS sine", 100.0, 0.0 },
        { "+120 dBFS sine", 1.0e6, 0.0 },
        { "an infinite sample", 0.5, inf },
        { "a NaN sample", 0.5, std::numeric_limits<double>::quiet_NaN() },
    };

    for (const auto& c : cases)
        for (const bool peakMode : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.what << (peakMode ? ", peak" : ", RMS"));
            setParameter (this->processor.parameters, "mode", peakMode ? 1.0f : 0.0f);
            this->prepare();

            for (int block = 0; block < 8; ++block)
            {
                juce::AudioBuffer<TypeParam> in (2, 480);
                fillSine (in, 1000.0, 48000.0, c.amplitude, long (block) * 480);
                const bool corrupt = block == 0 && c.badSample != 0.0;
                if (corrupt)
                    in.setSample (0, 7, static_cast<TypeParam> (c.badSample));

                const auto out = this->process (in);
                const auto gain = this->processor.getCurrentGain();
                ASSERT_TRUE (std::isfinite (gain)) << block;
                ASSERT_GE (gain, minimumGain) << block;

                if (! corrupt)
                {
                    ASSERT_EQ (kellwyn::test::signOrFiniteFault (in, out), "") << "block " << block;
                }
            }
        }
}

TYPED_TEST (MorliskFixture, BypassPassesAudioBitExactlyAndResetsEverything)
{
    this->prepare();
    for (int block = 0; block < 20; ++block)
        this->sineBlock (1.2); // compressed and guarded: gain, history and meters all moved

    ASSERT_LT (this->processor.getCurrentGain(), 0.9);
    setParameter (this->processor.parameters, "bypass", 1.0f);

    juce::AudioBuffer<TypeParam> in (2, 480);
    juce::Random random (42);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 480; ++i)
            in.setSample (ch, i, static_cast<TypeParam> (random.nextDouble() * 4.0 - 2.0));
    const auto out = this->process (in);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << ch << ":" << i;

    EXPECT_TRUE (kellwyn::test::isAtRest (this->processor.getMeterFeed()));

    this->processor.getAutomation().publish();
    EXPECT_NEAR (this->processor.parameters.getParameter ("hostmeter")->getValue(), 0.0f, 1.0e-6f); // no reduction

    // Back from bypass the processor is as fresh as a newly prepared one.
    setParameter (this->processor.parameters, "bypass", 0.0f);
    MorliskAudioProcessor fresh;
    fresh.getAutomation().stop();
    fresh.setProcessingPrecision (this->processor.getProcessingPrecision());
    fresh.prepareToPlay (48000.0, 480);
    for (int block = 0; block < 10; ++block)
    {
        juce::AudioBuffer<TypeParam> a (2, 480);
        fillSine (a, 1000.0, 48000.0, 0.9, long (block) * 480);
        auto b = a;
        this->processor.processBlock (a, this->midi);
        fresh.processBlock (b, this->midi);
        for (int i = 0; i < 480; ++i)
            ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << block << ":" << i;
    }
}

// With automation read, the "dynamics" value replaces the gain law, even
// above unity where the law would compress.
TYPED_TEST (MorliskFixture, ReadModeReplaysDynamicsInPlaceOfTheLaw)
{
    this->prepare();
    setParameter (this->processor.parameters, "dynamics", 1.5f);
    this->processor.getAutomation().setMode (AutomationMode::read);
    this->processor.getAutomation().publish();

    for (int block = 0; block < 10; ++block)
        this->process (constant<TypeParam> (2, 480, 0.5)); // the law would give 0.3459

    EXPECT_NEAR (this->processor.getCurrentGain(), 1.5, 1.0e-6);
    const auto out = this->process (constant<TypeParam> (2, 480, 0.5));
    EXPECT_NEAR (out.getSample (0, 0), 0.75, 1.0e-6);
    EXPECT_NEAR (out.getSample (1, 479), 0.75, 1.0e-6);

    this->processor.getAutomation().setMode (AutomationMode::off);
    for (int block = 0; block < 100; ++block)
        this->process (constant<TypeParam> (2, 480, 0.5));
    EXPECT_NEAR (this->processor.getCurrentGain(), 0.3459, 1.0e-4);
}

TYPED_TEST (MorliskFixture, ZeroSampleBlockOnlyMovesTheBookkeeping)
{
    this->prepare();
    this->sineBlock (sineRms05);
    const auto before = this->processor.getCurrentGain();

    juce::AudioBuffer<TypeParam> empty (2, 0);
    this->process (empty);

    EXPECT_EQ (this->processor.getMeterFeed().getLevel (MeterStage::input, 0), 0.0);
    EXPECT_NEAR (this->processor.getCurrentGain(), (1.0 + 1.0 + 1.0 + before) * 0.25, 1.0e-12); // silence: g = 1
}

TYPED_TEST (MorliskFixture, ProcessBlockAllocatesNothing)
{
    this->prepare (48000.0, 256);
    setParameter (this->processor.parameters, "dynamics", 0.5f);
    juce::AudioBuffer<TypeParam> buffer (2, 256);

    kellwyn::test::ScopedAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        setParameter (this->processor.parameters, "mode", block % 2 == 0 ? 1.0f : 0.0f);
        setParameter (this->processor.parameters, "bypass", block % 10 == 9 ? 1.0f : 0.0f);
        this->processor.getAutomation().setMode (block < 20 ? AutomationMode::off : AutomationMode::read);
        this->processor.getAutomation().publish();
        fillSine (buffer, 440.0, 48000.0, block % 3 == 0 ? 1.5 : 0.3, long (block) * 256);
        this->processor.processBlock (buffer, this->midi);
    }
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.releases(), 0);
}

TEST (Morlisk, FloatAndDoubleAgree)
{
    MorliskAudioProcessor single, twin;
    twin.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    for (auto* p : { &single, &twin })
    {
        p->getAutomation().stop();
        setParameter (p->parameters, "ratio", 5.0f);
        setParameter (p->parameters, "inputgain", 1.5f);
        p->prepareToPlay (48000.0, 256);
    }

    double worstGain = 0;
    // Loud, quiet and over-the-top passages: compression, articulation and the guard.
    // clang-format off
    const auto worstSample = worstPrecisionDifference (single, twin, 700.0, 256, 80, [] (int block)
    {
        return block < 20 ? 0.6 : block < 40 ? 0.09 : block < 50 ? 1.4 : 0.05;
    }, [&] { worstGain = std::max (worstGain, std::abs (single.getCurrentGain() - twin.getCurrentGain())); });
    // clang-format on
    EXPECT_LT (worstSample, 1.0e-5);
    EXPECT_LT (worstGain, 1.0e-5);
    EXPECT_GT (single.getCurrentGain(), 1.0); // the run ended in the articulation boost
}

TEST (Morlisk, SavedStateRoundTripsEveryParameter)
{
    // clang-format off
    const std::pair<const char*, float> values[] = { { "inputgain", 2.0f }, { "outputgain", 0.5f }, { "threshold", 0.05f },
                                                     { "articulate", 0.5f }, { "ratio", 4.5f }, { "dynamics", 0.75f },
                                                     { "mode", 1.0f }, { "bypass", 1.0f } };
    // clang-format on
    MorliskAudioProcessor original;
    original.getAutomation().stop();
    for (const auto& [id, value] : values)
        setParameter (original.parameters, id, value);

    juce::MemoryBlock saved;
    original.getStateInformation (saved);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    EXPECT_EQ (tree.getType().toString(), "Morlisk");
    EXPECT_EQ (tree.getNumChildren(), 9);

    MorliskAudioProcessor restored;
    restored.getAutomation().stop();
    restored.setStateInformation (saved.getData(), int (saved.getSize()));
    for (const auto& [id, value] : values)
        EXPECT_FLOAT_EQ (getParameter (restored.parameters, id), value) << id;
}

TEST (Morlisk, SkeletonValues)
{
    MorliskAudioProcessor processor;
    processor.getAutomation().stop();
    EXPECT_EQ (processor.getName(), "Morlisk");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    // releaseResources resets the gain.
    processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> loud (2, 480);
    fillSine (loud, 1000.0, 48000.0, 0.9);
    juce::MidiBuffer midi;
    processor.processBlock (loud, midi);
    ASSERT_LT (processor.getCurrentGain(), 1.0);
    processor.releaseResources();
    EXPECT_EQ (processor.getCurrentGain(), 1.0);
    EXPECT_EQ (processor.getMeterFeed().getDisplayGain(), 1.0);
}

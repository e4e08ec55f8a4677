#include "support/AllocationCounter.h"
#include "support/TestSignals.h"
#include "quenlow/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cfenv>

using kellwyn::test::allFinite;
using kellwyn::test::fillSine;
using kellwyn::test::setParameter;
using kellwyn::test::worstPrecisionDifference;
using Set = juce::AudioChannelSet;

namespace
{
juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

template <typename Sample>
struct QuenlowFixture : testing::Test
{
    QuenlowAudioProcessor processor;
    juce::MidiBuffer midi;

    void prepare (double sampleRate, int blockSize, const Set& input = Set::mono())
    {
        ASSERT_TRUE (processor.setBusesLayout (layoutOf (input, Set::stereo())));
        processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                         : juce::AudioProcessor::singlePrecision);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void set (const char* id, float value) { setParameter (processor.parameters, id, value); }

    juce::AudioBuffer<Sample> constant (int samples, Sample value)
    {
        juce::AudioBuffer<Sample> buffer (2, samples);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, samples);
        return buffer;
    }

    /** A block whose channels differ, so a swapped, delayed or copied channel shows. */
    juce::AudioBuffer<Sample> noise (int samples, juce::Random& random)
    {
        juce::AudioBuffer<Sample> buffer (2, samples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, static_cast<Sample> (random.nextDouble() - 0.5));
        return buffer;
    }

    void run (juce::AudioBuffer<Sample>& block) { processor.processBlock (block, midi); }

    static constexpr double tolerance = std::is_same_v<Sample, float> ? 1.0e-5 : 1.0e-12;
};

using Precisions = testing::Types<float, double>;

/** A far channel as it should come out: an impulse low-passed by the
    framework's own filter design, delayed and scaled. */
std::vector<double> expectedFarImpulse (double sampleRate, double cutoff, int delay, double gain, int length)
{
    juce::dsp::IIR::Filter<double> reference (juce::dsp::IIR::Coefficients<double>::makeLowPass (sampleRate, cutoff));
    std::vector<double> out (static_cast<size_t> (length), 0.0);
    for (int i = delay; i < length; ++i)
        out[static_cast<size_t> (i)] = gain * reference.processSample (i == delay ? 1.0 : 0.0);
    return out;
}

/** Traps a division by zero or an invalid operation (0/0) as SIGFPE while it lives. */
struct ScopedFloatingPointTraps
{
#if defined(__GLIBC__)
    ScopedFloatingPointTraps()
    {
        std::feclearexcept (FE_ALL_EXCEPT);
        feenableexcept (FE_DIVBYZERO | FE_INVALID);
    }
    ~ScopedFloatingPointTraps() { fedisableexcept (FE_DIVBYZERO | FE_INVALID); }
#endif
};
} // namespace

TYPED_TEST_SUITE (QuenlowFixture, Precisions);

// Stereo in by default, so that a host which never asks for a layout gives a
// stereo source both its channels; mono in stays available.
TEST (Quenlow, StereoInStereoOutByDefaultWithItsParameters)
{
    QuenlowAudioProcessor p;
    EXPECT_EQ (p.getName(), "Quenlow");
    EXPECT_EQ (p.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (Set::stereo(), Set::mono())));
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 0.01);

    struct Expected
    {
        const char* id;
        const char* name;
        float start, end, interval, skew, defaultValue;
    };
    for (const auto& e : { Expected { "pan", "Pan", -10.0f, 10.0f, 0.001f, 1.0f, 0.0f },
                           Expected { "slider", "Slider", 0.0f, 4.0f, 0.001f, 0.2f, 1.0f } })
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p.parameters.getParameter (e.id));
        ASSERT_NE (parameter, nullptr) << e.id;
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (parameter->getName (64), e.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (range.start, e.start);
        EXPECT_EQ (range.end, e.end);
        EXPECT_FLOAT_EQ (range.interval, e.interval);
        EXPECT_FLOAT_EQ (range.skew, e.skew);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), e.defaultValue) << e.id;
    }
}

TYPED_TEST (QuenlowFixture, CentredAtUnityVolumePassesTheInputOnBothOutputs)
{
    for (const auto& input : { Set::mono(), Set::stereo() })
    {
        this->prepare (44100.0, 256, input);
        juce::Random random (7);
        for (int b = 0; b < 3; ++b)
        {
            auto block = this->noise (256, random);
            const juce::AudioBuffer<TypeParam> in (block);
            this->run (block);
            const int sourceOfRight = input == Set::mono() ? 0 : 1;
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_EQ (block.getSample (0, i), in.getSample (0, i)) << input.getDescription() << " sample " << i;
                ASSERT_EQ (block.getSample (1, i), in.getSample (sourceOfRight, i)) << input.getDescription() << " sample " << i;
            }
        }
    }
}

// A host that keeps the stereo input on a mono track feeds the one channel to
// both inputs; that comes out exactly as from the mono input, while the pan
// and the volume move.
TYPED_TEST (QuenlowFixture, MonoSourceOnBothInputsComesOutAsFromTheMonoInput)
{
    this->prepare (48000.0, 256, Set::mono());
    QuenlowAudioProcessor stereoIn;
    stereoIn.setProcessingPrecision (this->processor.getProcessingPrecision());
    stereoIn.prepareToPlay (48000.0, 256);
    ASSERT_EQ (stereoIn.getTotalNumInputChannels(), 2);

    juce::Random random (11);
    for (int b = 0; b < 12; ++b)
    {
        for (auto* p : { &this->processor, &stereoIn })
        {
            setParameter (p->parameters, "pan", float (b % 5 - 2) * 4.5f);
            setParameter (p->parameters, "slider", 0.5f + 0.25f * float (b % 3));
        }
        auto monoBlock = this->noise (256, random); // its channel 1 is left over by the host
        auto bothInputs = monoBlock;
        bothInputs.copyFrom (1, 0, monoBlock, 0, 0, 256);
        this->run (monoBlock);
        stereoIn.processBlock (bothInputs, this->midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (bothInputs.getSample (ch, i), monoBlock.getSample (ch, i)) << "block " << b << " channel " << ch << " sample " << i;
    }
}

struct PanCase
{
    double sampleRate;
    float pan;
    int farChannel;
    int delay; // samples
    double gain;
    double cutoff; // Hz
};

class QuenlowPan : public testing::TestWithParam<PanCase>
{};

// The far channel is the near channel's signal low-passed, delayed and scaled;
// the near channel is untouched. Checked with an impulse against the
// framework's own low-pass design, in both precisions.
TEST_P (QuenlowPan, FarChannelIsLowPassedDelayedAndScaled)
{
    const auto c = GetParam();
    const auto check = [&c] (auto sample) {
        using Sample = decltype (sample);
        QuenlowAudioProcessor p;
        ASSERT_TRUE (p.setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
        juce::MidiBuffer midi;
        p.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                 : juce::AudioProcessor::singlePrecision);
        setParameter (p.parameters, "pan", 3.0f); // somewhere else first: the filter must follow the move
        p.prepareToPlay (c.sampleRate, 512);

        juce::AudioBuffer<Sample> block (2, 512);
        block.clear();
        p.processBlock (block, midi);
        setParameter (p.parameters, "pan", c.pan);
        block.clear();
        p.processBlock (block, midi); // the gains ramp to the new position over this block

        block.clear();
        block.setSample (0, 0, 1);                                                         // mono input: channel 0 only
        juce::FloatVectorOperations::fill (block.getWritePointer (1), Sample (0.25), 512); // left over by the host
        p.processBlock (block, midi);

        const auto far = expectedFarImpulse (c.sampleRate, c.cutoff, c.delay, c.gain, 512);
        const double tolerance = std::is_same_v<Sample, float> ? 2.0e-6 : 1.0e-12;
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (block.getSample (c.farChannel, i), far[static_cast<size_t> (i)], tolerance) << "far, sample " << i;
            ASSERT_EQ (block.getSample (1 - c.farChannel, i), i == 0 ? 1 : 0) << "near, sample " << i;
        }
    };
    check (0.0f);
    check (0.0);
}

INSTANTIATE_TEST_SUITE_P (Quenlow, QuenlowPan, testing::Values (PanCase { 44100.0, 10.0f, 0, 22, 0.7, 10000.0 },  // right: left 22 samples late, 10 kHz, 0.7
                                                                PanCase { 48000.0, -1.0f, 1, 2, 0.97, 19000.0 },  // trunc of 2.4 samples
                                                                PanCase { 48000.0, -10.0f, 1, 24, 0.7, 10000.0 }, // exactly 0.5 ms
                                                                PanCase { 96000.0, 2.5f, 0, 12, 0.925, 17500.0 }));

TYPED_TEST (QuenlowFixture, VolumeChangeIsRampedOverOneBlockThenHeld)
{
    this->prepare (44100.0, 4);
    auto block = this->constant (4, 1);
    this->run (block);
    this->set ("slider", 2.0f);

    block = this->constant (4, 1);
    this->run (block);
    const TypeParam expected[] = { 1.0, 1.25, 1.5, 1.75 };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (block.getSample (ch, i), expected[i], this->tolerance) << "channel " << ch << " sample " << i;

    block = this->constant (4, 1);
    this->run (block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (block.getSample (ch, i), 2.0);
}

// Back at the centre both channels line up again from the next block on: the
// far channel's delay is dropped at the block boundary and its gain ramps back
// to unity over that block.
TYPED_TEST (QuenlowFixture, ReturningToTheCentreRemovesTheDelay)
{
    for (const float side : { 10.0f, -10.0f })
    {
        this->prepare (44100.0, 64, Set::stereo());
        this->set ("pan", side);
        juce::Random random (3);
        for (int b = 0; b < 4; ++b)
        {
            auto block = this->noise (64, random);
            this->run (block);
        }

        this->set ("pan", 0.0f);
        const int far = side > 0 ? 0 : 1;
        auto block = this->noise (64, random);
        const juce::AudioBuffer<TypeParam> in (block);
        this->run (block);
        for (int i = 0; i < 64; ++i)
        {
            const auto gain = double (TypeParam (0.7)) + (1.0 - double (TypeParam (0.7))) * i / 64.0;
            ASSERT_NEAR (block.getSample (far, i), in.getSample (far, i) * gain, this->tolerance) << side << " sample " << i;
            ASSERT_EQ (block.getSample (1 - far, i), in.getSample (1 - far, i));
        }

        block = this->noise (64, random);
        const juce::AudioBuffer<TypeParam> next (block);
        this->run (block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (block.getSample (ch, i), next.getSample (ch, i)) << side << " channel " << ch << " sample " << i;
    }
}

struct MoveCase
{
    float from, to;
    double leftAfter, rightAfter; // steady gains at the new position
};

class QuenlowMove : public testing::TestWithParam<MoveCase>
{};

// A steady signal stays continuous when the pan moves: each channel ramps from
// the gain it had to its new one, and settles there.
TEST_P (QuenlowMove, EachChannelRampsFromItsOwnGain)
{
    const auto c = GetParam();
    QuenlowAudioProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    juce::MidiBuffer midi;
    setParameter (p.parameters, "pan", c.from);
    p.prepareToPlay (44100.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    const auto steadyBlock = [&] {
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 0.5f, 256);
        p.processBlock (block, midi);
    };
    for (int b = 0; b < 20; ++b)
        steadyBlock();
    const float before[] = { block.getSample (0, 255), block.getSample (1, 255) };

    setParameter (p.parameters, "pan", c.to);
    steadyBlock();
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_NEAR (block.getSample (ch, 0), before[ch], 0.01) << "jump on channel " << ch;
        for (int i = 1; i < 256; ++i)
            ASSERT_NEAR (block.getSample (ch, i), block.getSample (ch, i - 1), 0.01) << "channel " << ch << " sample " << i;
    }

    for (int b = 0; b < 20; ++b)
        steadyBlock();
    EXPECT_NEAR (block.getSample (0, 255), 0.5 * c.leftAfter, 1.0e-4);
    EXPECT_NEAR (block.getSample (1, 255), 0.5 * c.rightAfter, 1.0e-4);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Quenlow, QuenlowMove, testing::Values (
    MoveCase { 10.0f, -10.0f, 1.0, 0.7 },
    MoveCase { -10.0f, 10.0f, 0.7, 1.0 },
    MoveCase { 10.0f, 0.0f, 1.0, 1.0 },
    MoveCase { -10.0f, 0.0f, 1.0, 1.0 }));
// clang-format on

// The new far channel delays its own recent signal, never what was left in its
// line from the last time it was the far one.
TYPED_TEST (QuenlowFixture, NewFarChannelDelaysItsOwnRecentSignal)
{
    this->prepare (44100.0, 64, Set::stereo());
    this->set ("pan", 10.0f);
    auto loud = this->constant (64, 1);
    this->run (loud);

    this->set ("pan", -10.0f);
    juce::Random random (5);
    juce::AudioBuffer<TypeParam> lastIn;
    for (int b = 0; b < 4; ++b)
    {
        auto block = this->noise (64, random);
        lastIn = block;
        this->run (block);
    }

    this->set ("pan", 10.0f);
    auto block = this->noise (64, random);
    this->run (block);
    const auto farGain = double (TypeParam (0.7));
    for (int i = 0; i < 22; ++i)
    {
        const auto ramp = 1.0 + (farGain - 1.0) * i / 64.0;
        ASSERT_NEAR (block.getSample (0, i), lastIn.getSample (0, 64 - 22 + i) * ramp, this->tolerance) << "sample " << i;
    }
}

// Nothing from the last time a channel was far comes back when it is far
// again: neither the samples in its delay line nor the low-pass state, whether
// the pan went to the other side or to the centre in between.
TYPED_TEST (QuenlowFixture, SilenceAfterAnExcursionStaysSilent)
{
    for (const float between : { -10.0f, 0.0f })
    {
        this->prepare (44100.0, 64, Set::stereo());
        this->set ("pan", 10.0f);
        auto loud = this->constant (64, 1);
        this->run (loud);

        this->set ("pan", between);
        for (int b = 0; b < 4; ++b)
        {
            auto silence = this->constant (64, 0);
            this->run (silence);
        }

        this->set ("pan", 10.0f);
        auto silence = this->constant (64, 0);
        this->run (silence);
        EXPECT_EQ (silence.getMagnitude (0, 0, 64), 0) << "via " << between;
        EXPECT_EQ (silence.getMagnitude (1, 0, 64), 0) << "via " << between;
    }
}

// An empty block (no samples or no channels) divides by nothing and leaves the
// volume and the far gain at their targets: the next block has no ramp.
TYPED_TEST (QuenlowFixture, EmptyBlockTakesTheTargetsWithoutDividingByZero)
{
    for (const auto& [channels, samples] : { std::pair { 2, 0 }, std::pair { 0, 16 } })
    {
        this->prepare (44100.0, 64);
        this->set ("slider", 2.0f);
        this->set ("pan", 10.0f);
        {
            juce::AudioBuffer<TypeParam> empty (channels, samples);
            ScopedFloatingPointTraps traps;
            this->run (empty);
        }

        auto block = this->constant (64, 1);
        this->run (block);
        EXPECT_NEAR (block.getSample (1, 0), 2.0, this->tolerance);
        EXPECT_NEAR (block.getSample (1, 63), 2.0, this->tolerance);
        EXPECT_NEAR (block.getSample (0, 21), 0.0, this->tolerance); // still inside the delay
        EXPECT_NEAR (block.getSample (0, 40), 1.4, 0.02);            // 2 x 0.7, not part of a ramp from 2
        this->set ("slider", 1.0f);
        this->set ("pan", 0.0f);
    }
}

// 20 kHz minus 1 kHz per pan unit reaches half the rate at 40 kHz and below;
// the cut-off is held under it and the far channel stays bounded.
TYPED_TEST (QuenlowFixture, LowPassStaysStableAtLowSampleRates)
{
    for (const double rate : { 22050.0, 32000.0, 40000.0 })
    {
        this->set ("pan", 0.1f); // 19.9 kHz
        this->prepare (rate, 256);
        double peak = 0;
        for (int b = 0; b < 100; ++b)
        {
            juce::AudioBuffer<TypeParam> block (2, 256);
            fillSine (block, rate * 0.45, rate, 0.5, long (b) * 256);
            this->run (block);
            ASSERT_TRUE (allFinite (block)) << rate;
            peak = std::max (peak, double (block.getMagnitude (0, 0, 256)));
        }
        EXPECT_LT (peak, 2.0) << "filter ran away at " << rate;
    }
}

TYPED_TEST (QuenlowFixture, ProcessingAllocatesNothing)
{
    this->prepare (48000.0, 512, Set::stereo());
    auto block = this->constant (512, TypeParam (0.5));

    kellwyn::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 12; ++i)
    {
        this->set ("pan", float (i - 6) * 1.7f); // side changes, centre and new coefficients
        this->set ("slider", 0.5f + 0.25f * float (i % 3));
        this->run (block);
    }
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.releases(), 0);
}

// The delay lines run on across block boundaries: once the parameters are
// steady, the block size makes no difference.
TYPED_TEST (QuenlowFixture, BlockSizeMakesNoDifference)
{
    constexpr int total = 3000;
    juce::AudioBuffer<TypeParam> reference;

    for (const int blockSize : { 1000, 64, 7, 1 })
    {
        this->set ("pan", -7.3f);
        this->prepare (44100.0, blockSize, Set::stereo());
        auto settle = this->constant (blockSize, 0);
        this->run (settle); // the far gain ramps in from unity here

        juce::Random random (11);
        auto signal = this->noise (total, random);
        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, total - start);
            juce::AudioBuffer<TypeParam> piece (signal.getArrayOfWritePointers(), 2, start, n);
            this->run (piece);
        }

        if (reference.getNumSamples() == 0)
        {
            reference = signal;
            continue;
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < total; ++i)
                ASSERT_NEAR (signal.getSample (ch, i), reference.getSample (ch, i), this->tolerance)
                    << "block size " << blockSize << " channel " << ch << " sample " << i;
    }
}

TEST (Quenlow, FloatAndDoubleAgree)
{
    QuenlowAudioProcessor single, twin;
    twin.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    for (auto* p : { &single, &twin })
    {
        setParameter (p->parameters, "slider", 1.5f);
        p->prepareToPlay (48000.0, 480);
    }

    const auto worst = worstPrecisionDifference (
        single, twin, 3000.0, 480, 30, [&] (int b) {
        for (auto* p : { &single, &twin })
            setParameter (p->parameters, "pan", float (b % 7 - 3) * 2.9f);
        return 0.4; }, [] {});
    EXPECT_LT (worst, 1.0e-4);
}

#include "support/AllocationCounter.h"
#include "support/TestSignals.h"
#include "zanthe/PluginProcessor.h"

#include <gtest/gtest.h>

using kellwyn::test::allFinite;
using kellwyn::test::fillSine;
using kellwyn::test::setParameter;
using kellwyn::test::worstPrecisionDifference;
using kellwyn::test::sineGainThrough;

namespace
{
template <typename Sample>
struct ZantheFixture : testing::Test
{
    ZantheAudioProcessor processor;
    juce::MidiBuffer midi;

    void prepare (double sampleRate = 44100.0, int blockSize = 512)
    {
        processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                         : juce::AudioProcessor::singlePrecision);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    juce::AudioBuffer<Sample> ones (int channels, int samples)
    {
        juce::AudioBuffer<Sample> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), Sample (1), samples);
        return buffer;
    }

    void disableFilters()
    {
        setParameter (processor.parameters, "enablehigh", 0.0f);
        setParameter (processor.parameters, "enablelow", 0.0f);
    }
};

using Precisions = testing::Types<float, double>;
} // namespace

TYPED_TEST_SUITE (ZantheFixture, Precisions);

TYPED_TEST (ZantheFixture, DefaultsPassOneKilohertzAndCutTwentyHertzByAbout28dB)
{
    this->prepare();
    const auto at1k = sineGainThrough<TypeParam> (this->processor, 1000.0, 44100.0);
    this->processor.reset();
    const auto at20 = sineGainThrough<TypeParam> (this->processor, 20.0, 44100.0, 2, 512, 3.0);

    EXPECT_NEAR (juce::Decibels::gainToDecibels (at1k), 0.0, 0.05);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (at20), -28.0, 0.5);
}

TYPED_TEST (ZantheFixture, TrimIsRampedOverOneBlockThenHeld)
{
    this->prepare (44100.0, 4);
    this->disableFilters();

    auto block = this->ones (2, 4);
    this->processor.processBlock (block, this->midi);
    setParameter (this->processor.parameters, "trim", 2.0f);

    block = this->ones (2, 4);
    this->processor.processBlock (block, this->midi);
    for (int ch = 0; ch < 2; ++ch)
    {
        const TypeParam expected[] = { 1.0, 1.25, 1.5, 1.75 };
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ (block.getSample (ch, i), expected[i]) << "channel " << ch << " sample " << i;
    }

    block = this->ones (2, 4);
    this->processor.processBlock (block, this->midi);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ (block.getSample (1, i), 2.0);
}

TYPED_TEST (ZantheFixture, MinimumTrimIsMinus12dB)
{
    this->disableFilters();
    setParameter (this->processor.parameters, "trim", 0.0f); // limited to the range start
    this->prepare (44100.0, 8);

    auto block = this->ones (1, 8);
    this->processor.processBlock (block, this->midi); // ramp from unity
    block = this->ones (1, 8);
    this->processor.processBlock (block, this->midi);
    EXPECT_NEAR (block.getSample (0, 7), 0.251188636, 1.0e-7);
}

TYPED_TEST (ZantheFixture, HighPassSwitchedOffAndOnResumesItsState)
{
    this->prepare (44100.0, 64);
    juce::AudioBuffer<TypeParam> a (1, 64), b (1, 64);

    // Reference: two blocks in a row with the filter on.
    fillSine (a, 50.0, 44100.0, 0.5, 0);
    this->processor.processBlock (a, this->midi);
    fillSine (b, 50.0, 44100.0, 0.5, 64);
    juce::AudioBuffer<TypeParam> reference (b);
    this->processor.processBlock (reference, this->midi);

    // Same first block, then a block with the filter off, then the second block.
    this->processor.reset();
    fillSine (a, 50.0, 44100.0, 0.5, 0);
    this->processor.processBlock (a, this->midi);
    setParameter (this->processor.parameters, "enablehigh", 0.0f);
    juce::AudioBuffer<TypeParam> bypassed (1, 64);
    fillSine (bypassed, 50.0, 44100.0, 0.5, 999);
    juce::AudioBuffer<TypeParam> untouched (bypassed);
    this->processor.processBlock (bypassed, this->midi);
    EXPECT_EQ (bypassed.getSample (0, 10), untouched.getSample (0, 10)); // off means untouched
    setParameter (this->processor.parameters, "enablehigh", 1.0f);
    juce::AudioBuffer<TypeParam> resumed (b);
    this->processor.processBlock (resumed, this->midi);

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (resumed.getSample (0, i), reference.getSample (0, i)) << i;
}

TYPED_TEST (ZantheFixture, ZeroChannelBlockStillTakesTheTrim)
{
    this->prepare (44100.0, 4);
    this->disableFilters();
    setParameter (this->processor.parameters, "trim", 2.0f);

    juce::AudioBuffer<TypeParam> empty (0, 4);
    this->processor.processBlock (empty, this->midi);

    auto block = this->ones (1, 4);
    this->processor.processBlock (block, this->midi);
    EXPECT_DOUBLE_EQ (block.getSample (0, 0), 2.0); // no ramp left to do
}

TYPED_TEST (ZantheFixture, LowPassAtTwentyKilohertzStaysStableAtLowRates)
{
    setParameter (this->processor.parameters, "enablelow", 1.0f);
    setParameter (this->processor.parameters, "lowpasshz", 20.0f);
    setParameter (this->processor.parameters, "lowpassq", 6.0f);

    for (const double rate : { 8000.0, 22050.0, 32000.0 })
    {
        this->prepare (rate, 256);
        double peak = 0;
        for (int b = 0; b < 200; ++b)
        {
            juce::AudioBuffer<TypeParam> block (2, 256);
            fillSine (block, rate * 0.3, rate, 0.5, long (b) * 256);
            this->processor.processBlock (block, this->midi);
            ASSERT_TRUE (allFinite (block)) << rate;
            peak = std::max (peak, double (block.getMagnitude (0, 256)));
        }
        EXPECT_LT (peak, 20.0) << "filter ran away at " << rate;
    }
}

TYPED_TEST (ZantheFixture, ProcessBlockAllocatesNothing)
{
    setParameter (this->processor.parameters, "enablelow", 1.0f);
    this->prepare (48000.0, 512);
    juce::AudioBuffer<TypeParam> block (2, 512);
    fillSine (block, 440.0, 48000.0, 0.5);

    kellwyn::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 8; ++i)
    {
        setParameter (this->processor.parameters, "highpasshz", 0.05f + 0.01f * float (i)); // new coefficients each block
        this->processor.processBlock (block, this->midi);
    }
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.releases(), 0);
}

TEST (Zanthe, FloatAndDoubleAgree)
{
    ZantheAudioProcessor single, twin;
    twin.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    for (auto* p : { &single, &twin })
    {
        setParameter (p->parameters, "enablelow", 1.0f);
        setParameter (p->parameters, "lowpasshz", 5.0f);
        setParameter (p->parameters, "trim", 1.5f);
        p->prepareToPlay (48000.0, 480);
    }

    const auto worst = worstPrecisionDifference (
        single, twin, 3000.0, 480, 20, [] (int) { return 0.4; }, [] {});
    EXPECT_LT (worst, 1.0e-4);
}

TEST (Zanthe, HostBlockLongerThanPreparedIsProcessedInPiecesWithoutAllocating)
{
    ZantheAudioProcessor pieces, whole;
    for (auto* p : { &pieces, &whole })
        setParameter (p->parameters, "enablelow", 1.0f);
    pieces.prepareToPlay (48000.0, 64);
    whole.prepareToPlay (48000.0, 1000);

    juce::AudioBuffer<float> a (2, 1000), b (2, 1000);
    fillSine (a, 5000.0, 48000.0, 0.5);
    fillSine (b, 5000.0, 48000.0, 0.5);
    juce::MidiBuffer midi;
    {
        kellwyn::test::ScopedAllocationCounter counter;
        pieces.processBlock (a, midi);
        EXPECT_EQ (counter.allocations(), 0);
    }
    whole.processBlock (b, midi);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i; // the filter runs on across pieces
}

// Ombrel's processor: audio passes untouched, and 4096-sample frames reach the
// display through the hand-over without ever being shared by both threads.
#include "ombrel/BandAnalyser.h"
#include "ombrel/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using kellwyn::ombrel::FrameView;
using kellwyn::ombrel::frameSize;
using kellwyn::test::setParameter;

namespace
{
struct CapturedFrame
{
    std::vector<float> left, right;
    double sampleRate;
};

/** Takes the waiting frame, as the editor's timer does. */
std::optional<CapturedFrame> takeFrame (OmbrelAudioProcessor& p)
{
    std::optional<CapturedFrame> captured;
    p.getFrames().consume ([&] (const FrameView& frame) {
        captured = CapturedFrame { { frame.left, frame.left + 2 * frameSize },
                                   { frame.right, frame.right + 2 * frameSize },
                                   frame.sampleRate };
    });
    return captured;
}

/** Left sample n is n + 1, right sample n is -(n + 1), so every sample tells
    where in the stream it came from. */
template <typename Sample>
class Ramp
{
public:
    Ramp (OmbrelAudioProcessor& p, int channels) : processor (p), numChannels (channels) {}

    void feed (long numSamples, int blockSize = 500)
    {
        juce::AudioBuffer<Sample> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        while (numSamples > 0)
        {
            const auto count = static_cast<int> (std::min<long> (numSamples, blockSize));
            block.setSize (numChannels, count, false, false, true);
            for (int i = 0; i < count; ++i)
                for (int ch = 0; ch < numChannels; ++ch)
                    block.setSample (ch, i, static_cast<Sample> (ch == 0 ? next + i + 1 : -(next + i + 1)));
            processor.processBlock (block, midi);
            next += count;
            numSamples -= count;
        }
    }

    long position() const { return next; }

private:
    OmbrelAudioProcessor& processor;
    int numChannels;
    long next = 0;
};

/** The frame holds the samples from `first` on, then zeros. */
void expectFrameFrom (const CapturedFrame& frame, long first, bool stereo = true)
{
    for (int i = 0; i < frameSize; ++i)
    {
        const auto expected = static_cast<float> (first + i + 1);
        ASSERT_EQ (frame.left[size_t (i)], expected) << "sample " << i;
        ASSERT_EQ (frame.right[size_t (i)], stereo ? -expected : 0.0f) << "sample " << i;
        ASSERT_EQ (frame.left[size_t (frameSize + i)], 0.0f);
        ASSERT_EQ (frame.right[size_t (frameSize + i)], 0.0f);
    }
}

void setMono (OmbrelAudioProcessor& p)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
}

template <typename Sample>
struct OmbrelFrames : testing::Test
{
    OmbrelAudioProcessor processor;

    OmbrelFrames()
    {
        processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                         : juce::AudioProcessor::singlePrecision);
        processor.prepareToPlay (48000.0, 512);
    }
};

using Precisions = testing::Types<float, double>;
} // namespace

TYPED_TEST_SUITE (OmbrelFrames, Precisions);

TYPED_TEST (OmbrelFrames, OneFrameEvery4096SamplesWhenTakenPromptly)
{
    Ramp<TypeParam> ramp (this->processor, 2);
    std::vector<CapturedFrame> frames;

    // Blocks of 500 do not divide the frame: frames straddle blocks.
    while (ramp.position() <= 5 * frameSize)
    {
        ramp.feed (500);
        if (auto frame = takeFrame (this->processor))
            frames.push_back (std::move (*frame));
    }

    ASSERT_EQ (frames.size(), 5u);
    for (size_t k = 0; k < frames.size(); ++k)
    {
        SCOPED_TRACE ("frame " + std::to_string (k));
        expectFrameFrom (frames[k], long (k) * frameSize);
        EXPECT_EQ (frames[k].sampleRate, 48000.0);
    }
}

TYPED_TEST (OmbrelFrames, FramesCompletedWhileOneWaitsAreDropped)
{
    Ramp<TypeParam> ramp (this->processor, 2);
    ramp.feed (3 * frameSize + 1);

    auto first = takeFrame (this->processor);
    ASSERT_TRUE (first.has_value());
    expectFrameFrom (*first, 0);
    EXPECT_FALSE (this->processor.getFrames().isFrameReady()) << "frames 1 and 2 were dropped, not queued";

    // The next frame handed over is the one completed next: samples from 3 x 4096 on.
    ramp.feed (frameSize);
    auto next = takeFrame (this->processor);
    ASSERT_TRUE (next.has_value());
    expectFrameFrom (*next, 3 * frameSize);
}

TYPED_TEST (OmbrelFrames, MonoInputGivesAZeroRightFrame)
{
    setMono (this->processor);
    this->processor.prepareToPlay (44100.0, 512);
    Ramp<TypeParam> ramp (this->processor, 1);
    ramp.feed (frameSize + 1);

    auto frame = takeFrame (this->processor);
    ASSERT_TRUE (frame.has_value());
    expectFrameFrom (*frame, 0, false);
    EXPECT_EQ (frame->sampleRate, 44100.0);
}

TYPED_TEST (OmbrelFrames, BypassHandsOverNothing)
{
    setParameter (this->processor.parameters, "bypass", 1.0f);
    Ramp<TypeParam> ramp (this->processor, 2);
    ramp.feed (4 * frameSize);
    EXPECT_FALSE (this->processor.getFrames().isFrameReady());

    // Back on, collecting resumes where it stood, over a cleared frame.
    setParameter (this->processor.parameters, "bypass", 0.0f);
    ramp.feed (frameSize + 1);
    EXPECT_TRUE (this->processor.getFrames().isFrameReady());
}

TYPED_TEST (OmbrelFrames, NothingIsAllocatedWhileProcessing)
{
    juce::AudioBuffer<TypeParam> block (2, 512);
    kellwyn::test::fillSine (block, 440.0, 48000.0, 0.5);
    juce::MidiBuffer midi;

    kellwyn::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 40; ++i) // five hand-overs, drops, bypassed blocks
    {
        setParameter (this->processor.parameters, "bypass", i % 9 == 8 ? 1.0f : 0.0f);
        this->processor.processBlock (block, midi);
    }
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.releases(), 0);
}

struct ClearingCase
{
    const char* name;
    std::function<void (OmbrelAudioProcessor&)> clear;
};

class OmbrelClearing : public testing::TestWithParam<ClearingCase>
{};

// reset() runs for every bypassed block and from prepareToPlay and
// releaseResources: the frame being collected is cleared, its position kept.
TEST_P (OmbrelClearing, ClearsTheFrameBeingCollectedAndKeepsItsPosition)
{
    OmbrelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    Ramp<float> ramp (p, 2);
    ramp.feed (1000);
    GetParam().clear (p);
    ramp.feed (frameSize - 1000 + 1);

    auto frame = takeFrame (p);
    ASSERT_TRUE (frame.has_value());
    for (int i = 0; i < frameSize; ++i)
    {
        const auto expected = i < 1000 ? 0.0f : static_cast<float> (i + 1);
        ASSERT_EQ (frame->left[size_t (i)], expected) << i;
        ASSERT_EQ (frame->right[size_t (i)], -expected) << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelClearing, testing::Values (
    ClearingCase { "reset", [] (OmbrelAudioProcessor& p) { p.reset(); } },
    ClearingCase { "prepareToPlay", [] (OmbrelAudioProcessor& p) { p.prepareToPlay (48000.0, 512); } },
    ClearingCase { "releaseResources", [] (OmbrelAudioProcessor& p) { p.releaseResources(); } },
    ClearingCase { "bypassedBlock", [] (OmbrelAudioProcessor& p)
    {
        setParameter (p.parameters, "bypass", 1.0f);
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        p.processBlock (block, midi);
        setParameter (p.parameters, "bypass", 0.0f);
    } }),
    [] (const auto& clearing) { return std::string (clearing.param.name); });
// clang-format on

TEST (Ombrel, ResetLeavesAFrameTheDisplayHoldsAlone)
{
    OmbrelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    Ramp<float> ramp (p, 2);
    ramp.feed (frameSize + 1);

    // The audio thread goes on while the display works on the frame.
    std::optional<CapturedFrame> seen;
    p.getFrames().consume ([&] (const FrameView& frame) {
        p.reset();
        ramp.feed (2 * frameSize);
        p.releaseResources();
        seen = CapturedFrame { { frame.left, frame.left + 2 * frameSize },
                               { frame.right, frame.right + 2 * frameSize },
                               frame.sampleRate };
    });

    ASSERT_TRUE (seen.has_value());
    expectFrameFrom (*seen, 0);
}

struct PassCase
{
    bool mono, bypassed, doublePrecision;
};

class OmbrelPassThrough : public testing::TestWithParam<PassCase>
{};

// Any bit pattern, NaN, infinity and subnormals included, leaves as it came.
TEST_P (OmbrelPassThrough, AudioIsBitExact)
{
    const auto& c = GetParam();
    OmbrelAudioProcessor p;
    if (c.mono)
        setMono (p);
    p.setProcessingPrecision (c.doublePrecision ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision);
    p.prepareToPlay (44100.0, 1024);
    setParameter (p.parameters, "bypass", c.bypassed ? 1.0f : 0.0f);

    const auto run = [&p, &c] (auto sample) {
        using Sample = decltype (sample);
        const int channels = c.mono ? 1 : 2;
        std::mt19937_64 random (5);
        juce::AudioBuffer<Sample> buffer (channels, 3000), original (channels, 3000); // longer than prepared
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 3000; ++i)
            {
                auto bits = random();
                Sample value;
                std::memcpy (&value, &bits, sizeof (Sample));
                buffer.setSample (ch, i, value);
            }
        buffer.setSample (0, 1, std::numeric_limits<Sample>::denorm_min());
        buffer.setSample (0, 2, std::numeric_limits<Sample>::quiet_NaN());
        original.makeCopyOf (buffer);

        juce::MidiBuffer midi;
        for (int pass = 0; pass < 3; ++pass)
        {
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < channels; ++ch)
                ASSERT_EQ (std::memcmp (buffer.getReadPointer (ch), original.getReadPointer (ch), 3000 * sizeof (Sample)), 0)
                    << "channel " << ch;
        }
    };

    if (c.doublePrecision)
        run (0.0);
    else
        run (0.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelPassThrough, testing::Values (
    PassCase { false, false, false }, PassCase { false, false, true }, PassCase { true, false, false },
    PassCase { true, false, true }, PassCase { false, true, false }, PassCase { false, true, true }));
// clang-format on

TEST (Ombrel, HandOverIsRaceFreeWithAnEditorConsuming)
{
    // An audio thread and a display thread, as in a host. Run under
    // ThreadSanitizer this proves the arrays are never shared; in any build the
    // frames must arrive whole: right = -left, upper halves zero.
    OmbrelAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    std::atomic<int> consumed { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> malformed { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        long n = 0;

        // Until the display has taken 30 frames, however long the two threads
        // take to get there on a loaded machine.
        while (consumed.load() < 30)
        {
            for (int i = 0; i < 256; ++i, ++n)
            {
                const auto value = static_cast<float> (n % 1000 + 1);
                block.setSample (0, i, value);
                block.setSample (1, i, -value);
            }
            p.processBlock (block, midi);
            if (n % 3000 < 256)
                p.reset(); // as between blocks, while the display may hold a frame
        }
        stop = true;
    });

    kellwyn::ombrel::BandAnalyser analyser;
    while (! stop.load())
    {
        const auto took = p.getFrames().consume ([&] (const FrameView& frame) {
            for (int i = 0; i < 2 * frameSize; ++i)
                if (frame.right[i] != -frame.left[i] || (i >= frameSize && frame.left[i] != 0.0f))
                    ++malformed;
            analyser.analyse (frame, {}); // transforms in place
        });

        if (took)
            ++consumed;
        else
            std::this_thread::yield();
    }
    audio.join();

    EXPECT_EQ (malformed.load(), 0);
}

TEST (Ombrel, ParametersAndSavedScale)
{
    OmbrelAudioProcessor p;
    EXPECT_EQ (p.getName(), "Ombrel");
    EXPECT_EQ (p.getPreparedSampleRate(), 0.0);

    struct Row
    {
        const char* id;
        const char* name;
        float start, end, interval, defaultValue;
    };
    for (const auto& row : { Row { "bypass", "Plugin Bypass", 0.0f, 1.0f, 1.0f, 0.0f },
                             Row { "response", "Response", 0.8f, 0.99f, 0.001f, 0.97f },
                             Row { "bandlimitmin", "Band Limit Min", 0.000501187f, 0.0223872f, 0.00001f, 0.00316228f },
                             Row { "bandlimitmax", "Band Limit Max", 0.0446684f, 0.501187f, 0.0001f, 0.354813f },
                             Row { "weighting", "Weighting", 0.0f, 1.0f, 1.0f, 1.0f },
                             Row { "plus3db", "Plus 3db", 0.0f, 1.0f, 1.0f, 0.0f } })
    {
        auto* parameter = p.parameters.getParameter (row.id);
        ASSERT_NE (parameter, nullptr) << row.id;
        const auto range = p.parameters.getParameterRange (row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (range.start, row.start) << row.id;
        EXPECT_EQ (range.end, row.end) << row.id;
        EXPECT_EQ (range.interval, row.interval) << row.id;
        EXPECT_EQ (kellwyn::test::getParameter (p.parameters, row.id), row.defaultValue) << row.id;
        EXPECT_TRUE (parameter->isAutomatable()) << row.id;
    }

    EXPECT_EQ (double (p.parameters.state.getProperty (OmbrelAudioProcessor::pluginScale)), 1.0);
    EXPECT_TRUE (p.parameters.state.getChildWithName (OmbrelAudioProcessor::pluginScale).isValid());

    p.parameters.state.setProperty (OmbrelAudioProcessor::pluginScale, 2.0, nullptr);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    OmbrelAudioProcessor restored;
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (double (restored.parameters.state.getProperty (OmbrelAudioProcessor::pluginScale)), 2.0);
}

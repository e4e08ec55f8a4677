#pragma once

#include "Bursts.h"
#include "Jobs.h"

#include <benchmark/benchmark.h>

#include "kit/ValueText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kellwyn::bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int channels = 2;

/** Every benchmark of the suite reports how many channel-samples one
    iteration processes; the reporter turns that into ns per sample per
    channel and into the ratio to the floor loop at the same block size. */
inline void countSamples (benchmark::State& state, int blockSize, int numChannels = channels)
{
    state.counters["samples"] = benchmark::Counter (double (blockSize) * numChannels);
    state.SetItemsProcessed (int64_t (state.iterations()) * blockSize * numChannels);
}

/** A stereo test block that keeps the filters and detectors busy. */
template <typename Sample>
juce::AudioBuffer<Sample> makeBlock (int blockSize, int numChannels = channels)
{
    juce::AudioBuffer<Sample> block (numChannels, blockSize);
    juce::Random random (42);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (ch, i, Sample (0.5 * std::sin (0.05 * i + ch) + 0.1 * (random.nextDouble() - 0.5)));
    return block;
}
/** Sets a processor of the suite up as the LV2 comparison's job for it does (Jobs.h). */
inline void setUpForItsJob (juce::AudioProcessorValueTreeState& parameters, const juce::String& pluginName)
{
    for (const auto& job : comparisonJobs())
        if (pluginName.equalsIgnoreCase (juce::String (job.ours.plugin)))
            for (const auto& setting : job.ours.settings)
            {
                auto* parameter = parameters.getParameter (juce::String (setting.name));
                jassert (parameter != nullptr);
                const auto plain = kellwyn::plainFromShown (kellwyn::valueUnitOf (*parameter), setting.value);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain)));
            }
}

/** Feeds a working block the next stretch of the bursts (Bursts.h, ten
    seconds looped) each iteration, as a host hands a plug-in fresh input.
    The copy is timed in every benchmark alike, the floor included. */
template <typename Sample>
class BurstFeed
{
public:
    explicit BurstFeed (int blockSize) : block (channels, blockSize) {}

    juce::AudioBuffer<Sample>& next() noexcept
    {
        static const Bursts signal (sampleRate, 10.0);
        const auto n = block.getNumSamples();
        if (position + n > signal.frames())
            position = 0;

        const float* source[] = { signal.left.data() + position, signal.right.data() + position };
        for (int ch = 0; ch < channels; ++ch)
            std::copy_n (source[ch], n, block.getWritePointer (ch));
        position += n;
        return block;
    }

private:
    juce::AudioBuffer<Sample> block;
    int position = 0;
};

/** Times the processor's block processing over the bursts, at the block size
    of the run and in the precision of Sample. Set the processor's parameters
    and layout before. */
template <typename Sample>
void timeBlocks (benchmark::State& state, juce::AudioProcessor& processor)
{
    const auto blockSize = int (state.range (0));
    processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                     : juce::AudioProcessor::singlePrecision);
    processor.prepareToPlay (sampleRate, blockSize);
    BurstFeed<Sample> feed (blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        auto& block = feed.next();
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    countSamples (state, blockSize);
}
} // namespace kellwyn::bench

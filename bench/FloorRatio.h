#pragma once

#include <benchmark/benchmark.h>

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
/** Times the processor's block processing over the test block, at the block
    size of the run and in the precision of Sample. Set the processor's
    parameters and layout before. */
template <typename Sample>
void timeBlocks (benchmark::State& state, juce::AudioProcessor& processor)
{
    const auto blockSize = int (state.range (0));
    processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                     : juce::AudioProcessor::singlePrecision);
    processor.prepareToPlay (sampleRate, blockSize);
    auto block = makeBlock<Sample> (blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    countSamples (state, blockSize);
}
} // namespace kellwyn::bench

#include "FloorRatio.h"
#include "ombrel/BandAnalyser.h"
#include "ombrel/PluginProcessor.h"

#include <vector>

namespace
{
using kellwyn::ombrel::frameSize;

/** The audio path with the display taking every frame, so each 4096 samples
    also pay for a hand-over. */
template <typename Sample>
void ombrel (benchmark::State& state)
{
    const auto blockSize = int (state.range (0));
    OmbrelAudioProcessor processor;
    processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                     : juce::AudioProcessor::singlePrecision);
    processor.prepareToPlay (kellwyn::bench::sampleRate, blockSize);
    kellwyn::bench::BurstFeed<Sample> feed (blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        auto& block = feed.next();
        processor.processBlock (block, midi);
        processor.getFrames().consume ([] (const kellwyn::ombrel::FrameView&) {});
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    kellwyn::bench::countSamples (state, blockSize);
}

/** The editor's work for one frame: both transforms, the peaks and the 34
    bands. The time per iteration is the time per frame (a frame arrives every
    85 ms at 48 kHz). */
void ombrelAnalysis (benchmark::State& state)
{
    const auto captured = kellwyn::bench::makeBlock<float> (frameSize);
    std::vector<float> left (2 * frameSize), right (2 * frameSize);
    kellwyn::ombrel::BandAnalyser analyser;

    for (auto _ : state)
    {
        // The transform works in place: each frame starts from the captured samples.
        std::copy_n (captured.getReadPointer (0), frameSize, left.begin());
        std::fill (left.begin() + frameSize, left.end(), 0.0f);
        std::copy_n (captured.getReadPointer (1), frameSize, right.begin());
        std::fill (right.begin() + frameSize, right.end(), 0.0f);
        analyser.analyse ({ left.data(), right.data(), kellwyn::bench::sampleRate }, {});
        benchmark::DoNotOptimize (analyser.getLevel (0, 0));
    }
}
} // namespace

BENCHMARK_TEMPLATE (ombrel, float)->Name ("ombrel")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (ombrel, double)->Name ("ombrel_double")->Arg (64)->Arg (512);
BENCHMARK (ombrelAnalysis)->Name ("ombrel_analysis_per_frame")->Unit (benchmark::kMicrosecond);

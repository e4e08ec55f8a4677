#include "FloorRatio.h"
#include "morlisk/PluginProcessor.h"

namespace
{
/** Morlisk compressing the test block (about -6 dBFS RMS against a -18 dB
    threshold), so the detector, the gain law, the ramps and the meters all work. */
template <typename Sample>
void morlisk (benchmark::State& state)
{
    const auto blockSize = int (state.range (0));
    MorliskAudioProcessor processor;
    processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                     : juce::AudioProcessor::singlePrecision);
    processor.prepareToPlay (kellwyn::bench::sampleRate, blockSize);
    auto block = kellwyn::bench::makeBlock<Sample> (blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    kellwyn::bench::countSamples (state, blockSize);
}
} // namespace

BENCHMARK_TEMPLATE (morlisk, float)->Name ("morlisk")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (morlisk, double)->Name ("morlisk_double")->Arg (64)->Arg (512);

#include "FloorRatio.h"
#include "zanthe/PluginProcessor.h"

namespace
{
template <typename Sample>
void zanthe (benchmark::State& state)
{
    const auto blockSize = int (state.range (0));
    ZantheAudioProcessor processor;
    processor.parameters.getParameter ("enablelow")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("enablehigh")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("lowpasshz")->setValueNotifyingHost (0.4f);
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

BENCHMARK_TEMPLATE (zanthe, float)->Name ("zanthe")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (zanthe, double)->Name ("zanthe_double")->Arg (64)->Arg (512);

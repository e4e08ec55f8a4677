#include "FloorRatio.h"
#include "quenlow/PluginProcessor.h"

namespace
{
/** Stereo in, panned half-way right: the left channel is low-passed, delayed
    and attenuated, the right one passes; the volume is above unity. */
template <typename Sample>
void quenlow (benchmark::State& state)
{
    const auto blockSize = int (state.range (0));
    QuenlowAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    auto& parameters = processor.parameters;
    parameters.getParameter ("pan")->setValueNotifyingHost (parameters.getParameterRange ("pan").convertTo0to1 (5.0f));
    parameters.getParameter ("slider")->setValueNotifyingHost (parameters.getParameterRange ("slider").convertTo0to1 (1.5f));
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

BENCHMARK_TEMPLATE (quenlow, float)->Name ("quenlow")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (quenlow, double)->Name ("quenlow_double")->Arg (64)->Arg (512);

#include "FloorRatio.h"
#include "quenlow/PluginProcessor.h"

namespace
{
/** Stereo in, panned half-way right: the left channel is low-passed, delayed
    and attenuated, the right one passes; the volume is above unity. */
template <typename Sample>
void quenlow (benchmark::State& state)
{
    QuenlowAudioProcessor processor;
    processor.setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } });
    auto& parameters = processor.parameters;
    parameters.getParameter ("pan")->setValueNotifyingHost (parameters.getParameterRange ("pan").convertTo0to1 (5.0f));
    parameters.getParameter ("slider")->setValueNotifyingHost (parameters.getParameterRange ("slider").convertTo0to1 (1.5f));
    kellwyn::bench::timeBlocks<Sample> (state, processor);
}
} // namespace

BENCHMARK_TEMPLATE (quenlow, float)->Name ("quenlow")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (quenlow, double)->Name ("quenlow_double")->Arg (64)->Arg (512);

#include "FloorRatio.h"
#include "quenlow/PluginProcessor.h"

namespace
{
/** Panned half-way right as in the comparison's job: the left channel is
    low-passed, delayed and attenuated, the right one passes. A mono input
    feeds both channels. */
template <typename Sample, bool monoIn>
void quenlow (benchmark::State& state)
{
    QuenlowAudioProcessor processor;
    const auto input = monoIn ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout ({ { input }, { juce::AudioChannelSet::stereo() } });
    kellwyn::bench::setUpForItsJob (processor.parameters, "Quenlow");
    kellwyn::bench::timeBlocks<Sample> (state, processor);
}
} // namespace

BENCHMARK_TEMPLATE (quenlow, float, false)->Name ("quenlow")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (quenlow, float, true)->Name ("quenlow_mono_in")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (quenlow, double, false)->Name ("quenlow_double")->Arg (64)->Arg (512);

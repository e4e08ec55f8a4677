#include "FloorRatio.h"
#include "zanthe/PluginProcessor.h"

namespace
{
template <typename Sample>
void zanthe (benchmark::State& state)
{
    ZantheAudioProcessor processor;
    processor.parameters.getParameter ("enablelow")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("enablehigh")->setValueNotifyingHost (1.0f);
    processor.parameters.getParameter ("lowpasshz")->setValueNotifyingHost (0.4f);
    kellwyn::bench::timeBlocks<Sample> (state, processor);
}
} // namespace

BENCHMARK_TEMPLATE (zanthe, float)->Name ("zanthe")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (zanthe, double)->Name ("zanthe_double")->Arg (64)->Arg (512);

#include "FloorRatio.h"
#include "zanthe/PluginProcessor.h"

namespace
{
/** Trim and high-pass as in the comparison's job. */
template <typename Sample>
void zanthe (benchmark::State& state)
{
    ZantheAudioProcessor processor;
    kellwyn::bench::setUpForItsJob (processor.parameters, "Zanthe");
    kellwyn::bench::timeBlocks<Sample> (state, processor);
}
} // namespace

BENCHMARK_TEMPLATE (zanthe, float)->Name ("zanthe")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (zanthe, double)->Name ("zanthe_double")->Arg (64)->Arg (512);

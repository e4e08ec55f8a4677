#include "FloorRatio.h"
#include "morlisk/PluginProcessor.h"

namespace
{
/** Morlisk compressing the bursts (-18 dB threshold, ratio 4), so the
    detector, the gain law, the ramps and the meters all work. */
template <typename Sample>
void morlisk (benchmark::State& state)
{
    MorliskAudioProcessor processor;
    kellwyn::bench::setUpForItsJob (processor.parameters, "Morlisk");
    kellwyn::bench::timeBlocks<Sample> (state, processor);
}
} // namespace

BENCHMARK_TEMPLATE (morlisk, float)->Name ("morlisk")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (morlisk, double)->Name ("morlisk_double")->Arg (64)->Arg (512);

#include "FloorRatio.h"
#include "morlisk/PluginProcessor.h"

namespace
{
/** Morlisk compressing the test block (about -6 dBFS RMS against a -18 dB
    threshold), so the detector, the gain law, the ramps and the meters all work. */
template <typename Sample>
void morlisk (benchmark::State& state)
{
    MorliskAudioProcessor processor;
    kellwyn::bench::timeBlocks<Sample> (state, processor);
}
} // namespace

BENCHMARK_TEMPLATE (morlisk, float)->Name ("morlisk")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (morlisk, double)->Name ("morlisk_double")->Arg (64)->Arg (512);

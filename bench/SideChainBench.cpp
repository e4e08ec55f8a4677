#include "FloorRatio.h"
#include "trevane/PluginProcessor.h"
#include "vesk/PluginProcessor.h"

namespace
{
/** Vesk de-essing and Trevane boosting the test block (a 380 Hz tone at
    -9 dBFS RMS with a little noise), so the side-chain filter, the detector,
    the gain law, the ramps and the meters all work: Vesk's threshold is at
    its lowest, so the high-passed noise is cut, and Trevane's at its
    highest, so the tone lies in the boost window. */
template <class Processor, typename Sample>
void sideChain (benchmark::State& state)
{
    Processor processor;
    processor.getAutomation().stop();
    processor.parameters.getParameter ("threshold")->setValueNotifyingHost (std::is_same_v<Processor, VeskAudioProcessor> ? 0.0f : 1.0f);
    kellwyn::bench::timeBlocks<Sample> (state, processor);

    if (! (processor.getCurrentGain() != 1.0))
        state.SkipWithError ("the gain law did not act on the test block");
}
} // namespace

BENCHMARK_TEMPLATE (sideChain, VeskAudioProcessor, float)->Name ("vesk")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, VeskAudioProcessor, double)->Name ("vesk_double")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, TrevaneAudioProcessor, float)->Name ("trevane")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, TrevaneAudioProcessor, double)->Name ("trevane_double")->Arg (64)->Arg (512);

#include "FloorRatio.h"
#include "trevane/PluginProcessor.h"
#include "vesk/PluginProcessor.h"

namespace
{
/** Vesk de-essing and Trevane lifting the bursts as in the comparison's
    jobs, so the side-chain filter, the detector, the gain law, the ramps and
    the meters all work. */
template <class Processor, typename Sample>
void sideChain (benchmark::State& state)
{
    Processor processor;
    processor.getAutomation().stop();
    kellwyn::bench::setUpForItsJob (processor.parameters, processor.getName());
    kellwyn::bench::timeBlocks<Sample> (state, processor);

    // The law must act on the bursts: within a second of them the gain leaves unity.
    kellwyn::bench::BurstFeed<Sample> feed (512);
    juce::MidiBuffer midi;
    bool acted = false;
    for (int block = 0; block < 94 && ! acted; ++block)
    {
        processor.processBlock (feed.next(), midi);
        acted = processor.getCurrentGain() != 1.0;
    }
    if (! acted)
        state.SkipWithError ("the gain law did not act on the bursts");
}
} // namespace

BENCHMARK_TEMPLATE (sideChain, VeskAudioProcessor, float)->Name ("vesk")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, VeskAudioProcessor, double)->Name ("vesk_double")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, TrevaneAudioProcessor, float)->Name ("trevane")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, TrevaneAudioProcessor, double)->Name ("trevane_double")->Arg (64)->Arg (512);

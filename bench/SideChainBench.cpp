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
    const auto blockSize = int (state.range (0));
    Processor processor;
    processor.getAutomation().stop();
    processor.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                     : juce::AudioProcessor::singlePrecision);
    processor.parameters.getParameter ("threshold")->setValueNotifyingHost (std::is_same_v<Processor, VeskAudioProcessor> ? 0.0f : 1.0f);
    processor.prepareToPlay (kellwyn::bench::sampleRate, blockSize);
    auto block = kellwyn::bench::makeBlock<Sample> (blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    if (! (processor.getCurrentGain() != 1.0))
        state.SkipWithError ("the gain law did not act on the test block");
    kellwyn::bench::countSamples (state, blockSize);
}
} // namespace

BENCHMARK_TEMPLATE (sideChain, VeskAudioProcessor, float)->Name ("vesk")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, VeskAudioProcessor, double)->Name ("vesk_double")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, TrevaneAudioProcessor, float)->Name ("trevane")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (sideChain, TrevaneAudioProcessor, double)->Name ("trevane_double")->Arg (64)->Arg (512);

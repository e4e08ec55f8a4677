#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "ZantheIdentity.h"

namespace
{
const kellwyn::ProcessorTraits zantheTraits { kellwyn::zanthe::identity };

juce::AudioProcessorValueTreeState::ParameterLayout createParameters()
{
    return kellwyn::makeParameterLayout ({
        { "trim", "Trim", "dB", 0.251188636f, 3.98107195f, 0.001f, 0.431693912f, 1.0f },
        { "highpasshz", "HiPass Hz", "Hz", 0.01f, 0.5f, 0.001f, 1.0f, 0.1f },
        { "lowpasshz", "LoPass Hz", "Hz", 1.0f, 20.0f, 0.001f, 1.0f, 20.0f },
        { "higpassq", "HiPass Q", "Q", 0.5f, 6.0f, 0.001f, 1.0f, 0.707106769f },
        { "lowpassq", "LowPass Q", "Q", 0.5f, 6.0f, 0.001f, 1.0f, 0.707106769f },
        { "enablehigh", "Enable HighPass", "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "enablelow", "Enable LowPass", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    });
}
} // namespace

ZantheAudioProcessor::ZantheAudioProcessor()
    : Processor (zantheTraits, createParameters()),
      trim (parameters, "trim"),
      highPassKHz (parameters, "highpasshz"),
      lowPassKHz (parameters, "lowpasshz"),
      highPassQ (parameters, "higpassq"),
      lowPassQ (parameters, "lowpassq"),
      enableHigh (parameters, "enablehigh"),
      enableLow (parameters, "enablelow")
{
}

void ZantheAudioProcessor::prepareProcessing (double sampleRate, int)
{
    paths.prepare (sampleRate);
}

void ZantheAudioProcessor::reset()
{
    paths.reset();
}

template <typename Sample>
void ZantheAudioProcessor::processSamples (juce::AudioBuffer<Sample>& buffer)
{
    const typename kellwyn::zanthe::TrimFilter<Sample>::Settings settings {
        trim.load(), highPassKHz.load(), lowPassKHz.load(), highPassQ.load(), lowPassQ.load(),
        enableHigh.isOn(), enableLow.isOn()
    };
    paths.get<Sample>().process (buffer, settings);
}

template void ZantheAudioProcessor::processSamples (juce::AudioBuffer<float>&);
template void ZantheAudioProcessor::processSamples (juce::AudioBuffer<double>&);

juce::AudioProcessorEditor* ZantheAudioProcessor::createEditor()
{
    return new ZantheAudioProcessorEditor (*this, parameters);
}

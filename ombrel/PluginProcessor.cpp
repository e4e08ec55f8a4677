#include "PluginProcessor.h"

#include "OmbrelIdentity.h"
#include "PluginEditor.h"

namespace
{
const kellwyn::ProcessorTraits ombrelTraits = [] {
    kellwyn::ProcessorTraits traits { kellwyn::ombrel::identity };
    traits.releaseResetsState = true;
    traits.initialSampleRate = 0.0;
    return traits;
}();

juce::AudioProcessorValueTreeState::ParameterLayout createParameters()
{
    // Band limits are linear amplitudes: -66 to -33 dB and -27 to -6 dB.
    return kellwyn::makeParameterLayout ({
        { "bypass", "Plugin Bypass", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
        { "response", "Response", "", 0.8f, 0.99f, 0.001f, 1.0f, 0.97f },
        { "bandlimitmin", "Band Limit Min", "", 0.000501187f, 0.0223872f, 0.00001f, 1.0f, 0.00316228f },
        { "bandlimitmax", "Band Limit Max", "", 0.0446684f, 0.501187f, 0.0001f, 1.0f, 0.354813f },
        { "weighting", "Weighting", "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { "plus3db", "Plus 3db", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    });
}
} // namespace

const juce::Identifier OmbrelAudioProcessor::pluginScale { "pluginScale" };

OmbrelAudioProcessor::OmbrelAudioProcessor()
    : Processor (ombrelTraits, createParameters()),
      bypass (parameters, "bypass")
{
    parameters.state.setProperty (pluginScale, 1.0, nullptr);
    parameters.state.appendChild (juce::ValueTree (pluginScale), nullptr);
}

void OmbrelAudioProcessor::reset()
{
    frames.clear();
}

template <typename Sample>
void OmbrelAudioProcessor::processSamples (juce::AudioBuffer<Sample>& buffer)
{
    // The audio is never written: the analyser only reads it.
    if (bypass.isOn())
    {
        reset();
        return;
    }

    const auto channels = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    if (channels < 1)
        return;

    const auto* right = channels == 2 ? buffer.getReadPointer (1) : nullptr;
    frames.collect (buffer.getReadPointer (0), right, buffer.getNumSamples(), getPreparedSampleRate());
}

template void OmbrelAudioProcessor::processSamples (juce::AudioBuffer<float>&);
template void OmbrelAudioProcessor::processSamples (juce::AudioBuffer<double>&);

juce::AudioProcessorEditor* OmbrelAudioProcessor::createEditor()
{
    return new OmbrelAudioProcessorEditor (*this, parameters);
}

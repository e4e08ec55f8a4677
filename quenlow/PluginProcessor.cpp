#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "QuenlowIdentity.h"

namespace
{
// Stereo in by default: a host that never negotiates a layout (Ardour, in
// every format; the fixed ports of LV2) then gives a stereo source both its
// channels. On a mono track such a host feeds the one channel to both inputs,
// which comes out exactly as from the mono input; hosts that negotiate still
// get a true mono input.
const kellwyn::ProcessorTraits quenlowTraits {
    kellwyn::quenlow::identity,
    kellwyn::BusRule::monoOrStereoToStereo,
    juce::AudioChannelSet::stereo(),
    0.01, // tail: the far channel's delay
};

juce::AudioProcessorValueTreeState::ParameterLayout createParameters()
{
    return kellwyn::makeParameterLayout ({
        { "pan", "Pan", "", -10.0f, 10.0f, 0.001f, 1.0f, 0.0f },
        { "slider", "Slider", "", 0.0f, 4.0f, 0.001f, 0.2f, 1.0f },
    });
}
} // namespace

QuenlowAudioProcessor::QuenlowAudioProcessor()
    : Processor (quenlowTraits, createParameters()),
      pan (parameters, "pan"),
      volume (parameters, "slider")
{
}

void QuenlowAudioProcessor::prepareProcessing (double sampleRate, int)
{
    paths.prepare (sampleRate);
}

void QuenlowAudioProcessor::reset()
{
    paths.reset (volume.load());
}

template <typename Sample>
void QuenlowAudioProcessor::processSamples (juce::AudioBuffer<Sample>& buffer)
{
    const typename kellwyn::quenlow::HaasPanner<Sample>::Settings settings {
        volume.load(), pan.load(), getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2
    };
    paths.get<Sample>().process (buffer, settings);
}

template void QuenlowAudioProcessor::processSamples (juce::AudioBuffer<float>&);
template void QuenlowAudioProcessor::processSamples (juce::AudioBuffer<double>&);

juce::AudioProcessorEditor* QuenlowAudioProcessor::createEditor()
{
    return new QuenlowAudioProcessorEditor (*this, parameters);
}

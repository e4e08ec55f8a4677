#include "PluginProcessor.h"

#include "MorliskIdentity.h"
#include "PluginEditor.h"

namespace
{
const kellwyn::ProcessorTraits morliskTraits { kellwyn::morlisk::identity, kellwyn::BusRule::sameMonoOrStereo,
                                               juce::AudioChannelSet::stereo(), 0.0, 1, true };

// "dynamics" spans -18 dB to +6 dB: the articulation can lift the gain above unity.
// After a reset the host's gain-reduction meter shows no reduction.
const kellwyn::dynamics::DynamicsTraits morliskDynamics { 0.125f, 2.0f, 0.001f, 0.0f };

juce::AudioProcessorValueTreeState::ParameterLayout createParameters()
{
    using kellwyn::morlisk::maximumRatio;
    using kellwyn::morlisk::minimumRatio;

    return kellwyn::makeParameterLayout ({
        kellwyn::dynamics::inputGainParameter(),
        kellwyn::dynamics::outputGainParameter(),
        { "threshold", "Threshold", "db", 0.02f, 0.25f, 0.0001f, 0.5f, 0.125892535f },
        { "articulate", "Articulate", "db", 0.25f, 1.0f, 0.0001f, 0.5f, 0.251188636f },
        { "ratio", "Ratio", "", minimumRatio, maximumRatio, 0.01f, 1.0f, 3.0f },
        kellwyn::dynamics::dynamicsParameter (morliskDynamics),
        kellwyn::dynamics::hostMeterParameter(),
        kellwyn::dynamics::modeParameter(),
        kellwyn::dynamics::bypassParameter(),
    });
}
} // namespace

MorliskAudioProcessor::MorliskAudioProcessor()
    : DynamicsProcessor (morliskTraits, morliskDynamics, createParameters()),
      inputGain (parameters, "inputgain"),
      outputGain (parameters, "outputgain"),
      threshold (parameters, "threshold"),
      articulate (parameters, "articulate"),
      ratio (parameters, "ratio"),
      mode (parameters, "mode")
{
}

kellwyn::morlisk::Settings MorliskAudioProcessor::readSettings() const noexcept
{
    return { inputGain.load(), outputGain.load(), threshold.load(), articulate.load(), ratio.load(), mode.isOn() };
}

void MorliskAudioProcessor::prepareProcessing (double, int)
{
    startFromValuesInForce();
}

void MorliskAudioProcessor::startFromValuesInForce() noexcept
{
    paths.prepare (getPreparedSampleRate(), readSettings());
    resetDynamics();
}

void MorliskAudioProcessor::reset()
{
    paths.reset();
    resetDynamics();
}

template <typename Sample>
void MorliskAudioProcessor::processSamples (juce::AudioBuffer<Sample>& buffer)
{
    if (! startBlock (buffer))
        return;

    paths.get<Sample>().process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels(), readSettings(),
                                 getAutomation().nextGainSource(), meters);
}

template void MorliskAudioProcessor::processSamples (juce::AudioBuffer<float>&);
template void MorliskAudioProcessor::processSamples (juce::AudioBuffer<double>&);

double MorliskAudioProcessor::getCurrentGain() const noexcept
{
    return paths.inUse ([] (const auto& path) { return path.getCurrentGain(); });
}

int MorliskAudioProcessor::getHistoryLength() const noexcept
{
    return paths.inUse ([] (const auto& path) { return path.getHistoryLength(); });
}

juce::AudioProcessorEditor* MorliskAudioProcessor::createEditor()
{
    return new MorliskAudioProcessorEditor (*this, parameters);
}

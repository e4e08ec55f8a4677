#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "TrevaneIdentity.h"

namespace
{
const kellwyn::ProcessorTraits trevaneTraits { kellwyn::trevane::identity, kellwyn::BusRule::sameMonoOrStereo,
                                               juce::AudioChannelSet::stereo(), 0.0, 1, true };

// "dynamics" spans unity to 3.0 (+9.5 dB): a booster only ever lifts.
// After a reset the gain is unity, so the host's gain-reduction meter shows
// no reduction, as it does for every boost.
const kellwyn::dynamics::DynamicsTraits trevaneDynamics { 1.0f, 3.0f, 0.01f, 0.0f };

juce::AudioProcessorValueTreeState::ParameterLayout createParameters()
{
    return kellwyn::makeParameterLayout ({
        kellwyn::dynamics::inputGainParameter(),
        kellwyn::dynamics::outputGainParameter(),
        { "threshold", "Threshold", "db", 0.0316227749f, 0.501187205f, 0.0001f, 0.5f, 0.125892535f },
        { "lowpasshz", "LowPass Hz", "Hz", 1.0f, 20.0f, 0.001f, 1.0f, 20.0f },
        kellwyn::dynamics::dynamicsParameter (trevaneDynamics),
        kellwyn::dynamics::hostMeterParameter(),
        kellwyn::dynamics::modeParameter(),
        kellwyn::dynamics::bypassParameter(),
    });
}
} // namespace

TrevaneAudioProcessor::TrevaneAudioProcessor()
    : SideChainProcessor (trevaneTraits, trevaneDynamics, createParameters(), "lowpasshz")
{
}

kellwyn::trevane::BoostLaw TrevaneAudioProcessor::currentLaw() const noexcept
{
    return { threshold.load() };
}

juce::AudioProcessorEditor* TrevaneAudioProcessor::createEditor()
{
    return new TrevaneAudioProcessorEditor (*this, parameters);
}

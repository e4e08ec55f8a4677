#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "VeskIdentity.h"

namespace
{
// Vesk has no programs to offer; hosts that need one see the format's default.
const kellwyn::ProcessorTraits veskTraits { kellwyn::vesk::identity, kellwyn::BusRule::sameMonoOrStereo,
                                            juce::AudioChannelSet::stereo(), 0.0, 0, true };

// "dynamics" spans -15 dB to unity: a de-esser only ever cuts.
// After a reset the host's gain-reduction meter shows no reduction.
const kellwyn::dynamics::DynamicsTraits veskDynamics { 0.177827939f, 1.0f, 0.01f, 0.0f };

juce::AudioProcessorValueTreeState::ParameterLayout createParameters()
{
    using kellwyn::vesk::maximumDepth;
    using kellwyn::vesk::minimumDepth;

    return kellwyn::makeParameterLayout ({
        kellwyn::dynamics::inputGainParameter(),
        kellwyn::dynamics::outputGainParameter(),
        { "threshold", "Threshold", "db", 0.005f, 0.25f, 0.0001f, 0.5f, 0.0630957261f },
        { "highpasshz", "HighPass Hz", "Hz", 3.0f, 9.0f, 0.001f, 1.0f, 4.5f },
        { "depth", "Depth", "db", minimumDepth, maximumDepth, 0.01f, 1.0f, 3.0f },
        kellwyn::dynamics::dynamicsParameter (veskDynamics),
        kellwyn::dynamics::hostMeterParameter(),
        kellwyn::dynamics::modeParameter(),
        kellwyn::dynamics::bypassParameter(),
    });
}
} // namespace

VeskAudioProcessor::VeskAudioProcessor()
    : SideChainProcessor (veskTraits, veskDynamics, createParameters(), "highpasshz"),
      depth (parameters, "depth")
{
}

kellwyn::vesk::DeEsserLaw VeskAudioProcessor::currentLaw() const noexcept
{
    return { threshold.load(), depth.load() };
}

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor()
{
    return new VeskAudioProcessorEditor (*this, parameters);
}

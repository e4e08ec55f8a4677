#pragma once

#include "DeEsser.h"
#include "kit/dynamics/SideChainProcessor.h"

/** Broadband de-esser: a high-passed side chain above the threshold pulls
    the whole signal down by one logarithmic gain. */
class VeskAudioProcessor final : public kellwyn::dynamics::SideChainProcessor<VeskAudioProcessor, kellwyn::vesk::DeEsserLaw>
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override { getAutomation().stop(); }

    juce::AudioProcessorEditor* createEditor() override;

    /** The gain law with the parameter values of this block. */
    kellwyn::vesk::DeEsserLaw currentLaw() const noexcept;

private:
    kellwyn::ParameterHandle depth;
};

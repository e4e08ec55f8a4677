#pragma once

#include "TransientBooster.h"
#include "kit/dynamics/SideChainProcessor.h"

/** Transient booster: while a low-passed side chain lies in a 12 dB window
    just below the threshold, the whole signal is lifted by one gain. */
class TrevaneAudioProcessor final : public kellwyn::dynamics::SideChainProcessor<TrevaneAudioProcessor, kellwyn::trevane::BoostLaw>
{
public:
    TrevaneAudioProcessor();
    ~TrevaneAudioProcessor() override { getAutomation().stop(); }

    juce::AudioProcessorEditor* createEditor() override;

    /** The gain law with the parameter values of this block. */
    kellwyn::trevane::BoostLaw currentLaw() const noexcept;
};

#pragma once

#include "Compressor.h"
#include "kit/SignalPaths.h"
#include "kit/dynamics/DynamicsProcessor.h"

/** Broadband compressor with an articulation control that lifts falling
    material just below the threshold. */
class MorliskAudioProcessor final : public kellwyn::dynamics::DynamicsProcessor<MorliskAudioProcessor>
{
public:
    MorliskAudioProcessor();
    ~MorliskAudioProcessor() override { getAutomation().stop(); }

    void reset() override;
    /** As reset(), with the input and output gains starting from the values
        in force (the compressor's preparation allocates nothing). */
    void startFromValuesInForce() noexcept override;
    juce::AudioProcessorEditor* createEditor() override;

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>&);

    /** The current smoothed gain of the precision in use: the next block starts from it. */
    double getCurrentGain() const noexcept;
    /** How many blocks the level trend spans at the prepared rate. */
    int getHistoryLength() const noexcept;

private:
    void prepareProcessing (double sampleRate, int maximumBlockSize) override;
    kellwyn::morlisk::Settings readSettings() const noexcept;

    kellwyn::ParameterHandle inputGain, outputGain, threshold, articulate, ratio, mode;
    kellwyn::SignalPaths<kellwyn::morlisk::Compressor> paths { *this };
};

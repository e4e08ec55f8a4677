#pragma once

#include "TrimFilter.h"
#include "kit/ProcessorBase.h"
#include "kit/SignalPaths.h"

/** Trim followed by a switchable high-pass and low-pass filter. */
class ZantheAudioProcessor : public kellwyn::Processor<ZantheAudioProcessor>
{
public:
    ZantheAudioProcessor();

    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>&);

private:
    void prepareProcessing (double sampleRate, int maximumBlockSize) override;

    kellwyn::ParameterHandle trim, highPassKHz, lowPassKHz, highPassQ, lowPassQ, enableHigh, enableLow;
    kellwyn::SignalPaths<kellwyn::zanthe::TrimFilter> paths { *this };
};

#pragma once

#include "TrimFilter.h"
#include "kit/ProcessorBase.h"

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
    template <typename Sample>
    kellwyn::zanthe::TrimFilter<Sample>& filterFor();

    kellwyn::ParameterHandle trim, highPassKHz, lowPassKHz, highPassQ, lowPassQ, enableHigh, enableLow;

    // One signal path per precision; only the one in use is prepared and reset.
    kellwyn::zanthe::TrimFilter<float> floatPath;
    kellwyn::zanthe::TrimFilter<double> doublePath;
};

#pragma once

#include "HaasPanner.h"
#include "kit/ProcessorBase.h"

/** Haas panner: places a mono or stereo source in the stereo field by
    delaying, low-passing and attenuating the far channel. */
class QuenlowAudioProcessor : public kellwyn::Processor<QuenlowAudioProcessor>
{
public:
    QuenlowAudioProcessor();

    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>&);

private:
    void prepareProcessing (double sampleRate, int maximumBlockSize) override;
    template <typename Sample>
    kellwyn::quenlow::HaasPanner<Sample>& pannerFor();

    kellwyn::ParameterHandle pan, volume;

    // One signal path per precision; only the one in use is prepared and reset.
    kellwyn::quenlow::HaasPanner<float> floatPath;
    kellwyn::quenlow::HaasPanner<double> doublePath;
};

#pragma once

#include "HaasPanner.h"
#include "kit/ProcessorBase.h"
#include "kit/SignalPaths.h"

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

    kellwyn::ParameterHandle pan, volume;
    kellwyn::SignalPaths<kellwyn::quenlow::HaasPanner> paths { *this };
};

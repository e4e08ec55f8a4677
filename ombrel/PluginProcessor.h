#pragma once

#include "FrameHandOver.h"
#include "kit/ProcessorBase.h"

/** Band-level trend analyser: passes its input through untouched and hands
    consecutive 4096-sample frames to the editor, which analyses and draws them. */
class OmbrelAudioProcessor : public kellwyn::Processor<OmbrelAudioProcessor>
{
public:
    OmbrelAudioProcessor();

    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>&);

    /** The frames for the display: collected here, consumed by the editor's timer. */
    kellwyn::ombrel::FrameHandOver& getFrames() noexcept { return frames; }

    /** Root property of the saved state holding the editor's scale factor. */
    static const juce::Identifier pluginScale;

private:
    void prepareProcessing (double, int) override {}

    kellwyn::ParameterHandle bypass;
    kellwyn::ombrel::FrameHandOver frames;
};

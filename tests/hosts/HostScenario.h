#pragma once

// The scenario that both the in-process reference and the hosted plug-ins run:
// the same input, the same parameter values and the same block size, so their
// outputs can be compared sample for sample. Header-only: the reference is
// built against the suite's JUCE library and the hosts against the hosting one.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kellwyn::hostcheck
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr int numBlocks = 24;
inline constexpr int numSamples = blockSize * numBlocks;

inline int bufferChannels (const juce::AudioProcessor& p)
{
    return juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
}

/** Every automatable control at the top of its range, which also switches
    the on/off controls on, so every stage of the plug-in is exercised. Bypass
    and the recorded "dynamics" gain stay as they are. The top is the one
    setting every format maps to the same plain value: LV2 knows no skew, so
    values inside the range would differ. Parameters are picked by name,
    which every format keeps. */
inline void applyParameters (juce::AudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const auto name = parameter->getName (100);
        if (parameter->isAutomatable() && ! name.containsIgnoreCase ("bypass") && name != "Dynamics")
            parameter->setValueNotifyingHost (1.0f);
    }
}

/** A few seconds' worth of deterministic material: tones with a rising
    envelope on each input channel plus a little noise. */
template <typename Sample>
void fillInput (juce::AudioBuffer<Sample>& buffer, int numInputChannels, int startSample)
{
    buffer.clear();
    for (int ch = 0; ch < juce::jmin (numInputChannels, buffer.getNumChannels()); ++ch)
    {
        uint32_t noise = 12345u + uint32_t (ch) * 777u + uint32_t (startSample);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = double (startSample + i) / sampleRate;
            noise = noise * 1664525u + 1013904223u;
            const auto envelope = 0.05 + 0.9 * double (startSample + i) / numSamples;
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * ch) * t)
                              + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 6100.0 * t);
            buffer.setSample (ch, i, static_cast<Sample> (envelope * 0.6 * tone + 0.02 * (double (noise >> 8) / double (1u << 24) - 0.5)));
        }
    }
}

/** Prepares, sets the parameters (as automation arriving before the first
    block), calls `beforeFirstBlock` if given, and processes the whole
    scenario; returns the channels one after the other. */
template <typename Sample>
std::vector<Sample> run (juce::AudioProcessor& p, const std::function<void()>& beforeFirstBlock = nullptr)
{
    p.setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                             : juce::AudioProcessor::singlePrecision);
    p.prepareToPlay (sampleRate, blockSize);
    applyParameters (p);
    if (beforeFirstBlock != nullptr)
        beforeFirstBlock();

    const auto channels = bufferChannels (p);
    juce::AudioBuffer<Sample> block (channels, blockSize);
    juce::MidiBuffer midi;
    std::vector<std::vector<Sample>> perChannel (static_cast<size_t> (channels));

    for (int b = 0; b < numBlocks; ++b)
    {
        fillInput (block, p.getTotalNumInputChannels(), b * blockSize);
        p.processBlock (block, midi);
        for (int ch = 0; ch < channels; ++ch)
            perChannel[size_t (ch)].insert (perChannel[size_t (ch)].end(), block.getReadPointer (ch), block.getReadPointer (ch) + blockSize);
    }

    p.releaseResources();
    std::vector<Sample> out;
    for (auto& samples : perChannel)
        out.insert (out.end(), samples.begin(), samples.end());
    return out;
}
} // namespace kellwyn::hostcheck

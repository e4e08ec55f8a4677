#pragma once

#include "kit/ProcessorBase.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kellwyn::test
{
/** Sets a parameter by its plain value (in the parameter's own range), as a
    host or an editor would. */
inline void setParameter (juce::AudioProcessorValueTreeState& tree, const char* id, float plainValue)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (tree.getParameterRange (id).convertTo0to1 (plainValue));
}

/** The plain value in force: what the audio code reads. */
inline float getParameter (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    return ParameterHandle (tree, id).load();
}

template <typename Sample>
void fillSine (juce::AudioBuffer<Sample>& buffer, double frequency, double sampleRate, double amplitude, long startSample = 0)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, static_cast<Sample> (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * double (startSample + i) / sampleRate)));
}

/** Runs a sine through the processor in blocks and returns the RMS of the
    second half of the output (after the filters have settled). */
template <typename Sample>
double sineGainThrough (juce::AudioProcessor& processor, double frequency, double sampleRate, int numChannels = 2,
                        int blockSize = 512, double seconds = 1.0)
{
    const auto totalBlocks = static_cast<int> (seconds * sampleRate / blockSize);
    juce::AudioBuffer<Sample> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    double sumIn = 0, sumOut = 0;

    for (int b = 0; b < totalBlocks; ++b)
    {
        fillSine (block, frequency, sampleRate, 0.5, long (b) * blockSize);
        const auto in = block.getRMSLevel (0, 0, blockSize);
        processor.processBlock (block, midi);
        if (b >= totalBlocks / 2)
        {
            sumIn += double (in) * double (in);
            sumOut += double (block.getRMSLevel (0, 0, blockSize)) * double (block.getRMSLevel (0, 0, blockSize));
        }
    }

    return std::sqrt (sumOut / sumIn);
}

/** Feeds `single` (prepared in single precision) and `twin` (prepared in
    double precision) the same stereo sine at 48 kHz, block after block, and
    returns the largest difference between their output samples.
    `amplitudeOf (b)` gives block b's amplitude (and may change parameters
    first); `afterBlock()` runs once both have processed a block. */
template <class AmplitudeOf, class AfterBlock>
double worstPrecisionDifference (juce::AudioProcessor& single, juce::AudioProcessor& twin, double frequency,
                                 int blockSize, int blocks, AmplitudeOf&& amplitudeOf, AfterBlock&& afterBlock)
{
    juce::MidiBuffer midi;
    double worst = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        const auto amplitude = amplitudeOf (b);
        juce::AudioBuffer<float> f (2, blockSize);
        juce::AudioBuffer<double> d (2, blockSize);
        fillSine (f, frequency, 48000.0, amplitude, long (b) * blockSize);
        fillSine (d, frequency, 48000.0, amplitude, long (b) * blockSize);
        single.processBlock (f, midi);
        twin.processBlock (d, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (double (f.getSample (ch, i)) - d.getSample (ch, i)));
        afterBlock();
    }
    return worst;
}

template <typename Sample>
bool allFinite (const juce::AudioBuffer<Sample>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
/** What is wrong with a processed block whose gain may never turn the signal
    over: the first sample of `out` that is not finite or has the opposite
    sign of the same sample of `in`. Empty when there is none. */
template <typename Sample>
std::string signOrFiniteFault (const juce::AudioBuffer<Sample>& in, const juce::AudioBuffer<Sample>& out)
{
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto x = double (in.getSample (ch, i)), y = double (out.getSample (ch, i));
            if (! std::isfinite (y))
                return "not finite at " + std::to_string (ch) + ":" + std::to_string (i);
            if (x * y < 0.0)
                return "polarity inverted at " + std::to_string (ch) + ":" + std::to_string (i);
        }
    return {};
}
} // namespace kellwyn::test

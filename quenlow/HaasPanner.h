#pragma once

#include "kit/dsp/Biquad.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kellwyn::quenlow
{
/** Quenlow's signal path: places a source in the stereo field by the
    precedence (Haas) effect. Plain DSP, usable without a plug-in host.

    A volume ramped once per block scales both channels. The channel away from
    the pan position (the far channel: left for a positive pan, right for a
    negative one) is then low-passed, delayed by up to 0.5 ms and attenuated by
    up to 30 %; the near channel passes. At the centre both channels pass.

    Both channels run through their delay lines all the time, so whichever
    becomes the far channel delays its own recent signal. Each channel keeps its
    own delay and gain: a delay changes at the block boundary, a gain ramps over
    the block from where that channel left off. */
template <typename Sample>
class HaasPanner
{
public:
    /** Parameter values as the host sets them, read once per block. */
    struct Settings
    {
        float volume = 1.0f;    // linear factor, 0 .. 4
        float pan = 0.0f;       // -10 (far left) .. +10 (far right)
        bool monoInput = false; // channel 0 is the source of both outputs
    };

    static constexpr int numChannels = 2;
    static constexpr double secondsPerPanUnit = 0.00005; // 0.5 ms at the ends
    static constexpr double maxPan = 10.0;

    HaasPanner() { prepare (44100.0); }

    /** Sizes the delay lines for the rate. Allocates: call from prepareToPlay,
        never while processing. */
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        lineLength = delaySamplesFor (maxPan) + 1;
        lines.setSize (numChannels, lineLength);
        delayedHead.allocate (static_cast<size_t> (lineLength), true);
        designedCutoff = 0;
    }

    /** Silences the delay lines and filter and centres both channels; the
        volume starts at its current value, so no ramp follows. */
    void reset (float currentVolume) noexcept
    {
        previousVolume = currentVolume;
        channelGain.fill (1.0);
        lines.clear();
        writePosition = 0;
        lowPass.reset();
    }

    void process (juce::AudioBuffer<Sample>& buffer, const Settings& s) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        applyVolume (buffer, numSamples, s.volume, s.monoInput && buffer.getNumChannels() >= 2);

        const auto magnitude = std::abs (static_cast<double> (s.pan));
        const int farChannel = s.pan < 0.0f ? 1 : 0;
        const auto usedChannels = juce::jmin (buffer.getNumChannels(), numChannels);

        if (magnitude == 0.0)
        {
            // Unused at the centre: it starts afresh when the pan moves off,
            // rather than from a state left over from long ago.
            lowPass.reset();
        }
        else if (farChannel < usedChannels && numSamples > 0)
        {
            // Designed again only when the pan moves.
            const auto cutoff = static_cast<Sample> (20000.0 - 1000.0 * magnitude);
            if (cutoff != designedCutoff)
            {
                lowPass.coefficients = Coefficients::lowPass (sampleRate, cutoff, static_cast<Sample> (0.70710678118654752));
                designedCutoff = cutoff;
            }
            Sample* const farSamples[] = { buffer.getWritePointer (farChannel) };
            lowPass.process (farSamples, 1, numSamples);
        }

        // At the centre both targets are "no delay, unity gain": a centred pan
        // gives a centred image, whatever side was panned before.
        const auto farDelay = delaySamplesFor (magnitude);
        const auto farGain = static_cast<double> (static_cast<Sample> (1.0 - 0.3 * magnitude / maxPan));

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& previousGain = channelGain[static_cast<size_t> (ch)];
            const auto delay = ch == farChannel ? farDelay : 0;
            const auto gain = ch == farChannel ? farGain : 1.0;

            if (ch < usedChannels && numSamples > 0)
                delayAndScale (buffer.getWritePointer (ch), lines.getWritePointer (ch), numSamples, delay, previousGain, gain);

            previousGain = gain;
        }

        if (usedChannels > 0 && numSamples > 0)
        {
            writePosition = static_cast<int> ((static_cast<long long> (writePosition) + numSamples) % lineLength);
            settleLines();
        }
    }

    /** Whole samples of delay for a pan magnitude at the prepared rate. */
    int delaySamplesFor (double panMagnitude) const noexcept
    {
        return static_cast<int> (sampleRate * secondsPerPanUnit * juce::jmin (panMagnitude, maxPan));
    }

private:
    using Coefficients = dsp::BiquadCoefficients<Sample>;

    /** Scales every channel by the volume, steady or ramped from the last
        block's. A mono source (the first channel) is written to the second
        channel in the same pass, so a mono input costs no more than a stereo one. */
    void applyVolume (juce::AudioBuffer<Sample>& buffer, int numSamples, float volume, bool monoSource) noexcept
    {
        const double target = volume;
        auto* const* channels = buffer.getArrayOfWritePointers();
        const auto scaledInPlace = [monoSource] (int channel) { return ! (monoSource && channel == 1); };

        if (static_cast<Sample> (previousVolume) == static_cast<Sample> (target))
        {
            const auto gain = static_cast<Sample> (target);
            if (monoSource && numSamples > 0)
            {
                if (gain == Sample (1))
                    juce::FloatVectorOperations::copy (channels[1], channels[0], numSamples);
                else if (gain == Sample (0))
                    juce::FloatVectorOperations::clear (channels[1], numSamples);
                else
                    juce::FloatVectorOperations::multiply (channels[1], channels[0], gain, numSamples);
            }

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                if (scaledInPlace (ch))
                    buffer.applyGain (ch, 0, numSamples, gain);
        }
        else if (numSamples > 0)
        {
            const auto step = (target - previousVolume) / numSamples;
            const auto scaled = [this, step] (Sample x, int i) { return static_cast<Sample> (x * (previousVolume + step * i)); };

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                if (! scaledInPlace (ch))
                    continue;

                if (monoSource && ch == 0)
                    for (int i = 0; i < numSamples; ++i)
                        channels[0][i] = channels[1][i] = scaled (channels[0][i], i);
                else
                    for (int i = 0; i < numSamples; ++i)
                        channels[ch][i] = scaled (channels[ch][i], i);
            }
        }

        previousVolume = target;
    }

    /** Writes the block into the channel's line and replaces it with the line
        read `delay` samples back, scaled by a ramp from startGain to endGain. */
    void delayAndScale (Sample* samples, Sample* line, int numSamples, int delay, double startGain, double endGain) noexcept
    {
        if (delay == 0 && startGain == endGain)
        {
            store (samples, line, numSamples);
            if (endGain != 1.0)
                juce::FloatVectorOperations::multiply (samples, static_cast<Sample> (endGain), numSamples);
            return;
        }

        // Output sample i is input sample i - delay: the first `delay` come
        // from the line, which then takes the block's last samples. Each
        // stretch runs without wrapping, from the end so that no input is
        // overwritten before it is read.
        const auto fromLine = juce::jmin (delay, numSamples);
        for (int i = 0, r = (writePosition - delay + lineLength) % lineLength; i < fromLine; ++i, r = r + 1 == lineLength ? 0 : r + 1)
            delayedHead[i] = line[r];

        store (samples, line, numSamples);

        const auto step = (endGain - startGain) / numSamples;
        for (int i = numSamples - 1; i >= delay; --i)
            samples[i] = static_cast<Sample> (samples[i - delay] * (startGain + step * i));
        for (int i = 0; i < fromLine; ++i)
            samples[i] = static_cast<Sample> (delayedHead[i] * (startGain + step * i));
    }

    /** A non-finite input sample (or the low-pass output it spoils until the
        block ends) would come back out of the line in the next block; it is
        replaced by silence so the next block is finite again, as the filter is. */
    void settleLines() noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* line = lines.getWritePointer (ch);

            // A sum is finite exactly when every sample is (the line holds
            // audio, far from overflowing), and it needs no branch per sample.
            Sample sum = 0;
            for (int i = 0; i < lineLength; ++i)
                sum += line[i];

            if (! std::isfinite (sum))
                for (int i = 0; i < lineLength; ++i)
                    if (! std::isfinite (line[i]))
                        line[i] = 0;
        }
    }

    /** Only the last lineLength samples of a block can ever be read back. */
    void store (const Sample* samples, Sample* line, int numSamples) const noexcept
    {
        const auto count = juce::jmin (numSamples, lineLength);
        const auto* source = samples + (numSamples - count);
        const auto start = static_cast<int> ((static_cast<long long> (writePosition) + numSamples - count) % lineLength);
        const auto first = juce::jmin (count, lineLength - start);
        std::copy (source, source + first, line + start);
        std::copy (source + first, source + count, line);
    }

    double sampleRate = 44100.0;
    double previousVolume = 1.0;
    Sample designedCutoff = 0; // of the low-pass coefficients in use; 0 before the first design
    int lineLength = 1;
    int writePosition = 0;
    juce::AudioBuffer<Sample> lines;
    juce::HeapBlock<Sample> delayedHead;                      // the line's samples that start a delayed block
    std::array<double, numChannels> channelGain { 1.0, 1.0 }; // reached at the end of the last block
    dsp::BiquadBank<Sample, 1> lowPass;                       // one filter, on whichever channel is far
};
} // namespace kellwyn::quenlow

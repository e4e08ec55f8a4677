#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

namespace kellwyn::render
{
/** How a file stores its samples. */
struct SampleEncoding
{
    int bits = 24;
    bool isFloat = false;

    bool operator== (const SampleEncoding& other) const noexcept { return bits == other.bits && isFloat == other.isFloat; }
    bool operator!= (const SampleEncoding& other) const noexcept { return ! operator== (other); }
    juce::String describe() const; // "24-bit", "32-bit float"
};

/** The sample rates of the files the renderer reads. The plug-ins run at a
    file's own rate, and the framework's writers store the byte rate in 32 bits. */
inline constexpr int lowestFileRate = 1000, highestFileRate = 768000;

/** The file types the renderer reads and writes: WAV, AIFF and FLAC. */
class AudioFiles
{
public:
    AudioFiles();

    /** Opens a file for reading; on failure `error` says why. A file whose
        structure the framework's reader would mishandle is refused as
        damaged before the reader sees it. A file cut short (a recorder or a
        copy that stopped: its header promises more audio than the file
        holds, or than a FLAC stream's frames deliver) reads as the audio it
        holds, and `cutShort` is set. */
    std::unique_ptr<juce::AudioFormatReader> openForReading (const juce::File&, juce::String& error, bool* cutShort = nullptr);

    /** The format an output file gets from its extension; nullptr when none. */
    juce::AudioFormat* formatForFileName (const juce::File&) const;
    /** The format of an open file. */
    juce::AudioFormat* formatOf (const juce::AudioFormatReader&) const;
    /** ".wav, .aiff, .aif, .flac" */
    juce::String extensionList() const;

private:
    juce::AudioFormatManager manager;
};

SampleEncoding encodingOf (const juce::AudioFormatReader&);

/** The encodings the renderer writes in a format. */
std::vector<SampleEncoding> encodingsOf (const juce::AudioFormat&);

/** The encoding of an output file: the one asked for (an error when the
    format cannot hold it), otherwise the input's, or the nearest one the
    format holds: a wider integer size, else float, else its widest. */
juce::Result chooseEncoding (const juce::AudioFormat&, const SampleEncoding& input,
                             const std::optional<SampleEncoding>& requested, SampleEncoding& result);

/** Samples as the framework's readers and writers pass them: integers
    left-justified in 32 bits, or float bits for floating-point files. */
template <typename Sample>
void decodeSamples (const int* raw, Sample* destination, int numSamples, bool isFloat) noexcept
{
    if (isFloat)
    {
        const auto* floats = reinterpret_cast<const float*> (raw);
        for (int i = 0; i < numSamples; ++i)
            destination[i] = static_cast<Sample> (floats[i]);
        return;
    }

    // 2^-31 exactly: full scale is 1.0, and 16 or 24-bit samples come out exact.
    constexpr auto scale = static_cast<Sample> (1.0 / 2147483648.0);
    for (int i = 0; i < numSamples; ++i)
        destination[i] = static_cast<Sample> (raw[i]) * scale;
}

/** The reverse: rounds to the nearest step of the encoding and limits to
    its range (float files keep every value). Returns how many samples had
    to be limited. */
template <typename Sample>
juce::int64 encodeSamples (const Sample* source, int* raw, int numSamples, const SampleEncoding& encoding) noexcept
{
    if (encoding.isFloat)
    {
        auto* floats = reinterpret_cast<float*> (raw);
        for (int i = 0; i < numSamples; ++i)
            floats[i] = static_cast<float> (source[i]);
        return 0;
    }

    const auto scale = static_cast<double> (juce::int64 (1) << (encoding.bits - 1));
    const auto highest = scale - 1.0, lowest = -scale;
    const auto shift = juce::int64 (1) << (32 - encoding.bits);
    juce::int64 limited = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = static_cast<double> (source[i]) * scale;
        double q;
        if (v != v)
            q = 0.0; // NaN: silence rather than an arbitrary value
        else if (v >= highest + 0.5)
            q = highest, ++limited;
        else if (v < lowest - 0.5)
            q = lowest, ++limited;
        else
            q = static_cast<double> (juce::roundToInt (v));

        raw[i] = static_cast<int> (static_cast<juce::int64> (q) * shift);
    }
    return limited;
}

/** Levels of a whole file, gathered block by block: peak, RMS, and the
    level of chosen frequencies (Goertzel), over all channels and per channel. */
class LevelMeter
{
public:
    LevelMeter (int numChannels, double sampleRate, const std::vector<double>& frequencies);

    template <typename Sample>
    void add (const Sample* const* channels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* x = channels[ch];
            auto& level = levels[size_t (ch)];
            double peakHere = level.peak, sum = 0;
            for (int i = 0; i < numSamples; ++i)
            {
                const auto v = static_cast<double> (x[i]);
                peakHere = juce::jmax (peakHere, std::abs (v));
                sum += v * v;
            }
            level.peak = peakHere;
            level.sumOfSquares += sum;

            for (size_t t = 0; t < tones.size(); ++t)
            {
                auto& state = goertzel[size_t (ch) * tones.size() + t];
                const auto c = tones[t].coefficient;
                double s1 = state.s1, s2 = state.s2;
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto s = static_cast<double> (x[i]) + c * s1 - s2;
                    s2 = s1;
                    s1 = s;
                }
                state.s1 = s1;
                state.s2 = s2;
            }
        }
        count += numSamples;
    }

    /** "peak -6.0 dBFS, RMS -14.1 dBFS, 50 Hz -12.0 dB" */
    juce::String describe() const;

    int getNumChannels() const noexcept { return numChannels; }
    /** Over all channels. */
    double getPeak() const noexcept;
    double getRms() const noexcept;
    /** Of one channel. */
    double getPeak (int channel) const noexcept { return levels[size_t (channel)].peak; }
    double getRms (int channel) const noexcept;
    /** Amplitude of a full-scale sine's fraction at the i-th frequency. */
    double getToneAmplitude (size_t index) const noexcept;

private:
    struct Tone
    {
        double frequency, coefficient;
    };
    struct State
    {
        double s1 = 0, s2 = 0;
    };
    struct Level
    {
        double peak = 0, sumOfSquares = 0;
    };

    int numChannels;
    std::vector<Tone> tones;
    std::vector<State> goertzel; // channel by tone
    std::vector<Level> levels;   // per channel
    juce::int64 count = 0;
};

/** "mono", "stereo", "6 channels" */
juce::String channelsText (int numChannels);
} // namespace kellwyn::render

#include "AudioFiles.h"

#include "FileStructure.h"

#include <cmath>

namespace kellwyn::render
{
juce::String SampleEncoding::describe() const
{
    return juce::String (bits) + "-bit" + (isFloat ? " float" : "");
}

AudioFiles::AudioFiles()
{
    manager.registerFormat (new juce::WavAudioFormat(), true);
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
}

std::unique_ptr<juce::AudioFormatReader> AudioFiles::openForReading (const juce::File& file, juce::String& error, bool* cutShort)
{
    if (file.isDirectory())
    {
        error = "is a folder, not an audio file";
        return nullptr;
    }
    if (! file.existsAsFile())
    {
        error = "no such file";
        return nullptr;
    }

    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot be opened for reading";
        return nullptr;
    }

    const auto structure = examineWavOrAiff (*stream);
    if (structure.damage.isNotEmpty())
    {
        error = "is damaged: " + structure.damage;
        return nullptr;
    }

    // Every format is tried on the contents, whatever the extension says.
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
    {
        const bool isFlac = dynamic_cast<juce::FlacAudioFormat*> (manager.getKnownFormat (i)) != nullptr;
        if (isFlac)
        {
            if (const auto damage = examineFlac (*stream); damage.isNotEmpty())
            {
                error = "is damaged: " + damage;
                return nullptr;
            }
        }

        stream->setPosition (0);
        if (std::unique_ptr<juce::AudioFormatReader> reader { manager.getKnownFormat (i)->createReaderFor (stream.get(), false) })
        {
            static_cast<void> (stream.release()); // the reader owns it now
            if (reader->numChannels == 0 || reader->sampleRate <= 0)
            {
                error = "holds no audio channels";
                return nullptr;
            }
            // Written so that a rate that is not a number (an AIFF header's
            // 80-bit float can say so) is refused too.
            const auto rate = reader->sampleRate;
            if (! (rate >= lowestFileRate && rate <= highestFileRate))
            {
                const auto rateText = std::abs (rate) < 1.0e15 ? juce::String (static_cast<juce::int64> (std::llround (rate))) : juce::String (rate);
                error = "has a sample rate of " + rateText + " Hz; files from " + juce::String (lowestFileRate) + " to "
                        + juce::String (highestFileRate) + " Hz are read";
                return nullptr;
            }

            // The WAV and AIFF readers decode whole bytes up to 32 bits, and
            // floats of 32 bits; any other size would read as garbage.
            const auto bits = static_cast<int> (reader->bitsPerSample);
            const bool decodable = reader->usesFloatingPointData ? bits == 32 : bits >= 8 && bits <= 32 && (isFlac || bits % 8 == 0);
            if (! decodable)
            {
                error = "holds " + encodingOf (*reader).describe() + " samples, which cannot be read";
                return nullptr;
            }

            // WAV and AIFF hold a fixed number of bytes per sample frame, up
            // to the end of their audio chunk or of the file (the reader would
            // take an AIFF file's frames from the next chunk where its common
            // chunk counts more than the sound data chunk holds); a FLAC
            // stream holds what its decoder delivers.
            const auto bytesPerFrame = juce::int64 (reader->numChannels) * (bits / 8);
            const auto audioBytes = juce::jmin (file.getSize(), structure.audioEnd) - structure.audioStart;
            const auto held = isFlac                      ? flacFramesHeld (file, reader->lengthInSamples)
                              : structure.audioStart >= 0 ? juce::jmax (juce::int64 (0), audioBytes) / bytesPerFrame
                                                          : reader->lengthInSamples;
            if (cutShort != nullptr)
                *cutShort = held < reader->lengthInSamples;
            reader->lengthInSamples = juce::jmin (reader->lengthInSamples, held);
            return reader;
        }
    }

    error = "is not a WAV, AIFF or FLAC file";
    return nullptr;
}

juce::AudioFormat* AudioFiles::formatForFileName (const juce::File& file) const
{
    return manager.findFormatForFileExtension (file.getFileExtension());
}

juce::AudioFormat* AudioFiles::formatOf (const juce::AudioFormatReader& reader) const
{
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        if (manager.getKnownFormat (i)->getFormatName() == reader.getFormatName())
            return manager.getKnownFormat (i);
    return nullptr;
}

juce::String AudioFiles::extensionList() const
{
    juce::StringArray extensions;
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        extensions.addArray (manager.getKnownFormat (i)->getFileExtensions());
    extensions.removeDuplicates (true);
    return extensions.joinIntoString (", ");
}

SampleEncoding encodingOf (const juce::AudioFormatReader& reader)
{
    return { static_cast<int> (reader.bitsPerSample), reader.usesFloatingPointData };
}

std::vector<SampleEncoding> encodingsOf (const juce::AudioFormat& format)
{
    // The framework writes 32-bit WAV files as float; AIFF and FLAC as integers.
    const bool floatAtThirtyTwo = dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr;
    std::vector<SampleEncoding> encodings;
    for (const auto bits : const_cast<juce::AudioFormat&> (format).getPossibleBitDepths())
        encodings.push_back ({ bits, bits == 32 && floatAtThirtyTwo });
    return encodings;
}

juce::Result chooseEncoding (const juce::AudioFormat& format, const SampleEncoding& input,
                             const std::optional<SampleEncoding>& requested, SampleEncoding& result)
{
    const auto available = encodingsOf (format);
    const auto holds = [&] (const SampleEncoding& e) { return std::find (available.begin(), available.end(), e) != available.end(); };

    if (requested.has_value())
    {
        if (! holds (*requested))
        {
            juce::StringArray names;
            for (const auto& e : available)
                names.add (e.describe());
            return juce::Result::fail (format.getFormatName() + "s hold " + names.joinIntoString (", ")
                                       + " samples, not " + requested->describe());
        }
        result = *requested;
        return juce::Result::ok();
    }

    if (holds (input))
    {
        result = input;
        return juce::Result::ok();
    }

    std::optional<SampleEncoding> wider, floating, widest;
    for (const auto& e : available)
    {
        if (e.isFloat)
            floating = e;
        else
        {
            if (e.bits >= input.bits && ! input.isFloat && (! wider || e.bits < wider->bits))
                wider = e;
            if (! widest || e.bits > widest->bits)
                widest = e;
        }
    }

    // Float input into an integer-only format: 24 bits hold what any converter could.
    if (input.isFloat && holds ({ 24, false }))
        result = { 24, false };
    else
        result = wider ? *wider : floating ? *floating
                                           : *widest;
    return juce::Result::ok();
}

LevelMeter::LevelMeter (int channels, double sampleRate, const std::vector<double>& frequencies)
    : numChannels (channels)
{
    for (const auto f : frequencies)
        tones.push_back ({ f, 2.0 * std::cos (juce::MathConstants<double>::twoPi * f / sampleRate) });
    goertzel.resize (size_t (numChannels) * tones.size());
    levels.resize (size_t (numChannels));
}

double LevelMeter::getPeak() const noexcept
{
    double peak = 0;
    for (const auto& level : levels)
        peak = juce::jmax (peak, level.peak);
    return peak;
}

double LevelMeter::getRms() const noexcept
{
    double sumOfSquares = 0;
    for (const auto& level : levels)
        sumOfSquares += level.sumOfSquares;
    return count > 0 ? std::sqrt (sumOfSquares / (double (count) * numChannels)) : 0.0;
}

double LevelMeter::getRms (int channel) const noexcept
{
    return count > 0 ? std::sqrt (levels[size_t (channel)].sumOfSquares / double (count)) : 0.0;
}

double LevelMeter::getToneAmplitude (size_t index) const noexcept
{
    if (count == 0)
        return 0.0;

    const auto c = tones[index].coefficient;
    double power = 0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto& s = goertzel[size_t (ch) * tones.size() + index];
        power += juce::jmax (0.0, s.s1 * s.s1 + s.s2 * s.s2 - c * s.s1 * s.s2);
    }
    return 2.0 * std::sqrt (power / numChannels) / double (count);
}

static juce::String decibels (double amplitude)
{
    return amplitude > 0.0 ? juce::String (juce::Decibels::gainToDecibels (amplitude, -200.0), 1) : juce::String ("-inf");
}

juce::String LevelMeter::describe() const
{
    auto text = "peak " + decibels (getPeak()) + " dBFS, RMS " + decibels (getRms()) + " dBFS";
    for (size_t t = 0; t < tones.size(); ++t)
    {
        const auto f = tones[t].frequency;
        const auto name = f >= 1000.0 ? juce::String (f / 1000.0) + " kHz" : juce::String (f) + " Hz";
        text << ", " << name << " " << decibels (getToneAmplitude (t)) << " dB";
    }
    return text;
}

juce::String channelsText (int numChannels)
{
    return numChannels == 1 ? "mono" : numChannels == 2 ? "stereo"
                                                        : juce::String (numChannels) + " channels";
}
} // namespace kellwyn::render

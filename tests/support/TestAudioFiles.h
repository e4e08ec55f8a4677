#pragma once

// Audio files with known integer samples for the renderer's tests, written
// and read with the framework's own codecs. Header-only: the hosted-binary
// tests use it with the hosting build of the framework.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace kellwyn::test
{
/** A fresh folder for one test's files, removed with everything in it.
    Made in one step with a name no other process can take: ctest runs the
    tests in parallel processes. */
class TemporaryFolder
{
public:
    TemporaryFolder() = default;
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }

    /** Every entry, hidden ones too, sorted. */
    juce::StringArray entries() const
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    const juce::File folder = makeFolder();

private:
    static juce::File makeFolder()
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kellwyn-render-test-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (path.data()) == nullptr)
            throw std::runtime_error ("cannot make a folder for the test's files");
        return juce::File (path);
    }
};

/** Samples of one file, channel by channel, in the file's own integer steps
    (or as floats for float files, stored in `floats`). */
struct AudioFileContents
{
    double sampleRate = 48000.0;
    int bits = 24;
    bool isFloat = false;
    std::vector<std::vector<int>> integers;
    std::vector<std::vector<float>> floats;
    juce::StringPairArray metadata;
    juce::String formatName; // as read back: "WAV file", "AIFF file", "FLAC file"

    int numChannels() const { return int (isFloat ? floats.size() : integers.size()); }
    int numSamples() const { return numChannels() == 0 ? 0 : int (isFloat ? floats[0].size() : integers[0].size()); }
};

inline std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::String& extension)
{
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    if (extension == ".aiff" || extension == ".aif")
        return std::make_unique<juce::AiffAudioFormat>();
    return std::make_unique<juce::WavAudioFormat>();
}

/** Writes the samples as they are: integers left-justified, floats as their bits. */
inline bool writeAudioFile (const juce::File& file, const AudioFileContents& contents)
{
    file.deleteFile();
    auto format = formatForExtension (file.getFileExtension().toLowerCase());
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), contents.sampleRate, unsigned (contents.numChannels()), contents.bits, contents.metadata, 0));
    if (writer == nullptr)
        return false;
    stream.release();

    std::vector<std::vector<int>> raw (size_t (contents.numChannels()));
    for (size_t ch = 0; ch < raw.size(); ++ch)
    {
        if (contents.isFloat)
        {
            raw[ch].resize (contents.floats[ch].size());
            std::memcpy (raw[ch].data(), contents.floats[ch].data(), raw[ch].size() * sizeof (float));
        }
        else
            for (const auto v : contents.integers[ch])
                raw[ch].push_back (int (juce::int64 (v) * (juce::int64 (1) << (32 - contents.bits))));
    }
    std::vector<const int*> channels;
    for (auto& r : raw)
        channels.push_back (r.data());
    channels.push_back (nullptr);
    return contents.numSamples() == 0 || writer->write (channels.data(), contents.numSamples());
}

/** The header of a plain WAV file of integer samples, for files the
    framework's writer would not make: `bitsPerSample` bits in frames of
    `bytesPerSample` bytes per channel, and `dataBytes` of audio promised. */
inline juce::MemoryBlock wavHeader (int numChannels, int sampleRate, int bytesPerSample, int bitsPerSample, juce::int64 dataBytes)
{
    juce::MemoryOutputStream header;
    header.write ("RIFF", 4);
    header.writeInt (int (36 + dataBytes + (dataBytes & 1))); // odd-sized data is padded
    header.write ("WAVEfmt ", 8);
    header.writeInt (16);
    header.writeShort (1); // integer samples
    header.writeShort (short (numChannels));
    header.writeInt (sampleRate);
    header.writeInt (sampleRate * numChannels * bytesPerSample);
    header.writeShort (short (numChannels * bytesPerSample));
    header.writeShort (short (bitsPerSample));
    header.write ("data", 4);
    header.writeInt (int (dataBytes));
    return header.getMemoryBlock();
}

/** A mono 16-bit WAV at 8 kHz whose header promises `seconds` of audio, the
    file extended to hold it without writing it: the file system keeps the
    silence as a hole, so an hour costs no time to make. */
inline bool writeLongSilentWav (const juce::File& file, int seconds)
{
    const auto dataBytes = juce::int64 (seconds) * 8000 * 2;
    const auto header = wavHeader (1, 8000, 2, 16, dataBytes);
    return file.replaceWithData (header.getData(), header.getSize())
           && ::truncate (file.getFullPathName().toRawUTF8(), off_t (header.getSize() + size_t (dataBytes))) == 0;
}

/** A line of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 when absent. */
inline juce::int64 statusBytes (const char* name)
{
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString()))
        if (line.startsWith (juce::String (name) + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue() * 1024;
    return 0;
}

/** Starts the peak resident size ("VmHWM") again from what is resident now. */
inline void resetPeakResidentSize()
{
    if (auto* clear = std::fopen ("/proc/self/clear_refs", "w"))
    {
        std::fputs ("5", clear);
        std::fclose (clear);
    }
}

/** Reads a file back as it is stored; empty when it cannot be read. */
inline AudioFileContents readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    AudioFileContents contents;
    if (reader == nullptr)
        return contents;

    contents.sampleRate = reader->sampleRate;
    contents.bits = int (reader->bitsPerSample);
    contents.isFloat = reader->usesFloatingPointData;
    contents.metadata = reader->metadataValues;
    contents.formatName = reader->getFormatName();
    const auto channels = int (reader->numChannels), length = int (reader->lengthInSamples);
    std::vector<std::vector<int>> raw (size_t (channels), std::vector<int> (size_t (length), 0));
    std::vector<int*> pointers;
    for (auto& r : raw)
        pointers.push_back (r.data());
    reader->read (pointers.data(), channels, 0, length, true);

    for (auto& r : raw)
    {
        if (contents.isFloat)
        {
            std::vector<float> f (r.size());
            std::memcpy (f.data(), r.data(), r.size() * sizeof (float));
            contents.floats.push_back (std::move (f));
        }
        else
        {
            for (auto& v : r)
                v = int (juce::int64 (v) >> (32 - contents.bits));
            contents.integers.push_back (std::move (r));
        }
    }
    return contents;
}

/** Tones and a little noise, deterministic, with both full-scale extremes in
    it: the samples a lossless path must keep. */
inline AudioFileContents makeSignal (int numChannels, int numSamples, int bits, bool isFloat, double sampleRate = 48000.0)
{
    AudioFileContents contents;
    contents.sampleRate = sampleRate;
    contents.bits = bits;
    contents.isFloat = isFloat;
    const auto full = double (juce::int64 (1) << (bits - 1));
    juce::Random random (1234);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        std::vector<int> integers;
        std::vector<float> floats;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = 0.6 * std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * ch) * i / sampleRate)
                           + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 5000.0 * i / sampleRate)
                           + 0.02 * (random.nextDouble() - 0.5);
            integers.push_back (int (std::lround (v * (full - 1))));
            floats.push_back (float (v));
        }
        if (numSamples > 2)
        {
            integers[1] = int (full - 1);
            integers[2] = int (-full);
            floats[1] = 1.0f;
            floats[2] = -1.0f;
        }
        contents.integers.push_back (std::move (integers));
        contents.floats.push_back (std::move (floats));
    }
    if (isFloat)
        contents.integers.clear();
    else
        contents.floats.clear();
    return contents;
}
} // namespace kellwyn::test

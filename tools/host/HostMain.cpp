// kellwyn-host: a headless host. Loads a VST3 bundle, an LV2 bundle or a VST2
// binary and runs an audio file through it in blocks, as a host would; prints
// what it loaded and the levels that went in and came out.
//
//   kellwyn-host PLUGIN IN.wav OUT.wav
//   kellwyn-host --demo OUT.wav        writes a short demo file
//   kellwyn-host --load-time PLUGIN    prints the milliseconds from loading the
//                                      plug-in to the end of its first block
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int blockSize = 512;

/** Level of one frequency in a channel (Goertzel), in dBFS of a full-scale sine. */
double toneLevel (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate)
{
    const auto w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const auto coefficient = 2.0 * std::cos (w);
    double s1 = 0, s2 = 0;
    const auto* x = buffer.getReadPointer (channel);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto s = x[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const auto power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const auto amplitude = 2.0 * std::sqrt (juce::jmax (0.0, power)) / buffer.getNumSamples();
    return juce::Decibels::gainToDecibels (amplitude, -120.0);
}

juce::String levels (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    return "RMS " + juce::String (juce::Decibels::gainToDecibels (buffer.getRMSLevel (0, 0, buffer.getNumSamples()), -120.0f), 1)
         + " dBFS, 50 Hz " + juce::String (toneLevel (buffer, 0, 50.0, sampleRate), 1)
         + " dB, 1 kHz " + juce::String (toneLevel (buffer, 0, 1000.0, sampleRate), 1) + " dB";
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, unsigned (buffer.getNumChannels()), 24, {}, 0));
    if (writer == nullptr)
        return false;
    static_cast<void> (stream.release()); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** Three seconds of a 50 Hz hum under a 1 kHz tone with a little noise. */
int writeDemo (const juce::File& file)
{
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> demo (2, int (3 * rate));
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < demo.getNumSamples(); ++i)
            demo.setSample (ch, i, float (0.25 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * i / rate)
                                          + 0.125 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)
                                          + 0.01 * (random.nextDouble() - 0.5)));
    if (! writeWav (file, demo, rate))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::File& plugin, double sampleRate)
{
    const juce::String formatName = plugin.hasFileExtension ("vst3") ? "VST3" : plugin.hasFileExtension ("lv2") ? "LV2" : "VST";
    juce::String identifier = plugin.getFullPathName();

    for (int i = 0; i < formats.getNumFormats(); ++i)
    {
        auto* format = formats.getFormat (i);
        if (format->getName() != formatName)
            continue;

        // LV2 hosts scan folders of bundles; a folder holding only this bundle
        // makes the scan find just its plug-in, known then by URI. The folder
        // stays until the plug-in is loaded: its data is read on demand.
        const auto scanFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kellwyn-host", "");
        const juce::ScopeGuard removeScanFolder { [&] { scanFolder.deleteRecursively(); } };
        if (formatName == "LV2")
        {
            scanFolder.createDirectory();
            plugin.createSymbolicLink (scanFolder.getChildFile (plugin.getFileName()), true);
            const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (scanFolder.getFullPathName()), false);
            identifier = uris.isEmpty() ? juce::String() : uris[0];
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        return formats.createPluginInstance (*found[0], sampleRate, blockSize, error);
    }
    return nullptr;
}

int run (const juce::File& pluginFile, const juce::File& inFile, const juce::File& outFile)
{
    juce::AudioFormatManager audioFormats;
    audioFormats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (audioFormats.createReaderFor (inFile));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "cannot read %s\n", inFile.getFullPathName().toRawUTF8());
        return 1;
    }
    const auto rate = reader->sampleRate;

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    auto plugin = load (formats, pluginFile, rate);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "cannot load %s\n", pluginFile.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto description = plugin->getPluginDescription();
    const auto channels = juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, int (reader->lengthInSamples));
    audio.clear();
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, plugin->getTotalNumInputChannels() > 1);
    const auto input = audio;

    plugin->prepareToPlay (rate, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), channels, start, juce::jmin (blockSize, audio.getNumSamples() - start));
        plugin->processBlock (block, midi);
    }
    plugin->releaseResources();

    std::printf ("%s %s by %s (%s)\n  in:  %s\n  out: %s\n", description.name.toRawUTF8(),
                 description.version.toRawUTF8(), description.manufacturerName.toRawUTF8(),
                 description.pluginFormatName.toRawUTF8(), levels (input, rate).toRawUTF8(), levels (audio, rate).toRawUTF8());

    if (! writeWav (outFile, audio, rate))
    {
        std::fprintf (stderr, "cannot write %s\n", outFile.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
/** Times what a host does to start a plug-in: load its binary, create an
    instance, prepare it and process one block (of silence, at 48 kHz). */
int measureLoadTime (const juce::File& pluginFile)
{
    constexpr double rate = 48000.0;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto plugin = load (formats, pluginFile, rate);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "cannot load %s\n", pluginFile.getFullPathName().toRawUTF8());
        return 1;
    }
    juce::AudioBuffer<float> block (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    block.clear();
    juce::MidiBuffer midi;
    plugin->prepareToPlay (rate, blockSize);
    plugin->processBlock (block, midi);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    plugin->releaseResources();

    std::printf ("%.1f ms from loading %s to the end of its first block\n", elapsed, pluginFile.getFileName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (argc == 3 && juce::String (argv[1]) == "--demo")
        return writeDemo (cwd.getChildFile (argv[2]));
    if (argc == 3 && juce::String (argv[1]) == "--load-time")
        return measureLoadTime (cwd.getChildFile (argv[2]));
    if (argc == 4)
        return run (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));

    std::fprintf (stderr, "usage: %s PLUGIN IN.wav OUT.wav\n       %s --demo OUT.wav\n       %s --load-time PLUGIN\n",
                  argv[0], argv[0], argv[0]);
    return 2;
}

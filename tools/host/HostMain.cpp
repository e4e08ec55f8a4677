// kellwyn-host: a headless host. Loads a VST3 bundle, an LV2 bundle or a VST2
// binary and runs an audio file through it in blocks, as a host would; prints
// what it loaded and the levels that went in and came out.
//
//   kellwyn-host PLUGIN IN.wav OUT.wav
//   kellwyn-host --demo OUT.wav        writes a short demo file
//   kellwyn-host --load-time PLUGIN    prints the milliseconds from loading the
//                                      plug-in to the end of its first block
//   kellwyn-host --soak SECONDS PLUGIN...
//                                      hosts the plug-ins for SECONDS of real time
//                                      with automation every block; fails when the
//                                      heap in use grows after a warm-up
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <atomic>
#include <thread>

namespace juce
{
// One step of the framework's message loop (its native messaging code); the
// public runDispatchLoopUntil exists only in builds that permit modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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
    // clang-format off
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < demo.getNumSamples(); ++i)
            demo.setSample (ch, i, float (0.25 * std::sin (juce::MathConstants<double>::twoPi * 50.0 * i / rate)
                                          + 0.125 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)
                                          + 0.01 * (random.nextDouble() - 0.5)));
    // clang-format on
    if (! writeWav (file, demo, rate))
    {
        std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::File& plugin, double sampleRate)
{
    const juce::String formatName = plugin.hasFileExtension ("vst3") ? "VST3" : plugin.hasFileExtension ("lv2") ? "LV2"
                                                                                                                : "VST";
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
/** Bytes of heap in use by the whole process, plug-ins included (every arena). */
double heapInUse()
{
    const auto info = mallinfo2();
    return double (info.uordblks + info.hblkhd);
}

/** Two parameters a host would automate: automatable controls other than
    bypass and the recorded "Dynamics" gain. */
juce::Array<juce::AudioProcessorParameter*> automatedParameters (juce::AudioProcessor& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> chosen;
    for (auto* parameter : plugin.getParameters())
    {
        const auto name = parameter->getName (100);
        if (parameter->isAutomatable() && ! name.containsIgnoreCase ("bypass") && name != "Dynamics" && chosen.size() < 2)
            chosen.add (parameter);
    }
    return chosen;
}

/** Hosts every plug-in given, one instance each, as a session does for
    `seconds` of real time: an audio thread runs 48 kHz blocks through all of
    them at real-time pace, automating two parameters of each every block,
    while this thread runs the message loop (the framework's timers, the
    plug-ins' own). The heap in use must not grow after the first quarter by
    more than 64 KiB per instance. */
int soak (double seconds, const juce::StringArray& pluginPaths)
{
    constexpr double rate = 48000.0;
    constexpr double boundPerInstance = 64.0 * 1024.0;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<juce::Array<juce::AudioProcessorParameter*>> automated;
    for (const auto& path : pluginPaths)
    {
        auto plugin = load (formats, cwd.getChildFile (path), rate);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "cannot load %s\n", path.toRawUTF8());
            return 1;
        }
        plugin->prepareToPlay (rate, blockSize);
        automated.push_back (automatedParameters (*plugin));
        plugins.push_back (std::move (plugin));
    }

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::atomic<bool> nonFinite { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (15);
        const auto start = std::chrono::steady_clock::now();

        for (long count = 0; running; ++count)
        {
            for (size_t p = 0; p < plugins.size(); ++p)
            {
                auto& plugin = plugins[p];
                int k = 0;
                for (auto* parameter : automated[p])
                    parameter->setValue (float (0.5 + 0.45 * std::sin (0.05 * double (count) + 2.0 * k++)));

                // Passages of different loudness, so that every gain law moves.
                const auto level = 0.05 + 0.9 * double ((count / 20) % 5) / 4.0;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, float (level * (random.nextDouble() - 0.5)));

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(),
                                                juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                                                blockSize);
                plugin->processBlock (block, midi);
                const auto range = juce::FloatVectorOperations::findMinAndMax (block.getReadPointer (0), blockSize);
                if (! std::isfinite (range.getStart()) || ! std::isfinite (range.getEnd()))
                    nonFinite = true;
            }
            ++blocks;
            std::this_thread::sleep_until (start + std::chrono::microseconds (long (1.0e6 * double (count + 1) * blockSize / rate)));
        }
    });

    const auto runMessageLoopUntil = [] (double endMs) {
        while (juce::Time::getMillisecondCounterHiRes() < endMs)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    runMessageLoopUntil (start + 250.0 * seconds);
    const auto afterWarmUp = heapInUse();
    runMessageLoopUntil (start + 1000.0 * seconds);
    const auto atEnd = heapInUse();

    running = false;
    audio.join();
    for (auto& plugin : plugins)
        plugin->releaseResources();

    const auto instances = double (plugins.size());
    const auto growth = atEnd - afterWarmUp;
    const auto hourFactor = 3600.0 / (0.75 * seconds);
    std::printf ("%d instances for %.0f s of real time (%ld blocks of %d at 48 kHz), two parameters of each automated every block\n"
                 "  heap in use: %.0f KiB after %.0f s, %+.1f KiB at the end: %+.1f KiB per instance, %+.0f KiB per instance and hour\n",
                 int (plugins.size()), seconds, blocks.load(), blockSize, afterWarmUp / 1024.0, 0.25 * seconds,
                 growth / 1024.0, growth / instances / 1024.0, growth / instances / 1024.0 * hourFactor);

    if (nonFinite)
    {
        std::fprintf (stderr, "output that is not a finite number\n");
        return 1;
    }
    if (growth > boundPerInstance * instances)
    {
        std::fprintf (stderr, "the heap grew by more than %.0f KiB per instance\n", boundPerInstance / 1024.0);
        return 1;
    }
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
    if (argc >= 4 && juce::String (argv[1]) == "--soak")
    {
        juce::StringArray plugins;
        for (int i = 3; i < argc; ++i)
            plugins.add (argv[i]);
        return soak (juce::jmax (4.0, juce::String (argv[2]).getDoubleValue()), plugins);
    }
    if (argc == 4)
        return run (cwd.getChildFile (argv[1]), cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]));

    std::fprintf (stderr, "usage: %s PLUGIN IN.wav OUT.wav\n       %s --demo OUT.wav\n       %s --load-time PLUGIN\n"
                          "       %s --soak SECONDS PLUGIN...\n",
                  argv[0], argv[0], argv[0], argv[0]);
    return 2;
}

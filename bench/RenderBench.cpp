// kellwyn-render's speed: a minute of 48 kHz stereo audio read from a file,
// run through Zanthe (both filters on) in 512-sample blocks and written to a
// file, on one thread. "x_real_time" is seconds of audio rendered per second
// of the thread's CPU time (reading and writing included), so that other work
// on a shared machine does not skew it.
#include "tools/render/FileRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int seconds = 60;

/** The input, written once for all benchmarks and removed at exit. */
class BenchFiles
{
public:
    BenchFiles()
    {
        folder.createDirectory();
        for (const auto* name : { "minute.wav", "minute.flac" })
            write (folder.getChildFile (name));
    }

    ~BenchFiles() { folder.deleteRecursively(); }

    juce::File operator[] (const char* name) const { return folder.getChildFile (name); }

private:
    static void write (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormat> format;
        if (file.hasFileExtension ("flac"))
            format = std::make_unique<juce::FlacAudioFormat>();
        else
            format = std::make_unique<juce::WavAudioFormat>();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
        stream.release();

        juce::AudioBuffer<float> block (2, 4800);
        juce::Random random (3);
        for (int b = 0; b < seconds * 10; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (ch, i, float (0.4 * std::sin (0.031 * (b * 4800 + i) + ch) + 0.05 * (random.nextDouble() - 0.5)));
            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
    }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("kellwyn-render-bench", "");
};

BenchFiles& files()
{
    static BenchFiles instance;
    return instance;
}

void render (benchmark::State& state, const char* inputName, const char* outputName, bool useDouble, int hostRate)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto& zanthe = *kellwyn::findPlugin ("Zanthe");
    kellwyn::render::PluginSettings settings;
    kellwyn::render::PluginSettings::create (zanthe, { "enablelow=on", "lowpasshz=8", "highpasshz=0.08" }, {}, settings);
    kellwyn::render::RenderOptions options;
    options.useDouble = useDouble;
    options.sampleRate = hostRate;
    kellwyn::render::FileRenderer renderer (zanthe, settings, options);
    const auto input = files()[inputName];

    for (auto _ : state)
    {
        kellwyn::render::RenderReport report;
        const auto result = renderer.render (input, files()[outputName], nullptr, report);
        if (result.failed())
            state.SkipWithError (result.getErrorMessage().toRawUTF8());
    }
    state.counters["x_real_time"] = benchmark::Counter (double (seconds) * double (state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (render, zanthe_wav24, "minute.wav", "out.wav", false, 0)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_CAPTURE (render, zanthe_wav24_double, "minute.wav", "out.wav", true, 0)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK_CAPTURE (render, zanthe_flac24, "minute.flac", "out.flac", false, 0)->Unit (benchmark::kMillisecond)->MinTime (2.0);
// The same minute converted to 44.1 kHz before Zanthe runs at that rate.
BENCHMARK_CAPTURE (render, zanthe_wav24_at_44100, "minute.wav", "out.wav", false, 44100)->Unit (benchmark::kMillisecond)->MinTime (2.0);

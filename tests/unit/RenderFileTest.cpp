// The offline renderer's file path: what it writes, how it converts samples,
// and that a file comes out as the processor, called block by block, makes it.
#include "support/TestAudioFiles.h"
#include "tools/render/FileRenderer.h"
#include "tools/render/OutputFile.h"
#include "tools/render/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>
#include <malloc.h>
#include <unistd.h>

using namespace kellwyn::render;
using kellwyn::test::AudioFileContents;
using kellwyn::test::TemporaryFolder;
using kellwyn::test::makeSignal;
using kellwyn::test::readAudioFile;
using kellwyn::test::statusBytes;
using kellwyn::test::writeAudioFile;
using kellwyn::test::writeLongSilentWav;

namespace
{
const kellwyn::RegisteredPlugin& zanthe()
{
    const auto* plugin = kellwyn::findPlugin ("Zanthe");
    jassert (plugin != nullptr);
    return *plugin;
}

juce::String plainText (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", double (value));
    return text;
}

/** Each automatable control (bypass aside) at 30 % of its range: inside the
    range, away from the defaults, so every stage of a plug-in is at work. */
juce::StringArray interiorSettings (const kellwyn::RegisteredPlugin& plugin)
{
    juce::StringArray assignments;
    const auto processor = plugin.create();
    for (auto* p : processor->getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (parameter->isAutomatable() && ! parameter->getName (100).containsIgnoreCase ("bypass"))
                assignments.add (parameter->getParameterID() + "=" + plainText (parameter->convertFrom0to1 (0.3f)));
    return assignments;
}

juce::Result render (const kellwyn::RegisteredPlugin& plugin, const juce::StringArray& assignments, const RenderOptions& options,
                     const juce::File& in, const juce::File& out, RenderReport& report, const RenderObserver& observer = {})
{
    PluginSettings settings;
    if (auto created = PluginSettings::create (plugin, assignments, {}, settings); created.failed())
        return created;
    FileRenderer renderer (plugin, settings, options);
    AudioFiles files;
    return renderer.render (in, out, files.formatForFileName (out), report, observer);
}

/** The reference: the processor called directly, block by block, the way
    a host does, with the parameters set before it is prepared. */
template <typename Sample>
std::vector<std::vector<Sample>> processDirectly (const kellwyn::RegisteredPlugin& plugin, const juce::StringArray& assignments,
                                                  const AudioFileContents& in, int blockSize)
{
    auto processor = plugin.create();
    const auto layout = layoutFor (*processor, in.numChannels());
    EXPECT_TRUE (layout.has_value());
    processor->setBusesLayout (*layout);
    processor->setProcessingPrecision (std::is_same_v<Sample, double> ? juce::AudioProcessor::doublePrecision
                                                                      : juce::AudioProcessor::singlePrecision);
    for (const auto& assignment : assignments)
    {
        auto* parameter = processor->parameters.getParameter (assignment.upToFirstOccurrenceOf ("=", false, false));
        const auto plain = std::strtod (assignment.fromFirstOccurrenceOf ("=", false, false).toRawUTF8(), nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (plain)));
    }
    processor->prepareToPlay (in.sampleRate, blockSize);

    const auto channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    juce::AudioBuffer<Sample> audio (channels, in.numSamples());
    audio.clear();
    const auto scale = Sample (1) / Sample (juce::int64 (1) << (in.bits - 1));
    for (int ch = 0; ch < in.numChannels(); ++ch)
        for (int i = 0; i < in.numSamples(); ++i)
            audio.setSample (ch, i, in.isFloat ? Sample (in.floats[size_t (ch)][size_t (i)]) : Sample (in.integers[size_t (ch)][size_t (i)]) * scale);

    juce::MidiBuffer midi;
    for (int start = 0; start < in.numSamples(); start += blockSize)
    {
        juce::AudioBuffer<Sample> block (audio.getArrayOfWritePointers(), channels, start, juce::jmin (blockSize, in.numSamples() - start));
        processor->processBlock (block, midi);
    }

    std::vector<std::vector<Sample>> out;
    for (int ch = 0; ch < processor->getTotalNumOutputChannels(); ++ch)
        out.emplace_back (audio.getReadPointer (ch), audio.getReadPointer (ch) + in.numSamples());
    return out;
}

struct DirectCase
{
    const kellwyn::RegisteredPlugin* plugin;
    int channels, bits, blockSize, length;
    bool isFloat, useDouble;
};

void PrintTo (const DirectCase& c, std::ostream* os)
{
    *os << c.plugin->identity.name << ", " << c.channels << " ch, " << c.bits << (c.isFloat ? "-bit float" : "-bit")
        << ", block " << c.blockSize << ", " << c.length << " samples" << (c.useDouble ? ", double" : ", float");
}

std::vector<DirectCase> directCases()
{
    std::vector<DirectCase> cases;
    for (const auto& plugin : kellwyn::suite())
    {
        cases.push_back ({ &plugin, 2, 24, 512, 12037, false, false }); // last block shorter
        cases.push_back ({ &plugin, 1, 16, 100, 4321, false, true });
        cases.push_back ({ &plugin, 2, 32, 1, 700, true, false }); // a host calling sample by sample
    }
    return cases;
}

class RenderMatchesProcessor : public testing::TestWithParam<DirectCase>
{};
} // namespace

TEST_P (RenderMatchesProcessor, SampleForSample)
{
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto input = makeSignal (c.channels, c.length, c.bits, c.isFloat);
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], input));

    RenderOptions options;
    options.blockSize = c.blockSize;
    options.useDouble = c.useDouble;
    options.encoding = SampleEncoding { 32, true }; // float output: exact
    const auto settings = interiorSettings (*c.plugin);
    RenderReport report;
    ASSERT_TRUE (render (*c.plugin, settings, options, folder["in.wav"], folder["out.wav"], report).wasOk());

    const auto output = readAudioFile (folder["out.wav"]);
    ASSERT_TRUE (output.isFloat);
    EXPECT_EQ (output.sampleRate, input.sampleRate);
    ASSERT_EQ (output.numSamples(), c.length);

    const auto compare = [&] (const auto& expected) {
        ASSERT_EQ (output.numChannels(), int (expected.size()));
        for (size_t ch = 0; ch < expected.size(); ++ch)
            for (size_t i = 0; i < expected[ch].size(); ++i)
                ASSERT_EQ (output.floats[ch][i], float (expected[ch][i])) << "channel " << ch << " sample " << i;
    };
    if (c.useDouble)
        compare (processDirectly<double> (*c.plugin, settings, input, c.blockSize));
    else
        compare (processDirectly<float> (*c.plugin, settings, input, c.blockSize));
}

INSTANTIATE_TEST_SUITE_P (Suite, RenderMatchesProcessor, testing::ValuesIn (directCases()));

namespace
{
struct LosslessCase
{
    const char* fileName;
    int channels, bits;
    bool isFloat;
    double sampleRate;
    const char* formatName;
};

class RenderKeepsTheFileType : public testing::TestWithParam<LosslessCase>
{};
} // namespace

TEST_P (RenderKeepsTheFileType, AndPassesEverySampleThroughUnchanged)
{
    // Zanthe with its high-pass off is a unity gain: every sample, the
    // full-scale ones included, must come back exactly.
    const auto& c = GetParam();
    TemporaryFolder folder;
    const auto input = makeSignal (c.channels, 3001, c.bits, c.isFloat, c.sampleRate);
    ASSERT_TRUE (writeAudioFile (folder[c.fileName], input));

    PluginSettings settings;
    ASSERT_TRUE (PluginSettings::create (zanthe(), { "enablehigh=off" }, {}, settings).wasOk());
    FileRenderer renderer (zanthe(), settings, {});
    RenderReport report;
    ASSERT_TRUE (renderer.render (folder[c.fileName], folder[juce::String ("out-") + c.fileName], nullptr, report).wasOk());

    const auto output = readAudioFile (folder[juce::String ("out-") + c.fileName]);
    EXPECT_EQ (output.formatName, c.formatName);
    EXPECT_EQ (output.bits, c.bits);
    EXPECT_EQ (output.isFloat, c.isFloat);
    EXPECT_EQ (output.sampleRate, c.sampleRate);
    EXPECT_EQ (output.integers, input.integers);
    EXPECT_EQ (output.floats, input.floats);
    EXPECT_EQ (report.limitedSamples, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Types, RenderKeepsTheFileType, testing::Values (
    LosslessCase { "a.wav", 2, 16, false, 44100.0, "WAV file" },
    LosslessCase { "b.wav", 1, 24, false, 96000.0, "WAV file" },
    LosslessCase { "c.wav", 2, 32, true, 48000.0, "WAV file" },
    LosslessCase { "d.aiff", 2, 16, false, 48000.0, "AIFF file" },
    LosslessCase { "e.aif", 1, 24, false, 44100.0, "AIFF file" },
    LosslessCase { "f.flac", 2, 16, false, 48000.0, "FLAC file" },
    LosslessCase { "g.flac", 2, 24, false, 88200.0, "FLAC file" }));
// clang-format on

TEST (RenderFile, KeepsBroadcastDataOfAWavFileWithItsTimeReferenceAtTheOutputsRate)
{
    TemporaryFolder folder;
    auto input = makeSignal (2, 1000, 24, false);
    input.metadata = juce::WavAudioFormat::createBWAVMetadata ("scene 4 take 2", "Kellwyn", "ref", juce::Time (2024, 3, 5, 10, 0), 123456789, "");
    input.metadata.set ("NumCuePoints", "1");
    input.metadata.set ("Cue0Identifier", "1");
    input.metadata.set ("Cue0Offset", "480");
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], input));
    ASSERT_EQ (readAudioFile (folder["in.wav"]).metadata.getValue ("Cue0Offset", ""), "480");

    // At another rate the time reference counts the new rate's samples, and
    // the cue point, counted in the old rate's, is left out.
    struct Case
    {
        int hostRate;
        const char* timeReference;
        const char* cueOffset;
    };
    for (const auto& c : { Case { 0, "123456789", "480" }, Case { 48000, "123456789", "480" }, Case { 44100, "113425925", "" } })
    {
        RenderOptions options;
        options.sampleRate = c.hostRate;
        RenderReport report;
        ASSERT_TRUE (render (zanthe(), {}, options, folder["in.wav"], folder["out.wav"], report).wasOk());
        const auto output = readAudioFile (folder["out.wav"]);
        EXPECT_EQ (output.metadata.getValue (juce::WavAudioFormat::bwavTimeReference, ""), c.timeReference) << c.hostRate;
        EXPECT_EQ (output.metadata.getValue (juce::WavAudioFormat::bwavDescription, ""), "scene 4 take 2") << c.hostRate;
        EXPECT_EQ (output.metadata.getValue ("Cue0Offset", ""), c.cueOffset) << c.hostRate;
    }
}

TEST (RenderFile, ConvertsAFileToTheHostsRateBeforeThePluginRunsAtIt)
{
    TemporaryFolder folder;
    const auto input = makeSignal (2, 4410, 16, false, 44100.0);
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], input));

    RenderOptions options;
    options.sampleRate = 48000;
    options.encoding = SampleEncoding { 32, true };
    const auto settings = interiorSettings (zanthe());
    RenderReport report;
    ASSERT_TRUE (render (zanthe(), settings, options, folder["in.wav"], folder["out.wav"], report).wasOk());
    EXPECT_EQ (report.sampleRate, 48000.0);
    EXPECT_TRUE (report.inputText.startsWith ("44100 Hz")) << report.inputText;
    EXPECT_TRUE (report.outputText.startsWith ("48000 Hz")) << report.outputText;

    // The reference: the file converted on its own, then processed at 48 kHz.
    juce::int64 position = 0;
    SampleRateConverter converter (2, 44100, 48000, [&] (double* const* channels, int numSamples) {
        for (int i = 0; i < numSamples; ++i, ++position)
            for (size_t ch = 0; ch < 2; ++ch)
                channels[ch][i] = position < input.numSamples() ? input.integers[ch][size_t (position)] / 32768.0 : 0.0;
        return true;
    });
    AudioFileContents converted;
    converted.sampleRate = 48000.0;
    converted.bits = 32;
    converted.isFloat = true;
    converted.floats.assign (2, std::vector<float> (size_t (converter.outputLength (input.numSamples()))));
    float* channels[] = { converted.floats[0].data(), converted.floats[1].data() };
    ASSERT_TRUE (converter.convert (channels, converted.numSamples()));
    ASSERT_EQ (converted.numSamples(), 4800);

    const auto expected = processDirectly<float> (zanthe(), settings, converted, 512);
    const auto output = readAudioFile (folder["out.wav"]);
    EXPECT_EQ (output.sampleRate, 48000.0);
    ASSERT_EQ (output.numSamples(), 4800);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < 4800; ++i)
            ASSERT_EQ (output.floats[ch][i], expected[ch][i]) << "channel " << ch << " sample " << i;
}

TEST (RenderFile, FloatOutputKeepsPeaksOverFullScaleAndIntegerOutputLimitsAndCountsThem)
{
    TemporaryFolder folder;
    AudioFileContents input;
    input.bits = 32;
    input.isFloat = true;
    input.floats = { { 0.5f, 1.5f, -1.5f, 0.25f, 2.0f } };
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], input));

    RenderReport report;
    ASSERT_TRUE (render (zanthe(), { "enablehigh=0" }, {}, folder["in.wav"], folder["float.wav"], report).wasOk());
    EXPECT_EQ (readAudioFile (folder["float.wav"]).floats, input.floats);
    EXPECT_EQ (report.limitedSamples, 0);

    RenderOptions options;
    options.encoding = SampleEncoding { 24, false };
    ASSERT_TRUE (render (zanthe(), { "enablehigh=0" }, options, folder["in.wav"], folder["fixed.wav"], report).wasOk());
    const std::vector<std::vector<int>> limited { { 4194304, 8388607, -8388608, 2097152, 8388607 } };
    EXPECT_EQ (readAudioFile (folder["fixed.wav"]).integers, limited);
    EXPECT_EQ (report.limitedSamples, 3);
}

TEST (RenderFile, ConvertsSamplesToTheNearestStepAndLimitsOnlyPastFullScale)
{
    struct Case
    {
        int bits;
        double value;
        int stored;
        int limited;
    };
    const double lsb16 = 1.0 / 32768.0;
    const Case cases[] = {
        { 16, 0.5, 16384, 0 },
        { 16, 32767 * lsb16, 32767, 0 },
        { 16, 0.3 * lsb16, 0, 0 },
        { 16, 0.7 * lsb16, 1, 0 },
        { 16, -0.7 * lsb16, -1, 0 },
        { 16, 1.0, 32767, 1 },
        { 16, -1.0, -32768, 0 },
        { 24, 1.5, 8388607, 1 },
        { 24, -1.5, -8388608, 1 },
        { 24, std::nan (""), 0, 0 },
        { 32, 0.25, 536870912, 0 },
    };
    for (const auto& c : cases)
    {
        int raw = 0;
        const auto limited = encodeSamples (&c.value, &raw, 1, { c.bits, false });
        EXPECT_EQ (juce::int64 (raw) >> (32 - c.bits), c.stored) << c.bits << " bits, " << c.value;
        EXPECT_EQ (limited, c.limited) << c.bits << " bits, " << c.value;
    }

    // Every stored value decodes and encodes back to itself, in both precisions.
    for (const int bits : { 8, 16, 24 })
        for (const juce::int64 stored : { juce::int64 (-(1 << (bits - 1))), juce::int64 (-1), juce::int64 (0), juce::int64 (1),
                                          juce::int64 ((1 << (bits - 1)) - 1), juce::int64 ((1 << (bits - 2)) + 1) })
        {
            const int raw = int (stored * (juce::int64 (1) << (32 - bits)));
            float asFloat = 0;
            double asDouble = 0;
            decodeSamples (&raw, &asFloat, 1, false);
            decodeSamples (&raw, &asDouble, 1, false);
            int back = 0;
            encodeSamples (&asFloat, &back, 1, { bits, false });
            EXPECT_EQ (back, raw) << bits << " bits, " << stored;
            encodeSamples (&asDouble, &back, 1, { bits, false });
            EXPECT_EQ (back, raw) << bits << " bits, " << stored;
        }
}

TEST (RenderFile, ChoosesTheOutputEncodingTheFormatCanHold)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    struct Case
    {
        const juce::AudioFormat* format;
        SampleEncoding input;
        std::optional<SampleEncoding> requested;
        std::optional<SampleEncoding> chosen;
    };
    const Case cases[] = {
        { &wav, { 24, false }, {}, SampleEncoding { 24, false } },
        { &wav, { 32, true }, {}, SampleEncoding { 32, true } },
        { &wav, { 32, false }, {}, SampleEncoding { 32, true } }, // WAV holds 32 bits only as float
        { &aiff, { 32, false }, {}, SampleEncoding { 24, false } },
        { &aiff, { 32, true }, {}, SampleEncoding { 24, false } },
        { &flac, { 32, true }, {}, SampleEncoding { 24, false } },
        { &flac, { 8, false }, {}, SampleEncoding { 16, false } },
        { &flac, { 32, false }, {}, SampleEncoding { 24, false } },
        { &wav, { 24, false }, SampleEncoding { 16, false }, SampleEncoding { 16, false } },
        { &wav, { 16, false }, SampleEncoding { 32, true }, SampleEncoding { 32, true } },
        { &wav, { 24, false }, SampleEncoding { 32, false }, {} },
        { &aiff, { 24, false }, SampleEncoding { 32, false }, {} },
        { &flac, { 24, false }, SampleEncoding { 32, true }, {} },
        { &aiff, { 24, false }, SampleEncoding { 32, true }, {} },
    };
    for (const auto& c : cases)
    {
        SampleEncoding chosen;
        const auto result = chooseEncoding (*c.format, c.input, c.requested, chosen);
        const auto what = c.format->getFormatName() + " from " + c.input.describe()
                          + (c.requested ? " asking " + c.requested->describe() : juce::String());
        ASSERT_EQ (result.wasOk(), c.chosen.has_value()) << what;
        if (c.chosen)
            EXPECT_EQ (chosen.describe(), c.chosen->describe()) << what;
        else
            EXPECT_TRUE (result.getErrorMessage().contains ("not " + c.requested->describe())) << result.getErrorMessage();
    }
}

TEST (RenderFile, AppendsThePluginsTailOnlyWhenAskedTo)
{
    TemporaryFolder folder;
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], makeSignal (1, 1000, 16, false)));

    for (const auto& plugin : kellwyn::suite())
    {
        const auto tail = static_cast<juce::int64> (std::ceil (plugin.create()->getTailLengthSeconds() * 48000.0));
        for (const bool appendTail : { false, true })
        {
            RenderOptions options;
            options.appendTail = appendTail;
            RenderReport report;
            ASSERT_TRUE (render (plugin, {}, options, folder["in.wav"], folder["out.wav"], report).wasOk());
            EXPECT_EQ (readAudioFile (folder["out.wav"]).numSamples(), 1000 + (appendTail ? tail : 0)) << plugin.identity.name;
        }
    }
}

TEST (RenderFile, ReportsProgressAndStopsWithoutTouchingTheOutput)
{
    TemporaryFolder folder;
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], makeSignal (2, 48000, 24, false)));
    const juce::String earlier ("an earlier render");
    ASSERT_TRUE (folder["out.wav"].replaceWithText (earlier));

    std::vector<double> fractions;
    RenderReport report;
    ASSERT_TRUE (render (zanthe(), {}, {}, folder["in.wav"], folder["done.wav"], report,
                         { [&] (double f) { fractions.push_back (f); }, {} })
                     .wasOk());
    ASSERT_GT (fractions.size(), 2u);
    EXPECT_TRUE (std::is_sorted (fractions.begin(), fractions.end()));
    EXPECT_EQ (fractions.back(), 1.0);

    int blocksBeforeStop = 2;
    const auto result = render (zanthe(), {}, {}, folder["in.wav"], folder["out.wav"], report,
                                { {}, [&] { return --blocksBeforeStop < 0; } });
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (report.interrupted);
    EXPECT_EQ (folder["out.wav"].loadFileAsString(), earlier);
    EXPECT_EQ (folder.entries(), juce::StringArray ({ "done.wav", "in.wav", "out.wav" }));
}

TEST (RenderFile, OutputsWrittenAtOnceUseTemporaryFilesOfTheirOwn)
{
    TemporaryFolder folder;
    // Jobs rendering into one folder, even to one name, never share a file.
    OutputFile first (folder["out.wav"]), second (folder["out.wav"]);
    EXPECT_NE (first.getTemporaryFile(), second.getTemporaryFile());
    EXPECT_TRUE (first.getTemporaryFile().getFileName().startsWith (".out.wav.partial-"));

    // A temporary file left by a killed process is replaced, not appended to.
    OutputFile output (folder["out.wav"]);
    ASSERT_TRUE (output.getTemporaryFile().replaceWithText ("left over"));
    ASSERT_TRUE (output.open().wasOk());
    output.stream() << "new";
    ASSERT_TRUE (output.commit().wasOk());
    EXPECT_EQ (folder["out.wav"].loadFileAsString(), "new");
}

TEST (RenderFile, WritesAnOutputWhoseNameIsAsLongAsTheSystemTakes)
{
    // The temporary name beside it is no longer than the longest name either.
    TemporaryFolder folder;
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], makeSignal (2, 1000, 24, false)));
    const auto twoBytes = juce::String::fromUTF8 ("\xc3\xa9");
    for (const auto& name : { juce::String::repeatedString ("a", NAME_MAX - 4) + ".wav", juce::String::repeatedString (twoBytes, (NAME_MAX - 4) / 2) + ".wav" })
    {
        ASSERT_LE (name.getNumBytesAsUTF8(), size_t (NAME_MAX));
        EXPECT_LE (OutputFile (folder[name]).getTemporaryFile().getFileName().getNumBytesAsUTF8(), size_t (NAME_MAX));
        RenderReport report;
        const auto result = render (zanthe(), {}, {}, folder["in.wav"], folder[name], report);
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (readAudioFile (folder[name]).numSamples(), 1000);
        juce::StringArray expected ("in.wav", name);
        expected.sort (false);
        EXPECT_EQ (folder.entries(), expected);
        ASSERT_TRUE (folder[name].deleteFile());
    }
}

TEST (RenderFile, NeverWritesOverItsInput)
{
    TemporaryFolder folder;
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], makeSignal (2, 1000, 24, false)));
    ASSERT_TRUE (folder["in.wav"].createSymbolicLink (folder["link.wav"], true));
    const auto before = folder["in.wav"].loadFileAsString();

    RenderReport report;
    for (const auto* output : { "in.wav", "link.wav", "./in.wav" })
    {
        const auto result = render (zanthe(), { "trim=2" }, {}, folder["in.wav"], folder.folder.getChildFile (output), report);
        EXPECT_TRUE (result.failed()) << output;
        EXPECT_TRUE (result.getErrorMessage().contains ("overwrite the input")) << result.getErrorMessage();
    }
    EXPECT_EQ (folder["in.wav"].loadFileAsString(), before);
}

namespace
{
/** The bytes of a small file written by the framework's own writer. */
juce::MemoryBlock fileBytes (const char* extension, const AudioFileContents& contents)
{
    TemporaryFolder folder;
    juce::MemoryBlock bytes;
    const auto file = folder[juce::String ("made") + extension];
    writeAudioFile (file, contents);
    file.loadFileAsData (bytes);
    return bytes;
}

void putInt (juce::MemoryBlock& bytes, size_t at, juce::uint32 value, bool bigEndian)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char> (value >> (8 * (bigEndian ? 3 - i : i)));
}

/** A WAV or AIFF file with one more chunk at its end, whose size field says
    `declaredSize`; the file's own size field covers it. */
juce::MemoryBlock withChunk (juce::MemoryBlock file, const char* id, std::initializer_list<int> body, juce::uint32 declaredSize)
{
    const bool aiff = std::memcmp (file.getData(), "FORM", 4) == 0;
    file.append (id, 4);
    const auto sizeAt = file.getSize();
    file.append ("\0\0\0\0", 4);
    putInt (file, sizeAt, declaredSize, aiff);
    for (const auto byte : body)
    {
        const auto c = static_cast<char> (byte);
        file.append (&c, 1);
    }
    putInt (file, 4, static_cast<juce::uint32> (file.getSize() - 8), aiff);
    return file;
}

/** A second of mono 16-bit audio at 8 kHz (a ramp, so no sample is zero)
    whose data chunk follows one more chunk with the given body, its size
    field saying `declaredSize`; `padded` adds the padding byte after a body
    of odd size. The framework's writer puts its chunks before the audio too. */
juce::MemoryBlock wavWithChunkBeforeItsAudio (const char* id, std::initializer_list<int> body, juce::uint32 declaredSize, bool padded)
{
    constexpr int frames = 8000;
    auto file = kellwyn::test::wavHeader (1, 8000, 2, 16, 2 * frames);
    file.setSize (36); // up to the data chunk
    file.append (id, 4);
    file.append ("\0\0\0\0", 4);
    putInt (file, file.getSize() - 4, declaredSize, false);
    for (const auto byte : body)
    {
        const auto c = static_cast<char> (byte);
        file.append (&c, 1);
    }
    if (padded && (body.size() & 1) != 0)
        file.append ("", 1);
    file.append ("data", 4);
    file.append ("\0\0\0\0", 4);
    putInt (file, file.getSize() - 4, 2 * frames, false);
    for (int i = 0; i < frames; ++i)
    {
        const auto sample = static_cast<juce::int16> (1 + i);
        file.append (&sample, 2);
    }
    putInt (file, 4, static_cast<juce::uint32> (file.getSize() - 8), false);
    return file;
}

/** A list of labels of odd size (19 bytes): one label, then a stray byte. */
const std::initializer_list<int> labelListWithAStrayByte { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 5, 0, 0, 0, 1, 0, 0, 0, 'x', 0, 0x55 };

/** The bytes of an AIFF file without its sound data chunk. */
juce::MemoryBlock withoutSoundData (juce::MemoryBlock aiff)
{
    const std::string_view bytes (static_cast<const char*> (aiff.getData()), aiff.getSize());
    aiff.setSize (bytes.find ("SSND"));
    putInt (aiff, 4, static_cast<juce::uint32> (aiff.getSize() - 8), true);
    return aiff;
}

/** An RF64 file: `frames` mono 16-bit samples at 8 kHz, and the sizes its
    size table gives for the file and the audio. */
juce::MemoryBlock rf64File (juce::uint64 fileSize, juce::uint64 audioSize, int frames)
{
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (static_cast<juce::int64> (fileSize));
    out.writeInt64 (static_cast<juce::int64> (audioSize));
    out.writeInt64 (frames);
    out.writeInt (0);
    const auto plain = kellwyn::test::wavHeader (1, 8000, 2, 16, 0);
    out.write (static_cast<const char*> (plain.getData()) + 12, 24); // the format chunk
    out.write ("data", 4);
    out.writeInt (-1);
    for (int i = 0; i < frames; ++i)
        out.writeShort (static_cast<short> (1 + i));
    return out.getMemoryBlock();
}

struct DamagedFile
{
    const char* what;
    juce::MemoryBlock bytes;
    const char* message;
};

void PrintTo (const DamagedFile& c, std::ostream* os) { *os << c.what; }

std::vector<DamagedFile> damagedFiles()
{
    const auto wav = fileBytes (".wav", makeSignal (1, 100, 16, false));
    const auto aiff = fileBytes (".aiff", makeSignal (1, 100, 16, false));
    auto flac = fileBytes (".flac", makeSignal (1, 100, 16, false));
    flac[8 + 13] = static_cast<char> (flac[8 + 13] | 0x0f); // 2^35 samples and more in STREAMINFO

    return {
        { "broadcast chunk claiming 2 GB", withChunk (wav, "bext", { 0, 0 }, 0x80000000u), "'bext' chunk runs past the end" },
        { "cue chunk counting four billion points", withChunk (wav, "cue ", { 0xff, 0xff, 0xff, 0xff }, 4), "counts more cue points" },
        { "sampler chunk counting a million loops",
          withChunk (wav, "smpl", { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0 }, 36),
          "counts more loops" },
        { "label running past its list", withChunk (wav, "LIST", { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 0, 1, 0, 0 }, 12),
          "runs past its list" },
        { "AIFF markers past their chunk", withChunk (aiff, "MARK", { 0xff, 0xff, 0, 1 }, 4), "markers run past their chunk" },
        { "AIFF category text running to the chunk's end", withChunk (aiff, "cate", { 0, 0, 0, 0, 'A', 'b' }, 6),
          "category chunk does not end its texts" },
        { "FLAC header counting more samples than the file can hold", flac, "counts more samples" },
        // The framework's reader walks a list of labels to its padding byte
        // and reads what follows its last label as another: a stray byte in
        // the list has it read into the next chunk. Not padded, the list also
        // leads it past the audio, which then renders as nothing.
        { "label list with a stray byte, padded", wavWithChunkBeforeItsAudio ("LIST", labelListWithAStrayByte, 19, true),
          "list of labels ends in part of one" },
        { "label list with a stray byte, not padded", wavWithChunkBeforeItsAudio ("LIST", labelListWithAStrayByte, 19, false),
          "list of labels ends in part of one" },
        { "chunk of odd size not padded before the audio", wavWithChunkBeforeItsAudio ("junk", { 1, 2, 3 }, 3, false),
          "no 'data' chunk is where its chunks' sizes lead" },
        { "empty chunk before the audio, where the reader stops", wavWithChunkBeforeItsAudio ("junk", {}, 0, true),
          "its chunks end at an empty 'junk' chunk before the audio" },
        { "second data chunk, which the reader would take alone", wavWithChunkBeforeItsAudio ("data", { 1, 0, 2, 0 }, 4, true),
          "its audio is in two 'data' chunks" },
        { "AIFF without sound data", withoutSoundData (aiff), "no 'SSND' chunk is where its chunks' sizes lead" },
        { "RF64 without its size table", [] {
             auto rf64 = rf64File (0, 0, 10);
             std::memcpy (static_cast<char*> (rf64.getData()) + 12, "JUNK", 4);
             return rf64;
         }(),
          "RF64 header has no size table" },
        { "sample rate of 2 MHz", kellwyn::test::wavHeader (1, 2000000, 2, 16, 0), "has a sample rate of 2000000 Hz" },
        { "sample rate of 500 Hz", kellwyn::test::wavHeader (1, 500, 2, 16, 0), "has a sample rate of 500 Hz" },
    };
}

class RenderRefusesADamagedFile : public testing::TestWithParam<DamagedFile>
{};
} // namespace

TEST_P (RenderRefusesADamagedFile, BeforeTheFrameworksReaderSeesItAndWritesNothing)
{
    TemporaryFolder folder;
    ASSERT_TRUE (folder["in"].replaceWithData (GetParam().bytes.getData(), GetParam().bytes.getSize()));

    RenderReport report;
    const auto result = render (zanthe(), {}, {}, folder["in"], folder["out.wav"], report);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (GetParam().message)) << result.getErrorMessage();
    EXPECT_EQ (folder.entries(), juce::StringArray ({ "in" }));
}

INSTANTIATE_TEST_SUITE_P (Files, RenderRefusesADamagedFile, testing::ValuesIn (damagedFiles()));

TEST (RenderFile, TakesAListOfOddSizeWhoseLastLabelEndsInThePaddingByte)
{
    // A label of one letter, not padded inside the list: the list's own
    // padding byte follows it.
    TemporaryFolder folder;
    const auto wav = wavWithChunkBeforeItsAudio ("LIST", { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 5, 0, 0, 0, 1, 0, 0, 0, 'x' }, 17, true);
    ASSERT_TRUE (folder["in.wav"].replaceWithData (wav.getData(), wav.getSize()));

    RenderReport report;
    const auto result = render (zanthe(), {}, {}, folder["in.wav"], folder["out.wav"], report);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (report.outputSamples, 8000);
    EXPECT_FALSE (report.inputCutShort);
    EXPECT_EQ (readAudioFile (folder["out.wav"]).metadata["CueLabel0Text"], "x");
}

TEST (RenderFile, RendersWhatAnRf64FileHoldsWhateverSizesItsTableGives)
{
    // 300 samples, under 64-bit sizes up to 2^64 - 1. Sums of them with a
    // position are checked, never wrapped round as signed numbers (which the
    // sanitizer build stops on, and which had the sizes taken for the audio):
    // a file size past the largest position runs to the end of the file,
    // unless it wraps round 2^64 in the reader's sum as well; an audio size no
    // file can hold is refused before the reader adds to it.
    constexpr auto largest = juce::uint64 (std::numeric_limits<juce::int64>::max());
    constexpr auto topBit = largest + 1;
    struct Case
    {
        juce::uint64 fileSize, audioSize;
        bool cutShort;
        const char* refused;
    };
    const Case cases[] = {
        { 72 + 2 * 300, 2 * 300, false, nullptr },
        { largest, 2 * 300, false, nullptr },
        { topBit, 2 * 300, false, nullptr },
        { 72 + 2 * 300, largest - 100, true, nullptr },
        { largest, largest - 100, true, nullptr },
        { topBit, largest - 100, true, nullptr },
        { 72 + 2 * 300, largest, false, "more bytes than any file can hold" },
        { largest, largest - 80, false, "more bytes than any file can hold" },
        { ~juce::uint64 (0), 2 * 300, false, "no 'data' chunk" },
    };
    TemporaryFolder folder;
    for (const auto& c : cases)
    {
        const auto sizes = std::to_string (c.fileSize) + ", " + std::to_string (c.audioSize);
        const auto rf64 = rf64File (c.fileSize, c.audioSize, 300);
        ASSERT_TRUE (folder["in.wav"].replaceWithData (rf64.getData(), rf64.getSize()));
        RenderReport report;
        int piecesLeft = 4; // a render of the sizes rather than of the file stops here
        const auto result = render (zanthe(), {}, {}, folder["in.wav"], folder["out.wav"], report, { {}, [&] { return --piecesLeft < 0; } });
        if (c.refused != nullptr)
        {
            EXPECT_TRUE (result.getErrorMessage().contains (c.refused)) << sizes << ": " << result.getErrorMessage();
            continue;
        }
        ASSERT_TRUE (result.wasOk()) << sizes << ": " << result.getErrorMessage();
        EXPECT_EQ (report.outputSamples, 300) << sizes;
        EXPECT_EQ (report.inputCutShort, c.cutShort) << sizes;
    }
}

TEST (RenderFile, RendersWhatAFileCutShortHolds)
{
    // A header promising 2 GB of audio, as a recording that stopped before
    // its header was written may have: 300 frames are there.
    TemporaryFolder folder;
    auto bytes = kellwyn::test::wavHeader (2, 48000, 2, 16, 0x7ffffff0);
    const std::vector<char> frames (1200, 0);
    bytes.append (frames.data(), frames.size());
    ASSERT_TRUE (folder["cut.wav"].replaceWithData (bytes.getData(), bytes.getSize()));

    RenderReport report;
    ASSERT_TRUE (render (zanthe(), {}, {}, folder["cut.wav"], folder["out.wav"], report).wasOk());
    EXPECT_TRUE (report.inputCutShort);
    EXPECT_EQ (report.outputSamples, 300);
    EXPECT_EQ (readAudioFile (folder["out.wav"]).numSamples(), 300);
}

TEST (RenderFile, TakesAnAiffCategoryChunkThatEndsItsTexts)
{
    TemporaryFolder folder;
    const auto aiff = withChunk (fileBytes (".aiff", makeSignal (1, 100, 16, false)), "cate", { 0, 0, 0, 0, 'D', 'r', 'u', 'm', 's', 0 }, 10);
    ASSERT_TRUE (folder["in.aiff"].replaceWithData (aiff.getData(), aiff.getSize()));

    RenderReport report;
    const auto result = render (zanthe(), {}, {}, folder["in.aiff"], folder["out.aiff"], report);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (report.outputSamples, 100);
}

TEST (RenderFile, RendersNoMoreThanAnAiffSoundDataChunkHolds)
{
    // The common chunk counts one frame more than the sound data chunk
    // holds, and another chunk follows: the framework's reader would take
    // that frame from the next chunk's bytes.
    auto aiff = fileBytes (".aiff", makeSignal (1, 100, 16, false));
    const std::string_view bytes (static_cast<const char*> (aiff.getData()), aiff.getSize());
    putInt (aiff, bytes.find ("COMM") + 10, 101, true);
    aiff = withChunk (aiff, "APPL", { 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f }, 8);
    TemporaryFolder folder;
    ASSERT_TRUE (folder["in.aiff"].replaceWithData (aiff.getData(), aiff.getSize()));

    RenderReport report;
    const auto result = render (zanthe(), { "enablehigh=off" }, {}, folder["in.aiff"], folder["out.aiff"], report);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (report.outputSamples, 100);
    EXPECT_TRUE (report.inputCutShort);
    EXPECT_EQ (readAudioFile (folder["out.aiff"]).integers, makeSignal (1, 100, 16, false).integers);
}

TEST (RenderFile, RendersWhatAFlacStreamCutShortDelivers)
{
    // A FLAC copy that stopped 40 % early: its stream information still
    // counts every sample, and the framework's reader would fill the frames
    // that are missing with silence. The output holds what the whole frames
    // deliver, sample for sample as the whole file renders them.
    TemporaryFolder folder;
    const auto whole = fileBytes (".flac", makeSignal (2, 48000, 16, false));
    ASSERT_TRUE (folder["whole.flac"].replaceWithData (whole.getData(), whole.getSize()));
    ASSERT_TRUE (folder["cut.flac"].replaceWithData (whole.getData(), whole.getSize() * 6 / 10));

    RenderReport wholeReport, cutReport;
    ASSERT_TRUE (render (zanthe(), {}, {}, folder["whole.flac"], folder["whole.wav"], wholeReport).wasOk());
    ASSERT_TRUE (render (zanthe(), {}, {}, folder["cut.flac"], folder["cut.wav"], cutReport).wasOk());
    EXPECT_FALSE (wholeReport.inputCutShort);
    EXPECT_EQ (wholeReport.outputSamples, 48000);
    EXPECT_TRUE (cutReport.inputCutShort);
    EXPECT_GT (cutReport.outputSamples, 48000 / 3);
    EXPECT_LT (cutReport.outputSamples, 48000 * 6 / 10);

    const auto wholeOutput = readAudioFile (folder["whole.wav"]);
    const auto cutOutput = readAudioFile (folder["cut.wav"]);
    ASSERT_EQ (cutOutput.numSamples(), cutReport.outputSamples);
    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (std::equal (cutOutput.integers[ch].begin(), cutOutput.integers[ch].end(), wholeOutput.integers[ch].begin()));
}

TEST (RenderFile, AnAiffOutputKeepsItsInputsFirst128Markers)
{
    // 1000 markers, each a position and a one-letter name: the framework's
    // AIFF writer would take minutes over all of them.
    std::vector<int> marks { 1000 >> 8, 1000 & 0xff };
    for (int i = 0; i < 1000; ++i)
        for (const auto byte : { (i + 1) >> 8, (i + 1) & 0xff, 0, 0, 0, i % 100, 1, 'a' + i % 26 })
            marks.push_back (byte);
    auto aiff = fileBytes (".aiff", makeSignal (1, 100, 16, false));
    aiff.append ("MARK", 4);
    const auto sizeAt = aiff.getSize();
    aiff.append ("\0\0\0\0", 4);
    putInt (aiff, sizeAt, static_cast<juce::uint32> (marks.size()), true);
    for (const auto byte : marks)
    {
        const auto c = static_cast<char> (byte);
        aiff.append (&c, 1);
    }
    putInt (aiff, 4, static_cast<juce::uint32> (aiff.getSize() - 8), true);

    TemporaryFolder folder;
    ASSERT_TRUE (folder["in.aiff"].replaceWithData (aiff.getData(), aiff.getSize()));
    RenderReport report;
    ASSERT_TRUE (render (zanthe(), {}, {}, folder["in.aiff"], folder["out.aiff"], report).wasOk());
    EXPECT_EQ (report.markersLeftOut, 1000 - mostAiffMarkers);

    const auto output = readAudioFile (folder["out.aiff"]);
    EXPECT_EQ (output.metadata["NumCuePoints"], juce::String (mostAiffMarkers));
    EXPECT_EQ (output.metadata["Cue127Offset"], "27");
    EXPECT_EQ (output.metadata["CueLabel127Text"], "x");
    EXPECT_FALSE (output.metadata.containsKey ("Cue128Offset"));
}

TEST (RenderFile, MemoryInUseDoesNotGrowWithTheFilesLength)
{
    TemporaryFolder folder;
    struct Peaks
    {
        juce::int64 residentGrowth;
        size_t heap;
    };
    const auto peaksWhileRendering = [&] (int seconds) {
        const auto name = juce::String (seconds) + ".wav";
        EXPECT_TRUE (writeLongSilentWav (folder[name], seconds));

        kellwyn::test::resetPeakResidentSize();
        const auto residentBefore = statusBytes ("VmRSS");
        size_t heap = 0;
        RenderReport report;
        EXPECT_TRUE (render (zanthe(), {}, {}, folder[name], folder["out-" + name], report,
                             { [&] (double) { heap = std::max (heap, mallinfo2().uordblks); }, {} })
                         .wasOk());
        EXPECT_EQ (report.outputSamples, juce::int64 (seconds) * 8000);
        folder["out-" + name].deleteFile();
        folder[name].deleteFile();
        return Peaks { statusBytes ("VmHWM") - residentBefore, heap };
    };

    const auto tenSeconds = peaksWhileRendering (10);
    const auto anHour = peaksWhileRendering (3600);
    // The hour's samples are 57.6 MB in the file and as many again written;
    // held whole, as floats, they would take 115 MB.
    constexpr juce::int64 allowance = 4 * 1024 * 1024;
    if (statusBytes ("VmHWM") > 0)
    {
        EXPECT_LT (anHour.residentGrowth, tenSeconds.residentGrowth + allowance)
            << "resident memory grew by " << tenSeconds.residentGrowth << " bytes for 10 s and " << anHour.residentGrowth << " for an hour";
    }
    if (tenSeconds.heap > 0) // the allocator in use reports its heap
    {
        EXPECT_LT (anHour.heap, tenSeconds.heap + size_t (allowance)) << tenSeconds.heap << " bytes of heap for 10 s, " << anHour.heap << " for an hour";
    }
}

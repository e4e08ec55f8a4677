// kellwyn-render's input files, through the renderer the command uses. The
// first two bytes choose the output type, precision, block size, host rate,
// tail, plug-in and output encoding; the rest is the input file, which is
// recognised by its contents. A file that is refused must leave nothing
// behind; a file that is rendered must give one complete output that reads
// back as the report says, with the broadcast, cue and loop data that was
// carried over read back as it was read.
#include "FuzzTargets.h"
#include "support/TestAudioFiles.h"
#include "tools/render/FileRenderer.h"

#include <map>
#include <utility>
#include <vector>

namespace kellwyn::fuzz
{
namespace
{
constexpr size_t headerSize = 2;

const char* const outputExtensions[] = { nullptr, ".wav", ".aiff", ".flac" };
constexpr int blockSizes[] = { 512, 64, 37, 4096 };
constexpr int hostRates[] = { 0, 44100, 8000, 96000 };

struct Choice
{
    const char* outputExtension; // nullptr: the input's type
    render::RenderOptions options;
    const RegisteredPlugin& plugin;
};

Choice choiceFrom (std::uint8_t first, std::uint8_t second)
{
    render::RenderOptions options;
    options.useDouble = (first & 4) != 0;
    options.appendTail = (first & 8) != 0;
    options.blockSize = blockSizes[(first >> 4) & 3];
    options.sampleRate = hostRates[first >> 6];
    switch ((second >> 3) & 3)
    {
        case 1: options.encoding = render::SampleEncoding { 16, false }; break;
        case 2: options.encoding = render::SampleEncoding { 24, false }; break;
        case 3: options.encoding = render::SampleEncoding { 32, true }; break;
        default: break;
    }
    const auto& plugins = suite();
    return { outputExtensions[first & 3], options, plugins[(second & 7) % plugins.size()] };
}

/** The values of the markers and loops, as a writer stores them. */
bool isMarkerOrLoop (const juce::String& key)
{
    return key.startsWith ("Cue") || key.startsWith ("Loop") || key.startsWith ("NumCue") || key == "NumSampleLoops";
}

/** The broadcast values among `values` as the framework's WAV writer stores
    them: each text as the whole UTF-8 characters that fit its field, and
    none at all when the fields it looks at hold nothing (it then writes no
    chunk, even for an originator reference). */
juce::StringPairArray broadcastAsStored (const juce::StringPairArray& values)
{
    using Wav = juce::WavAudioFormat;
    const std::pair<const char*, size_t> textFields[] = {
        { Wav::bwavDescription, 256 },
        { Wav::bwavOriginator, 32 },
        { Wav::bwavOriginatorRef, 32 },
        { Wav::bwavOriginationDate, 10 },
        { Wav::bwavOriginationTime, 8 },
    };
    juce::StringPairArray stored;
    for (const auto& key : values.getAllKeys())
        if (key.startsWith ("bwav"))
            stored.set (key, values[key]);
    for (const auto& [key, size] : textFields)
    {
        std::vector<char> field (size + 1, 0);
        values[key].copyToUTF8 (field.data(), field.size());
        stored.set (key, juce::String::fromUTF8 (field.data()));
    }
    const bool written = stored[Wav::bwavDescription].isNotEmpty() || stored[Wav::bwavOriginator].isNotEmpty()
                         || stored[Wav::bwavOriginationDate].isNotEmpty() || stored[Wav::bwavOriginationTime].isNotEmpty()
                         || values[Wav::bwavCodingHistory].isNotEmpty() || values[Wav::bwavTimeReference].getLargeIntValue() != 0;
    return written ? stored : juce::StringPairArray {};
}

std::string checkOutput (const juce::File& output, const render::RenderReport& report, const juce::AudioFormatReader& input,
                         juce::AudioFormat& outputFormat, int outputChannels)
{
    render::AudioFiles files;
    juce::String error;
    const auto reader = files.openForReading (output, error);
    if (reader == nullptr)
        return "the output does not read back: " + error.toStdString();
    if (reader->lengthInSamples != report.outputSamples)
        return "the output holds " + std::to_string (reader->lengthInSamples) + " samples, the report says "
               + std::to_string (report.outputSamples);
    if (static_cast<int> (reader->numChannels) != outputChannels || reader->sampleRate != report.sampleRate)
        return "the output's channels or rate are not the plug-in's";

    // What was carried over reads back as the writer stores it. A marker,
    // comment or loop chunk that counts none is not written (an AIFF file's
    // empty marker chunk reads as counts of zero).
    int markersLeftOut = 0;
    const auto carried = render::carriedMetadata (input, report.sampleRate, outputFormat, markersLeftOut);
    const auto written = reader->metadataValues;
    const auto mismatch = [&written] (const juce::String& key, const juce::String& value) { return "carried over '" + key.toStdString() + "' = '" + value.toStdString() + "', read back '" + written[key].toStdString() + "'"; };

    for (const auto& key : carried.getAllKeys())
    {
        const auto value = carried[key];
        const bool countOfNoneLeftOut = key.startsWith ("Num") && value == "0" && ! written.containsKey (key);
        if (isMarkerOrLoop (key) && written[key] != value && ! countOfNoneLeftOut)
            return mismatch (key, value);
    }
    const auto broadcast = broadcastAsStored (carried);
    if (broadcast.size() == 0 && written.containsKey (juce::WavAudioFormat::bwavTimeReference))
        return "a broadcast chunk was written that holds nothing carried over";
    for (const auto& key : broadcast.getAllKeys())
        if (written[key] != broadcast[key])
            return mismatch (key, broadcast[key]);
    return {};
}

/** The settings a run without --set or --state starts from, made once per
    plug-in as the command makes them once per run, with a processor to ask
    which layouts it takes. Kept to the end of the process (the framework
    is shut down before static objects are destroyed). */
struct DefaultSettings
{
    render::PluginSettings settings;
    std::unique_ptr<ProcessorBase> processor;
};

const DefaultSettings& defaultSettings (const RegisteredPlugin& plugin)
{
    static auto& made = *new std::map<const RegisteredPlugin*, DefaultSettings>();
    auto& entry = made[&plugin];
    if (entry.processor == nullptr)
    {
        render::PluginSettings::create (plugin, {}, {}, entry.settings);
        entry.processor = plugin.create();
    }
    return entry;
}

std::string run (const std::uint8_t* data, size_t size)
{
    if (size < headerSize)
        return {};

    emptyScratchFolder();
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("input");
    const bool written = size > headerSize ? input.replaceWithData (data + headerSize, size - headerSize) : input.create().wasOk();
    if (! written)
        return "cannot write the input file";

    const auto choice = choiceFrom (data[0], data[1]);
    render::AudioFiles files;
    const auto output = folder.getChildFile (juce::String ("output") + (choice.outputExtension != nullptr ? choice.outputExtension : ".same"));
    auto* outputFormat = choice.outputExtension != nullptr ? files.formatForFileName (output) : nullptr;

    render::FileRenderer renderer (choice.plugin, defaultSettings (choice.plugin).settings, choice.options);
    // A long render (a legitimately long file, or a FLAC header promising
    // more than the file holds, which renders as silence) is stopped after
    // eight pieces of 8192 samples, as Ctrl+C stops the command, which must
    // then leave nothing behind either. More would only spend the fuzzer's
    // time in the rate converter's inner loop.
    render::RenderReport report;
    int piecesLeft = 8;
    const auto result = renderer.render (input, output, outputFormat, report, { {}, [&piecesLeft] { return --piecesLeft < 0; } });

    const auto left = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    if (result.failed())
    {
        if (result.getErrorMessage().isEmpty())
            return "refused without saying why";
        if (left.size() != 1)
            return "refused (" + result.getErrorMessage().toStdString() + ") but left " + std::to_string (left.size() - 1) + " files";
        return {};
    }
    if (left.size() != 2 || ! output.existsAsFile())
        return "rendered, but the folder holds " + std::to_string (left.size()) + " files";

    juce::String error;
    const auto reader = files.openForReading (input, error);
    if (reader == nullptr)
        return "rendered a file it cannot open again: " + error.toStdString();
    const auto layout = render::layoutFor (*defaultSettings (choice.plugin).processor, static_cast<int> (reader->numChannels));
    if (! layout.has_value())
        return "rendered a file of a channel count the plug-in does not take";
    return checkOutput (output, report, *reader, outputFormat != nullptr ? *outputFormat : *files.formatOf (*reader),
                        layout->getMainOutputChannelSet().size());
}

/** A few hundred samples of every type and sample format the renderer
    reads, with broadcast data, cue points with labels, and loops. */
std::vector<Seed> seeds()
{
    struct Kind
    {
        const char* extension;
        int bits;
        bool isFloat;
        int channels;
        double rate;
        std::uint8_t first, second; // the options they are rendered with
    };
    const Kind kinds[] = {
        { ".wav", 16, false, 2, 48000.0, 0x00, 0x00 },
        { ".wav", 24, false, 1, 44100.0, 0x45, 0x11 },
        { ".wav", 32, true, 2, 96000.0, 0x16, 0x1a },
        { ".wav", 8, false, 1, 8000.0, 0x81, 0x03 },
        { ".aiff", 16, false, 2, 44100.0, 0x00, 0x04 },
        { ".aiff", 24, false, 1, 22050.0, 0xa2, 0x0d },
        { ".flac", 16, false, 2, 48000.0, 0x00, 0x05 },
        { ".flac", 24, false, 1, 32000.0, 0x53, 0x12 },
    };

    std::vector<Seed> result;
    test::TemporaryFolder folder;
    for (const auto& kind : kinds)
    {
        for (const bool withMetadata : { false, true })
        {
            auto contents = test::makeSignal (kind.channels, 300, kind.bits, kind.isFloat, kind.rate);
            if (withMetadata && juce::String (kind.extension) == ".wav")
            {
                contents.metadata = juce::WavAudioFormat::createBWAVMetadata ("take 3", "Kellwyn", "ref", juce::Time (2024, 2, 1, 10, 30), 123456, "A=PCM");
                contents.metadata.set ("NumCuePoints", "2");
                contents.metadata.set ("NumCueLabels", "2");
                contents.metadata.set ("NumSampleLoops", "1");
                for (int i = 0; i < 2; ++i)
                {
                    contents.metadata.set ("Cue" + juce::String (i) + "Identifier", juce::String (i + 1));
                    contents.metadata.set ("Cue" + juce::String (i) + "Offset", juce::String (100 * i + 20));
                    contents.metadata.set ("CueLabel" + juce::String (i) + "Identifier", juce::String (i + 1));
                    contents.metadata.set ("CueLabel" + juce::String (i) + "Text", "marker " + juce::String (i + 1));
                }
                contents.metadata.set ("Loop0Start", "50");
                contents.metadata.set ("Loop0End", "250");
                contents.metadata.set ("MetaDataSource", "WAV");
            }
            else if (withMetadata && juce::String (kind.extension) == ".aiff")
            {
                contents.metadata.set ("NumCuePoints", "1");
                contents.metadata.set ("Cue0Identifier", "1");
                contents.metadata.set ("Cue0Offset", "40");
                contents.metadata.set ("CueLabel0Identifier", "1");
                contents.metadata.set ("CueLabel0Text", "verse");
                contents.metadata.set ("NumSampleLoops", "1");
                contents.metadata.set ("Loop0Start", "10");
                contents.metadata.set ("Loop0End", "200");
                contents.metadata.set ("MetaDataSource", "AIFF");
            }
            else if (withMetadata)
                continue;

            const auto file = folder[juce::String ("seed") + kind.extension];
            if (! test::writeAudioFile (file, contents))
                continue;
            juce::MemoryBlock bytes;
            bytes.append (&kind.first, 1);
            bytes.append (&kind.second, 1);
            juce::MemoryBlock fileBytes;
            file.loadFileAsData (fileBytes);
            bytes.append (fileBytes.getData(), fileBytes.getSize());
            result.push_back ({ juce::String (kind.bits) + (kind.isFloat ? "f-" : "-") + juce::String (kind.channels) + "ch"
                                    + (withMetadata ? "-chunks" : "") + kind.extension,
                                bytes });
        }
    }
    return result;
}

std::vector<std::string> dictionary()
{
    std::vector<std::string> words {
        "RIFF", "RF64", "WAVE", "ds64", "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST",
        "INFO", "adtl", "labl", "note", "ltxt", "acid", "Trkn", "FORM", "AIFF", "AIFC", "COMM", "SSND", "MARK", "COMT",
        "APPL", "basc", "cate", "NONE", "sowt", "fl32", "fLaC",
        std::string ("\x01\x00", 2), std::string ("\x03\x00", 2), std::string ("\xfe\xff", 2), // integer, float, extensible
        std::string ("\xff\xff\xff\xff", 4), std::string ("\x00\x00\x00\x80", 4), std::string ("\x00\x00\x00\x00", 4),
        std::string ("\x80\xbb\x00\x00", 4), std::string ("\x44\xac\x00\x00", 4), // 48000, 44100
        std::string ("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10),             // 44100 as an 80-bit float
    };
    return words;
}
} // namespace

const FuzzTarget renderFile { "render_file", run, seeds, dictionary, 16384 };
} // namespace kellwyn::fuzz

// kellwyn-render's input files, through the renderer the command uses. The
// first two bytes choose the output type, precision, block size, host rate,
// tail, plug-in and output encoding; the rest is the input file, which is
// recognised by its contents. A file that is refused must leave nothing
// behind; a file that is rendered must give one complete output that reads
// back as the report says, with the broadcast, cue and loop data that was
// carried over read back as it was read, and the audio the file holds, all
// of it, unless the renderer warned that the file was cut short.
#include "FuzzTargets.h"
#include "support/TestAudioFiles.h"
#include "tools/render/FileRenderer.h"

#include <FLAC/stream_decoder.h>

#include <map>
#include <optional>
#include <random>
#include <string_view>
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

/** The file's bytes by position, in either byte order; past the end reads as zero. */
struct FileBytes
{
    std::string_view bytes;

    juce::uint64 number (size_t at, size_t count, bool bigEndian) const noexcept
    {
        juce::uint64 value = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const auto byte = at + i < bytes.size() ? static_cast<unsigned char> (bytes[at + i]) : 0u;
            value |= juce::uint64 (byte) << (8 * (bigEndian ? count - 1 - i : i));
        }
        return value;
    }

    bool isTag (size_t at, std::string_view tag) const noexcept { return at <= bytes.size() && bytes.substr (at, 4) == tag; }

    /** Four printable characters, as every chunk's name is. */
    bool looksLikeAName (size_t at) const noexcept
    {
        if (at + 4 > bytes.size())
            return false;
        for (size_t i = at; i < at + 4; ++i)
            if (bytes[i] < 0x20 || bytes[i] > 0x7e)
                return false;
        return true;
    }
};

/** A WAV or AIFF file's audio chunk: where its audio starts, its size, and
    for AIFF the frames its common chunk counts. */
struct AudioChunk
{
    size_t start = 0;
    juce::uint64 size = 0;
    std::optional<juce::uint64> countedFrames;
};

/** The first audio chunk, as its size says (in an RF64 file, as the size
    table says). The walk goes to the end of the file whatever the file's own
    size says, and over a padding byte that a writer left out after a chunk of
    odd size, where the next chunk's name is found without it. */
std::optional<AudioChunk> findAudioChunk (const FileBytes& file)
{
    const bool wav = (file.isTag (0, "RIFF") || file.isTag (0, "RF64")) && file.isTag (8, "WAVE");
    const bool aiff = file.isTag (0, "FORM") && (file.isTag (8, "AIFF") || file.isTag (8, "AIFC"));
    if (! wav && ! aiff)
        return std::nullopt;

    std::optional<juce::uint64> sizeTableAudio, commonFrames;
    if (file.isTag (0, "RF64") && file.isTag (12, "ds64"))
        sizeTableAudio = file.number (28, 8, false);

    std::optional<AudioChunk> audio;
    for (size_t position = 12; position + 8 <= file.bytes.size();)
    {
        const auto length = file.number (position + 4, 4, aiff);
        const auto body = position + 8;
        if (wav && file.isTag (position, "data") && ! audio)
            audio = AudioChunk { body, sizeTableAudio.value_or (length), {} };
        else if (aiff && file.isTag (position, "COMM") && length >= 6)
            commonFrames = file.number (body + 2, 4, true);
        else if (aiff && file.isTag (position, "SSND") && length >= 8 && ! audio)
        {
            const auto offset = file.number (body, 4, true);
            if (offset > length - 8)
                return std::nullopt;
            audio = AudioChunk { size_t (body + 8 + offset), length - 8 - offset, {} };
        }

        if (length > file.bytes.size())
            break;
        auto next = body + size_t (length) + (length & 1);
        if ((length & 1) != 0 && ! file.looksLikeAName (next) && file.looksLikeAName (next - 1))
            --next;
        position = next;
    }
    if (audio)
        audio->countedFrames = commonFrames;
    return audio;
}

/** The sample frames the decoder delivers from a FLAC file, decoding every
    frame (no seeking), and the count its stream information gives (0 for
    none); nullopt when the decoder does not take the file. */
std::optional<std::pair<juce::uint64, juce::uint64>> decodeFlac (const juce::File& file)
{
    struct Counts
    {
        juce::uint64 delivered = 0, counted = 0;
    } counts;
    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* c) {
        static_cast<Counts*> (c)->delivered += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto metadata = [] (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* c) {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<Counts*> (c)->counted = block->data.stream_info.total_samples;
    };
    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder { FLAC__stream_decoder_new(), FLAC__stream_decoder_delete };
    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), write, metadata, error, &counts)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;
    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    return std::pair { counts.delivered, counts.counted };
}

/** The sample frames the input file holds, counted here without the
    renderer's code: those of a WAV or AIFF file's audio chunk, as far as the
    file holds them (and as far as an AIFF file's common chunk counts them),
    or those a FLAC stream's frames deliver (as far as its stream information
    counts them, where it counts any). nullopt where that is not found. */
std::optional<juce::int64> framesHeld (const juce::File& input, const FileBytes& file, const juce::AudioFormatReader& reader)
{
    if (reader.getFormatName().contains ("FLAC"))
    {
        const auto flac = decodeFlac (input);
        if (! flac)
            return std::nullopt;
        return static_cast<juce::int64> (flac->second > 0 ? juce::jmin (flac->first, flac->second) : flac->first);
    }
    const auto bytesPerFrame = static_cast<int> (reader.numChannels) * static_cast<int> (reader.bitsPerSample / 8);
    if (const auto audio = findAudioChunk (file); audio && bytesPerFrame > 0)
    {
        const auto inFile = audio->start < file.bytes.size() ? juce::uint64 (file.bytes.size() - audio->start) : 0;
        auto frames = juce::jmin (audio->size, inFile) / juce::uint64 (bytesPerFrame);
        if (audio->countedFrames)
            frames = juce::jmin (frames, *audio->countedFrames);
        return static_cast<juce::int64> (frames);
    }
    return std::nullopt;
}

/** The oracle for audio lost (or made up) while the render reports success:
    the output's length is what the input holds at the plug-in's rate, plus
    the tail asked for. */
std::string checkLength (const juce::File& input, const FileBytes& file, const juce::AudioFormatReader& reader,
                         const render::RenderReport& report, const Choice& choice)
{
    const auto held = framesHeld (input, file, reader);
    if (! held)
        return {};

    const auto fileRate = juce::roundToInt (reader.sampleRate);
    const auto hostRate = choice.options.sampleRate;
    auto expected = hostRate > 0 && hostRate != fileRate ? (*held * hostRate + fileRate - 1) / fileRate : *held;
    if (choice.options.appendTail)
        expected += static_cast<juce::int64> (std::ceil (defaultSettings (choice.plugin).processor->getTailLengthSeconds() * report.sampleRate));
    if (report.outputSamples == expected)
        return {};
    return "rendered " + std::to_string (report.outputSamples) + " sample frames where the file holds " + std::to_string (*held)
           + " (" + std::to_string (expected) + " out), without a warning that it was cut short";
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
    if (! report.inputCutShort)
    {
        const FileBytes file { { reinterpret_cast<const char*> (data + headerSize), size - headerSize } };
        if (auto lost = checkLength (input, file, *reader, report, choice); ! lost.empty())
            return lost;
    }
    return checkOutput (output, report, *reader, outputFormat != nullptr ? *outputFormat : *files.formatOf (*reader),
                        layout->getMainOutputChannelSet().size());
}

/** A chunk of the input file: where its header is, its size, and where the
    chunk holding it ends (the file's end for a chunk at the top). */
struct Chunk
{
    size_t header;
    juce::uint64 length;
    size_t parentEnd;
};

/** The chunks of a WAV or AIFF file and the entries of its lists, walked
    as their sizes say. */
std::vector<Chunk> chunksOf (const FileBytes& file, bool bigEndian)
{
    std::vector<Chunk> chunks;
    const auto walk = [&] (size_t position, size_t end, auto& self) -> void {
        while (position + 8 <= end)
        {
            const auto length = file.number (position + 4, 4, bigEndian);
            chunks.push_back ({ position, length, end });
            const auto body = position + 8;
            if (file.isTag (position, "LIST") && length >= 4)
                self (body + 4, juce::jmin (end, size_t (body + juce::jmin (length, juce::uint64 (end)))), self);
            if (length > end)
                return;
            position = body + size_t (length) + (length & 1);
        }
    };
    walk (12, file.bytes.size(), walk);
    return chunks;
}

/** Reshapes the input file's chunks in the ways that lead a reader astray:
    a size one more or one less (odd sizes), a stray byte at the end of a
    chunk or a list, a padding byte left out or added, a chunk or list entry
    running to the end of what holds it. The choice bytes in front stay. */
size_t mutateChunks (std::uint8_t* data, size_t size, size_t maximumSize, unsigned int seed)
{
    if (size < headerSize + 12)
        return 0;
    std::vector<std::uint8_t> bytes (data + headerSize, data + size);
    const FileBytes file { { reinterpret_cast<const char*> (bytes.data()), bytes.size() } };
    const bool bigEndian = file.isTag (0, "FORM");
    if (! bigEndian && ! file.isTag (0, "RIFF") && ! file.isTag (0, "RF64"))
        return 0;
    const auto chunks = chunksOf (file, bigEndian);
    if (chunks.empty())
        return 0;

    std::minstd_rand random (seed);
    const auto& chunk = chunks[random() % chunks.size()];
    const auto setLength = [&] (juce::uint64 length) {
        for (size_t i = 0; i < 4; ++i)
            bytes[chunk.header + 4 + i] = static_cast<std::uint8_t> (length >> (8 * (bigEndian ? 3 - i : i)));
    };
    const auto bodyEnd = chunk.header + 8 + size_t (juce::jmin (chunk.length, juce::uint64 (bytes.size())));
    switch (random() % 5)
    {
        case 0: setLength (random() % 2 == 0 ? chunk.length + 1 : chunk.length - 1); break;
        case 1: // a stray byte at its end, counted in its size or not
            if (bodyEnd > bytes.size())
                return 0;
            bytes.insert (bytes.begin() + std::ptrdiff_t (bodyEnd), static_cast<std::uint8_t> (random()));
            if (random() % 2 == 0)
                setLength (chunk.length + 1);
            break;
        case 2: // its padding byte left out
            if ((chunk.length & 1) == 0 || bodyEnd >= bytes.size())
                return 0;
            bytes.erase (bytes.begin() + std::ptrdiff_t (bodyEnd));
            break;
        case 3: // a padding byte after it
            if (bodyEnd > bytes.size())
                return 0;
            bytes.insert (bytes.begin() + std::ptrdiff_t (bodyEnd), 0);
            break;
        default: setLength (chunk.parentEnd - juce::jmin (chunk.parentEnd, chunk.header + 8)); break;
    }
    if (headerSize + bytes.size() > maximumSize)
        return 0;
    std::copy (bytes.begin(), bytes.end(), data + headerSize);
    return headerSize + bytes.size();
}

juce::MemoryBlock withChoice (std::uint8_t first, std::uint8_t second, const juce::MemoryBlock& file)
{
    juce::MemoryBlock bytes;
    bytes.append (&first, 1);
    bytes.append (&second, 1);
    bytes.append (file.getData(), file.getSize());
    return bytes;
}

/** A WAV file as RF64 writes it (as the framework's writer does past 4 GB):
    its sizes in a size table, their own fields 0xffffffff. */
juce::MemoryBlock asRf64 (const juce::MemoryBlock& wav)
{
    const FileBytes file { { static_cast<const char*> (wav.getData()), wav.getSize() } };
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    out.writeInt (-1);
    out.write ("WAVEds64", 8);
    out.writeInt (28);
    out.writeInt64 (static_cast<juce::int64> (wav.getSize() + 36 - 8));
    juce::int64 dataSizeAt = 0;
    for (size_t position = 12; position + 8 <= file.bytes.size();)
    {
        const auto length = file.number (position + 4, 4, false);
        if (file.isTag (position, "data"))
            dataSizeAt = static_cast<juce::int64> (position + 4);
        position += 8 + size_t (length) + (length & 1);
    }
    out.writeInt64 (static_cast<juce::int64> (file.number (size_t (dataSizeAt), 4, false)));
    out.writeInt64 (0); // sample count: the framework's reader takes it from the audio's size
    out.writeInt (0);
    out.write (file.bytes.data() + 12, file.bytes.size() - 12);
    auto bytes = out.getMemoryBlock();
    for (size_t i = 0; i < 4; ++i)
        bytes[size_t (dataSizeAt) + 36 + i] = static_cast<char> (0xff);
    return bytes;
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
            juce::MemoryBlock fileBytes;
            file.loadFileAsData (fileBytes);
            const auto name = juce::String (kind.bits) + (kind.isFloat ? "f-" : "-") + juce::String (kind.channels) + "ch"
                              + (withMetadata ? "-chunks" : "");
            result.push_back ({ name + kind.extension, withChoice (kind.first, kind.second, fileBytes) });
            if (juce::String (kind.extension) == ".wav")
                result.push_back ({ name + ".rf64.wav", withChoice (kind.first, kind.second, asRf64 (fileBytes)) });
        }
    }
    return result;
}

std::vector<std::string> dictionary()
{
    std::vector<std::string> words {
        "RIFF",
        "RF64",
        "WAVE",
        "ds64",
        "fmt ",
        "data",
        "bext",
        "smpl",
        "inst",
        "INST",
        "cue ",
        "axml",
        "iXML",
        "LIST",
        "INFO",
        "adtl",
        "labl",
        "note",
        "ltxt",
        "acid",
        "Trkn",
        "FORM",
        "AIFF",
        "AIFC",
        "COMM",
        "SSND",
        "MARK",
        "COMT",
        "APPL",
        "basc",
        "cate",
        "NONE",
        "sowt",
        "fl32",
        "fLaC",
        std::string ("\x01\x00", 2),
        std::string ("\x03\x00", 2),
        std::string ("\xfe\xff", 2), // integer, float, extensible
        std::string ("\xff\xff\xff\xff", 4),
        std::string ("\x00\x00\x00\x80", 4),
        std::string ("\x00\x00\x00\x00", 4),
        std::string ("\x80\xbb\x00\x00", 4),
        std::string ("\x44\xac\x00\x00", 4),                          // 48000, 44100
        std::string ("\x40\x0e\xac\x44\x00\x00\x00\x00\x00\x00", 10), // 44100 as an 80-bit float
        // Odd sizes, a padding byte, a label and a list of them.
        std::string ("\x01\x00\x00\x00", 4),
        std::string ("\x03\x00\x00\x00", 4),
        std::string ("\x00\x00\x00\x01", 4),
        std::string ("\x00", 1),
        std::string ("labl\x05\x00\x00\x00\x01\x00\x00\x00x", 13),
        std::string ("LIST\x11\x00\x00\x00"
                     "adtl",
                     12),
    };
    return words;
}
} // namespace

const FuzzTarget renderFile { "render_file", run, seeds, dictionary, 16384, mutateChunks };
} // namespace kellwyn::fuzz

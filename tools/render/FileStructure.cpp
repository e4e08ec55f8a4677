#include "FileStructure.h"

#include <FLAC/stream_decoder.h>

#include <limits>
#include <memory>
#include <optional>

namespace kellwyn::render
{
namespace
{
/** A chunk's four-character name as it is written, for messages. */
juce::String chunkText (juce::uint32 name)
{
    juce::String text;
    for (int i = 0; i < 4; ++i)
    {
        const auto c = static_cast<char> ((name >> (8 * i)) & 0xff);
        text += c >= 0x20 && c < 0x7f ? juce::String::charToString (c) : juce::String ("?");
    }
    return "'" + text.trimEnd() + "'";
}

constexpr juce::uint32 name (const char (&text)[5])
{
    return juce::uint32 (juce::uint8 (text[0])) | juce::uint32 (juce::uint8 (text[1])) << 8
           | juce::uint32 (juce::uint8 (text[2])) << 16 | juce::uint32 (juce::uint8 (text[3])) << 24;
}

/** Reads the file's bytes by position; anything past the end reads as zero,
    which the walks below never take for a whole chunk. */
class Bytes
{
public:
    explicit Bytes (juce::InputStream& s) : stream (s), size (s.getTotalLength()) {}

    juce::int64 getSize() const noexcept { return size; }

    juce::uint32 u32le (juce::int64 at) { return read (at, 4, false); }
    juce::uint32 u32be (juce::int64 at) { return read (at, 4, true); }
    juce::uint32 u16le (juce::int64 at) { return read (at, 2, false); }
    juce::uint32 u16be (juce::int64 at) { return read (at, 2, true); }
    juce::uint32 u8 (juce::int64 at) { return read (at, 1, false); }
    juce::uint32 tag (juce::int64 at) { return read (at, 4, false); }

    juce::int64 i64le (juce::int64 at)
    {
        return static_cast<juce::int64> (juce::uint64 (u32le (at)) | juce::uint64 (u32le (at + 4)) << 32);
    }

    /** Whether `length` bytes from `at` lie inside the file. */
    bool holds (juce::int64 at, juce::int64 length) const noexcept
    {
        return at >= 0 && length >= 0 && at <= size && length <= size - at;
    }

private:
    juce::uint32 read (juce::int64 at, int numBytes, bool bigEndian)
    {
        juce::uint8 bytes[4] = {};
        if (at >= 0 && at < size && stream.setPosition (at))
            stream.read (bytes, numBytes);
        juce::uint32 value = 0;
        for (int i = 0; i < numBytes; ++i)
            value |= juce::uint32 (bytes[bigEndian ? numBytes - 1 - i : i]) << (8 * i);
        return value;
    }

    juce::InputStream& stream;
    const juce::int64 size;
};

/** The largest position in a file. An RF64 file's sizes are 64-bit, and a
    sum of one with a position is checked against it before it is made. */
constexpr auto largestPosition = std::numeric_limits<juce::int64>::max();

juce::String pastTheEnd (juce::uint32 chunk)
{
    return "its " + chunkText (chunk) + " chunk runs past the end of the file";
}

/** A walk that ended without finding the audio: the reader would render
    nothing (WAV) or whatever its memory held for a position (AIFF). A chunk
    whose size is odd and which is not padded leads a walk astray like this. */
juce::String noAudio (const char (&chunk)[5])
{
    return "no " + chunkText (name (chunk)) + " chunk is where its chunks' sizes lead";
}

juce::String twoAudioChunks (const char (&chunk)[5])
{
    return "its audio is in two " + chunkText (name (chunk)) + " chunks";
}

/** The sub-chunks of a WAV file's list of labels, notes and regions, up to
    `end`: the list's end with its padding byte, where the reader's walk
    stops. The reader takes any bytes left before that end for one more
    entry, reading its header on into the next chunk. */
juce::String checkLabels (Bytes& bytes, juce::int64 position, juce::int64 end)
{
    while (position < end)
    {
        if (end - position < 8)
            return "its list of labels ends in part of one";
        const auto type = bytes.tag (position);
        const auto length = juce::int64 (bytes.u32le (position + 4));
        if (position + 8 + length > end)
            return "its label " + chunkText (type) + " runs past its list";
        if ((type == name ("labl") || type == name ("note")) && length < 4)
            return "a label in it is shorter than its identifier";
        if (type == name ("ltxt") && length < 20)
            return "a region in it is shorter than its fixed fields";
        position += 8 + length + (length & 1);
    }
    return {};
}

/** A WAV file (RIFF or RF64), walked as the framework's reader walks it. */
FileStructure examineWav (Bytes& bytes, bool isRf64)
{
    FileStructure structure;
    juce::int64 end = 8 + juce::int64 (bytes.u32le (4));
    juce::int64 position = 12, rf64DataLength = 0;

    if (isRf64)
    {
        if (bytes.tag (12) != name ("ds64") || bytes.u32le (16) < 28)
            return { "its RF64 header has no size table", -1 };
        // The reader adds the size table's file size to 8 unsigned, wrapping
        // round past 2^64; an end past the largest position is the file's end.
        const auto readersEnd = static_cast<juce::uint64> (bytes.i64le (20)) + 8;
        end = readersEnd > juce::uint64 (largestPosition) ? largestPosition : static_cast<juce::int64> (readersEnd);
        rf64DataLength = bytes.i64le (28);
        if (rf64DataLength < 0)
            return { "its size table gives the audio a negative length", -1 };
        const auto tableLength = juce::int64 (bytes.u32le (16));
        position = 20 + tableLength + (tableLength & 1);
    }

    // Chunks the reader reads into memory, which must be whole; any other
    // chunk is skipped over.
    const juce::uint32 readChunks[] = { name ("fmt "), name ("bext"), name ("smpl"), name ("inst"), name ("INST"), name ("cue "),
                                        name ("axml"), name ("iXML"), name ("LIST"), name ("acid"), name ("Trkn") };

    while (position < end && bytes.holds (position, 8))
    {
        const auto type = bytes.tag (position);
        const auto length = juce::int64 (bytes.u32le (position + 4));
        const auto body = position + 8;
        auto next = body + length + (length & 1);

        if (type == name ("data"))
        {
            // The reader would take the last, leaving the others out.
            if (structure.audioStart >= 0)
                return { twoAudioChunks ("data"), -1 };
            // Audio may run past the end: a file cut short.
            structure.audioStart = body;
            structure.audioEnd = body + length;
            if (isRf64)
            {
                // The reader adds the padding byte to the size as it is.
                if (rf64DataLength > largestPosition - body - 1)
                    return { "its size table gives the audio more bytes than any file can hold", -1 };
                structure.audioEnd = body + rf64DataLength;
                if (rf64DataLength > 0)
                    next = body + rf64DataLength + (rf64DataLength & 1);
            }
        }
        else if (std::find (std::begin (readChunks), std::end (readChunks), type) != std::end (readChunks))
        {
            if (! bytes.holds (body, length))
                return { pastTheEnd (type), -1 };

            if (type == name ("fmt ") && length < 16)
                return { "its format chunk is too short", -1 };
            if (type == name ("cue ") && (length < 4 || 4 + 24 * juce::int64 (bytes.u32le (body)) > length))
                return { "its cue chunk counts more cue points than it holds", -1 };
            if (type == name ("smpl") && (length < 36 || 36 + 24 * juce::int64 (bytes.u32le (body + 28)) > length))
                return { "its sampler chunk counts more loops than it holds", -1 };
            if (type == name ("LIST"))
            {
                if (length < 4)
                    return { "its list chunk is too short", -1 };
                if (bytes.tag (body) == name ("adtl"))
                    if (const auto damage = checkLabels (bytes, body + 4, next); damage.isNotEmpty())
                        return { damage, -1 };
            }
        }
        else if (length == 0)
        {
            // The reader stops at an empty chunk it skips.
            if (structure.audioStart < 0)
                return { "its chunks end at an empty " + chunkText (type) + " chunk before the audio", -1 };
            break;
        }
        position = next;
    }
    if (structure.audioStart < 0)
        return { noAudio ("data"), -1 };
    return structure;
}

/** An AIFF or AIFC file, walked as the framework's reader walks it. */
FileStructure examineAiff (Bytes& bytes)
{
    FileStructure structure;
    const auto end = 8 + juce::int64 (static_cast<juce::int32> (bytes.u32be (4)));
    juce::int64 position = 12;
    const juce::uint32 readChunks[] = { name ("FVER"), name ("COMM"), name ("MARK"), name ("COMT"), name ("INST"),
                                        name ("basc"), name ("cate") };

    while (position < end && bytes.holds (position, 8))
    {
        const auto type = bytes.tag (position);
        const auto length = juce::int64 (bytes.u32be (position + 4));
        const auto body = position + 8;

        if (type == name ("SSND"))
        {
            // Audio may run past the end: a file cut short.
            const auto offset = juce::int64 (static_cast<juce::int32> (bytes.u32be (body)));
            if (length < 8 || offset < 0 || 8 + offset > length)
                return { "its sound data chunk has no room for the audio it points to", -1 };
            if (structure.audioStart >= 0)
                return { twoAudioChunks ("SSND"), -1 };
            structure.audioStart = body + 8 + offset;
            structure.audioEnd = body + length;
        }
        else if (std::find (std::begin (readChunks), std::end (readChunks), type) != std::end (readChunks))
        {
            if (! bytes.holds (body, length))
                return { pastTheEnd (type), -1 };

            if (type == name ("COMM"))
            {
                if (length < 18)
                    return { "its common chunk is too short", -1 };
                if (static_cast<juce::int32> (bytes.u32be (body + 2)) < 0)
                    return { "its header gives the audio a negative length", -1 };
            }
            else if (type == name ("MARK") || type == name ("COMT"))
            {
                const bool markers = type == name ("MARK");
                if (length < 2)
                    return { "its " + chunkText (type) + " chunk is too short", -1 };
                const auto count = bytes.u16be (body);
                auto entry = body + 2;
                for (juce::uint32 i = 0; i < count && entry <= body + length; ++i)
                {
                    // A marker: id, position, a counted string padded to an even size with its count byte;
                    // a comment: time, marker id, count, text padded to an even size.
                    const auto text = juce::int64 (markers ? bytes.u8 (entry + 6) : bytes.u16be (entry + 6));
                    entry += markers ? 7 + text + ((text & 1) == 0 ? 1 : 0) : 8 + text + (text & 1);
                }
                if (entry > body + length)
                    return { "its " + juce::String (markers ? "markers run" : "comments run") + " past their chunk", -1 };
            }
            else if (type == name ("cate"))
            {
                // The framework's reader walks the category texts after a
                // 4-byte header up to the chunk's end without looking where
                // it is: only a zero as the last byte stops it in time.
                if (length < 4 || (length > 4 && bytes.u8 (body + length - 1) != 0))
                    return { "its category chunk does not end its texts", -1 };
            }
        }
        const auto chunkEnd = body + length;
        position = chunkEnd + (chunkEnd & 1);
    }
    if (structure.audioStart < 0)
        return { noAudio ("SSND"), -1 };
    return structure;
}

} // namespace

FileStructure examineWavOrAiff (juce::InputStream& stream)
{
    Bytes bytes (stream);
    const auto first = bytes.tag (0);

    if ((first == name ("RIFF") || first == name ("RF64")) && bytes.tag (8) == name ("WAVE"))
        return examineWav (bytes, first == name ("RF64"));
    if (first == name ("FORM") && (bytes.tag (8) == name ("AIFF") || bytes.tag (8) == name ("AIFC")))
        return examineAiff (bytes);
    return {};
}

juce::String examineFlac (juce::InputStream& stream)
{
    // The decoder looks for its stream from the start, a byte at a time:
    // "fLaC" (possibly after an ID3v2 tag), or a frame's sync code, which
    // starts a stream without stream information. Only the first has any.
    stream.setPosition (0);
    juce::BufferedInputStream in (stream, 65536);
    const juce::uint8 magic[] = { 'f', 'L', 'a', 'C' }, tag[] = { 'I', 'D', '3' };
    int matched = 0, tagMatched = 0;
    std::optional<juce::uint8> lookahead;

    while (matched < 4)
    {
        if (! lookahead.has_value() && in.isExhausted())
            return {};
        const auto x = lookahead.has_value() ? *lookahead : static_cast<juce::uint8> (in.readByte());
        lookahead.reset();

        if (x == magic[matched])
        {
            ++matched;
            tagMatched = 0;
            continue;
        }
        if (tagMatched >= 3)
            return {}; // the decoder gives up: a tag not followed by a stream
        if (x == tag[tagMatched])
        {
            matched = 0;
            if (++tagMatched == 3)
            {
                // Version and flags, then the size, 7 bits a byte.
                in.skipNextBytes (3);
                juce::int64 size = 0;
                for (int i = 0; i < 4; ++i)
                    size = (size << 7) | (static_cast<juce::uint8> (in.readByte()) & 0x7f);
                in.skipNextBytes (size);
            }
            continue;
        }
        tagMatched = 0;
        if (x == 0xff)
        {
            const auto next = static_cast<juce::uint8> (in.readByte());
            if (next == 0xff)
                lookahead = next;
            else if ((next >> 1) == 0x7c)
                return {}; // a frame: no stream information
        }
        matched = 0;
    }

    // The metadata blocks: a stream cannot hold more than 65536 samples in a
    // frame of at least 10 bytes (one constant value), so stream information
    // counting more is not of a FLAC file of this size.
    Bytes bytes (stream);
    constexpr juce::int64 mostSamplesPerByte = 65536 / 10 + 1;
    for (auto block = in.getPosition(); bytes.holds (block, 4);)
    {
        const auto header = bytes.u32be (block);
        const auto info = block + 4;
        if (((header >> 24) & 0x7f) == 0)
        {
            const auto totalSamples = juce::int64 (bytes.u8 (info + 13) & 0x0f) << 32 | juce::int64 (bytes.u32be (info + 14));
            if (totalSamples > bytes.getSize() * mostSamplesPerByte)
                return "its header counts more samples than a FLAC file of its size can hold";
        }
        if ((header & 0x80000000u) != 0)
            break;
        block = info + juce::int64 (header & 0xffffff);
    }
    return {};
}

juce::int64 flacFramesHeld (const juce::File& file, juce::int64 promised)
{
    if (promised <= 0)
        return 0;

    using Decoder = std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)>;
    juce::int64 frames = 0;
    const auto count = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* total) {
        *static_cast<juce::int64*> (total) += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // A frame that fails its check is lost or delivered as silence, as the
    // framework's reader gets it; either way decoding goes on.
    const auto ignore = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
    const auto open = [&] {
        Decoder decoder { FLAC__stream_decoder_new(), FLAC__stream_decoder_delete };
        if (decoder != nullptr
            && FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), count, nullptr, ignore, &frames)
                   != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            decoder.reset();
        return decoder;
    };

    {
        const auto probe = open();
        if (probe == nullptr)
            return 0;
        if (FLAC__stream_decoder_process_until_end_of_metadata (probe.get())
            && FLAC__stream_decoder_seek_absolute (probe.get(), static_cast<FLAC__uint64> (promised - 1)))
            return promised;
    }

    const auto decoder = open();
    if (decoder == nullptr)
        return 0;
    frames = 0;
    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    return frames;
}
} // namespace kellwyn::render

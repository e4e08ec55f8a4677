#include "kit/SavedState.h"

#include <algorithm>
#include <cstring>

namespace kellwyn
{
namespace
{
/** Walks a value-tree stream the way juce::ValueTree::readFromStream and
    juce::var::readFromStream read it, without building anything, and says
    whether the bytes hold one whole tree whose every count is honest. */
class StreamCheck
{
public:
    StreamCheck (const void* data, size_t numBytes)
        : position (static_cast<const juce::uint8*> (data)), end (position + numBytes) {}

    bool isWholeTree() { return readTree (0); }

private:
    // A saved state is two levels deep (the root and its parameter children);
    // the limit leaves room for any tree a plug-in could reasonably store.
    static constexpr int maximumDepth = 32;

    // The var type markers of the framework's stream form.
    enum Marker
    {
        intMarker = 1,
        boolTrueMarker,
        boolFalseMarker,
        doubleMarker,
        stringMarker,
        int64Marker,
        arrayMarker,
        binaryMarker
    };

    const juce::uint8* position;
    const juce::uint8* const end;

    size_t remaining() const { return static_cast<size_t> (end - position); }

    bool skip (size_t numBytes)
    {
        if (numBytes > remaining())
            return false;

        position += numBytes;
        return true;
    }

    /** A non-negative count as OutputStream::writeCompressedInt writes it. The
        writer never stores a negative count or one longer than four bytes. */
    bool readCount (size_t& count)
    {
        if (remaining() < 1)
            return false;

        const auto sizeByte = *position++;
        const auto length = static_cast<size_t> (sizeByte & 0x7f);

        if ((sizeByte & 0x80) != 0 || length > 4 || length > remaining())
            return false;

        count = 0;
        for (size_t i = 0; i < length; ++i)
            count |= static_cast<size_t> (position[i]) << (8 * i);

        position += length;
        return count <= 0x7fffffff;
    }

    /** A count of items that each take at least one byte can't exceed the bytes left. */
    bool readItemCount (size_t& count)
    {
        return readCount (count) && count <= remaining();
    }

    /** Whether bytes are text the framework reads back as the same bytes.
        It keeps a string's bytes as they are, but compares and converts it
        character by character: a name that is not UTF-8 (a stray
        continuation byte, an overlong zero) compares equal to another name,
        or to none, which the reader then skips without reading its value;
        a state saved afterwards holds a name it cannot read back. */
    static bool isText (const juce::uint8* bytes, size_t numBytes)
    {
        const auto* text = reinterpret_cast<const char*> (bytes);
        if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (numBytes)))
            return false;

        // Every character, encoded again, is the bytes it was read from.
        juce::CharPointer_UTF8 reader (text);
        for (size_t done = 0; done < numBytes;)
        {
            const auto* start = reader.getAddress();
            const auto c = reader.getAndAdvance();
            const auto length = static_cast<size_t> (reader.getAddress() - start);
            char encoded[8] = {};
            juce::CharPointer_UTF8 writer (encoded);
            writer.write (c);
            if (c == 0 || static_cast<size_t> (writer.getAddress() - encoded) != length || std::memcmp (encoded, start, length) != 0)
                return false;
            done += length;
        }
        return true;
    }

    /** A zero-terminated string of text; `isEmpty` tells whether it had no characters. */
    bool readString (bool& isEmpty)
    {
        for (auto* p = position; p < end; ++p)
        {
            if (*p == 0)
            {
                const auto numBytes = static_cast<size_t> (p - position);
                isEmpty = numBytes == 0;
                if (! isText (position, numBytes))
                    return false;

                position = p + 1;
                return true;
            }
        }

        return false;
    }

    bool readTree (int depth)
    {
        bool emptyName = true;

        if (depth > maximumDepth || ! readString (emptyName) || emptyName)
            return false;

        size_t numProperties = 0;
        if (! readItemCount (numProperties))
            return false;

        for (size_t i = 0; i < numProperties; ++i)
            if (! readString (emptyName) || emptyName || ! readValue (depth + 1))
                return false;

        size_t numChildren = 0;
        if (! readItemCount (numChildren))
            return false;

        for (size_t i = 0; i < numChildren; ++i)
            if (! readTree (depth + 1))
                return false;

        return true;
    }

    bool readValue (int depth)
    {
        size_t numBytes = 0;

        if (depth > maximumDepth || ! readItemCount (numBytes))
            return false;

        if (numBytes == 0)
            return true; // a void value

        const auto marker = *position++;
        const auto payload = numBytes - 1;

        switch (marker)
        {
            // The reader takes these at their own size, whatever the count says.
            case intMarker: return skip (4);
            case int64Marker:
            case doubleMarker: return skip (8);
            case boolTrueMarker:
            case boolFalseMarker: return true;

            case arrayMarker:
            {
                size_t numElements = 0;
                if (! readItemCount (numElements))
                    return false;

                for (size_t i = 0; i < numElements; ++i)
                    if (! readValue (depth + 1))
                        return false;

                return true;
            }

            case stringMarker:
            {
                // Text up to its terminator (the reader decodes no further).
                const auto* text = position;
                const auto* terminator = payload <= remaining() ? std::find (text, text + payload, juce::uint8 (0)) : end;
                return payload <= remaining() && isText (text, static_cast<size_t> (terminator - text)) && skip (payload);
            }

            case binaryMarker:
            default: return skip (payload);
        }
    }
};
} // namespace

juce::ValueTree readSavedState (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || ! StreamCheck (data, numBytes).isWholeTree())
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}
} // namespace kellwyn

#pragma once

// A strict JSON reader for checking what the suite writes: it takes only
// what RFC 8259 allows (no control character in a text, no escape but the
// eight the standard names and \uXXXX, no lone surrogate, no number the
// grammar does not take, no NaN, no trailing comma, no second value, no key
// twice in an object, UTF-8 only), where the framework's own parser takes
// much more. Scripts read the reports with parsers as strict as this one.
#include <juce_core/juce_core.h>

#include <string_view>

namespace kellwyn::test
{
class StrictJson
{
public:
    /** Parses `text`; on failure `result` is void and the message says what
        is wrong and at which byte. */
    static juce::Result parse (std::string_view text, juce::var& result)
    {
        StrictJson reader (text);
        result = juce::var();
        juce::var value;
        if (! reader.value (value, 0))
            return reader.failure();
        reader.skipSpace();
        if (reader.position != text.size())
        {
            reader.fail ("text after the value");
            return reader.failure();
        }
        result = value;
        return juce::Result::ok();
    }

    static juce::Result parse (const juce::File& file, juce::var& result)
    {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            return juce::Result::fail ("cannot read " + file.getFullPathName());
        return parse (std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()), result);
    }

private:
    explicit StrictJson (std::string_view t) : text (t) {}

    static constexpr int deepestNesting = 512;

    bool fail (const char* what)
    {
        if (error.isEmpty())
            error = juce::String (what) + " at byte " + juce::String (static_cast<juce::int64> (position));
        return false;
    }
    juce::Result failure() const { return juce::Result::fail (error); }

    bool atEnd() const noexcept { return position >= text.size(); }
    unsigned char peek() const noexcept { return atEnd() ? 0 : static_cast<unsigned char> (text[position]); }

    void skipSpace() noexcept
    {
        while (! atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++position;
    }

    bool literal (std::string_view word)
    {
        if (text.substr (position, word.size()) != word)
            return fail ("not a JSON value");
        position += word.size();
        return true;
    }

    bool value (juce::var& result, int depth)
    {
        skipSpace();
        if (depth > deepestNesting)
            return fail ("nesting too deep");
        switch (peek())
        {
            case '{': return object (result, depth);
            case '[': return array (result, depth);
            case '"':
            {
                juce::String s;
                if (! string (s))
                    return false;
                result = s;
                return true;
            }
            case 't': result = true; return literal ("true");
            case 'f': result = false; return literal ("false");
            case 'n': result = juce::var(); return literal ("null");
            default: return number (result);
        }
    }

    bool object (juce::var& result, int depth)
    {
        ++position;
        juce::DynamicObject::Ptr object = new juce::DynamicObject();
        skipSpace();
        if (peek() == '}')
        {
            ++position;
            result = object.get();
            return true;
        }
        for (;;)
        {
            skipSpace();
            juce::String key;
            if (peek() != '"')
                return fail ("an object's key is not a text");
            if (! string (key))
                return false;
            if (object->hasProperty (key))
                return fail ("a key appears twice in an object");
            skipSpace();
            if (peek() != ':')
                return fail ("no colon after a key");
            ++position;
            juce::var member;
            if (! value (member, depth + 1))
                return false;
            object->setProperty (key, member);
            skipSpace();
            if (peek() == ',')
            {
                ++position;
                continue;
            }
            if (peek() != '}')
                return fail ("an object does not end");
            ++position;
            result = object.get();
            return true;
        }
    }

    bool array (juce::var& result, int depth)
    {
        ++position;
        juce::Array<juce::var> items;
        skipSpace();
        if (peek() == ']')
        {
            ++position;
            result = items;
            return true;
        }
        for (;;)
        {
            juce::var item;
            if (! value (item, depth + 1))
                return false;
            items.add (item);
            skipSpace();
            if (peek() == ',')
            {
                ++position;
                continue;
            }
            if (peek() != ']')
                return fail ("an array does not end");
            ++position;
            result = items;
            return true;
        }
    }

    bool digits()
    {
        const auto start = position;
        while (peek() >= '0' && peek() <= '9')
            ++position;
        return position > start;
    }

    bool number (juce::var& result)
    {
        const auto start = position;
        if (peek() == '-')
            ++position;
        if (peek() == '0')
            ++position;
        else if (! digits())
            return fail ("not a JSON value");
        bool integer = true;
        if (peek() == '.')
        {
            ++position;
            integer = false;
            if (! digits())
                return fail ("no digit after a decimal point");
        }
        if (peek() == 'e' || peek() == 'E')
        {
            ++position;
            integer = false;
            if (peek() == '+' || peek() == '-')
                ++position;
            if (! digits())
                return fail ("no digit in an exponent");
        }
        const std::string written (text.substr (start, position - start));
        if (integer && written.size() < 19)
            result = static_cast<juce::int64> (std::stoll (written));
        else
            result = std::strtod (written.c_str(), nullptr);
        return true;
    }

    bool hex4 (juce::uint32& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++position)
        {
            const auto digit = juce::CharacterFunctions::getHexDigitValue (peek());
            if (atEnd() || digit < 0)
                return fail ("\\u without four hex digits");
            unit = unit * 16 + static_cast<juce::uint32> (digit);
        }
        return true;
    }

    /** One character written as UTF-8 in the text itself, checked. */
    bool utf8Character (juce::uint32& c)
    {
        const auto lead = peek();
        const int length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0              ? 3
                                                          : lead >= 0xc2 && lead < 0xe0 ? 2
                                                                                        : 0;
        if (length == 0 || position + size_t (length) > text.size())
            return fail ("a text that is not UTF-8");
        c = lead & (0xff >> (length + 1));
        for (int i = 1; i < length; ++i)
        {
            const auto next = static_cast<unsigned char> (text[position + size_t (i)]);
            if ((next & 0xc0) != 0x80)
                return fail ("a text that is not UTF-8");
            c = (c << 6) | (next & 0x3f);
        }
        const juce::uint32 smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c < 0xe000))
            return fail ("a text that is not UTF-8");
        position += size_t (length);
        return true;
    }

    bool string (juce::String& result)
    {
        ++position;
        juce::String s;
        for (;;)
        {
            if (atEnd())
                return fail ("a text does not end");
            const auto byte = peek();
            if (byte == '"')
            {
                ++position;
                result = s;
                return true;
            }
            if (byte < 0x20)
                return fail ("a control character written as it is in a text");
            juce::uint32 c = byte;
            if (byte == '\\')
            {
                ++position;
                const auto escape = peek();
                ++position;
                switch (escape)
                {
                    case '"':
                    case '\\':
                    case '/': c = escape; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;
                    case 'u':
                    {
                        if (! hex4 (c))
                            return false;
                        if (c >= 0xdc00 && c < 0xe000)
                            return fail ("a lone low surrogate");
                        if (c >= 0xd800 && c < 0xdc00)
                        {
                            juce::uint32 low = 0;
                            if (text.substr (position, 2) != "\\u")
                                return fail ("a lone high surrogate");
                            position += 2;
                            if (! hex4 (low))
                                return false;
                            if (low < 0xdc00 || low >= 0xe000)
                                return fail ("a lone high surrogate");
                            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                        }
                        break;
                    }
                    default: return fail ("an escape JSON does not have");
                }
            }
            else if (byte >= 0x80)
            {
                if (! utf8Character (c))
                    return false;
            }
            else
                ++position;
            s += juce::String::charToString (static_cast<juce::juce_wchar> (c));
        }
    }

    std::string_view text;
    size_t position = 0;
    juce::String error;
};
} // namespace kellwyn::test

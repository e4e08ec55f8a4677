#include "Json.h"

namespace kellwyn::render
{
namespace
{
constexpr int indentStep = 2;

void writeEscaped (juce::OutputStream& out, int codeUnit)
{
    out << "\\u" << juce::String::toHexString (codeUnit).paddedLeft ('0', 4);
}

void writeText (juce::OutputStream& out, const juce::String& text)
{
    out << '"';
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        if (c == '"' || c == '\\')
            out << '\\' << static_cast<char> (c);
        else if (c >= 0x20 && c < 0x7f)
            out << static_cast<char> (c);
        else if (c < 0x10000)
            writeEscaped (out, static_cast<int> (c)); // the C0 and C1 controls and DEL among them
        else
        {
            writeEscaped (out, static_cast<int> (0xd800 + ((c - 0x10000) >> 10)));
            writeEscaped (out, static_cast<int> (0xdc00 + ((c - 0x10000) & 0x3ff)));
        }
    }
    out << '"';
}

void writeValue (juce::OutputStream&, const juce::var&, int indent);

void newLineAndIndent (juce::OutputStream& out, int indent)
{
    out << juce::newLine;
    out.writeRepeatedByte (' ', static_cast<size_t> (indent));
}

/** `count` members between `open` and `close`, one a line. */
template <typename WriteMember>
void writeMembers (juce::OutputStream& out, char open, char close, int count, int indent, WriteMember&& writeMember)
{
    out << open;
    for (int i = 0; i < count; ++i)
    {
        newLineAndIndent (out, indent + indentStep);
        writeMember (i);
        if (i < count - 1)
            out << ',';
    }
    if (count > 0)
        newLineAndIndent (out, indent);
    out << close;
}

void writeValue (juce::OutputStream& out, const juce::var& value, int indent)
{
    if (value.isString())
        writeText (out, value.toString());
    else if (value.isBool())
        out << (static_cast<bool> (value) ? "true" : "false");
    else if (value.isInt() || value.isInt64())
        out << juce::String (static_cast<juce::int64> (value));
    else if (value.isDouble())
        out << (std::isfinite (static_cast<double> (value)) ? value.toString() : juce::String ("null"));
    else if (const auto* array = value.getArray())
        writeMembers (out, '[', ']', array->size(), indent, [&] (int i) { writeValue (out, array->getReference (i), indent + indentStep); });
    else if (auto* object = value.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        writeMembers (out, '{', '}', properties.size(), indent, [&] (int i) {
            writeText (out, properties.getName (i).toString());
            out << ": ";
            writeValue (out, properties.getValueAt (i), indent + indentStep);
        });
    }
    else
        out << "null";
}
} // namespace

void writeJson (juce::OutputStream& out, const juce::var& value)
{
    writeValue (out, value, 0);
}
} // namespace kellwyn::render

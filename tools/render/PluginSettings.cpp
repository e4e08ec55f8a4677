#include "PluginSettings.h"

#include "OutputFile.h"
#include "ParameterText.h"
#include "kit/SavedState.h"
#include "presets/Presets.h"

namespace kellwyn::render
{
namespace
{
/** A state block is a few kilobytes; anything much larger is not one. */
constexpr juce::int64 largestStateFile = juce::int64 { 16 } * 1024 * 1024;

/** Parameter ids are lower-case words; a capital typed by habit still finds them. */
juce::RangedAudioParameter* findParameter (ProcessorBase& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (parameter->getParameterID().equalsIgnoreCase (id))
                return parameter;
    return nullptr;
}
} // namespace

juce::String describeParameters (ProcessorBase& processor)
{
    juce::StringArray ids, names, ranges, notes;
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        ids.add (parameter->getParameterID());
        names.add (parameter->getName (100));
        const ParameterText text (*parameter);
        ranges.add (parameter->isAutomatable() ? text.rangeText() : juce::String());
        notes.add (parameter->isAutomatable() ? "default " + text.defaultText() : "read-only meter");
    }

    const auto widthOf = [] (const juce::StringArray& column) {
        int width = 0;
        for (const auto& s : column)
            width = juce::jmax (width, s.length());
        return width + 2;
    };
    const auto idWidth = widthOf (ids), nameWidth = widthOf (names), rangeWidth = widthOf (ranges);

    juce::String table;
    for (int i = 0; i < ids.size(); ++i)
        table << "  " << ids[i].paddedRight (' ', idWidth) << names[i].paddedRight (' ', nameWidth)
              << ranges[i].paddedRight (' ', rangeWidth) << notes[i] << "\n";
    return table;
}

std::vector<UsedValue> valuesOf (ProcessorBase& processor)
{
    std::vector<UsedValue> used;
    for (auto* p : processor.getParameters())
        if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p); parameter != nullptr && parameter->isAutomatable())
        {
            const auto value = processor.parameters.getRawParameterValue (parameter->getParameterID())->load();
            used.push_back ({ parameter->getParameterID(), value, ParameterText (*parameter).show (value) });
        }
    return used;
}

juce::String describePresets (const RegisteredPlugin& plugin)
{
    const auto& presets = factoryPresets (plugin.identity.name);
    int width = 0;
    for (const auto& preset : presets)
        width = juce::jmax (width, juce::String (preset.name).length() + 2);

    juce::String text;
    if (! presets.empty())
        text << "  presets (--preset NAME):\n";
    for (const auto& preset : presets)
        text << "    " << juce::String (preset.name).paddedRight (' ', width) << preset.description << "\n";
    return text;
}

juce::Result readStateFile (const RegisteredPlugin& plugin, const juce::File& file, juce::MemoryBlock& result)
{
    const auto& path = file.getFullPathName();
    if (! file.existsAsFile())
        return juce::Result::fail ("cannot read the state file " + path + ": no such file");
    if (file.getSize() > largestStateFile)
        return juce::Result::fail (path + " is too large to be a saved state");
    result.reset();
    if (! file.loadFileAsData (result))
        return juce::Result::fail ("cannot read the state file " + path);

    // A state block is one parameter tree whose type is the plug-in's name.
    const juce::String expected (plugin.identity.name);
    const auto tree = readSavedState (result.getData(), result.getSize());
    const auto type = tree.getType().toString();
    if (! tree.isValid() || type != expected)
    {
        const auto* other = tree.isValid() ? findPlugin (type) : nullptr;
        // clang-format off
        return juce::Result::fail (path + (other != nullptr ? " is a saved state of " + juce::String (other->identity.name) + ", not of "
                                                             : juce::String (" is not a saved state of ")) + expected);
        // clang-format on
    }
    return juce::Result::ok();
}

juce::Result writeStateFile (ProcessorBase& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    OutputFile output (file);
    if (auto opened = output.open(); opened.failed())
        return opened;
    if (! output.stream().write (state.getData(), state.getSize()))
        return juce::Result::fail ("cannot write " + file.getFullPathName());
    return output.commit();
}

juce::Result PluginSettings::create (const RegisteredPlugin& plugin, const juce::StringArray& assignments,
                                     const juce::File& stateFile, PluginSettings& result)
{
    result = {};
    if (stateFile != juce::File())
        if (auto read = readStateFile (plugin, stateFile, result.state); read.failed())
            return read;

    const auto probe = plugin.create();
    const juce::String name (plugin.identity.name);
    const auto listing = "\n" + name + " has these parameters:\n" + describeParameters (*probe);

    for (const auto& assignment : assignments)
    {
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! assignment.containsChar ('=') || id.isEmpty())
            return juce::Result::fail ("--set takes id=value, not '" + assignment + "'" + listing);

        auto* parameter = findParameter (*probe, id);
        if (parameter == nullptr)
            return juce::Result::fail (name + " has no parameter '" + id + "'" + listing);
        if (! parameter->isAutomatable())
            return juce::Result::fail ("'" + id + "' is a meter that " + name + " writes; it cannot be set" + listing);

        const ParameterText units (*parameter);
        TypedValue value;
        if (auto parsed = units.parse (text, value); parsed.failed())
            return juce::Result::fail (parsed.getErrorMessage() + listing);

        // What the editor does with a typed value: the plain value goes to
        // the parameter in its normalised form, which puts it on the grid.
        ParameterValue set { parameter->getParameterID(), static_cast<float> (value.plain), 0.0f, 0.0f, {}, {} };
        set.normalised = parameter->convertTo0to1 (set.requested);
        set.applied = parameter->convertFrom0to1 (set.normalised);
        set.requestedText = units.show (value.plain, value.unit);
        set.appliedText = units.show (set.applied, value.unit);
        result.values.push_back (set);
    }

    return juce::Result::ok();
}

void PluginSettings::applyTo (ProcessorBase& processor) const
{
    if (state.getSize() > 0)
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto& value : values)
        if (auto* parameter = findParameter (processor, value.id))
            parameter->setValueNotifyingHost (value.normalised);
}
} // namespace kellwyn::render

// kellwyn_preset_files: writes one plug-in's factory presets as VST3 preset
// files, from the suite's preset table. The build runs it (see
// cmake/KellwynPlugin.cmake). Every file carries the state block the plug-in
// saves with the preset's values, so it loads as a preset a host saved itself.
// (The LV2 bundle carries its presets itself: kellwyn_lv2_bundle.)
//
//   kellwyn_preset_files PLUGIN VST3_FOLDER MAKER_CODE
//
// writes VST3_FOLDER/<Preset>.vstpreset. A file whose contents are unchanged
// is not written again, so nothing that depends on it is rebuilt.
#include "kit/Registry.h"
#include "presets/Presets.h"
#include "tools/WriteIfChanged.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
using kellwyn::writeIfChanged;

// VST3 -----------------------------------------------------------------------
// A .vstpreset file: a header naming the plug-in's component class, the
// chunks, and a list of where each chunk lies. Integers are little-endian.
// The component state is the plug-in's state block, as the component saves it.

/** The framework's VST3 component class id, as the preset file spells it. */
juce::String componentClassId (const char* makerCode, const char* pluginCode)
{
    const auto code = [] (const char* chars) {
        return juce::String::toHexString (static_cast<int> (juce::ByteOrder::bigEndianInt (chars))).paddedLeft ('0', 8);
    };
    return ("ABCDEF019182FAEB" + code (makerCode) + code (pluginCode)).toUpperCase();
}

juce::MemoryBlock vst3Preset (const juce::String& classId, const juce::MemoryBlock& componentState, const juce::String& pluginName)
{
    // clang-format off
    const auto metaInfo = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n"
                          "\t<Attr id=\"MediaType\" value=\"VstPreset\" type=\"string\" flags=\"writeProtected\"/>\n"
                          "\t<Attr id=\"PlugInName\" value=\"" + pluginName + "\" type=\"string\" flags=\"writeProtected\"/>\n"
                          "</MetaInfo>\n";
    // clang-format on
    const juce::MemoryBlock info (metaInfo.toRawUTF8(), metaInfo.getNumBytesAsUTF8());

    struct Chunk
    {
        const char* id;
        const juce::MemoryBlock& data;
    };
    const Chunk chunks[] { { "Comp", componentState }, { "Info", info } };
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;

    juce::int64 listOffset = headerSize;
    for (const auto& chunk : chunks)
        listOffset += static_cast<juce::int64> (chunk.data.getSize());

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1); // format version
    out.write (classId.toRawUTF8(), 32);
    out.writeInt64 (listOffset);
    for (const auto& chunk : chunks)
        out << chunk.data;

    out.write ("List", 4);
    out.writeInt (static_cast<int> (std::size (chunks)));
    juce::int64 offset = headerSize;
    for (const auto& chunk : chunks)
    {
        out.write (chunk.id, 4);
        out.writeInt64 (offset);
        out.writeInt64 (static_cast<juce::int64> (chunk.data.getSize()));
        offset += static_cast<juce::int64> (chunk.data.getSize());
    }
    return out.getMemoryBlock();
}

bool writeVst3Presets (const kellwyn::RegisteredPlugin& plugin, const juce::File& folder, const char* makerCode)
{
    const auto& presets = kellwyn::factoryPresets (plugin.identity.name);

    // A preset renamed or removed from the table leaves no file behind.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.vstpreset"))
    {
        const auto name = entry.getFile().getFileNameWithoutExtension();
        if (std::none_of (presets.begin(), presets.end(), [&] (const auto& p) { return name == p.name; }))
            entry.getFile().deleteFile();
    }

    const auto classId = componentClassId (makerCode, plugin.identity.code);
    for (const auto& preset : presets)
        if (! writeIfChanged (folder.getChildFile (juce::String (preset.name) + ".vstpreset"),
                              vst3Preset (classId, kellwyn::presetState (*plugin.create(), preset), plugin.identity.name)))
            return false;
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s PLUGIN VST3_FOLDER MAKER_CODE\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto* plugin = kellwyn::findPlugin (argv[1]);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s: no plug-in named %s in this build\n", argv[0], argv[1]);
        return 2;
    }

    const auto vst3Folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    if (! vst3Folder.createDirectory() || ! writeVst3Presets (*plugin, vst3Folder, argv[3]))
    {
        std::fprintf (stderr, "%s: cannot write the preset files of %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

// kellwyn_preset_files: writes one plug-in's factory presets in each format's
// own file, from the suite's preset table. The build runs it (see
// cmake/KellwynPlugin.cmake). Every file carries the state block the plug-in
// saves with the preset's values, so it loads as a preset a host saved itself.
//
//   kellwyn_preset_files PLUGIN LV2_FOLDER LV2_URI VST3_FOLDER MAKER_CODE
//
// writes LV2_FOLDER/presets.ttl, with LV2_FOLDER/manifest.ttl, the part of the
// bundle's manifest that lists them, and VST3_FOLDER/<Preset>.vstpreset.
// A file whose contents are unchanged is not written again, so nothing that
// depends on it is rebuilt.
#include "kit/Registry.h"
#include "presets/Presets.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& contents)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == contents)
        return true;
    return file.getParentDirectory().createDirectory() && file.replaceWithData (contents.getData(), contents.getSize());
}

bool writeIfChanged (const juce::File& file, const juce::String& text)
{
    return writeIfChanged (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

/** A Turtle string literal. */
juce::String quoted (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** The part of a preset's URI after the plug-in's: its name in lower case, words joined by hyphens. */
juce::String slug (const juce::String& name)
{
    return name.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").trim().replace (" ", "-");
}

// LV2 ------------------------------------------------------------------------
// The framework's LV2 wrapper restores a state from the base64 text (the
// framework's own encoding) of the state block, stored under
// "<plug-in URI>:StateString", the key it saves the plug-in's state under.

juce::String stateTurtle (const juce::String& uri, const juce::MemoryBlock& state)
{
    return "\tstate:state [\n\t\t<" + uri + ":StateString> " + quoted (state.toBase64Encoding()) + "\n\t] .\n";
}

juce::String lv2Presets (const kellwyn::RegisteredPlugin& plugin, const juce::String& uri, juce::String& manifest)
{
    // clang-format off
    juce::String ttl = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                       "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                       "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                       "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                       "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n"
                       "\n"
                       "<" + uri + ":StateString>\n"
                       "\ta rdf:Property ;\n"
                       "\trdfs:label \"State\" ;\n"
                       "\trdfs:comment \"The plug-in's saved state, in base64 text.\" ;\n"
                       "\trdfs:range xsd:string .\n";
    // clang-format on

    // The framework lists one "Default" preset per program, which only selects
    // the program and so changes nothing. Here it carries the state of a new
    // instance: loading it sets every parameter to its default.
    const auto probe = plugin.create();
    const auto defaults = kellwyn::defaultState (*plugin.create());
    for (int program = 0; program < probe->getNumPrograms(); ++program)
        ttl << "\n<" << uri << ":preset" << (program + 1) << ">\n"
            << stateTurtle (uri, defaults);

    manifest = "\n# Factory presets, described in presets.ttl.\n";
    for (const auto& preset : kellwyn::factoryPresets (plugin.identity.name))
    {
        const auto presetUri = uri + "/presets/" + slug (preset.name);
        ttl << "\n<" << presetUri << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << uri << "> ;\n"
            << "\trdfs:label " << quoted (preset.name) << " ;\n"
            << "\trdfs:comment " << quoted (preset.description) << " ;\n"
            << stateTurtle (uri, kellwyn::presetState (*plugin.create(), preset));
        manifest << "\n<" << presetUri << ">\n"
                 << "\ta <http://lv2plug.in/ns/ext/presets#Preset> ;\n"
                 << "\t<http://lv2plug.in/ns/lv2core#appliesTo> <" << uri << "> ;\n"
                 << "\t<http://www.w3.org/2000/01/rdf-schema#seeAlso> <presets.ttl> .\n";
    }
    return ttl;
}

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
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: %s PLUGIN LV2_FOLDER LV2_URI VST3_FOLDER MAKER_CODE\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto* plugin = kellwyn::findPlugin (argv[1]);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s: no plug-in named %s in this build\n", argv[0], argv[1]);
        return 2;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto lv2Folder = cwd.getChildFile (argv[2]), vst3Folder = cwd.getChildFile (argv[4]);
    juce::String manifest;
    const auto presets = lv2Presets (*plugin, argv[3], manifest);
    const bool written = writeIfChanged (lv2Folder.getChildFile ("presets.ttl"), presets)
                         && writeIfChanged (lv2Folder.getChildFile ("manifest.ttl"), manifest)
                         && vst3Folder.createDirectory()
                         && writeVst3Presets (*plugin, vst3Folder, argv[5]);
    if (! written)
    {
        std::fprintf (stderr, "%s: cannot write the preset files of %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}

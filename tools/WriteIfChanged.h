#pragma once

// What the build's file writers (kellwyn_preset_files, kellwyn_lv2_bundle)
// share: a file whose contents are unchanged is not written again, so
// nothing that depends on it is rebuilt.
#include <juce_core/juce_core.h>

namespace kellwyn
{
inline bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& contents)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == contents)
        return true;
    return file.getParentDirectory().createDirectory() && file.replaceWithData (contents.getData(), contents.getSize());
}

inline bool writeIfChanged (const juce::File& file, const juce::String& text)
{
    return writeIfChanged (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
} // namespace kellwyn

#include "FuzzTargets.h"

#include <cstdlib>
#include <stdexcept>

namespace kellwyn::fuzz
{
const std::vector<FuzzTarget>& fuzzTargets()
{
    static const std::vector<FuzzTarget> targets { pluginState, renderFile, renderCommand };
    return targets;
}

const FuzzTarget* findFuzzTarget (const juce::String& name)
{
    for (const auto& target : fuzzTargets())
        if (name == target.name)
            return &target;
    return nullptr;
}

std::string dictionaryEntry (const std::string& word)
{
    static const char* const hex = "0123456789abcdef";
    std::string entry = "\"";
    for (const auto c : word)
    {
        const auto byte = static_cast<unsigned char> (c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\')
            entry += c;
        else
            entry += std::string ("\\x") + hex[byte >> 4] + hex[byte & 15];
    }
    return entry + "\"";
}

namespace
{
juce::File makeScratchFolder()
{
    const juce::File sharedMemory ("/dev/shm");
    const auto parent = sharedMemory.isDirectory() && sharedMemory.hasWriteAccess()
                            ? sharedMemory
                            : juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto path = parent.getChildFile ("kellwyn-fuzz-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot make a scratch folder for the fuzz targets");

    static juce::File folder;
    folder = juce::File (path);
    std::atexit ([] { folder.deleteRecursively(); });
    return folder;
}
} // namespace

juce::File scratchFolder()
{
    static const auto folder = makeScratchFolder();
    return folder;
}

void emptyScratchFolder()
{
    for (const auto& entry : juce::RangedDirectoryIterator (scratchFolder(), false, "*", juce::File::findFilesAndDirectories))
        entry.getFile().deleteRecursively();
}
} // namespace kellwyn::fuzz

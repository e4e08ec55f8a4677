#include "FuzzTargets.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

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
constexpr auto scratchPrefix = "kellwyn-fuzz-";

juce::File makeScratchFolder()
{
    const juce::File sharedMemory ("/dev/shm");
    const auto parent = sharedMemory.isDirectory() && sharedMemory.hasWriteAccess()
                            ? sharedMemory
                            : juce::File::getSpecialLocation (juce::File::tempDirectory);
    removeAbandonedScratchFolders (parent);
    const auto name = scratchPrefix + juce::String (static_cast<juce::int64> (::getpid())) + "-XXXXXX";
    auto path = parent.getChildFile (name).getFullPathName().toStdString();
    if (::mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot make a scratch folder for the fuzz targets");

    static juce::File folder;
    folder = juce::File (path);
    std::atexit ([] { folder.deleteRecursively(); });
    return folder;
}
} // namespace

void removeAbandonedScratchFolders (const juce::File& parent)
{
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, juce::String (scratchPrefix) + "*", juce::File::findDirectories))
    {
        // "kellwyn-fuzz-<process id>-<random>"
        const auto owner = entry.getFile().getFileName().fromFirstOccurrenceOf (scratchPrefix, false, false).upToFirstOccurrenceOf ("-", true, false);
        if (! owner.endsWithChar ('-') || ! owner.dropLastCharacters (1).containsOnly ("0123456789"))
            continue;
        const auto pid = static_cast<pid_t> (owner.getLargeIntValue());
        if (pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH)
            entry.getFile().deleteRecursively();
    }
}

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

#pragma once

#include <juce_core/juce_core.h>

namespace kellwyn::render
{
/** A file written under a hidden temporary name beside its final one and
    renamed over it only when complete. A failed or interrupted write never
    leaves a half-written file under the final name, and a file already there
    is replaced in one step or not at all. */
class OutputFile
{
public:
    explicit OutputFile (const juce::File& target);
    ~OutputFile(); // removes the temporary file unless committed

    /** Creates the temporary file. */
    juce::Result open();

    /** The stream onto the temporary file (after open()). */
    juce::OutputStream& stream() noexcept { return *output; }
    /** A stream onto the same file for an owner that deletes it when done (an
        audio file writer); the file itself stays open here until commit(),
        which sees any write that failed. */
    std::unique_ptr<juce::OutputStream> lendStream();

    const juce::File& getTarget() const noexcept { return target; }
    const juce::File& getTemporaryFile() const noexcept { return temporary; }

    /** Flushes and closes the file, waits until it is on the disk, then
        renames it to the target; fails if any write failed. */
    juce::Result commit();

private:
    juce::File target, temporary;
    std::unique_ptr<juce::FileOutputStream> output;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (OutputFile)
};

/** Whether two paths name the same file on disk, through links, ".." or any
    other spelling: the same device and inode for files that exist; for a
    file not there yet, the same name in the same folder (by device and
    inode), where writing either path would make it. */
bool isSameFile (const juce::File&, const juce::File&);
} // namespace kellwyn::render

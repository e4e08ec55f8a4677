#include "OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <system_error>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kellwyn::render
{
namespace
{
/** A name no other output takes, of this process or another, at once: the
    process id and a count (files of several jobs may share a folder and a name). */
juce::String temporarySuffix()
{
    static std::atomic<juce::int64> count { 0 };
    return juce::String::toHexString (static_cast<juce::int64> (::getpid())) + "-" + juce::String::toHexString (count++);
}

/** The hidden name the target is written under until complete:
    ".NAME.partial-SUFFIX", with NAME cut at a character so that the whole
    fits in the longest file name the system takes. The suffix alone keeps
    it apart from every other temporary file. */
juce::String temporaryName (const juce::String& targetName)
{
    const auto suffix = ".partial-" + temporarySuffix();
    auto room = NAME_MAX - 1 - static_cast<int> (suffix.getNumBytesAsUTF8());
    juce::String kept;
    for (auto c = targetName.getCharPointer(); ! c.isEmpty(); ++c)
    {
        room -= static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (*c));
        if (room < 0)
            break;
        kept += *c;
    }
    return "." + kept + suffix;
}

/** A failed write with the system's reason for it. std::strerror may hand
    another rendering thread's message over a shared buffer; this does not. */
juce::Result writeFailure (const juce::File& target, int error)
{
    return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + juce::String (std::generic_category().message (error)));
}
} // namespace

OutputFile::OutputFile (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile.getSiblingFile (temporaryName (targetFile.getFileName())))
{
}

OutputFile::~OutputFile()
{
    output.reset();
    if (! committed)
        temporary.deleteFile();
}

juce::Result OutputFile::open()
{
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("the folder " + target.getParentDirectory().getFullPathName() + " does not exist");

    // Left behind by a process that was killed and whose id is in use again:
    // the stream would append to it.
    temporary.deleteFile();
    output = std::make_unique<juce::FileOutputStream> (temporary);
    if (output->failedToOpen())
        return juce::Result::fail ("cannot write into " + target.getParentDirectory().getFullPathName() + ": "
                                   + output->getStatus().getErrorMessage());
    return juce::Result::ok();
}

namespace
{
class LentStream : public juce::OutputStream
{
public:
    explicit LentStream (juce::OutputStream& s) : stream (s) {}

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return stream.write (data, numBytes); }

private:
    juce::OutputStream& stream;
};

bool syncToDisk (const juce::File& file)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const auto synced = ::fsync (descriptor) == 0;
    ::close (descriptor);
    return synced;
}
} // namespace

std::unique_ptr<juce::OutputStream> OutputFile::lendStream()
{
    return std::make_unique<LentStream> (*output);
}

juce::Result OutputFile::commit()
{
    if (output == nullptr)
        return juce::Result::fail ("cannot write " + target.getFullPathName());

    output->flush();
    const auto status = output->getStatus();
    output.reset();
    if (status.failed())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + status.getErrorMessage());

    // The data reaches the disk before the name does: a crash just after the
    // rename leaves the whole file, not an empty one under the final name.
    if (! syncToDisk (temporary))
        return writeFailure (target, errno);

    // rename() replaces an existing target atomically.
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return writeFailure (target, errno);

    committed = true;
    return juce::Result::ok();
}

namespace
{
/** A file on disk: its device and inode, and for a file not there yet its
    name in the folder of that device and inode. */
using FileIdentity = std::tuple<dev_t, ino_t, juce::String>;

std::optional<FileIdentity> identityOf (const juce::File& file)
{
    struct stat status
    {
    };
    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
        return FileIdentity { status.st_dev, status.st_ino, {} };
    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &status) == 0)
        return FileIdentity { status.st_dev, status.st_ino, file.getFileName() };
    return std::nullopt;
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const auto first = identityOf (a), second = identityOf (b);
    return first.has_value() && second.has_value() ? *first == *second : a == b;
}
} // namespace kellwyn::render

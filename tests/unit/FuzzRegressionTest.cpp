// Every fuzz target takes its own seeds, and every input a fuzzer once found
// a fault with, kept under tests/fuzz/regressions/<target>/ (one file each,
// named after the fault), without a fault.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <unistd.h>

using kellwyn::fuzz::FuzzTarget;

namespace
{
std::string run (const FuzzTarget& target, const juce::MemoryBlock& bytes)
{
    return target.run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
}

class FuzzTargetInputs : public testing::TestWithParam<FuzzTarget>
{};

std::string targetName (const testing::TestParamInfo<FuzzTarget>& info)
{
    return info.param.name;
}
} // namespace

TEST_P (FuzzTargetInputs, SeedsPass)
{
    const auto seeds = GetParam().seeds();
    EXPECT_GE (seeds.size(), 2u);

    for (const auto& seed : seeds)
    {
        EXPECT_LE (seed.bytes.getSize(), GetParam().maximumLength) << seed.name;
        EXPECT_EQ (run (GetParam(), seed.bytes), "") << seed.name;
    }
}

TEST_P (FuzzTargetInputs, KeptFindingsPass)
{
    const auto folder = juce::File (KELLWYN_FUZZ_REGRESSIONS).getChildFile (GetParam().name);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (entry.getFile().loadFileAsData (bytes));
        EXPECT_EQ (run (GetParam(), bytes), "") << entry.getFile().getFileName();
    }
}

INSTANTIATE_TEST_SUITE_P (Fuzz, FuzzTargetInputs, testing::ValuesIn (kellwyn::fuzz::fuzzTargets()), targetName);

// A fuzzer aborted on a finding or killed on a hang never removes its scratch
// folder; the next one made removes those whose process is gone, and only those.
TEST (FuzzScratchFolders, ThoseOfProcessesThatEndedAreRemoved)
{
    const juce::TemporaryFile parentName;
    const auto parent = parentName.getFile();
    ASSERT_TRUE (parent.createDirectory());

    // No process has an id as high as the system's limit on them.
    const auto limit = juce::File ("/proc/sys/kernel/pid_max").loadFileAsString().trim();
    ASSERT_TRUE (limit.containsOnly ("0123456789") && limit.isNotEmpty());
    const auto ended = "kellwyn-fuzz-" + limit + "-AbC123";
    const auto running = "kellwyn-fuzz-" + juce::String (static_cast<juce::int64> (::getpid())) + "-dEf456";
    for (const auto* name : { ended.toRawUTF8(), running.toRawUTF8(), "kellwyn-fuzz-gHi789", "other-" })
        ASSERT_TRUE (parent.getChildFile (name).getChildFile ("input").create().wasOk()) << name;

    kellwyn::fuzz::removeAbandonedScratchFolders (parent);
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories))
        left.add (entry.getFile().getFileName());
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray (running, "kellwyn-fuzz-gHi789", "other-"));
    parent.deleteRecursively();
}

// Every fuzz target takes its own seeds, and every input a fuzzer once found
// a fault with, kept under tests/fuzz/regressions/<target>/ (one file each,
// named after the fault), without a fault.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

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

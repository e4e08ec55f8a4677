#include "kit/SavedState.h"

#include <gtest/gtest.h>

using kellwyn::readSavedState;

namespace
{
juce::MemoryBlock toBytes (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

juce::ValueTree readBlock (const juce::MemoryBlock& block)
{
    return readSavedState (block.getData(), block.getSize());
}

/** A tree holding a value of every kind the stream form knows. */
juce::ValueTree everyKindOfValue()
{
    juce::MemoryBlock binary;
    binary.append ("\0\1\2", 3);
    juce::Array<juce::var> inner { 1, "two" };
    juce::Array<juce::var> outer { juce::var (inner), 3.5, juce::var() };

    juce::ValueTree tree ("Zanthe");
    tree.setProperty ("int", 42, nullptr)
        .setProperty ("negative", -7, nullptr)
        .setProperty ("int64", juce::int64 (1) << 40, nullptr)
        .setProperty ("yes", true, nullptr)
        .setProperty ("no", false, nullptr)
        .setProperty ("double", 0.707106769, nullptr)
        .setProperty ("text", juce::String (juce::CharPointer_UTF8 ("gr\xc3\xbc\xc3\x9f")), nullptr)
        .setProperty ("empty", "", nullptr)
        .setProperty ("binary", binary, nullptr)
        .setProperty ("array", outer, nullptr)
        .setProperty ("void", {}, nullptr);

    juce::ValueTree child ("PARAM");
    child.setProperty ("id", "trim", nullptr).setProperty ("value", 2.0, nullptr);
    child.appendChild (juce::ValueTree ("pluginScale"), nullptr);
    tree.appendChild (child, nullptr);
    tree.appendChild (juce::ValueTree ("PARAM"), nullptr);
    return tree;
}

juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto v : values)
    {
        const auto byte = static_cast<char> (v);
        block.append (&byte, 1);
    }
    return block;
}
} // namespace

TEST (SavedStateReader, ReadsEveryTreeTheFrameworkWritesAsTheFrameworkDoes)
{
    const auto tree = everyKindOfValue();
    const auto block = toBytes (tree);
    const auto read = readSavedState (block.getData(), block.getSize());

    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.isEquivalentTo (tree));
    EXPECT_TRUE (read.isEquivalentTo (juce::ValueTree::readFromData (block.getData(), block.getSize())));

    // Bytes after the tree, as some hosts leave them, are ignored.
    auto padded = block;
    padded.append ("\0\0\0\0", 4);
    EXPECT_TRUE (readBlock (padded).isEquivalentTo (tree));
}

TEST (SavedStateReader, ABlockCutShortAnywhereIsNotRead)
{
    const auto block = toBytes (everyKindOfValue());

    for (size_t length = 0; length < block.getSize(); ++length)
        EXPECT_FALSE (readSavedState (block.getData(), length).isValid()) << "cut after " << length << " of " << block.getSize();
}

struct HostileBlock
{
    const char* what;
    juce::MemoryBlock bytes;
};

class SavedStateReaderRefuses : public testing::TestWithParam<HostileBlock>
{};

TEST_P (SavedStateReaderRefuses, BlocksNoWriterProduces)
{
    EXPECT_FALSE (readBlock (GetParam().bytes).isValid()) << GetParam().what;
}

// 'Z' 0 is a one-letter root type; counts are compressed ints: a length byte
// (bit 7 the sign), then that many little-endian bytes, so 1 1 is a count of one.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Kit, SavedStateReaderRefuses, testing::Values (
    HostileBlock { "empty root type", bytes ({ 0, 0, 0 }) },
    HostileBlock { "two billion properties", bytes ({ 'Z', 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
    HostileBlock { "two billion children", bytes ({ 'Z', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
    HostileBlock { "count of -2^31", bytes ({ 'Z', 0, 0x84, 0, 0, 0, 0x80 }) },
    HostileBlock { "negative child count", bytes ({ 'Z', 0, 0, 0x81, 5 }) },
    HostileBlock { "count of five bytes", bytes ({ 'Z', 0, 5, 1, 0, 0, 0, 0, 0 }) },
    HostileBlock { "property without a name", bytes ({ 'Z', 0, 1, 1, 0, 0, 0 }) },
    HostileBlock { "child without a type", bytes ({ 'Z', 0, 0, 1, 1, 0, 0, 0 }) },
    HostileBlock { "unterminated type", bytes ({ 'Z', 'a' }) },
    HostileBlock { "binary value claiming 2 GB", bytes ({ 'Z', 0, 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 }) },
    HostileBlock { "array claiming two billion values", bytes ({ 'Z', 0, 1, 1, 'v', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 }) },
    HostileBlock { "double cut short", bytes ({ 'Z', 0, 1, 1, 'v', 0, 1, 9, 4, 0, 0, 0 }) },
    HostileBlock { "root type that is not UTF-8", bytes ({ 0xc0, 0x80, 0, 0, 0 }) },
    HostileBlock { "property name beginning with a continuation byte", bytes ({ 'Z', 0, 1, 1, 0x80, 'v', 0, 1, 1, 2, 0 }) },
    HostileBlock { "property name with an overlong zero", bytes ({ 'Z', 0, 1, 1, 'v', 0xc0, 0x80, 0, 1, 1, 2, 0 }) },
    HostileBlock { "text value that is not UTF-8", bytes ({ 'Z', 0, 1, 1, 'v', 0, 1, 4, 5, 0xff, 'a', 0, 0 }) }));
// clang-format on

TEST (SavedStateReader, NestingBeyondAnyStateIsNotRead)
{
    const auto nested = [] (int depth) {
        juce::ValueTree root ("Zanthe");
        auto leaf = root;
        for (int i = 0; i < depth; ++i)
        {
            juce::ValueTree child ("PARAM");
            leaf.appendChild (child, nullptr);
            leaf = child;
        }
        return toBytes (root);
    };

    EXPECT_TRUE (readBlock (nested (16)).isValid());
    EXPECT_FALSE (readBlock (nested (100)).isValid());

    // Deep enough to run the framework's recursive reader off the stack: no
    // properties, one child of type "PARAM", two hundred thousand times.
    std::string deep ("Zanthe", 7);
    for (int i = 0; i < 200000; ++i)
        deep.append ("\0\1\1PARAM", 9); // with the type's terminating zero
    EXPECT_FALSE (readSavedState (deep.data(), deep.size()).isValid());
}

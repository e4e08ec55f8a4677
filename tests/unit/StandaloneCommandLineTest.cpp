// What a Standalone program answers on its command line before its window
// opens: --help and --version end it at once, a wrong argument is refused.
#include "kit/StandaloneCommandLine.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
const kellwyn::ProgramDescription zanthe { "Zanthe", "1.3.1", "Kellwyn", "Trim with high-pass and low-pass filters" };

struct Answer
{
    std::optional<int> exitCode;
    std::string out, err;
};

Answer answer (const juce::StringArray& arguments)
{
    std::ostringstream out, err;
    const auto exitCode = kellwyn::answerStandaloneCommandLine (arguments, zanthe, out, err);
    return { exitCode, out.str(), err.str() };
}
} // namespace

TEST (StandaloneCommandLine, NoArgumentsOpensTheWindow)
{
    const auto a = answer ({});
    EXPECT_FALSE (a.exitCode.has_value());
    EXPECT_EQ (a.out, "");
    EXPECT_EQ (a.err, "");
}

TEST (StandaloneCommandLine, HelpAndVersionPrintAndEnd)
{
    const auto usage = kellwyn::standaloneUsage (zanthe).toStdString();
    for (const auto& [option, expected] : { std::pair<const char*, std::string> { "--help", usage },
                                            { "-h", usage },
                                            { "--version", "Zanthe 1.3.1\n" } })
    {
        SCOPED_TRACE (option);
        const auto a = answer ({ option });
        EXPECT_EQ (a.exitCode, 0);
        EXPECT_EQ (a.out, expected);
        EXPECT_EQ (a.err, "");
    }
}

TEST (StandaloneCommandLine, UsageNamesTheProgramItsVersionAndEachOption)
{
    const auto usage = kellwyn::standaloneUsage (zanthe);
    EXPECT_TRUE (usage.startsWith ("usage: Zanthe [--help | --version]\n"));
    EXPECT_TRUE (usage.contains ("Zanthe 1.3.1 by Kellwyn. Trim with high-pass and low-pass filters.\n"));
    EXPECT_TRUE (usage.contains ("\n  -h, --help  "));
    EXPECT_TRUE (usage.contains ("\n  --version   "));
}

TEST (StandaloneCommandLine, AnythingElseIsRefusedWithTheUsage)
{
    for (const auto& [arguments, named] : { std::pair<juce::StringArray, std::string> { { "--verbose" }, "--verbose" },
                                            { { "song.wav" }, "song.wav" },
                                            { { "--help", "extra" }, "extra" },
                                            { { "--version", "--help" }, "--help" },
                                            { { "-x", "--help" }, "-x" } })
    {
        SCOPED_TRACE (named);
        const auto a = answer (arguments);
        EXPECT_EQ (a.exitCode, 2);
        EXPECT_EQ (a.out, "");
        EXPECT_EQ (a.err, "Zanthe: unexpected argument " + named + "\n" + kellwyn::standaloneUsage (zanthe).toStdString());
    }
}

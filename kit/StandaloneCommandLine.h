#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <ostream>

namespace kellwyn
{
/** What a Standalone program says about itself. */
struct ProgramDescription
{
    juce::String name;    // the program's name, as typed: "Zanthe"
    juce::String version; // "1.3.1"
    juce::String maker;   // "Kellwyn"
    juce::String summary; // "Trim with high-pass and low-pass filters"
};

/** The text --help prints: the usage line, what the program does, and its
    options, one to a line (the manual page is made from it). */
juce::String standaloneUsage (const ProgramDescription&);

/** Answers the command line before the program opens its window. With no
    arguments nothing is returned and the window opens; --help and --version
    print to `out` and give exit code 0; anything else is refused on `err`
    with the usage, exit code 2. */
std::optional<int> answerStandaloneCommandLine (const juce::StringArray& arguments, const ProgramDescription&,
                                                std::ostream& out, std::ostream& err);
} // namespace kellwyn

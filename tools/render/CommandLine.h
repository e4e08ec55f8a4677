#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kellwyn::render
{
/** Where the command line's messages go. */
class Console
{
public:
    virtual ~Console() = default;

    /** What was rendered (standard output). */
    virtual void printResult (const juce::String& text) = 0;
    /** Errors, warnings and notes (standard error). */
    virtual void printError (const juce::String& text) = 0;

    /** Whether a progress bar may be drawn: only on a terminal. */
    virtual bool showsProgress() const = 0;
    /** Redraws the progress line; an empty text clears it. */
    virtual void drawProgress (const juce::String& line) = 0;
};

namespace exitCode
{
inline constexpr int ok = 0;
inline constexpr int fileFailed = 1;    // some files were not rendered; the others were
inline constexpr int usage = 2;         // nothing was rendered: the command line is wrong
inline constexpr int interrupted = 130; // stopped by a signal; the file in progress was not written
} // namespace exitCode

/** The program's arguments (argv[1] on) as text. Fails on the first one
    that is not UTF-8, such as a file name in another encoding: text that is
    not UTF-8 would be read past its end. */
juce::Result argumentsAsText (int argc, const char* const* argv, juce::StringArray& arguments);

/** kellwyn-render's command line, arguments without the program name:
    PLUGIN [options] IN... -o OUT_OR_DIR. Renders each input in turn; a file
    that fails is reported and the others are still rendered. Returns the
    exit code. `interrupted` stops the run between two blocks. */
int runCommandLine (const juce::StringArray& arguments, Console&, const std::atomic<bool>& interrupted);

juce::String usageText();
} // namespace kellwyn::render

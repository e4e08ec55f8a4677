// kellwyn-render: runs audio files through a plug-in of the suite without a
// host. The work is done by the kellwyn_renderer library; this only wires it
// to the terminal and to Ctrl+C.
#include "CommandLine.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{
std::atomic<bool> interrupted { false };

/** The first signal stops the run cleanly; a second one ends it at once. */
void stopSoon (int signalNumber)
{
    interrupted.store (true);
    std::signal (signalNumber, SIG_DFL);
}

class TerminalConsole : public kellwyn::render::Console
{
public:
    void printResult (const juce::String& text) override
    {
        std::fputs ((text + "\n").toRawUTF8(), stdout);
        std::fflush (stdout);
    }

    void printError (const juce::String& text) override
    {
        std::fputs ((text + "\n").toRawUTF8(), stderr);
    }

    bool showsProgress() const override { return terminal; }

    void drawProgress (const juce::String& line) override
    {
        // Carriage return and erase-line: the bar redraws itself in place.
        std::fputs (("\r\033[K" + line).toRawUTF8(), stderr);
        std::fflush (stderr);
    }

private:
    const bool terminal = ::isatty (STDERR_FILENO) != 0;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // A stopped run finishes the block in hand, removes its partial file and exits.
    std::signal (SIGINT, stopSoon);
    std::signal (SIGTERM, stopSoon);
    std::signal (SIGHUP, stopSoon);

    TerminalConsole console;
    juce::StringArray arguments;
    if (auto read = kellwyn::render::argumentsAsText (argc, argv, arguments); read.failed())
    {
        console.printError ("kellwyn-render: " + read.getErrorMessage());
        return kellwyn::render::exitCode::usage;
    }

    return kellwyn::render::runCommandLine (arguments, console, interrupted);
}

#pragma once

#include "tools/render/CommandLine.h"

#include <functional>

namespace kellwyn::test
{
/** kellwyn-render's console for the tests: what it prints, kept. */
class CapturedConsole : public render::Console
{
public:
    void printResult (const juce::String& text) override
    {
        out << text << "\n";
        if (onResult)
            onResult();
    }
    void printError (const juce::String& text) override { err << text << "\n"; }
    bool showsProgress() const override { return false; }
    void drawProgress (const juce::String& line) override { progress.add (line); }

    juce::String out, err;
    juce::StringArray progress;
    std::function<void()> onResult; // called after each result is printed
};
} // namespace kellwyn::test

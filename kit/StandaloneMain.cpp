// The entry point of every Standalone program, compiled with each one (the
// framework's Standalone client supplies the application). It answers --help
// and --version before the framework starts, so that neither needs a display
// nor opens a window, and then runs the application: its window, the audio
// device and the state kept between runs.
#include "kit/StandaloneCommandLine.h"

#include <juce_events/juce_events.h>

#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const kellwyn::ProgramDescription program { KELLWYN_PROGRAM_NAME, JucePlugin_VersionString, JucePlugin_Manufacturer,
                                                JucePlugin_Desc };
    if (const auto exitCode = kellwyn::answerStandaloneCommandLine (arguments, program, std::cout, std::cerr))
        return *exitCode;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}

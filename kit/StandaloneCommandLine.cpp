#include "StandaloneCommandLine.h"

namespace kellwyn
{
juce::String standaloneUsage (const ProgramDescription& program)
{
    // clang-format off
    return "usage: " + program.name + " [--help | --version]\n"
           + program.name + " " + program.version + " by " + program.maker + ". " + program.summary + ".\n"
           "Runs the plug-in as a program of its own: its window plays the audio input\n"
           "through the plug-in to the audio output. The Options button sets up the audio\n"
           "device, saves the plug-in's state to a file, loads it again, and resets it.\n"
           "The audio input stays muted until it is unmuted there, so that a microphone\n"
           "near the speakers does not feed back. The device and the state are kept from\n"
           "one run to the next.\n"
           "  -h, --help  show this\n"
           "  --version   print the version\n";
    // clang-format on
}

std::optional<int> answerStandaloneCommandLine (const juce::StringArray& arguments, const ProgramDescription& program,
                                                std::ostream& out, std::ostream& err)
{
    if (arguments.isEmpty())
        return std::nullopt;

    const auto& option = arguments[0];
    if (arguments.size() == 1 && (option == "--help" || option == "-h"))
    {
        out << standaloneUsage (program);
        return 0;
    }
    if (arguments.size() == 1 && option == "--version")
    {
        out << program.name << " " << program.version << "\n";
        return 0;
    }

    const juce::StringArray known { "-h", "--help", "--version" };
    const auto& unexpected = known.contains (option) ? arguments[1] : option;
    err << program.name << ": unexpected argument " << unexpected << "\n"
        << standaloneUsage (program);
    return 2;
}
} // namespace kellwyn

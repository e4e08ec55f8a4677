#include "CommandLine.h"

#include "FileRenderer.h"
#include "OutputFile.h"

#include <cmath>
#include <cstdlib>

namespace kellwyn::render
{
namespace
{
constexpr int largestBlockSize = 65536;
constexpr int lowestRate = 8000, highestRate = 384000;

struct Arguments
{
    juce::String plugin;
    juce::StringArray assignments;
    juce::String stateFile, saveStateFile, output;
    juce::StringArray inputs;
    RenderOptions options;
    bool quiet = false, list = false, help = false;
};

bool parseNumber (const juce::String& text, double& value)
{
    const auto utf8 = text.trim().toStdString();
    char* end = nullptr;
    value = std::strtod (utf8.c_str(), &end);
    return ! utf8.empty() && end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

juce::Result parseArguments (const juce::StringArray& args, Arguments& a)
{
    const juce::StringArray takesValue { "--set", "--state", "--save-state", "--rate", "--block", "--bits", "--tone", "-o", "--output" };
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        const bool isOption = ! optionsEnded && arg.startsWith ("-") && arg != "-";
        if (! isOption)
        {
            if (a.plugin.isEmpty() && ! a.list)
                a.plugin = arg;
            else
                a.inputs.add (arg);
            continue;
        }

        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }

        juce::String value;
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            value = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
            if (! takesValue.contains (arg))
                return juce::Result::fail (arg + " takes no value");
        }
        else if (takesValue.contains (arg))
        {
            if (i + 1 >= args.size())
                return juce::Result::fail (arg + " needs a value");
            value = args[++i];
        }

        double number = 0;
        if (arg == "--set")                     a.assignments.add (value);
        else if (arg == "--state")              a.stateFile = value;
        else if (arg == "--save-state")         a.saveStateFile = value;
        else if (arg == "-o" || arg == "--output") a.output = value;
        else if (arg == "--double")             a.options.useDouble = true;
        else if (arg == "--tail")               a.options.appendTail = true;
        else if (arg == "-q" || arg == "--quiet") a.quiet = true;
        else if (arg == "--list")               a.list = true;
        else if (arg == "-h" || arg == "--help") a.help = true;
        else if (arg == "--block")
        {
            if (! parseNumber (value, number) || number != std::floor (number) || number < 1 || number > largestBlockSize)
                return juce::Result::fail ("--block takes a whole number of samples from 1 to " + juce::String (largestBlockSize) + ", not '" + value + "'");
            a.options.blockSize = static_cast<int> (number);
        }
        else if (arg == "--rate")
        {
            if (! parseNumber (value, number) || number != std::floor (number) || number < lowestRate || number > highestRate)
                return juce::Result::fail ("--rate takes a sample rate in whole Hz from " + juce::String (lowestRate) + " to "
                                           + juce::String (highestRate) + ", not '" + value + "'");
            a.options.sampleRate = static_cast<int> (number);
        }
        else if (arg == "--tone")
        {
            if (! parseNumber (value, number) || number <= 0)
                return juce::Result::fail ("--tone takes a frequency in Hz, not '" + value + "'");
            a.options.toneFrequencies.push_back (number);
        }
        else if (arg == "--bits")
        {
            if (value == "float")
                a.options.encoding = SampleEncoding { 32, true };
            else if (value == "16" || value == "24")
                a.options.encoding = SampleEncoding { value.getIntValue(), false };
            else
                return juce::Result::fail ("--bits takes 16, 24 or float, not '" + value + "'");
        }
        else
            return juce::Result::fail ("unknown option " + arg);
    }

    return juce::Result::ok();
}

juce::String pluginNames()
{
    juce::StringArray names;
    for (const auto& plugin : suite())
        names.add (plugin.identity.name);
    return names.joinIntoString (", ");
}

juce::String listing()
{
    juce::String text;
    for (const auto& plugin : suite())
    {
        const auto processor = plugin.create();
        text << plugin.identity.name << " " << plugin.identity.version << " (takes "
             << acceptedChannelCounts (*processor) << " channels)\n" << describeParameters (*processor);
    }
    return text;
}

juce::String seconds (double value)
{
    return juce::String (value, value < 10.0 ? 2 : 1) + " s";
}

/** Draws at most ten times a second, and only once a file has taken a
    moment: short files render without a bar flickering past. */
class ProgressBar
{
public:
    ProgressBar (Console& c, juce::String name) : console (c), fileName (std::move (name)) {}

    ~ProgressBar()
    {
        if (drawn)
            console.drawProgress ({});
    }

    void show (double fraction)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (! console.showsProgress() || now - started < 250.0 || now - lastDrawn < 100.0)
            return;

        constexpr int width = 30;
        const auto filled = juce::jlimit (0, width, static_cast<int> (fraction * width));
        console.drawProgress ("[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled)
                              + "] " + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  " + fileName);
        lastDrawn = now;
        drawn = true;
    }

private:
    Console& console;
    juce::String fileName;
    double started = juce::Time::getMillisecondCounterHiRes(), lastDrawn = 0;
    bool drawn = false;
};

struct Job
{
    juce::String inputName, outputName;   // as typed
    juce::File input, output;
    juce::String refusal;                 // why it is not rendered, when it is not
};

/** Where each input goes. Nothing is written over an input file, and no
    two inputs are written to the same output. */
std::vector<Job> planJobs (const Arguments& a, const juce::File& outputPath, bool intoFolder)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::vector<Job> jobs;
    for (const auto& name : a.inputs)
    {
        Job job { name, a.output, cwd.getChildFile (name), outputPath, {} };
        if (intoFolder)
        {
            job.output = outputPath.getChildFile (job.input.getFileName());
            job.outputName = a.output.trimCharactersAtEnd ("/") + "/" + job.input.getFileName();
        }
        jobs.push_back (job);
    }

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        for (const auto& other : jobs)
            if (isSameFile (jobs[i].output, other.input) || jobs[i].output == other.input)
                jobs[i].refusal = "not rendered: its output " + jobs[i].outputName + " is an input file";

        for (size_t earlier = 0; earlier < i && jobs[i].refusal.isEmpty(); ++earlier)
            if (jobs[earlier].output == jobs[i].output && jobs[earlier].refusal.isEmpty())
                jobs[i].refusal = "not rendered: " + jobs[i].outputName + " is already the output of " + jobs[earlier].inputName;
    }
    return jobs;
}
} // namespace

juce::String usageText()
{
    return "usage: kellwyn-render PLUGIN [options] IN... -o OUT\n"
           "       kellwyn-render PLUGIN [options] --save-state FILE\n"
           "       kellwyn-render --list\n"
           "Runs WAV, AIFF and FLAC files through a plug-in of the suite, sample for sample\n"
           "as a host plays them with the same settings and block size.\n"
           "  PLUGIN             a plug-in of this build, in any case: " + pluginNames() + "\n"
           "  -o, --output OUT   the output file, or a folder (needed for several inputs);\n"
           "                     an output file gets its type from its extension\n"
           "  --set ID=VALUE     set a parameter in its own units (repeatable; see --list)\n"
           "  --state FILE       start from a state block the plug-in saved (--set applies on top)\n"
           "  --save-state FILE  write the plug-in's state block after --state and --set\n"
           "  --block N          the host block size, 1 to 65536 samples (default 512)\n"
           "  --double           process in double precision\n"
           "  --bits B           output samples: 16, 24 or float (32-bit float, WAV only);\n"
           "                     by default the input's, or the nearest the output type holds\n"
           "  --rate HZ          the host's sample rate: the plug-in runs at it and the output\n"
           "                     has it; files at other rates are converted to it first\n"
           "                     (default: each file's own rate)\n"
           "  --tail             add the plug-in's tail after the end of the input\n"
           "  --tone HZ          also measure the level at this frequency (repeatable)\n"
           "  -q, --quiet        print errors only\n"
           "  --list             list the plug-ins with their parameters\n"
           "  -h, --help         show this\n";
}

int runCommandLine (const juce::StringArray& arguments, Console& console, const std::atomic<bool>& interrupted)
{
    const auto fail = [&console] (const juce::String& message)
    {
        console.printError ("kellwyn-render: " + message);
        return exitCode::usage;
    };

    Arguments a;
    if (auto parsed = parseArguments (arguments, a); parsed.failed())
        return fail (parsed.getErrorMessage() + "\n" + usageText());
    if (a.help)
    {
        console.printResult (usageText());
        return exitCode::ok;
    }
    if (a.list)
    {
        console.printResult (listing());
        return exitCode::ok;
    }
    if (a.plugin.isEmpty())
        return fail ("which plug-in? (" + pluginNames() + ")\n" + usageText());

    const auto* plugin = findPlugin (a.plugin);
    if (plugin == nullptr)
        return fail ("no plug-in named '" + a.plugin + "' in this build; there are " + pluginNames());

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    PluginSettings settings;
    if (auto created = PluginSettings::create (*plugin, a.assignments, a.stateFile.isEmpty() ? juce::File() : cwd.getChildFile (a.stateFile), settings);
        created.failed())
        return fail (created.getErrorMessage());

    if (a.inputs.isEmpty() && a.saveStateFile.isEmpty())
        return fail ("no input files\n" + usageText());
    if (! a.inputs.isEmpty() && a.output.isEmpty())
        return fail ("where to? -o names the output file or folder");

    // Check where everything goes before anything is written.
    AudioFiles files;
    const auto outputPath = cwd.getChildFile (a.output);
    const bool intoFolder = ! a.inputs.isEmpty() && (a.inputs.size() > 1 || outputPath.isDirectory() || a.output.endsWith ("/"));
    juce::AudioFormat* outputFormat = nullptr;
    if (intoFolder && ! outputPath.isDirectory())
        return fail ("the output folder " + a.output + " does not exist");
    if (! a.inputs.isEmpty() && ! intoFolder)
    {
        if (! outputPath.getParentDirectory().isDirectory())
            return fail ("the folder of " + a.output + " does not exist");
        outputFormat = files.formatForFileName (outputPath);
        if (outputFormat == nullptr)
            return fail (a.output + ": the output's extension gives its type: " + files.extensionList());
    }

    if (! a.quiet)
        for (const auto& value : settings.getValues())
            if (value.applied != value.requested)
                console.printError ("note: " + value.id + " takes steps; " + juce::String (value.requested) + " is applied as "
                                    + juce::String (value.applied));

    if (a.saveStateFile.isNotEmpty())
    {
        for (const auto& input : a.inputs)
            if (isSameFile (cwd.getChildFile (input), cwd.getChildFile (a.saveStateFile)))
                return fail ("--save-state " + a.saveStateFile + " would write over the input " + input);

        const auto processor = plugin->create();
        settings.applyTo (*processor);
        if (auto saved = writeStateFile (*processor, cwd.getChildFile (a.saveStateFile)); saved.failed())
            return fail (saved.getErrorMessage());
        if (! a.quiet)
            console.printResult ("saved the state of " + juce::String (plugin->identity.name) + " to " + a.saveStateFile);
    }

    FileRenderer renderer (*plugin, settings, a.options);
    int failures = 0;
    for (const auto& job : planJobs (a, outputPath, intoFolder))
    {
        if (job.refusal.isNotEmpty())
        {
            console.printError ("kellwyn-render: " + job.inputName + ": " + job.refusal);
            ++failures;
            continue;
        }

        RenderReport report;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::Result result = juce::Result::ok();
        {
            ProgressBar bar (console, job.input.getFileName());
            result = renderer.render (job.input, job.output, outputFormat, report,
                                      { [&bar] (double fraction) { bar.show (fraction); },
                                        [&interrupted] { return interrupted.load(); } });
        }
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        if (report.interrupted)
        {
            console.printError ("kellwyn-render: interrupted; " + job.outputName + " was not written");
            return exitCode::interrupted;
        }
        if (result.failed())
        {
            console.printError ("kellwyn-render: " + job.inputName + ": " + result.getErrorMessage());
            ++failures;
            continue;
        }

        if (! a.quiet)
        {
            const auto audioSeconds = double (report.outputSamples) / report.sampleRate;
            // Only a render that took a while says something about speed:
            // setting up and tearing down a plug-in takes a few milliseconds.
            juce::String speed;
            if (elapsed >= 0.5)
                speed = ", " + juce::String (juce::roundToInt (audioSeconds / elapsed)) + "x real time";
            console.printResult (juce::String (plugin->identity.name) + " " + plugin->identity.version + ": " + job.inputName
                                 + " -> " + job.outputName + " (" + seconds (audioSeconds) + speed + ")\n"
                                 + "  in:  " + report.inputText + "; " + report.inputLevels->describe() + "\n"
                                 + "  out: " + report.outputText + "; " + report.outputLevels->describe());
        }
        if (report.inputCutShort)
            console.printError ("warning: " + job.inputName + " holds less audio than its header says; the missing end was rendered as silence");
        if (report.limitedSamples > 0)
            console.printError ("warning: " + job.outputName + ": " + juce::String (report.limitedSamples)
                                + " samples went past full scale and were limited to it (a float WAV output keeps them)");
    }

    return failures > 0 ? exitCode::fileFailed : exitCode::ok;
}
} // namespace kellwyn::render

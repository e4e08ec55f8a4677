#include "CommandLine.h"

#include "Batch.h"
#include "BatchReport.h"
#include "OutputFile.h"
#include "presets/Presets.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace kellwyn::render
{
namespace
{
constexpr int largestBlockSize = 65536;
constexpr int lowestRate = 8000, highestRate = 384000;
constexpr int mostJobs = 256;

struct Arguments
{
    juce::String plugin;
    juce::StringArray assignments;
    juce::String stateFile, saveStateFile, preset, output, reportFile;
    juce::StringArray inputs;
    RenderOptions options;
    int jobs = 0; // 0: one per core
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
    const juce::StringArray takesValue { "--set", "--state", "--save-state", "--preset", "--rate", "--block", "--bits", "--tone", "--jobs", "-j", "--report", "-o", "--output" };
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
        if (arg == "--set")
            a.assignments.add (value);
        else if (arg == "--state")
            a.stateFile = value;
        else if (arg == "--save-state")
            a.saveStateFile = value;
        else if (arg == "--report")
            a.reportFile = value;
        else if (arg == "--preset")
            a.preset = value;
        else if (arg == "-o" || arg == "--output")
            a.output = value;
        else if (arg == "--double")
            a.options.useDouble = true;
        else if (arg == "--tail")
            a.options.appendTail = true;
        else if (arg == "-q" || arg == "--quiet")
            a.quiet = true;
        else if (arg == "--list")
            a.list = true;
        else if (arg == "-h" || arg == "--help")
            a.help = true;
        else if (arg == "--block")
        {
            if (! parseNumber (value, number) || number != std::floor (number) || number < 1 || number > largestBlockSize)
                return juce::Result::fail ("--block takes a whole number of samples from 1 to " + juce::String (largestBlockSize) + ", not '" + value + "'");
            a.options.blockSize = static_cast<int> (number);
        }
        else if (arg == "--jobs" || arg == "-j")
        {
            if (! parseNumber (value, number) || number != std::floor (number) || number < 1 || number > mostJobs)
                return juce::Result::fail (arg + " takes a whole number of files at once from 1 to " + juce::String (mostJobs) + ", not '" + value + "'");
            a.jobs = static_cast<int> (number);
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
    juce::String text = "Ranges and defaults as --set takes them: in the unit the editor shows (dB, kHz,\n"
                        "on or off), and in brackets as a bare number or in Hz.\n";
    for (const auto& plugin : suite())
    {
        const auto processor = plugin.create();
        text << plugin.identity.name << " " << plugin.identity.version << " (takes "
             << acceptedChannelCounts (*processor) << " channels)\n"
             << describeParameters (*processor)
             << describePresets (plugin);
    }
    return text;
}

juce::String seconds (double value)
{
    return juce::String (value, value < 10.0 ? 2 : 1) + " s";
}

/** Draws at most ten times a second, and only once the batch has taken a
    moment: short files render without a bar flickering past. */
class ProgressBar
{
public:
    explicit ProgressBar (Console& c) : console (c) {}

    ~ProgressBar()
    {
        if (drawn)
            console.drawProgress ({});
    }

    void show (double fraction, const juce::String& text)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (! console.showsProgress() || now - started < 250.0 || now - lastDrawn < 100.0)
            return;

        constexpr int width = 30;
        const auto filled = juce::jlimit (0, width, static_cast<int> (fraction * width));
        console.drawProgress ("[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled)
                              + "] " + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  " + text);
        lastDrawn = now;
        drawn = true;
    }

    /** Clears the bar before a line is printed; it is drawn again with the next step. */
    void clear()
    {
        if (drawn)
            console.drawProgress ({});
        lastDrawn = 0;
        drawn = false;
    }

private:
    Console& console;
    double started = juce::Time::getMillisecondCounterHiRes(), lastDrawn = 0;
    bool drawn = false;
};

/** Where each input goes. Nothing is written over an input file or the
    --state file, and no two inputs are written to the same output: such a
    file fails at once. */
std::vector<BatchFile> planBatch (const Arguments& a, const juce::File& cwd, const juce::File& outputPath, bool intoFolder)
{
    std::vector<BatchFile> batch;
    for (const auto& name : a.inputs)
    {
        BatchFile file;
        file.inputName = name;
        file.outputName = a.output;
        file.input = cwd.getChildFile (name);
        file.output = outputPath;
        if (intoFolder)
        {
            file.output = outputPath.getChildFile (file.input.getFileName());
            file.outputName = a.output.trimCharactersAtEnd ("/") + "/" + file.input.getFileName();
        }
        batch.push_back (file);
    }

    const auto refuse = [] (BatchFile& file, const juce::String& why) {
        file.outcome = BatchFile::Outcome::failed;
        file.error = why;
    };
    for (size_t i = 0; i < batch.size(); ++i)
    {
        auto& file = batch[i];
        for (const auto& other : batch)
            if (isSameFile (file.output, other.input))
                refuse (file, "not rendered: its output " + file.outputName + " is an input file");
        if (a.stateFile.isNotEmpty() && isSameFile (file.output, cwd.getChildFile (a.stateFile)))
            refuse (file, "not rendered: its output " + file.outputName + " is the --state file");

        for (size_t earlier = 0; earlier < i && file.outcome == BatchFile::Outcome::waiting; ++earlier)
            if (batch[earlier].outcome == BatchFile::Outcome::waiting && isSameFile (batch[earlier].output, file.output))
                refuse (file, "not rendered: " + file.outputName + " is already the output of " + batch[earlier].inputName);
    }
    return batch;
}

/** The report and the saved state are written beside the audio, never over
    an input, the --state file, an output or each other. */
juce::Result checkReportAndSavedState (const Arguments& a, const juce::File& cwd, const std::vector<BatchFile>& batch)
{
    struct Written
    {
        juce::String option;
        juce::File file;
    };
    std::vector<Written> written;
    if (a.reportFile.isNotEmpty())
        written.push_back ({ "--report " + a.reportFile, cwd.getChildFile (a.reportFile) });
    if (a.saveStateFile.isNotEmpty())
        written.push_back ({ "--save-state " + a.saveStateFile, cwd.getChildFile (a.saveStateFile) });

    for (const auto& [option, file] : written)
    {
        if (! file.getParentDirectory().isDirectory())
            return juce::Result::fail ("the folder of " + option + " does not exist");
        for (const auto& each : batch)
            if (isSameFile (each.input, file))
                return juce::Result::fail (option + " would write over the input " + each.inputName);
        if (a.stateFile.isNotEmpty() && isSameFile (cwd.getChildFile (a.stateFile), file))
            return juce::Result::fail (option + " would write over the --state file " + a.stateFile);
        for (const auto& each : batch)
            if (isSameFile (each.output, file))
                return juce::Result::fail (option + " is also the output of " + each.inputName);
    }
    if (written.size() == 2 && isSameFile (written[0].file, written[1].file))
        return juce::Result::fail (written[0].option + " is also the --save-state file");
    return juce::Result::ok();
}

/** What the command line prints for a rendered file. */
juce::String describeResult (const RegisteredPlugin& plugin, const BatchFile& file)
{
    const auto& report = file.report;
    const auto audioSeconds = double (report.outputSamples) / report.sampleRate;
    // Only a render that took a while says something about speed: setting
    // up and tearing down a plug-in takes a few milliseconds.
    juce::String speed;
    if (file.seconds >= 0.5)
        speed = ", " + juce::String (juce::roundToInt (audioSeconds / file.seconds)) + "x real time";
    return juce::String (plugin.identity.name) + " " + plugin.identity.version + ": " + file.inputName + " -> " + file.outputName
           + " (" + seconds (audioSeconds) + speed + ")\n"
           + "  in:  " + report.inputText + "; " + report.inputLevels->describe() + "\n"
           + "  out: " + report.outputText + "; " + report.outputLevels->describe();
}
} // namespace

juce::Result argumentsAsText (int argc, const char* const* argv, juce::StringArray& arguments)
{
    arguments.clear();
    for (int i = 1; i < argc; ++i)
    {
        const auto length = static_cast<int> (std::strlen (argv[i]));
        if (! juce::CharPointer_UTF8::isValidString (argv[i], length))
            return juce::Result::fail ("argument " + juce::String (i) + " is not UTF-8 text (a file name in another encoding?)");
        arguments.add (juce::String::fromUTF8 (argv[i], length));
    }
    return juce::Result::ok();
}

juce::String usageText()
{
    return "usage: kellwyn-render PLUGIN [options] IN... -o OUT\n"
           "       kellwyn-render PLUGIN [options] --save-state FILE\n"
           "       kellwyn-render --list\n"
           "Runs WAV, AIFF and FLAC files through a plug-in of the suite, sample for sample\n"
           "as a host plays them with the same settings and block size.\n"
           "  PLUGIN             a plug-in of this build, in any case: "
           + pluginNames() + "\n"
                             "  -o, --output OUT   the output file, or a folder (needed for several inputs);\n"
                             "                     an output file gets its type from its extension\n"
                             "  --set ID=VALUE     set a parameter (repeatable): in the unit its editor shows,\n"
                             "                     as trim=-3dB, highpasshz=80Hz, lowpasshz=12kHz, enablelow=on,\n"
                             "                     or as a bare number, the plain value the plug-in stores\n"
                             "                     (gains as linear factors, frequencies in kHz); see --list\n"
                             "  --state FILE       start from a state block the plug-in saved (--set applies on top)\n"
                             "  --preset NAME      start from one of the plug-in's factory presets (see --list)\n"
                             "  --save-state FILE  write the plug-in's state block after --state and --set\n"
                             "  --block N          the host block size, 1 to 65536 samples (default 512)\n"
                             "  --double           process in double precision\n"
                             "  --bits B           output samples: 16, 24 or float (32-bit float, WAV only);\n"
                             "                     by default the input's, or the nearest the output type holds\n"
                             "  --rate HZ          the host's sample rate: the plug-in runs at it and the output\n"
                             "                     has it; files at other rates are converted to it first\n"
                             "                     (default: each file's own rate)\n"
                             "  --tail             add the plug-in's tail after the end of the input\n"
                             "  -j, --jobs N       render up to N files at once, 1 to "
           + juce::String (mostJobs) + " (default: one per core)\n"
                                       "  --report FILE      also write a JSON report: for each input its output, rate,\n"
                                       "                     channels, length, peak and RMS per channel in and out, the\n"
                                       "                     plug-in and every parameter value used, or why it failed\n"
                                       "  --tone HZ          also measure the level at this frequency (repeatable)\n"
                                       "  -q, --quiet        print errors only\n"
                                       "  --list             list the plug-ins with their parameters, ranges, defaults and presets\n"
                                       "  -h, --help         show this\n";
}

int runCommandLine (const juce::StringArray& arguments, Console& console, const std::atomic<bool>& interrupted)
{
    const auto fail = [&console] (const juce::String& message) {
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

    if (a.preset.isNotEmpty() && a.stateFile.isNotEmpty())
        return fail ("--preset and --state both give the setting to start from; use one of them");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    PluginSettings settings;
    if (auto created = PluginSettings::create (*plugin, a.assignments, a.stateFile.isEmpty() ? juce::File() : cwd.getChildFile (a.stateFile), settings);
        created.failed())
        return fail (created.getErrorMessage());
    if (a.preset.isNotEmpty())
    {
        const auto* preset = findFactoryPreset (plugin->identity.name, a.preset);
        if (preset == nullptr)
            return fail (juce::String (plugin->identity.name) + " has no preset '" + a.preset + "'; its presets are:\n"
                         + describePresets (*plugin));
        settings.startFrom (presetState (*plugin->create(), *preset));
    }

    if (a.inputs.isEmpty() && a.saveStateFile.isEmpty())
        return fail ("no input files\n" + usageText());
    if (! a.inputs.isEmpty() && a.output.isEmpty())
        return fail ("where to? -o names the output file or folder");

    // Check where everything goes before anything is written.
    AudioFiles files;
    const auto outputPath = cwd.getChildFile (a.output);
    const bool intoFolder = ! a.inputs.isEmpty() && (a.inputs.size() > 1 || outputPath.isDirectory() || a.output.endsWith ("/"));
    if (intoFolder && ! outputPath.isDirectory())
        return fail ("the output folder " + a.output + " does not exist");
    if (! a.inputs.isEmpty() && ! intoFolder)
    {
        if (! outputPath.getParentDirectory().isDirectory())
            return fail ("the folder of " + a.output + " does not exist");
        if (files.formatForFileName (outputPath) == nullptr)
            return fail (a.output + ": the output's extension gives its type: " + files.extensionList());
    }

    auto batch = planBatch (a, cwd, outputPath, intoFolder);
    if (auto checked = checkReportAndSavedState (a, cwd, batch); checked.failed())
        return fail (checked.getErrorMessage());

    if (! a.quiet)
        for (const auto& value : settings.getValues())
            if (value.appliedText != value.requestedText)
                console.printError ("note: " + value.id + " takes steps; " + value.requestedText + " is applied as " + value.appliedText);

    // The values every file is rendered with, for the report; the state block to keep.
    std::vector<UsedValue> usedValues;
    {
        const auto processor = plugin->create();
        settings.applyTo (*processor);
        usedValues = valuesOf (*processor);

        if (a.saveStateFile.isNotEmpty())
        {
            if (auto saved = writeStateFile (*processor, cwd.getChildFile (a.saveStateFile)); saved.failed())
                return fail (saved.getErrorMessage());
            if (! a.quiet)
                console.printResult ("saved the state of " + juce::String (plugin->identity.name) + " to " + a.saveStateFile);
        }
    }

    int failures = 0;
    juce::StringArray unfinished;
    {
        ProgressBar bar (console);
        const auto numJobs = a.jobs > 0 ? a.jobs : availableCores();
        const auto total = static_cast<int> (batch.size());
        BatchObserver observer;
        observer.progress = [&] (double fraction, int filesDone, const juce::StringArray& inProgress) {
            const auto names = inProgress.joinIntoString (", ");
            bar.show (fraction, total > 1 ? juce::String (filesDone) + "/" + juce::String (total) + " files  " + names : names);
        };
        observer.finished = [&] (const BatchFile& file) {
            bar.clear();
            if (file.outcome == BatchFile::Outcome::interrupted)
            {
                unfinished.add (file.outputName);
                return;
            }
            if (file.outcome == BatchFile::Outcome::failed)
            {
                console.printError ("kellwyn-render: " + file.inputName + ": " + file.error);
                ++failures;
                return;
            }
            if (! a.quiet)
                console.printResult (describeResult (*plugin, file));
            if (file.report.inputCutShort)
                console.printError ("warning: " + file.inputName + " holds less audio than its header says; the audio it holds was rendered");
            if (file.report.markersLeftOut > 0)
                console.printError ("note: " + file.outputName + " keeps the first " + juce::String (mostAiffMarkers) + " markers; "
                                    + juce::String (file.report.markersLeftOut) + " more were left out");
            if (file.report.limitedSamples > 0)
                console.printError ("warning: " + file.outputName + ": " + juce::String (file.report.limitedSamples)
                                    + " samples went past full scale and were limited to it (a float WAV output keeps them)");
        };
        renderBatch (batch, *plugin, settings, a.options, ! intoFolder, numJobs, interrupted, observer);
    }

    if (a.reportFile.isNotEmpty())
        if (auto written = writeBatchReport (batchReport (*plugin, usedValues, batch), cwd.getChildFile (a.reportFile)); written.failed())
        {
            console.printError ("kellwyn-render: the report was not written: " + written.getErrorMessage());
            ++failures;
        }

    if (! unfinished.isEmpty())
    {
        console.printError ("kellwyn-render: interrupted; not written: " + unfinished.joinIntoString (", "));
        return exitCode::interrupted;
    }
    return failures > 0 ? exitCode::fileFailed : exitCode::ok;
}
} // namespace kellwyn::render

// kellwyn-render's command line and the state files it reads. The input is
// the arguments, one a line, up to a zero byte; what follows it is the file
// "given.state" in the folder the command runs in, beside two small audio
// files and a sub-folder. Whatever the arguments: the exit code is one the
// command documents, an error says something, a wrong command line writes
// nothing, no temporary file is left behind, and every file written is
// complete (an audio file that reads back, or a state block that reads).
#include "FuzzTargets.h"
#include "kit/Registry.h"
#include "kit/SavedState.h"
#include "support/StrictJson.h"
#include "support/TestAudioFiles.h"
#include "tools/render/AudioFiles.h"
#include "tools/render/CommandLine.h"

#include <map>
#include <optional>

namespace kellwyn::fuzz
{
namespace
{
class CapturedConsole : public render::Console
{
public:
    void printResult (const juce::String& text) override { out << text; }
    void printError (const juce::String& text) override { err << text; }
    bool showsProgress() const override { return false; }
    void drawProgress (const juce::String&) override {}

    juce::String out, err;
};

/** The audio files the command finds beside given.state: a stereo WAV and
    a mono FLAC at another rate, made once. */
const std::map<juce::String, juce::MemoryBlock>& fixtureFiles()
{
    static const auto files = [] {
        std::map<juce::String, juce::MemoryBlock> made;
        test::TemporaryFolder folder;
        const std::pair<const char*, test::AudioFileContents> kinds[] = {
            { "take.wav", test::makeSignal (2, 480, 24, false, 48000.0) },
            { "voice.flac", test::makeSignal (1, 441, 16, false, 44100.0) },
        };
        for (const auto& [name, contents] : kinds)
        {
            test::writeAudioFile (folder[name], contents);
            folder[name].loadFileAsData (made[name]);
        }
        return made;
    }();
    return files;
}

/** Paths that stay inside the folder: no absolute path, no way up, no home. */
bool staysInside (const juce::String& argument)
{
    const auto value = argument.fromFirstOccurrenceOf ("=", false, false);
    for (const auto& path : { argument, value })
        if (path.startsWithChar ('/') || path.startsWithChar ('~'))
            return false;
    return ! argument.contains ("..");
}

/** Every file and folder below the folder, with the files' contents
    (folders as nullopt). */
std::map<juce::String, std::optional<std::string>> listing (const juce::File& folder)
{
    std::map<juce::String, std::optional<std::string>> entries;
    for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        auto& entry = entries[item.getFile().getRelativePathFrom (folder)];
        if (! item.isDirectory())
        {
            juce::MemoryBlock bytes;
            item.getFile().loadFileAsData (bytes);
            entry = bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
        }
    }
    return entries;
}

/** Whether a written file is whole: audio that reads back, a state block,
    or a report that a strict JSON parser reads. */
bool isComplete (const juce::File& file)
{
    render::AudioFiles files;
    juce::String error;
    if (files.openForReading (file, error) != nullptr)
        return true;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;
    if (readSavedState (bytes.getData(), bytes.getSize()).isValid())
        return true;
    juce::var report;
    return test::StrictJson::parse (std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()), report).wasOk()
           && report.isObject();
}

std::string run (const std::uint8_t* data, size_t size)
{
    // The arguments as the program gets them: strings of bytes, as the
    // shell passes them, read as text by the program's own first step.
    const auto* text = reinterpret_cast<const char*> (data);
    const auto argumentsEnd = std::find (text, text + size, '\0');
    std::vector<std::string> words { "kellwyn-render" };
    for (auto* start = text; start <= argumentsEnd && argumentsEnd != text;)
    {
        const auto* lineEnd = std::find (start, argumentsEnd, '\n');
        words.emplace_back (start, lineEnd);
        start = lineEnd + 1;
    }
    std::vector<const char*> argv;
    for (const auto& word : words)
        argv.push_back (word.c_str());

    juce::StringArray arguments;
    if (auto read = render::argumentsAsText (static_cast<int> (argv.size()), argv.data(), arguments); read.failed())
        return read.getErrorMessage().isEmpty() ? "refused the arguments without saying why" : "";
    for (const auto& argument : arguments)
        if (! staysInside (argument))
            return {};

    emptyScratchFolder();
    const auto folder = scratchFolder();
    for (const auto& [name, bytes] : fixtureFiles())
        folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    const auto stateStart = argumentsEnd < text + size ? argumentsEnd + 1 : argumentsEnd;
    const auto state = folder.getChildFile ("given.state");
    if (stateStart < text + size)
        state.replaceWithData (stateStart, static_cast<size_t> (text + size - stateStart));
    else
        state.create();
    folder.getChildFile ("folder").createDirectory();
    const auto before = listing (folder);

    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();
    CapturedConsole console;
    const std::atomic<bool> interrupted { false };
    const auto code = render::runCommandLine (arguments, console, interrupted);
    previous.setAsCurrentWorkingDirectory();

    const auto after = listing (folder);
    if (code != render::exitCode::ok && code != render::exitCode::fileFailed && code != render::exitCode::usage)
        return "exit code " + std::to_string (code);
    if (code != render::exitCode::ok && console.err.isEmpty())
        return "exit code " + std::to_string (code) + " without a message";
    if (code == render::exitCode::ok && console.out.isEmpty() && console.err.isEmpty() && ! arguments.contains ("-q")
        && ! arguments.contains ("--quiet"))
        return "succeeded without a word";

    for (const auto& [name, entry] : after)
    {
        const auto earlier = before.find (name);
        const bool changed = earlier == before.end() || earlier->second != entry;
        if (! changed)
            continue;
        if (code == render::exitCode::usage)
            return "a wrong command line (" + console.err.upToFirstOccurrenceOf ("\n", false, false).toStdString() + ") wrote " + name.toStdString();
        if (name.contains (".partial-"))
            return "left the temporary file " + name.toStdString();
        if (entry.has_value() && ! isComplete (folder.getChildFile (name)))
            return "wrote " + name.toStdString() + ", which is neither audio nor a state";
    }
    for (const auto& [name, entry] : before)
        if (after.count (name) == 0)
            return "removed " + name.toStdString();
    return {};
}

Seed commandSeed (const juce::String& name, const juce::StringArray& arguments, const char* statePlugin = nullptr,
                  const juce::StringArray& stateSettings = {})
{
    juce::MemoryBlock bytes;
    const auto line = arguments.joinIntoString ("\n");
    bytes.append (line.toRawUTF8(), line.getNumBytesAsUTF8());
    if (statePlugin != nullptr)
    {
        bytes.append ("", 1);
        const auto& plugin = *findPlugin (statePlugin);
        auto processor = plugin.create();
        for (const auto& setting : stateSettings)
        {
            auto* parameter = processor->parameters.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
        }
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        bytes.append (state.getData(), state.getSize());
    }
    return { name, bytes };
}

std::vector<Seed> seeds()
{
    return {
        commandSeed ("one-file", { "zanthe", "take.wav", "-o", "out.wav" }),
        commandSeed ("filters-into-folder", { "Zanthe", "--set", "highpasshz=0.08", "--set", "enablelow=on", "--set", "lowpasshz=12",
                                              "take.wav", "voice.flac", "-o", "folder/" }),
        commandSeed ("state-batch", { "vesk", "--state", "given.state", "take.wav", "voice.flac", "-o", "folder" }, "Vesk"),
        commandSeed ("save-state", { "morlisk", "--set", "threshold=0.1", "--set", "ratio=4", "--save-state", "vocal.state" }),
        commandSeed ("state-block-double", { "morlisk", "--state=given.state", "--block", "64", "--double", "voice.flac", "-o", "out.flac" },
                     "Morlisk", { "ratio=5" }),
        commandSeed ("rate", { "quenlow", "--rate", "48000", "--set", "pan=-3", "voice.flac", "-o", "wide.aiff" }),
        commandSeed ("foreign-state", { "trevane", "--state", "given.state", "--bits", "float", "--tail", "take.wav", "-o", "t.wav" }, "Ombrel"),
        commandSeed ("tones-quiet", { "ombrel", "--tone", "1000", "--tone=50", "-q", "--", "take.wav", "-o", "out.flac" }),
        commandSeed ("state-and-save", { "zanthe", "--state", "given.state", "--set", "trim=2", "--save-state", "new.state", "take.wav", "-o", "o.wav" },
                     "Zanthe", { "enablelow=1" }),
        commandSeed ("units-jobs-report", { "zanthe", "--set", "trim=-3dB", "--set", "lowpasshz=12 kHz", "--jobs", "2", "--report", "report.json",
                                            "take.wav", "voice.flac", "-o", "folder" }),
        commandSeed ("list", { "--list" }),
        commandSeed ("help", { "--help" }),
    };
}

std::vector<std::string> dictionary()
{
    std::vector<std::string> words { "\n", "=", "take.wav", "voice.flac", "given.state", "folder/", "out.wav", "out.aiff", "out.flac",
                                     "report.json", "on", "off", "16", "24", "float", "1", "65536", "384000", "-1e308", "nan", "inf",
                                     "0x10", "dB", "Hz", "kHz" };

    // Every option the usage text names, so new ones are tried as they come.
    juce::StringArray tokens;
    tokens.addTokens (render::usageText(), " ,\n", {});
    for (const auto& token : tokens)
        if (token.startsWithChar ('-') && token.length() > 1)
            words.push_back (token.trimCharactersAtEnd (":)").toStdString());

    for (const auto& plugin : suite())
    {
        words.push_back (plugin.identity.name);
        const auto processor = plugin.create();
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                words.push_back (ranged->getParameterID().toStdString() + "=");
    }
    return words;
}
} // namespace

const FuzzTarget renderCommand { "render_command", run, seeds, dictionary, 2048, nullptr };
} // namespace kellwyn::fuzz

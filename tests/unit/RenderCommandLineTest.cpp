// kellwyn-render's command line: the errors a user meets, batches, what it
// refuses to write over, and states saved and loaded.
#include "support/CapturedConsole.h"
#include "support/TestAudioFiles.h"
#include "tools/render/CommandLine.h"
#include "kit/Registry.h"
#include "presets/Presets.h"

#include <gtest/gtest.h>

using namespace kellwyn::render;
using kellwyn::test::CapturedConsole;
using kellwyn::test::makeSignal;
using kellwyn::test::readAudioFile;
using kellwyn::test::TemporaryFolder;
using kellwyn::test::writeAudioFile;

namespace
{
/** Runs the command line in a folder holding a few files:
    stereo.wav (24-bit), mono.wav (16-bit, 44.1 kHz), six.wav (6 channels),
    twenty.wav (20-bit samples), text.wav (not audio), empty.wav (no bytes)
    and a sub-folder "sub". */
class RenderCommandLine : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = juce::File::getCurrentWorkingDirectory();
        folder.folder.setAsCurrentWorkingDirectory();
        ASSERT_TRUE (writeAudioFile (folder["stereo.wav"], makeSignal (2, 4800, 24, false)));
        ASSERT_TRUE (writeAudioFile (folder["mono.wav"], makeSignal (1, 4410, 16, false, 44100.0)));
        ASSERT_TRUE (writeAudioFile (folder["six.wav"], makeSignal (6, 480, 16, false)));
        ASSERT_TRUE (folder["text.wav"].replaceWithText ("not audio\n"));
        ASSERT_TRUE (writeTwentyBitWav (folder["twenty.wav"]));
        ASSERT_TRUE (folder["empty.wav"].create());
        ASSERT_TRUE (folder["sub"].createDirectory());
        inputs = folder.entries();
    }

    void TearDown() override { previous.setAsCurrentWorkingDirectory(); }

    int run (const juce::StringArray& args, bool interrupt = false)
    {
        console = {};
        const std::atomic<bool> interrupted { interrupt };
        return runCommandLine (args, console, interrupted);
    }

    /** What was written besides the fixture's files. */
    juce::StringArray written() const
    {
        juce::StringArray entries;
        for (const auto& entry : folder.entries())
            if (! inputs.contains (entry))
                entries.add (entry);
        for (const auto& sub : juce::RangedDirectoryIterator (folder["sub"], false, "*", juce::File::findFilesAndDirectories))
            entries.add ("sub/" + sub.getFile().getFileName());
        entries.sort (false);
        return entries;
    }

    /** A WAV of 20-bit samples in 3-byte frames, as some recorders write:
        the framework's reader opens it but would decode it as garbage. */
    static bool writeTwentyBitWav (const juce::File& file)
    {
        const unsigned char samples[] = { 0x00, 0x00, 0x40, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x20 };
        auto wav = kellwyn::test::wavHeader (1, 48000, 3, 20, juce::int64 (sizeof (samples)));
        wav.append (samples, sizeof (samples));
        wav.append ("", 1); // pad to an even size
        return file.replaceWithData (wav.getData(), wav.getSize());
    }

    TemporaryFolder folder;
    juce::File previous;
    juce::StringArray inputs;
    CapturedConsole console;
};

struct ErrorCase
{
    std::vector<const char*> args;
    int exitCode;
    std::vector<const char*> messages; // each appears in the error output
};

void PrintTo (const ErrorCase& c, std::ostream* os)
{
    for (const auto* arg : c.args)
        *os << arg << " ";
}

class RenderCommandLineErrors : public RenderCommandLine, public testing::WithParamInterface<ErrorCase>
{};
} // namespace

TEST_P (RenderCommandLineErrors, AreReportedAndWriteNothing)
{
    juce::StringArray args;
    for (const auto* arg : GetParam().args)
        args.add (arg);

    EXPECT_EQ (run (args), GetParam().exitCode);
    for (const auto* message : GetParam().messages)
        EXPECT_TRUE (console.err.contains (message)) << "missing \"" << message << "\" in:\n"
                                                     << console.err;
    EXPECT_TRUE (written().isEmpty()) << written().joinIntoString (" ");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, RenderCommandLineErrors, testing::Values (
    // The command line itself: nothing is rendered.
    ErrorCase { { "nosuch", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "no plug-in named 'nosuch'", "Zanthe" } },
    ErrorCase { { "zanthe", "--set", "cutoff=1", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "Zanthe has no parameter 'cutoff'", "trim", "0.251189 to 3.98107", "enablehigh", "0 or 1" } },
    ErrorCase { { "zanthe", "--set", "trim=5", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "trim=5 is out of range", "trim takes a gain in dB (-12.00 dB to +12.00 dB) or a bare linear factor (0.251189 to 3.98107)",
                  "highpasshz" } },
    ErrorCase { { "zanthe", "--set", "lowpasshz=0.5", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "out of range", "1 kHz to 20 kHz" } },
    ErrorCase { { "zanthe", "--set", "trim=-3dBx", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "'dBx' is not a unit of trim" } },
    ErrorCase { { "zanthe", "--jobs", "0", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "--jobs takes a whole number of files at once from 1 to 256, not '0'" } },
    ErrorCase { { "zanthe", "-j", "many", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "-j takes a whole number" } },
    ErrorCase { { "zanthe", "--report", "stereo.wav", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "--report stereo.wav would write over the input stereo.wav" } },
    ErrorCase { { "zanthe", "--set", "trim=loud", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "'loud' is not a number" } },
    ErrorCase { { "zanthe", "--set", "trim", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "--set takes id=value" } },
    ErrorCase { { "zanthe", "stereo.wav", "mono.wav", "-o", "nowhere" }, exitCode::usage, { "output folder nowhere does not exist" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o", "nowhere/" }, exitCode::usage, { "output folder nowhere/ does not exist" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o", "nowhere/out.wav" }, exitCode::usage, { "folder of nowhere/out.wav does not exist" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o", "out.mp3" }, exitCode::usage, { "extension", ".flac" } },
    ErrorCase { { "zanthe", "stereo.wav" }, exitCode::usage, { "-o names the output" } },
    ErrorCase { { "zanthe" }, exitCode::usage, { "no input files", "usage:" } },
    ErrorCase { {}, exitCode::usage, { "which plug-in?" } },
    ErrorCase { { "zanthe", "--block", "0", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "--block takes a whole number" } },
    ErrorCase { { "zanthe", "--block", "2.5", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "--block takes a whole number" } },
    ErrorCase { { "zanthe", "--bits", "12", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "--bits takes 16, 24 or float, not '12'" } },
    ErrorCase { { "zanthe", "--bits", "32", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "--bits takes 16, 24 or float, not '32'" } },
    ErrorCase { { "zanthe", "--rate", "fast", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "--rate takes a sample rate" } },
    ErrorCase { { "zanthe", "--rate", "44100.5", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "in whole Hz from 8000 to 384000" } },
    ErrorCase { { "zanthe", "--rate", "1000", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "in whole Hz from 8000 to 384000, not '1000'" } },
    ErrorCase { { "zanthe", "--loud", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "unknown option --loud" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o" }, exitCode::usage, { "-o needs a value" } },
    ErrorCase { { "zanthe", "--state", "missing.state", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "missing.state", "no such file" } },
    ErrorCase { { "zanthe", "--state", "stereo.wav", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "stereo.wav is not a saved state of Zanthe" } },
    ErrorCase { { "zanthe", "--preset", "loud", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "Zanthe has no preset 'loud'", "Rumble cut", "Telephone band" } },
    ErrorCase { { "zanthe", "--preset", "Rumble cut", "--state", "any.state", "stereo.wav", "-o", "out.wav" }, exitCode::usage,
                { "--preset and --state both" } },
    // Files that cannot be rendered: each is reported.
    ErrorCase { { "zanthe", "missing.wav", "-o", "out.wav" }, exitCode::fileFailed, { "missing.wav: no such file" } },
    ErrorCase { { "zanthe", "text.wav", "-o", "out.wav" }, exitCode::fileFailed, { "text.wav: is not a WAV, AIFF or FLAC file" } },
    ErrorCase { { "zanthe", "empty.wav", "-o", "out.wav" }, exitCode::fileFailed, { "empty.wav: is not a WAV, AIFF or FLAC file" } },
    ErrorCase { { "zanthe", "sub", "-o", "out.wav" }, exitCode::fileFailed, { "sub: is a folder" } },
    ErrorCase { { "zanthe", "twenty.wav", "-o", "out.wav" }, exitCode::fileFailed,
                { "twenty.wav: holds 20-bit samples, which cannot be read" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o", "out.wav", "--save-state", "./stereo.wav" }, exitCode::usage,
                { "--save-state ./stereo.wav would write over the input stereo.wav" } },
    ErrorCase { { "zanthe", "six.wav", "-o", "out.wav" }, exitCode::fileFailed, { "six.wav: has 6 channels but Zanthe takes 1 or 2 channels" } },
    ErrorCase { { "zanthe", "--bits", "float", "stereo.wav", "-o", "out.flac" }, exitCode::fileFailed,
                { "stereo.wav: FLAC files hold 16-bit, 24-bit samples, not 32-bit float" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o", "stereo.wav" }, exitCode::fileFailed, { "stereo.wav: not rendered", "is an input file" } },
    ErrorCase { { "zanthe", "stereo.wav", "-o", "." }, exitCode::fileFailed, { "stereo.wav: not rendered", "is an input file" } },
    ErrorCase { { "zanthe", "mono.wav", "stereo.wav", "-o", "out.wav" }, exitCode::usage, { "output folder out.wav does not exist" } }));
// clang-format on

TEST_F (RenderCommandLine, RendersTheOtherFilesWhenOneFails)
{
    EXPECT_EQ (run ({ "Zanthe", "stereo.wav", "text.wav", "mono.wav", "-o", "sub" }), exitCode::fileFailed);
    EXPECT_EQ (written().joinIntoString (" "), "sub/mono.wav sub/stereo.wav");
    EXPECT_TRUE (console.err.contains ("text.wav: is not a WAV")) << console.err;
    EXPECT_TRUE (console.out.contains ("stereo.wav -> ")) << console.out;
    EXPECT_TRUE (console.out.contains ("mono.wav -> ")) << console.out;
    EXPECT_EQ (readAudioFile (folder["sub/mono.wav"]).sampleRate, 44100.0);
    EXPECT_EQ (readAudioFile (folder["sub/mono.wav"]).numChannels(), 1);
}

TEST_F (RenderCommandLine, RunsThePluginAtTheRateAskedFor)
{
    ASSERT_EQ (run ({ "zanthe", "stereo.wav", "-o", "own.wav" }), exitCode::ok);
    EXPECT_EQ (run ({ "zanthe", "--rate", "48000", "mono.wav", "stereo.wav", "-o", "sub" }), exitCode::ok);
    const auto mono = readAudioFile (folder["sub/mono.wav"]);
    EXPECT_EQ (mono.sampleRate, 48000.0);
    EXPECT_EQ (mono.numSamples(), 4800); // 4410 samples at 44.1 kHz
    EXPECT_EQ (mono.bits, 16);
    EXPECT_TRUE (console.out.contains ("in:  44100 Hz, mono")) << console.out;
    EXPECT_TRUE (console.out.contains ("out: 48000 Hz, mono")) << console.out;
    // A file already at the rate is not converted.
    EXPECT_TRUE (folder["sub/stereo.wav"].hasIdenticalContentTo (folder["own.wav"]));
}

TEST_F (RenderCommandLine, RefusesAnOutputThatIsAnInputAndTwoInputsOfOneName)
{
    ASSERT_TRUE (writeAudioFile (folder["sub/stereo.wav"], makeSignal (2, 100, 16, false)));
    const auto inSub = folder["sub/stereo.wav"].loadFileAsString();

    // Into sub/: sub/stereo.wav would be its own output, and stereo.wav's
    // output would replace it.
    EXPECT_EQ (run ({ "zanthe", "--set", "trim=2", "mono.wav", "sub/stereo.wav", "stereo.wav", "-o", "sub" }), exitCode::fileFailed);
    EXPECT_TRUE (console.err.contains ("kellwyn-render: sub/stereo.wav: not rendered")) << console.err;
    EXPECT_TRUE (console.err.contains ("kellwyn-render: stereo.wav: not rendered")) << console.err;
    EXPECT_EQ (folder["sub/stereo.wav"].loadFileAsString(), inSub);
    EXPECT_TRUE (folder["sub/mono.wav"].existsAsFile());

    // Two inputs called stereo.wav into one folder: the first one is rendered.
    ASSERT_TRUE (folder["out"].createDirectory());
    EXPECT_EQ (run ({ "zanthe", "stereo.wav", "sub/stereo.wav", "-o", "out" }), exitCode::fileFailed);
    EXPECT_TRUE (console.err.contains ("sub/stereo.wav: not rendered")) << console.err;
    EXPECT_TRUE (console.err.contains ("already the output of stereo.wav")) << console.err;
    EXPECT_EQ (readAudioFile (folder["out/stereo.wav"]).numSamples(), 4800);
}

// The --state file, the report, the saved state and the audio are told apart
// by the file on disk (device and inode, or for a file not there yet the
// folder it goes into), whatever the spelling: a link, another path to the
// folder. Each clash is refused before anything is written.
TEST_F (RenderCommandLine, NeverWritesOverTheStateReadOrOneOutputWithAnother)
{
    ASSERT_EQ (run ({ "zanthe", "--set", "trim=2", "--save-state", "a.state" }), exitCode::ok);
    ASSERT_EQ (run ({ "zanthe", "--set", "trim=0.5", "--save-state", "s.wav" }), exitCode::ok);
    ASSERT_TRUE (folder["a.state"].createSymbolicLink (folder["link.state"], true));
    ASSERT_TRUE (folder["sub"].createSymbolicLink (folder["sublink"], true));
    inputs.addArray ({ "a.state", "s.wav", "link.state", "sublink" });
    juce::MemoryBlock stateA, stateS;
    ASSERT_TRUE (folder["a.state"].loadFileAsData (stateA) && folder["s.wav"].loadFileAsData (stateS));

    const struct
    {
        std::vector<const char*> args;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "--state", "a.state", "--report", "a.state", "stereo.wav", "-o", "out.wav" }, exitCode::usage, "--report a.state would write over the --state file a.state" },
        { { "--state", "a.state", "--report", "link.state", "stereo.wav", "-o", "out.wav" }, exitCode::usage, "--report link.state would write over the --state file a.state" },
        { { "--state", "link.state", "--set", "trim=1", "--save-state", "a.state" }, exitCode::usage, "--save-state a.state would write over the --state file link.state" },
        { { "--save-state", "out.wav", "stereo.wav", "-o", "out.wav" }, exitCode::usage, "--save-state out.wav is also the output of stereo.wav" },
        { { "--save-state", "sublink/mono.wav", "stereo.wav", "mono.wav", "-o", "sub" }, exitCode::usage, "--save-state sublink/mono.wav is also the output of mono.wav" },
        { { "--save-state", "sub/new.state", "--report", "sublink/new.state", "stereo.wav", "-o", "out.wav" }, exitCode::usage, "--report sublink/new.state is also the --save-state file" },
        { { "--state", "s.wav", "stereo.wav", "-o", "s.wav" }, exitCode::fileFailed, "stereo.wav: not rendered: its output s.wav is the --state file" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args { "zanthe" };
        for (const auto* arg : c.args)
            args.add (arg);
        SCOPED_TRACE (args.joinIntoString (" "));
        EXPECT_EQ (run (args), c.exitCode);
        EXPECT_TRUE (console.err.contains (c.message)) << console.err;
        EXPECT_TRUE (written().isEmpty()) << written().joinIntoString (" ");
        juce::MemoryBlock nowA, nowS;
        EXPECT_TRUE (folder["a.state"].loadFileAsData (nowA) && nowA == stateA);
        EXPECT_TRUE (folder["s.wav"].loadFileAsData (nowS) && nowS == stateS);
    }
}

TEST_F (RenderCommandLine, WarnsOfAnInputCutShort)
{
    // A copy that stopped 600 bytes early: the last 100 stereo frames are
    // missing, and the output holds the 4700 that are there.
    juce::MemoryBlock whole;
    ASSERT_TRUE (folder["stereo.wav"].loadFileAsData (whole));
    ASSERT_TRUE (folder["sub/cut.wav"].replaceWithData (whole.getData(), whole.getSize() - 600));

    EXPECT_EQ (run ({ "zanthe", "sub/cut.wav", "-o", "cut.wav" }), exitCode::ok);
    EXPECT_TRUE (console.err.contains ("warning: sub/cut.wav holds less audio than its header says")) << console.err;
    EXPECT_EQ (readAudioFile (folder["cut.wav"]).numSamples(), 4700);

    EXPECT_EQ (run ({ "zanthe", "stereo.wav", "-o", "whole.wav" }), exitCode::ok);
    EXPECT_FALSE (console.err.contains ("holds less audio")) << console.err;
}

TEST (RenderArguments, AreTakenAsTextAndOneThatIsNotUtf8IsRefused)
{
    juce::StringArray arguments;
    const char* utf8[] = { "kellwyn-render", "zanthe", "caf\xc3\xa9.wav" };
    ASSERT_TRUE (argumentsAsText (3, utf8, arguments).wasOk());
    EXPECT_EQ (arguments, juce::StringArray ("zanthe", juce::String::fromUTF8 ("caf\xc3\xa9.wav")));

    // A file name in Latin-1, and one cut inside a character.
    for (const auto* name : { "caf\xe9.wav", "caf\xc3" })
    {
        const char* latin[] = { "kellwyn-render", "zanthe", name, "-o", "out.wav" };
        const auto result = argumentsAsText (5, latin, arguments);
        EXPECT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().contains ("argument 2 is not UTF-8")) << result.getErrorMessage();
    }
}

TEST_F (RenderCommandLine, InterruptedRunLeavesNoPartialFileAndKeepsTheOldOutput)
{
    ASSERT_TRUE (folder["out.wav"].replaceWithText ("an earlier render"));
    inputs.add ("out.wav");

    EXPECT_EQ (run ({ "zanthe", "stereo.wav", "-o", "out.wav" }, true), exitCode::interrupted);
    EXPECT_TRUE (console.err.contains ("interrupted")) << console.err;
    EXPECT_EQ (folder["out.wav"].loadFileAsString(), "an earlier render");
    EXPECT_TRUE (written().isEmpty()) << written().joinIntoString (" ");
}

TEST_F (RenderCommandLine, ReplacesAnEarlierOutputAndPrintsWhatItDid)
{
    ASSERT_TRUE (folder["out.wav"].replaceWithText ("an earlier render"));
    EXPECT_EQ (run ({ "zanthe", "--tone", "220", "stereo.wav", "-o", "out.wav" }), exitCode::ok);
    EXPECT_EQ (readAudioFile (folder["out.wav"]).numSamples(), 4800);
    EXPECT_FALSE (console.err.contains ("kellwyn-render:")) << console.err;
    EXPECT_TRUE (console.out.contains ("Zanthe 1.3.1")) << console.out;
    EXPECT_TRUE (console.out.contains ("in:  48000 Hz, stereo, 24-bit WAV; peak 0.0 dBFS")) << console.out;
    // A sine of 0.6 on one of the two channels: -7.4 dB over both.
    EXPECT_TRUE (console.out.contains ("220 Hz -7.4 dB")) << console.out;

    EXPECT_EQ (run ({ "zanthe", "-q", "stereo.wav", "-o", "out.wav" }), exitCode::ok);
    EXPECT_TRUE (console.out.isEmpty()) << console.out;
}

TEST_F (RenderCommandLine, SavedStateCarriesTheSettingsAndRendersAlike)
{
    EXPECT_EQ (run ({ "zanthe", "--set", "trim=2", "--set", "ENABLELOW=on", "--set", "lowpasshz=3.2", "--save-state", "a.state" }), exitCode::ok);
    EXPECT_EQ (run ({ "zanthe", "--set", "trim=2", "--set", "enablelow=1", "--set", "lowpasshz=3.2", "stereo.wav", "-o", "set.wav" }), exitCode::ok);
    EXPECT_EQ (run ({ "zanthe", "--state", "a.state", "stereo.wav", "-o", "state.wav" }), exitCode::ok);
    EXPECT_TRUE (folder["set.wav"].hasIdenticalContentTo (folder["state.wav"]));
    EXPECT_FALSE (folder["set.wav"].hasIdenticalContentTo (folder["stereo.wav"]));

    // The bytes are the plug-in's own state block.
    const auto restore = [&] (const char* fileName) {
        juce::MemoryBlock state;
        EXPECT_TRUE (folder[fileName].loadFileAsData (state));
        auto zanthe = kellwyn::findPlugin ("zanthe")->create();
        zanthe->setStateInformation (state.getData(), int (state.getSize()));
        return zanthe;
    };
    auto a = restore ("a.state");
    EXPECT_EQ (a->parameters.getRawParameterValue ("trim")->load(), 2.0f);
    EXPECT_EQ (a->parameters.getRawParameterValue ("enablelow")->load(), 1.0f);

    // --set applies on top of --state.
    EXPECT_EQ (run ({ "zanthe", "--state", "a.state", "--set", "trim=0.5", "--save-state", "b.state" }), exitCode::ok);
    auto b = restore ("b.state");
    EXPECT_EQ (b->parameters.getRawParameterValue ("trim")->load(), 0.5f);
    EXPECT_EQ (b->parameters.getRawParameterValue ("lowpasshz")->load(), 3.2f);
}

TEST_F (RenderCommandLine, RefusesAStateOfAnotherPluginOrCutShort)
{
    juce::ValueTree other ("Morlisk");
    other.appendChild (juce::ValueTree ("PARAM", { { "id", "ratio" }, { "value", 4.0 } }), nullptr);
    {
        juce::FileOutputStream stream (folder["other.state"]);
        other.writeToStream (stream);
    }
    EXPECT_EQ (run ({ "zanthe", "--state", "other.state", "stereo.wav", "-o", "out.wav" }), exitCode::usage);
    EXPECT_TRUE (console.err.contains ("other.state is ")) << console.err;
    EXPECT_TRUE (console.err.contains ("not of Zanthe")) << console.err;

    // A copy of a state that stopped early would restore only the values before the cut.
    ASSERT_EQ (run ({ "zanthe", "--set", "trim=2", "--save-state", "whole.state" }), exitCode::ok);
    juce::MemoryBlock state;
    ASSERT_TRUE (folder["whole.state"].loadFileAsData (state));
    ASSERT_TRUE (folder["cut.state"].replaceWithData (state.getData(), state.getSize() - 20));
    EXPECT_EQ (run ({ "zanthe", "--state", "cut.state", "stereo.wav", "-o", "out.wav" }), exitCode::usage);
    EXPECT_TRUE (console.err.contains ("cut.state is not a saved state of Zanthe")) << console.err;
    EXPECT_FALSE (folder["out.wav"].exists());
}

TEST_F (RenderCommandLine, NotesAValueMovedToTheParametersStep)
{
    EXPECT_EQ (run ({ "zanthe", "--set", "lowpasshz=3.21234", "--save-state", "a.state" }), exitCode::ok);
    EXPECT_TRUE (console.err.contains ("note: lowpasshz takes steps; 3.21234 is applied as 3.212")) << console.err;

    // In the unit it was typed in; a value that only rounds onto a step as shown goes unnoted.
    EXPECT_EQ (run ({ "zanthe", "--set", "highpasshz=80.4Hz", "--set", "trim=-6dB", "--save-state", "a.state" }), exitCode::ok);
    EXPECT_TRUE (console.err.contains ("note: highpasshz takes steps; 80.4 Hz is applied as 80 Hz")) << console.err;
    EXPECT_FALSE (console.err.contains ("trim")) << console.err;
}

TEST_F (RenderCommandLine, ListsEveryPluginOfTheBuildWithItsParametersAndPresets)
{
    EXPECT_EQ (run ({ "--list" }), exitCode::ok);
    for (const auto& plugin : kellwyn::suite())
    {
        EXPECT_TRUE (console.out.contains (juce::String (plugin.identity.name) + " " + plugin.identity.version)) << console.out;
        const auto processor = plugin.create();
        for (auto* parameter : processor->getParameters())
            EXPECT_TRUE (console.out.contains (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID())) << console.out;
        for (const auto& preset : kellwyn::factoryPresets (plugin.identity.name))
            EXPECT_TRUE (console.out.contains (preset.name) && console.out.contains (preset.description)) << preset.name;
    }
}

// A preset is the state the plug-in saves with the preset's values, for every
// preset of every plug-in; --set applies on top of it, and the preset's name
// is found in any case and with hyphens for spaces.
TEST_F (RenderCommandLine, StartsFromAFactoryPreset)
{
    for (const auto& each : kellwyn::suite())
        for (const auto& preset : kellwyn::factoryPresets (each.identity.name))
        {
            SCOPED_TRACE (juce::String (each.identity.name) + ": " + preset.name);
            EXPECT_EQ (run ({ each.identity.name, "--preset", preset.name, "--save-state", "preset.state" }), exitCode::ok) << console.err;
            juce::MemoryBlock saved;
            ASSERT_TRUE (folder["preset.state"].loadFileAsData (saved));
            EXPECT_EQ (saved, kellwyn::presetState (*each.create(), preset));
            ASSERT_TRUE (folder["preset.state"].deleteFile());
        }

    EXPECT_EQ (run ({ "zanthe", "--preset", "Telephone band", "--save-state", "preset.state" }), exitCode::ok);
    const auto* plugin = kellwyn::findPlugin ("Zanthe");

    EXPECT_EQ (run ({ "ZANTHE", "--preset", "telephone-BAND", "--set", "trim=2", "--save-state", "changed.state" }), exitCode::ok);
    juce::MemoryBlock changed;
    ASSERT_TRUE (folder["changed.state"].loadFileAsData (changed));
    auto zanthe = plugin->create();
    zanthe->setStateInformation (changed.getData(), int (changed.getSize()));
    EXPECT_EQ (zanthe->parameters.getRawParameterValue ("trim")->load(), 2.0f);
    EXPECT_EQ (zanthe->parameters.getRawParameterValue ("lowpasshz")->load(), 3.4f);
    EXPECT_EQ (zanthe->parameters.getRawParameterValue ("highpasshz")->load(), 0.3f);

    EXPECT_EQ (run ({ "zanthe", "--preset", "telephone band", "stereo.wav", "-o", "preset.wav" }), exitCode::ok);
    EXPECT_EQ (run ({ "zanthe", "--state", "preset.state", "stereo.wav", "-o", "state.wav" }), exitCode::ok);
    EXPECT_TRUE (folder["preset.wav"].hasIdenticalContentTo (folder["state.wav"]));
}

// kellwyn-render on several files at once: the same bytes as one at a time,
// progress over the whole batch, a clean stop, bounded memory, and the JSON
// report of what was rendered.
#include "support/CapturedConsole.h"
#include "support/StrictJson.h"
#include "support/TestAudioFiles.h"
#include "tools/render/Batch.h"
#include "tools/render/CommandLine.h"
#include "tools/render/Json.h"

#include <gtest/gtest.h>

#include <regex>

using namespace kellwyn::render;
using kellwyn::test::CapturedConsole;
using kellwyn::test::makeSignal;
using kellwyn::test::readAudioFile;
using kellwyn::test::TemporaryFolder;
using kellwyn::test::writeAudioFile;
using kellwyn::test::writeLongSilentWav;

namespace
{
/** A report as a script reads it: with a parser that takes nothing JSON does not allow. */
juce::var readReport (const juce::File& file)
{
    juce::var report;
    const auto parsed = kellwyn::test::StrictJson::parse (file, report);
    EXPECT_TRUE (parsed.wasOk()) << parsed.getErrorMessage() << " in " << file.loadFileAsString();
    return report;
}

/** A folder of inputs of different lengths, channel counts, rates and types,
    one of them not audio, and empty output folders. */
class RenderBatch : public testing::Test
{
protected:
    void SetUp() override
    {
        previous = juce::File::getCurrentWorkingDirectory();
        folder.folder.setAsCurrentWorkingDirectory();
        ASSERT_TRUE (folder["in"].createDirectory());
        for (const auto* out : { "one", "two", "three" })
            ASSERT_TRUE (folder[out].createDirectory());
        ASSERT_TRUE (writeAudioFile (folder["in/a.wav"], makeSignal (2, 48000, 24, false)));
        ASSERT_TRUE (writeAudioFile (folder["in/b.flac"], makeSignal (1, 30000, 16, false, 44100.0)));
        ASSERT_TRUE (writeAudioFile (folder["in/c.wav"], makeSignal (2, 7000, 32, true, 96000.0)));
        ASSERT_TRUE (folder["in/d.wav"].replaceWithText ("not audio"));
        ASSERT_TRUE (writeAudioFile (folder["in/e.aiff"], makeSignal (2, 100, 16, false)));
        ASSERT_TRUE (writeAudioFile (folder["in/f.wav"], makeSignal (1, 60000, 24, false)));
    }

    void TearDown() override { previous.setAsCurrentWorkingDirectory(); }

    int run (const juce::StringArray& args, const std::atomic<bool>& interrupted)
    {
        console.out.clear();
        console.err.clear();
        return runCommandLine (args, console, interrupted);
    }

    int run (const juce::StringArray& args)
    {
        const std::atomic<bool> interrupted { false };
        return run (args, interrupted);
    }

    static juce::StringArray inputs()
    {
        return { "in/a.wav", "in/b.flac", "in/c.wav", "in/d.wav", "in/e.aiff", "in/f.wav" };
    }

    static juce::StringArray command (const char* plugin, const juce::StringArray& options, const char* output,
                                      const juce::StringArray& files = inputs())
    {
        juce::StringArray args { plugin };
        args.addArray (options);
        args.addArray (files);
        args.addArray ({ "-o", output });
        return args;
    }

    /** The printed results without the speed, which only a long render shows. */
    juce::String printedWithoutSpeed() const
    {
        return std::regex_replace (console.out.toStdString(), std::regex (", [0-9]+x real time"), "");
    }

    TemporaryFolder folder;
    juce::File previous;
    CapturedConsole console;
};
} // namespace

TEST_F (RenderBatch, SeveralJobsWriteTheSameBytesAndPrintTheSameAsOne)
{
    const struct
    {
        const char* plugin;
        juce::StringArray options;
    } cases[] = {
        { "zanthe", { "--set", "trim=-6dB", "--set", "enablelow=on", "--set", "lowpasshz=5kHz" } },
        { "morlisk", { "--set", "threshold=-30dB", "--double", "--block", "64" } },
        { "quenlow", { "--set", "pan=4", "--rate", "48000", "--tail" } },
        { "vesk", { "--set", "threshold=-40dB", "--bits", "float" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plugin);
        for (const auto* out : { "one", "two", "three" })
            for (const auto& file : juce::RangedDirectoryIterator (folder[out], false))
                file.getFile().deleteFile();

        auto one = c.options;
        one.addArray ({ "--jobs", "1", "--report", "1.json" });
        ASSERT_EQ (run (command (c.plugin, one, "one")), exitCode::fileFailed);
        const auto printed = printedWithoutSpeed(), errors = console.err;
        EXPECT_TRUE (errors.contains ("in/d.wav: is not a WAV")) << errors;

        for (const auto* jobs : { "2", "3" })
        {
            const juce::String output (juce::String (jobs) == "2" ? "two" : "three");
            auto several = c.options;
            several.addArray ({ "-j", jobs, "--report", juce::String (jobs) + ".json" });
            ASSERT_EQ (run (command (c.plugin, several, output.toRawUTF8())), exitCode::fileFailed);
            EXPECT_EQ (juce::String (printedWithoutSpeed()).replace ("-> " + output, "-> one"), printed);
            EXPECT_EQ (console.err.replace (output + "/", "one/"), errors);
            EXPECT_EQ (folder[juce::String (jobs) + ".json"].loadFileAsString().replace (output + "/", "one/"), folder["1.json"].loadFileAsString());
        }

        const auto written = [&] (const char* out) {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator (folder[out], false, "*", juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getFileName());
            names.sort (false);
            return names;
        };
        EXPECT_GE (written ("one").size(), 3);
        EXPECT_EQ (written ("two"), written ("one"));
        EXPECT_EQ (written ("three"), written ("one"));
        for (const auto& name : written ("one"))
        {
            EXPECT_TRUE (folder["one/" + name].hasIdenticalContentTo (folder["two/" + name])) << name;
            EXPECT_TRUE (folder["one/" + name].hasIdenticalContentTo (folder["three/" + name])) << name;
        }
    }
}

TEST_F (RenderBatch, ProgressCoversTheWholeBatchAndResultsComeInItsOrder)
{
    std::vector<BatchFile> batch;
    for (const auto& name : inputs())
    {
        BatchFile file;
        file.inputName = name;
        file.input = folder[name];
        file.output = folder["two"].getChildFile (file.input.getFileName());
        batch.push_back (file);
    }
    batch[4].outcome = BatchFile::Outcome::failed; // refused before the run
    batch[4].error = "refused";

    const auto* plugin = kellwyn::findPlugin ("zanthe");
    PluginSettings settings;
    ASSERT_TRUE (PluginSettings::create (*plugin, {}, {}, settings).wasOk());
    std::vector<double> fractions;
    std::vector<int> filesDone;
    juce::StringArray finished;
    const std::atomic<bool> stop { false };
    BatchObserver observer;
    observer.progress = [&] (double fraction, int done, const juce::StringArray& inProgress) {
        fractions.push_back (fraction);
        filesDone.push_back (done);
        EXPECT_LE (inProgress.size(), 2);
    };
    observer.finished = [&] (const BatchFile& file) { finished.add (file.inputName); };
    renderBatch (batch, *plugin, settings, {}, false, 2, stop, observer);

    EXPECT_EQ (finished, inputs());
    ASSERT_FALSE (fractions.empty());
    for (size_t i = 0; i < fractions.size(); ++i)
    {
        EXPECT_GE (fractions[i], 0.0);
        EXPECT_LE (fractions[i], 1.0);
        if (i > 0)
        {
            EXPECT_GE (fractions[i], fractions[i - 1]);
            EXPECT_GE (filesDone[i], filesDone[i - 1]);
        }
    }
    const BatchFile::Outcome expected[] = { BatchFile::Outcome::rendered, BatchFile::Outcome::rendered, BatchFile::Outcome::rendered,
                                            BatchFile::Outcome::failed, BatchFile::Outcome::failed, BatchFile::Outcome::rendered };
    for (size_t i = 0; i < batch.size(); ++i)
        EXPECT_EQ (batch[i].outcome, expected[i]) << batch[i].inputName;
    EXPECT_EQ (batch[4].error, "refused");
    EXPECT_FALSE (folder["two/e.aiff"].exists());
}

TEST_F (RenderBatch, AStopLeavesOnlyWholeFilesAndReportsWhatWasNotWritten)
{
    // Stopped once the first, short file's result is printed, while the
    // other job is inside an hour-long file.
    ASSERT_TRUE (writeLongSilentWav (folder["in/hour1.wav"], 3600));
    ASSERT_TRUE (writeLongSilentWav (folder["in/hour2.wav"], 3600));
    std::atomic<bool> interrupted { false };
    console.onResult = [&] { interrupted = true; };
    EXPECT_EQ (run (command ("zanthe", { "--jobs", "2", "--report", "report.json" }, "two",
                             { "in/e.aiff", "in/hour1.wav", "in/hour2.wav", "in/a.wav" }),
                    interrupted),
               exitCode::interrupted);
    EXPECT_TRUE (console.err.contains ("interrupted; not written: two/hour1.wav, ")) << console.err;

    juce::StringArray written;
    for (const auto& entry : juce::RangedDirectoryIterator (folder["two"], false, "*", juce::File::findFilesAndDirectories))
        written.add (entry.getFile().getFileName());
    EXPECT_EQ (written.joinIntoString (" "), "e.aiff") << "no partial file, nothing after the stop";
    EXPECT_EQ (readAudioFile (folder["two/e.aiff"]).numSamples(), 100);

    // The report says the same.
    const auto report = readReport (folder["report.json"]);
    juce::StringArray statuses;
    for (const auto& entry : *report["files"].getArray())
        statuses.add (entry["status"].toString() + (entry.hasProperty ("error") ? " (" + entry["error"].toString() + ")" : ""));
    EXPECT_EQ (statuses.joinIntoString (", "), "rendered, interrupted (interrupted; not written), interrupted (interrupted; not written), "
                                               "interrupted (interrupted; not written)");
}

TEST_F (RenderBatch, TheReportHoldsEachInputWithItsLevelsAndTheSettings)
{
    // Inputs 6 dB below full scale: no output sample is limited, so the
    // levels read back from the files are the levels reported.
    for (const auto* name : { "in/a.wav", "in/b.flac" })
    {
        auto contents = readAudioFile (folder[name]);
        for (auto& channel : contents.integers)
            for (auto& v : channel)
                v /= 2;
        ASSERT_TRUE (writeAudioFile (folder[name], contents));
    }
    ASSERT_EQ (run ({ "zanthe", "--set", "trim=-6dB", "--set", "highpasshz=80Hz", "--rate", "48000", "--report", "r.json",
                      "in/a.wav", "in/b.flac", "in/d.wav", "in/a.wav", "-o", "two" }),
               exitCode::fileFailed);
    const auto report = readReport (folder["r.json"]);
    const auto* files = report["files"].getArray();
    ASSERT_NE (files, nullptr);
    ASSERT_EQ (files->size(), 4);

    const struct
    {
        const char* input;
        const char* output;
        const char* status;
        const char* error; // what the error says, for a file not rendered
        double inRate;
        int inChannels, outChannels;
        int inSamples, outSamples;
        const char* inType;
    } cases[] = {
        { "in/a.wav", "two/a.wav", "rendered", "", 48000, 2, 2, 48000, 48000, "24-bit WAV" },
        { "in/b.flac", "two/b.flac", "rendered", "", 44100, 1, 1, 30000, 32654, "16-bit FLAC" },
        { "in/d.wav", "two/d.wav", "failed", "is not a WAV, AIFF or FLAC file", 0, 0, 0, 0, 0, "" },
        { "in/a.wav", "two/a.wav", "failed", "already the output of in/a.wav", 0, 0, 0, 0, 0, "" },
    };
    for (int i = 0; i < files->size(); ++i)
    {
        const auto& c = cases[i];
        const auto& entry = files->getReference (i);
        SCOPED_TRACE (juce::String (i) + " " + c.input);
        EXPECT_EQ (entry["input"].toString(), c.input);
        EXPECT_EQ (entry["output"].toString(), c.output);
        EXPECT_EQ (entry["plugin"].toString(), "Zanthe");
        EXPECT_EQ (entry["version"].toString(), "1.3.1");
        EXPECT_EQ (entry["status"].toString(), c.status);
        // The values the plug-in holds: on its grid, in its own float steps.
        EXPECT_FLOAT_EQ (float (double (entry["parameters"]["trim"]["value"])), 0.501f);
        EXPECT_EQ (entry["parameters"]["trim"]["text"].toString(), "-6.00 dB");
        EXPECT_FLOAT_EQ (float (double (entry["parameters"]["highpasshz"]["value"])), 0.08f);
        EXPECT_EQ (entry["parameters"]["highpasshz"]["text"].toString(), "0.08 kHz");
        EXPECT_EQ (double (entry["parameters"]["lowpasshz"]["value"]), 20.0); // every parameter, set or not
        EXPECT_EQ (entry["parameters"]["enablehigh"]["text"].toString(), "on");
        EXPECT_FALSE (entry["parameters"].hasProperty ("hostmeter"));

        if (juce::String (c.status) != "rendered")
        {
            EXPECT_TRUE (entry["error"].toString().contains (c.error)) << entry["error"].toString();
            EXPECT_FALSE (entry.hasProperty ("in"));
            continue;
        }
        EXPECT_FALSE (entry.hasProperty ("error"));
        const auto& in = entry["in"];
        const auto& out = entry["out"];
        EXPECT_EQ (double (in["sampleRate"]), c.inRate);
        EXPECT_EQ (double (out["sampleRate"]), 48000.0);
        EXPECT_EQ (int (in["channels"]), c.inChannels);
        EXPECT_EQ (int (out["channels"]), c.outChannels);
        EXPECT_EQ (int (in["samples"]), c.inSamples);
        EXPECT_EQ (int (out["samples"]), c.outSamples);
        EXPECT_DOUBLE_EQ (double (in["seconds"]), c.inSamples / c.inRate);
        EXPECT_EQ (in["type"].toString(), c.inType);
        EXPECT_EQ (int (entry["limitedSamples"]), 0);

        // Levels per channel, against the output file read back (its
        // samples rounded to its steps, so within a hair).
        const auto written = readAudioFile (folder[c.output]);
        ASSERT_EQ (out["peakDbfs"].size(), c.outChannels);
        ASSERT_EQ (out["rmsDbfs"].size(), c.outChannels);
        ASSERT_EQ (in["peakDbfs"].size(), c.inChannels);
        for (int ch = 0; ch < c.outChannels; ++ch)
        {
            const auto scale = std::ldexp (1.0, written.bits - 1);
            double peak = 0, sum = 0;
            for (const auto v : written.integers[size_t (ch)])
            {
                peak = std::max (peak, std::abs (v / scale));
                sum += (v / scale) * (v / scale);
            }
            EXPECT_NEAR (double (out["peakDbfs"][ch]), juce::Decibels::gainToDecibels (peak), 0.01) << ch;
            EXPECT_NEAR (double (out["rmsDbfs"][ch]), juce::Decibels::gainToDecibels (std::sqrt (sum / written.numSamples())), 0.01) << ch;
            // -6 dB of trim, and a little from the high-pass.
            EXPECT_NEAR (double (out["rmsDbfs"][ch]) - double (in["rmsDbfs"][ch]), -6.0, 0.2) << ch;
        }
    }
}

TEST_F (RenderBatch, SilenceReadsAsNullInTheReportAndTheReportIsWrittenLikeTheAudio)
{
    auto silent = makeSignal (2, 4800, 16, false);
    for (auto& channel : silent.integers)
        std::fill (channel.begin(), channel.end(), 0);
    ASSERT_TRUE (writeAudioFile (folder["in/silent.wav"], silent));
    ASSERT_TRUE (folder["r.json"].replaceWithText ("an earlier report"));

    // A report that would replace an input, or an output, is refused before anything is written.
    EXPECT_EQ (run ({ "zanthe", "--report", "in/silent.wav", "in/silent.wav", "-o", "two" }), exitCode::usage);
    EXPECT_TRUE (console.err.contains ("--report in/silent.wav would write over the input in/silent.wav")) << console.err;
    EXPECT_EQ (run ({ "zanthe", "--report", "two/silent.wav", "in/silent.wav", "-o", "two" }), exitCode::usage);
    EXPECT_TRUE (console.err.contains ("--report two/silent.wav is also the output of in/silent.wav")) << console.err;
    EXPECT_EQ (run ({ "zanthe", "--report", "nowhere/r.json", "in/silent.wav", "-o", "two" }), exitCode::usage);
    EXPECT_TRUE (console.err.contains ("the folder of --report nowhere/r.json does not exist")) << console.err;
    EXPECT_FALSE (folder["two/silent.wav"].exists());
    EXPECT_EQ (folder["r.json"].loadFileAsString(), "an earlier report");

    ASSERT_EQ (run ({ "zanthe", "--report", "r.json", "in/silent.wav", "-o", "two" }), exitCode::ok);
    const auto report = readReport (folder["r.json"]);
    const auto& entry = report["files"][0];
    EXPECT_TRUE (entry["in"]["peakDbfs"][0].isVoid()) << folder["r.json"].loadFileAsString();
    EXPECT_TRUE (entry["out"]["rmsDbfs"][1].isVoid());
    for (const auto& name : folder.entries())
        EXPECT_FALSE (name.startsWith (".")) << name;
}

TEST_F (RenderBatch, MemoryStaysBoundedPerJob)
{
    const auto* plugin = kellwyn::findPlugin ("zanthe");
    PluginSettings settings;
    ASSERT_TRUE (PluginSettings::create (*plugin, {}, {}, settings).wasOk());

    // How far the resident size rose while two jobs rendered four files.
    const auto growthWhileRendering = [&] (int seconds) {
        std::vector<BatchFile> batch;
        for (int i = 0; i < 4; ++i)
        {
            BatchFile file;
            file.input = folder["long-" + juce::String (i) + ".wav"];
            file.output = folder["two"].getChildFile (file.input.getFileName());
            EXPECT_TRUE (writeLongSilentWav (file.input, seconds));
            batch.push_back (file);
        }
        kellwyn::test::resetPeakResidentSize();
        const auto before = kellwyn::test::statusBytes ("VmRSS");
        const std::atomic<bool> stop { false };
        renderBatch (batch, *plugin, settings, {}, false, 2, stop, {});
        for (const auto& file : batch)
        {
            EXPECT_EQ (file.outcome, BatchFile::Outcome::rendered);
            EXPECT_EQ (file.report.outputSamples, juce::int64 (seconds) * 8000);
            file.input.deleteFile();
            file.output.deleteFile();
        }
        return kellwyn::test::statusBytes ("VmHWM") - before;
    };

    const auto fewSeconds = growthWhileRendering (5);
    const auto halfHours = growthWhileRendering (1800);
    // Half an hour is 28.8 MB in the file and as many again written; held
    // whole, as floats, the four files would take 230 MB.
    if (kellwyn::test::statusBytes ("VmHWM") > 0)
    {
        EXPECT_LT (halfHours, fewSeconds + 8 * 1024 * 1024)
            << "resident memory grew by " << fewSeconds << " bytes for 5 s and " << halfHours << " for half an hour";
    }
}

TEST (RenderReportJson, ReadsBackStrictlyWhateverTheTextsHold)
{
    // Every control character (C0, DEL and C1), the two JSON escapes, and
    // characters outside ASCII, in and beyond the first plane.
    juce::String text;
    for (juce::juce_wchar c = 1; c < 0xa0; ++c)
        text += juce::String::charToString (c);
    text += juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9d\x84\x9e");

    auto* object = new juce::DynamicObject();
    object->setProperty ("text", text);
    object->setProperty (text, "a key like any text");
    object->setProperty ("numbers", juce::Array<juce::var> { 0.080000006, -18.06179973983887, 1.0e-7, 2.5e12, 48000.0, juce::int64 (2880000), 0 });
    object->setProperty ("not finite", juce::Array<juce::var> { -std::numeric_limits<double>::infinity(), std::nan ("") });
    object->setProperty ("flags", juce::Array<juce::var> { true, false, juce::var(), juce::var::undefined() });
    object->setProperty ("empty", juce::Array<juce::var>());
    const juce::var value (object);

    juce::MemoryOutputStream out;
    writeJson (out, value);
    const auto bytes = out.toString();
    for (const auto c : bytes.toStdString())
        EXPECT_TRUE ((c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n') << "byte " << int (static_cast<unsigned char> (c)) << " written as it is";
    EXPECT_TRUE (bytes.contains ("\\u0007\\u0008\\u0009\\u000a")) << bytes;

    juce::var read;
    const auto parsed = kellwyn::test::StrictJson::parse (bytes.toStdString(), read);
    ASSERT_TRUE (parsed.wasOk()) << parsed.getErrorMessage() << "\n"
                                 << bytes;
    EXPECT_EQ (read["text"].toString(), text);
    EXPECT_EQ (read[juce::Identifier (text)].toString(), "a key like any text");
    EXPECT_DOUBLE_EQ (double (read["numbers"][0]), 0.080000006);
    EXPECT_DOUBLE_EQ (double (read["numbers"][1]), -18.06179973983887);
    EXPECT_DOUBLE_EQ (double (read["numbers"][2]), 1.0e-7);
    EXPECT_DOUBLE_EQ (double (read["numbers"][3]), 2.5e12);
    EXPECT_EQ (juce::int64 (read["numbers"][5]), 2880000);
    EXPECT_TRUE (read["not finite"][0].isVoid() && read["not finite"][1].isVoid());
    EXPECT_TRUE (bool (read["flags"][0]));
    EXPECT_TRUE (read["flags"][2].isVoid() && read["flags"][3].isVoid());
    EXPECT_EQ (read["empty"].size(), 0);
}

TEST (RenderReportJson, TheCheckTakesOnlyWhatJsonAllows)
{
    for (const auto* good : { "{\"a\": [1, -0.5e+3, 0, \"\\u00e9\\ud834\\udd1e\\n\", true, null]}", " [] ", "\"\\/\"" })
    {
        juce::var value;
        EXPECT_TRUE (kellwyn::test::StrictJson::parse (good, value).wasOk()) << good;
    }
    // What the framework's parser takes and what its writer wrote for a bell.
    for (const auto* bad : { "\"\\a\"", "\"\x07\"", "\"tab\there\"", "[1,]", "{\"a\": 1,}", "[NaN]", "[01]", "[1.]", "[.5]", "[+1]",
                             "undefined", "'text'", "{\"a\": 1, \"a\": 2}", "[1] [2]", "\"\\ud834\"", "\"\\udd1e\"", "\"\xc3\"",
                             "\"\xc0\xaf\"", "{a: 1}", "[1 2]", "", "// note\n[]" })
    {
        juce::var value;
        EXPECT_TRUE (kellwyn::test::StrictJson::parse (bad, value).failed()) << bad;
    }
}

TEST_F (RenderBatch, TheReportIsStrictJsonWhateverTheFileNamesHold)
{
    // A file name may hold any byte but '/' and NUL.
    const auto name = "in/" + juce::String::fromUTF8 ("bell\x07 tab\t quote\" back\\ del\x7f caf\xc3\xa9 \xc2\x85 \xf0\x9d\x84\x9e.wav");
    ASSERT_TRUE (writeAudioFile (folder[name], makeSignal (1, 100, 16, false)));
    ASSERT_EQ (run ({ "zanthe", "--report", "r.json", name, "in/d.wav", "-o", "two" }), exitCode::fileFailed);

    EXPECT_FALSE (folder["r.json"].loadFileAsString().contains ("\\a")) << folder["r.json"].loadFileAsString();
    const auto report = readReport (folder["r.json"]);
    const auto& entries = report["files"];
    ASSERT_EQ (entries.size(), 2);
    EXPECT_EQ (entries[0]["input"].toString(), name);
    EXPECT_EQ (entries[0]["output"].toString(), "two/" + folder[name].getFileName());
    EXPECT_EQ (entries[0]["status"].toString(), "rendered");
    EXPECT_EQ (entries[1]["error"].toString(), "is not a WAV, AIFF or FLAC file");
}

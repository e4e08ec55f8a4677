// kellwyn-render against the built VST3 and VST2 binaries loaded by the
// framework's hosting classes: the same file, the same settings and the same
// block size must give the same samples, bit for bit. The settings are made
// on the hosted plug-in through its normalised parameters, as a host's
// automation or a user's knob would; the renderer gets them as the plain
// values the plug-in then holds, by id, or as the state block the host stores.
#include "HostedPlugins.h"
#include "PluginScan.h"
#include "support/TestAudioFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using kellwyn::test::makeSignal;
using kellwyn::test::readAudioFile;
using kellwyn::test::TemporaryFolder;
using kellwyn::test::writeAudioFile;

namespace
{
enum class Settings
{
    byId,      // --set id=value for every control that was changed
    stateBlock // --state with the bytes the host stored, restored into a fresh hosted instance
};

struct Scenario
{
    const char* inputName;
    int channels, bits;
    bool isFloat, useDouble;
    int blockSize, length;
    float normalised; // every control is set to this
    Settings settings;
};

const Scenario scenarios[] = {
    { "stereo.wav", 2, 24, false, false, 512, 12037, 0.7f, Settings::byId }, // last block shorter
    { "mono.wav", 1, 32, true, true, 100, 4321, 0.3f, Settings::byId },      // switches off, double precision
    { "stereo.flac", 2, 16, false, false, 256, 9000, 0.8f, Settings::stateBlock },
};

struct Case
{
    const HostedPlugin* plugin;
    const char* format; // "VST3" or "VST"
    const Scenario* scenario;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const auto& plugin : hostedPlugins)
        for (const auto* format : { "VST3", "VST" })
            for (const auto& scenario : scenarios)
                cases.push_back ({ &plugin, format, &scenario });
    return cases;
}

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    const auto& s = *info.param.scenario;
    return std::string (info.param.plugin->name) + "_" + info.param.format + "_" + (s.channels == 1 ? "mono" : "stereo")
           + (s.useDouble ? "_double" : "_float") + "_block" + std::to_string (s.blockSize)
           + (s.settings == Settings::byId ? "_ids" : "_state");
}

void PrintTo (const Case& c, std::ostream* os) { *os << caseName ({ c, 0 }); }

struct RenderRun
{
    int exitCode = -1;
    juce::String output;
};

RenderRun runRenderer (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { KELLWYN_RENDER };
    command.addArray (arguments);
    RenderRun run;
    if (! process.start (command))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = int (process.getExitCode());
    return run;
}

/** id and name of every control the renderer can set, from its --list. */
std::map<juce::String, juce::String> settableIdsByName (const juce::String& pluginName)
{
    std::map<juce::String, juce::String> ids;
    const auto listing = runRenderer ({ "--list" }).output;
    bool inPlugin = false;
    for (const auto& line : juce::StringArray::fromLines (listing))
    {
        if (! line.startsWith (" "))
        {
            inPlugin = line.upToFirstOccurrenceOf (" ", false, false) == pluginName;
            continue;
        }
        // Columns are two or more spaces apart: id, name, range, default.
        juce::StringArray columns;
        for (auto rest = line.trim(); rest.isNotEmpty(); rest = rest.fromFirstOccurrenceOf ("  ", false, false).trimStart())
            columns.add (rest.upToFirstOccurrenceOf ("  ", false, false));
        if (inPlugin && columns.size() == 4 && ! columns[3].contains ("read-only"))
            ids[columns[1]] = columns[0];
    }
    return ids;
}

/** The state block as the plug-in itself wrote it: a VST2 host stores the
    chunk; the framework's VST3 hosting wraps the component's state in XML. */
juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& instance, const juce::String& format)
{
    juce::MemoryBlock state;
    if (format == "VST")
    {
        juce::VSTPluginFormat::getChunkData (&instance, state, false);
        return state;
    }

    instance.getStateInformation (state); // also hands pending edits to the plug-in
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), int (state.getSize())))
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            juce::MemoryBlock componentState;
            componentState.fromBase64Encoding (component->getAllSubText());
            return componentState;
        }
    return {};
}

void restorePluginState (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& state)
{
    if (format == "VST")
    {
        juce::VSTPluginFormat::setChunkData (&instance, state.getData(), int (state.getSize()), false);
        return;
    }

    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (xml, wrapped);
    instance.setStateInformation (wrapped.getData(), int (wrapped.getSize()));
}

juce::String plainText (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

template <typename Sample>
std::vector<std::vector<float>> playThrough (juce::AudioPluginInstance& instance, const juce::File& file, int blockSize)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    const auto length = int (reader->lengthInSamples);
    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());

    juce::AudioBuffer<float> decoded (int (reader->numChannels), length);
    reader->read (&decoded, 0, length, 0, true, true);
    juce::AudioBuffer<Sample> audio (channels, length);
    audio.clear();
    for (int ch = 0; ch < decoded.getNumChannels(); ++ch)
        for (int i = 0; i < length; ++i)
            audio.setSample (ch, i, static_cast<Sample> (decoded.getSample (ch, i)));

    instance.prepareToPlay (reader->sampleRate, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, length - start);
        juce::AudioBuffer<Sample> block (channels, n);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, audio, ch, start, n);
        instance.processBlock (block, midi);
        for (int ch = 0; ch < channels; ++ch)
            audio.copyFrom (ch, start, block, ch, 0, n);
    }
    instance.releaseResources();

    std::vector<std::vector<float>> out;
    for (int ch = 0; ch < instance.getTotalNumOutputChannels(); ++ch)
    {
        std::vector<float> samples;
        for (int i = 0; i < length; ++i)
            samples.push_back (static_cast<float> (audio.getSample (ch, i)));
        out.push_back (std::move (samples));
    }
    return out;
}

class RenderMatchesHosted : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (scan.find (*GetParam().plugin, GetParam().format, description));
    }

    /** Loaded and set up the way the renderer sets up its processor. */
    std::unique_ptr<juce::AudioPluginInstance> load (const Scenario& s)
    {
        juce::String error;
        auto instance = scan.formats.createPluginInstance (description, 48000.0, s.blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance == nullptr)
            return nullptr;

        instance->setProcessingPrecision (s.useDouble ? juce::AudioProcessor::doublePrecision : juce::AudioProcessor::singlePrecision);
        instance->setNonRealtime (true);
        return instance;
    }

    kellwyn::hostcheck::PluginScan scan;
    juce::PluginDescription description;
};
} // namespace

TEST_P (RenderMatchesHosted, BitForBit)
{
    const auto& c = GetParam();
    const auto& s = *c.scenario;
    TemporaryFolder folder;
    const auto input = folder[s.inputName];
    ASSERT_TRUE (writeAudioFile (input, makeSignal (s.channels, s.length, s.bits, s.isFloat)));

    auto hosted = load (s);
    ASSERT_NE (hosted, nullptr);
    if (s.useDouble)
    {
        ASSERT_TRUE (hosted->supportsDoublePrecisionProcessing());
    }

    // Every control a user would turn, by its name in the host.
    const auto ids = settableIdsByName (c.plugin->name);
    ASSERT_FALSE (ids.empty()) << "kellwyn-render --list names no controls of " << c.plugin->name;
    juce::StringArray changed;
    for (auto* parameter : hosted->getParameters())
    {
        const auto name = parameter->getName (100);
        const auto id = ids.find (name);
        if (id != ids.end() && ! name.containsIgnoreCase ("bypass") && name != "Dynamics")
        {
            parameter->setValueNotifyingHost (s.normalised);
            changed.add (id->second);
        }
    }
    ASSERT_FALSE (changed.isEmpty());

    // What the plug-in now holds, as the state block a host stores.
    const auto state = pluginStateOf (*hosted, c.format);
    ASSERT_GT (state.getSize(), 0u);
    juce::StringArray arguments { c.plugin->name, input.getFullPathName(), "-o", folder["out.wav"].getFullPathName(),
                                  "--bits", "float", "--block", juce::String (s.blockSize), "-q" };
    if (s.useDouble)
        arguments.add ("--double");

    if (s.settings == Settings::byId)
    {
        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());
        for (const auto& child : tree)
            if (changed.contains (child.getProperty ("id").toString()))
                arguments.addArray ({ "--set", child.getProperty ("id").toString() + "=" + plainText (child.getProperty ("value")) });
    }
    else
    {
        ASSERT_TRUE (folder["saved.state"].replaceWithData (state.getData(), state.getSize()));
        arguments.addArray ({ "--state", folder["saved.state"].getFullPathName() });

        // The session is reopened: a fresh instance gets the stored bytes.
        hosted = load (s);
        ASSERT_NE (hosted, nullptr);
        restorePluginState (*hosted, c.format, state);
    }

    const auto rendered = runRenderer (arguments);
    ASSERT_EQ (rendered.exitCode, 0) << arguments.joinIntoString (" ") << "\n"
                                     << rendered.output;

    // The buses the renderer chose for the file: the same channels out, or
    // stereo out for a plug-in that widens. A VST2 host cannot ask the plug-in
    // which layouts it takes, so the output file says how many channels it gave.
    const auto output = readAudioFile (folder["out.wav"]);
    const auto in = juce::AudioChannelSet::canonicalChannelSet (s.channels);
    ASSERT_TRUE (hosted->setBusesLayout ({ { in }, { juce::AudioChannelSet::canonicalChannelSet (output.numChannels()) } }))
        << output.numChannels() << " channels out of " << s.channels;

    const auto expected = s.useDouble ? playThrough<double> (*hosted, input, s.blockSize)
                                      : playThrough<float> (*hosted, input, s.blockSize);
    ASSERT_EQ (output.floats.size(), expected.size());
    for (size_t ch = 0; ch < expected.size(); ++ch)
    {
        ASSERT_EQ (output.floats[ch].size(), expected[ch].size());
        for (size_t i = 0; i < expected[ch].size(); ++i)
            ASSERT_EQ (output.floats[ch][i], expected[ch][i]) << "channel " << ch << " sample " << i << "\n"
                                                              << arguments.joinIntoString (" ");
    }
}

INSTANTIATE_TEST_SUITE_P (Built, RenderMatchesHosted, testing::ValuesIn (allCases()), caseName);

namespace
{
struct ProgramCase
{
    const HostedPlugin* plugin;
    const char* format; // "VST3" or "VST"
};

std::vector<ProgramCase> programCases()
{
    std::vector<ProgramCase> cases;
    for (const auto& plugin : hostedPlugins)
        for (const auto* format : { "VST3", "VST" })
            cases.push_back ({ &plugin, format });
    return cases;
}

std::string programCaseName (const testing::TestParamInfo<ProgramCase>& info)
{
    return std::string (info.param.plugin->name) + "_" + info.param.format;
}

void PrintTo (const ProgramCase& c, std::ostream* os) { *os << programCaseName ({ c, 0 }); }

class RenderMatchesHostProgram : public testing::TestWithParam<ProgramCase>
{};
} // namespace

// The project's headless host program on the built binary, at its fixed
// setting (default parameters, 512-sample blocks, 24-bit output), against
// kellwyn-render with the same file. The host's file holds the plug-in's
// float output as the framework writes 24 bits (scaled to 32-bit integers,
// rounded, then cut to the top 24 bits), so the renderer's float output is
// taken the same way.
TEST_P (RenderMatchesHostProgram, BitForBitAtTheDefaults)
{
    const auto& c = GetParam();

    // The host program gives the plug-in its default buses: the file has as
    // many channels as they take in.
    kellwyn::hostcheck::PluginScan scan;
    juce::PluginDescription description;
    ASSERT_TRUE (scan.find (*c.plugin, c.format, description));
    juce::String error;
    const auto instance = scan.formats.createPluginInstance (description, 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    TemporaryFolder folder;
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], makeSignal (instance->getTotalNumInputChannels(), 12037, 24, false)));

    const auto path = kellwyn::hostcheck::pathOf (*c.plugin, c.format);
    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { KELLWYN_HOST, path, folder["in.wav"].getFullPathName(), folder["hosted.wav"].getFullPathName() }));
    const auto hostOutput = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (60000));
    ASSERT_EQ (host.getExitCode(), 0u) << hostOutput;
    ASSERT_TRUE (hostOutput.contains (juce::String (" (") + c.format + ")")) << hostOutput;

    const auto rendered = runRenderer ({ c.plugin->name, folder["in.wav"].getFullPathName(), "-o", folder["rendered.wav"].getFullPathName(),
                                         "--bits", "float", "-q" });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.output;

    const auto hosted = readAudioFile (folder["hosted.wav"]);
    const auto output = readAudioFile (folder["rendered.wav"]);
    ASSERT_EQ (hosted.numChannels(), output.numChannels());
    ASSERT_EQ (hosted.numSamples(), output.numSamples());
    for (size_t ch = 0; ch < hosted.integers.size(); ++ch)
        for (size_t i = 0; i < hosted.integers[ch].size(); ++i)
        {
            const double v = output.floats[ch][i];
            const auto asInt32 = v <= -1.0  ? std::numeric_limits<int>::min()
                                 : v >= 1.0 ? std::numeric_limits<int>::max()
                                            : juce::roundToInt (std::numeric_limits<int>::max() * v);
            ASSERT_EQ (hosted.integers[ch][i], asInt32 >> 8) << "channel " << ch << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Built, RenderMatchesHostProgram, testing::ValuesIn (programCases()), programCaseName);

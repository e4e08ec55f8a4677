// The factory presets as hosts find and load them: the .vstpreset files
// through the framework's VST3 hosting, the presets of each LV2 bundle through
// lilv (the framework's LV2 hosting offers them as programs, and lv2info lists
// them), the VST2 programs through the framework's VST2 hosting. Each must
// give every parameter (LV2: every control port) the value the in-process
// processor holds with the preset loaded (written by kellwyn_make_reference).
#include "HostScenario.h"
#include "HostedPlugins.h"
#include "PluginScan.h"

#include <gtest/gtest.h>

#include <vector>

namespace hostcheck = kellwyn::hostcheck;

namespace
{
struct ExpectedValue
{
    juce::String parameter;
    float normalised, plain, start, end;
};

struct ExpectedPreset
{
    juce::String name;
    std::vector<ExpectedValue> values; // by parameter
    std::vector<ExpectedValue> ports;  // by LV2 control port: the port's value in `plain`
};

/** The reference's presets.txt: each factory preset's values. */
std::vector<ExpectedPreset> readExpectedPresets (const HostedPlugin& plugin)
{
    std::vector<ExpectedPreset> presets;
    juce::StringArray lines;
    lines.addLines (juce::File (referenceFolder).getChildFile (plugin.name).getChildFile ("presets.txt").loadFileAsString());
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 2 && fields[0] == "preset")
            presets.push_back ({ fields[1], {}, {} });
        else if (fields.size() == 5 && fields[0] == "port" && ! presets.empty())
            presets.back().ports.push_back ({ fields[1], 0.0f, fields[2].getFloatValue(), fields[3].getFloatValue(), fields[4].getFloatValue() });
        else if (fields.size() == 5 && ! presets.empty())
            presets.back().values.push_back ({ fields[0], fields[1].getFloatValue(), fields[2].getFloatValue(),
                                               fields[3].getFloatValue(), fields[4].getFloatValue() });
    }
    return presets;
}

juce::AudioProcessorParameter* findByName (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

/** Processes one block of silence: some formats report parameter changes
    with the next block. */
void processOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> block (hostcheck::bufferChannels (instance), hostcheck::blockSize);
    block.clear();
    juce::MidiBuffer midi;
    instance.processBlock (block, midi);
}

class PresetFiles : public testing::TestWithParam<const HostedPlugin*>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (const char* format)
    {
        juce::PluginDescription description;
        if (! scan.find (*GetParam(), format, description))
            return nullptr;
        juce::String error;
        auto instance = scan.formats.createPluginInstance (description, hostcheck::sampleRate, hostcheck::blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay (hostcheck::sampleRate, hostcheck::blockSize);
        return instance;
    }

    hostcheck::PluginScan scan;
    const std::vector<ExpectedPreset> expected = readExpectedPresets (*GetParam());
};

std::vector<const HostedPlugin*> allPlugins()
{
    std::vector<const HostedPlugin*> plugins;
    for (const auto& plugin : hostedPlugins)
        plugins.push_back (&plugin);
    return plugins;
}

std::string caseName (const testing::TestParamInfo<const HostedPlugin*>& info)
{
    return info.param->name;
}
} // namespace

// VST3 parameters travel normalised, as float: each must be the very value
// the in-process processor holds.
TEST_P (PresetFiles, Vst3PresetFilesLoadTheirValues)
{
    auto instance = load ("VST3");
    ASSERT_NE (instance, nullptr);
    ASSERT_FALSE (expected.empty()) << "no presets in the reference";

    for (const auto& preset : expected)
    {
        SCOPED_TRACE (preset.name);
        juce::MemoryBlock file;
        ASSERT_TRUE (juce::File (GetParam()->vst3Presets).getChildFile (preset.name + ".vstpreset").loadFileAsData (file));

        struct Loader : juce::ExtensionsVisitor
        {
            const juce::MemoryBlock& data;
            bool loaded = false;
            explicit Loader (const juce::MemoryBlock& d) : data (d) {}
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (data); }
        } loader { file };
        instance->getExtensions (loader);
        ASSERT_TRUE (loader.loaded) << "the VST3 hosting refuses the file";
        processOneBlock (*instance);

        for (const auto& value : preset.values)
        {
            auto* parameter = findByName (*instance, value.parameter);
            ASSERT_NE (parameter, nullptr) << value.parameter;
            EXPECT_EQ (parameter->getValue(), value.normalised) << value.parameter;
        }
    }
}

// LV2 presets carry the values of the plug-in's control ports (and its
// state): the framework's LV2 hosting maps each port's range onto 0..1
// linearly, which is exact to float rounding. The bundle lists the factory
// presets and nothing else.
TEST_P (PresetFiles, Lv2PresetsAreListedAndLoadTheirPortValues)
{
    auto instance = load ("LV2");
    ASSERT_NE (instance, nullptr);
    ASSERT_FALSE (expected.empty()) << "no presets in the reference";

    juce::StringArray listed;
    for (int program = 0; program < instance->getNumPrograms(); ++program)
        listed.add (instance->getProgramName (program));

    for (const auto& preset : expected)
    {
        SCOPED_TRACE (preset.name);
        const auto program = listed.indexOf (preset.name);
        ASSERT_GE (program, 0) << "lilv does not list it";
        listed.set (program, {});

        instance->setCurrentProgram (program);
        processOneBlock (*instance);
        ASSERT_FALSE (preset.ports.empty());
        for (const auto& port : preset.ports)
        {
            auto* parameter = findByName (*instance, port.parameter);
            ASSERT_NE (parameter, nullptr) << port.parameter;
            const auto span = port.end - port.start;
            EXPECT_NEAR (port.start + parameter->getValue() * span, port.plain, std::abs (span) * 1.0e-6f) << port.parameter;
        }
    }
    listed.removeEmptyStrings();
    EXPECT_TRUE (listed.isEmpty()) << "presets not in the table: " << listed.joinIntoString (", ");

    // lv2info, lilv's own listing, names each preset.
    juce::ChildProcess lv2info;
    const auto path = juce::File (GetParam()->lv2).getParentDirectory().getFullPathName();
    ASSERT_TRUE (lv2info.start (juce::StringArray { "env", "LV2_PATH=" + path, KELLWYN_LV2INFO, GetParam()->lv2Uri }));
    const auto info = lv2info.readAllProcessOutput();
    const auto presets = info.fromFirstOccurrenceOf ("Presets:", false, false);
    for (const auto& preset : expected)
        EXPECT_TRUE (presets.contains (preset.name)) << preset.name << " is not among lv2info's presets:\n"
                                                     << presets;
}

// VST2 hosts list a plug-in's programs as its presets: "Default", then the
// factory presets. VST2 parameters travel normalised, as float: selecting a
// factory preset must give each parameter the very value the in-process
// processor holds, and "Default" every parameter the value it opened with
// (VST2 has no default values of its own: the host's parameters report none).
// Each program is selected after another has moved the parameters, "Default"
// last.
TEST_P (PresetFiles, Vst2ProgramsAreTheFactoryPresets)
{
    auto instance = load ("VST");
    ASSERT_NE (instance, nullptr);
    ASSERT_FALSE (expected.empty()) << "no presets in the reference";
    std::vector<float> opened;
    for (auto* parameter : instance->getParameters())
        opened.push_back (parameter->getValue());
    ASSERT_EQ (instance->getNumPrograms(), static_cast<int> (expected.size()) + 1);

    for (size_t program = 1; program <= expected.size(); ++program)
    {
        const auto& preset = expected[program - 1];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (instance->getProgramName (static_cast<int> (program)), preset.name);

        instance->setCurrentProgram (static_cast<int> (program));
        EXPECT_EQ (instance->getCurrentProgram(), static_cast<int> (program));
        for (const auto& value : preset.values)
        {
            auto* parameter = findByName (*instance, value.parameter);
            ASSERT_NE (parameter, nullptr) << value.parameter;
            EXPECT_EQ (parameter->getValue(), value.normalised) << value.parameter;
        }
    }

    SCOPED_TRACE ("Default");
    EXPECT_EQ (instance->getProgramName (0), "Default");
    instance->setCurrentProgram (0);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
    const auto& parameters = instance->getParameters();
    for (size_t i = 0; i < opened.size(); ++i)
        if (parameters[static_cast<int> (i)]->isAutomatable())
            EXPECT_EQ (parameters[static_cast<int> (i)]->getValue(), opened[i]) << parameters[static_cast<int> (i)]->getName (100);
}

INSTANTIATE_TEST_SUITE_P (Built, PresetFiles, testing::ValuesIn (allPlugins()), caseName);

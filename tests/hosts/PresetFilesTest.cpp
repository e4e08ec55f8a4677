// The factory presets as hosts find and load them: the .vstpreset files
// through the framework's VST3 hosting, the presets of each LV2 bundle through
// lilv (the framework's LV2 hosting offers them as programs, and lv2info lists
// them), the VST2 programs through the framework's VST2 hosting. Each must
// give every parameter the value the in-process processor holds with the
// preset loaded (written by kellwyn_make_reference).
#include "HostScenario.h"
#include "HostedPlugins.h"
#include "PluginScan.h"

#include <gtest/gtest.h>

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
    std::vector<ExpectedValue> values;
};

/** The reference's presets.txt: "Default" first, then the factory presets. */
std::vector<ExpectedPreset> readExpectedPresets (const HostedPlugin& plugin)
{
    std::vector<ExpectedPreset> presets;
    juce::StringArray lines;
    lines.addLines (juce::File (referenceFolder).getChildFile (plugin.name).getChildFile ("presets.txt").loadFileAsString());
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() == 2 && fields[0] == "preset")
            presets.push_back ({ fields[1], {} });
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
    ASSERT_GT (expected.size(), 1u) << "no presets in the reference";

    for (size_t i = 1; i < expected.size(); ++i)
    {
        const auto& preset = expected[i];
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

// LV2 hosts see plain values, without the skew of the processor's ranges: the
// framework's LV2 hosting maps them onto 0..1 linearly, which is exact to
// float rounding.
TEST_P (PresetFiles, Lv2PresetsAreListedAndLoadTheirValues)
{
    auto instance = load ("LV2");
    ASSERT_NE (instance, nullptr);
    ASSERT_GT (expected.size(), 1u) << "no presets in the reference";

    juce::StringArray listed;
    for (int program = 0; program < instance->getNumPrograms(); ++program)
        listed.add (instance->getProgramName (program));

    // "Default" last: the plug-in reports a value to the host when it changes,
    // and before that the host knows only the default its metadata gives, to
    // six digits.
    auto order = expected;
    std::rotate (order.begin(), order.begin() + 1, order.end());
    for (const auto& preset : order)
    {
        SCOPED_TRACE (preset.name);
        const auto program = listed.indexOf (preset.name);
        if (preset.name == "Default" && program < 0)
            continue; // only a plug-in with programs has a "Default" preset
        ASSERT_GE (program, 0) << "lilv does not list it";
        listed.set (program, {});

        instance->setCurrentProgram (program);
        processOneBlock (*instance);
        for (const auto& value : preset.values)
        {
            auto* parameter = findByName (*instance, value.parameter);
            ASSERT_NE (parameter, nullptr) << value.parameter;
            const auto span = value.end - value.start;
            EXPECT_NEAR (value.start + parameter->getValue() * span, value.plain, span * 1.0e-6f) << value.parameter;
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
    for (size_t i = 1; i < expected.size(); ++i)
        EXPECT_TRUE (presets.contains (expected[i].name)) << expected[i].name << " is not among lv2info's presets:\n"
                                                          << presets;
}

// VST2 hosts list a plug-in's programs as its presets: "Default", then the
// factory presets. VST2 parameters travel normalised, as float: selecting a
// program must give each the very value the in-process processor holds. Each
// program is selected after another has moved the parameters, "Default" last.
TEST_P (PresetFiles, Vst2ProgramsAreTheFactoryPresets)
{
    auto instance = load ("VST");
    ASSERT_NE (instance, nullptr);
    ASSERT_GT (expected.size(), 1u) << "no presets in the reference";
    ASSERT_EQ (instance->getNumPrograms(), static_cast<int> (expected.size()));

    for (size_t i = 1; i <= expected.size(); ++i)
    {
        const auto program = static_cast<int> (i % expected.size());
        const auto& preset = expected[static_cast<size_t> (program)];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (instance->getProgramName (program), preset.name);

        instance->setCurrentProgram (program);
        EXPECT_EQ (instance->getCurrentProgram(), program);
        for (const auto& value : preset.values)
        {
            auto* parameter = findByName (*instance, value.parameter);
            ASSERT_NE (parameter, nullptr) << value.parameter;
            EXPECT_EQ (parameter->getValue(), value.normalised) << value.parameter;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Built, PresetFiles, testing::ValuesIn (allPlugins()), caseName);

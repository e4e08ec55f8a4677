// A small LV2 host of our own on lilv, the library most Linux hosts (Ardour,
// Carla, jalv, Audacity's LV2 support, lv2apply) read LV2 plug-ins with. It
// loads each built bundle beside the LV2 core and schema bundles that such a
// host also sees, and checks what lilv makes of the metadata (every parameter
// a control port in the numbers its editor shows, the meters output ports,
// nothing required of the host), that the plug-in starts with as little as
// hosts offer, and how a restored state and the ports meet.
#include "HostedPlugins.h"
#include "tools/lv2/HostUrids.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr uint32_t blockLength = 256;

using kellwyn::lv2host::UridMap;

/** A parameter as the processor holds it (kellwyn_make_reference's
    lv2-ports.txt). */
struct Parameter
{
    std::string id, name, unit; // unit: dB, kHz, switch or plain
    double start, end, defaultValue;
};

struct Reference
{
    std::vector<Parameter> parameters;
    std::vector<std::string> meters;
    double gainStart = 0, gainEnd = 0; // 0 to 0: no gain
};

Reference readReference (const HostedPlugin& plugin)
{
    Reference reference;
    std::ifstream file (std::string (referenceFolder) + "/" + plugin.name + "/lv2-ports.txt");
    for (std::string line; std::getline (file, line);)
    {
        std::vector<std::string> fields;
        std::stringstream stream (line);
        for (std::string field; std::getline (stream, field, '\t');)
            fields.push_back (field);
        if (fields.size() == 7 && fields[0] == "parameter")
            reference.parameters.push_back ({ fields[1], fields[2], fields[3], std::stod (fields[4]), std::stod (fields[5]), std::stod (fields[6]) });
        else if (fields.size() == 3 && fields[0] == "meter")
            reference.meters.push_back (fields[1]);
        else if (fields.size() == 3 && fields[0] == "gain")
            reference.gainStart = std::stod (fields[1]), reference.gainEnd = std::stod (fields[2]);
    }
    return reference;
}

/** A plain value as the number its editor shows: dB for gains (-100 for
    silence), as kept otherwise. Worked out here, not by the suite's code. */
double portNumber (const std::string& unit, double plain)
{
    return unit == "dB" ? (plain > 1.0e-5 ? 20.0 * std::log10 (plain) : -100.0) : plain;
}

class Lv2World
{
public:
    explicit Lv2World (const HostedPlugin& hosted)
    {
        for (const auto* bundle : { KELLWYN_LV2_CORE_BUNDLE, KELLWYN_LV2_SCHEMAS_BUNDLE })
            loadBundle (bundle);
        loadBundle (hosted.lv2);
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);

        auto* uri = lilv_new_uri (world, hosted.lv2Uri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    ~Lv2World()
    {
        for (auto& [uri, node] : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }

    /** The world's node for a URI, kept for the world's life. */
    const LilvNode* node (const char* uri)
    {
        auto& found = nodes[uri];
        if (found == nullptr)
            found = lilv_new_uri (world, uri);
        return found;
    }

    bool is (const LilvPort* port, const char* type) { return lilv_port_is_a (plugin, port, node (type)); }
    bool has (const LilvPort* port, const char* property) { return lilv_port_has_property (plugin, port, node (property)); }
    std::string symbol (const LilvPort* port) const { return lilv_node_as_string (lilv_port_get_symbol (plugin, port)); }

    std::string name (const LilvPort* port) const
    {
        auto* value = lilv_port_get_name (plugin, port);
        std::string text = lilv_node_as_string (value);
        lilv_node_free (value);
        return text;
    }

    /** The port's default, minimum and maximum (NaN where none). */
    std::array<float, 3> range (const LilvPort* port) const
    {
        LilvNode *value = nullptr, *minimum = nullptr, *maximum = nullptr;
        lilv_port_get_range (plugin, port, &value, &minimum, &maximum);
        std::array<float, 3> result {};
        int i = 0;
        for (auto* n : { value, minimum, maximum })
        {
            result[size_t (i++)] = n != nullptr ? lilv_node_as_float (n) : NAN;
            lilv_node_free (n);
        }
        return result;
    }

    std::string unit (const LilvPort* port)
    {
        auto* units = lilv_port_get_value (plugin, port, node (LV2_UNITS__unit));
        std::string text = units != nullptr && lilv_nodes_size (units) > 0 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        lilv_nodes_free (units);
        return text;
    }

    std::string designation (const LilvPort* port)
    {
        auto* designations = lilv_port_get_value (plugin, port, node (LV2_CORE__designation));
        std::string text = designations != nullptr && lilv_nodes_size (designations) > 0 ? lilv_node_as_uri (lilv_nodes_get_first (designations)) : "";
        lilv_nodes_free (designations);
        return text;
    }

    std::vector<const LilvPort*> ports (const char* direction, const char* type)
    {
        std::vector<const LilvPort*> result;
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            if (is (port, direction) && is (port, type))
                result.push_back (port);
        }
        return result;
    }

    LilvWorld* const world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

private:
    void loadBundle (const char* folder)
    {
        auto* bundle = lilv_new_file_uri (world, nullptr, (std::string (folder) + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
    }

    std::map<std::string, LilvNode*> nodes;
};

/** What a host offers the plug-in. */
struct Offer
{
    const char* name;
    bool map;
    bool eightByteMaximum; // the maximum block length as atom:Long, as Audacity and lv2file pass it
    bool bounded;
};

// clang-format off
const Offer offers[] = {
    { "the URID map alone",                                 true,  false, false },
    { "an 8-byte maximum and no bounded block lengths",     true,  true,  false },
    { "nothing at all",                                     false, false, false },
};
// clang-format on

/** One running instance with every port connected, as a host runs it: the
    control ports at their defaults, the audio a little noise. */
class Lv2Instance
{
public:
    Lv2Instance (Lv2World& w, UridMap& urids, const Offer& offer)
        : world (w)
    {
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int64_t), urids.map (LV2_ATOM__Long), &maximum },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        mapFeature = { LV2_URID__map, &urids.mapFeature };
        unmapFeature = { LV2_URID__unmap, &urids.unmapFeature };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        floatType = urids.map (LV2_ATOM__Float);
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        if (offer.map)
            features.insert (features.end(), { &mapFeature, &unmapFeature });
        if (offer.eightByteMaximum)
            features.push_back (&optionsFeature);
        if (offer.bounded)
            features.push_back (&boundedFeature);
        features.push_back (nullptr);

        instance = lilv_plugin_instantiate (world.plugin, sampleRate, features.data());
        if (instance == nullptr)
            return;

        const auto numPorts = lilv_plugin_get_num_ports (world.plugin);
        controls.resize (numPorts, 0.0f);
        audio.resize (numPorts);
        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, index);
            if (world.is (port, LV2_CORE__AudioPort))
            {
                audio[index].resize (static_cast<size_t> (maximum));
                lilv_instance_connect_port (instance, index, audio[index].data());
            }
            else
            {
                controls[index] = world.is (port, LV2_CORE__InputPort) ? world.range (port)[0] : 0.0f;
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
        }
        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance == nullptr)
            return;
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }

    bool isValid() const { return instance != nullptr; }

    /** Runs a block of the same noise every instance gets; returns the
        outputs, one channel after the other. */
    std::vector<float> run (uint32_t frames)
    {
        uint32_t noise = 12345u;
        std::vector<float> out;
        for (uint32_t i = 0; i < controls.size(); ++i)
            if (world.is (lilv_plugin_get_port_by_index (world.plugin, i), LV2_CORE__AudioPort)
                && world.is (lilv_plugin_get_port_by_index (world.plugin, i), LV2_CORE__InputPort))
                for (uint32_t f = 0; f < frames; ++f)
                    audio[i][f] = float (int ((noise = noise * 1664525u + 1013904223u) >> 9) - (1 << 22)) / float (1 << 23);
        lilv_instance_run (instance, frames);
        for (uint32_t i = 0; i < controls.size(); ++i)
            if (world.is (lilv_plugin_get_port_by_index (world.plugin, i), LV2_CORE__AudioPort)
                && world.is (lilv_plugin_get_port_by_index (world.plugin, i), LV2_CORE__OutputPort))
                out.insert (out.end(), audio[i].begin(), audio[i].begin() + frames);
        return out;
    }

    /** The value of the control port with this symbol. */
    float& control (const std::string& symbol)
    {
        for (uint32_t i = 0; i < controls.size(); ++i)
            if (world.symbol (lilv_plugin_get_port_by_index (world.plugin, i)) == symbol)
                return controls[i];
        ADD_FAILURE() << "no port " << symbol;
        return controls[0];
    }

    const LV2_Feature* const* featureList() const { return features.data(); }

    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    uint32_t floatType = 0;

private:
    Lv2World& world;
    int64_t maximum = 4096;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<const LV2_Feature*> features;
    std::vector<std::vector<float>> audio;
};

class Lv2HostTest : public testing::TestWithParam<const HostedPlugin*>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin, nullptr) << GetParam()->lv2Uri << " not found in " << GetParam()->lv2;
        ASSERT_FALSE (reference.parameters.empty()) << "no reference for " << GetParam()->name;
    }

    Lv2World world { *GetParam() };
    UridMap urids;
    const Reference reference = readReference (*GetParam());
};

std::string caseName (const testing::TestParamInfo<const HostedPlugin*>& info)
{
    return info.param->name;
}
} // namespace

// Hosts file the plug-in under the class lilv reports (Ardour's plug-in
// manager, Carla's categories).
TEST_P (Lv2HostTest, IsFiledUnderItsOwnClass)
{
    const auto* pluginClass = lilv_plugin_get_class (world.plugin);
    ASSERT_NE (pluginClass, nullptr);
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)),
                  (std::string (LV2_CORE_PREFIX) + GetParam()->lv2Class).c_str());
}

// Hosts that know only control ports (lv2apply, ecasound, Audacity) refuse a
// plug-in with an atom port, and those that lack a feature it requires.
TEST_P (Lv2HostTest, RequiresNothingAndHasOnlyAudioAndControlPorts)
{
    auto* required = lilv_plugin_get_required_features (world.plugin);
    EXPECT_EQ (lilv_nodes_size (required), 0u);
    lilv_nodes_free (required);
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (world.plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (world.plugin, i);
        EXPECT_TRUE (world.is (port, LV2_CORE__AudioPort) || world.is (port, LV2_CORE__ControlPort)) << world.symbol (port);
    }
}

// Every automatable parameter is an input control port named by its id, in
// the numbers its editor shows (gains in dB, frequencies in kHz), switches
// toggled; then the host's switches: the plug-in's own bypass is the host's
// bypass (lv2:enabled, which reads the other way round; a plug-in without one
// still has the switch), and lv2:freeWheeling, under the symbols earlier
// builds had. What the plug-in writes itself are output ports.
TEST_P (Lv2HostTest, ParametersAreControlPortsInTheEditorsNumbers)
{
    const auto inputs = world.ports (LV2_CORE__InputPort, LV2_CORE__ControlPort);
    const auto ownBypass = std::any_of (reference.parameters.begin(), reference.parameters.end(), [] (const Parameter& p) { return p.id == "bypass"; });
    ASSERT_EQ (inputs.size(), reference.parameters.size() + (ownBypass ? 1 : 2));
    size_t next = 0;
    for (const auto& parameter : reference.parameters)
    {
        if (parameter.id == "bypass")
            continue;
        SCOPED_TRACE (parameter.id);
        const auto* port = inputs[next++];
        EXPECT_EQ (world.symbol (port), parameter.id);
        EXPECT_EQ (world.name (port), parameter.name);
        const auto range = world.range (port);
        const auto tolerance = 1.0e-5 * std::max (1.0, std::abs (portNumber (parameter.unit, parameter.end)));
        EXPECT_NEAR (range[0], portNumber (parameter.unit, parameter.defaultValue), tolerance);
        EXPECT_NEAR (range[1], portNumber (parameter.unit, parameter.start), tolerance);
        EXPECT_NEAR (range[2], portNumber (parameter.unit, parameter.end), tolerance);
        EXPECT_EQ (world.unit (port), parameter.unit == "dB" ? LV2_UNITS__db : parameter.unit == "kHz" ? LV2_UNITS__khz
                                                                                                       : "");
        EXPECT_EQ (world.has (port, LV2_CORE__toggled), parameter.unit == "switch");
    }

    const auto* enabled = inputs[inputs.size() - 2];
    EXPECT_EQ (world.symbol (enabled), "enabled");
    EXPECT_EQ (world.designation (enabled), LV2_CORE__enabled);
    EXPECT_TRUE (world.has (enabled, LV2_CORE__toggled));
    EXPECT_EQ (world.range (enabled)[0], 1.0f);
    EXPECT_EQ (world.symbol (inputs.back()), "freeWheeling");
    EXPECT_EQ (world.designation (inputs.back()), LV2_CORE__freeWheeling);

    std::vector<std::string> outputs, expectedOutputs = reference.meters;
    for (const auto* port : world.ports (LV2_CORE__OutputPort, LV2_CORE__ControlPort))
        outputs.push_back (world.symbol (port));
    if (reference.gainEnd > reference.gainStart)
    {
        expectedOutputs.push_back ("gain");
        const auto* gain = world.ports (LV2_CORE__OutputPort, LV2_CORE__ControlPort).back();
        EXPECT_EQ (world.unit (gain), LV2_UNITS__db);
        EXPECT_NEAR (world.range (gain)[1], portNumber ("dB", reference.gainStart), 1.0e-4);
        EXPECT_NEAR (world.range (gain)[2], portNumber ("dB", reference.gainEnd), 1.0e-4);
    }
    EXPECT_EQ (outputs, expectedOutputs);
}

// A host offering the URID map alone, one passing its maximum block length
// as an 8-byte integer without bounded block lengths (Audacity, lv2file), and
// one offering nothing: the plug-in starts, and runs blocks of any length.
TEST_P (Lv2HostTest, StartsInAHostThatOffersLittle)
{
    for (const auto& offer : offers)
    {
        SCOPED_TRACE (offer.name);
        Lv2Instance plugin (world, urids, offer);
        ASSERT_TRUE (plugin.isValid());
        for (const auto frames : { 1u, 0u, 4096u, blockLength })
            for (const auto sample : plugin.run (frames))
                ASSERT_TRUE (std::isfinite (sample)) << frames << "-frame block";
    }
}

// A state saved from the plug-in restores into a fresh instance whose ports
// the host leaves at their defaults (as a session saved before control ports,
// or by a host that saves none, reopens): the restored values hold, and it
// sounds as the original. Restored with its port values (as jalv and Ardour's
// presets do), the same.
TEST_P (Lv2HostTest, ARestoredStateSoundsLikeTheOriginal)
{
    LilvState* state = nullptr;
    std::vector<float> originalSound;
    {
        Lv2Instance original (world, urids, offers[1]);
        ASSERT_TRUE (original.isValid());
        for (const auto& parameter : reference.parameters)
            if (parameter.id != "bypass")
                original.control (parameter.id) = float (portNumber (parameter.unit, parameter.defaultValue > parameter.start ? parameter.start : parameter.end));
        originalSound = original.run (blockLength);
        state = lilv_state_new_from_instance (
            world.plugin, original.instance, &urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
            [] (const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
                auto& instance = *static_cast<Lv2Instance*> (self);
                *size = sizeof (float);
                *type = instance.floatType;
                return &instance.control (symbol);
            },
            &original, 0, original.featureList());
    }
    ASSERT_NE (state, nullptr);

    for (const bool withPortValues : { false, true })
    {
        SCOPED_TRACE (withPortValues ? "with its port values" : "the ports left at their defaults");
        Lv2Instance restored (world, urids, offers[1]);
        ASSERT_TRUE (restored.isValid());
        const LilvSetPortValueFunc setPortValue = [] (const char* symbol, void* self, const void* value, uint32_t, uint32_t) {
            static_cast<Lv2Instance*> (self)->control (symbol) = *static_cast<const float*> (value);
        };
        lilv_state_restore (state, restored.instance, withPortValues ? setPortValue : nullptr, &restored, 0, restored.featureList());
        EXPECT_EQ (restored.run (blockLength), originalSound);
    }
    lilv_state_free (state);
}

// Hosts that apply presets through the ports (Audacity, Qtractor, lv2file -P)
// find a value for every input control port in each preset (but the host's
// own free-wheeling), and hosts that restore them find the state as well.
TEST_P (Lv2HostTest, PresetsCarryEveryPortValueAndTheState)
{
    auto* presets = lilv_plugin_get_related (world.plugin, world.node (LV2_PRESETS__Preset));
    ASSERT_GT (lilv_nodes_size (presets), 0u);
    std::vector<std::string> expected;
    for (const auto* port : world.ports (LV2_CORE__InputPort, LV2_CORE__ControlPort))
        if (world.designation (port) != LV2_CORE__freeWheeling)
            expected.push_back (world.symbol (port));

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        SCOPED_TRACE (lilv_node_as_uri (preset));
        lilv_world_load_resource (world.world, preset);
        auto* state = lilv_state_new_from_world (world.world, &urids.mapFeature, preset);
        ASSERT_NE (state, nullptr);
        std::vector<std::string> symbols;
        lilv_state_emit_port_values (
            state, [] (const char* symbol, void* list, const void*, uint32_t, uint32_t) { static_cast<std::vector<std::string>*> (list)->push_back (symbol); },
            &symbols);
        std::sort (symbols.begin(), symbols.end());
        auto sorted = expected;
        std::sort (sorted.begin(), sorted.end());
        EXPECT_EQ (symbols, sorted);
        EXPECT_EQ (lilv_state_get_num_properties (state), 1u) << "the plug-in's state";
        lilv_state_free (state);
    }
    lilv_nodes_free (presets);
}

INSTANTIATE_TEST_SUITE_P (Built, Lv2HostTest, testing::ValuesIn ([] {
                              std::vector<const HostedPlugin*> plugins;
                              for (const auto& plugin : hostedPlugins)
                                  plugins.push_back (&plugin);
                              return plugins;
                          }()),
                          caseName);

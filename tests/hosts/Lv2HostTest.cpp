// A small LV2 host of our own on lilv, the library most Linux hosts (Ardour,
// Carla, jalv) read LV2 plug-ins with. It loads each built bundle beside the
// LV2 core and schema bundles that such a host also sees, and checks what
// lilv makes of the metadata and what the plug-in tells the host about its
// parameters over its control output.
#include "HostedPlugins.h"
#include "tools/lv2/HostUrids.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int32_t blockSize = 256;

/** Parameters that only the plug-in sets: the host reads them, never writes. */
std::set<std::string> readOnlyParameters (const std::string& pluginName)
{
    if (pluginName == "Trevane" || pluginName == "VESK" || pluginName == "Morlisk")
        return { "hostmeter" };
    return {};
}

using kellwyn::lv2host::UridMap;

/** A parameter as the plug-in's metadata describes it. */
struct Parameter
{
    std::string uri, id;
    float defaultValue, minimum, maximum;
};

using Values = std::map<std::string, float>; // parameter URI -> plain value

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

    ~Lv2World() { lilv_world_free (world); }

    /** The parameter URIs the plug-in lists under patch:readable or patch:writable. */
    std::set<std::string> listed (const char* predicate) const
    {
        std::set<std::string> result;
        auto* property = lilv_new_uri (world, predicate);
        auto* found = lilv_plugin_get_value (plugin, property); // loads the plug-in's data first
        LILV_FOREACH (nodes, i, found)
            result.insert (lilv_node_as_uri (lilv_nodes_get (found, i)));
        lilv_nodes_free (found);
        lilv_node_free (property);
        return result;
    }

    std::vector<Parameter> parameters() const
    {
        const std::string prefix = std::string (lilv_node_as_uri (lilv_plugin_get_uri (plugin))) + ":";
        std::vector<Parameter> result;
        for (const auto& uri : listed (LV2_PATCH__readable))
            result.push_back ({ uri, uri.substr (prefix.size()), number (uri, LV2_CORE__default),
                                number (uri, LV2_CORE__minimum), number (uri, LV2_CORE__maximum) });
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

    float number (const std::string& subject, const char* predicate) const
    {
        auto* s = lilv_new_uri (world, subject.c_str());
        auto* p = lilv_new_uri (world, predicate);
        auto* value = lilv_world_get (world, s, p, nullptr);
        const auto result = value != nullptr ? lilv_node_as_float (value) : NAN;
        lilv_node_free (value);
        lilv_node_free (p);
        lilv_node_free (s);
        return result;
    }
};

/** One running instance with every port connected, as a host runs it. */
class Lv2Instance
{
public:
    Lv2Instance (const Lv2World& w, UridMap& u)
        : world (w), urids (u)
    {
        lv2_atom_forge_init (&forge, &urids.mapFeature);
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &blockSize },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &minimumBlock },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        optionsFeature.data = options.data();
        featureList = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (world.plugin, sampleRate, featureList.data());
        if (instance == nullptr)
            return;

        auto* audioPort = lilv_new_uri (world.world, LV2_CORE__AudioPort);
        auto* atomPort = lilv_new_uri (world.world, LV2_ATOM__AtomPort);
        auto* inputPort = lilv_new_uri (world.world, LV2_CORE__InputPort);
        const auto numPorts = lilv_plugin_get_num_ports (world.plugin);
        controls.resize (numPorts, 0.0f);
        audio.resize (numPorts);

        for (uint32_t index = 0; index < numPorts; ++index)
        {
            const auto* port = lilv_plugin_get_port_by_index (world.plugin, index);
            const bool isInput = lilv_port_is_a (world.plugin, port, inputPort);
            void* data = nullptr;

            if (lilv_port_is_a (world.plugin, port, audioPort))
            {
                audio[index].assign (blockSize, 0.0f);
                data = audio[index].data();
            }
            else if (lilv_port_is_a (world.plugin, port, atomPort))
            {
                data = isInput ? static_cast<void*> (controlIn.data()) : static_cast<void*> (controlOut.data());
            }
            else
            {
                LilvNode* defaultValue = nullptr;
                lilv_port_get_range (world.plugin, port, &defaultValue, nullptr, nullptr);
                controls[index] = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : 0.0f;
                lilv_node_free (defaultValue);
                data = &controls[index];
                if (std::string (lilv_node_as_string (lilv_port_get_symbol (world.plugin, port))) == "enabled")
                    enabled = &controls[index];
            }
            lilv_instance_connect_port (instance, index, data);
        }
        lilv_node_free (inputPort);
        lilv_node_free (atomPort);
        lilv_node_free (audioPort);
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
    /** The host's bypass: the port designated lv2:enabled. */
    void setEnabled (bool on) { *enabled = on ? 1.0f : 0.0f; }
    const LV2_Feature* const* features() const { return featureList.data(); }

    /** Runs one block with the given messages on the control input and
        returns the values the plug-in announced with patch:Set. */
    Values run (bool askForValues, const Values& set = {})
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (controlIn.data()), controlIn.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        for (const auto& [uri, value] : set)
            kellwyn::lv2host::forgePatchSet (forge, urids, uri, value);
        if (askForValues)
        {
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        // The room the host gives the plug-in to write into.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (controlOut.data());
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t> (controlOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));

        lilv_instance_run (instance, blockSize);
        return announced (*out);
    }

    LilvInstance* instance = nullptr;

private:
    Values announced (const LV2_Atom_Sequence& out)
    {
        Values values;
        if (out.atom.type != urids.map (LV2_ATOM__Sequence))
            return values;

        LV2_ATOM_SEQUENCE_FOREACH (&out, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (event->body.type != urids.map (LV2_ATOM__Object) || object->body.otype != urids.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property, urids.map (LV2_PATCH__value), &value, 0);
            // clang-format off
            if (property != nullptr && property->type == urids.map (LV2_ATOM__URID) && value != nullptr && value->type == urids.map (LV2_ATOM__Float))
                values[urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body)]
                    = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            // clang-format on
        }
        return values;
    }

    const Lv2World& world;
    UridMap& urids;
    LV2_Atom_Forge forge;
    int32_t minimumBlock = 1;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmapFeature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> featureList;
    std::vector<uint64_t> controlIn = std::vector<uint64_t> (4096), controlOut = std::vector<uint64_t> (8192); // 8-byte aligned
    std::vector<float> controls;
    float* enabled = nullptr;
    std::vector<std::vector<float>> audio;
};

std::string caseName (const testing::TestParamInfo<const HostedPlugin*>& info)
{
    return info.param->name;
}

class Lv2HostTest : public testing::TestWithParam<const HostedPlugin*>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (world.plugin, nullptr) << GetParam()->lv2Uri << " not found in " << GetParam()->lv2;
        parameters = world.parameters();
        ASSERT_FALSE (parameters.empty());
    }

    bool isReadOnly (const Parameter& p) const { return readOnly.count (p.id) != 0; }

    /** Every writable parameter at the end of its range farther from its
        default, at least half the range away from it. */
    Values settings() const
    {
        Values values;
        for (const auto& p : parameters)
            if (! isReadOnly (p))
                values[p.uri] = p.defaultValue - p.minimum > p.maximum - p.defaultValue ? p.minimum : p.maximum;
        return values;
    }

    /** Every parameter announced; writable ones with the expected values,
        within a share of their range, read-only ones within their range. */
    void expectAllValues (const Values& announced, const Values& expected, float shareOfRange = 1.0e-5f) const
    {
        for (const auto& p : parameters)
        {
            const auto found = announced.find (p.uri);
            ASSERT_NE (found, announced.end()) << p.id << " was not announced";
            const auto tolerance = shareOfRange * (p.maximum - p.minimum);
            if (isReadOnly (p))
            {
                EXPECT_GE (found->second, p.minimum - tolerance) << p.id;
                EXPECT_LE (found->second, p.maximum + tolerance) << p.id;
            }
            else
            {
                EXPECT_NEAR (found->second, expected.at (p.uri), tolerance) << p.id;
            }
        }
    }

    Values defaults() const
    {
        Values values;
        for (const auto& p : parameters)
            values[p.uri] = p.defaultValue;
        return values;
    }

    Lv2World world { *GetParam() };
    UridMap urids;
    std::vector<Parameter> parameters;
    const std::set<std::string> readOnly = readOnlyParameters (GetParam()->name);
};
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

TEST_P (Lv2HostTest, ReadOnlyParametersAreReadableButNotWritable)
{
    const auto readable = world.listed (LV2_PATCH__readable);
    const auto writable = world.listed (LV2_PATCH__writable);
    for (const auto& p : parameters)
        EXPECT_EQ (writable.count (p.uri) != 0, ! isReadOnly (p)) << p.id;
    for (const auto& uri : writable)
        EXPECT_EQ (readable.count (uri), 1u) << uri << " is writable but not readable";
    for (const auto& id : readOnly)
        EXPECT_EQ (readable.count (std::string (GetParam()->lv2Uri) + ":" + id), 1u) << id << " is not readable";
}

// Generic controls show the real values from the start: every value comes
// once after instantiation, unasked, and not again unless asked.
TEST_P (Lv2HostTest, AnnouncesEveryValueOnceInstantiated)
{
    Lv2Instance plugin (world, urids);
    ASSERT_TRUE (plugin.isValid());
    expectAllValues (plugin.run (false), defaults());

    const auto next = plugin.run (false);
    for (const auto& p : parameters)
    {
        if (! isReadOnly (p))
        {
            EXPECT_EQ (next.count (p.uri), 0u) << p.id << " announced again unasked";
        }
    }
}

TEST_P (Lv2HostTest, AnswersPatchGetWithEveryValueAfterPatchSet)
{
    Lv2Instance plugin (world, urids);
    ASSERT_TRUE (plugin.isValid());
    plugin.run (false);
    expectAllValues (plugin.run (true), defaults());

    // The plug-in moves a value to its nearest step (up to a hundredth of the
    // range away); the range ends in the metadata are not on the steps.
    const auto values = settings();
    plugin.run (false, values);
    expectAllValues (plugin.run (true), values, 1.0e-2f);
}

TEST_P (Lv2HostTest, AnnouncesEveryValueAfterAStateRestore)
{
    Values held;
    LilvState* state = nullptr;
    {
        Lv2Instance original (world, urids);
        ASSERT_TRUE (original.isValid());
        original.run (false, settings());
        held = original.run (true);
        state = lilv_state_new_from_instance (world.plugin, original.instance, &urids.mapFeature, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, 0, original.features());
    }
    ASSERT_NE (state, nullptr);

    Lv2Instance restored (world, urids);
    ASSERT_TRUE (restored.isValid());
    restored.run (false);
    lilv_state_restore (state, restored.instance, nullptr, nullptr, 0, restored.features());
    lilv_state_free (state);
    expectAllValues (restored.run (false), held);
}

// The host's bypass switches the plug-in's own where it has one, and the
// plug-in's own button still works while the host's switch rests (the
// restored state above keeps its bypass too).
TEST_P (Lv2HostTest, HostBypassSwitchesThePluginsOwn)
{
    const auto bypass = std::string (GetParam()->lv2Uri) + ":bypass";
    if (world.listed (LV2_PATCH__writable).count (bypass) == 0)
    {
        GTEST_SKIP() << "no bypass of its own: the framework's stays";
    }

    Lv2Instance plugin (world, urids);
    ASSERT_TRUE (plugin.isValid());
    plugin.run (false);

    plugin.setEnabled (false);
    plugin.run (false);
    EXPECT_EQ (plugin.run (true).at (bypass), 1.0f);

    plugin.run (false, { { bypass, 0.0f } });
    EXPECT_EQ (plugin.run (true).at (bypass), 0.0f) << "the plug-in's own button is overruled";

    plugin.setEnabled (true);
    plugin.run (false, { { bypass, 1.0f } });
    EXPECT_EQ (plugin.run (true).at (bypass), 1.0f) << "the plug-in's own button is overruled";
    plugin.run (false, { { bypass, 0.0f } });
    plugin.setEnabled (false);
    plugin.run (false);
    plugin.setEnabled (true);
    plugin.run (false);
    EXPECT_EQ (plugin.run (true).at (bypass), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Built, Lv2HostTest, testing::ValuesIn ([] {
                              std::vector<const HostedPlugin*> plugins;
                              for (const auto& plugin : hostedPlugins)
                                  plugins.push_back (&plugin);
                              return plugins;
                          }()),
                          caseName);

#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/port-props/port-props.h>

#include <algorithm>
#include <stdexcept>

namespace kellwyn::lv2bench
{
//==============================================================================
Host::Host (double rate, int blockLength)
    : sampleRate (rate),
      maxBlockLength (blockLength),
      sampleRateValue (static_cast<float> (rate)),
      maxBlockLengthValue (blockLength),
      ownWorld (lilv_world_new())
{
    auto& u = uridMap;
    const auto floatType = u.map (LV2_ATOM__Float), intType = u.map (LV2_ATOM__Int);
    options = {
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &sampleRateValue },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlockLengthValue },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLengthValue },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maxBlockLengthValue },
        { LV2_OPTIONS_INSTANCE, 0, u.map (LV2_BUF_SIZE__sequenceSize), sizeof (int32_t), intType, &sequenceSizeValue },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    featureStorage = {
        { LV2_URID__map, &uridMap.mapFeature },
        { LV2_URID__unmap, &uridMap.unmapFeature },
        { LV2_OPTIONS__options, options.data() },
        { LV2_BUF_SIZE__boundedBlockLength, nullptr },
    };
    for (const auto& feature : featureStorage)
        featureList.push_back (&feature);
    featureList.push_back (nullptr);
}

Host::~Host()
{
    lilv_world_free (ownWorld);
    if (pathWorld != nullptr)
        lilv_world_free (pathWorld);
}

void Host::addBundle (const std::string& folder)
{
    auto path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    auto* bundle = lilv_new_file_uri (ownWorld, nullptr, path.c_str());
    lilv_world_load_bundle (ownWorld, bundle);
    lilv_node_free (bundle);
}

LilvWorld* Host::installedWorld()
{
    if (pathWorld == nullptr)
    {
        pathWorld = lilv_world_new();
        lilv_world_load_all (pathWorld);
    }
    return pathWorld;
}

static const LilvPlugin* findIn (LilvWorld* world, const std::string& uri)
{
    auto* node = lilv_new_uri (world, uri.c_str());
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    return plugin;
}

const LilvPlugin* Host::find (const std::string& uri)
{
    if (const auto* own = findIn (ownWorld, uri))
        return own;
    return findIn (installedWorld(), uri);
}

LilvWorld* Host::worldOf (const LilvPlugin* plugin) const
{
    return findIn (ownWorld, lilv_node_as_uri (lilv_plugin_get_uri (plugin))) == plugin ? ownWorld : pathWorld;
}

std::vector<std::string> Host::missingFeatures (const LilvPlugin* plugin) const
{
    std::vector<std::string> missing;
    auto* required = lilv_plugin_get_required_features (plugin);

    LILV_FOREACH (nodes, i, required)
    {
        const std::string uri = lilv_node_as_uri (lilv_nodes_get (required, i));
        const auto offered = std::any_of (featureStorage.begin(), featureStorage.end(),
                                          [&] (const LV2_Feature& f) { return uri == f.URI; });
        if (! offered && uri != LV2_CORE__isLive && uri != LV2_CORE__inPlaceBroken && uri != LV2_CORE__hardRTCapable)
            missing.push_back (uri);
    }

    lilv_nodes_free (required);
    return missing;
}

//==============================================================================
/** One instance with the buffers of its ports. */
struct Lv2Plugin::Instance
{
    LilvInstance* instance = nullptr;
    std::vector<float> controls;                // one value per port, used by control ports
    std::vector<std::vector<float>> spareAudio; // unused inputs (silent) and outputs
    std::vector<std::unique_ptr<LV2_Atom_Sequence[]>> atomInputs, atomOutputs;

    ~Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    static std::unique_ptr<LV2_Atom_Sequence[]> atomBuffer()
    {
        return std::make_unique<LV2_Atom_Sequence[]> (Host::atomCapacity / sizeof (LV2_Atom_Sequence));
    }

    void prepareBlock (LV2_URID sequenceType, LV2_URID chunkType) noexcept
    {
        for (auto& sequence : atomInputs)
        {
            sequence[0].atom.size = sizeof (LV2_Atom_Sequence_Body);
            sequence[0].atom.type = sequenceType;
            sequence[0].body.unit = 0;
            sequence[0].body.pad = 0;
        }

        for (auto& buffer : atomOutputs)
        {
            buffer[0].atom.size = Host::atomCapacity - sizeof (LV2_Atom);
            buffer[0].atom.type = chunkType;
        }
    }
};

namespace
{
/** The world's nodes for the classes and properties a host asks about. */
struct Vocabulary
{
    explicit Vocabulary (LilvWorld* w)
        : world (w),
          audio (lilv_new_uri (w, LV2_CORE__AudioPort)),
          control (lilv_new_uri (w, LV2_CORE__ControlPort)),
          cv (lilv_new_uri (w, LV2_CORE__CVPort)),
          atom (lilv_new_uri (w, LV2_ATOM__AtomPort)),
          input (lilv_new_uri (w, LV2_CORE__InputPort)),
          sideChain (lilv_new_uri (w, LV2_CORE_PREFIX "isSideChain")),
          sampleRate (lilv_new_uri (w, LV2_CORE__sampleRate)),
          optional (lilv_new_uri (w, LV2_CORE__connectionOptional))
    {
    }

    ~Vocabulary()
    {
        for (auto* node : { audio, control, cv, atom, input, sideChain, sampleRate, optional })
            lilv_node_free (node);
    }

    LilvWorld* world;
    LilvNode *audio, *control, *cv, *atom, *input, *sideChain, *sampleRate, *optional;
};

} // namespace

Lv2Plugin::Lv2Plugin (Host& host, const LilvPlugin* plugin, const std::vector<Setting>& settings, const StereoBuffers& buffers)
    : sequenceType (host.urids().map (LV2_ATOM__Sequence)),
      chunkType (host.urids().map (LV2_ATOM__Chunk))
{
    const std::string uri = lilv_node_as_uri (lilv_plugin_get_uri (plugin));
    if (const auto missing = host.missingFeatures (plugin); ! missing.empty())
        throw std::runtime_error (uri + " requires " + missing.front());

    const Vocabulary v (host.worldOf (plugin));
    const auto numPorts = lilv_plugin_get_num_ports (plugin);

    // Which ports carry the main audio, and where settings go.
    std::vector<uint32_t> audioIns, audioOuts;
    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, p);
        if (lilv_port_is_a (plugin, port, v.audio) && ! lilv_port_has_property (plugin, port, v.sideChain))
            (lilv_port_is_a (plugin, port, v.input) ? audioIns : audioOuts).push_back (p);
    }
    mainInputs = static_cast<int> (std::min<std::size_t> (audioIns.size(), 2));
    const auto mainOutputs = std::min<std::size_t> (audioOuts.size(), 2);
    if (mainInputs == 0 || mainOutputs == 0)
        throw std::runtime_error (uri + " has no audio input or output");

    std::vector<std::pair<uint32_t, float>> portValues;
    for (const auto& setting : settings)
    {
        bool found = false;
        for (uint32_t p = 0; p < numPorts && ! found; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            if (lilv_port_is_a (plugin, port, v.control) && lilv_port_is_a (plugin, port, v.input)
                && setting.name == lilv_node_as_string (lilv_port_get_symbol (plugin, port)))
            {
                portValues.emplace_back (p, setting.value);
                found = true;
            }
        }
        if (! found)
            throw std::runtime_error (uri + " has no control port named " + setting.name);
    }

    // A mono plug-in runs once per channel.
    const auto numInstances = mainInputs == 1 && mainOutputs == 1 ? 2 : 1;
    const float* inputs[] = { buffers.inLeft, buffers.inRight };
    float* outputs[] = { buffers.outLeft, buffers.outRight };

    for (int n = 0; n < numInstances; ++n)
    {
        auto& instance = *instances.emplace_back (std::make_unique<Instance>());
        instance.instance = lilv_plugin_instantiate (plugin, host.getSampleRate(), host.features());
        if (instance.instance == nullptr)
            throw std::runtime_error (uri + " could not be instantiated");

        instance.controls.assign (numPorts, 0.0f);
        for (uint32_t p = 0; p < numPorts; ++p)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, p);
            const auto isInput = lilv_port_is_a (plugin, port, v.input);
            void* data = nullptr;

            if (lilv_port_is_a (plugin, port, v.audio) || lilv_port_is_a (plugin, port, v.cv))
            {
                const auto& main = isInput ? audioIns : audioOuts;
                const auto found = std::find (main.begin(), main.end(), p);
                const auto index = static_cast<std::size_t> (found - main.begin());
                const auto channel = numInstances == 2 ? std::size_t (n) : index;

                if (found != main.end() && index < 2)
                    data = isInput ? const_cast<float*> (inputs[channel]) : outputs[channel];
                else
                    data = instance.spareAudio.emplace_back (static_cast<std::size_t> (host.getMaxBlockLength()), 0.0f).data();
            }
            else if (lilv_port_is_a (plugin, port, v.control))
            {
                LilvNode *defaultValue = nullptr, *minimum = nullptr, *maximum = nullptr;
                lilv_port_get_range (plugin, port, &defaultValue, &minimum, &maximum);
                auto value = defaultValue != nullptr ? lilv_node_as_float (defaultValue) : minimum != nullptr ? lilv_node_as_float (minimum)
                                                                                                              : 0.0f;
                if (lilv_port_has_property (plugin, port, v.sampleRate))
                    value *= static_cast<float> (host.getSampleRate());
                for (auto* node : { defaultValue, minimum, maximum })
                    lilv_node_free (node);

                for (const auto& [index, setting] : portValues)
                    if (index == p)
                        value = setting;

                instance.controls[p] = value;
                data = &instance.controls[p];
            }
            else if (lilv_port_is_a (plugin, port, v.atom))
            {
                auto& list = isInput ? instance.atomInputs : instance.atomOutputs;
                data = list.emplace_back (Instance::atomBuffer()).get();
            }
            else if (! lilv_port_has_property (plugin, port, v.optional))
            {
                throw std::runtime_error (uri + " has a port of a kind this host does not know");
            }

            lilv_instance_connect_port (instance.instance, p, data);
        }

        lilv_instance_activate (instance.instance);
    }
}

Lv2Plugin::~Lv2Plugin() = default;

std::string Lv2Plugin::layout() const
{
    if (instances.size() == 2)
        return "2 x mono";
    return mainInputs == 1 ? "mono in" : "stereo";
}

void Lv2Plugin::prepareBlock() noexcept
{
    for (auto& instance : instances)
        instance->prepareBlock (sequenceType, chunkType);
}

void Lv2Plugin::run (int numFrames) noexcept
{
    for (auto& instance : instances)
        lilv_instance_run (instance->instance, static_cast<uint32_t> (numFrames));
}
} // namespace kellwyn::lv2bench

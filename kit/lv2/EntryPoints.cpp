// The LV2 entry points of every plug-in of the suite. They wrap the
// framework's LV2 wrapper, whose own entry points the build renames (see
// kellwyn_add_plugin in cmake/KellwynPlugin.cmake), and add what it lacks:
//   - every parameter's current value goes to the host as a patch:Set when the
//     host asks for it (patch:Get), once after instantiation and once after a
//     state restore, so that generic controls show the real values; the
//     framework sends a value only when it changes;
//   - read-only parameters (meters, which VST3 hosts see as read-only) are
//     taken out of patch:writable when the framework writes the bundle's
//     metadata; only the processor knows which parameters they are;
//   - the host's bypass (the "enabled" port) switches a plug-in's own bypass
//     parameter when it changes, where the framework would overwrite that
//     parameter with it on every block.
// Everything else passes to the framework unchanged.

#include "kit/ProcessorBase.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstring>
#include <vector>

extern "C"
{
// The framework's entry points under the names the build gives them.
const LV2_Descriptor* kellwyn_framework_lv2_descriptor (uint32_t index);
const LV2UI_Descriptor* kellwyn_framework_lv2ui_descriptor (uint32_t index);
}

namespace kellwyn::lv2
{
namespace
{
/** The extension through which the framework's build step has the plug-in
    write its Turtle files. */
constexpr auto turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

struct TurtleRecall
{
    int (*doRecall) (const char* libraryPath);
};

const LV2_Descriptor& framework()
{
    return *kellwyn_framework_lv2_descriptor (0);
}

const LV2_State_Interface& frameworkState()
{
    return *static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
}

template <typename Data>
const Data* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<const Data*> ((*feature)->data);
    return nullptr;
}

/** The framework's own rule, by which VST3 hosts see a parameter as read-only. */
bool isReadOnly (const juce::AudioProcessorParameter& parameter)
{
    return ((static_cast<unsigned int> (parameter.getCategory()) & 0xffff0000u) >> 16) == 2;
}

/** One plug-in instance: the framework's, and what this layer adds to it. */
class Instance
{
public:
    Instance (LV2_Handle frameworkInstance, ProcessorBase& processor, const LV2_URID_Map& hostMap)
        : framework (frameworkInstance),
          ownBypass (processor.getOwnBypassParameter()),
          map (hostMap),
          urids (hostMap),
          audioPorts (static_cast<uint32_t> (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels()))
    {
        lv2_atom_forge_init (&forge, &map);

        const juce::String pluginUri (lv2::framework().URI);
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                const auto uri = pluginUri + ":" + juce::URL::addEscapeChars (ranged->getParameterID(), true);
                parameters.push_back ({ ranged, map.map (map.handle, uri.toRawUTF8()) });
            }
    }

    const LV2_Handle framework;

    /** The framework numbers its ports: audio inputs, audio outputs, the
        control input and output, which this layer reads and adds to, then
        latency, free-wheeling and the host's "enabled" switch. */
    void connect (uint32_t port, void* data)
    {
        if (port == audioPorts)
        {
            controlIn = static_cast<const LV2_Atom_Sequence*> (data);
        }
        else if (port == audioPorts + 1)
        {
            controlOut = static_cast<LV2_Atom_Sequence*> (data);
        }
        else if (port == audioPorts + 4 && ownBypass != nullptr)
        {
            // The framework always sees the plug-in enabled; followHostBypass()
            // hands the host's switch to the plug-in's own bypass.
            hostEnabled = static_cast<const float*> (data);
            data = data != nullptr ? &alwaysEnabled : nullptr;
        }

        lv2::framework().connect_port (framework, port, data);
    }

    void run (uint32_t numSamples)
    {
        followHostBypass();

        if (asksForValues())
            valuesWanted.store (true, std::memory_order_relaxed);

        // The host sets the size to the room it gives; the framework replaces
        // it with the size of what it writes.
        const auto room = controlOut != nullptr ? controlOut->atom.size : 0u;

        lv2::framework().run (framework, numSamples);

        if (controlOut != nullptr && valuesWanted.load (std::memory_order_relaxed) && appendValues (*controlOut, room))
            valuesWanted.store (false, std::memory_order_relaxed);
    }

    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags,
                              const LV2_Feature* const* features)
    {
        const auto status = frameworkState().restore (framework, retrieve, handle, flags, features);
        if (status == LV2_STATE_SUCCESS)
            valuesWanted.store (true, std::memory_order_relaxed);
        return status;
    }

private:
    struct Urids
    {
        explicit Urids (const LV2_URID_Map& hostMap)
            : sequence (hostMap.map (hostMap.handle, LV2_ATOM__Sequence)),
              object (hostMap.map (hostMap.handle, LV2_ATOM__Object)),
              blank (hostMap.map (hostMap.handle, LV2_ATOM__Blank)),
              get (hostMap.map (hostMap.handle, LV2_PATCH__Get)),
              set (hostMap.map (hostMap.handle, LV2_PATCH__Set)),
              property (hostMap.map (hostMap.handle, LV2_PATCH__property)),
              value (hostMap.map (hostMap.handle, LV2_PATCH__value))
        {
        }

        const LV2_URID sequence, object, blank, get, set, property, value;
    };

    /** A parameter as LV2 hosts know it: by the URID of "<plug-in URI>:<id>". */
    struct HostedParameter
    {
        const juce::RangedAudioParameter* parameter;
        LV2_URID urid;
    };

    /** A change of the host's switch sets the plug-in's own bypass; the switch
        at rest leaves it alone, so the plug-in's own button and a restored
        setting hold. The framework's wrapper sets parameters from the host on
        this thread in the same way. */
    void followHostBypass()
    {
        if (hostEnabled == nullptr)
            return;

        const bool enabled = *hostEnabled > 0.5f;
        if (enabled != hostWasEnabled)
        {
            hostWasEnabled = enabled;
            ownBypass->setValueNotifyingHost (enabled ? 0.0f : 1.0f);
        }
    }

    /** A request for one property is answered with all of them: a host that
        asks for one value is not hurt by getting the others too. */
    bool asksForValues() const noexcept
    {
        if (controlIn == nullptr || controlIn->atom.type != urids.sequence)
            return false;

        LV2_ATOM_SEQUENCE_FOREACH (controlIn, event)
        {
            const auto& body = event->body;
            if ((body.type == urids.object || body.type == urids.blank)
                && reinterpret_cast<const LV2_Atom_Object*> (&body)->body.otype == urids.get)
                return true;
        }
        return false;
    }

    /** Appends a patch:Set of every parameter to the sequence the framework
        wrote, after its last event, or nothing if they do not all fit. */
    bool appendValues (LV2_Atom_Sequence& sequence, uint32_t room) noexcept
    {
        // Frame time, object header and body, two properties with 4-byte bodies padded to 8.
        constexpr uint32_t bytesPerValue = sizeof (int64_t) + sizeof (LV2_Atom_Object) + 2 * (sizeof (LV2_Atom_Property_Body) + 8);
        const auto used = static_cast<uint32_t> (sizeof (LV2_Atom)) + sequence.atom.size;

        if (used > room || room - used < bytesPerValue * parameters.size())
            return false;

        int64_t lastFrame = 0;
        LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
            lastFrame = event->time.frames;

        auto out = forge; // knows the atom types; writes after what is in the sequence
        lv2_atom_forge_set_buffer (&out, reinterpret_cast<uint8_t*> (&sequence), room);
        out.offset = used;
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_push (&out, &sequenceFrame, reinterpret_cast<LV2_Atom_Forge_Ref> (&sequence));

        for (const auto& hosted : parameters)
        {
            lv2_atom_forge_frame_time (&out, lastFrame);
            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_object (&out, &objectFrame, 0, urids.set);
            lv2_atom_forge_key (&out, urids.property);
            lv2_atom_forge_urid (&out, hosted.urid);
            lv2_atom_forge_key (&out, urids.value);
            lv2_atom_forge_float (&out, hosted.parameter->convertFrom0to1 (hosted.parameter->getValue()));
            lv2_atom_forge_pop (&out, &objectFrame);
        }

        lv2_atom_forge_pop (&out, &sequenceFrame);
        return true;
    }

    juce::AudioProcessorParameter* const ownBypass;
    const float* hostEnabled = nullptr;
    float alwaysEnabled = 1.0f;
    bool hostWasEnabled = true; // the port's default
    LV2_URID_Map map;
    const Urids urids;
    const uint32_t audioPorts;
    std::vector<HostedParameter> parameters;
    LV2_Atom_Forge forge;
    const LV2_Atom_Sequence* controlIn = nullptr;
    LV2_Atom_Sequence* controlOut = nullptr;
    std::atomic<bool> valuesWanted { true }; // the first block sends them

    JUCE_DECLARE_NON_COPYABLE (Instance)
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    ProcessorBase::takeLastConstructed(); // none left over from elsewhere on this thread
    auto* frameworkInstance = framework().instantiate (&framework(), sampleRate, bundlePath, features);
    auto* processor = ProcessorBase::takeLastConstructed();
    const auto* map = findFeature<LV2_URID_Map> (features, LV2_URID__map);

    if (frameworkInstance == nullptr)
        return nullptr;

    if (processor == nullptr || map == nullptr)
    {
        framework().cleanup (frameworkInstance);
        return nullptr;
    }

    return new Instance (frameworkInstance, *processor, *map);
}

LV2_State_Status save (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                       const LV2_Feature* const* features)
{
    return frameworkState().save (instanceOf (handle).framework, store, state, flags, features);
}

LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags,
                          const LV2_Feature* const* features)
{
    return instanceOf (handle).restore (retrieve, state, flags, features);
}

/** Takes read-only parameters out of the plug-in's patch:writable list, which
    the framework writes as "\tpatch:writable\n\t\tplug:<id> ,\n ... ;\n".
    Fails when a read-only parameter is not found there. */
bool leaveReadOnlyParametersUnwritable (const juce::File& dspTurtle)
{
    const juce::ScopedJuceInitialiser_GUI scope;
    const auto processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_LV2);

    juce::StringArray readOnly;
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && isReadOnly (*parameter))
            readOnly.add ("plug:" + withId->getParameterID());

    if (readOnly.isEmpty())
        return true;

    auto text = dspTurtle.loadFileAsString();
    const juce::String head ("\tpatch:writable\n");
    const auto start = text.indexOf (head);
    const auto end = start < 0 ? -1 : text.indexOf (start, " ;\n");
    if (end < 0)
        return false;

    auto writable = juce::StringArray::fromTokens (text.substring (start + head.length(), end), ",", "");
    writable.trim();
    for (const auto& entry : readOnly)
    {
        if (! writable.contains (entry))
            return false;
        writable.removeString (entry);
    }

    const auto list = writable.isEmpty() ? juce::String() : head + "\t\t" + writable.joinIntoString (" ,\n\t\t") + " ;\n";
    return dspTurtle.replaceWithText (text.replaceSection (start, end + 3 - start, list));
}

int writeMetadata (const char* libraryPath)
{
    const auto* frameworkRecall = static_cast<const TurtleRecall*> (framework().extension_data (turtleRecallUri));
    if (frameworkRecall == nullptr || frameworkRecall->doRecall (libraryPath) != 0)
        return 1;

    const juce::String path { juce::CharPointer_UTF8 (libraryPath) };
    const auto library = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    return leaveReadOnlyParametersUnwritable (library.getSiblingFile ("dsp.ttl")) ? 0 : 1;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { save, restore };
    static const TurtleRecall recall { writeMetadata };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp (uri, turtleRecallUri) == 0)
        return &recall;
    return nullptr; // the framework offers nothing else
}

/** The framework's editor reaches its plug-in through instance access: it is
    given the framework's instance in place of this layer's. */
LV2UI_Handle instantiateEditor (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* features)
{
    std::vector<LV2_Feature> copies;
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        auto copy = **feature;
        if (std::strcmp (copy.URI, LV2_INSTANCE_ACCESS_URI) == 0 && copy.data != nullptr)
            copy.data = instanceOf (copy.data).framework;
        copies.push_back (copy);
    }

    std::vector<const LV2_Feature*> list;
    list.reserve (copies.size() + 1);
    for (const auto& copy : copies)
        list.push_back (&copy);
    list.push_back (nullptr);

    const auto& editor = *kellwyn_framework_lv2ui_descriptor (0);
    return editor.instantiate (&editor, pluginUri, bundlePath, write, controller, widget, list.data());
}
} // namespace
} // namespace kellwyn::lv2

using namespace kellwyn::lv2;

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    static const LV2_Descriptor descriptor {
        framework().URI,
        instantiate,
        [] (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
        [] (LV2_Handle handle) { framework().activate (instanceOf (handle).framework); },
        [] (LV2_Handle handle, uint32_t numSamples) { instanceOf (handle).run (numSamples); },
        [] (LV2_Handle handle) { framework().deactivate (instanceOf (handle).framework); },
        [] (LV2_Handle handle) {
            framework().cleanup (instanceOf (handle).framework);
            delete &instanceOf (handle);
        },
        extensionData
    };

    return index == 0 ? &descriptor : nullptr;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const LV2UI_Descriptor descriptor = [] {
        auto editor = *kellwyn_framework_lv2ui_descriptor (0);
        editor.instantiate = instantiateEditor;
        return editor;
    }();

    return index == 0 ? &descriptor : nullptr;
}

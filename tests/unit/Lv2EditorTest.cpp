// The suite's LV2 editor (kit/lv2/Editor) in a host's window, on every
// processor of the suite: what the plug-in changes reaches the host through
// the ports (inside touches, so hosts record automation), what the host
// changes shows in the editor, and nothing the host sends comes back to it.
#include "kit/Registry.h"
#include "kit/lv2/Descriptors.h"
#include "morlisk/PluginProcessor.h"
#include "support/HostWindow.h"
#include "tools/lv2/HostUrids.h"
#include "trevane/PluginProcessor.h"
#include "vesk/PluginProcessor.h"

#include <lv2/instance-access/instance-access.h>

#include <gtest/gtest.h>

#include <thread>

namespace
{
using kellwyn::lv2::Plugin;

/** What the editor told the host, in order. */
struct HostCall
{
    enum Kind
    {
        write,
        grab,
        release
    } kind;
    uint32_t port;
    float value;

    bool operator== (const HostCall& other) const { return kind == other.kind && port == other.port && value == other.value; }
};

void PrintTo (const HostCall& call, std::ostream* out)
{
    *out << (call.kind == HostCall::write ? "write " : call.kind == HostCall::grab ? "grab "
                                                                                   : "release ")
         << call.port;
    if (call.kind == HostCall::write)
        *out << " = " << call.value;
}

/** A host with the plug-in running and its editor open in a window of the
    host's (the test thread is the message thread). */
class HostWithEditor
{
public:
    explicit HostWithEditor (const kellwyn::RegisteredPlugin& registered)
        : descriptors (registered.identity, registered.create, kellwyn::lv2::MessageLoop::caller)
    {
        const LV2_Feature* pluginFeatures[] = { &mapFeature, nullptr };
        const auto* lv2 = descriptors.plugin (0);
        handle = lv2->instantiate (lv2, 48000.0, "/nowhere/", pluginFeatures);
        const auto& ports = plugin().getPorts();
        controls.assign (ports.size(), 0.0f);
        for (size_t i = 0; i < ports.inputs.size(); ++i)
            controls[ports.firstInputControl() + i] = ports.inputs[i].defaultValue;
        audio.assign (static_cast<size_t> (ports.numAudioInputs() + ports.numAudioOutputs()), std::vector<float> (512, 0.0f));
        for (uint32_t port = 0; port < ports.size(); ++port)
            lv2->connect_port (handle, port, port < audio.size() ? audio[port].data() : &controls[port]);
        lv2->activate (handle);
        lv2->run (handle, 512);

        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, handle };
        const LV2_Feature parent { LV2_UI__parent, window.handle() };
        const LV2_Feature touchFeature { LV2_UI__touch, &touch };
        const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
        const LV2_Feature* editorFeatures[] = { &mapFeature, &instanceAccess, &parent, &touchFeature, &resizeFeature, nullptr };
        const auto* ui = descriptors.editor (0);
        editor = ui->instantiate (ui, registered.identity.lv2Uri, "/nowhere/", write, this, &widget, editorFeatures);
        idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    }

    ~HostWithEditor()
    {
        if (editor != nullptr)
            descriptors.editor (0)->cleanup (editor);
        descriptors.plugin (0)->cleanup (handle);
    }

    Plugin& plugin() { return *static_cast<Plugin*> (handle); }
    bool hasEditor() const { return editor != nullptr && widget != nullptr; }

    /** The host's idle call; returns what the editor told the host meanwhile. */
    std::vector<HostCall> idleCall()
    {
        calls.clear();
        idle->idle (editor);
        return calls;
    }

    /** A value the host gives a port: in the port for run(), and to the editor. */
    void hostSets (uint32_t port, float value, bool toEditor)
    {
        controls[port] = value;
        if (toEditor)
            descriptors.editor (0)->port_event (editor, port, sizeof (float), 0, &value);
    }

    void run() { descriptors.plugin (0)->run (handle, 512); }

    /** Runs blocks of noise at this level. */
    void runNoise (float level, int blocks)
    {
        juce::Random random (3);
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < plugin().getPorts().numAudioInputs(); ++c)
                for (auto& sample : audio[static_cast<size_t> (c)])
                    sample = level * (2.0f * random.nextFloat() - 1.0f);
            run();
        }
    }

    uint32_t portOf (const juce::String& symbol)
    {
        const auto& ports = plugin().getPorts();
        for (size_t i = 0; i < ports.inputs.size(); ++i)
            if (ports.inputs[i].symbol == symbol)
                return ports.firstInputControl() + static_cast<uint32_t> (i);
        ADD_FAILURE() << "no input port " << symbol;
        return 0;
    }

    const kellwyn::lv2::InputPort& input (uint32_t port) { return plugin().getPorts().inputs[port - plugin().getPorts().firstInputControl()]; }

    int requestedWidth = 0, requestedHeight = 0;

private:
    static void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto& host = *static_cast<HostWithEditor*> (controller);
        ASSERT_EQ (size, sizeof (float));
        ASSERT_EQ (protocol, 0u);
        host.calls.push_back ({ HostCall::write, port, *static_cast<const float*> (buffer) });
        host.controls[port] = *static_cast<const float*> (buffer); // the host takes it
    }

    kellwyn::lv2host::UridMap urids;
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    kellwyn::lv2::Descriptors descriptors;
    LV2_Handle handle = nullptr;
    LV2UI_Handle editor = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;

    kellwyn::test::HostWindow window { 900, 700 };
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<HostCall> calls;
    LV2UI_Touch touch { this, [] (LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                           static_cast<HostWithEditor*> (h)->calls.push_back ({ grabbed ? HostCall::grab : HostCall::release, port, 0.0f });
                       } };
    LV2UI_Resize resize { this, [] (LV2UI_Feature_Handle h, int width, int height) {
                             static_cast<HostWithEditor*> (h)->requestedWidth = width;
                             static_cast<HostWithEditor*> (h)->requestedHeight = height;
                             return 0;
                         } };
};

class Lv2Editor : public testing::TestWithParam<const kellwyn::RegisteredPlugin*>
{
};

std::string caseName (const testing::TestParamInfo<const kellwyn::RegisteredPlugin*>& info)
{
    return juce::String (info.param->identity.name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
}

std::vector<const kellwyn::RegisteredPlugin*> allPlugins()
{
    std::vector<const kellwyn::RegisteredPlugin*> plugins;
    for (const auto& plugin : kellwyn::suite())
        plugins.push_back (&plugin);
    return plugins;
}
} // namespace

TEST_P (Lv2Editor, OpensInTheHostsWindowAtItsOwnSize)
{
    HostWithEditor host (*GetParam());
    ASSERT_TRUE (host.hasEditor());
    auto* editor = host.plugin().getProcessor().getActiveEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (host.requestedWidth, editor->getWidth());
    EXPECT_EQ (host.requestedHeight, editor->getHeight());
    EXPECT_TRUE (host.idleCall().empty()) << "the host holds every value already";
}

// A change made in the editor (as its attachments make one: a gesture around
// the new value) reaches the host through the port, inside a touch.
TEST_P (Lv2Editor, SendsWhatTheEditorChangesThroughThePortInsideATouch)
{
    HostWithEditor host (*GetParam());
    ASSERT_TRUE (host.hasEditor());
    for (const auto& input : host.plugin().getPorts().inputs)
    {
        if (input.parameter == nullptr)
            continue;
        SCOPED_TRACE (input.symbol);
        const auto port = host.portOf (input.symbol);
        const auto moved = input.normalised() < 0.5f ? 1.0f : 0.0f;
        input.parameter->beginChangeGesture();
        input.parameter->setValueNotifyingHost (moved);
        input.parameter->endChangeGesture();
        const auto held = input.normalised(); // on the parameter's grid

        const std::vector<HostCall> expected { { HostCall::grab, port, 0.0f }, { HostCall::write, port, input.value() }, { HostCall::release, port, 0.0f } };
        EXPECT_EQ (host.idleCall(), expected);
        EXPECT_TRUE (host.idleCall().empty()) << "sent twice";
        host.run();
        EXPECT_EQ (input.normalised(), held) << "the value that came back through the port moved it";
    }
}

// What the host sets shows in the editor: sent to the editor (port_event) or
// only through the port on the audio thread. Neither comes back to the host.
TEST_P (Lv2Editor, ShowsWhatTheHostSetsAndSendsNothingBack)
{
    HostWithEditor host (*GetParam());
    ASSERT_TRUE (host.hasEditor());
    auto& tree = host.plugin().getProcessor().parameters;
    for (const auto toEditor : { true, false })
    {
        for (const auto& input : host.plugin().getPorts().inputs)
        {
            if (input.parameter == nullptr)
                continue;
            SCOPED_TRACE (input.symbol + (toEditor ? " sent to the editor" : " through the port alone"));
            const auto port = host.portOf (input.symbol);
            const auto value = input.value() == input.maximum ? input.minimum : input.maximum;
            host.hostSets (port, value, toEditor);
            host.run();
            EXPECT_TRUE (host.idleCall().empty());
            EXPECT_EQ (input.normalised(), input.normalisedFrom (value));
            // What the editor's controls read: the tree, which the idle call brought up to date.
            EXPECT_EQ (tree.getRawParameterValue (input.parameter->getParameterID())->load(), input.parameter->convertFrom0to1 (input.normalised()));
        }
    }
}

// In Write mode the dynamics plug-ins' automation timer records the gain into
// "dynamics" on a thread of its own; a plug-in cannot write its own input
// port, so the editor sends it to the host, inside a touch.
template <class DynamicsPlugin>
void expectWriteModeReachesTheHost (const char* name)
{
    SCOPED_TRACE (name);
    HostWithEditor host (*kellwyn::findPlugin (name));
    ASSERT_TRUE (host.hasEditor());
    auto& processor = dynamic_cast<DynamicsPlugin&> (host.plugin().getProcessor());
    auto& automation = processor.getAutomation();
    automation.stop(); // the test runs its ticks itself
    automation.setMode (kellwyn::dynamics::AutomationMode::write);

    // A level at which the gain leaves unity (a cut, or Trevane's lift).
    for (const auto level : { 0.9f, 0.1f, 0.03f })
        if (processor.getAppliedGain() == 1.0)
            host.runNoise (level, 8);
    ASSERT_NE (processor.getAppliedGain(), 1.0);

    std::thread timer ([&] { automation.publish(); });
    timer.join();

    const auto port = host.portOf ("dynamics");
    const auto& dynamics = host.input (port);
    const std::vector<HostCall> expected { { HostCall::grab, port, 0.0f }, { HostCall::write, port, dynamics.value() }, { HostCall::release, port, 0.0f } };
    EXPECT_EQ (host.idleCall(), expected);
    EXPECT_NE (dynamics.value(), 0.0f) << "the recorded gain";
}

TEST (Lv2EditorDynamics, WriteModeReachesTheHostThroughTheEditor)
{
    expectWriteModeReachesTheHost<MorliskAudioProcessor> ("Morlisk");
    expectWriteModeReachesTheHost<VeskAudioProcessor> ("VESK");
    expectWriteModeReachesTheHost<TrevaneAudioProcessor> ("Trevane");
}

INSTANTIATE_TEST_SUITE_P (Suite, Lv2Editor, testing::ValuesIn (allPlugins()), caseName);

#pragma once

#include "kit/lv2/MessageLoop.h"
#include "kit/lv2/Ports.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kellwyn::lv2
{
/** One plug-in instance as an LV2 host runs it.

    The host sets parameters through input control ports, in the numbers the
    editor shows. run() applies a port only when its value has changed since
    the previous run(), with the parameter's setValue(), which touches nothing
    but the parameter's own atomic value: no allocation, lock or call into
    the framework's listeners on the audio thread. The parameter tree and an
    open editor learn of the value on another thread: the editor's idle call
    and every state save and restore publish it
    (ProcessorBase::publishParameterValues). With no editor open nothing but
    the tree listens, so nothing else needs to run for it.

    A restored state and the host's ports: a port the host sets after the
    restore wins; one that still holds the value it held when the state was
    restored is not applied, so a state saved by a build before control ports
    (or by a host that saves none) keeps its values.

    The values in the ports, or a state restored, between activate() and the
    first block are where the plug-in starts (startFromValuesInForce), as
    with a session's values when a host starts playing. */
class Plugin
{
public:
    using CreateProcessor = std::function<std::unique_ptr<ProcessorBase>()>;

    /** Needs nothing of the host; with the URID map it reads the longest
        block the host announces (buf-size:maxBlockLength, else
        nominalBlockLength, as a 4 or 8-byte integer) and offers its state. */
    Plugin (const CreateProcessor&, const juce::String& uri, double sampleRate, const LV2_Feature* const* features, MessageLoop);
    ~Plugin();

    void connect (uint32_t port, void* data) noexcept;
    void activate();
    void run (uint32_t numFrames) noexcept;

    LV2_State_Status save (LV2_State_Store_Function, LV2_State_Handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function, LV2_State_Handle);

    ProcessorBase& getProcessor() noexcept { return *processor; }
    const Ports& getPorts() const noexcept { return ports; }
    MessageLoop getMessageLoop() const noexcept { return loop; }

    /** The value the host holds for an input control port, as far as the
        plug-in knows: what run() last found in the port, or what the editor
        last heard of or sent (NaN before any). Any thread. */
    float hostValue (size_t input) const noexcept { return hostValues[input].load (std::memory_order_acquire); }
    void setHostValue (size_t input, float value) noexcept { hostValues[input].store (value, std::memory_order_release); }

    /** The block length prepared for when the host names none. */
    static constexpr int defaultBlockLength = 8192;

private:
    /** Applies the ports that changed; true when one did. */
    bool applyInputControls() noexcept;
    void holdRestoredValues() noexcept;
    void process (uint32_t numFrames) noexcept;
    void writeOutputControls() noexcept;

    const MessageLoop loop;
    const juce::ScopedJuceInitialiser_GUI framework;
    const PluginMessageThread messageThread { loop };
    const std::unique_ptr<ProcessorBase> processor;
    const Ports ports;
    const LV2_URID_Map* const map;
    const LV2_URID stateKey, stringType;
    const double sampleRate;
    const int preparedLength;

    std::vector<float*> audio;               // inputs, then outputs
    std::vector<const float*> inputControls; // one per Ports::inputs
    std::vector<float*> outputControls;      // one per Ports::outputs
    enum class Seen : uint8_t
    {
        nothing, // a fresh instance: the port's first value is applied
        adopt,   // restored while unconnected: the first value is taken as it stands
        value    // lastSeen holds the value last found in the port
    };
    std::vector<Seen> seen;         // audio thread (and a restore, which never runs beside it)
    std::vector<uint32_t> lastSeen; // the bits of each input port's value, where seen is Seen::value
    std::unique_ptr<std::atomic<float>[]> hostValues;
    bool hostBypassed = false;        // the host's switch of a plug-in without a bypass of its own
    bool starting = false;            // activated, no block run yet
    juce::AudioBuffer<float> crossed; // for a host that hands an input in another channel's output
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (Plugin)
};
} // namespace kellwyn::lv2

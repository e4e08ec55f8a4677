#pragma once

#include "kit/lv2/Plugin.h"

#include <lv2/ui/ui.h>

namespace kellwyn::lv2
{
/** The plug-in's editor in an LV2 host's window (an X11 UI with instance
    access, embedded in the window the host gives it).

    Every change made in the plug-in (in the editor, or by the "dynamics"
    automation timer in Write mode, on its own thread) reaches the host
    through the parameter's control port, inside a touch where the host
    offers ui:touch, so hosts record it as automation; a value the host sends
    (port_event) shows in the editor. A value goes to the host only when the
    parameter's value in force is not what the host's number for the port
    gives, so what the host sends never comes back to it. Other threads hand
    their gestures over in atomics; the values are read from the parameters
    themselves at each idle call. */
class Editor : private juce::AudioProcessorParameter::Listener, private juce::ComponentListener
{
public:
    struct Host
    {
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        const LV2UI_Resize* resize; // optional
        const LV2UI_Touch* touch;   // optional
    };

    Editor (Plugin&, const Host&, void* parentWindow, LV2UI_Widget* widget);
    ~Editor() override;

    void portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer);

    /** The host's idle call: runs the framework's messages (ownThread), tells
        the editor of values the host set on the audio thread, and sends the
        host what changed in the plug-in. */
    void idle();

    /** The host resizes the window; the editor keeps its own size. */
    int resize (int width, int height);

private:
    static constexpr uint8_t gestureBegan = 1, gestureEnded = 2;

    void sendChangedValues();
    void touch (size_t input, bool grabbed) const;
    void requestResize();
    void parameterValueChanged (int, float) override {} // read at idle, as they stand then
    void parameterGestureChanged (int parameterIndex, bool starting) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    /** The window embedded in the host's, holding the editor at the size
        the editor chooses. */
    struct Frame : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    Plugin& plugin;
    const Host host;
    EditorMessageLoop loop; // before anything of the framework's is made here
    Frame frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<std::atomic<uint8_t>[]> gestures; // one per input control port
    bool resizing = false;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};
} // namespace kellwyn::lv2

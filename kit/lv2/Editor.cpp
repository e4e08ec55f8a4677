#include "kit/lv2/Editor.h"

#include <cmath>
#include <cstring>

namespace kellwyn::lv2
{
Editor::Editor (Plugin& p, const Host& h, void* parentWindow, LV2UI_Widget* widget)
    : plugin (p),
      host (h),
      loop (p.getMessageLoop()),
      gestures (std::make_unique<std::atomic<uint8_t>[]> (p.getPorts().inputs.size()))
{
    editor.reset (plugin.getProcessor().createEditorIfNeeded());
    frame.setOpaque (true);
    frame.addAndMakeVisible (*editor);
    frame.setSize (editor->getWidth(), editor->getHeight());
    frame.addToDesktop (0, parentWindow);
    *widget = frame.getWindowHandle();
    frame.setVisible (true);
    editor->addComponentListener (this);

    for (size_t i = 0; i < plugin.getPorts().inputs.size(); ++i)
    {
        gestures[i].store (0);
        if (auto* parameter = plugin.getPorts().inputs[i].parameter)
            parameter->addListener (this);
    }
    requestResize();
}

Editor::~Editor()
{
    for (const auto& input : plugin.getPorts().inputs)
        if (input.parameter != nullptr)
            input.parameter->removeListener (this);

    editor->removeComponentListener (this);
    plugin.getProcessor().editorBeingDeleted (editor.get());
}

void Editor::portEvent (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    const auto& ports = plugin.getPorts();
    if (format != 0 || size != sizeof (float) || buffer == nullptr || port < ports.firstInputControl() || port >= ports.firstOutputControl())
        return; // the meters the plug-in writes: the editor reads them itself

    const auto i = static_cast<size_t> (port - ports.firstInputControl());
    float value = 0.0f;
    std::memcpy (&value, buffer, sizeof (value));
    plugin.setHostValue (i, value);

    const auto& input = ports.inputs[i];
    if (input.parameter != nullptr && input.normalisedFrom (value) != input.normalised())
        input.parameter->setValueNotifyingHost (input.normalisedFrom (value));
}

void Editor::idle()
{
    loop.dispatch();
    plugin.getProcessor().publishParameterValues();
    sendChangedValues();
}

void Editor::sendChangedValues()
{
    const auto& ports = plugin.getPorts();
    for (size_t i = 0; i < ports.inputs.size(); ++i)
    {
        const auto& input = ports.inputs[i];
        if (input.parameter == nullptr)
            continue;

        const auto events = gestures[i].exchange (0, std::memory_order_acq_rel);
        if ((events & gestureBegan) != 0)
            touch (i, true);

        // The host's value first: one the audio thread applies meanwhile is
        // then either not yet in the parameter, or the same value sent back.
        const auto held = plugin.hostValue (i);
        if (std::isnan (held) || input.normalisedFrom (held) != input.normalised())
        {
            const auto value = input.value();
            plugin.setHostValue (i, value);
            host.write (host.controller, ports.firstInputControl() + static_cast<uint32_t> (i), sizeof (float), 0, &value);
        }

        if ((events & gestureEnded) != 0)
            touch (i, false);
    }
}

void Editor::touch (size_t input, bool grabbed) const
{
    if (host.touch != nullptr)
        host.touch->touch (host.touch->handle, plugin.getPorts().firstInputControl() + static_cast<uint32_t> (input), grabbed);
}

void Editor::parameterGestureChanged (int parameterIndex, bool starting)
{
    // Any thread: the editor's, or the automation timer's.
    if (const auto input = plugin.getPorts().inputOfParameter (parameterIndex); input >= 0)
        gestures[static_cast<size_t> (input)].fetch_or (starting ? gestureBegan : gestureEnded, std::memory_order_acq_rel);
}

int Editor::resize (int width, int height)
{
    const juce::ScopedValueSetter<bool> fromHost (resizing, true);
    frame.setSize (width, height);
    return 0;
}

void Editor::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! resizing)
        requestResize();
}

void Editor::requestResize()
{
    // The editor chose its size (Ombrel's scale button): the window follows.
    const juce::ScopedValueSetter<bool> ownResize (resizing, true);
    frame.setSize (editor->getWidth(), editor->getHeight());
    if (host.resize != nullptr)
        host.resize->ui_resize (host.resize->handle, editor->getWidth(), editor->getHeight());
}
} // namespace kellwyn::lv2

#pragma once

#include "kit/Identity.h"
#include "kit/lv2/Plugin.h"

#include <lv2/ui/ui.h>

#include <string>

namespace kellwyn::lv2
{
/** The LV2 descriptors of one plug-in of the suite: the plug-in
    (lv2_descriptor) and its editor (lv2ui_descriptor), under the URIs of its
    identity (the editor's is the plug-in's with ":UI"). Each plug-in binary's
    generated entry points hand out one of these; the unit tests make one for
    every processor of the suite. */
class Descriptors
{
public:
    Descriptors (const PluginIdentity&, Plugin::CreateProcessor, MessageLoop = MessageLoop::ownThread);

    const LV2_Descriptor* plugin (uint32_t index) const noexcept { return index == 0 ? &pluginDescriptor.lv2 : nullptr; }
    const LV2UI_Descriptor* editor (uint32_t index) const noexcept { return index == 0 ? &editorDescriptor.lv2 : nullptr; }

private:
    // Each C descriptor first in a struct that also points back here: the
    // host hands it back to instantiate().
    struct PluginDescriptor
    {
        LV2_Descriptor lv2;
        const Descriptors* owner;
    };

    struct EditorDescriptor
    {
        LV2UI_Descriptor lv2;
        const Descriptors* owner;
    };

    static LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const*);
    static LV2UI_Handle instantiateEditor (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                           LV2UI_Write_Function, LV2UI_Controller, LV2UI_Widget*, const LV2_Feature* const*);

    const std::string uri, editorUri;
    const Plugin::CreateProcessor create;
    const MessageLoop loop;
    const PluginDescriptor pluginDescriptor;
    const EditorDescriptor editorDescriptor;

    JUCE_DECLARE_NON_COPYABLE (Descriptors)
};
} // namespace kellwyn::lv2

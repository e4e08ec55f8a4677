#include "kit/lv2/Descriptors.h"

#include "kit/lv2/Editor.h"
#include "kit/lv2/Features.h"

#include <lv2/instance-access/instance-access.h>

#include <cstring>
#include <type_traits>

namespace kellwyn::lv2
{
namespace
{
Plugin& pluginOf (LV2_Handle handle)
{
    return *static_cast<Plugin*> (handle);
}

Editor& editorOf (LV2UI_Handle handle)
{
    return *static_cast<Editor*> (handle);
}

const void* pluginExtension (const char* uri)
{
    static const LV2_State_Interface state {
        [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle storage, uint32_t, const LV2_Feature* const*) {
            return pluginOf (handle).save (store, storage);
        },
        [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle storage, uint32_t, const LV2_Feature* const*) {
            return pluginOf (handle).restore (retrieve, storage);
        }
    };
    return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

const void* editorExtension (const char* uri)
{
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle handle) {
        editorOf (handle).idle();
        return 0;
    } };
    static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle handle, int width, int height) {
                                          return editorOf (handle).resize (width, height);
                                      } };

    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resize;
    return nullptr;
}
} // namespace

Descriptors::Descriptors (const PluginIdentity& identity, Plugin::CreateProcessor createProcessor, MessageLoop messageLoop)
    : uri (identity.lv2Uri),
      editorUri (uri + ":UI"),
      create (std::move (createProcessor)),
      loop (messageLoop),
      pluginDescriptor { { uri.c_str(), instantiate,
                           [] (LV2_Handle handle, uint32_t port, void* data) { pluginOf (handle).connect (port, data); },
                           [] (LV2_Handle handle) { pluginOf (handle).activate(); },
                           [] (LV2_Handle handle, uint32_t numFrames) { pluginOf (handle).run (numFrames); },
                           [] (LV2_Handle) {},
                           [] (LV2_Handle handle) { delete &pluginOf (handle); },
                           pluginExtension },
                         this },
      editorDescriptor { { editorUri.c_str(), instantiateEditor,
                           [] (LV2UI_Handle handle) { delete &editorOf (handle); },
                           [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
                               editorOf (handle).portEvent (port, size, format, buffer);
                           },
                           editorExtension },
                         this }
{
    static_assert (std::is_standard_layout_v<PluginDescriptor> && std::is_standard_layout_v<EditorDescriptor>);
}

LV2_Handle Descriptors::instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char*, const LV2_Feature* const* features)
{
    const auto& self = *reinterpret_cast<const PluginDescriptor*> (descriptor)->owner;
    try
    {
        return new Plugin (self.create, self.uri, sampleRate, features, self.loop);
    }
    catch (...) // nothing may leave through the host's C call
    {
        return nullptr;
    }
}

LV2UI_Handle Descriptors::instantiateEditor (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                             LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // The editor runs in the plug-in's own process, on its processor.
    auto* plugin = featureData<Plugin> (features, LV2_INSTANCE_ACCESS_URI);
    auto* parent = featureData<void> (features, LV2_UI__parent);
    if (plugin == nullptr || parent == nullptr || write == nullptr)
        return nullptr;

    const Editor::Host host { write, controller, featureData<const LV2UI_Resize> (features, LV2_UI__resize),
                              featureData<const LV2UI_Touch> (features, LV2_UI__touch) };
    try
    {
        return new Editor (*plugin, host, parent, widget);
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace kellwyn::lv2

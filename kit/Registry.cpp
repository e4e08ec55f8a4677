#include "kit/Registry.h"

namespace kellwyn
{
const RegisteredPlugin* findPlugin (const juce::String& name)
{
    for (const auto& plugin : suite())
        if (name.equalsIgnoreCase (plugin.identity.name))
            return &plugin;

    return nullptr;
}
} // namespace kellwyn

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kellwyn::test
{
/** The first component of type T, depth first under `root`, for which
    `matches` holds; nullptr when none does. Editors keep their widgets
    private, so tests find them by what a user sees: tooltip, text, name. */
template <class T, class Predicate>
T* findComponent (juce::Component& root, Predicate&& matches)
{
    for (auto* child : root.getChildren())
    {
        if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && matches (*typed))
            return typed;

        if (auto* found = findComponent<T> (*child, matches))
            return found;
    }

    return nullptr;
}

template <class T>
T* findByTooltip (juce::Component& root, const juce::String& tooltip)
{
    return findComponent<T> (root, [&] (T& c) {
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c);
        return client != nullptr && client->getTooltip() == tooltip;
    });
}

/** The text box a slider shows its value in (not a name label attached to it). */
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getAttachedComponent() == nullptr)
            return label;

    return nullptr;
}
} // namespace kellwyn::test

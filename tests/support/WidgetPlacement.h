#pragma once

#include "support/ComponentSearch.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace kellwyn::test
{
/** Where a widget, known by its tooltip, sits in its editor. */
struct WidgetPlacement
{
    const char* tooltip;
    juce::Rectangle<int> bounds;
};

/** Each widget is found by its tooltip, sits at its bounds, is visible, and
    lies directly on the editor (so the bounds are the editor's coordinates). */
inline void expectPlaced (juce::Component& editor, std::initializer_list<WidgetPlacement> placements)
{
    for (const auto& p : placements)
    {
        auto* widget = findByTooltip<juce::Component> (editor, p.tooltip);
        ASSERT_NE (widget, nullptr) << p.tooltip;
        EXPECT_EQ (widget->getBounds(), p.bounds) << p.tooltip;
        EXPECT_TRUE (widget->isVisible()) << p.tooltip;
        EXPECT_EQ (widget->getParentComponent(), &editor) << p.tooltip;
    }
}
} // namespace kellwyn::test

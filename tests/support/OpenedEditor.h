#pragma once

#include "support/ComponentSearch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace kellwyn::test
{
/** The tooltips of the widgets every dynamics editor has (Trevane, Vesk, Morlisk). */
namespace dynamicsTips
{
inline const char* const inputGain = "Adjust input gain in the range of -12db to +12db";
inline const char* const outputGain = "Adjust output gain in the range of -12db to +12db";
inline const char* const mode = "Selects RMS average or Peak average processing.";
inline const char* const bypass = "Enables internal bypassing.";
inline const char* const info = "Displays information about this plugin.";
} // namespace dynamicsTips

/** A processor's editor, opened on first use, whose widgets tests find by
    their tooltips. Declare it after the processor, so that it closes first. */
class OpenedEditor
{
public:
    explicit OpenedEditor (juce::AudioProcessor& p) : processor (p) {}

    juce::AudioProcessorEditor& get()
    {
        if (editor == nullptr)
            editor.reset (processor.createEditorIfNeeded());
        return *editor;
    }

    template <class T>
    T& find (const char* tooltip)
    {
        auto* found = findByTooltip<T> (get(), tooltip);
        EXPECT_NE (found, nullptr) << tooltip;
        return *found;
    }

private:
    juce::AudioProcessor& processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace kellwyn::test

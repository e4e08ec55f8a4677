#pragma once

#include "kit/ProcessorBase.h"

#include <functional>

namespace kellwyn
{
/** The plug-in format as the information box names it: "VST", "VST3", "AU",
    "AAX", "LV2", or "???" for a standalone application or any other wrapper. */
juce::String formatName (juce::AudioProcessor::WrapperType);

/** A host name as the information box shows it: each byte one character, cut
    before the last ".local" (in any case), so "Studio.local" shows "Studio". */
juce::String displayedHostName (const char* hostName);

/** This computer's name as the operating system reports it, shown the same
    way; empty when it cannot be read. */
juce::String computerName();

/** The text of the "Plugin Information" box: format and version, computer,
    sample rate, precision and the maker's details, one per line. */
juce::String informationText (const ProcessorBase&, const juce::String& computer);

/** The address of a plug-in's online help page, or an empty address for a
    plug-in without one. */
juce::URL helpPage (const PluginIdentity&);

/** Opens web pages for the help buttons, in the system's browser unless a
    ScopedPageLauncher is in place. Message thread only. */
void openPage (const juce::URL&);

/** Replaces the way openPage() opens pages while it lives (for tests, or a
    host application with its own browser). */
class ScopedPageLauncher
{
public:
    using Launcher = std::function<void (const juce::URL&)>;

    explicit ScopedPageLauncher (Launcher);
    ~ScopedPageLauncher();

private:
    Launcher previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedPageLauncher)
};
} // namespace kellwyn

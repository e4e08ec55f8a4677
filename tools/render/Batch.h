#pragma once

#include "FileRenderer.h"

#include <atomic>

namespace kellwyn::render
{
/** One input file of a batch and what became of it. */
struct BatchFile
{
    enum class Outcome
    {
        waiting,
        rendered,
        failed,
        interrupted
    };

    juce::String inputName, outputName; // as typed
    juce::File input, output;

    Outcome outcome = Outcome::waiting;
    juce::String error; // why it was not rendered
    RenderReport report;
    double seconds = 0; // wall time it took
};

/** What a batch tells its caller, always on the caller's own thread. */
struct BatchObserver
{
    /** At most ten times a second: how much of the whole batch is done
        (files weighted by their size), and the files being rendered. */
    std::function<void (double fraction, int filesDone, const juce::StringArray& inProgress)> progress;
    /** Each file once it is done, failed or was never finished, in the
        batch's order. */
    std::function<void (const BatchFile&)> finished;
};

/** The number of cores this process may run on. */
int availableCores();

/** Renders the files of a batch on several threads at once. Each file gets
    a fresh processor, reader and writer of its own, so every output is, byte
    for byte, what rendering it alone gives, and each thread holds only the
    pieces of the file it is rendering. Files already failed (a refused
    output) are passed over. Returns once every thread is done; `stop` ends
    the files in progress between two blocks, without their outputs, and
    starts no more. */
void renderBatch (std::vector<BatchFile>&, const RegisteredPlugin&, const PluginSettings&, const RenderOptions&,
                  bool typeFromExtension, int numJobs, const std::atomic<bool>& stop, const BatchObserver&);
} // namespace kellwyn::render

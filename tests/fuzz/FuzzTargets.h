#pragma once

// The inputs the suite reads from outside, as fuzz targets. Each target takes
// any bytes through the code that reads them in use and says what went wrong.
// libFuzzer drives them in a fuzz build (FuzzMain.cpp); the unit tests run
// every seed and every kept finding through them in every build.
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kellwyn::fuzz
{
/** A small valid input to start from, under a file name that says what it is. */
struct Seed
{
    juce::String name;
    juce::MemoryBlock bytes;
};

struct FuzzTarget
{
    const char* name;

    /** Runs one input; empty when everything held, otherwise what did not.
        Crashes, hangs and leaks are the sanitizers' and the driver's to see. */
    std::string (*run) (const std::uint8_t* data, size_t size);

    std::vector<Seed> (*seeds)();

    /** Words the inputs are made of, for the fuzzer to try in them. */
    std::vector<std::string> (*dictionary)();

    /** The longest input worth trying. */
    size_t maximumLength;

    /** Reshapes an input where the target knows its structure, for the
        fuzzer to try beside its own mutations: the new size (at most
        `maximumSize`), or 0 for an input it cannot reshape. nullptr for a
        target that leaves mutation to the fuzzer. */
    size_t (*mutate) (std::uint8_t* data, size_t size, size_t maximumSize, unsigned int seed);
};

const std::vector<FuzzTarget>& fuzzTargets();
const FuzzTarget* findFuzzTarget (const juce::String& name);

/** One entry of libFuzzer's dictionary format: the bytes quoted, with
    anything not plainly printable written as \xNN. */
std::string dictionaryEntry (const std::string& word);

/** A folder of this process's own for the files a target writes and reads,
    emptied before each input. On /dev/shm where there is one: the targets
    write a few files per input. Its name holds the process id; it is removed
    at exit, and the folders left by processes that ended without exiting
    (a finding aborts, a hang is killed) are removed when the next one is made. */
juce::File scratchFolder();
void emptyScratchFolder();

/** Removes the scratch folders in `parent` whose process no longer runs. */
void removeAbandonedScratchFolders (const juce::File& parent);

// The targets.
extern const FuzzTarget pluginState;   // each plug-in's saved state, restored, run and saved again
extern const FuzzTarget renderFile;    // kellwyn-render's input files: WAV, AIFF, FLAC with their chunks
extern const FuzzTarget renderCommand; // kellwyn-render's command line, with a state file it may read
} // namespace kellwyn::fuzz

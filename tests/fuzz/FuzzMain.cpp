// One fuzz target as a libFuzzer program; KELLWYN_FUZZ_TARGET names it.
#include "FuzzTargets.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The framework's message manager and singletons, for the whole run and
    // never torn down: at exit the framework's own statics go first.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    static const auto& target = *kellwyn::fuzz::findFuzzTarget (KELLWYN_FUZZ_TARGET);

    if (const auto fault = target.run (data, size); ! fault.empty())
    {
        std::fprintf (stderr, "\n%s: %s\n", target.name, fault.c_str());
        std::abort();
    }
    return 0;
}

extern "C" size_t LLVMFuzzerMutate (std::uint8_t* data, size_t size, size_t maximumSize);

extern "C" size_t LLVMFuzzerCustomMutator (std::uint8_t* data, size_t size, size_t maximumSize, unsigned int seed)
{
    static const auto& target = *kellwyn::fuzz::findFuzzTarget (KELLWYN_FUZZ_TARGET);

    // Every other mutation reshapes the input as the target knows it; the
    // others, and those it cannot reshape, are libFuzzer's own.
    if (target.mutate != nullptr && (seed & 1) != 0)
        if (const auto reshaped = target.mutate (data, size, maximumSize, seed >> 1); reshaped > 0)
            return reshaped;
    return LLVMFuzzerMutate (data, size, maximumSize);
}

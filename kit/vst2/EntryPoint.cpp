// The VST2 entry point of every plug-in of the suite. It wraps the framework's
// VST2 wrapper, whose own entry point the build renames (see kellwyn_add_plugin
// in cmake/KellwynPlugin.cmake), and adds what it lacks:
//   - a sample rate or block size that the host sets while the plug-in is
//     switched on takes effect before the next block. The framework only
//     stores it for the next switch-on; Audacity sets the project's rate after
//     switching a plug-in on, so the filters ran at its first rate, 44.1 kHz.
//     The plug-in is switched off and on again around the change, as a host
//     that follows the VST2 rules would have done;
//   - the factory presets as the plug-in's programs, after "Default": VST2
//     hosts list programs as the plug-in's own presets (Audacity's "Factory
//     Presets"). Selecting one sets every parameter, as loading the preset
//     does in the other formats; "Default" sets them to their defaults. The
//     saved state is unchanged: it holds the values, not the program.
// Everything else passes to the framework unchanged.

#include "kit/ProcessorBase.h"
#include "presets/Presets.h"

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

extern "C"
{
// The framework's entry point under the name the build gives it.
AEffect* kellwyn_framework_VSTPluginMain (audioMasterCallback);
}

namespace kellwyn::vst2
{
namespace
{
/** Program names are at most this long; hosts give room for one more byte. */
constexpr size_t maxProgramName = 24;

const FactoryPreset defaultProgram { "Default", "Every parameter at its default.", {} };

/** The framework's dispatcher: one function for every instance. */
std::atomic<AEffectDispatcherProc> framework { nullptr };

VstIntPtr pass (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    return framework.load (std::memory_order_relaxed) (effect, opcode, index, value, ptr, opt);
}

/** What this layer keeps of one plug-in instance. The host may make its calls
    from more than one thread. */
struct Instance
{
    explicit Instance (ProcessorBase& p) : processor (p), presets (factoryPresets (p.getIdentity().name)) {}

    ProcessorBase& processor;
    const std::vector<FactoryPreset>& presets;
    std::atomic<bool> switchedOn { false };
    std::atomic<VstIntPtr> program { 0 };

    int numPrograms() const { return 1 + static_cast<int> (presets.size()); }

    const FactoryPreset* programAt (VstIntPtr index) const
    {
        if (index == 0)
            return &defaultProgram;
        if (index > 0 && index < numPrograms())
            return &presets[static_cast<size_t> (index - 1)];
        return nullptr;
    }

    /** Prepares the processor at the rate and block size the framework holds
        now, by switching the framework off and on. A block that the host
        might process meanwhile waits on the framework's lock. */
    void prepareAgain (AEffect* effect) const
    {
        const juce::ScopedLock noBlockMeanwhile (processor.getCallbackLock());
        pass (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        pass (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
};

/** The instances by the effect the host holds. Only the calls that concern
    what this layer keeps look here, and hosts make none of them per block.
    The lock guards the list only: an instance stays where it is until the
    host closes its effect, after which the host makes no more calls on it. */
class Instances
{
public:
    Instance& add (const AEffect* effect, ProcessorBase& processor)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return instances.try_emplace (effect, processor).first->second;
    }

    Instance* find (const AEffect* effect)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto found = instances.find (effect);
        return found != instances.end() ? &found->second : nullptr;
    }

    void remove (const AEffect* effect)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        instances.erase (effect);
    }

private:
    std::mutex mutex;
    std::map<const AEffect*, Instance> instances;
};

Instances& instances()
{
    static Instances all;
    return all;
}

void copyName (const FactoryPreset& program, void* destination)
{
    auto* text = static_cast<char*> (destination);
    std::strncpy (text, program.name, maxProgramName);
    text[maxProgramName] = '\0';
}

VstIntPtr dispatchTo (Instance& instance, AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
        case effMainsChanged:
            instance.switchedOn = value != 0;
            return pass (effect, opcode, index, value, ptr, opt);

        case effSetSampleRate:
        case effSetBlockSize:
        {
            const auto result = pass (effect, opcode, index, value, ptr, opt);
            const bool changed = opcode == effSetSampleRate ? static_cast<double> (opt) != instance.processor.getPreparedSampleRate()
                                                            : value != instance.processor.getPreparedBlockSize();
            if (instance.switchedOn && changed)
                instance.prepareAgain (effect);
            return result;
        }

        case effSetProgram:
            if (const auto* program = instance.programAt (value))
            {
                instance.program = value;
                applyPreset (instance.processor, *program);
            }
            return 0;

        case effGetProgram:
            return instance.program;

        case effGetProgramName:
            copyName (*instance.programAt (instance.program), ptr);
            return 0;

        case effGetProgramNameIndexed:
            if (const auto* program = instance.programAt (index))
            {
                copyName (*program, ptr);
                return 1;
            }
            return 0;

        case effSetProgramName:
            return 0; // the factory presets keep their names

        case effClose:
            instances().remove (effect);
            break;

        default:
            break;
    }
    return pass (effect, opcode, index, value, ptr, opt);
}

/** The calls that concern what this layer keeps; the others pass straight on. */
bool concernsThisLayer (int opcode)
{
    switch (opcode)
    {
        case effMainsChanged:
        case effSetSampleRate:
        case effSetBlockSize:
        case effSetProgram:
        case effGetProgram:
        case effGetProgramName:
        case effGetProgramNameIndexed:
        case effSetProgramName:
        case effClose:
            return true;
        default:
            return false;
    }
}

VstIntPtr dispatch (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    auto* instance = concernsThisLayer (opcode) ? instances().find (effect) : nullptr;
    return instance != nullptr ? dispatchTo (*instance, effect, opcode, index, value, ptr, opt)
                               : pass (effect, opcode, index, value, ptr, opt);
}
} // namespace
} // namespace kellwyn::vst2

using namespace kellwyn::vst2;

extern "C" __attribute__ ((visibility ("default"))) AEffect* VSTPluginMain (audioMasterCallback host)
{
    kellwyn::ProcessorBase::takeLastConstructed(); // none left over from elsewhere on this thread
    auto* effect = kellwyn_framework_VSTPluginMain (host);
    auto* processor = kellwyn::ProcessorBase::takeLastConstructed();

    if (effect == nullptr || processor == nullptr)
        return effect;

    framework.store (effect->dispatcher, std::memory_order_relaxed);
    effect->numPrograms = instances().add (effect, *processor).numPrograms();
    effect->dispatcher = dispatch;
    return effect;
}

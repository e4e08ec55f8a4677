#pragma once

#include "kit/Parameters.h"
#include "kit/dynamics/GainChain.h"
#include "kit/dynamics/MeterFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <limits>

namespace kellwyn::dynamics
{
/** What "dynamics" automation does: nothing, replay the host's automation in
    place of the gain law, or record the gain into it. */
enum class AutomationMode
{
    off,
    read,
    write
};

/** What a dynamics plug-in tells the kit about its automation. */
struct DynamicsTraits
{
    float dynamicsStart, dynamicsEnd, dynamicsInterval; // range of "dynamics", linear gain
    float hostMeterResetValue;                          // normalised "hostmeter" after reset()
};

/** The table rows of "dynamics" (automatable, default unity gain) and
    "hostmeter" (read-only, the host's gain-reduction meter). */
ParameterSpec dynamicsParameter (const DynamicsTraits&);
ParameterSpec hostMeterParameter();

/** Moves a dynamics processor's broadband gain between the processor and the
    host, every 20 ms on a high-resolution timer thread of its own:
    - "hostmeter" gets 1 minus the gain whenever the gain has changed,
    - Write mode records the gain into "dynamics", one gesture per change,
    - Read mode hands the "dynamics" value to the audio thread, which then
      ramps to it in place of its gain law.

    Three threads meet here without locks. The audio thread publishes its gain
    through the meter feed and takes the replayed gain at the start of a block;
    the timer thread reads the gain and posts the replayed one; the message
    thread sets the mode. The timer starts when this is constructed. It calls
    the host, so the plug-in stops it with stop() first thing in its
    destructor, before any of its members is destroyed; the destructor here
    stops it too, for any other owner.

    A host is not ready to hear of parameter changes while it is still setting
    the plug-in up (MusE crashes when told of one before the plug-in is on a
    track), and no gain changes before the plug-in processes. So the timer
    calls the host only while the host runs the plug-in: from the first block
    after preparation until the resources are released. What happens in
    between (a reset, a mode set) waits for the next block. */
class DynamicsAutomation : private juce::HighResolutionTimer
{
public:
    static constexpr int intervalMilliseconds = 20;

    DynamicsAutomation (juce::AudioProcessorValueTreeState&, const MeterFeed&, const DynamicsTraits&);
    ~DynamicsAutomation() override;

    /** Stops the timer, waiting for a tick in progress; tests then drive
        publish() themselves. */
    void stop();
    bool isRunning() const noexcept { return isTimerRunning(); }

    // Message thread (the automation selector); any thread may read.
    void setMode (AutomationMode) noexcept;
    AutomationMode getMode() const noexcept { return mode.load (std::memory_order_relaxed); }

    // Audio thread, once per block.
    /** Whether this block replays automation, and the gain to ramp to if a new
        one has arrived. Always collects the hand-over, so a gain posted while
        reading was off never turns up later. */
    GainSource nextGainSource() noexcept;

    /** After the processor reset its gain to unity and the meter feed: the
        timer sets "hostmeter" to the plug-in's reset value. Nothing here calls
        the host, so bypassed blocks can call this every time. */
    void noteReset() noexcept;

    /** At the start of every block, bypassed or not: the host runs the
        plug-in, and the timer may call it. */
    void noteBlock() noexcept
    {
        if (! hostRunning.load (std::memory_order_relaxed))
            hostRunning.store (true, std::memory_order_relaxed);
    }

    // Message thread, as the host releases the plug-in's resources.
    /** The timer calls the host no more until the next block. */
    void noteReleased() noexcept { hostRunning.store (false, std::memory_order_relaxed); }

    /** One tick of the timer: what the high-resolution thread runs every 20 ms.
        While the host does not run the plug-in it only hands "dynamics" to
        the audio thread (Read); what it would tell the host waits. */
    void publish();

private:
    void hiResTimerCallback() override;
    void sendHostMeter (double normalisedValue);
    void writeDynamics (double gain);

    const MeterFeed& meters;
    const DynamicsTraits traits;
    juce::RangedAudioParameter& dynamics;
    juce::RangedAudioParameter& hostMeter;
    ParameterHandle dynamicsValue;

    std::atomic<AutomationMode> mode { AutomationMode::off };
    std::atomic<bool> modeSet { false }; // since the last tick

    // Timer to audio thread: the latest "dynamics" value, NaN when none waits.
    // One atomic double: it is never torn, and a newer value replaces an older
    // one that the audio thread has not taken yet.
    static constexpr double nothingPosted = std::numeric_limits<double>::quiet_NaN();
    std::atomic<double> postedGain { nothingPosted };

    // Set after the gain was reset; released after the reset gain was
    // published, so the timer that acquires it also sees that gain.
    std::atomic<bool> resetPending { false };

    // Between the host's first block and its release of the resources.
    std::atomic<bool> hostRunning { false };

    // Timer thread only.
    static constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
    double lastGain = 1.0;          // the gain at the previous tick
    double lastWritten = unknown;   // the gain last recorded into "dynamics"
    double lastHostMeter = unknown; // the value last sent to "hostmeter"

    JUCE_DECLARE_NON_COPYABLE (DynamicsAutomation)
};
} // namespace kellwyn::dynamics

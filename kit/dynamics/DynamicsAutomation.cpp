#include "kit/dynamics/DynamicsAutomation.h"

namespace kellwyn::dynamics
{
ParameterSpec dynamicsParameter (const DynamicsTraits& t)
{
    return { "dynamics", "Dynamics", "", t.dynamicsStart, t.dynamicsEnd, t.dynamicsInterval, 1.0f, 1.0f };
}

ParameterSpec hostMeterParameter()
{
    // -35 dB to unity; the skew puts about -1 dB at the middle.
    return { "hostmeter", "Host Meter", "", 0.0177827943f, 1.0f, 0.001f, 5.91946697f, 1.0f, false,
             juce::AudioProcessorParameter::compressorLimiterGainReductionMeter };
}

static juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    auto* parameter = tree.getParameter (id);
    jassert (parameter != nullptr); // the plug-in's table holds dynamicsParameter() and hostMeterParameter()
    return *parameter;
}

DynamicsAutomation::DynamicsAutomation (juce::AudioProcessorValueTreeState& tree, const MeterFeed& feed,
                                        const DynamicsTraits& t)
    : meters (feed),
      traits (t),
      dynamics (parameterOf (tree, "dynamics")),
      hostMeter (parameterOf (tree, "hostmeter")),
      dynamicsValue (tree, "dynamics")
{
    startTimer (intervalMilliseconds);
}

DynamicsAutomation::~DynamicsAutomation()
{
    stopTimer();
}

void DynamicsAutomation::stop()
{
    stopTimer();
}

void DynamicsAutomation::setMode (AutomationMode newMode) noexcept
{
    mode.store (newMode, std::memory_order_relaxed);
    modeSet.store (true, std::memory_order_relaxed);
}

GainSource DynamicsAutomation::nextGainSource() noexcept
{
    GainSource source;
    source.replaying = getMode() == AutomationMode::read;

    const auto posted = postedGain.exchange (nothingPosted, std::memory_order_relaxed);
    if (source.replaying && ! std::isnan (posted))
        source.replayedGain = posted;

    return source;
}

void DynamicsAutomation::noteReset() noexcept
{
    resetPending.store (true, std::memory_order_release);
}

void DynamicsAutomation::hiResTimerCallback()
{
    juce::ScopedNoDenormals noDenormals;
    publish();
}

void DynamicsAutomation::publish()
{
    // Calls to the host wait while the host does not run the plug-in; the
    // hand-over to the audio thread (Read) does not.
    const bool mayCallHost = hostRunning.load (std::memory_order_relaxed);

    if (mayCallHost && resetPending.exchange (false, std::memory_order_acquire))
    {
        // The gain went back to unity: that is not a change to report, the
        // plug-in's own reset value is.
        lastGain = 1.0;
        sendHostMeter (traits.hostMeterResetValue);
    }

    const auto gain = meters.getDisplayGain();
    const auto currentMode = getMode();

    // A mode set since the last tick starts a new recording even when it is
    // Write again (Write, Off and Write within one tick): the host may have
    // moved "dynamics" in between, so the gain in force is recorded anew.
    if (modeSet.exchange (false, std::memory_order_relaxed))
        lastWritten = unknown;

    if (currentMode != AutomationMode::write)
        lastWritten = unknown; // the next recording starts with the gain in force
    else if (mayCallHost)
        writeDynamics (gain);

    if (currentMode == AutomationMode::read)
    {
        // The value in force replaces whatever still waits, and withdraws it
        // when the gain already applied is that value: automation that moved
        // away and back within one block is not replayed stale.
        const double replayed = dynamicsValue.load();
        postedGain.store (gain != replayed ? replayed : nothingPosted, std::memory_order_relaxed);
    }

    if (mayCallHost && gain != lastGain)
    {
        lastGain = gain;
        // 1 minus the gain, kept inside the normalised range: a gain above
        // unity reads as no reduction, not as a negative value.
        sendHostMeter (juce::jlimit (0.0, 1.0, 1.0 - gain));
    }
}

void DynamicsAutomation::writeDynamics (double gain)
{
    if (gain == lastWritten)
        return;

    lastWritten = gain;
    const auto normalised = (gain - double (traits.dynamicsStart)) / (double (traits.dynamicsEnd) - double (traits.dynamicsStart));

    dynamics.beginChangeGesture();
    dynamics.setValueNotifyingHost (static_cast<float> (juce::jlimit (0.0, 1.0, normalised)));
    dynamics.endChangeGesture();
}

void DynamicsAutomation::sendHostMeter (double normalisedValue)
{
    if (normalisedValue == lastHostMeter)
        return;

    lastHostMeter = normalisedValue;
    hostMeter.setValueNotifyingHost (static_cast<float> (normalisedValue));
}
} // namespace kellwyn::dynamics

// A long session in a host, compressed. Every plug-in of the suite, in each
// precision, processes 48 kHz audio much faster than real time on an audio
// thread that also plays automation of every automatable parameter in turn,
// one per block, as a host does; the message thread runs the framework's
// timers, opens, draws and closes the editor, saves the state as a host
// checking its project does, and cycles the dynamics automation through Off,
// Write and Read. After a warm-up the heap in use must not grow beyond a
// small fixed bound; the output stays finite, and at the end the meters and
// automation still work.
//
// The short form runs with the unit tests. scripts/soak runs the long form:
// KELLWYN_SOAK_MINUTES of audio per plug-in and precision (default 4, 1 in
// sanitizer builds), at most KELLWYN_SOAK_SPEED times real time (default 100).
#include "morlisk/PluginProcessor.h"
#include "ombrel/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/HeapInUse.h"
#include "support/MessagePump.h"
#include "support/SuiteCases.h"
#include "support/TestSignals.h"
#include "trevane/PluginProcessor.h"
#include "vesk/PluginProcessor.h"

#include <atomic>
#include <thread>

using kellwyn::dynamics::AutomationMode;
using kellwyn::test::SuiteCase;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 1024;
constexpr int blockSizes[] = { 512, 256, 1024, 64, 480, 128 }; // hosts change the size from block to block

// Heap that may come and go between two measurements with the same things
// open: the framework's message queue, the window system's buffers.
constexpr std::size_t heapBound = 64 * 1024;

struct SoakPlan
{
    double audioSeconds; // per plug-in and precision
    double speed;        // times real time, at most
};

SoakPlan plan()
{
    const auto setting = [] (const char* name, double fallback) {
        const auto text = juce::SystemStats::getEnvironmentVariable (name, {});
        return text.isEmpty() ? fallback : juce::jmax (0.01, text.getDoubleValue());
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double defaultMinutes = 1.0; // the sanitizers' runs check threads and memory, not length
#else
    constexpr double defaultMinutes = 4.0;
#endif
    return { 60.0 * setting ("KELLWYN_SOAK_MINUTES", defaultMinutes), setting ("KELLWYN_SOAK_SPEED", 100.0) };
}

/** Calls `visit` with the processor as its own type when it is one of the
    dynamics plug-ins (meter feed, "dynamics" automation). */
template <typename Visit>
void visitDynamics (kellwyn::ProcessorBase& processor, Visit&& visit)
{
    if (auto* morlisk = dynamic_cast<MorliskAudioProcessor*> (&processor))
        visit (*morlisk);
    else if (auto* vesk = dynamic_cast<VeskAudioProcessor*> (&processor))
        visit (*vesk);
    else if (auto* trevane = dynamic_cast<TrevaneAudioProcessor*> (&processor))
        visit (*trevane);
}

/** Four seconds of programme for each channel: loud and quiet tones,
    sibilant noise, transients and silence, so that every gain law moves. */
template <typename Sample>
juce::AudioBuffer<Sample> programme()
{
    juce::AudioBuffer<Sample> material (2, int (4 * sampleRate));
    juce::Random random (15);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < material.getNumSamples(); ++i)
        {
            const auto t = double (i) / sampleRate;
            const auto passage = i / 12000 % 8;
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * ch) * t);
            const auto noise = random.nextDouble() - 0.5;
            const double level[] = { 1.2, 0.3, 0.02, 0.7, 0.0, 0.5, 0.1, 0.9 };
            const auto attack = std::exp (-double (i % 6000) / 300.0);
            material.setSample (ch, i, Sample (level[passage] * (passage == 3 ? noise * 1.5 : tone * (0.4 + 0.6 * attack))));
        }

    return material;
}

/** The host's audio thread: before each block it plays one automatable
    parameter's next value, in turn, then processes the block; it keeps to at
    most the plan's speed and notes any output sample that is not finite. */
class HostAudio
{
public:
    HostAudio (kellwyn::ProcessorBase& p, const SuiteCase& c, double speedLimit)
        : processor (p), speed (speedLimit)
    {
        for (auto* parameter : kellwyn::test::rangedParameters (processor))
            if (parameter->isAutomatable())
                automated.push_back (parameter);

        worker = std::thread ([this, c] { c.withSampleType ([this] (auto sample) { run<decltype (sample)>(); }); });
    }

    ~HostAudio() { stop(); }

    void stop()
    {
        running = false;
        if (worker.joinable())
            worker.join();
    }

    double processedSeconds() const { return double (samples.load()) / sampleRate; }
    bool producedNonFinite() const { return nonFinite.load(); }

    /** Whether the host plays "dynamics" back: not while the plug-in writes it. */
    std::atomic<bool> playsDynamics { true };

private:
    template <typename Sample>
    void run()
    {
        const auto material = programme<Sample>();
        juce::AudioBuffer<Sample> buffer (kellwyn::test::bufferChannels (processor), maximumBlockSize);
        juce::MidiBuffer midi;
        const auto start = std::chrono::steady_clock::now();
        int position = 0;

        for (long block = 0; running; ++block)
        {
            automate (block);

            const auto size = blockSizes[size_t (block) % std::size (blockSizes)];
            juce::AudioBuffer<Sample> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), size);
            for (int ch = 0; ch < piece.getNumChannels(); ++ch)
                piece.copyFrom (ch, 0, material, ch % 2, position, size);
            position = (position + size) % (material.getNumSamples() - maximumBlockSize);

            processor.processBlock (piece, midi);

            for (int ch = 0; ch < piece.getNumChannels(); ++ch)
            {
                const auto range = juce::FloatVectorOperations::findMinAndMax (piece.getReadPointer (ch), size);
                if (! std::isfinite (range.getStart()) || ! std::isfinite (range.getEnd()))
                    nonFinite = true;
            }

            const auto done = samples.fetch_add (size) + size;
            const auto due = start + std::chrono::duration<double> (double (done) / sampleRate / speed);
            std::this_thread::sleep_until (std::chrono::time_point_cast<std::chrono::steady_clock::duration> (due));
        }
    }

    void automate (long block)
    {
        const auto index = size_t (block) % automated.size();
        auto* parameter = automated[index];
        const auto round = block / long (automated.size());

        if (parameter->paramID == "dynamics" && ! playsDynamics.load())
            return;

        // Bypass is on for one round in eight; the others sweep up and down,
        // each at its own phase.
        const auto phase = std::fmod (double (round) * 0.013 + double (index) * 0.37, 1.0);
        const auto value = parameter->paramID == kellwyn::test::bypassId ? (round % 8 == 7 ? 1.0 : 0.0)
                                                                         : 1.0 - std::abs (2.0 * phase - 1.0);
        parameter->setValueNotifyingHost (float (value));
    }

    kellwyn::ProcessorBase& processor;
    const double speed;
    std::vector<juce::RangedAudioParameter*> automated;
    std::atomic<bool> running { true }, nonFinite { false };
    std::atomic<long long> samples { 0 };
    std::thread worker;
};

/** Runs the message loop for a while, as a host's message thread does. */
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + juce::uint32 (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** Every parameter the host may set takes a new value, and the audio code
    and the saved state both see it. */
void expectAutomationReachesTheProcessor (kellwyn::ProcessorBase& processor)
{
    for (auto* parameter : kellwyn::test::rangedParameters (processor))
    {
        if (! parameter->isAutomatable())
            continue;

        const auto target = parameter->getDefaultValue();
        parameter->setValueNotifyingHost (target);
        const auto plain = parameter->convertFrom0to1 (target);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (parameter->paramID)->load(), plain) << parameter->paramID;
        EXPECT_FLOAT_EQ (float (processor.parameters.copyState().getChildWithProperty ("id", parameter->paramID).getProperty ("value")),
                         plain)
            << parameter->paramID;
    }
}

template <typename Sample>
void processTone (kellwyn::ProcessorBase& processor, double amplitude, int blocks)
{
    juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (processor), 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        kellwyn::test::fillSine (block, 1000.0, sampleRate, amplitude, long (b) * 512);
        processor.processBlock (block, midi);
        ASSERT_EQ (kellwyn::test::firstNonFinite (block), -1);
    }
}

/** The meters read the signal, Write records the gain applied into
    "dynamics" and Read replays it. The 20 ms timer is stopped and its ticks
    are driven here, one per block, so what is checked does not depend on
    when the timer thread gets to run. */
template <typename Sample, typename Processor>
void expectDynamicsStillWork (Processor& processor)
{
    auto& automation = processor.getAutomation();
    automation.stop();
    const auto& meters = processor.getMeterFeed();
    auto* dynamics = processor.parameters.getParameter ("dynamics");
    const auto* recorded = processor.parameters.getRawParameterValue ("dynamics");

    automation.setMode (AutomationMode::off);
    dynamics->setValueNotifyingHost (0.0f);
    processTone<Sample> (processor, 0.5, 20);
    EXPECT_GT (meters.getLevel (kellwyn::dynamics::MeterStage::input, 0), 0.1);
    EXPECT_GT (meters.getLevel (kellwyn::dynamics::MeterStage::output, 0), 0.0);

    automation.setMode (AutomationMode::write);
    processTone<Sample> (processor, 0.5, 20);
    const auto applied = meters.getDisplayGain();
    automation.publish();
    const auto step = dynamics->getNormalisableRange().interval; // the recorded value lies on the parameter's grid
    EXPECT_NEAR (recorded->load(), applied, 0.5 * step + 1.0e-6);

    // The replayed gain is posted by the next tick and taken by the next
    // block, which ramps to it; a second of blocks is more than enough.
    automation.setMode (AutomationMode::read);
    const auto replayed = dynamics->convertFrom0to1 (0.3f);
    dynamics->setValueNotifyingHost (0.3f);
    constexpr int blocksInASecond = int (sampleRate) / 512;
    int block = 0;
    for (; block < blocksInASecond && std::abs (meters.getDisplayGain() - replayed) >= 1.0e-6; ++block)
    {
        automation.publish();
        processTone<Sample> (processor, 0.05, 1);
    }
    EXPECT_LT (block, blocksInASecond) << "applied " << meters.getDisplayGain() << ", replayed " << replayed;
    automation.setMode (AutomationMode::off);
}

/** Frames still reach the display. Every frame is taken as soon as it is
    ready, so none is dropped: the second frame handed over after the tone
    starts holds nothing but the tone, wherever the collecting position was
    when the session ended. */
template <typename Sample>
void expectFramesStillArrive (OmbrelAudioProcessor& processor)
{
    auto& frames = processor.getFrames();
    frames.consume ([] (const auto&) {});
    float peak = 0.0f;
    int framesTaken = 0;
    for (int block = 0; block < 17 && framesTaken < 2; ++block) // 17 blocks of 512 hold two whole frames
    {
        processTone<Sample> (processor, 0.5, 1);
        // clang-format off
        if (frames.consume ([&] (const kellwyn::ombrel::FrameView& frame)
                            { peak = juce::FloatVectorOperations::findMaximum (frame.left, kellwyn::ombrel::frameSize); }))
            ++framesTaken;
        // clang-format on
    }
    EXPECT_EQ (framesTaken, 2);
    EXPECT_GT (peak, 0.4f);
}

class SuiteSoak : public testing::TestWithParam<SuiteCase>
{
};
} // namespace

TEST_P (SuiteSoak, HeapStaysFlatOverALongAutomatedSessionWithTheEditorOpeningAndClosing)
{
    const auto soak = plan();
    const auto& c = GetParam();
    auto processor = c.create();
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    kellwyn::dynamics::DynamicsAutomation* automation = nullptr;
    visitDynamics (*processor, [&] (auto& p) { automation = &p.getAutomation(); });

    constexpr AutomationMode modes[] = { AutomationMode::off, AutomationMode::write, AutomationMode::read };
    constexpr int warmUpCycles = 3; // in each automation mode once
    std::size_t heapAfterWarmUp = 0, heapAtEnd = 0;
    int cycles = 0;
    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    HostAudio audio (*processor, c, soak.speed);

    for (;; ++cycles)
    {
        const auto mode = modes[cycles % 3];
        if (automation != nullptr)
        {
            audio.playsDynamics = mode != AutomationMode::write;
            automation->setMode (mode); // what the editor's selector does
        }

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            editor->setVisible (true);

            // While warming up the editor is drawn many times, which fills the
            // framework's lasting caches (glyphs, images); then about as
            // often as a host's window draws it.
            const bool warmingUp = cycles < warmUpCycles;
            for (int draw = 0; draw < (warmingUp ? 50 : 3); ++draw)
            {
                runMessageLoop (warmingUp ? 2 : 33);
                editor->createComponentSnapshot (editor->getLocalBounds());
            }
        }

        juce::MemoryBlock state;
        processor->getStateInformation (state); // a host checking its project for changes
        runMessageLoop (100);

        if (cycles + 1 == warmUpCycles)
            heapAfterWarmUp = kellwyn::test::heapInUse();
        else if (cycles + 1 > warmUpCycles && audio.processedSeconds() >= soak.audioSeconds)
            break;
    }

    heapAtEnd = kellwyn::test::heapInUse();
    audio.stop();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startTime) / 1000.0;
    const auto growth = double (heapAtEnd) - double (heapAfterWarmUp);

    std::printf ("soak: %s %s: %.1f min of audio in %.1f s (%.0fx real time), %d editor openings; "
                 "heap %.0f KiB after the warm-up, %+.1f KiB at the end (%+.1f KiB per hour of audio)\n",
                 c.pluginName().c_str(), c.isDouble() ? "double" : "float", audio.processedSeconds() / 60.0, seconds,
                 audio.processedSeconds() / seconds, cycles + 1, double (heapAfterWarmUp) / 1024.0, growth / 1024.0,
                 growth / 1024.0 / (audio.processedSeconds() / 3600.0));

    EXPECT_FALSE (audio.producedNonFinite());
    // The message thread and the audio thread allocate and release.
    const auto allowed = heapBound + 2 * kellwyn::test::allocatorCachePerThread();
    EXPECT_LE (growth, double (allowed)) << "heap grew by " << growth / 1024.0 << " KiB (allowed " << allowed / 1024 << " KiB)";

    expectAutomationReachesTheProcessor (*processor);
    c.withSampleType ([&] (auto sample) {
        using Sample = decltype (sample);
        visitDynamics (*processor, [] (auto& p) { expectDynamicsStillWork<Sample> (p); });
        if (auto* ombrel = dynamic_cast<OmbrelAudioProcessor*> (processor.get()))
            expectFramesStillArrive<Sample> (*ombrel);
    });
}

// Two parameters automated in turn, each change written into the parameter
// tree as the framework's timer and a host's save do: nothing is kept for it.
TEST_P (SuiteSoak, ParameterChangesWrittenIntoTheTreeKeepNoMemory)
{
    auto processor = GetParam().create();
    std::vector<juce::RangedAudioParameter*> automated;
    for (auto* parameter : kellwyn::test::rangedParameters (*processor))
        if (parameter->isAutomatable() && parameter->paramID != kellwyn::test::bypassId && automated.size() < 2)
            automated.push_back (parameter);
    ASSERT_EQ (automated.size(), 2u);

    const auto change = [&] (int i) {
        automated[size_t (i % 2)]->setValueNotifyingHost (float (i % 20) / 20.0f);
        processor->parameters.copyState();
    };
    change (0);
    change (1);

    kellwyn::test::ScopedAllocationCounter counter;
    for (int i = 2; i < 2000; ++i)
        change (i);
    EXPECT_LE (counter.allocations() - counter.releases(), 0) << "heap blocks kept by 2000 changes";
}

INSTANTIATE_TEST_SUITE_P (Soak, SuiteSoak, testing::ValuesIn (kellwyn::test::suiteCases()), kellwyn::test::suiteCaseName);

// Editors open and close many times in a session while the audio runs on.
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TestSignals.h"
#include "kit/gui/LookAndFeel.h"
#include "zanthe/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Processes blocks on its own thread, as a host's audio thread would, until
    destroyed; optionally with host automation arriving alongside. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& p, bool automate)
        : processor (p), worker ([this, automate] { run (automate); })
    {
        while (blocks.load() == 0)
            std::this_thread::yield();
    }

    ~AudioThread()
    {
        running = false;
        worker.join();
    }

    /** Waits until the thread has processed another block, so that the two
        threads have overlapped whatever the scheduler did. */
    void waitForNextBlock() const
    {
        const auto seen = blocks.load();
        while (blocks.load() == seen)
            std::this_thread::yield();
    }

private:
    void run (bool automate)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        auto* automated = processor.getParameters()[0];

        for (long block = 0; running; ++block)
        {
            kellwyn::test::fillSine (buffer, 440.0, 48000.0, 0.5, block * 256);
            processor.processBlock (buffer, midi);
            if (automate)
                automated->setValueNotifyingHost (static_cast<float> (block % 100) / 100.0f);
            ++blocks;
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::thread worker;
};

void openPaintAndClose (juce::AudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_EQ (processor.getActiveEditor(), editor.get());
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (image.getWidth(), editor->getWidth());
    kellwyn::test::dispatchPendingMessages();
}

bool usesSharedLookAndFeel()
{
    return dynamic_cast<kellwyn::SliderLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}
} // namespace

TEST (EditorLifecycle, OpensAndClosesAHundredTimesWhileTheHostProcessesAndAutomates)
{
    ZantheAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    {
        AudioThread audio (processor, true);

        for (int i = 0; i < 100; ++i)
        {
            openPaintAndClose (processor);
            processor.updateTrackProperties ({ "Track " + juce::String (i), juce::Colour (0xff000000u | juce::uint32 (i * 0x020304)) });
            audio.waitForNextBlock();
        }
    }

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_FALSE (usesSharedLookAndFeel());
}

TEST (EditorLifecycle, AHundredOpenAndCloseCyclesLeaveNoMemoryBehind)
{
    ZantheAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    AudioThread audio (processor, false);

    // The first editor fills the framework's lasting caches (fonts, glyphs).
    openPaintAndClose (processor);

    kellwyn::test::ScopedAllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        openPaintAndClose (processor);
    kellwyn::test::dispatchPendingMessages();

    // Messages that the framework's timer thread allocates are released
    // here, so the balance may fall below zero; one block kept per editor
    // would raise it by 100.
    EXPECT_GT (counter.allocations(), 100 * 100);
    EXPECT_LE (counter.allocations() - counter.releases(), 0) << "heap blocks kept by 100 editors";
}

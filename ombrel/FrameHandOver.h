#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <type_traits>

namespace kellwyn::ombrel
{
/** Samples per analysed frame: one 4096-point transform. */
inline constexpr int frameOrder = 12;
inline constexpr int frameSize = 1 << frameOrder;

/** A frame as the display receives it. Each channel holds frameSize samples
    followed by frameSize zeros, the room the real-only transform needs to run
    in place; the display may overwrite both halves. */
struct FrameView
{
    float* left;
    float* right;
    double sampleRate;
};

/** Collects consecutive, non-overlapping frames of the left and right signals
    on the audio thread and hands each one to the display on the message thread.

    The frame arrays have one owner at a time, decided by `nextFFTBlockReady`:
    while it is clear only the audio thread touches them, while it is set only
    the display does. The audio thread sets it with a release store after the
    whole frame is written, and the display clears it with a release store
    after it has finished with the frame; each side loads it with acquire before
    touching the arrays. While a frame waits, the frames completed meanwhile are
    dropped. Nothing here allocates, locks or transforms. */
class FrameHandOver
{
public:
    // Audio thread ------------------------------------------------------------

    /** Appends numSamples samples of each channel. `right` may be null: the
        right frame is then zeros. */
    template <typename Sample>
    void collect (const Sample* left, const Sample* right, int numSamples, double sampleRate) noexcept
    {
        for (int done = 0; done < numSamples;)
        {
            // A full frame goes out when the next sample arrives.
            if (fifoIndex == frameSize)
            {
                fifoIndex = 0;
                handOver (sampleRate);
            }

            const auto count = juce::jmin (numSamples - done, frameSize - fifoIndex);
            copyAsFloat (left + done, fifoLeft.data() + fifoIndex, count);

            if (right != nullptr)
                copyAsFloat (right + done, fifoRight.data() + fifoIndex, count);
            else
                juce::FloatVectorOperations::clear (fifoRight.data() + fifoIndex, count);

            fifoIndex += count;
            done += count;
        }
    }

    /** Clears the frame being collected and, unless the display holds it, the
        frame handed over. The collecting position is kept. */
    void clear() noexcept
    {
        fifoLeft.fill (0.0f);
        fifoRight.fill (0.0f);

        // A waiting frame belongs to the display, which may be transforming it
        // right now; it is left alone and the next hand-over replaces it.
        if (! nextFFTBlockReady.load (std::memory_order_acquire))
        {
            fftDataLeft.fill (0.0f);
            fftDataRight.fill (0.0f);
        }
    }

    // Message thread ----------------------------------------------------------

    bool isFrameReady() const noexcept { return nextFFTBlockReady.load (std::memory_order_acquire); }

    /** If a frame waits, passes it to `use`, which may transform it in place,
        and then gives the arrays back to the audio thread. Returns whether a
        frame was there. */
    template <typename Use>
    bool consume (Use&& use)
    {
        if (! nextFFTBlockReady.load (std::memory_order_acquire))
            return false;

        use (FrameView { fftDataLeft.data(), fftDataRight.data(), frameSampleRate });
        nextFFTBlockReady.store (false, std::memory_order_release);
        return true;
    }

private:
    void handOver (double sampleRate) noexcept
    {
        if (nextFFTBlockReady.load (std::memory_order_acquire))
            return; // the display has not taken the last one: this frame is dropped

        std::copy (fifoLeft.begin(), fifoLeft.end(), fftDataLeft.begin());
        std::copy (fifoRight.begin(), fifoRight.end(), fftDataRight.begin());
        std::fill (fftDataLeft.begin() + frameSize, fftDataLeft.end(), 0.0f);
        std::fill (fftDataRight.begin() + frameSize, fftDataRight.end(), 0.0f);
        frameSampleRate = sampleRate;
        nextFFTBlockReady.store (true, std::memory_order_release);
    }

    template <typename Sample>
    static void copyAsFloat (const Sample* source, float* destination, int count) noexcept
    {
        if constexpr (std::is_same_v<Sample, float>)
            juce::FloatVectorOperations::copy (destination, source, count);
        else
            for (int i = 0; i < count; ++i)
                destination[i] = static_cast<float> (source[i]);
    }

    // Audio thread only.
    std::array<float, frameSize> fifoLeft {}, fifoRight {};
    int fifoIndex = 0;

    // Owned by whichever side the flag names.
    std::array<float, static_cast<std::size_t> (2 * frameSize)> fftDataLeft {}, fftDataRight {};
    double frameSampleRate = 0.0;
    std::atomic<bool> nextFFTBlockReady { false };
};
} // namespace kellwyn::ombrel

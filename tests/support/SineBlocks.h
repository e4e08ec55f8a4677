#pragma once

#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace kellwyn::test
{
/** A dynamics plug-in fed with blocks of a stereo sine (480 samples at
    48 kHz, double precision, its automation timer stopped), recording the
    gain after each block. The sine runs on from block to block. */
template <class Processor>
struct SineBlocks : testing::Test
{
    static constexpr int blockSize = 480;
    static constexpr double sampleRate = 48000.0;

    Processor processor;
    juce::MidiBuffer midi;
    long position = 0;

    void prepare()
    {
        processor.getAutomation().stop();
        processor.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs `blocks` blocks, left and right at their own amplitudes, and
        returns the gain after each. */
    std::vector<double> run (double frequency, double leftAmplitude, double rightAmplitude, int blocks)
    {
        std::vector<double> gains;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<double> buffer (2, blockSize);
            fillSine (buffer, frequency, sampleRate, 1.0, position);
            buffer.applyGain (0, 0, blockSize, leftAmplitude);
            buffer.applyGain (1, 0, blockSize, rightAmplitude);
            position += blockSize;
            processor.processBlock (buffer, midi);
            gains.push_back (processor.getCurrentGain());
        }
        return gains;
    }
};
} // namespace kellwyn::test

#pragma once

#include <juce_core/juce_core.h>

namespace kellwyn::render
{
/** What a look at a WAV or AIFF file's own structure finds, before the
    framework's reader is handed the file. */
struct FileStructure
{
    /** Why the file is refused: damage that the framework's reader would
        mishandle (loop for ever on a chunk running past the end, ask for
        gigabytes, read a count of entries past the chunk that holds them,
        find no audio where the chunks lead); empty when there is none.
        Audio running past the end is a file cut short, not damage. */
    juce::String damage;

    /** Where the audio starts and where its chunk says it ends (which may be
        past the end of the file); -1 when the file is damaged or no WAV or
        AIFF file. */
    juce::int64 audioStart = -1, audioEnd = -1;
};

/** Walks the chunks of a file that begins as a WAV or AIFF file, as the
    framework's reader walks them; other files have no damage here. */
FileStructure examineWavOrAiff (juce::InputStream&);

/** Finds the FLAC stream that the decoder would find in the file, wherever it
    starts, and says why it is refused: stream information counting more
    samples than a file of its size can hold, which the framework's reader
    would render as that much silence. Empty when there is no such damage. */
juce::String examineFlac (juce::InputStream&);

/** How many of the `promised` sample frames the FLAC decoder delivers from
    the file: all of them when it can seek to the last one (a few frames
    read); otherwise those it decodes from the start, without keeping the
    audio. The framework's reader fills whatever is promised beyond them
    with silence. None when the decoder cannot open the file. */
juce::int64 flacFramesHeld (const juce::File&, juce::int64 promised);
} // namespace kellwyn::render

// Renders the editor of every plug-in of the suite, as a host shows it while
// material plays, to <name>.png and <name>@2x.png in the given folder. The
// same tree renders the same images.
#include "kit/Registry.h"
#include "support/Material.h"

#include <iostream>

namespace
{
bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

/** Plays four seconds of material through the processor with its editor
    open: pink noise on the left, a sine sweep from 20 Hz to 20 kHz on the
    right. An editor that runs a timer (Ombrel's display, for one) gets its
    callback after every block, as it would while a host plays. */
void play (juce::AudioProcessor& processor, juce::AudioProcessorEditor& editor)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (rate, blockSize);

    kellwyn::test::PinkNoise pink (1);
    kellwyn::test::SineSweep sweep (20.0, 20000.0, 4.0, rate);
    juce::AudioBuffer<float> block (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    auto* timer = dynamic_cast<juce::Timer*> (&editor);

    for (int b = 0; b < static_cast<int> (4.0 * rate) / blockSize; ++b)
    {
        block.clear();
        pink.fill (block, 0);
        if (block.getNumChannels() > 1)
            sweep.fill (block, 1, 0.25);
        processor.processBlock (block, midi);

        if (timer != nullptr)
            timer->timerCallback();
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kellwyn_screenshot <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    int failures = 0;

    for (const auto& plugin : kellwyn::suite())
    {
        auto processor = plugin.create();
        // A track as a host would name and colour it, so the track strip shows.
        processor->updateTrackProperties ({ "Lead Vocal", juce::Colour (0xff5a8fc8) });
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        play (*processor, *editor);
        const auto name = juce::String (plugin.identity.name).toLowerCase();

        for (const auto& [scale, suffix] : { std::pair { 1.0f, "" }, std::pair { 2.0f, "@2x" } })
        {
            const auto file = folder.getChildFile (name + suffix + ".png");
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);

            if (writePng (image, file))
            {
                std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
            }
            else
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
        }
    }

    return failures == 0 ? 0 : 1;
}

// Draws the desktop icon of every plug-in of the suite, in the sizes given,
// as <folder>/<size>x<size>/apps/<bundle id>.png (the layout of an icon
// theme), from the plug-in's editor: the black title strip with the name in
// the title's lettering over the editor's background colour, and one of the
// suite's knobs on a panel in the shade the editors give theirs. Smaller
// icons show the name's first letter, the smallest no knob.
#include "kit/Registry.h"
#include "kit/gui/EditorBase.h"
#include "kit/gui/LookAndFeel.h"

#include <iostream>

namespace
{
constexpr int smallestWithWholeName = 128, smallestWithKnob = 32;

/** A knob as the editors draw it, set at 70 %, filling `area`. */
void drawKnob (juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr int drawnSize = 60; // the size the knob's look is made for
    const juce::SharedResourcePointer<kellwyn::DefaultLookAndFeel> look;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto rotary = knob.getRotaryParameters();
    const auto scale = juce::jmin (area.getWidth(), area.getHeight()) / static_cast<float> (drawnSize);

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale).translated (area.getCentreX() - scale * drawnSize / 2.0f,
                                                                     area.getCentreY() - scale * drawnSize / 2.0f));
    look->lookAndFeel.drawRotarySlider (g, 0, 0, drawnSize, drawnSize, 0.7f, rotary.startAngleRadians, rotary.endAngleRadians, knob);
}

juce::Font fittedTitleFont (const juce::String& text, juce::Rectangle<float> area)
{
    auto font = kellwyn::editorFont (area.getHeight(), juce::Font::bold | juce::Font::italic);
    const auto width = font.getStringWidthFloat (text);
    if (width > area.getWidth())
        font.setHeight (font.getHeight() * area.getWidth() / width);
    return font;
}

juce::Image drawIcon (const juce::String& name, juce::Colour background, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto side = static_cast<float> (size);
    const auto tile = juce::Rectangle<float> (side, side).reduced (side / 32.0f);
    juce::Path outline;
    outline.addRoundedRectangle (tile, side * 0.14f);

    g.saveState();
    g.reduceClipRegion (outline);
    g.setColour (background);
    g.fillRect (tile);

    const auto withKnob = size >= smallestWithKnob, wholeName = size >= smallestWithWholeName;
    const auto strip = tile.withHeight (tile.getHeight() * (withKnob ? 0.42f : 0.6f));
    g.setColour (juce::Colours::black);
    g.fillRect (strip);
    const auto text = wholeName ? name : name.substring (0, 1);
    const auto textArea = strip.reduced (strip.getWidth() * 0.08f, strip.getHeight() * (wholeName ? 0.2f : 0.06f));
    g.setFont (fittedTitleFont (text, textArea));
    g.setColour (juce::Colour (kellwyn::titleTextColour));
    g.drawText (text, strip, juce::Justification::centred, false);

    if (withKnob)
    {
        const auto panel = tile.withTrimmedTop (strip.getHeight()).reduced (side * 0.12f, side * 0.06f);
        g.setColour (background.darker());
        g.fillRoundedRectangle (panel, side * 0.04f);
        drawKnob (g, panel.reduced (side * 0.03f));
    }
    g.restoreState();

    g.setColour (background.darker (0.8f));
    g.strokePath (outline, juce::PathStrokeType (juce::jmax (1.0f, side / 64.0f)));
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: kellwyn_icons FOLDER SIZE...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    int failures = 0;

    for (const auto& plugin : kellwyn::suite())
    {
        auto processor = plugin.create();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        const auto* look = dynamic_cast<const kellwyn::EditorBase*> (editor.get());
        if (look == nullptr)
        {
            std::cerr << plugin.identity.name << ": its editor is not one of the suite's\n";
            ++failures;
            continue;
        }

        for (int i = 2; i < argc; ++i)
        {
            const auto size = juce::String (argv[i]).getIntValue();
            const auto file = folder.getChildFile (juce::String (size) + "x" + juce::String (size) + "/apps/"
                                                   + plugin.identity.bundleId + ".png");
            if (size < 16 || ! writePng (drawIcon (plugin.identity.name, look->getBackgroundColour(), size), file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
        }
    }

    return failures == 0 ? 0 : 1;
}

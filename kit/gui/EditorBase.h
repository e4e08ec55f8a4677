#pragma once

#include "kit/ProcessorBase.h"

namespace kellwyn
{
/** What every editor of the suite shares: the host track's name and colour,
    taken from the processor when the editor opens and whenever the host
    changes them, and drawn in a strip along the editor's bottom. */
class EditorBase : public juce::AudioProcessorEditor,
                   public TrackPropertiesView
{
public:
    explicit EditorBase (ProcessorBase&);

    void showTrackProperties (const juce::AudioProcessor::TrackProperties&) override;

    /** The colour the editor is painted on, which the program's desktop icon
        takes too. */
    virtual juce::Colour getBackgroundColour() const = 0;

    const juce::Colour& getTrackColour() const noexcept { return trackColour; }
    const juce::String& getTrackName() const noexcept { return trackName; }

protected:
    /** Fills the bottom 20 pixels (times `scale`) with the track colour and
        centres the track name on them, bold, black on a bright colour and
        white on a dark one. Until the host sends a colour the strip stays
        transparent and the name is set against `background`. */
    void drawTrackStrip (juce::Graphics&, juce::Colour background, float scale = 1.0f) const;

    juce::Colour trackColour; // transparent until the host sends one
    juce::String trackName;   // empty until the host sends one
};

/** The system's sans-serif font in the given size and style. Font families
    name their styles differently ("Bold Italic", "Bold Oblique"; "Regular",
    "Book"), and a style the framework cannot find by its own name falls back
    to whichever face comes first, so the face is picked here by what its
    style name says. */
juce::Font editorFont (float height, int styleFlags = juce::Font::plain);

/** Draws one line of text centred horizontally on x, with y as its baseline. */
void drawTextCentredOn (juce::Graphics&, const juce::String& text, int x, int baselineY);

/** The colour of the plug-in's name on the title strip. */
inline constexpr juce::uint32 titleTextColour = 0xffeeeeee;

/** The title strip every editor of the suite opens with: black, the plug-in's
    name centred on it in large bold italics, and a small "TM" `trademarkOffset`
    pixels right of the centre. Sizes are multiplied by `scale`; the offset is
    given already scaled. */
void drawTitleStrip (juce::Graphics&, juce::Rectangle<int> titleArea, const juce::String& title,
                     int trademarkOffset, float scale = 1.0f);
} // namespace kellwyn

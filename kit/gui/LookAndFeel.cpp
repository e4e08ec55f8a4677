#include "kit/gui/LookAndFeel.h"

#include <cmath>

namespace kellwyn
{
namespace
{
bool isHorizontal (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

/** The knob shows whether it is held: its own colour while the mouse button
    is down on it, a contrasted one otherwise. */
juce::Colour knobColour (juce::Slider& slider)
{
    const auto colour = slider.findColour (juce::Slider::thumbColourId);
    return slider.isMouseButtonDown() ? colour : colour.contrasting (0.2f);
}
} // namespace

void SliderLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height,
                                                    float, float, float,
                                                    juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto r = static_cast<float> (getSliderThumbRadius (slider));
    const auto left = static_cast<float> (x), top = static_cast<float> (y);
    const auto w = static_cast<float> (width), h = static_cast<float> (height);

    if (isHorizontal (style))
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (left - r / 2.0f, top + h / 2.0f - r / 2.0f, w + r, r, 5.0f);
        return;
    }

    // A dark slot with a bevelled edge, and a black groove along its middle.
    const juce::Rectangle<float> slot (left, top - r, w, h + 2.0f * r);
    g.setColour (juce::Colour (trackColour));
    g.fillRect (slot);
    drawBevel (g, static_cast<int> (slot.getX()), static_cast<int> (slot.getY()),
               static_cast<int> (slot.getWidth()), static_cast<int> (slot.getHeight()), 4,
               juce::Colour (bevelTopLeftColour), juce::Colour (bevelBottomRightColour));

    const auto groove = r - 2.0f;
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (left + w / 2.0f - groove / 2.0f, top - groove / 2.0f, groove, h + groove, 5.0f);
}

void SliderLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int,
                                               float sliderPos, float, float,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto knob = knobColour (slider);

    if (style == juce::Slider::LinearVertical)
    {
        // A fader cap with a shadow below it and a red line marking the value.
        const auto t = static_cast<float> (getSliderThumbRadius (slider) - 2);
        const auto left = static_cast<float> (x) + static_cast<float> (width) / 2.0f - 3.0f * t;
        const auto capWidth = 6.0f * t, capHeight = t + 1.0f;

        g.setColour (juce::Colour (thumbShadowColour));
        g.fillRoundedRectangle (left, sliderPos + 2.0f, capWidth, capHeight, 3.0f);
        g.setColour (knob.darker (0.8f));
        g.fillRoundedRectangle (left, sliderPos - 1.0f, capWidth, capHeight, 3.0f);
        g.setColour (knob);
        g.fillRoundedRectangle (left, sliderPos - t, capWidth, capHeight, 3.0f);
        g.setColour (juce::Colours::red);
        g.fillRect (left, sliderPos, capWidth, 1.0f);
        return;
    }

    const auto top = static_cast<float> (y) + 2.0f;
    g.setColour (knob);
    g.fillRoundedRectangle (sliderPos - 8.0f, top, 16.0f, 16.0f, 3.0f);
    g.setColour (juce::Colours::red);
    g.fillRect (sliderPos - 0.5f, top, 1.0f, 16.0f);
}

void SliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    const auto radius = static_cast<float> (juce::jmin (width, height)) / 2.0f;
    const auto centreX = static_cast<float> (x) + static_cast<float> (width) / 2.0f;
    const auto centreY = static_cast<float> (y) + static_cast<float> (height) / 2.0f;
    const auto knob = knobColour (slider);
    const juce::PathStrokeType stroke (juce::jmin (radius, 20.0f) * 0.18f,
                                       juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto arcRadius = radius - 2.0f;
    const auto angle = startAngle + sliderPos * (endAngle - startAngle);

    juce::Path track;
    track.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (juce::Colour (trackColour));
    g.strokePath (track, stroke);

    juce::Path value;
    value.addCentredArc (centreX, centreY, arcRadius, arcRadius, 0.0f, startAngle, angle, true);
    g.setColour (juce::Colours::goldenrod);
    g.strokePath (value, stroke);

    const auto knobRadius = radius - 6.0f, capRadius = radius - 9.0f;
    g.setColour (knob);
    g.fillEllipse (centreX - knobRadius, centreY - knobRadius, 2.0f * knobRadius, 2.0f * knobRadius);
    g.setColour (knob.contrasting (0.5f));
    g.fillEllipse (centreX - capRadius, centreY - capRadius, 2.0f * capRadius, 2.0f * capRadius);

    const auto p = 0.15f * radius;
    juce::Path pointer;
    pointer.addRectangle (-p / 2.0f, -1.3f * p - 0.4f * radius, p, 0.4f * radius);
    g.setColour (juce::Colours::red);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centreX, centreY));
}

DefaultLookAndFeel::DefaultLookAndFeel()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

DefaultLookAndFeel::~DefaultLookAndFeel()
{
    // Only our own default is withdrawn: one that the host application put in
    // place meanwhile stays.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

juce::Colour contrastingTextColour (juce::Colour background)
{
    const auto r = background.getRed() / 255.0, g = background.getGreen() / 255.0, b = background.getBlue() / 255.0;
    const auto brightness = std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
    return brightness >= 0.5 ? juce::Colours::black : juce::Colours::white;
}
} // namespace kellwyn

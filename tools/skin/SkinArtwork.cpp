/*
 * Draws the editor skin's bitmaps with JUCE Graphics: the full panel, knob filmstrips, a two-frame
 * power button, the preset browser's background and its two-frame arrow buttons. Strips stack
 * their frames vertically, one frame per slot. Knob arcs are drawn in a single arc colour. The
 * panel runs that colour through the same tinting code the band tints use, so each band's label
 * colour matches its knobs. The grain uses a fixed-seed Random, so the same fonts give the same
 * images on every run.
 */
#include "SkinArtwork.h"
#include "editor/BandTints.h"
#include "editor/TintCache.h"

namespace skinart
{
namespace
{
    // These are the panel's pixel dimensions; every coordinate in drawPanel is laid out against
    // 960 by 330.
    constexpr int panelWidth = 960;
    constexpr int panelHeight = 330;

    // The knob strips' value arc; each band tints it to its own colour.
    const juce::Colour arcColour (0xff2a6ee0);
    const juce::Colour textColour (0xffc9ccd2);
    const juce::Colour dimTextColour (0xff7d828b);

    // Angles are in radians, measured clockwise from 12 o'clock, which matches the pointer math in
    // drawKnobStrip (x from sin, y from -cos).
    constexpr float startAngle = -2.35619449f;   // 7:30
    constexpr float endAngle = 2.35619449f;      // 4:30

    struct Band
    {
        const char* name;
        orv::BandTint tint;   // the band knobs' tint, so each section's label matches its knobs
    };

    // The four sections are in panel order; index k selects both the label and bandTints[k].
    constexpr Band bands[] = {
        { "LOW", orv::bandTints[0] },
        { "BELL 1", orv::bandTints[1] },
        { "BELL 2", orv::bandTints[2] },
        { "HIGH", orv::bandTints[3] },
    };

    // Finds the colour an arc pixel takes after tinting. A 1 by 1 image holding arcColour goes
    // through makeTintKey and createTintedImage with the band's tint, and the single tinted pixel
    // is read back. The key's saturation and brightness percentages are divided by 100 before the
    // call; for example, 50 becomes 0.5.
    juce::Colour tintedArcColour (const Band& band)
    {
        orv::SkinImage pixel;
        pixel.image = juce::Image (juce::Image::ARGB, 1, 1, true);
        pixel.image.setPixelAt (0, 0, arcColour);
        // A width and frameHeight of 1 describe a single-frame image.
        pixel.width = pixel.frameHeight = 1;
        const auto key = orv::makeTintKey (0, band.tint.hue, band.tint.saturation, band.tint.brightness);
        return orv::createTintedImage (pixel, (float) key.hueDegrees, (float) key.saturationPercent / 100.0f,
                                       (float) key.brightnessPercent / 100.0f)
            .getPixelAt (0, 0);
    }

    // Builds a font from typeface at the given height, with extra kerning as a factor of the
    // height; 0 leaves the spacing unchanged.
    juce::Font font (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f)
    {
        return juce::Font (typeface).withHeight (height).withExtraKerningFactor (kerning);
    }

    // Draws s inside area without an ellipsis when the text does not fit.
    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> area, juce::Justification just)
    {
        g.drawText (s, area, just, false);
    }

    // Draws a 9 px dark ring under an 8 px gradient head with a diagonal slot. The ring is offset
    // half a pixel down, so it shows most below the head.
    void screw (juce::Graphics& g, float cx, float cy)
    {
        g.setColour (juce::Colour (0xff0c0d0f));
        g.fillEllipse (cx - 4.5f, cy - 4.0f, 9.0f, 9.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a6d72), cx, cy - 4.0f,
                                                 juce::Colour (0xff2c2e32), cx, cy + 4.0f, false));
        g.fillEllipse (cx - 4.0f, cy - 4.0f, 8.0f, 8.0f);
        g.setColour (juce::Colour (0xff1a1b1e));
        g.drawLine (cx - 2.6f, cy + 1.2f, cx + 2.6f, cy - 1.2f, 1.2f);
    }

    // A recessed rectangle: dark fill, darker top edge, light bottom edge.
    void recess (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill)
    {
        // The faint highlight outline is drawn first and 1 px lower, so the fill and the dark
        // outline cover its top and it shows only along the bottom. withAlpha replaces the
        // colour's own alpha.
        g.setColour (juce::Colour (0x66ffffff).withAlpha (0.06f));
        g.drawRoundedRectangle (r.translated (0.0f, 1.0f).expanded (0.5f), corner, 1.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (r, corner);
        g.setColour (juce::Colour (0xff050506));
        g.drawRoundedRectangle (r.expanded (0.5f), corner, 1.0f);
    }

    // A raised section: a vertical gradient fill, a lighter outline half a pixel inside the edge
    // and a dark outline half a pixel outside it.
    void section (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2c30), r.getX(), r.getY(),
                                                 juce::Colour (0xff212326), r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (juce::Colour (0xff393b40));
        g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.0f);
        g.setColour (juce::Colour (0xff141518));
        g.drawRoundedRectangle (r.expanded (0.5f), 5.5f, 1.0f);
    }
}

// Draws layers in order, each over the last: body gradient and grain, title bar with name,
// subtitle and preset caption, four corner screws, the four band sections, the curve well and the
// output section. Only captions and backgrounds are drawn here; no knobs, buttons or curve.
juce::Image drawPanel (const Fonts& fonts)
{
    juce::Image image (juce::Image::ARGB, panelWidth, panelHeight, true);
    juce::Graphics g (image);
    const float w = (float) panelWidth, h = (float) panelHeight;

    // Brushed dark body.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2d31), 0.0f, 0.0f,
                                             juce::Colour (0xff1b1c1f), 0.0f, h, false));
    g.fillAll();
    // With the fixed seed 7, each row's faint white line gets the same alpha on every run, always
    // below 0.018.
    juce::Random grain (7);
    for (int y = 0; y < panelHeight; ++y)
    {
        g.setColour (juce::Colours::white.withAlpha (grain.nextFloat() * 0.018f));
        g.fillRect (0, y, panelWidth, 1);
    }

    // Title bar.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff18191c), 0.0f, 0.0f,
                                             juce::Colour (0xff121315), 0.0f, 48.0f, false));
    // The 48 px title bar ends in a dark line at y 48 and a lighter line at y 49.
    g.fillRect (0.0f, 0.0f, w, 48.0f);
    g.setColour (juce::Colour (0xff0a0a0b));
    g.fillRect (0.0f, 48.0f, w, 1.0f);
    g.setColour (juce::Colour (0xff3a3c41));
    g.fillRect (0.0f, 49.0f, w, 1.0f);

    g.setColour (juce::Colour (0xffeceef2));
    g.setFont (font (fonts.bold, 26.0f, 0.12f));
    text (g, "ORVI", { 22, 9, 100, 30 }, juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xffe05818));
    // A short accent bar sits under the start of the name.
    g.fillRect (24.0f, 39.0f, 18.0f, 2.0f);
    g.setColour (dimTextColour);
    g.setFont (font (fonts.regular, 10.5f, 0.18f));
    text (g, "FOUR-BAND PARAMETRIC EQUALISER", { 112, 17, 300, 16 }, juce::Justification::centredLeft);

    g.setColour (dimTextColour);
    g.setFont (font (fonts.bold, 9.5f, 0.15f));
    // The caption is right-aligned, so it ends at x 648.
    text (g, "PRESET", { 580, 12, 68, 24 }, juce::Justification::centredRight);

    // The screws sit 8 px in from the sides, at y 58 and 10 px above the bottom.
    screw (g, 8.0f, 58.0f);
    screw (g, w - 8.0f, 58.0f);
    screw (g, 8.0f, h - 10.0f);
    screw (g, w - 8.0f, h - 10.0f);

    // Band sections: name in the band's colour, a colour bar, and captions
    // under the frequency (48 px), gain and Q (32 px) knobs.
    for (int k = 0; k < 4; ++k)
    {
        // Sections are 56 px wide at an 82 px pitch starting at x 53. So k = 3 starts at 299 and
        // ends at 355, just left of the curve well at 356.
        const float left = 53.0f + 82.0f * (float) k;
        section (g, { left, 70.0f, 56.0f, 250.0f });

        // One tinted colour per band is used for both the band name and the bar under it.
        const auto colour = tintedArcColour (bands[k]);
        g.setColour (colour);
        g.setFont (font (fonts.bold, 10.0f, 0.08f));
        text (g, bands[k].name, { (int) left, 78, 56, 14 }, juce::Justification::centred);
        g.fillRoundedRectangle (left + 14.0f, 95.0f, 28.0f, 2.5f, 1.2f);

        // The caption centres are 82 + 82k for the 48 px frequency knob and 74 + 82k for the 32 px
        // gain and Q knobs. For k = 0, the captions are centred at x 82 and x 74, each in a 56 px
        // box.
        const int bigCentre = 82 + 82 * k, smallCentre = 74 + 82 * k;
        g.setColour (textColour);
        g.setFont (font (fonts.bold, 8.5f, 0.12f));
        text (g, "FREQ", { bigCentre - 28, 168, 56, 12 }, juce::Justification::centred);
        text (g, "GAIN", { smallCentre - 28, 234, 56, 12 }, juce::Justification::centred);
        text (g, "Q", { smallCentre - 28, 299, 56, 12 }, juce::Justification::centred);
    }

    // Curve display well.
    recess (g, { 356.0f, 76.0f, 490.0f, 224.0f }, 5.0f, juce::Colour (0xff111111));
    g.setColour (dimTextColour);
    g.setFont (font (fonts.bold, 8.5f, 0.2f));
    // The caption sits just under the well, which ends at y 300.
    text (g, "FREQUENCY RESPONSE", { 356, 302, 490, 14 }, juce::Justification::centred);

    // Output section: power, meter, output gain.
    section (g, { 864.0f, 70.0f, 88.0f, 250.0f });
    g.setColour (textColour);
    g.setFont (font (fonts.bold, 8.5f, 0.12f));
    text (g, "POWER", { 866, 101, 44, 14 }, juce::Justification::centredLeft);
    // The meter well spans x 871 to 929; the L and R captions below it split it into two 28 px
    // halves starting at 872 and 900.
    recess (g, { 871.0f, 119.0f, 58.0f, 102.0f }, 3.0f, juce::Colour (0xff101014));
    g.setColour (dimTextColour);
    g.setFont (font (fonts.regular, 8.0f));
    text (g, "L", { 872, 222, 28, 10 }, juce::Justification::centred);
    text (g, "R", { 900, 222, 28, 10 }, juce::Justification::centred);
    g.setColour (textColour);
    g.setFont (font (fonts.bold, 8.5f, 0.12f));
    text (g, "OUTPUT", { 884, 250, 80, 12 }, juce::Justification::centred);

    return image;
}

// Makes a vertical filmstrip of numFrames square frames, each size px on a side. Frame f shows the
// knob at proportion f / (numFrames - 1) of its sweep; for example, with 48 frames, frame 24 is at
// about 0.51.
juce::Image drawKnobStrip (int size, int numFrames)
{
    juce::Image strip (juce::Image::ARGB, size, size * numFrames, true);
    juce::Graphics g (strip);

    const float s = (float) size;
    // A size of 48 or more selects the thicker ring and pointer geometry; the skin uses sizes 48
    // and 32.
    const bool large = size >= 48;
    // For size 48 this gives a ring radius of 20.5, a ring thickness of 3.5 and a body radius of
    // 15. For size 32 the values are 13.5, 2.6 and 9.5.
    const float ringRadius = s * 0.5f - (large ? 3.5f : 2.5f);
    const float ringThickness = large ? 3.5f : 2.6f;
    const float bodyRadius = s * 0.5f - (large ? 9.0f : 6.5f);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        const float cx = s * 0.5f, cy = (float) (frame * size) + s * 0.5f;
        // A single-frame strip stays at the start angle instead of dividing by zero.
        const float proportion = numFrames > 1 ? (float) frame / (float) (numFrames - 1) : 0.0f;
        const float angle = startAngle + proportion * (endAngle - startAngle);

        // Track and value arc (the only coloured part; pure greys stay
        // untouched by the band tints).
        juce::Path track;
        // The grey track always spans the full sweep, drawn as a wider dark stroke under a lighter
        // one.
        track.addCentredArc (cx, cy, ringRadius, ringRadius, 0.0f, startAngle, endAngle, true);
        g.setColour (juce::Colour (0xff141414));
        g.strokePath (track, juce::PathStrokeType (ringThickness + 1.5f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xff3a3a3a));
        g.strokePath (track, juce::PathStrokeType (ringThickness, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));

        // Frame 0 is the minimum, so it has no value arc; that arc would have zero length.
        if (frame > 0)
        {
            juce::Path value;
            value.addCentredArc (cx, cy, ringRadius, ringRadius, 0.0f, startAngle, angle, true);
            // A wider translucent stroke under the solid one gives the value arc a glow.
            g.setColour (arcColour.withAlpha (0.28f));
            g.strokePath (value, juce::PathStrokeType (ringThickness + 2.5f, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded));
            g.setColour (arcColour);
            g.strokePath (value, juce::PathStrokeType (ringThickness, juce::PathStrokeType::curved,
                                                       juce::PathStrokeType::rounded));
        }

        // Body: shadow, grey gradient cap, rim.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (cx - bodyRadius - 1.0f, cy - bodyRadius + 0.5f, 2.0f * bodyRadius + 2.0f, 2.0f * bodyRadius + 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5c5c5c), cx, cy - bodyRadius,
                                                 juce::Colour (0xff232323), cx, cy + bodyRadius, false));
        g.fillEllipse (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);
        // The cap is 78 percent of the body radius; for example, 11.7 px for the 48 px knob.
        const float capRadius = bodyRadius * 0.78f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3b3b), cx, cy - capRadius,
                                                 juce::Colour (0xff2c2c2c), cx, cy + capRadius, false));
        g.fillEllipse (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);
        g.setColour (juce::Colour (0xff0e0e0e));
        g.drawEllipse (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius, 1.0f);

        // Pointer.
        const auto direction = juce::Point<float> (std::sin (angle), -std::cos (angle));
        // The pointer runs from 30 percent of the body radius out to 1.5 px inside the body's
        // edge.
        const auto inner = juce::Point<float> (cx, cy) + direction * (bodyRadius * 0.3f);
        const auto outer = juce::Point<float> (cx, cy) + direction * (bodyRadius - 1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A wider, half-black line offset 0.8 px down is drawn first as the pointer's shadow.
        g.drawLine ({ inner.translated (0.0f, 0.8f), outer.translated (0.0f, 0.8f) }, large ? 3.0f : 2.4f);
        g.setColour (juce::Colour (0xfff2f2f2));
        g.drawLine ({ inner, outer }, large ? 2.2f : 1.7f);
    }

    return strip;
}

// Two 48 by 24 frames are stacked vertically: frame 0 is unlit, and frame 1 is lit, with the
// symbol in the lit colour over a translucent glow.
juce::Image drawPowerButton()
{
    constexpr int width = 48, height = 24;
    juce::Image strip (juce::Image::ARGB, width, height * 2, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < 2; ++frame)
    {
        const bool lit = frame == 1;
        const float cx = width * 0.5f, cy = (float) (frame * height) + height * 0.5f, r = 10.0f;

        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (cx - r - 0.5f, cy - r + 1.0f, 2.0f * r + 1.0f, 2.0f * r + 1.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4a), cx, cy - r,
                                                 juce::Colour (0xff1e1e1e), cx, cy + r, false));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
        g.setColour (juce::Colour (0xff0c0c0c));
        g.drawEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r, 1.0f);

        const auto symbol = lit ? juce::Colour (0xffff7a2e) : juce::Colour (0xff5e5e5e);
        juce::Path arc;
        // The symbol's arc runs clockwise from 0.75 rad to 2π - 0.75, leaving a gap at the top
        // where the vertical line goes.
        arc.addCentredArc (cx, cy + 0.5f, 5.0f, 5.0f, 0.0f, 0.75f, 2.0f * juce::MathConstants<float>::pi - 0.75f, true);
        const juce::PathStrokeType stroke (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        if (lit)
        {
            g.setColour (symbol.withAlpha (0.3f));
            g.strokePath (arc, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            // The glow line is 4 px wide and starts 0.5 px lower than the symbol's line.
            g.drawLine (cx, cy - 5.5f, cx, cy - 0.5f, 4.0f);
        }

        g.setColour (symbol);
        g.strokePath (arc, stroke);
        g.drawLine (cx, cy - 6.0f, cx, cy - 0.5f, 1.8f);
    }

    return strip;
}

// One 196 by 24 frame. The rectangle is inset half a pixel so the 1 px outline falls on whole
// pixels, and a dark line just below the top edge acts as an inner shadow.
juce::Image drawBrowserBackground()
{
    juce::Image image (juce::Image::ARGB, 196, 24, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> r (0.5f, 0.5f, 195.0f, 23.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08090a), 0.0f, 0.0f,
                                             juce::Colour (0xff131417), 0.0f, 24.0f, false));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (0xff2e3035));
    g.drawRoundedRectangle (r, 3.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (3.0f, 1.5f, 190.0f, 1.0f);
    return image;
}

// Two 24 px frames: frame 0 is raised, and frame 1 is pressed, with its own gradient, the arrow
// moved 0.5 px down and drawn in the accent colour. When next is set the arrow points right;
// otherwise it points left.
juce::Image drawBrowserButton (bool next)
{
    constexpr int size = 24;
    juce::Image strip (juce::Image::ARGB, size, size * 2, true);
    juce::Graphics g (strip);

    for (int frame = 0; frame < 2; ++frame)
    {
        const bool pressed = frame == 1;
        // Each frame's rectangle is inset half a pixel inside its 24 px slot.
        const juce::Rectangle<float> r (0.5f, (float) (frame * size) + 0.5f, size - 1.0f, size - 1.0f);

        g.setGradientFill (juce::ColourGradient (pressed ? juce::Colour (0xff1a1b1e) : juce::Colour (0xff3a3c41), 0.0f, r.getY(),
                                                 pressed ? juce::Colour (0xff25272b) : juce::Colour (0xff26282c), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (juce::Colour (0xff0b0b0c));
        g.drawRoundedRectangle (r, 3.0f, 1.0f);

        const float cx = r.getCentreX(), cy = r.getCentreY() + (pressed ? 0.5f : 0.0f);
        juce::Path arrow;
        // The two triangles mirror each other about cx: next has its tip at cx + 4.5, and previous
        // has its tip at cx - 4.5.
        if (next)
            arrow.addTriangle (cx - 3.0f, cy - 5.0f, cx - 3.0f, cy + 5.0f, cx + 4.5f, cy);
        else
            arrow.addTriangle (cx + 3.0f, cy - 5.0f, cx + 3.0f, cy + 5.0f, cx - 4.5f, cy);
        g.setColour (pressed ? juce::Colour (0xffe05818) : juce::Colour (0xffc9ccd2));
        g.fillPath (arrow);
    }

    return strip;
}
}

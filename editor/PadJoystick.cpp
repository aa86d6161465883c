/*
 * Ties two parameters to a point inside a triangle of three corner positions. valuesToPoint maps
 * values to a point, and pointToValues inverts that by solving for barycentric coordinates and
 * clamping them. The mouse handlers wrap each drag in begin and end gestures on both parameters
 * and write both on every move. paint records the values it drew in lastFirst and lastSecond, and
 * the timer compares against them to repaint after outside changes such as automation. A drawn
 * beam runs from a fixed centroid to the puck.
 */
#include "editor/PadJoystick.h"
#include "editor/SkinTables.h"

namespace orv
{
namespace
{
    constexpr float inset = 14.0f;
    constexpr float bottomLabelRoom = 11.0f;
    constexpr float puckSize = 28.0f;
    constexpr float draggingOpacity = 0.55f;
    constexpr float labelFontHeight = 9.5f;
    constexpr float readoutHeight = 13.0f;

    constexpr juce::uint32 labelColour   = 0xffb8c6d8;
    constexpr juce::uint32 readoutColour = 0xffe8eef6;
    constexpr juce::uint32 beamLight     = 0x6d7480;
    constexpr juce::uint32 beamDark      = 0x2a2e34;

    // Splits a 0xRRGGBB value into its bytes and adds the alpha, so 0x6d7480 gives red 0x6d, green
    // 0x74 and blue 0x80.
    juce::Colour withAlphaByte (juce::uint32 rgb, int alpha)
    {
        return juce::Colour ((juce::uint8) (rgb >> 16), (juce::uint8) (rgb >> 8), (juce::uint8) rgb, (juce::uint8) alpha);
    }
}

PadJoystick::PadJoystick()
{
    startTimer (pollIntervalMs);
}

PadJoystick::~PadJoystick()
{
    // The formatter, the labels and the bases go after the timer has stopped.
    stopTimer();
}

juce::Point<float> PadJoystick::cornerPosition (int kind) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    switch (kind)
    {
        case topLeft:  return { inset, inset };
        case topRight: return { w - inset, inset };
        default:       return { w * 0.5f, h - inset - bottomLabelRoom };
    }
}

float PadJoystick::getFirstValue() const
{
    return firstParam != nullptr ? firstParam->getValue() : 0.0f;
}

float PadJoystick::getSecondValue() const
{
    if (secondParam == nullptr)
        return 0.0f;

    const auto b = secondParam->getValue();
    // mouseDrag applies the same flip when writing, so a value read here and written back lands on
    // the same point.
    return invertSecond ? 1.0f - b : b;
}

juce::Point<float> PadJoystick::valuesToPoint (float s, float t) const
{
    const auto p0 = cornerPosition (cornerKinds[0]);
    const auto p1 = cornerPosition (cornerKinds[1]);
    const auto p2 = cornerPosition (cornerKinds[2]);
    // s slides along P0 to P1 to give q, then t moves from q toward P2. For example, s = 0.5, t =
    // 0 is the midpoint of the first edge, and t = 1 reaches P2 whatever s is.
    const auto q = p0 + (p1 - p0) * s;
    return q + (p2 - q) * t;
}

PadJoystick::Values PadJoystick::pointToValues (juce::Point<float> point) const
{
    const auto p0 = cornerPosition (cornerKinds[0]);
    const auto e1 = cornerPosition (cornerKinds[1]) - p0;
    const auto e2 = cornerPosition (cornerKinds[2]) - p0;
    const auto d = point - p0;

    // Solves d = u * e1 + t * e2 through the 2 x 2 normal equations. Since valuesToPoint gives p0
    // + s (1 - t) e1 + t e2, u equals s (1 - t).
    const float k11 = e1.getDotProduct (e1), k12 = e1.getDotProduct (e2), k22 = e2.getDotProduct (e2);
    const float g1 = e1.getDotProduct (d), g2 = e2.getDotProduct (d);
    const float det = k11 * k22 - k12 * k12;

    // A triangle without area has no barycentric coordinates: keep the
    // parameters where they are.
    if (det == 0.0f)
        return { getFirstValue(), getSecondValue() };

    Values v;
    // t is clamped first, and s is derived from the clamped t.
    v.t = juce::jlimit (0.0f, 1.0f, (g2 * k11 - g1 * k12) / det);
    const float u = (g1 * k22 - g2 * k12) / det;

    // At the opposite corner every s gives the same point: keep the first value.
    v.s = 1.0f - v.t > 0.0001f ? juce::jlimit (0.0f, 1.0f, u / (1.0f - v.t)) : getFirstValue();
    return v;
}

juce::Point<float> PadJoystick::getCentroid() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Averages the default corner positions whatever cornerKinds holds, so the beam's origin does
    // not follow rearranged corners.
    return { (inset + (w - inset) + w * 0.5f) / 3.0f,
             (inset + inset + (h - inset - bottomLabelRoom)) / 3.0f };
}

void PadJoystick::mouseDown (const juce::MouseEvent& e)
{
    if (! hasBothParameters())
        return;

    // Set before calling mouseDrag, which returns early otherwise, so the press itself moves the
    // puck.
    dragging = true;
    firstParam->beginChangeGesture();
    secondParam->beginChangeGesture();
    mouseDrag (e);
    repaint();
}

void PadJoystick::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto v = pointToValues (e.position);
    firstParam->setValueNotifyingHost (v.s);
    // Undoes the invertSecond flip, so the parameter stores its value in its own direction.
    secondParam->setValueNotifyingHost (invertSecond ? 1.0f - v.t : v.t);
    repaint();
}

void PadJoystick::mouseUp (const juce::MouseEvent&)
{
    // A release without a started drag, such as one after a press with a missing parameter, ends
    // no gestures, which keeps begin and end paired.
    if (! dragging)
        return;

    dragging = false;
    firstParam->endChangeGesture();
    secondParam->endChangeGesture();
    repaint();
}

void PadJoystick::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! hasBothParameters())
        return;

    firstParam->setValueNotifyingHost (firstParam->getDefaultValue());
    secondParam->setValueNotifyingHost (secondParam->getDefaultValue());
    repaint();
}

void PadJoystick::timerCallback()
{
    // Compares against the values the last paint recorded, so an unchanged pad is not redrawn.
    if (getFirstValue() != lastFirst || getSecondValue() != lastSecond)
        repaint();
}

void PadJoystick::paint (juce::Graphics& g)
{
    // While dragging, the beam and puck are drawn at 55 % opacity.
    const float o = dragging ? draggingOpacity : 1.0f;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const float a = getFirstValue(), b = getSecondValue();

    if (const auto* background = findSkinImage (backgroundImage))
        g.drawImage (background->image, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);

    const bool showReadout = dragging && valueFormatter != nullptr;
    g.setColour (juce::Colour (labelColour));
    drawCornerLabel (g, { inset, inset }, cornerLabels[0]);
    drawCornerLabel (g, { w - inset, inset }, cornerLabels[1]);
    // The readout fills the bottom strip, so the bottom label is skipped whenever a readout may
    // show.
    if (! showReadout)
        drawCornerLabel (g, { w * 0.5f, h - inset - bottomLabelRoom }, cornerLabels[2]);

    const auto puck = valuesToPoint (a, b);

    if (showReadout && hasBothParameters())
    {
        // The formatter receives the parameters' plain values, not the inverted pad values.
        const auto text = valueFormatter (firstParam->convertFrom0to1 (firstParam->getValue()),
                                          secondParam->convertFrom0to1 (secondParam->getValue()));
        const auto boxHeight = juce::jmin (h, readoutHeight);
        g.setColour (juce::Colour (readoutColour));
        g.setFont (juce::Font (labelFontHeight));
        g.drawText (text, juce::Rectangle<float> (0.0f, h - boxHeight, w, boxHeight), juce::Justification::centred, true);
    }

    const auto centre = getCentroid();
    const auto length = puck.getDistanceFrom (centre);
    // A puck within 1 px of the centre has no usable direction to divide by, so no beam is drawn.
    if (length > 1.0f)
    {
        const auto n = (puck - centre) / length;
        // Perpendicular unit vector; the beam tapers from 5 px wide at the centre to 2.8 px at the
        // puck.
        const juce::Point<float> p (-n.y, n.x);

        juce::Path beam;
        beam.startNewSubPath (centre + p * 2.5f);
        beam.lineTo (puck + p * 1.4f);
        beam.lineTo (puck - p * 1.4f);
        beam.lineTo (centre - p * 2.5f);
        beam.closeSubPath();

        // Alpha is 255 normally and round(0.55 * 255) = 140 while dragging; the outline uses 102
        // or 56.
        const int alpha = juce::jmin (255, juce::roundToInt (o * 255.0f));
        g.setGradientFill (juce::ColourGradient (withAlphaByte (beamLight, alpha), centre + p * 2.5f,
                                                 withAlphaByte (beamDark, alpha), centre - p * 2.5f, false));
        g.fillPath (beam);
        g.setColour (withAlphaByte (0x000000, juce::jmin (255, juce::roundToInt (o * 102.0f))));
        g.strokePath (beam, juce::PathStrokeType (0.75f));
    }

    if (const auto* puckSkin = findSkinImage (puckImage))
    {
        // Frame 0 of the strip: a one-frame puck is the whole picture.
        const auto frame = puckSkin->image.getClippedImage ({ 0, 0, puckSkin->width, puckSkin->frameHeight });
        g.setOpacity (o);
        g.drawImage (frame, { puck.x - puckSize * 0.5f, puck.y - puckSize * 0.5f, puckSize, puckSize },
                     juce::RectanglePlacement::stretchToFit);
    }

    // Records what was drawn for timerCallback to compare against.
    lastFirst = a;
    lastSecond = b;
}

void PadJoystick::drawCornerLabel (juce::Graphics& g, juce::Point<float> position, const juce::String& text) const
{
    if (text.isEmpty())
        return;

    const juce::Font font (labelFontHeight);
    // At least 20 px wide, or the text width plus 2 px on each side. The left edge is clamped to
    // keep the box inside the pad, or at 0 when the pad is narrower than the box.
    const float boxWidth = juce::jmax (20.0f, font.getStringWidthFloat (text) + 4.0f);
    const float left = juce::jlimit (0.0f, juce::jmax (0.0f, (float) getWidth() - boxWidth), position.x - boxWidth * 0.5f);
    g.setFont (font);
    // An 11.5 px box centred 20 px below the point, so a label anchored at y 14 spans 28.25 to
    // 39.75.
    g.drawText (text, juce::Rectangle<float> (left, position.y + 20.0f - 5.75f, boxWidth, 11.5f),
                juce::Justification::centred, false);
}
}

/*
 * Behaviour of the film-strip controls apart from painting: click areas, tinting and linked
 * visibility, plus readers of two-character image codes. Widget::setTint turns a tint request into
 * a quantised key, fetches or makes the matching tinted strip in the process-wide cache and keeps
 * it for the look-and-feel to draw. BtnWidget limits clicks to the square set by updateHitArea.
 */
#include "editor/SkinnedWidgets.h"
#include "editor/TintCache.h"

Widget::Widget()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
{
    setPaintingIsUnclipped (true);
    setRepaintsOnMouseActivity (false);
}

Widget::~Widget()
{
    tinted = {};
}

bool Widget::hitTest (int x, int y)
{
    if (! juce::Slider::hitTest (x, y))
        return false;

    return ! useHitRect || (hitLeft < x && x < hitRight && hitTop < y && y < hitBottom);
}

void Widget::setTint (float hueDegrees, float saturation, float brightness)
{
    // The key is quantised before the identity test, so the test sees rounded values: hue 359.6
    // wraps to 0 and saturation 0.996 becomes 100 %, giving the plain strip.
    const auto key = orv::makeTintKey (imageIndex, hueDegrees, saturation, brightness);

    if (key.isIdentity() || imageIndex < 0 || imageIndex >= (int) orv::skinImages.size())
    {
        tinted = {};
    }
    else
    {
        // operator[] adds a null image for a key it has not seen, so a null entry means that
        // tinted strip is not made yet.
        auto& cached = orv::tintCache()[key];
        if (cached.isNull())
            cached = orv::createTintedImage (orv::skinImages[(size_t) imageIndex], (float) key.hueDegrees,
                                             (float) key.saturationPercent / 100.0f,
                                             (float) key.brightnessPercent / 100.0f);
        tinted = cached;
    }

    repaint();
}

BtnWidget::BtnWidget (int invertFrames)
    : invert (invertFrames)
{
    setPaintingIsUnclipped (true);
    setRepaintsOnMouseActivity (false);
}

bool BtnWidget::hitTest (int x, int y)
{
    return juce::ToggleButton::hitTest (x, y)
        && hitLeft < x && x < hitRight && hitTop < y && y < hitBottom;
}

void BtnWidget::updateHitArea()
{
    const auto& img = orv::skinImages[(size_t) imageIndex];
    // Integer halves centre the square: a 40 x 30 frame gives bounds 11..29 and 6..24, and with
    // exclusive bounds clicks land on x 12..28 and y 7..23.
    hitLeft = (img.width - 18) / 2;
    hitRight = (img.width + 18) / 2;
    hitTop = (img.frameHeight - 18) / 2;
    hitBottom = (img.frameHeight + 18) / 2;
}

void BtnWidget::applyLinks()
{
    const bool on = getToggleState();

    for (auto* link : links)
    {
        if (link == nullptr)
            continue;
        if (link->showWhenOn != nullptr)
            link->showWhenOn->setVisible (on);
        if (link->showWhenOff != nullptr)
            link->showWhenOff->setVisible (! on);
    }
}

namespace orv
{
bool parseImageCodePair (const juce::String& text, int& image, int& frame)
{
    if (text.length() < 2)
        return false;

    // Only '!' (33) to '~' (126) count, so each number is 0..93; "#%" reads as image 2, frame 4.
    const auto c1 = (int) text[0], c2 = (int) text[1];
    if (c1 < '!' || c1 > '~' || c2 < '!' || c2 > '~')
        return false;

    image = c1 - 33;
    frame = c2 - 33;
    return true;
}

const SkinImage& parseImageCode (const juce::String& text, int& frame)
{
    frame = 0;

    if (text.length() >= 2)
    {
        const auto c1 = (int) text[0], c2 = (int) text[1];

        if (c1 >= '!' && c1 <= '~' && c2 - 33 >= 0 && c2 - 33 <= 93)
        {
            frame = c2 - 33;
            // An image number past the end of the table falls through and frame is reset, so the
            // item shows frame 0 of image 0.
            if (c1 - 33 < (int) skinImages.size())
                return skinImages[(size_t) (c1 - 33)];
        }
    }

    frame = 0;
    return skinImages[0];
}

bool isDimmed (const juce::Component& component)
{
    return (bool) component.getProperties().getWithDefault (dimPropertyId, false);
}
}

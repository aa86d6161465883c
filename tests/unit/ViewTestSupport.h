#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include "engine/OrviProcessor.h"
#include "editor/SkinTables.h"
#include "support/TestArtefacts.h"

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// Helpers shared by the editor view tests: setting parameters by plain value,
// recording what the host hears, synthesising mouse events, and writing
// snapshots where the build keeps artefacts.
namespace viewtest
{
inline juce::RangedAudioParameter& param (OrviProcessor& p, const juce::String& id)
{
    auto* r = p.parameters.getParameter (id);
    if (r == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *r;
}

inline void setPlain (OrviProcessor& p, const juce::String& id, float value)
{
    auto& r = param (p, id);
    r.setValueNotifyingHost (r.convertTo0to1 (value));
}

inline float getPlain (OrviProcessor& p, const juce::String& id)
{
    auto& r = param (p, id);
    return r.convertFrom0to1 (r.getValue());
}

// Records the gesture and change callbacks the host would receive, by parameter ID.
struct GestureRecorder : juce::AudioProcessorListener
{
    explicit GestureRecorder (OrviProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureRecorder() override { processor.removeListener (this); }

    juce::String idOf (int index) const
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]);
        return withId != nullptr ? withId->paramID : juce::String (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        const auto entry = "change " + idOf (index);
        if (events.isEmpty() || events[events.size() - 1] != entry) // collapse repeats
            events.add (entry);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { events.add ("end " + idOf (index)); }

    OrviProcessor& processor;
    juce::StringArray events;
};

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position,
                                    juce::ModifierKeys mods = {}, juce::Point<float> downPosition = {},
                                    int numberOfClicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPosition, now, numberOfClicks, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// Delivers the messages posted so far (a text editor's change notification,
// a tree's deferred layout), as the message loop would; waits for nothing.
inline void deliverPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Records which areas of a component (in its own coordinates) were asked to be
// painted again, by the component or any child: a repaint travels up to it
// through its cached image, which this is. It paints as the component would.
// The component owns it: make it with `new` and keep the pointer.
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c) { component.setCachedComponentImage (this); }

    void paint (juce::Graphics& g) override              { component.paintEntireComponent (g, false); }
    bool invalidateAll() override                        { areas.add (component.getLocalBounds()); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
    void releaseResources() override                     {}

    bool repainted (juce::Rectangle<int> area) const     { return areas.intersectsRectangle (area); }

    juce::RectangleList<int> areas;

private:
    juce::Component& component;
};

// A skin strip of equal bands stacked top to bottom, one colour each, cut
// into numFrames frames.
inline orv::SkinImage bandedStrip (int width, int bandHeight, std::initializer_list<juce::Colour> bands, int numFrames)
{
    orv::SkinImage strip;
    strip.image = juce::Image (juce::Image::ARGB, width, bandHeight * (int) bands.size(), true);
    int top = 0;
    for (auto colour : bands)
    {
        strip.image.clear ({ 0, top, width, bandHeight }, colour);
        top += bandHeight;
    }
    strip.width = width;
    strip.numFrames = numFrames;
    strip.frameHeight = strip.image.getHeight() / numFrames;
    return strip;
}

// The shared skin table holds the given images for the life of this object.
struct ScopedSkin
{
    explicit ScopedSkin (std::vector<orv::SkinImage> images) { orv::skinImages = std::move (images); }
    ~ScopedSkin() { orv::skinImages.clear(); }
};

inline juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = testArtefactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
    return file;
}
} // namespace viewtest

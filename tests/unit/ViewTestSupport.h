#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>
#include "engine/OrviProcessor.h"

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

// Helpers shared by the editor view tests: setting parameters by plain value,
// synthesising mouse events, and writing snapshots where the build keeps artefacts.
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

inline juce::File artefactFolder()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("ORVI_TEST_ARTEFACTS", {});
    auto dir = env.isNotEmpty() ? juce::File (env)
                                : juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvi-test-artefacts");
    dir.createDirectory();
    return dir;
}

inline juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = artefactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
    return file;
}
} // namespace viewtest

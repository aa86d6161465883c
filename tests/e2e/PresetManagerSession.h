#pragma once
// The built bundle's editor open in a top-level window of a private X server,
// with a user's hands (XTest) on it: the harness for tests that drive the
// preset manager window as a user would.
#include "OrviBundle.h"
#include "XTestInput.h"
#include "support/XvfbServer.h"
#include "EditorCapture.h"
#include <algorithm>
#include <vector>

namespace orv::e2e
{
class PresetManagerSession
{
public:
    // Where things are, in pixels: the "P" button of the preset selector in
    // the editor (the selector sits at 656, 12; its text box is 196 wide and
    // three 24-pixel buttons follow, 4 pixels apart), and the manager's search
    // box and tree rows in its window (a 6-pixel margin, rows 20 high).
    static constexpr juce::Point<int> presetSelectorText { 656 + 98, 12 + 12 };
    static constexpr juce::Point<int> previousPresetButton { 656 + 196 + 4 + 12, 12 + 12 };
    static constexpr juce::Point<int> nextPresetButton { 656 + 196 + 24 + 2 * 4 + 12, 12 + 12 };
    static constexpr juce::Point<int> presetManagerButton { 656 + 196 + 2 * 24 + 12 + 12, 12 + 12 };
    static constexpr juce::Point<int> searchBoxCentre { 280, 18 };
    static constexpr int treeTop = 35, rowHeight = 20;

    // Starts (once per process) the X server, loads the bundle and opens its
    // editor with its top-left corner at editorPosition. Check isReady()
    // before use; getError() says what failed. Several sessions are several
    // plug-in instances in one host.
    explicit PresetManagerSession (juce::Point<int> editorPosition = {})
    {
        auto& server = XvfbServer::forThisProcess();
        if (! server.isRunning())
        {
            error = server.getError();
            return;
        }
        if (! host::prepareDisplay (error))
            return;

        plugin = loadOrvi();
        if (plugin == nullptr)
        {
            error = "The bundle did not load";
            return;
        }

        hands = std::make_unique<XTestInput> ([] (int ms) { runLoop (ms); });
        if (! hands->isOpen())
        {
            error = hands->getError();
            return;
        }

        openEditor (editorPosition);
    }

    ~PresetManagerSession()
    {
        // The editor goes while its window exists: the plug-in's view is
        // detached in the editor's destructor.
        editor.reset();
        hands.reset();
        plugin.reset();
    }

    // A new editor of the plug-in in place of the one open (if any), its
    // top-left corner at `position`, showing; false (getError() says why)
    // when it does not show.
    bool openEditor (juce::Point<int> position)
    {
        editor.reset();
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            error = "The plug-in did not create its editor";
            return false;
        }
        editor->setTopLeftPosition (position);
        editor->addToDesktop (0);
        editor->setVisible (true);

        editorWindow = (XTestInput::WindowId) (juce::pointer_sized_uint) editor->getPeer()->getNativeHandle();
        if (! hands->waitUntil ([this] { return hands->isShowing (editorWindow); }))
        {
            error = "The editor's window did not appear";
            return false;
        }
        return true;
    }

    bool isReady() const { return error.isEmpty(); }
    const juce::String& getError() const { return error; }

    static void runLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    // A point of the editor, on the screen.
    juce::Point<int> inEditor (juce::Point<int> local) { return hands->getScreenBounds (editorWindow).getPosition() + local; }

    // Clicks "P" and waits for the manager's window to show; 0 when it does
    // not. The windows in `others` (other instances' managers) are not it.
    XTestInput::WindowId openPresetManager (const std::vector<XTestInput::WindowId>& others = {})
    {
        hands->click (inEditor (presetManagerButton));
        return waitForPresetManager (others);
    }

    // Waits for the manager's window to show; 0 when it does not.
    XTestInput::WindowId waitForPresetManager (const std::vector<XTestInput::WindowId>& others = {})
    {
        XTestInput::WindowId window = 0;
        hands->waitUntil ([&]
        {
            window = 0;
            for (const auto candidate : hands->findWindows ("Preset Manager"))
                if (std::find (others.begin(), others.end(), candidate) == others.end() && hands->isShowing (candidate))
                    window = candidate;
            return window != 0;
        });
        managerWindow = window;
        return managerWindow;
    }

    // A point of the manager's content, on the screen.
    juce::Point<int> inManager (juce::Point<int> local) { return hands->getScreenBounds (managerWindow).getPosition() + local; }
    juce::Point<int> searchBox() { return inManager (searchBoxCentre); }
    // A point in tree row `row` (counted from the top of an unscrolled tree),
    // `x` pixels from the tree's left edge and `y` below the row's top.
    juce::Point<int> treeRow (int row, int x = 100, int y = rowHeight / 2)
    {
        return inManager ({ 6 + x, treeTop + row * rowHeight + y });
    }

    // What the tree shows, as the X server holds it.
    juce::Image treePicture()
    {
        return host::grabScreenArea (juce::Rectangle<int> (548, 482).withPosition (inManager ({ 6, treeTop })));
    }

    // The first row of a picture of the tree painted in the selected-row
    // colour, or -1.
    static int selectedRowOnScreen (const juce::Image& picture)
    {
        const auto selected = juce::Colour (0xff2a4a6a);
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, y).withAlpha (1.0f) == selected)
                    return y / rowHeight;
        return -1;
    }

    // The host's program number of a program name, or -1.
    int programIndex (const juce::String& name)
    {
        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            if (plugin->getProgramName (i) == name)
                return i;
        return -1;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<XTestInput> hands;
    XTestInput::WindowId editorWindow = 0, managerWindow = 0;

private:
    juce::String error;
};
} // namespace orv::e2e

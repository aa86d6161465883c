// The preset manager's operations through the built bundle's editor in a real
// X server, driven by pointer and key events as a user's hands would make
// them: saving, the context menu and deleting with confirmation, exporting and
// importing through the framework's own file chooser. What reached the disk is
// checked by a fresh instance, which reads the banks from their files again.
#include "PresetManagerSession.h"
#include "EditorCapture.h"
#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/TestArtefacts.h"
#include "support/XvfbTestEnvironment.h"

using orv::e2e::PresetManagerSession;
using orv::e2e::XTestInput;

namespace
{
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerOperations");

// Where the manager's controls are in its 560 x 600 content: the path row
// above the button row, as the component's layout puts them.
constexpr juce::Point<int> pathEditorCentre { 265, 534 };
constexpr juce::Point<int> importButtonCentre { 324, 564 };
constexpr juce::Point<int> exportButtonCentre { 415, 564 };

// The host's program names of a fresh instance: the banks as their files hold them.
juce::StringArray programsReadFromDisk()
{
    auto plugin = orv::e2e::loadOrvi();
    juce::StringArray names;
    if (plugin != nullptr)
        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            names.add (plugin->getProgramName (i));
    return names;
}

// Types any text of a file path: the keys a user's keyboard has for it.
void typePath (XTestInput& hands, const juce::String& text)
{
    for (auto c : text)
    {
        if (c == '/')       hands.pressKey ("slash");
        else if (c == '.')  hands.pressKey ("period");
        else if (c == '-')  hands.pressKey ("minus");
        else if (c == '_')  hands.pressKey ("minus", { "Shift_L" });
        else                hands.typeText (juce::String::charToString (c));
    }
}

// Replaces the text of the field under the point and presses Return.
void enterText (XTestInput& hands, juce::Point<int> field, const juce::String& text)
{
    hands.click (field);
    hands.pressKey ("a", { "Control_L" });
    typePath (hands, text);
    hands.pressKey ("Return");
}

// Without zenity or kdialog on the PATH the framework uses its own chooser.
struct NoNativeChooser
{
    TempFolder empty;
    ScopedEnvironmentVariable path { "PATH", empty().getFullPathName() };
};

struct PresetManagerOperations : ::testing::Test
{
    void SetUp() override
    {
        session = std::make_unique<PresetManagerSession>();
        ASSERT_TRUE (session->isReady()) << session->getError();
        ASSERT_NE (session->openPresetManager(), 0u) << "the manager did not open";
    }

    void TearDown() override { session.reset(); }

    XTestInput& hands() { return *session->hands; }

    // Saves the parameters under a name typed into the path field.
    void saveAs (const juce::String& name)
    {
        enterText (hands(), session->inManager (pathEditorCentre), name);
        PresetManagerSession::runLoop (200);
    }

    XTestInput::WindowId waitForWindow (const juce::String& title)
    {
        XTestInput::WindowId window = 0;
        hands().waitUntil ([&] { window = hands().findWindow (title); return window != 0 && hands().isShowing (window); });
        return hands().isShowing (window) ? window : 0;
    }

    // A closed box's window is destroyed, so it is looked for by title again
    // rather than asked about.
    bool waitUntilClosed (const juce::String& title)
    {
        return hands().waitUntil ([&] { return hands().findWindow (title) == 0; });
    }

    std::unique_ptr<PresetManagerSession> session;
};
} // namespace

TEST_F (PresetManagerOperations, RightClickMenuDeleteWithConfirmationRemovesThePresetFromDisk)
{
    const auto bankFile = bankfiles::userBankFolder().getChildFile ("My_Presets.orv");
    saveAs ("Doomed");
    saveAs ("Kept");
    ASSERT_TRUE (hands().waitUntil ([&] { return bankFile.existsAsFile(); })) << bankFile.getFullPathName();

    // The picture for people to look at: the menu of a user preset.
    const auto rowPoint = session->treeRow (18, 60);   // "Doomed", below the factory bank
    hands().click (rowPoint, 3);
    PresetManagerSession::runLoop (400);
    const auto picture = orv::host::grabScreenArea (hands().getScreenBounds (session->managerWindow));
    juce::String error;
    ASSERT_TRUE (picture.isValid());
    EXPECT_TRUE (orv::host::writePng (picture, testArtefactFolder().getChildFile ("preset-manager-menu.png"), error)) << error;
    hands().pressKey ("Escape");
    PresetManagerSession::runLoop (200);

    const auto bytesBefore = bankFile.getSize();
    hands().click (session->searchBox());
    hands().typeText ("doomed");
    PresetManagerSession::runLoop (300);

    // Row 1 is "Doomed" under its bank; the menu's last entry is "Delete...".
    hands().click (session->treeRow (1), 3);
    PresetManagerSession::runLoop (300);
    hands().pressKey ("Up");
    hands().pressKey ("Return");
    const auto box = waitForWindow ("Delete Preset");
    ASSERT_NE (box, 0u) << "no confirmation box";
    hands().pressKey ("Return");   // its first button, "Delete"
    ASSERT_TRUE (waitUntilClosed ("Delete Preset"));
    EXPECT_TRUE (hands().waitUntil ([&] { return bankFile.getSize() != bytesBefore; }));

    session.reset();
    const auto programs = programsReadFromDisk();
    EXPECT_TRUE (programs.contains ("My Presets / Kept")) << programs.joinIntoString (", ");
    EXPECT_FALSE (programs.contains ("My Presets / Doomed")) << programs.joinIntoString (", ");
}

TEST_F (PresetManagerOperations, ExportAndImportThroughTheFrameworksOwnChooser)
{
    NoNativeChooser noNativeChooser;
    const TempFolder folder;
    const auto outside = folder();

    saveAs ("Shared");   // saved, selected and in the path field

    // Export: the chooser proposes "Shared.orv" in the documents folder; the
    // user types a path of another folder with another extension.
    hands().click (session->inManager (exportButtonCentre));
    const auto exportBox = waitForWindow ("Export presets");
    ASSERT_NE (exportBox, 0u) << "no chooser titled \"Export presets\"";
    const auto exportBounds = hands().getScreenBounds (exportBox);
    const juce::Point<int> fileNameBox { exportBounds.getX() + 325, exportBounds.getBottom() - 62 };
    enterText (hands(), fileNameBox, outside.getChildFile ("Sent.txt").getFullPathName());
    PresetManagerSession::runLoop (300);
    hands().pressKey ("Return");
    ASSERT_TRUE (waitUntilClosed ("Export presets")) << "the chooser stayed open";
    EXPECT_TRUE (hands().waitUntil ([&] { return outside.getChildFile ("Sent.orv").existsAsFile(); }));
    EXPECT_FALSE (outside.getChildFile ("Sent.txt").exists());

    // Import it: the user types its folder into the chooser's path box and
    // double-clicks the file in the list (the file box is read-only when
    // several files may be chosen). In the framework's 600 x 500 chooser the
    // path box runs along y = 61 and the list's first row is at y = 93; the
    // file box of the export chooser is 62 pixels above its bottom edge.
    hands().click (session->inManager (importButtonCentre));
    const auto importBox = waitForWindow ("Import presets");
    ASSERT_NE (importBox, 0u) << "no chooser titled \"Import presets\"";
    const auto importBounds = hands().getScreenBounds (importBox);
    enterText (hands(), importBounds.getPosition() + juce::Point<int> { 250, 61 }, outside.getFullPathName());
    PresetManagerSession::runLoop (500);
    hands().doubleClick (importBounds.getPosition() + juce::Point<int> { 250, 93 });   // the first row
    ASSERT_TRUE (waitUntilClosed ("Import presets")) << "the chooser stayed open";

    const auto summary = waitForWindow ("Import");
    ASSERT_NE (summary, 0u) << "no summary box";
    hands().pressKey ("Return");
    EXPECT_TRUE (waitUntilClosed ("Import"));
    EXPECT_TRUE (bankfiles::userBankFolder().getChildFile ("Shared.orv").existsAsFile());

    session.reset();
    const auto programs = programsReadFromDisk();
    EXPECT_TRUE (programs.contains ("Shared / Shared")) << programs.joinIntoString (", ");
}

#include <gtest/gtest.h>
#include "platform/Platform.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

// Deleted banks go to the desktop's trash; a name from the user must never
// take the file anywhere else (the framework reads "~..." as a home path).
TEST (PlatformTrash, MovesFilesIntoTheTrashWhateverTheirNames)
{
    const TempFolder dir;
    const auto trash = dir.file ("home/.local/share/Trash/files");
    ASSERT_TRUE (trash.createDirectory().wasOk());
    const ScopedHome home (dir.file ("home"));

    const juce::StringArray names { "Plain.orv", "~Tilde.orv", "~", "~root.orv" };

    for (int round = 0; round < 2; ++round)
    {
        for (const auto& name : names)
        {
            SCOPED_TRACE (name.toStdString());
            const auto file = dir().getChildFile (orv::platform::asFolderRelative (name));
            ASSERT_EQ (file.getParentDirectory(), dir());
            ASSERT_TRUE (file.replaceWithText ("bank " + name + " " + juce::String (round)));

            EXPECT_TRUE (orv::platform::moveToTrash (file));
            EXPECT_FALSE (file.exists());
        }
    }

    // Every file, both rounds, is in the trash and nowhere else.
    juce::StringArray contents;
    for (const auto& f : trash.findChildFiles (juce::File::findFiles, false))
        contents.add (f.loadFileAsString());
    contents.sort (false);

    juce::StringArray expected;
    for (int round = 0; round < 2; ++round)
        for (const auto& name : names)
            expected.add ("bank " + name + " " + juce::String (round));
    expected.sort (false);

    EXPECT_EQ (contents, expected);
}

TEST (PlatformTrash, DeletesWhenThereIsNoTrash)
{
    const TempFolder dir;
    const ScopedHome home (dir.file ("nohome"));
    const auto file = dir.file ("Bank.orv");
    ASSERT_TRUE (file.replaceWithText ("x"));

    EXPECT_TRUE (orv::platform::moveToTrash (file));
    EXPECT_FALSE (file.exists());
}

// The native file chooser runs zenity or kdialog: found as the shell would
// find them, executable, in a folder of the PATH.
TEST (PlatformDesktopFileDialog, IsAProgramOnThePath)
{
    const TempFolder dir;
    const auto empty = dir.file ("empty"), plain = dir.file ("plain"), zenity = dir.file ("zenity"),
               kdialog = dir.file ("kdialog");
    for (const auto& folder : { empty, plain, zenity, kdialog })
        ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (plain.getChildFile ("zenity").replaceWithText ("not executable"));
    ASSERT_TRUE (zenity.getChildFile ("zenity").replaceWithText ("#!/bin/sh\n"));
    ASSERT_TRUE (zenity.getChildFile ("zenity").setExecutePermission (true));
    ASSERT_TRUE (kdialog.getChildFile ("kdialog").createDirectory().wasOk());   // a folder, not a program
    ASSERT_TRUE (kdialog.getChildFile ("kdialog").setExecutePermission (true));

    struct Case { juce::String path; bool found; };
    const Case cases[] = {
        { "", false },
        { empty.getFullPathName(), false },
        { plain.getFullPathName(), false },
        { kdialog.getFullPathName(), false },
        { empty.getFullPathName() + ":" + zenity.getFullPathName(), true },
        { "zenity", false },                              // relative to the working directory: not looked in
    };
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (dir().setAsCurrentWorkingDirectory());
    for (const auto& c : cases)
    {
        const ScopedEnvironmentVariable path ("PATH", c.path);
        EXPECT_EQ (orv::platform::hasDesktopFileDialog(), c.found) << "PATH=" << c.path;
    }
    workingDirectory.setAsCurrentWorkingDirectory();
}

// Every test process gets a home and an application-data folder of its own
// (main.cpp): what a test forgets to point elsewhere still never reaches the
// user's banks or trash.
TEST (PlatformPrivateUserFolders, TheTestProcessKeepsUserDataAndTrashInItsOwnFolders)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto data = orv::platform::getLocalAppDataFolder();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (data.isAChildOf (temp)) << data.getFullPathName();
    EXPECT_TRUE (home.isAChildOf (temp)) << home.getFullPathName();
}

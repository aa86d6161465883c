#include <gtest/gtest.h>
#include "unit/BankEditingFixture.h"
#include "unit/OtherProcess.h"
#include "unit/Unprivileged.h"
#include <chrono>
#include <fstream>
#include <thread>
#include <sys/stat.h>

using namespace bankfiles;

namespace
{
// The process waits for a file lock that another holds: the kernel lists it
// in /proc/locks as "N: -> FLOCK  ADVISORY  WRITE <pid> ...".
bool waitsForALock (pid_t process)
{
    std::ifstream locks ("/proc/locks");
    for (std::string line; std::getline (locks, line);)
    {
        juce::StringArray fields;
        fields.addTokens (juce::String (line), " ", {});
        fields.removeEmptyStrings();
        if (fields.size() > 5 && fields[1] == "->" && fields[5].getIntValue() == process)
            return true;
    }
    return false;
}
} // namespace

// Two hosts start at once, with no writable bank yet, and both create the
// default bank. This one is held between its look at the folder and its
// write while the other host creates the bank too and saves a preset into it
// (or, unable to, waits): the other's preset must not be written over by an
// empty bank, and both hosts end up with the same file.
TEST_F (Banks, TwoHostsCreatingTheDefaultBankAtOnceShareOneFile)
{
    orv::SharedBanks otherHost;
    OtherProcess other ({ [&]
    {
        juce::String error;
        otherHost.initialise (factory, user, banks.publicKey, "My Presets");
        return otherHost.banks.size() == 1 && otherHost.addPreset (0, "Saved by the other host", {}, error);
    } });
    ASSERT_TRUE (other.isRunning());

    const auto file = user.getChildFile ("My_Presets.orv");
    bool held = false;
    banks.beforeBankFileWritten = [&] (const PresetBank& bank)
    {
        if (bank.file != file || std::exchange (held, true))
            return;

        ASSERT_TRUE (other.start (0));
        // Held until the other host has done what it can: saved its preset,
        // or waits for the lock this one holds. Either comes; nothing is timed.
        while (! other.hasAnswered() && ! waitsForALock (other.processId()))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    banks.initialise (factory, user, banks.publicKey, "My Presets");
    ASSERT_TRUE (held);
    EXPECT_TRUE (other.finish());

    EXPECT_EQ (user.findChildFiles (juce::File::findFiles, false, "*.orv"), juce::Array<juce::File> ({ file }));
    EXPECT_EQ (readDiskBank (file).presetNames, juce::StringArray ({ "Saved by the other host" }));
    ASSERT_EQ (banks.banks.size(), 1);
    EXPECT_EQ (banks.banks[0]->file, file);
}

TEST_F (Banks, CreateWritesAndLoadsANewBank)
{
    writeSimple (user.getChildFile ("a.orv"), "A", 0);
    scan();

    juce::String error = "untouched";
    EXPECT_EQ (banks.createUserBank ("Live: Set*1?", user, error), 1);
    EXPECT_EQ (error, "untouched");

    const auto file = user.getChildFile ("Live__Set_1_.orv");
    auto& bank = *banks.banks[1];
    EXPECT_EQ (bank.file, file);
    EXPECT_EQ (bank.displayName, "Live: Set*1?");
    EXPECT_TRUE (bank.writable);
    EXPECT_TRUE (bank.presets.isEmpty());
    EXPECT_TRUE (bank.resourceFile.isLoaded());
    EXPECT_EQ (entryText (file, "__PRESET_META__"),
               "{\"display_name\": \"Live: Set*1?\", \"version\": 1, \"preset_names\": []}");

    ResourceFile reader;
    ASSERT_TRUE (reader.open (file, error));
    ASSERT_EQ (reader.getEntries().size(), 1);
    EXPECT_EQ (reader.getEntries()[0].type, 2u);
}

TEST_F (Banks, CreateFileNames)
{
    struct Case { const char* name; const char* fileName; const char* displayName; };
    const Case cases[] {
        { "", "UserBank.orv", "UserBank" },
        { "a b/c\\d:e*f?g\"h<i>j|k", "a_b_c_d_e_f_g_h_i_j_k.orv", "a b/c\\d:e*f?g\"h<i>j|k" },
        { "v1.2 (x)", "v1.2_(x).orv", "v1.2 (x)" },
        { "/", "_.orv", "/" },
        // A leading "~" must not lead out of the folder (home or working folder).
        { "~", "~.orv", "~" },
        { "~/Home", "~_Home.orv", "~/Home" },
        { "~root", "~root.orv", "~root" },
        { "..", "...orv", ".." },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto index = banks.createUserBank (c.name, user, error);
        ASSERT_GE (index, 0) << c.name << ": " << error;
        const juce::File expected (user.getFullPathName() + "/" + c.fileName);
        EXPECT_EQ (banks.banks[index]->file, expected);
        EXPECT_TRUE (expected.existsAsFile()) << c.name;
        EXPECT_EQ (banks.banks[index]->displayName, c.displayName);
    }
    EXPECT_EQ (entryText (user.getChildFile ("UserBank.orv"), "__PRESET_META__"),
               "{\"display_name\": \"\", \"version\": 1, \"preset_names\": []}");
}

TEST_F (Banks, CreateReturnsTheBankAlreadyUsingTheFile)
{
    const auto factoryFile = writeSimple (factory.getChildFile ("Strings_Pack.orv"), "Strings", 1);
    const auto userFile = writeSimple (user.getChildFile ("My_Presets.orv"), "Mine", 2);
    scan();
    const auto userBefore = fileBytes (userFile);

    juce::String error = "untouched";
    EXPECT_EQ (banks.createUserBank ("My/Presets", user, error), 1);
    EXPECT_EQ (banks.createUserBank ("My Presets", user, error), 1);
    EXPECT_EQ (banks.createUserBank ("my presets", user, error), 1) << "paths compare ignoring case";
    EXPECT_EQ (banks.createUserBank ("Strings Pack", factory, error), 0) << "factory banks included";
    EXPECT_EQ (error, "untouched");
    EXPECT_EQ (banks.banks.size(), 2);
    EXPECT_EQ (fileBytes (userFile), userBefore);
    EXPECT_EQ (banks.banks[1]->displayName, "Mine");
}

TEST_F (Banks, CreateMakesTheNameUniqueAndRewritesTheMeta)
{
    writeSimple (factory.getChildFile ("f.orv"), "My Presets", 0);
    scan();

    juce::String error;
    const auto index = banks.createUserBank ("My Presets", user, error);
    ASSERT_EQ (index, 1);
    EXPECT_EQ (banks.banks[1]->displayName, "My Presets 2");
    EXPECT_EQ (banks.banks[1]->file, user.getChildFile ("My_Presets.orv"));
    EXPECT_EQ (entryText (banks.banks[1]->file, "__PRESET_META__"),
               "{\"display_name\": \"My Presets 2\", \"version\": 1, \"preset_names\": []}");
}

// The unique name is only a wish when the file cannot take it: the bank keeps
// the name its file holds, and no later save writes the other one.
TEST_F (Banks, CreateWhoseNewNameCannotBeWrittenKeepsTheFileAsItIs)
{
    writeSimple (factory.getChildFile ("f.orv"), "My Presets", 0);
    scan();
    const auto file = writeSimple (user.getChildFile ("My_Presets.orv"), "My Presets", 1);
    const auto before = fileBytes (file);
    banktest::blockWritesTo (file);

    juce::String error;
    ASSERT_EQ (banks.createUserBank ("My Presets", user, error), 1);
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (fileBytes (file), before);
    EXPECT_EQ (bankNames(), juce::StringArray ({ "My Presets (ro)", "My Presets" }));
    banktest::expectBankAsOnDisk (banks, 1);
}

TEST_F (Banks, CreateAdoptsAnExistingFileThatIsNotLoaded)
{
    struct Case { const char* fileName; juce::String metaJson; const char* expectedName; juce::StringArray presets, folders; };
    const Case cases[] {
        { "Kept.orv", meta ("Old Name", { "Pads/A", "B" }, { "Pads", "Empty" }), "Old Name", { "Pads/A", "B" }, { "Pads", "Empty" } },
        { "Blank.orv", meta ("", { "x" }), "Blank", { "x" }, {} },
        { "Broken.orv", "{ not json", "Broken", {}, {} },
        { "Text.orv", "\"a string\"", "Text", {}, {} },
    };

    for (const auto& c : cases)
    {
        const auto file = write (user.getChildFile (c.fileName), c.metaJson, { preset ("x", "1") });
        const auto before = fileBytes (file);

        juce::String error;
        const auto index = banks.createUserBank (juce::File::createFileWithoutCheckingPath (c.fileName).getFileNameWithoutExtension(), user, error);
        ASSERT_GE (index, 0) << error;
        const auto& bank = *banks.banks[index];
        EXPECT_EQ (bank.displayName, c.expectedName) << c.fileName;
        EXPECT_EQ (presetNames (index), c.presets) << c.fileName;
        EXPECT_EQ (bank.folderNames, c.folders) << c.fileName;
        EXPECT_EQ (bank.presetCache.size(), bank.presets.size());
        EXPECT_EQ (fileBytes (file), before) << "adopted unchanged";
    }
}

TEST_F (Banks, CreateFailures)
{
    juce::String error;

    // The folder cannot be made: a file is in the way.
    const auto blocker = dir.file ("blocker");
    blocker.replaceWithText ("x");
    EXPECT_EQ (banks.createUserBank ("B", blocker.getChildFile ("Presets"), error), -1);
    EXPECT_EQ (error, "Cannot create user presets folder: " + blocker.getChildFile ("Presets").getFullPathName());

    // The folder is not writable.
    const auto locked = dir.file ("locked");
    locked.createDirectory();
    locked.setReadOnly (true);
    runWithoutRootPrivileges ([&]
    {
        juce::String message;
        EXPECT_EQ (banks.createUserBank ("New", locked, message), -1);
        EXPECT_EQ (message, cannotSave (locked.getChildFile ("New.orv"), "permission denied"));
        EXPECT_TRUE (banks.banks.isEmpty());
    });
}

// What a user's bank folder may hold besides bank files, met where a host
// meets it: creating an instance (the host tool's --info, in a child process
// that may hang or crash without taking the test along). FIFOs, sockets,
// devices, folders and links that lead nowhere are no banks and are never
// opened; a link to a bank elsewhere is a bank; a file that claims more
// entries than it can hold costs no more memory than its size; a file that is
// no bank at all never keeps the user from having a bank of their own.
#include "OrviBundle.h"
#include "HostProcess.h"
#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"
#include "support/SpecialFiles.h"
#include <map>

namespace
{
using namespace orv;

// The programs that `orvi-host --info` listed ("N: \"Bank / Preset\""), as "Bank / Preset".
juce::StringArray programsOf (const juce::String& info)
{
    juce::StringArray programs;
    for (const auto& line : juce::StringArray::fromLines (info))
        if (const auto program = line.trim(); program.containsChar (':') && program.endsWithChar ('"'))
            programs.add (program.fromFirstOccurrenceOf ("\"", false, false).dropLastCharacters (1));
    return programs;
}

// The banks of those programs, each once.
juce::StringArray bankNamesOfPrograms (const juce::String& info)
{
    juce::StringArray banks;
    for (const auto& program : programsOf (info))
        banks.addIfNotAlreadyThere (program.upToFirstOccurrenceOf (" / ", false, false));
    return banks;
}

e2e::HostRun hostInfo (const e2e::HostLimits& limits = { 60 })
{
    return e2e::runHost ({ e2e::bundleFile().getFullPathName(), "--info" }, limits);
}

bool makeLink (const juce::File& link, const juce::String& target)
{
    return juce::File::createSymbolicLink (link, target, false);
}

// The files of the folder that are not links, and the bytes of each.
std::map<juce::String, juce::MemoryBlock> plainFilesIn (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (! file.isSymbolicLink())
            files[file.getFileName()] = bankfiles::fileBytes (file);
    return files;
}
} // namespace

TEST (BanksUserFolder, InstanceCreationReadsRegularFilesAndLinksToThemAsBanks)
{
    const PrivateUserFolders folders;
    const auto user = bankfiles::userBankFolder();
    bankfiles::writeUserBank ("Plain.orv", "Plain", { "Kick" });
    const auto elsewhere = bankfiles::writeBankFile (folders.folder.file ("synced/Linked.orv"), "Linked",
                                                     bankfiles::presetsNamed ({ "Snare" }));
    ASSERT_TRUE (makeLink (user.getChildFile ("Linked.orv"), elsewhere.getFullPathName()));

    // Each of these once named like a bank: none is one, and none may block.
    const WatchedFifo fifo (user.getChildFile ("Pipe.orv"));
    ASSERT_TRUE (fifo.isMade());
    const BoundSocket socket (user.getChildFile ("Socket.orv"));
    ASSERT_TRUE (socket.isBound());
    ASSERT_TRUE (user.getChildFile ("Folder.orv").createDirectory());
    ASSERT_TRUE (makeLink (user.getChildFile ("Gone.orv"), folders.folder.file ("synced/Gone.orv").getFullPathName()));
    ASSERT_TRUE (makeLink (user.getChildFile ("Device.orv"), "/dev/zero"));

    const auto run = hostInfo();
    ASSERT_TRUE (run.succeeded()) << run.ending << "\n" << run.errors;
    EXPECT_EQ (fifo.getReadersSeen(), 0) << "the instance opened a FIFO and waited there for a writer";
    EXPECT_EQ (bankNamesOfPrograms (run.output).joinIntoString (", ").toStdString(), "Factory, Linked, Plain") << run.output;
}

// A sparse file: a table of ten million entry records, of which the first
// few thousand could be real and the rest, zero bytes that take no disk
// space, point at no data of their own.
TEST (BanksUserFolder, AFileClaimingMillionsOfEntriesCostsNoMemoryAndIsNoBank)
{
    const PrivateUserFolders folders;
    bankfiles::writeUserBank ("Plain.orv", "Plain", { "Kick" });
    ASSERT_TRUE (bankfiles::writeClaimingTable (bankfiles::userBankFolder().getChildFile ("Huge.orv"), 10 * 1000 * 1000, 5000));

    // Far more than the host needs for itself, far less than the table claims.
    const auto run = hostInfo ({ 120, (juce::uint64) 512 << 20 });
    ASSERT_TRUE (run.succeeded()) << run.ending << "\n" << run.errors;
    EXPECT_EQ (bankNamesOfPrograms (run.output).joinIntoString (", ").toStdString(), "Factory, Plain") << run.output;
}

// A bank file of a few hundred kilobytes whose meta entry lists fifteen
// million presets with empty names (60 MB of text, within the size an entry
// may inflate to): reading them would take gigabytes; it is no bank, and the
// host starts as without it.
TEST (BanksUserFolder, AMetaListingMillionsOfPresetsCostsNoMemoryAndIsNoBank)
{
    const PrivateUserFolders folders;
    bankfiles::writeUserBank ("Plain.orv", "Plain", { "Kick" });
    bankfiles::writeGzipEntries (bankfiles::userBankFolder().getChildFile ("Many.orv"),
                                 { { PresetBank::metaEntryName, bankfiles::gzipOfMetaWithEmptyNames ("Many", 15 * 1000 * 1000) } });

    const auto run = hostInfo ({ 120, (juce::uint64) 512 << 20 });
    ASSERT_TRUE (run.succeeded()) << run.ending << "\n" << run.errors;
    EXPECT_EQ (bankNamesOfPrograms (run.output).joinIntoString (", ").toStdString(), "Factory, Plain") << run.output;
}

// Banks that other programs wrote, each listed with every preset where it
// once was dropped whole: one with an empty entry whose record gives data
// offset 0 (an empty block lies nowhere), one with a NUL character in a
// preset name as Python's json module writes it ("\u0000", read as U+FFFD).
// Beside the built bundle's factory bank (in a copy of the bundle) lies an
// unsigned one of sixteen entries: the signature check looks up its "__SIG__"
// entry, which it lacks, and that look-up must end however full the
// container's name index is.
TEST (BanksUserFolder, BanksOtherProgramsWroteAreListedWithEveryPreset)
{
    const PrivateUserFolders folders;
    const auto user = bankfiles::userBankFolder();

    juce::Array<orvsign::Entry> entries;
    entries.add ({ PresetBank::metaEntryName, 2, bankfiles::bytesOf (bankfiles::meta ("Offset", { "Kick", "Snare" })) });
    entries.add ({ "preset_000", 5, bankfiles::bytesOf (bankfiles::preset ("Kick", "1")) });
    entries.add ({ "preview", 0, {}, false });
    entries.add ({ "preset_001", 5, bankfiles::bytesOf (bankfiles::preset ("Snare", "2")) });
    juce::Random random (11);
    auto container = orvsign::buildContainer (entries, orvsign::testkeys::firstPrivate, false, random);
    std::memset (static_cast<char*> (container.getData()) + 16 + 96 * 2 + 72, 0, 8);
    ASSERT_TRUE (user.createDirectory());
    ASSERT_TRUE (user.getChildFile ("Offset.orv").replaceWithData (container.getData(), container.getSize()));

    bankfiles::write (user.getChildFile ("Python.orv"),
                      "{\"display_name\": \"Python\", \"version\": 1, \"preset_names\": [\"Lead\\u0000\", \"Bass\"]}",
                      { "{\"name\": \"Lead\\u0000\", \"params\": {\"ls_gain\": \"3\"}}", bankfiles::preset ("Bass", "4") });

    const auto bundle = folders.folder.file ("Orvi.vst3");
    ASSERT_TRUE (e2e::bundleFile().copyDirectoryTo (bundle));
    bankfiles::writeSimple (bundle.getChildFile ("Contents/Resources/Presets/More.orv"), "More", 15);

    const auto run = e2e::runHost ({ bundle.getFullPathName(), "--info" }, { 60 });
    ASSERT_TRUE (run.succeeded()) << run.ending << "\n" << run.errors;

    juce::StringArray expected { "Offset / Kick", "Offset / Snare",
                                 "Python / Lead" + juce::String (juce::CharPointer_UTF8 ("\xef\xbf\xbd")), "Python / Bass",
                                 "More / More 0", "More / More 14" };
    const auto programs = programsOf (run.output);
    for (const auto& program : expected)
        EXPECT_TRUE (programs.contains (program)) << program << " is not among the programs:\n" << run.output;
}

// At the very first start the folder holds only a file named like the
// default bank that is no bank: the user still gets one, in a file of its
// own, and the other file stays as it was.
TEST (BanksUserFolder, FirstStartBesideAFileThatIsNoBankMakesTheDefaultBankBesideIt)
{
    const PrivateUserFolders folders;
    const auto user = bankfiles::userBankFolder();
    ASSERT_TRUE (user.createDirectory());
    const auto garbage = bankfiles::randomBytes (3000, 7);
    ASSERT_TRUE (user.getChildFile ("My_Presets.orv").replaceWithData (garbage.getData(), garbage.getSize()));

    const auto run = hostInfo();
    ASSERT_TRUE (run.succeeded()) << run.ending << "\n" << run.errors;

    const auto files = plainFilesIn (user);
    EXPECT_EQ (files.size(), 2u);
    EXPECT_TRUE (files.count ("My_Presets.orv") == 1 && files.at ("My_Presets.orv") == garbage) << "the file that is no bank changed";

    juce::StringArray bankNames;
    for (const auto& [name, bytes] : files)
        if (name != "My_Presets.orv")
            bankNames.add (bankfiles::readDiskBank (user.getChildFile (name)).displayName);
    EXPECT_EQ (bankNames.joinIntoString (", ").toStdString(), "My Presets");
}

// Renaming in place and drag and drop in the preset manager, over real bank
// files: every change is read back from disk with the container reader.
#include "PresetManagerFixture.h"
#include "unit/BankEditingFixture.h"
#include "unit/RecordingDialogs.h"
#include "support/XvfbTestEnvironment.h"

using bankfiles::readDiskBank;
using bankfiles::fileBytes;

namespace
{
// Ctrl, Shift or nothing held while a drop rule is asked.
class ScopedModifiers
{
public:
    // Saves the process-wide modifier state and replaces it with the given flags. The drop cases
    // below get different answers under ctrl and shift, so both the rule and the drop read these
    // keys from this global rather than from a parameter.
    explicit ScopedModifiers (int flags) : previous (juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags);
    }
    // Restores the saved keys when the scope ends. An object declared at the top level of a test
    // body therefore keeps its keys held until that test finishes.
    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = previous; }

private:
    // The modifier state seen at construction, written back by the destructor.
    juce::ModifierKeys previous;
};

// Zero sets no modifier bit, so a case using it asks for a plain move.
constexpr int noKeys = 0;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;

// A pair of plain C strings. Depending on the case, the second member holds a preset's full name,
// a folder path, or a target folder path, and it is empty for the top of a bank.
struct Names
{
    const char* bank;
    const char* preset;
};

// A read-only factory bank and two user banks:
//   Factory: Init, Mastering/Air
//   Mine:    Lead, Pads/Warm, Pads/Soft/Glass, Pads/Bass   folders Pads, Pads/Soft, Keys, PadsX
//   Other:   Lead, Bass                                   folder Sub
struct PresetManagerRenameDrag : PresetManagerTest
{
    // Every test starts from freshly written bank files, so one test's moves and renames never
    // show up in another.
    void SetUp() override { reopen(); }

    // Fresh files and a fresh collection read from them.
    void reopen()
    {
        // The manager and processor are dropped before the files are rewritten, so nothing built
        // from the previous files stays alive when open() reads them again.
        manager.reset();
        processor.reset();
        // A folder exists in the factory bank only through the "Mastering/" prefix of a preset
        // name, yet the drop rule later finds a folder row called Mastering there.
        bankfiles::writeBankFile (factoryFile(), "Factory", { { "Init", {} }, { "Mastering/Air", {} } });
        // Keys and PadsX hold no presets, so they live only in the folder list. PadsX shares its
        // first four letters with Pads, which lets the drop rule be checked against a plain
        // text-prefix match.
        writeUserBank ("Mine.orv", "Mine", names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass" }),
                       names ({ "Pads", "Pads/Soft", "Keys", "PadsX" }));
        writeUserBank ("Other.orv", "Other", names ({ "Lead", "Bass" }), names ({ "Sub" }));
        // The change counter is hooked up after open() and then zeroed, so loading the collection
        // is never counted. Tests that call reopen() once per case get a fresh count for each
        // case.
        open();
        manager->onChange = [this] { ++changes; };
        changes = 0;
    }

    // Factory.orv sits in the factory folder and the user banks sit in the user folder.
    juce::File factoryFile() const { return folders.factoryFolder().getChildFile ("Factory.orv"); }
    juce::File mineFile() const { return folders.userFolder().getChildFile ("Mine.orv"); }
    juce::File otherFile() const { return folders.userFolder().getChildFile ("Other.orv"); }

    // Reads the bank straight from its file with the container reader, so the result is the stored
    // order on disk and not the manager's in-memory view.
    juce::StringArray presetsOnDisk (const juce::File& file) { return readDiskBank (file).presetNames; }

    // What dragging the row hands over.
    juce::var presetDescription (const juce::String& bank, const juce::String& name)
    {
        // Takes the description from the real tree row, so it carries the bank index, preset index
        // and identity the collection assigned. A missing row records a failure that names the row
        // and yields a void var, which lets a case table still be built.
        auto* row = itemNamed (bank, Kind::preset, name);
        EXPECT_NE (row, nullptr) << name;
        return row != nullptr ? row->getDragSourceDescription() : juce::var();
    }

    juce::var folderDescription (const juce::String& bank, const juce::String& path)
    {
        auto* row = itemNamed (bank, Kind::folder, path);
        EXPECT_NE (row, nullptr) << path;
        return row != nullptr ? row->getDragSourceDescription() : juce::var();
    }

    void setCurrent (Names names) { processor->setCurrentPresetByName (names.bank, names.preset); }

    // Compares the processor's current bank and preset names as strings, so an empty preset name
    // must match exactly.
    void expectCurrent (Names expected)
    {
        EXPECT_EQ (processor->getCurrentBankName(), juce::String (expected.bank));
        EXPECT_EQ (processor->getCurrentPresetName(), juce::String (expected.preset));
    }

    // Returns the first selected tree item. The result is null when nothing is selected or when
    // the selected item is not a PmItem.
    PmItem* selected() { return dynamic_cast<PmItem*> (manager->tree.getSelectedItem (0)); }

    // Number of onChange calls since the last reopen().
    int changes = 0;
    // Records message boxes and menu choices instead of showing them, so failures can be read back
    // as text.
    RecordingDialogs dialogs;

    // The boxes shown so far, as "warning|Title|Text", forgotten once read.
    juce::StringArray takeBoxes()
    {
        // Each box is turned into a "warning|Title|Text" string, and the list is cleared
        // afterwards. Each check therefore sees only the boxes raised since the previous check.
        juce::StringArray result;
        for (const auto& box : dialogs.boxes)
            result.add (box.describe());
        dialogs.boxes.clear();
        return result;
    }
};
} // namespace

//==============================================================================
TEST (PresetManagerDragDescriptions, MadeInOrderAndReadBack)
{
    // The path is absolute because a description whose file is relative does not parse.
    const juce::File bankFile ("/banks/Mine.orv");
    // A folder description takes a bank index, a path and the bank's file. A preset description
    // takes a bank index, a preset index, the file, the preset's identity and its full name.
    const auto folder = makeFolderDragDescription (3, "Pads/Soft", bankFile);
    const auto preset = makePresetDragDescription (2, 7, bankFile, 42, "Pads/Warm");

    // A DynamicObject keeps its properties in the order they were set. Comparing the name lists
    // therefore checks both which keys the descriptions carry and the order they are written in.
    const auto propertyNames = [] (const juce::var& v)
    {
        juce::StringArray result;
        for (const auto& p : v.getDynamicObject()->getProperties())
            result.add (p.name.toString());
        return result;
    };
    EXPECT_EQ (propertyNames (folder), names ({ "type", "bank", "path", "file" }));
    EXPECT_EQ (propertyNames (preset), names ({ "type", "bank", "preset", "file", "id", "name" }));
    // The bank index must be stored as an int, not an int64 or a double.
    EXPECT_TRUE (folder["bank"].isInt());
    EXPECT_TRUE (preset["preset"].isInt());

    PmDragInfo info;
    ASSERT_TRUE (parseDragInfo (folder, info));
    EXPECT_TRUE (info.isFolder);
    EXPECT_EQ (info.bank, 3);
    EXPECT_EQ (info.path, "Pads/Soft");
    EXPECT_EQ (info.bankFile, bankFile);

    // The info is cleared so that values left over from the folder parse cannot make the preset
    // checks pass.
    info = {};
    ASSERT_TRUE (parseDragInfo (preset, info));
    EXPECT_FALSE (info.isFolder);
    EXPECT_EQ (info.bank, 2);
    EXPECT_EQ (info.preset, 7);
    EXPECT_EQ (info.bankFile, bankFile);
    // The identity is compared as unsigned, so 42u matches the int64 stored under "id".
    EXPECT_EQ (info.presetId, 42u);
    EXPECT_EQ (info.name, "Pads/Warm");
}

TEST (PresetManagerDragDescriptions, OnlyCompleteDescriptionsParse)
{
    // Builds a description from key and value pairs. The returned var holds the only reference to
    // the new object.
    const auto object = [] (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* o = new juce::DynamicObject();
        for (const auto& [key, value] : properties)
            o->setProperty (key, value);
        return juce::var (o);
    };

    const juce::var file ("/banks/Mine.orv");
    // The identity is given as an int64, matching how the tests expect ids to be stored.
    const juce::var id ((juce::int64) 5);

    struct Case { const char* what; juce::var description; bool parses; };
    // Together the cases set the parse rule. "type" must be exactly "preset" or "folder", with
    // case mattering. "bank" must be present and not negative. "file" must be an absolute path. A
    // preset also needs its index and its "id", and a folder needs a non-empty "path". Bank 0 with
    // preset 0 parses, so zero is a valid index.
    const Case cases[] = {
        { "not an object", juce::var ("preset"), false },
        { "void", juce::var(), false },
        { "no type", object ({ { "bank", 0 }, { "preset", 0 }, { "file", file }, { "id", id } }), false },
        { "type in other case", object ({ { "type", "Preset" }, { "bank", 0 }, { "preset", 0 }, { "file", file }, { "id", id } }), false },
        { "other type", object ({ { "type", "bank" }, { "bank", 0 }, { "file", file } }), false },
        { "first preset of first bank", object ({ { "type", "preset" }, { "bank", 0 }, { "preset", 0 }, { "file", file }, { "id", id } }), true },
        { "preset without index", object ({ { "type", "preset" }, { "bank", 0 }, { "file", file }, { "id", id } }), false },
        { "preset of bank -1", object ({ { "type", "preset" }, { "bank", -1 }, { "preset", 0 }, { "file", file }, { "id", id } }), false },
        { "preset without its identity", object ({ { "type", "preset" }, { "bank", 0 }, { "preset", 0 }, { "file", file } }), false },
        { "preset without its bank's file", object ({ { "type", "preset" }, { "bank", 0 }, { "preset", 0 }, { "id", id } }), false },
        { "preset with a relative file", object ({ { "type", "preset" }, { "bank", 0 }, { "preset", 0 }, { "file", "Mine.orv" }, { "id", id } }), false },
        { "folder without path", object ({ { "type", "folder" }, { "bank", 0 }, { "file", file } }), false },
        { "folder with empty path", object ({ { "type", "folder" }, { "bank", 0 }, { "path", "" }, { "file", file } }), false },
        { "folder without bank", object ({ { "type", "folder" }, { "path", "A" }, { "file", file } }), false },
        { "folder without its bank's file", object ({ { "type", "folder" }, { "bank", 1 }, { "path", "A" } }), false },
        { "folder", object ({ { "type", "folder" }, { "bank", 1 }, { "path", "A" }, { "file", file } }), true },
    };

    for (const auto& c : cases)
    {
        PmDragInfo info;
        // The case name is streamed in so a failure shows which description broke the rule.
        EXPECT_EQ (parseDragInfo (c.description, info), c.parses) << c.what;
    }
}

//==============================================================================
TEST_F (PresetManagerRenameDrag, DropRule)
{
    struct Case
    {
        const char* what;
        juce::var description;
        const char* targetBank;
        const char* targetPath;
        int keys;
        bool allowed;
    };

    // All six descriptions come from live rows of the freshly opened tree.
    const auto pads = folderDescription ("Mine", "Pads");
    const auto soft = folderDescription ("Mine", "Pads/Soft");
    const auto warm = presetDescription ("Mine", "Pads/Warm");
    const auto lead = presetDescription ("Mine", "Lead");
    const auto air = presetDescription ("Factory", "Mastering/Air");
    const auto mastering = folderDescription ("Factory", "Mastering");

    // The rule these rows fix has four parts. A drop that would leave the item where it already is
    // gets refused as a move but allowed as a copy with ctrl or shift. A folder can never go into
    // itself or below itself, not even as a copy. PadsX is accepted while Pads/Soft is refused, so
    // "below" is judged by whole path segments. A read-only bank can be a source, where the drop
    // copies, but never a target, and the target folder must exist in the target bank.
    const Case cases[] = {
        { "folder onto itself", pads, "Mine", "Pads", noKeys, false },
        { "folder onto itself, ctrl", pads, "Mine", "Pads", ctrl, false },
        { "folder into its sub-folder", pads, "Mine", "Pads/Soft", noKeys, false },
        { "folder into its sub-folder, shift", pads, "Mine", "Pads/Soft", shift, false },
        { "folder onto its own parent", pads, "Mine", "", noKeys, false },
        { "folder onto its own parent, ctrl", pads, "Mine", "", ctrl, true },
        { "sub-folder onto its own parent", soft, "Mine", "Pads", noKeys, false },
        { "sub-folder onto its own parent, shift", soft, "Mine", "Pads", shift, true },
        { "sub-folder to the bank's top", soft, "Mine", "", noKeys, true },
        { "folder into a sibling", pads, "Mine", "Keys", noKeys, true },
        { "folder into a sibling that starts with its name", pads, "Mine", "PadsX", noKeys, true },
        { "folder to another bank", pads, "Other", "", noKeys, true },
        { "preset onto its own folder", warm, "Mine", "Pads", noKeys, false },
        { "preset onto its own folder, ctrl", warm, "Mine", "Pads", ctrl, true },
        { "preset onto its own folder, shift", warm, "Mine", "Pads", shift, true },
        { "top-level preset onto its bank", lead, "Mine", "", noKeys, false },
        { "preset to another folder", warm, "Mine", "Pads/Soft", noKeys, true },
        { "preset to another bank", lead, "Other", "", noKeys, true },
        { "read-only source to a user bank", air, "Mine", "Keys", noKeys, true },
        { "into a folder the target bank does not have", lead, "Other", "Pads", noKeys, false },
        { "read-only folder copies", mastering, "Other", "", noKeys, true },
        { "read-only target bank", lead, "Factory", "", noKeys, false },
        { "read-only target folder", lead, "Factory", "Mastering", ctrl, false },
        { "read-only onto itself", air, "Factory", "Mastering", ctrl, false },
        { "description that does not parse", juce::var ("Pads"), "Mine", "", ctrl, false },
    };

    for (const auto& c : cases)
    {
        // The keys are held only for this case and released when the iteration ends.
        const ScopedModifiers keys (c.keys);
        EXPECT_EQ (manager->isDropAllowed (bankIndex (c.targetBank), c.targetPath, c.description), c.allowed) << c.what;
    }

    // Bank indices past the end or below zero are refused instead of being indexed.
    EXPECT_FALSE (manager->isDropAllowed (99, {}, lead)) << "target bank out of range";
    EXPECT_FALSE (manager->isDropAllowed (-1, {}, lead)) << "target bank out of range";
}

TEST_F (PresetManagerRenameDrag, ItemsHandOutDescriptionsAndAskTheRule)
{
    auto* bank = manager->findBankItem (bankIndex ("Mine"));
    auto* folder = itemNamed ("Mine", Kind::folder, "Pads");
    auto* preset = itemNamed ("Mine", Kind::preset, "Pads/Warm");
    auto* factoryBank = manager->findBankItem (bankIndex ("Factory"));
    ASSERT_TRUE (bank != nullptr && folder != nullptr && preset != nullptr && factoryBank != nullptr);

    // Comparing the JSON text checks every property and its order, not just identity.
    EXPECT_EQ (juce::JSON::toString (folder->getDragSourceDescription(), true),
               juce::JSON::toString (folderDescription ("Mine", "Pads"), true));
    EXPECT_EQ (juce::JSON::toString (preset->getDragSourceDescription(), true),
               juce::JSON::toString (presetDescription ("Mine", "Pads/Warm"), true));

    // Wraps a description the way the tree hands it to a target: the tree as source and an empty
    // position.
    const auto details = [this] (const juce::var& description)
    { return juce::DragAndDropTarget::SourceDetails (description, &manager->tree, {}); };

    const ScopedModifiers keys (noKeys);
    // Dropping Pads/Warm on its own folder Pads would leave it in place, so it is refused.
    EXPECT_FALSE (folder->isInterestedInDragSource (details (preset->getDragSourceDescription())));
    // The bank row stands for the top of Mine, where Warm would really move.
    EXPECT_TRUE (bank->isInterestedInDragSource (details (preset->getDragSourceDescription())));
    // Pads already sits at the top of Mine, so dropping it on its bank row changes nothing and is
    // refused.
    EXPECT_FALSE (bank->isInterestedInDragSource (details (folder->getDragSourceDescription())));
    // Factory is read-only, so its bank row takes no drops at all.
    EXPECT_FALSE (factoryBank->isInterestedInDragSource (details (preset->getDragSourceDescription())));
}

//==============================================================================
TEST_F (PresetManagerRenameDrag, DropsMoveOrCopyAndTheCurrentPresetFollows)
{
    // For a drop, source names a preset or folder and target names a bank and folder path. mine
    // and other are the preset names expected on disk afterwards, in stored order.
    struct Case
    {
        const char* what;
        bool folder;
        Names source;   // bank, preset name or folder path
        Names target;   // bank, folder path
        int keys;
        Names currentBefore, currentAfter;
        Names selectedAfter;   // bank, preset name or folder path
        juce::StringArray mine, other;
    };

    const auto mine0 = names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass" });
    const auto other0 = names ({ "Lead", "Bass" });

    // A worked case is "a clashing name is made unique". Lead moves from Other to the top of Mine,
    // where Lead already exists, so it becomes "Lead 2" and goes at the end of Mine's list, and
    // Other keeps only Bass. The current preset stays Mine/Lead because that preset never moved.
    // Folder moves carry every preset below the folder along with the prefix rewritten: Pads into
    // Other/Sub gives Sub/Pads/Warm, Sub/Pads/Soft/Glass and Sub/Pads/Bass. Empty folders such as
    // Keys never appear here, because only preset names are read back.
    const Case cases[] = {
        { "preset to its bank's top: renamed in place", false, { "Mine", "Pads/Warm" }, { "Mine", "" }, noKeys,
          { "Mine", "Pads/Warm" }, { "Mine", "Warm" }, { "Mine", "Warm" },
          names ({ "Lead", "Warm", "Pads/Soft/Glass", "Pads/Bass" }), other0 },
        { "preset to another bank's folder", false, { "Mine", "Pads/Warm" }, { "Other", "Sub" }, noKeys,
          { "Mine", "Pads/Warm" }, { "Other", "Sub/Warm" }, { "Other", "Sub/Warm" },
          names ({ "Lead", "Pads/Soft/Glass", "Pads/Bass" }), names ({ "Lead", "Bass", "Sub/Warm" }) },
        { "a clashing name is made unique", false, { "Other", "Lead" }, { "Mine", "" }, noKeys,
          { "Mine", "Lead" }, { "Mine", "Lead" }, { "Mine", "Lead 2" },
          names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass", "Lead 2" }), names ({ "Bass" }) },
        { "ctrl copies onto the preset's own folder", false, { "Mine", "Pads/Warm" }, { "Mine", "Pads" }, ctrl,
          { "Mine", "Pads/Warm" }, { "Mine", "Pads/Warm" }, { "Mine", "Pads/Warm 2" },
          names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass", "Pads/Warm 2" }), other0 },
        { "shift copies to another bank; the current preset stays", false, { "Mine", "Lead" }, { "Other", "" }, shift,
          { "Mine", "Lead" }, { "Mine", "Lead" }, { "Other", "Lead 2" },
          mine0, names ({ "Lead", "Bass", "Lead 2" }) },
        { "a read-only source copies", false, { "Factory", "Mastering/Air" }, { "Mine", "Keys" }, noKeys,
          { "Factory", "Mastering/Air" }, { "Factory", "Mastering/Air" }, { "Mine", "Keys/Air" },
          names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass", "Keys/Air" }), other0 },
        { "folder into a sibling with the current preset", true, { "Mine", "Pads/Soft" }, { "Mine", "Keys" }, noKeys,
          { "Mine", "Pads/Soft/Glass" }, { "Mine", "Keys/Soft/Glass" }, { "Mine", "Keys/Soft" },
          names ({ "Lead", "Pads/Warm", "Keys/Soft/Glass", "Pads/Bass" }), other0 },
        { "shift onto its own parent duplicates the folder; the current preset stays", true, { "Mine", "Pads/Soft" },
          { "Mine", "Pads" }, shift, { "Mine", "Pads/Soft/Glass" }, { "Mine", "Pads/Soft/Glass" }, { "Mine", "Pads/Soft 2" },
          names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass", "Pads/Soft 2/Glass" }), other0 },
        { "ctrl onto its own parent duplicates the folder", true, { "Mine", "Pads" }, { "Mine", "" }, ctrl,
          { "Mine", "Pads/Warm" }, { "Mine", "Pads/Warm" }, { "Mine", "Pads 2" },
          names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass", "Pads 2/Warm", "Pads 2/Soft/Glass", "Pads 2/Bass" }),
          other0 },
        { "folder to another bank with the current preset", true, { "Mine", "Pads" }, { "Other", "Sub" }, noKeys,
          { "Mine", "Pads/Soft/Glass" }, { "Other", "Sub/Pads/Soft/Glass" }, { "Other", "Sub/Pads" },
          names ({ "Lead" }), names ({ "Lead", "Bass", "Sub/Pads/Warm", "Sub/Pads/Soft/Glass", "Sub/Pads/Bass" }) },
        { "a read-only folder copies", true, { "Factory", "Mastering" }, { "Other", "" }, noKeys,
          { "Other", "Bass" }, { "Other", "Bass" }, { "Other", "Mastering" },
          mine0, names ({ "Lead", "Bass", "Mastering/Air" }) },
    };

    // reopen() rewrites the factory file before every case, so a single snapshot works only if
    // those writes produce the same bytes each time. Every case then checks that the read-only
    // bank was never touched.
    const auto factoryBytes = fileBytes (factoryFile());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts again from the original three banks.
        reopen();
        setCurrent (c.currentBefore);
        // For a folder case, the source's second name is the folder path.
        const auto description = c.folder ? folderDescription (c.source.bank, c.source.preset)
                                          : presetDescription (c.source.bank, c.source.preset);
        {
            // The keys are released before the checks, so only the drop itself sees them.
            const ScopedModifiers keys (c.keys);
            manager->performDrop (bankIndex (c.target.bank), c.target.preset, description);
        }

        EXPECT_EQ (presetsOnDisk (mineFile()), c.mine);
        EXPECT_EQ (presetsOnDisk (otherFile()), c.other);
        EXPECT_EQ (fileBytes (factoryFile()), factoryBytes);
        expectCurrent (c.currentAfter);
        // Exactly one change notification per drop, whether it moved or copied one preset or a
        // whole folder.
        EXPECT_EQ (changes, 1);
        EXPECT_EQ (takeBoxes(), juce::StringArray());

        // After the rebuild, the item that was moved or copied is selected, named by its full path
        // in the target bank.
        auto* item = selected();
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getKind(), c.folder ? Kind::folder : Kind::preset);
        EXPECT_EQ (item->bankIndex, bankIndex (c.selectedAfter.bank));
        EXPECT_EQ (item->name, juce::String (c.selectedAfter.preset));
    }
}

TEST_F (PresetManagerRenameDrag, TheDropDecidesAgainWithTheKeysHeldWhenItLands)
{
    const auto warm = presetDescription ("Mine", "Pads/Warm");
    // Snapshot of Mine before the drops, used to prove both drops were refused without writing.
    const auto before = fileBytes (mineFile());

    {
        const ScopedModifiers keys (ctrl);
        // With ctrl held, the rule allows the drop as a copy.
        ASSERT_TRUE (manager->isDropAllowed (bankIndex ("Mine"), "Pads", warm));
    }
    // Ctrl let go before the drop: a move onto its own folder, refused.
    manager->performDrop (bankIndex ("Mine"), "Pads", warm);
    // performDrop checks the rule again with the keys it finds now. Without ctrl the drop is a
    // move onto Warm's own folder, so the file stays the same and no change is announced.
    EXPECT_EQ (fileBytes (mineFile()), before);
    EXPECT_EQ (changes, 0);

    // A folder into itself is refused also as a copy.
    const ScopedModifiers keys (ctrl);
    // Even with ctrl held from here to the end, Pads cannot go into its own sub-folder.
    manager->performDrop (bankIndex ("Mine"), "Pads/Soft", folderDescription ("Mine", "Pads"));
    EXPECT_EQ (fileBytes (mineFile()), before);
    EXPECT_EQ (changes, 0);
}

TEST_F (PresetManagerRenameDrag, ADropBetweenRowsLandsInTheTargetNamedByItsLeaf)
{
    // The tree's insert position is ignored, whatever it is.
    auto* keys = itemNamed ("Mine", Kind::folder, "Keys");
    // The target is the Keys folder row, and the index passed to itemDropped plays no part.
    ASSERT_NE (keys, nullptr);
    const ScopedModifiers noModifiers (noKeys);
    keys->itemDropped (juce::DragAndDropTarget::SourceDetails (presetDescription ("Other", "Bass"), &manager->tree, {}), 0);
    // Bass leaves Other and lands as Keys/Bass at the end of Mine's list, although the index was
    // 0.
    EXPECT_EQ (presetsOnDisk (mineFile()), names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass", "Keys/Bass" }));
    EXPECT_EQ (presetsOnDisk (otherFile()), names ({ "Lead" }));

    auto* bank = manager->findBankItem (bankIndex ("Other"));
    ASSERT_NE (bank, nullptr);
    // Index 3 on Other's bank row is ignored as well. Pads/Soft lands at Other's top as Soft,
    // carrying Glass with it.
    bank->itemDropped (juce::DragAndDropTarget::SourceDetails (folderDescription ("Mine", "Pads/Soft"), &manager->tree, {}), 3);
    // After the first drop Other held only Lead, so Soft/Glass follows it. Mine loses
    // Pads/Soft/Glass, which is not checked here.
    EXPECT_EQ (presetsOnDisk (otherFile()), names ({ "Lead", "Soft/Glass" }));
    EXPECT_EQ (changes, 2);
}

TEST_F (PresetManagerRenameDrag, AFailedCopyDeletesNothingAndKeepsEveryFile)
{
    // The one box expected for each failed write to Other's file, built from the same helper that
    // blocks the write.
    const auto writeError = "warning|Preset Manager|" + banktest::blockedWriteMessage (otherFile());
    setCurrent ({ "Mine", "Pads/Warm" });
    const auto mineBefore = fileBytes (mineFile());
    const auto otherBefore = fileBytes (otherFile());
    // From here every write to Other fails, so the copy that a cross-bank move starts with cannot
    // succeed.
    banktest::blockWritesTo (otherFile());

    // Moving a preset to Other/Sub fails at the copy. The source is never deleted, and both files
    // stay as they were.
    manager->performDrop (bankIndex ("Other"), "Sub", presetDescription ("Mine", "Pads/Warm"));
    EXPECT_EQ (fileBytes (mineFile()), mineBefore);
    EXPECT_EQ (fileBytes (otherFile()), otherBefore);
    // The in-memory collection still holds the preset as well, not only the file.
    EXPECT_GE (banks().findPreset (bankIndex ("Mine"), "Pads/Warm"), 0);
    expectCurrent ({ "Mine", "Pads/Warm" });          // it never left
    // The failed move still sends one change notification.
    EXPECT_EQ (changes, 1);
    EXPECT_NE (itemNamed ("Mine", Kind::preset, "Pads/Warm"), nullptr);
    EXPECT_EQ (takeBoxes(), juce::StringArray (writeError));

    // A folder move fails the same way. It deletes nothing from Mine and adds a second
    // notification and a second box.
    manager->performDrop (bankIndex ("Other"), "", folderDescription ("Mine", "Pads"));
    EXPECT_EQ (fileBytes (mineFile()), mineBefore);
    EXPECT_EQ (fileBytes (otherFile()), otherBefore);
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (takeBoxes(), juce::StringArray (writeError));
}

TEST_F (PresetManagerRenameDrag, AFailedDeletionAfterTheCopyLeavesThePresetInBothBanks)
{
    const auto mineBefore = fileBytes (mineFile());
    // With Mine blocked, the copy into Other succeeds and then removing the preset from Mine
    // fails.
    banktest::blockWritesTo (mineFile());

    manager->performDrop (bankIndex ("Other"), "Sub", presetDescription ("Mine", "Pads/Warm"));
    EXPECT_EQ (fileBytes (mineFile()), mineBefore);
    // Sub/Warm is now on disk in Other while Mine keeps its copy, and a single box names Mine's
    // file.
    EXPECT_EQ (presetsOnDisk (otherFile()), names ({ "Lead", "Bass", "Sub/Warm" }));
    EXPECT_EQ (takeBoxes(), juce::StringArray ("warning|Preset Manager|" + banktest::blockedWriteMessage (mineFile())));
}

//==============================================================================
TEST_F (PresetManagerRenameDrag, TheEditorOpensOverTheRowWithTheNameSelected)
{
    // Lead is a user preset at the top of Mine, so it can be renamed.
    auto* lead = itemNamed ("Mine", Kind::preset, "Lead");
    ASSERT_NE (lead, nullptr);
    manager->beginRename (lead);

    auto* editor = manager->renameEditor.get();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (manager->renamingItem, lead);
    EXPECT_EQ (editor->getParentComponent(), &manager->tree);
    // The editor is the tree's last child, so it is painted above the rows.
    EXPECT_EQ (manager->tree.getIndexOfChildComponent (editor), manager->tree.getNumChildComponents() - 1);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->getText(), "Lead");
    // The whole name starts out selected: "Lead" has four characters, giving the range 0 to 4, so
    // typing replaces it.
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 4));
    EXPECT_EQ (editor->getFont(), getPresetManagerFont());
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), PmColours::editorBackground);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), PmColours::userPreset);
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), PmColours::accent);
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), PmColours::accent);

    // A preset at the top of a bank is indented 32 in the 548-wide tree.
    const auto row = lead->getItemPosition (true);
    // The editor starts 18 to the right of the row's 32 and is 474 wide, so it ends at 524, 24
    // short of the tree's 548-wide right edge. It is 20 high and sits at the row's top.
    ASSERT_EQ (row.getX(), 32);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (50, row.getY(), 474, 20));

    // Opening another closes the first without applying it.
    editor->setText ("Changed", false);
    // The text was set without a change notification, and opening another editor must discard it
    // instead of committing it.
    auto* glass = itemNamed ("Mine", Kind::preset, "Pads/Soft/Glass");
    manager->beginRename (glass);
    EXPECT_EQ (manager->renamingItem, glass);
    EXPECT_EQ (manager->renameEditor->getText(), "Glass");
    // The 18-pixel offset from the row holds for a preset two folders deep as well.
    EXPECT_EQ (manager->renameEditor->getX(), glass->getItemPosition (true).getX() + 18);
    // The tree still has only its viewport and a single editor, so the first editor was removed
    // and not just hidden.
    EXPECT_EQ (manager->tree.getNumChildComponents(), 2);   // the viewport and one editor
    // Lead is still first on disk under its old name, so "Changed" was never applied.
    EXPECT_EQ (presetsOnDisk (mineFile())[0], "Lead");
}

TEST_F (PresetManagerRenameDrag, TheEditorKeepsAMinimumWidthAndFollowsTheScroll)
{
    // A 132-wide manager leaves a 120-wide tree.
    manager->setSize (132, 600);                             // a tree 120 wide
    ASSERT_EQ (manager->tree.getWidth(), 120);
    auto* lead = itemNamed ("Mine", Kind::preset, "Lead");
    manager->beginRename (lead);
    // The usual layout would give 120 − 50 − 24 = 46, so the editor keeps a minimum width of 90
    // instead and reaches past the tree's right edge at 140.
    EXPECT_EQ (manager->renameEditor->getBounds(), juce::Rectangle<int> (50, lead->getItemPosition (true).getY(), 90, 20));

    // A short window pushes Other's rows below the visible area. The pending messages let the
    // resize and the layout settle first.
    manager->setSize (560, 220);
    viewtest::deliverPendingMessages();
    auto* bass = itemNamed ("Other", Kind::preset, "Bass");
    manager->beginRename (bass);                             // scrolled into view first
    const auto scroll = manager->tree.getViewport()->getViewPositionY();
    EXPECT_GT (scroll, 0);
    // The editor's y is the row's position in the whole tree minus the scroll offset, which places
    // it over the visible row and inside the tree.
    EXPECT_EQ (manager->renameEditor->getY(), bass->getItemPosition (false).getY() - scroll);
    EXPECT_GE (manager->renameEditor->getY(), 0);
    EXPECT_LE (manager->renameEditor->getBottom(), manager->tree.getHeight());
}

TEST_F (PresetManagerRenameDrag, NothingOpensForReadOnlyOrMissingItems)
{
    // A null item opens nothing.
    manager->beginRename (nullptr);
    EXPECT_EQ (manager->renameEditor, nullptr);
    // The factory preset row, the factory folder row and the factory bank row are all read-only,
    // so none of them opens an editor.
    for (auto* item : { static_cast<PmItem*> (itemNamed ("Factory", Kind::preset, "Init")), itemNamed ("Factory", Kind::folder, "Mastering"),
                        manager->findBankItem (bankIndex ("Factory")) })
    {
        manager->beginRename (item);
        EXPECT_EQ (manager->renameEditor, nullptr);
    }

    // F2 opens the selected item only.
    itemNamed ("Factory", Kind::preset, "Init")->setSelected (true, true);
    // F2 is reported as handled even when the selected item cannot be renamed.
    EXPECT_TRUE (manager->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_EQ (manager->renameEditor, nullptr);
    itemNamed ("Mine", Kind::preset, "Lead")->setSelected (true, true);
    EXPECT_TRUE (manager->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_NE (manager->renameEditor, nullptr);
}

TEST_F (PresetManagerRenameDrag, RenamingPresetsFoldersAndBanks)
{
    // The three ways the editor can be closed: Return, Escape, or losing focus.
    enum Close { returnKey, escapeKey, focusLost };
    struct Case
    {
        const char* what;
        Kind kind;
        const char* item;
        const char* typed;
        Close close;
        Names currentBefore, currentAfter;
        juce::StringArray mine;
        const char* mineDisplayName;
        bool changed;
    };

    const auto mine0 = names ({ "Lead", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass" });
    // Two cases show how names are made unique. Renaming Pads/Warm to "Bass" collides with
    // Pads/Bass, so the first free name is "Pads/Bass 2", while the current preset Other/Bass in
    // another bank is left alone. Renaming the folder Pads/Soft to "Warm" collides with the preset
    // path Pads/Warm, so the folder becomes "Pads/Warm 2", which shows that preset names count as
    // taken paths. Renaming a bank changes only its display name on disk, here "Other 2", and its
    // preset names stay the same.
    const Case cases[] = {
        { "a \"/\" typed becomes \"-\" in the same folder", Kind::preset, "Pads/Warm", "A/B", returnKey,
          { "Mine", "Pads/Warm" }, { "Mine", "Pads/A-B" },
          names ({ "Lead", "Pads/A-B", "Pads/Soft/Glass", "Pads/Bass" }), "Mine", true },
        { "a taken name becomes the first free one", Kind::preset, "Pads/Warm", "Bass", returnKey,
          { "Other", "Bass" }, { "Other", "Bass" },
          names ({ "Lead", "Pads/Bass 2", "Pads/Soft/Glass", "Pads/Bass" }), "Mine", true },
        { "white space trimmed; a click elsewhere commits", Kind::preset, "Lead", "  Solo ", focusLost,
          { "Mine", "Lead" }, { "Mine", "Solo" },
          names ({ "Solo", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass" }), "Mine", true },
        { "Escape discards", Kind::preset, "Lead", "Solo", escapeKey,
          { "Mine", "Lead" }, { "Mine", "Lead" }, mine0, "Mine", false },
        { "empty text changes nothing", Kind::preset, "Lead", "   ", returnKey,
          { "Mine", "Lead" }, { "Mine", "Lead" }, mine0, "Mine", false },
        { "the same name changes nothing", Kind::preset, "Pads/Warm", "Warm", returnKey,
          { "Mine", "Pads/Warm" }, { "Mine", "Pads/Warm" }, mine0, "Mine", false },
        { "a bank's own name changes nothing", Kind::bank, "Mine", " Mine ", returnKey,
          { "Mine", "Lead" }, { "Mine", "Lead" }, mine0, "Mine", false },
        { "a folder rename moves the current preset", Kind::folder, "Pads", "Synths", returnKey,
          { "Mine", "Pads/Soft/Glass" }, { "Mine", "Synths/Soft/Glass" },
          names ({ "Lead", "Synths/Warm", "Synths/Soft/Glass", "Synths/Bass" }), "Mine", true },
        { "a sub-folder keeps its parent; a taken path is made unique", Kind::folder, "Pads/Soft", "Warm", returnKey,
          { "Mine", "Pads/Warm" }, { "Mine", "Pads/Warm" },
          names ({ "Lead", "Pads/Warm", "Pads/Warm 2/Glass", "Pads/Bass" }), "Mine", true },
        { "a bank renamed to a taken name; the current preset follows", Kind::bank, "Mine", "Other", returnKey,
          { "Mine", "Pads/Bass" }, { "Other 2", "Pads/Bass" }, mine0, "Other 2", true },
        { "another bank's current preset stays", Kind::bank, "Mine", "Mine Too", returnKey,
          { "Other", "Lead" }, { "Other", "Lead" }, mine0, "Mine Too", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopen();
        setCurrent (c.currentBefore);
        const auto before = fileBytes (mineFile());

        auto* item = c.kind == Kind::bank ? manager->findBankItem (bankIndex (c.item)) : itemNamed ("Mine", c.kind, c.item);
        ASSERT_NE (item, nullptr);
        manager->beginRename (item);
        ASSERT_NE (manager->renameEditor, nullptr);
        auto& editor = *manager->renameEditor;
        // The text is set with a change notification, the way typing would set it.
        editor.setText (c.typed, true);

        // Takes a reference to whichever editor callback matches the way this case closes.
        auto& callback = c.close == returnKey ? editor.onReturnKey : c.close == escapeKey ? editor.onEscapeKey : editor.onFocusLost;
        callback();
        // The callback posts the close instead of running it, so the editor still exists at this
        // point.
        ASSERT_NE (manager->renameEditor, nullptr);          // closes on the next turn of the message loop
        viewtest::deliverPendingMessages();
        EXPECT_EQ (manager->renameEditor, nullptr);
        EXPECT_EQ (manager->renamingItem, nullptr);

        // The display name is read back from the file as well as the preset names, to catch bank
        // renames.
        const auto disk = readDiskBank (mineFile());
        EXPECT_EQ (disk.presetNames, c.mine);
        EXPECT_EQ (disk.displayName, c.mineDisplayName);
        // A rename that changes nothing must not rewrite the file at all.
        if (! c.changed)
        {
            EXPECT_EQ (fileBytes (mineFile()), before);
        }
        expectCurrent (c.currentAfter);
        EXPECT_EQ (changes, c.changed ? 1 : 0);
        EXPECT_EQ (takeBoxes(), juce::StringArray());
    }
}

TEST_F (PresetManagerRenameDrag, ARenameOpenedWhileASlowClickIsArmedKeepsWhatIsTyped)
{
    enum Opened { byF2, byMenu };
    // The slow-click arming is checked against both ways of opening the editor.
    for (const auto opened : { byF2, byMenu })
    {
        SCOPED_TRACE (opened == byF2 ? "F2" : "menu");
        reopen();
        auto* lead = itemNamed ("Mine", Kind::preset, "Lead");
        ASSERT_NE (lead, nullptr);
        lead->setSelected (true, true);
        // Two clicks on the selected row, with timestamps 5000 and 6000, arm a rename on the
        // slower second click.
        lead->handleClick (viewtest::mouseEvent (manager->tree, {}, viewtest::leftButton), 5000);
        lead->handleClick (viewtest::mouseEvent (manager->tree, {}, viewtest::leftButton), 6000);
        ASSERT_EQ (manager->pendingRenameItem, lead);   // the slow second click is armed

        if (opened == byF2)
        {
            EXPECT_TRUE (manager->keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
        }
        else
        {
            manager->showItemMenu (*lead);
            // Menu entry 2 of the item menu opens the editor.
            dialogs.chooseMenuItem (2);
        }
        ASSERT_NE (manager->renameEditor, nullptr);
        // Text typed after opening is exactly what a late firing of the slow-click timer could
        // wipe out.
        manager->renameEditor->setText ("Typed", true);

        // The slow click's timer, had it outlived the opening, fires now.
        if (manager->isTimerRunning())
            manager->timerCallback();
        // Opening by F2 or by the menu must have disarmed the slow click, so the editor is not
        // opened again and keeps "Typed".
        ASSERT_NE (manager->renameEditor, nullptr);
        EXPECT_EQ (manager->renameEditor->getText(), "Typed");

        manager->renameEditor->onReturnKey();
        viewtest::deliverPendingMessages();
        // Lead becomes Typed and keeps its first place on disk.
        EXPECT_EQ (presetsOnDisk (mineFile()), names ({ "Typed", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass" }));
    }
}

TEST_F (PresetManagerRenameDrag, TheRenamedItemIsSelectedAfterTheRebuild)
{
    // finishRename(true) applies the rename at once, without waiting for the message loop. The
    // rebuild that follows then selects the item under its new full path.
    manager->beginRename (itemNamed ("Mine", Kind::preset, "Pads/Warm"));
    manager->renameEditor->setText ("Cold", false);
    manager->finishRename (true);
    ASSERT_NE (selected(), nullptr);
    EXPECT_EQ (selected()->name, "Pads/Cold");

    manager->beginRename (itemNamed ("Mine", Kind::folder, "Pads/Soft"));
    manager->renameEditor->setText ("Hard", false);
    manager->finishRename (true);
    ASSERT_NE (selected(), nullptr);
    // A folder rename keeps the parent path and is selected as a folder row.
    EXPECT_EQ (selected()->getKind(), Kind::folder);
    EXPECT_EQ (selected()->name, "Pads/Hard");
}

// A preset's rename may change its row alone instead of rebuilding the tree:
// whatever the case, the tree then shows exactly what a rebuild shows, row
// for row, with each row's bank file, preset identity and index.
TEST_F (PresetManagerRenameDrag, ARenamedPresetsRowsAreWhatARebuildShows)
{
    // Each row's text together with its bank file name, preset index, preset identity and whether
    // it is writable ("w") or read-only ("r"). Two trees that agree line by line here show the
    // same thing.
    const auto shown = [this]
    {
        juce::StringArray result;
        const auto texts = rows();
        for (int row = 0; row < texts.size(); ++row)
        {
            const auto* item = rowItem (row);
            result.add (texts[row] + " | " + item->bankFile.getFileName() + " " + juce::String (item->presetIndex)
                        + " " + juce::String (item->presetId) + (item->isEditable() ? " w" : " r"));
        }
        return result;
    };

    enum Before { nothing, searchWarm, otherBankRenamedUnseen };
    struct Case { const char* what; Before before; const char* present; const char* absent; };
    // In row text each folder level adds two leading spaces, so "    Cold" is a preset inside
    // Pads. With the search "warm", the renamed preset no longer matches and no row is named as
    // present. In the third case, Other's preset 1 (Bass) is renamed straight through the
    // collection, and after Mine's rename the window must show "  Bass 2", which it had not been
    // told about.
    const Case cases[] = {
        { "no search text", nothing, "    Cold", "    Warm" },
        { "a search the new name no longer matches", searchWarm, nullptr, "Cold" },
        { "a change this window has not shown yet", otherBankRenamedUnseen, "  Bass 2", "    Warm" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reopen();
        if (c.before == searchWarm)
            search ("warm");
        if (c.before == otherBankRenamedUnseen)
        {
            juce::String error;
            // Index 1 of Other is Bass, since Other holds Lead and then Bass.
            ASSERT_TRUE (banks().renamePreset (bankIndex ("Other"), 1, "Bass 2", error)) << error;
        }

        manager->beginRename (itemNamed ("Mine", Kind::preset, "Pads/Warm"));
        ASSERT_NE (manager->renameEditor, nullptr);
        manager->renameEditor->setText ("Cold", false);
        manager->finishRename (true);
        viewtest::deliverPendingMessages();
        EXPECT_EQ (presetsOnDisk (mineFile()), names ({ "Lead", "Pads/Cold", "Pads/Soft/Glass", "Pads/Bass" }));

        const auto afterRename = shown();
        if (c.present != nullptr)
        {
            EXPECT_TRUE (rows().contains (c.present)) << rows().joinIntoString ("\n");
        }
        EXPECT_FALSE (rows().contains (c.absent)) << rows().joinIntoString ("\n");
        // A full rebuild must give exactly the rows the rename left behind.
        manager->rebuildTree();
        EXPECT_EQ (afterRename, shown());
    }
}

TEST_F (PresetManagerRenameDrag, SeveralPostedClosesApplyOnce)
{
    manager->beginRename (itemNamed ("Mine", Kind::preset, "Lead"));
    auto& editor = *manager->renameEditor;
    editor.setText ("Solo", false);
    // Return and a focus loss each post a close, and the rename must be applied only once.
    editor.onReturnKey();
    editor.onFocusLost();
    viewtest::deliverPendingMessages();
    EXPECT_EQ (presetsOnDisk (mineFile()), names ({ "Solo", "Pads/Warm", "Pads/Soft/Glass", "Pads/Bass" }));
    // A single notification, which also shows the second close did nothing.
    EXPECT_EQ (changes, 1);

    // A rebuild and the destruction close an open editor without applying it.
    manager->beginRename (itemNamed ("Mine", Kind::preset, "Solo"));
    manager->renameEditor->setText ("Gone", false);
    // Rebuilding the tree closes the open editor without applying "Gone".
    manager->rebuildTree();
    EXPECT_EQ (manager->renameEditor, nullptr);
    manager->beginRename (itemNamed ("Mine", Kind::preset, "Solo"));
    manager->renameEditor->setText ("Gone", false);
    // The close is posted and then the manager is destroyed before the message arrives.
    manager->renameEditor->onReturnKey();                   // posted, then the component goes
    manager.reset();
    viewtest::deliverPendingMessages();
    // The posted close does nothing once its component has gone, so Lead keeps the name Solo.
    EXPECT_EQ (presetsOnDisk (mineFile())[0], "Solo");
}

TEST_F (PresetManagerRenameDrag, AFailedRenameKeepsTheFile)
{
    const auto before = fileBytes (mineFile());
    // Every rename below fails when it writes Mine.
    banktest::blockWritesTo (mineFile());

    struct Case { const char* what; Kind kind; const char* item; };
    const Case cases[] = { { "preset", Kind::preset, "Lead" }, { "folder", Kind::folder, "Pads" }, { "bank", Kind::bank, "Mine" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* item = c.kind == Kind::bank ? manager->findBankItem (bankIndex ("Mine")) : itemNamed ("Mine", c.kind, c.item);
        ASSERT_NE (item, nullptr);
        manager->beginRename (item);
        manager->renameEditor->setText ("Renamed", false);
        // Each of the three renames applies at once and fails. The file stays byte for byte the
        // same, and exactly one box names the file.
        manager->finishRename (true);
        EXPECT_EQ (fileBytes (mineFile()), before);
        EXPECT_EQ (takeBoxes(), juce::StringArray ("warning|Preset Manager|" + banktest::blockedWriteMessage (mineFile())));
    }
    // Each failed rename still sends one change notification, so three in all.
    EXPECT_EQ (changes, 3);
}

//==============================================================================
TEST_F (PresetManagerRenameDrag, TheSlowClickTimerOpensTheEditorOnlyForASelectedItemAndNoDrag)
{
    // The timer is armed by hand, as a slow second click on the selected Lead would arm it.
    auto* lead = itemNamed ("Mine", Kind::preset, "Lead");
    lead->setSelected (true, true);
    manager->pendingRenameItem = lead;
    manager->startTimer (350);
    // Firing the timer on a selected, armed item opens the editor, stops the timer and disarms it.
    manager->timerCallback();
    EXPECT_FALSE (manager->isTimerRunning());
    EXPECT_EQ (manager->pendingRenameItem, nullptr);
    EXPECT_EQ (manager->renamingItem, lead);

    // The editor is closed without applying anything before the next check.
    manager->finishRename (false);
    auto* bass = itemNamed ("Mine", Kind::preset, "Pads/Bass");
    manager->pendingRenameItem = bass;                   // armed, but no longer selected
    // The armed item is not selected, so nothing opens, but the item is still disarmed.
    manager->timerCallback();
    EXPECT_EQ (manager->renameEditor, nullptr);
    EXPECT_EQ (manager->pendingRenameItem, nullptr);

    // A drag that starts disarms it.
    manager->pendingRenameItem = lead;
    manager->startTimer (350);
    // The start of a drag stops the timer and clears the armed item.
    manager->dragOperationStarted ({ juce::var(), &manager->tree, {} });
    EXPECT_FALSE (manager->isTimerRunning());
    EXPECT_EQ (manager->pendingRenameItem, nullptr);

    // Firing the timer with nothing armed opens nothing.
    manager->timerCallback();                            // with nothing armed: nothing
    EXPECT_EQ (manager->renameEditor, nullptr);
}

//==============================================================================
namespace
{
// The framework's drag and drop needs a window and a pointer.
[[maybe_unused]] const bool xvfb = startXvfbBeforeSuite ("PresetManagerRenameDragOnScreen");

// The manager in a window of a private X server, with the main mouse moved
// and pressed through the window's peer, as the windowing system does.
struct PresetManagerRenameDragOnScreen : PresetManagerRenameDrag
{
    void SetUp() override
    {
        // Fails the fixture at once if the private X server is not running.
        ASSERT_TRUE (privateXServerRuns());
        PresetManagerRenameDrag::SetUp();
        // Giving the manager a window of its own creates a peer that can receive mouse events.
        manager->addToDesktop (0);
        manager->setVisible (true);
    }

    void mouseAt (juce::Point<int> inTree, juce::ModifierKeys buttons)
    {
        // Converts a point in the tree's coordinates to the manager's coordinates and feeds it to
        // the peer together with the buttons held. An empty set of buttons means the button is
        // released.
        manager->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                              manager->getLocalPoint (&manager->tree, inTree).toFloat(), buttons,
                                              juce::MouseInputSource::defaultPressure,
                                              juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }
};
} // namespace

TEST_F (PresetManagerRenameDragOnScreen, TheSlowClickTimerOpensNothingWhileADragIsUnderWay)
{
    auto* lead = itemNamed ("Mine", Kind::preset, "Lead");
    ASSERT_NE (lead, nullptr);
    const auto before = fileBytes (mineFile());
    // The centre of Lead's row, in tree coordinates.
    const auto row = lead->getItemPosition (true).withHeight (lead->getItemHeight()).getCentre();
    auto& desktop = juce::Desktop::getInstance();
    // Number of windows before the drag, so the drag picture's own window can be waited for
    // afterwards.
    const int windowsBefore = desktop.getNumComponents();

    mouseAt (row, viewtest::leftButton);                          // picks Lead up ...
    mouseAt (row + juce::Point<int> (0, 30), viewtest::leftButton);   // ... and drags it
    // Pressing and moving 30 pixels down with the button held starts a framework drag of the
    // selected Lead.
    ASSERT_TRUE (manager->isDragAndDropActive());
    ASSERT_TRUE (lead->isSelected());

    // Armed while the drag goes on, the timer still opens nothing.
    manager->pendingRenameItem = lead;
    // During the drag the armed timer opens no editor and still clears the armed item.
    manager->timerCallback();
    EXPECT_EQ (manager->renameEditor, nullptr);
    EXPECT_EQ (manager->pendingRenameItem, nullptr);

    mouseAt (row, {});                                            // dropped where it was: nothing moves
    viewtest::deliverPendingMessages();
    // Releasing over the row the drag started from changes nothing on disk.
    EXPECT_EQ (fileBytes (mineFile()), before);

    // The drag's picture fades out in a window of its own, which must go
    // before the windowing system does.
    for (int i = 0; i < 500 && desktop.getNumComponents() > windowsBefore; ++i)
    {
        // Waits in 10 ms steps, at most 500 times (about five seconds), for the drag picture's
        // window to close.
        juce::Thread::sleep (10);
        viewtest::deliverPendingMessages();
    }
}

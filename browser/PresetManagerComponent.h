#pragma once
#include "browser/PmItem.h"
#include "browser/PresetNameSearch.h"
#include "browser/PresetTreeView.h"
#include "presets/PresetHost.h"
#include "presets/PresetPaths.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PmFolderItem;

// The manager's fixed palette. It sets no look-and-feel of its own: these
// colours are installed on the framework's default controls.
namespace PmColours
{
    inline const juce::Colour windowBackground { 0xff141e2c };
    inline const juce::Colour treeBackground { 0xff1a2534 };
    inline const juce::Colour lines { 0xff304050 };
    inline const juce::Colour editorBackground { 0xff0e1c2c };
    inline const juce::Colour button { 0xff1e3048 };
    inline const juce::Colour buttonText { 0xff90b8d8 };
    inline const juce::Colour hintText { 0xff50607a };
    inline const juce::Colour selectedRow { 0xff2a4a6a };
    inline const juce::Colour accent { 0xffe8a040 };
    inline const juce::Colour factoryBank { 0xff6a6a6a };
    inline const juce::Colour factoryPreset { 0xff808898 };
    inline const juce::Colour userBank { 0xff78aadc };
    inline const juce::Colour userPreset { 0xffd0dce8 };
    inline const juce::Colour folder { 0xffd4c060 };
}

// The skin's typeface at height 12 when the skin brought one, else the
// default font: the tree rows and the rename editor draw with it.
juce::Font getPresetManagerFont();

// What a manager operation acts on, taken from a row (or a drag, a menu, a
// box) when the user chose it and found again when the operation acts: the
// bank by its file, a folder by its path in that bank, a preset by its
// identity (PresetItem::id). One that is gone, or no longer carries the name
// the user saw, is not acted on: the banks may have changed meanwhile in this
// window or another instance's.
struct PmTarget
{
    PmItem::Kind kind = PmItem::Kind::bank;
    juce::File bankFile;
    juce::String bankName;         // the bank's display name when chosen
    juce::String name;             // bank: display name; folder: path; preset: full name
    juce::uint64 presetId = 0;     // presets only
    int bankIndex = -1;            // where the target was found last
    int presetIndex = -1;
};

// What an export writes, taken when the user chose Export: the bank and each
// of its presets as targets, so that the file holds exactly those presets.
struct PmExport
{
    PmTarget bank;
    std::vector<PmTarget> presets;
    juce::String namePrefix, newBankName;
};

// A dragged folder or preset, as read back from its drag description: where
// it was when the drag began and the identity that finds it again.
struct PmDragInfo
{
    bool isFolder = false;
    int bank = -1;
    int preset = -1;
    juce::String path;
    juce::File bankFile;
    juce::uint64 presetId = 0;
    juce::String name;             // presets: the full name
};

juce::var makeFolderDragDescription (int bankIndex, const juce::String& path, const juce::File& bankFile);
juce::var makePresetDragDescription (int bankIndex, int presetIndex, const juce::File& bankFile,
                                     juce::uint64 presetId, const juce::String& name);
bool parseDragInfo (const juce::var& description, PmDragInfo& info);

class BankChangeWatcher;

// The content of the preset-manager window: a search box over a tree of every
// bank, folder and preset, the path field Save stores under, and the command
// buttons. Every change rebuilds the tree from the bank collection (keeping
// the items that stay: PresetManagerTree.cpp).
//
// The operations live in several files: PresetManagerFrame.cpp (construction,
// layout, keys, helpers), PresetManagerTree.cpp (tree building, selection,
// loading), PresetManagerRenameDrag.cpp (slow second click, inline rename,
// drag and drop),
// PresetManagerMenuSave.cpp (context menu, save, folders, duplicate, copy),
// PresetManagerFiles.cpp (import, export, new bank, delete),
// PresetManagerTargets.cpp (finding targets again, following the collection's
// changes and the current preset).
//
// The controls and state are public: the tree items, the window and the
// tests drive them directly.
class PresetManagerComponent : public juce::Component,
                               public juce::DragAndDropContainer,
                               public juce::Timer
{
public:
    class PmRootItem;
    using Kind = PmItem::Kind;

    // The host's current preset; both names empty unless valid.
    struct CurrentNames
    {
        bool valid = false;
        juce::String bank;
        juce::String preset;
    };

    // (preset index, full name) pairs in the bank's stored order.
    using PresetList = std::vector<std::pair<int, juce::String>>;

    explicit PresetManagerComponent (orv::PresetHost& host);
    ~PresetManagerComponent() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void timerCallback() override;

    //==========================================================================
    // Frame helpers
    static void styleTextEditor (juce::TextEditor&);
    // How every failure reaches the user: an asynchronous warning box,
    // titled "Preset Manager" unless the command has a title of its own;
    // nothing for "".
    static void showError (const juce::String& message, const juce::String& title = "Preset Manager");

    //==========================================================================
    // Tree, selection and loading
    void rebuildTree();
    // Makes the parent's items these presets and folders, keeping the ones
    // already there; true when it added, removed or moved any. `level` is
    // the folder level of the parent's sub-folders (0 under a bank).
    bool addChildItems (juce::TreeViewItem& parent, int bankIndex, bool editable, const PresetList& presets,
                        const juce::StringArray& folders, const juce::String& parentPath, int level);
    // Loads the preset at these indices now (a target taken from the banks as
    // they are); the rows and commands load by target.
    void loadPreset (int bankIndex, int presetIndex);
    void loadPreset (PmTarget preset);
    void updatePathField();
    CurrentNames getCurrentNames();
    void forgetCurrentIfMissing();
    PmItem* selectPreset (int bankIndex, const juce::String& name);
    PmFolderItem* selectFolder (int bankIndex, const juce::String& path);
    // Selects the item alone and scrolls it into view, opening the folders
    // above it.
    void selectAlone (PmItem& item);
    PmItem* findBankItem (int bankIndex);
    PmItem* findPresetItem (int bankIndex, int presetIndex);

    //==========================================================================
    // Targets, the collection's changes and the current preset
    PmTarget targetOf (const PmItem& item) const;
    // A target as the banks are now; banks and presets take their names from there.
    PmTarget targetAt (Kind kind, int bankIndex, int presetIndex, const juce::String& name) const;
    // Finds the target again and brings its indices up to date; false, with
    // the reason for the user, when it is gone or changed.
    bool resolve (PmTarget& target, juce::String& error) const;
    // resolve; when the target is gone, the tree shows what is there and a
    // box says why nothing was changed (or exported).
    bool resolveOrRefuse (PmTarget& target);
    bool resolveOrRefuse (PmExport& selection);
    // Rebuilds the tree when the banks changed since it was last built (in
    // this window or any other, on any thread): the one place the manager
    // follows the collection. An open rename keeps its row until it ends.
    void rebuildIfCollectionChanged();
    // Repaints the rows whose current-preset mark is out of date (the row
    // marked last and the row of the host's current preset now) when the
    // current preset changed since the last call: host program changes and
    // state restores reach the instance without telling the window. The
    // preset bar calls it on its poll; nothing is repainted while the current
    // preset stays.
    void updateCurrentMark();
    // After a preset's rename within its folder, when only that changed the
    // collection: its row alone is made to show it, and returned. Null when a
    // rebuild is needed instead.
    PmItem* renamePresetRowInPlace (int bankIndex, int presetIndex, const juce::String& newName);

    // The current preset as the item it is, taken before an operation; after
    // it, the current preset is pointed at that item wherever it is now, or at
    // its copy when the operation moved it into another bank.
    struct CurrentItem
    {
        juce::File bankFile;
        juce::uint64 presetId = 0;
    };
    CurrentItem takeCurrentItem();
    void followCurrentItem (const CurrentItem& before, int movedToBank = -1, int movedToPreset = -1);

    // Lays the tree's rows out now rather than in the tree's own deferred
    // update (see PresetManagerTree.cpp).
    void layOutTreeNow();

    //==========================================================================
    // The slow second click. Only these two change its state (lastClickedItem,
    // lastClickMs, pendingRenameItem and the timer). A plain left click on an
    // editable item that was the last one clicked, 600 to 2500 ms after that
    // click, arms the rename, which opens when the timer fires; any other
    // plain left click disarms it. Either way the click is the last one now.
    void noteLeftClick (PmItem& item, juce::uint32 nowMs);
    // Disarms the rename; forgetLastClick makes the next click a first one.
    void cancelSlowClickRename (bool forgetLastClick);
    // How long an armed rename waits: long enough that the click can no
    // longer become a double click, which loads.
    static int getSlowClickRenameDelay();

    //==========================================================================
    // Inline rename and drag and drop
    void beginRename (PmItem* item);
    void finishRename (bool commit);
    void applyRename (PmItem* item, const juce::String& newLeafName);
    bool isDropAllowed (int targetBankIndex, const juce::String& targetPath, const juce::var& description);
    void performDrop (int targetBankIndex, const juce::String& targetPath, const juce::var& description);
    // The dragged item and the bank or folder row it is dropped on, found
    // again; false when either is gone.
    bool resolveDrop (int targetBankIndex, const juce::String& targetPath, const PmDragInfo& info,
                      PmTarget& source, PmTarget& destination);

    //==========================================================================
    // Context menu, save, folders, duplicate and copy
    void showItemMenu (PmItem& item);
    // `banksShown` are the banks when the menu opened, by index: the "Copy To"
    // entries name their bank by that index.
    void handleItemMenuResult (PmTarget target, const std::vector<PmTarget>& banksShown, int menuId);
    void savePreset (const juce::String& pathText);
    void newFolder();
    void createFolderIn (int bankIndex, const juce::String& parentPath);

    //==========================================================================
    // Import, export, new bank and delete. The deferred steps get the values
    // their dialog's callback carries.
    void importBanks();
    void importFiles (const juce::Array<juce::File>& files);
    void exportSelected();
    void exportItem (PmTarget item);
    // `chosen` is the chooser's result: an empty File when the user cancelled.
    void finishExport (const juce::File& chosen, const PmExport& selection);
    void writeExport (const juce::File& target, PmExport selection);
    // Finds every exported preset again; false, with the reason, when any is gone.
    bool resolve (PmExport& selection, juce::String& error) const;
    void newBank();
    void finishNewBank (int result, juce::AlertWindow& dialog);
    void deleteSelected();
    // Asks before deleting the target, with the box for its kind.
    void confirmDelete (const PmTarget& target);
    void confirmDeletePreset (const PmTarget& preset);
    void confirmDeleteFolder (const PmTarget& folder);
    void confirmDeleteBank (const PmTarget& bank);
    void deletePresetConfirmed (int result, PmTarget preset);
    void deleteFolderConfirmed (int result, PmTarget folder);
    void deleteBankConfirmed (int result, PmTarget bank);

    //==========================================================================
    orv::PresetHost& host;
    juce::TextEditor searchBox;
    PmTreeView tree;
    juce::Label pathLabel;
    juce::TextEditor pathEditor;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::TextButton importButton;
    juce::TextButton exportButton;
    juce::TextButton saveButton;
    juce::TextButton loadButton;
    juce::TextButton newFolderButton;
    juce::TextButton newBankButton;
    juce::TextButton deleteButton;
    juce::Label hintLabel;
    std::unique_ptr<PmRootItem> rootItem;
    std::unique_ptr<juce::TextEditor> renameEditor;
    PmItem* renamingItem = nullptr;
    bool renameGuard = false;
    PmItem* lastClickedItem = nullptr;
    juce::uint32 lastClickMs = 0;
    PmItem* pendingRenameItem = nullptr;
    bool rebuilding = false;
    std::function<void()> onChange;
    PresetNameSearch nameSearch;   // the search box's folded copies of the names
    juce::uint64 shownChangeCount = 0;   // the collection's change count the tree was built from
    std::pair<int, int> markedPreset { -1, -1 };   // (bank, preset) index of the current preset when last marked
    // Declared last: it stops before anything it calls goes.
    std::unique_ptr<BankChangeWatcher> changeWatcher;

private:
    template <typename Target>
    bool resolveOrRefuse (Target& target, const char* outcome, const char* boxTitle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};

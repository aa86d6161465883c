#pragma once
#include "browser/PresetNameSearch.h"
#include "browser/PresetTreeView.h"
#include "presets/PresetHost.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PmItem;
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

// Path helpers ("/" between folder levels): the text before / after the last
// "/"; no "/" gives an empty parent and the whole path as leaf.
juce::String parentPathOf (const juce::String& path);
juce::String leafNameOf (const juce::String& path);

// A dragged folder or preset, as read back from its drag description.
struct PmDragInfo
{
    bool isFolder = false;
    int bank = -1;
    int preset = -1;
    juce::String path;
};

juce::var makeFolderDragDescription (int bankIndex, const juce::String& path);
juce::var makePresetDragDescription (int bankIndex, int presetIndex);
bool parseDragInfo (const juce::var& description, PmDragInfo& info);

// The content of the preset-manager window: a search box over a tree of every
// bank, folder and preset, the path field Save stores under, and the command
// buttons. Every change rebuilds the tree from the bank collection (keeping
// the items that stay: PresetManagerTree.cpp).
//
// The operations live in several files: PresetManagerFrame.cpp (construction,
// layout, keys, helpers), PresetManagerTree.cpp (tree building, selection,
// loading), PresetManagerRenameDrag.cpp (inline rename, drag and drop),
// PresetManagerMenuSave.cpp (context menu, save, folders, duplicate, copy),
// PresetManagerFiles.cpp (import, export, new bank, delete).
//
// The controls and state are public: the tree items, the window and the
// tests drive them directly.
class PresetManagerComponent : public juce::Component,
                               public juce::DragAndDropContainer,
                               public juce::Timer
{
public:
    class PmRootItem;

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
    // An asynchronous warning box titled "Preset Manager"; nothing for "".
    static void showError (const juce::String& message);

    //==========================================================================
    // Tree, selection and loading
    void rebuildTree();
    // Makes the parent's items these presets and folders, keeping the ones
    // already there; true when it added, removed or moved any.
    bool addChildItems (juce::TreeViewItem& parent, int bankIndex, bool editable, const PresetList& presets,
                        const juce::StringArray& folders, const juce::String& parentPath);
    void loadPreset (int bankIndex, int presetIndex);
    void updatePathField();
    CurrentNames getCurrentNames();
    void forgetCurrentIfMissing();
    PmItem* selectPreset (int bankIndex, const juce::String& name);
    PmFolderItem* selectFolder (int bankIndex, const juce::String& path);
    // Selects the item alone and scrolls it into view, opening the folders
    // above it.
    void selectAlone (PmItem& item);
    PmItem* findBankItem (int bankIndex);
    // Lays the tree's rows out now rather than in the tree's own deferred
    // update (see PresetManagerTree.cpp).
    void layOutTreeNow();

    //==========================================================================
    // Inline rename and drag and drop
    void beginRename (PmItem* item);
    void finishRename (bool commit);
    void applyRename (PmItem* item, const juce::String& newLeafName);
    // Sets the host's current preset again after a rename or drop: to the
    // names it had while those still exist, else to the names it followed to.
    void followCurrentPreset (const CurrentNames& current, const CurrentNames& following);
    bool isDropAllowed (int targetBankIndex, const juce::String& targetPath, const juce::var& description);
    void performDrop (int targetBankIndex, const juce::String& targetPath, const juce::var& description);

    //==========================================================================
    // Context menu, save, folders, duplicate and copy
    void showItemMenu (PmItem& item);
    void handleItemMenuResult (int kind, int bankIndex, int presetIndex, const juce::String& name, int menuId);
    void savePreset (const juce::String& pathText);
    void newFolder();
    void createFolderIn (int bankIndex, const juce::String& parentPath);

    //==========================================================================
    // Import, export, new bank and delete. The deferred steps get the values
    // their dialog's callback carries.
    void importBanks();
    void importFiles (const juce::Array<juce::File>& files);
    void exportSelected();
    void exportItem (int kind, int bankIndex, int presetIndex, const juce::String& name);
    // `chosen` is the chooser's result: an empty File when the user cancelled.
    void finishExport (const juce::File& chosen, int bankIndex, const juce::Array<int>& presetIndices,
                       const juce::String& namePrefix, const juce::String& newBankName);
    void writeExport (const juce::File& target, int bankIndex, const juce::Array<int>& presetIndices,
                      const juce::String& namePrefix, const juce::String& newBankName);
    void newBank();
    void finishNewBank (int result, juce::AlertWindow& dialog);
    void deleteSelected();
    void confirmDeletePreset (int bankIndex, int presetIndex, const juce::String& name);
    void confirmDeleteFolder (int bankIndex, const juce::String& path);
    void confirmDeleteBank (int bankIndex, const juce::String& name);
    void deletePresetConfirmed (int result, int bankIndex, int presetIndex, const juce::String& name);
    void deleteFolderConfirmed (int result, int bankIndex, const juce::String& path);
    void deleteBankConfirmed (int result, int bankIndex, const juce::String& name);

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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};

/*
 * Carries out the manager's file commands: importing bank files, exporting a bank, folder or
 * preset to a new file, making a bank, and deleting presets, folders and banks. Each user step
 * runs through PresetManagerDialogs asynchronously, and each callback holds a SafePointer to the
 * component, so it does nothing once the window is gone. A target is taken when the user chooses
 * and resolved again before it is acted on, because the banks may change while a box or chooser is
 * open. After a change the tree is rebuilt and any failure goes to showError.
 */
#include "browser/PresetTreeItems.h"
#include "browser/PresetManagerDialogs.h"
#include "platform/Platform.h"

namespace
{
using SafeManager = juce::Component::SafePointer<PresetManagerComponent>;

const auto info = juce::MessageBoxIconType::InfoIcon;
const auto warning = juce::MessageBoxIconType::WarningIcon;

// Asks PresetManagerDialogs::get() on every call, so a test's replacement takes effect for boxes
// opened after it is installed.
PresetManagerDialogs& dialogs() { return PresetManagerDialogs::get(); }

// A two-button box whose first button deletes.
void confirmDeletion (const juce::String& title, const juce::String& text, std::function<void (int)> onResult)
{
    // "Delete" answers 1 and "Cancel" or Escape answers 0, which deleteIfConfirmed checks for.
    dialogs().showConfirmation (warning, title, text, "Delete", "Cancel", std::move (onResult));
}

// True when a parameter ID of this plug-in names one of the values of a
// preset's "params" object (byte for byte).
bool holdsOneOf (const juce::var& params, const juce::StringArray& parameterIds)
{
    // A params value that is not an object holds no IDs, so such a preset counts as foreign.
    if (auto* object = params.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (parameterIds.contains (property.name.toString()))
                return true;
    return false;
}

// A deletion box's answer. The box was open a while: what it named is found
// again, in whichever bank holds it now, and nothing is deleted when it is
// gone or changed. After a deletion, whatever its result: the current preset
// stays on its item or is let go when that is gone, the tree shows what is
// really there, the bar refreshes and a failure is shown.
template <typename Delete>
void deleteIfConfirmed (PresetManagerComponent& manager, int result, PmTarget target, Delete&& deleteTarget)
{
    // Any answer but the first button ends here; resolveOrRefuse also shows the box when the
    // target is gone or renamed.
    if (result != 1 || ! manager.resolveOrRefuse (target))
        return;

    // Taken before deleting so followCurrentItem can re-point the current preset at its item, or
    // let it go if it was the one deleted.
    const auto current = manager.takeCurrentItem();
    juce::String error;
    // The result is not checked: a failure leaves its text in error, and success leaves it empty.
    deleteTarget (manager.host.getBanks(), target, error);

    manager.followCurrentItem (current);
    manager.rebuildTree();
    if (manager.onChange)
        manager.onChange();
    // showError shows nothing for an empty message, so a successful deletion ends silently.
    PresetManagerComponent::showError (error);
}

// A deletion box's answer, handed on while the component lives.
std::function<void (int)> whenAnswered (PresetManagerComponent& manager,
                                        std::function<void (PresetManagerComponent&, int)> onResult)
{
    // The box outlives nothing it needs: if the component went while the box was open, the answer
    // is dropped.
    return [safe = SafeManager (&manager), onResult = std::move (onResult)] (int result)
    {
        if (safe != nullptr)
            onResult (*safe, result);
    };
}
} // namespace

//==============================================================================
void PresetManagerComponent::importBanks()
{
    const PmChooserRequest request { "Import presets", orv::platform::getDocumentsFolder(), "*.orv",
                                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::canSelectMultipleItems };

    // The chooser may finish after the window closed; the SafePointer check skips the import then.
    dialogs().runFileChooser (fileChooser, request, [safe = SafeManager (this)] (const juce::Array<juce::File>& files)
                              {
                                  if (safe != nullptr)
                                      safe->importFiles (files);
                              });
}

void PresetManagerComponent::importFiles (const juce::Array<juce::File>& files)
{
    // A cancelled chooser gives no files: nothing is imported and the tree is not rebuilt.
    if (files.isEmpty())
        return;

    // Only parameters with an ID take part; these are what an imported preset must name to count
    // as this plug-in's.
    juce::StringArray parameterIds;
    for (auto* parameter : host.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameterIds.add (withId->paramID);

    auto& banks = host.getBanks();
    juce::StringArray imported, errors;

    for (const auto& file : files)
    {
        juce::String error;
        // A negative index means the bank was not added, with the reason in error.
        const int bankIndex = banks.importBank (file, error);
        if (bankIndex < 0)
        {
            errors.add (error);
            continue;
        }

        const int numPresets = banks.getNumPresets (bankIndex);
        // An empty bank is accepted. Otherwise one matching preset is enough: with three presets
        // where only the second names a known ID, the loop stops at p = 1 with ours true.
        bool ours = numPresets == 0;
        for (int p = 0; p < numPresets && ! ours; ++p)
            ours = holdsOneOf (banks.getPresetParams (bankIndex, p), parameterIds);

        if (! ours)
        {
            juce::String ignored;
            // The foreign bank was already added by importBank, so it is removed again; a failure
            // to remove it is not reported.
            banks.deleteBank (bankIndex, ignored);
            errors.add (file.getFileName().quoted() + " holds presets for a different plugin.");
            continue;
        }

        // Each line reads like "Pads (12 presets)".
        imported.add (banks.getBankName (bankIndex) + " (" + juce::String (numPresets) + " presets)");
    }

    // Rebuilt once after every file, even when all failed.
    rebuildTree();

    juce::String summary;
    if (! imported.isEmpty())
        summary = "Imported:\n" + imported.joinIntoString ("\n");
    if (! errors.isEmpty())
    {
        if (summary.isNotEmpty())
            summary << "\n\n";
        summary << errors.joinIntoString ("\n");
    }

    // Any error turns the whole summary, imported lines included, into a warning box.
    if (errors.isEmpty())
        dialogs().showMessage (info, "Import", summary);
    else
        showError (summary, "Import");
}

//==============================================================================
void PresetManagerComponent::exportSelected()
{
    // Only the first selected row is exported.
    auto* item = dynamic_cast<PmItem*> (tree.getSelectedItem (0));
    if (item == nullptr)
    {
        dialogs().showMessage (info, "Export", "Select a bank, folder or preset to export.");
        return;
    }

    exportItem (targetOf (*item));
}

void PresetManagerComponent::exportItem (PmTarget item)
{
    // Brings item's indices up to date, or shows why it cannot be exported.
    if (! resolveOrRefuse (item))
        return;

    auto& banks = host.getBanks();
    const auto& name = item.name;

    // A preset or folder keeps its own leaf name: the prefix before it is cut
    // from every exported name, and the leaf names the new bank.
    PmExport selection;
    juce::Array<int> indices;
    if (item.kind == Kind::bank)
    {
        // A bank exports the presets under the empty folder path and keeps its own display name.
        indices = banks.getPresetsInFolder (item.bankIndex, {});
        selection.newBankName = name;
    }
    else
    {
        if (item.kind == Kind::preset)
            indices.add (item.presetIndex);
        else
            indices = banks.getPresetsInFolder (item.bankIndex, name);
        // For a folder "Pads/Soft" the new bank is named from the leaf "Soft", and the part before
        // it is cut from every exported name.
        selection.namePrefix = parentPrefixOf (name);
        selection.newBankName = leafNameOf (name);
    }

    // Nothing to export: an info box instead of a chooser.
    if (indices.isEmpty())
    {
        dialogs().showMessage (info, "Export", selection.newBankName.quoted() + " has no presets to export.");
        return;
    }

    // The presets chosen now are the ones written, whatever happens to the
    // banks while the chooser is open (it need not be modal).
    selection.bank = targetAt (Kind::bank, item.bankIndex, -1, {});
    for (const auto presetIndex : indices)
        selection.presets.push_back (targetAt (Kind::preset, item.bankIndex, presetIndex, {}));

    // The chooser starts in the documents folder with a file named after the new bank, made legal
    // as a file name.
    const auto start = orv::platform::getDocumentsFolder().getChildFile (
        orv::platform::asFolderRelative (juce::File::createLegalFileName (selection.newBankName) + ".orv"));

    // The manager asks about replacing a file itself, once it knows whether
    // the file may be replaced at all.
    const PmChooserRequest request { "Export presets", start, "*.orv",
                                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles };

    dialogs().runFileChooser (fileChooser, request,
                              [safe = SafeManager (this), selection] (const juce::Array<juce::File>& files)
                              {
                                  if (safe != nullptr)
                                      safe->finishExport (files.isEmpty() ? juce::File() : files.getFirst(), selection);
                              });
}

void PresetManagerComponent::finishExport (const juce::File& chosen, const PmExport& selection)
{
    // An empty File means the user cancelled.
    if (chosen == juce::File())
        return;

    // The extension is made .orv, so "Bank.txt" becomes "Bank.orv".
    const auto target = chosen.withFileExtension ("orv");
    // A copy, since resolving updates the indices and selection is const.
    auto chosenPresets = selection;
    juce::String error;

    // Why a file cannot be written is said before anything is offered.
    if (! resolveOrRefuse (chosenPresets))
        return;

    // An unwritable target is refused before the user is asked about overwriting it.
    if (! host.getBanks().checkExportTarget (target, error))
    {
        showError (error, "Export failed");
        return;
    }

    // The original selection is handed on; writeExport resolves it again, as the banks may change
    // while this box is open.
    if (target.exists())
    {
        dialogs().showConfirmation (warning, "File already exists",
                                    "There's already a file called: " + target.getFullPathName()
                                        + "\n\nAre you sure you want to overwrite it?",
                                    "Overwrite", "Cancel",
                                    [safe = SafeManager (this), target, selection] (int result)
                                    {
                                        if (result == 1 && safe != nullptr)
                                            safe->writeExport (target, selection);
                                    });
        return;
    }

    writeExport (target, selection);
}

void PresetManagerComponent::writeExport (const juce::File& target, PmExport selection)
{
    // Resolved once more; only a failed write rebuilds the tree and shows the error.
    if (! resolveOrRefuse (selection))
        return;

    juce::Array<int> indices;
    for (const auto& preset : selection.presets)
        indices.add (preset.presetIndex);

    juce::String error;
    if (host.getBanks().exportPresets (selection.bank.bankIndex, indices, selection.namePrefix,
                                       selection.newBankName, target, error))
        return;

    rebuildTree();
    showError (error, "Export failed");
}

//==============================================================================
void PresetManagerComponent::newBank()
{
    // Owned by the modal callback, which deletes it after the answer whether or not the component
    // still lives.
    auto* dialog = new juce::AlertWindow ("New Bank", "Bank name:", juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", "My Presets", {}, false);
    dialog->addButton ("OK", 1);
    dialog->addButton ("Cancel", 0);

    dialogs().showModal (*dialog, [safe = SafeManager (this), dialog] (int result)
                         {
                             if (safe != nullptr)
                                 safe->finishNewBank (result, *dialog);
                             delete dialog;
                         });
}

void PresetManagerComponent::finishNewBank (int result, juce::AlertWindow& dialog)
{
    // Only OK (1) makes a bank; a blank name after trimming is ignored without a message.
    if (result != 1)
        return;

    const auto name = dialog.getTextEditorContents ("name").trim();
    if (name.isEmpty())
        return;

    juce::String error;
    // A negative index means no bank was made; the tree is rebuilt either way.
    const bool created = host.createUserBank (name, error) >= 0;
    rebuildTree();
    if (! created)
        showError (error, "Error");
}

//==============================================================================
void PresetManagerComponent::deleteSelected()
{
    auto* item = dynamic_cast<PmItem*> (tree.getSelectedItem (0));
    // Read-only rows, and no selection, make Delete do nothing.
    if (item == nullptr || ! item->isEditable())
        return;

    confirmDelete (targetOf (*item));
}

void PresetManagerComponent::confirmDelete (const PmTarget& target)
{
    // Each kind has its own box; all three lead through deleteIfConfirmed.
    switch (target.kind)
    {
        case Kind::preset: confirmDeletePreset (target); break;
        case Kind::folder: confirmDeleteFolder (target); break;
        case Kind::bank:   confirmDeleteBank (target); break;
    }
}

void PresetManagerComponent::confirmDeletePreset (const PmTarget& preset)
{
    confirmDeletion ("Delete Preset", "Delete " + preset.name.quoted() + "?  This cannot be undone.",
                     whenAnswered (*this, [preset] (PresetManagerComponent& manager, int result)
                                   { manager.deletePresetConfirmed (result, preset); }));
}

void PresetManagerComponent::confirmDeleteFolder (const PmTarget& folder)
{
    // Counted under the banks' lock, finding the bank by its file so a moved bank still counts; a
    // bank that is gone gives 0.
    const auto& banks = host.getBanks();
    int count = 0;
    {
        const juce::ScopedLock sl (banks.lock);
        if (const auto bankIndex = banks.findBankOfFile (folder.bankFile); bankIndex >= 0)
            for (const auto& preset : banks.banks.getUnchecked (bankIndex)->presets)
                if (isInsideFolder (preset.name, folder.name))
                    ++count;
    }

    confirmDeletion ("Delete Folder",
                     "Delete folder " + folder.name.quoted() + " and the " + juce::String (count)
                         + " preset(s) inside it?  This cannot be undone.",
                     whenAnswered (*this, [folder] (PresetManagerComponent& manager, int result)
                                   { manager.deleteFolderConfirmed (result, folder); }));
}

void PresetManagerComponent::confirmDeleteBank (const PmTarget& bank)
{
    // A bank linked in from elsewhere loses only its link: its file and
    // presets stay where the link led.
    confirmDeletion ("Delete Bank",
                     bank.bankFile.isSymbolicLink()
                         ? "Remove bank " + bank.name.quoted() + " from the bank folder?\nIt is a link: only the link is "
                               "removed, and the bank file it leads to stays as it is."
                         : "Delete bank " + bank.name.quoted()
                               + " and all its presets?\nThe bank file is moved to the recycle bin when possible.",
                     whenAnswered (*this, [bank] (PresetManagerComponent& manager, int result)
                                   { manager.deleteBankConfirmed (result, bank); }));
}

void PresetManagerComponent::deletePresetConfirmed (int result, PmTarget preset)
{
    // By the time this runs, p's indices were just updated by resolveOrRefuse.
    deleteIfConfirmed (*this, result, std::move (preset),
                       [] (orv::SharedBanks& banks, const PmTarget& p, juce::String& e)
                       { banks.deletePreset (p.bankIndex, p.presetIndex, e); });
}

void PresetManagerComponent::deleteFolderConfirmed (int result, PmTarget folder)
{
    deleteIfConfirmed (*this, result, std::move (folder),
                       [] (orv::SharedBanks& banks, const PmTarget& f, juce::String& e)
                       { banks.deleteFolder (f.bankIndex, f.name, e); });
}

void PresetManagerComponent::deleteBankConfirmed (int result, PmTarget bank)
{
    deleteIfConfirmed (*this, result, std::move (bank),
                       [] (orv::SharedBanks& banks, const PmTarget& b, juce::String& e)
                       { banks.deleteBank (b.bankIndex, e); });
}

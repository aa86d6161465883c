#include "browser/PresetTreeItems.h"
#include "browser/PresetManagerDialogs.h"
#include "platform/Platform.h"

namespace
{
using SafeManager = juce::Component::SafePointer<PresetManagerComponent>;

const auto info = juce::MessageBoxIconType::InfoIcon;
const auto warning = juce::MessageBoxIconType::WarningIcon;

PresetManagerDialogs& dialogs() { return PresetManagerDialogs::get(); }

// A two-button box whose first button deletes.
void confirmDeletion (const juce::String& title, const juce::String& text, std::function<void (int)> onResult)
{
    dialogs().showConfirmation (warning, title, text, "Delete", "Cancel", std::move (onResult));
}

// True when a parameter ID of this plug-in names one of the values of a
// preset's "params" object (byte for byte).
bool holdsOneOf (const juce::var& params, const juce::StringArray& parameterIds)
{
    if (auto* object = params.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (parameterIds.contains (property.name.toString()))
                return true;
    return false;
}

// After a confirmed deletion, whatever its result: the current preset is let
// go when it is gone, the tree shows what is really there, the bar refreshes
// and a failure is shown.
void afterDeletion (PresetManagerComponent& manager, const juce::String& error)
{
    manager.forgetCurrentIfMissing();
    manager.rebuildTree();
    if (manager.onChange)
        manager.onChange();
    PresetManagerComponent::showError (error);
}

// A deletion box's answer, handed on only while the component lives and, for
// a confirmed deletion, while the bank at the index is still the one the box
// was about: another bank may have taken the index meanwhile, and its preset
// or folder of the same name is not the one confirmed. Otherwise the tree is
// rebuilt to show what is there.
std::function<void (int)> whileBankStays (PresetManagerComponent& manager, int bankIndex,
                                          std::function<void (PresetManagerComponent&, int)> onResult)
{
    return [safe = SafeManager (&manager), bankIndex, bankName = manager.host.getBanks().getBankName (bankIndex),
            onResult = std::move (onResult)] (int result)
    {
        if (safe == nullptr)
            return;
        if (result == 1 && safe->host.getBanks().getBankName (bankIndex) != bankName)
            safe->rebuildTree();
        else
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

    dialogs().runFileChooser (fileChooser, request, [safe = SafeManager (this)] (const juce::Array<juce::File>& files)
                              {
                                  if (safe != nullptr)
                                      safe->importFiles (files);
                              });
}

void PresetManagerComponent::importFiles (const juce::Array<juce::File>& files)
{
    if (files.isEmpty())
        return;

    juce::StringArray parameterIds;
    for (auto* parameter : host.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parameterIds.add (withId->paramID);

    auto& banks = host.getBanks();
    juce::StringArray imported, errors;

    for (const auto& file : files)
    {
        juce::String error;
        const int bankIndex = banks.importBank (file, error);
        if (bankIndex < 0)
        {
            errors.add (error);
            continue;
        }

        const int numPresets = banks.getNumPresets (bankIndex);
        bool ours = numPresets == 0;
        for (int p = 0; p < numPresets && ! ours; ++p)
            ours = holdsOneOf (banks.getPresetParams (bankIndex, p), parameterIds);

        if (! ours)
        {
            juce::String ignored;
            banks.deleteBank (bankIndex, ignored);
            errors.add (file.getFileName().quoted() + " holds presets for a different plugin.");
            continue;
        }

        imported.add (banks.getBankName (bankIndex) + " (" + juce::String (numPresets) + " presets)");
    }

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

    dialogs().showMessage (errors.isEmpty() ? info : warning, "Import", summary);
}

//==============================================================================
void PresetManagerComponent::exportSelected()
{
    auto* item = dynamic_cast<PmItem*> (tree.getSelectedItem (0));
    if (item == nullptr)
    {
        dialogs().showMessage (info, "Export", "Select a bank, folder or preset to export.");
        return;
    }

    exportItem (item->getKind(), item->bankIndex, item->getKind() == 2 ? item->presetIndex : -1, item->name);
}

void PresetManagerComponent::exportItem (int kind, int bankIndex, int presetIndex, const juce::String& name)
{
    auto& banks = host.getBanks();

    // A preset or folder keeps its own leaf name: the prefix before it is cut
    // from every exported name, and the leaf names the new bank.
    juce::Array<int> indices;
    juce::String prefix, newBankName;
    if (kind == 0)
    {
        indices = banks.getPresetsInFolder (bankIndex, {});
        newBankName = banks.getBankName (bankIndex);
    }
    else
    {
        if (kind == 2)
            indices.add (presetIndex);
        else
            indices = banks.getPresetsInFolder (bankIndex, name);
        prefix = name.containsChar ('/') ? name.upToLastOccurrenceOf ("/", true, false) : juce::String();
        newBankName = leafNameOf (name);
    }

    if (indices.isEmpty())
    {
        dialogs().showMessage (info, "Export", newBankName.quoted() + " has no presets to export.");
        return;
    }

    const auto start = orv::platform::getDocumentsFolder().getChildFile (
        orv::platform::asFolderRelative (juce::File::createLegalFileName (newBankName) + ".orv"));
    const PmChooserRequest request { "Export presets", start, "*.orv",
                                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting };

    dialogs().runFileChooser (fileChooser, request,
                              [safe = SafeManager (this), bankIndex, indices, prefix, newBankName] (const juce::Array<juce::File>& files)
                              {
                                  if (safe != nullptr)
                                      safe->finishExport (files.isEmpty() ? juce::File() : files.getFirst(), bankIndex,
                                                          indices, prefix, newBankName);
                              });
}

void PresetManagerComponent::finishExport (const juce::File& chosen, int bankIndex, const juce::Array<int>& presetIndices,
                                           const juce::String& namePrefix, const juce::String& newBankName)
{
    if (chosen == juce::File())
        return;

    const auto target = chosen.withFileExtension ("orv");

    // The chooser warned about the file the user named; when the extension
    // changes another file is written, and that one must not be replaced
    // unasked either.
    if (target != chosen && target.existsAsFile())
    {
        dialogs().showConfirmation (warning, "File already exists",
                                    "There's already a file called: " + target.getFullPathName()
                                        + "\n\nAre you sure you want to overwrite it?",
                                    "Overwrite", "Cancel",
                                    [safe = SafeManager (this), target, bankIndex, presetIndices, namePrefix, newBankName] (int result)
                                    {
                                        if (result == 1 && safe != nullptr)
                                            safe->writeExport (target, bankIndex, presetIndices, namePrefix, newBankName);
                                    });
        return;
    }

    writeExport (target, bankIndex, presetIndices, namePrefix, newBankName);
}

void PresetManagerComponent::writeExport (const juce::File& target, int bankIndex, const juce::Array<int>& presetIndices,
                                          const juce::String& namePrefix, const juce::String& newBankName)
{
    juce::String error;
    if (! host.getBanks().exportPresets (bankIndex, presetIndices, namePrefix, newBankName, target, error))
    {
        rebuildTree();
        dialogs().showMessage (warning, "Export failed", error);
    }
}

//==============================================================================
void PresetManagerComponent::newBank()
{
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
    if (result != 1)
        return;

    const auto name = dialog.getTextEditorContents ("name").trim();
    if (name.isEmpty())
        return;

    juce::String error;
    const bool created = host.createUserBank (name, error) >= 0;
    rebuildTree();
    if (! created)
        dialogs().showMessage (warning, "Error", error);
}

//==============================================================================
void PresetManagerComponent::deleteSelected()
{
    auto* item = dynamic_cast<PmItem*> (tree.getSelectedItem (0));
    if (item == nullptr || ! item->isEditable())
        return;

    switch (item->getKind())
    {
        case 2:  confirmDeletePreset (item->bankIndex, item->presetIndex, item->name); break;
        case 1:  confirmDeleteFolder (item->bankIndex, item->name); break;
        default: confirmDeleteBank (item->bankIndex, item->name); break;
    }
}

void PresetManagerComponent::confirmDeletePreset (int bankIndex, int presetIndex, const juce::String& name)
{
    confirmDeletion ("Delete Preset", "Delete " + name.quoted() + "?  This cannot be undone.",
                     whileBankStays (*this, bankIndex, [bankIndex, presetIndex, name] (PresetManagerComponent& manager, int result)
                                     { manager.deletePresetConfirmed (result, bankIndex, presetIndex, name); }));
}

void PresetManagerComponent::confirmDeleteFolder (int bankIndex, const juce::String& path)
{
    const auto& banks = host.getBanks();
    int count = 0;
    {
        const juce::ScopedLock sl (banks.lock);
        if (juce::isPositiveAndBelow (bankIndex, banks.banks.size()))
            for (const auto& preset : banks.banks.getUnchecked (bankIndex)->presets)
                if (preset.name.startsWith (path + "/"))
                    ++count;
    }

    confirmDeletion ("Delete Folder",
                     "Delete folder " + path.quoted() + " and the " + juce::String (count)
                         + " preset(s) inside it?  This cannot be undone.",
                     whileBankStays (*this, bankIndex, [bankIndex, path] (PresetManagerComponent& manager, int result)
                                     { manager.deleteFolderConfirmed (result, bankIndex, path); }));
}

void PresetManagerComponent::confirmDeleteBank (int bankIndex, const juce::String& name)
{
    confirmDeletion ("Delete Bank",
                     "Delete bank " + name.quoted()
                         + " and all its presets?\nThe bank file is moved to the recycle bin when possible.",
                     [safe = SafeManager (this), bankIndex, name] (int result)
                     {
                         if (safe != nullptr)
                             safe->deleteBankConfirmed (result, bankIndex, name);
                     });
}

void PresetManagerComponent::deletePresetConfirmed (int result, int bankIndex, int presetIndex, const juce::String& name)
{
    if (result != 1)
        return;

    auto& banks = host.getBanks();
    // The box was open a while: the preset may have moved or gone meanwhile.
    if (banks.getPresetName (bankIndex, presetIndex) != name)
    {
        rebuildTree();
        return;
    }

    juce::String error;
    banks.deletePreset (bankIndex, presetIndex, error);
    afterDeletion (*this, error);
}

void PresetManagerComponent::deleteFolderConfirmed (int result, int bankIndex, const juce::String& path)
{
    if (result != 1)
        return;

    juce::String error;
    host.getBanks().deleteFolder (bankIndex, path, error);
    afterDeletion (*this, error);
}

void PresetManagerComponent::deleteBankConfirmed (int result, int bankIndex, const juce::String& name)
{
    if (result != 1)
        return;

    auto& banks = host.getBanks();
    if (banks.getBankName (bankIndex) != name)
    {
        rebuildTree();
        return;
    }

    juce::String error;
    banks.deleteBank (bankIndex, error);
    afterDeletion (*this, error);
}


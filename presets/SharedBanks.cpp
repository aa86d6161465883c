#include "presets/SharedBanks.h"
#include "presets/PresetPaths.h"
#include "platform/FileReplacement.h"
#include "platform/Platform.h"
#include "platform/RegularFileInputStream.h"

namespace orv
{
namespace
{
// The name itself when it is free, else the first free one of "name 2",
// "name 3" and so on.
template <typename IsFree>
juce::String firstFreeName (const juce::String& name, IsFree&& isFree)
{
    if (isFree (name))
        return name;

    for (juce::int64 counter = 2;; ++counter)
        if (const auto candidate = name + " " + juce::String (counter); isFree (candidate))
            return candidate;
}

// A preset of a bank whose file was replaced since its table was read
// (another process saved the bank): read from the file as it is now, but only
// when that file still lists a preset of the same name under the same entry.
juce::MemoryBlock readFromChangedFile (const PresetBank& bank, const PresetItem& preset, const juce::String& key)
{
    PresetBank now;
    now.read (bank.file, key, false);

    for (const auto& listed : now.presets)
        if (listed.entryName == preset.entryName)
            return listed.name == preset.name ? now.resourceFile.readEntry (preset.entryName, key) : juce::MemoryBlock();

    return {};
}

juce::String quotedBankName (const PresetBank& bank)
{
    return "\"" + bank.displayName + "\"";
}

// The index of the bank's first preset that passes `test`; -1 when none does
// or the bank index is out of range.
template <typename Test>
int firstPresetWhere (const SharedBanks& collection, int bankIndex, Test&& test)
{
    const juce::ScopedLock sl (collection.lock);

    if (! juce::isPositiveAndBelow (bankIndex, collection.banks.size()))
        return -1;

    const auto& presets = collection.banks.getUnchecked (bankIndex)->presets;
    for (int i = 0; i < presets.size(); ++i)
        if (test (presets.getReference (i)))
            return i;

    return -1;
}
} // namespace

//==============================================================================
void SharedBanks::addListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

void SharedBanks::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (listener);
}

void SharedBanks::notifyChanged()
{
    ++changeCount;
    const juce::ScopedLock sl (listenerLock);

    for (auto* listener : listeners)
        listener->bankCollectionChanged();
}

//==============================================================================
std::shared_ptr<SharedBanks> SharedBanks::getShared()
{
    // Lives until process exit but never keeps the collection alive.
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<SharedBanks> collection;
    };
    static Holder holder;

    const juce::SpinLock::ScopedLockType sl (holder.lock);

    if (auto live = holder.collection.lock())
        return live;

    auto made = std::make_shared<SharedBanks>();
    holder.collection = made;
    return made;
}

//==============================================================================
void SharedBanks::initialise (const juce::File& factory, const juce::File& user,
                              const juce::String& key, const juce::String& defaultBankName)
{
    const juce::ScopedLock sl (lock);

    if (! user.isDirectory())
        user.createDirectory();

    publicKey = key;
    rescan (factory, user);

    for (auto* bank : banks)
        if (bank->writable)
            return;

    juce::String ignored;
    createUserBank (defaultBankName, user, ignored);
}

void SharedBanks::rescan (const juce::File& factory, const juce::File& user)
{
    const juce::ScopedLock sl (lock);

    factoryFolder = factory;
    userFolder = user;
    banks.clear();
    scanFolder (factoryFolder, false);
    scanFolder (userFolder, true);
    notifyChanged();
}

void SharedBanks::refresh()
{
    const juce::ScopedLock sl (lock);

    if (factoryFolder.getFullPathName().isEmpty() && userFolder.getFullPathName().isEmpty())
        return;

    // The same list as a rescan, but a bank whose file is still the very
    // version it was read from is kept as it is (its read presets too):
    // only new and changed files are read.
    juce::OwnedArray<PresetBank> previous;
    previous.swapWith (banks);
    scanFolder (factoryFolder, false, &previous);
    scanFolder (userFolder, true, &previous);
    notifyChanged();
}

void SharedBanks::scanFolder (const juce::File& folder, bool isUserFolder)
{
    scanFolder (folder, isUserFolder, nullptr);
}

PresetBank* SharedBanks::takeUnchanged (juce::OwnedArray<PresetBank>& previous, const juce::File& file,
                                        bool isUserFolder, int& next)
{
    // Both lists are in the same order: the search starts after the last find.
    for (int n = 0; n < previous.size(); ++n)
    {
        const int i = (next + n) % previous.size();
        auto* bank = previous.getUnchecked (i);
        if (bank == nullptr || bank->file != file || ! bank->resourceFile.isCurrent())
            continue;

        // Kept only as the scan would find it: a factory bank whose signature
        // (if it has one) still verifies, or a user bank that is writable and
        // still may be written. A read-only user bank is read again: it may be
        // one whose file went bad after it was read.
        juce::String ignored;
        const bool same = isUserFolder ? bank->writable && platform::isWritableFile (file)
                                       : ! bank->writable && bank->resourceFile.verifySignature (publicKey, ignored, false);
        if (! same)
            continue;

        previous.set (i, nullptr, false);
        next = i + 1;
        return bank;
    }
    return nullptr;
}

void SharedBanks::scanFolder (const juce::File& folder, bool isUserFolder, juce::OwnedArray<PresetBank>* previous)
{
    const juce::ScopedLock sl (lock);

    if (! folder.isDirectory())
        return;

    // What writers killed while saving left in the user folder goes with
    // each scan (only files named as this product names its temporary
    // files); nothing else ever removes it.
    if (isUserFolder)
        removeStaleResourceWrites (folder);

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.orv");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    int next = 0;
    for (const auto& file : files)
    {
        if (previous != nullptr)
        {
            if (auto* kept = takeUnchanged (*previous, file, isUserFolder, next))
            {
                banks.add (kept);
                continue;
            }
        }

        auto bank = std::make_unique<PresetBank>();

        if (! bank->read (file, publicKey, ! isUserFolder))
            continue;

        bank->writable = isUserFolder && platform::isWritableFile (file);
        banks.add (std::move (bank));
    }
}

//==============================================================================
juce::var SharedBanks::getPresetVar (PresetBank& bank, int presetIndex)
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (presetIndex, bank.presets.size()))
        return {};

    if (presetIndex < bank.presetCache.size())
    {
        const auto& cached = bank.presetCache.getReference (presetIndex);
        if (! cached.isVoid() && cached.isObject())
            return cached;
    }

    const auto& preset = bank.presets.getReference (presetIndex);
    auto data = bank.resourceFile.readEntry (preset.entryName, publicKey);

    if (data.isEmpty() && bank.resourceFile.isLoaded() && ! bank.resourceFile.isCurrent())
        data = readFromChangedFile (bank, preset, publicKey);

    auto parsed = parseBankJson (data);

    if (! parsed.isObject())
        return {};

    if (presetIndex < bank.presetCache.size())
        bank.presetCache.set (presetIndex, parsed);
    else
        bank.presetCache.add (parsed);

    return parsed;
}

juce::var SharedBanks::getPresetParams (int bankIndex, int presetIndex)
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()))
        return {};

    const auto preset = getPresetVar (*banks.getUnchecked (bankIndex), presetIndex);

    if (auto* object = preset.getDynamicObject())
        if (object->hasProperty ("params"))
            return object->getProperty ("params");

    return {};
}

//==============================================================================
bool SharedBanks::reloadBank (PresetBank& bank)
{
    // A file made read-only since the scan stays so: the bank follows it.
    bank.writable = bank.writable && platform::isWritableFile (bank.file);

    return bank.read (bank.file, publicKey, false);
}

bool SharedBanks::refuseSave (PresetBank& bank, juce::String& error, const juce::String& unreadablePreset)
{
    // Named as the user now sees it: the reloaded name, if any.
    const auto reloaded = reloadBank (bank);
    const auto name = "Bank " + quotedBankName (bank);

    if (! reloaded)
    {
        bank.writable = false;
        error = name + (bank.file.existsAsFile() && ! platform::RegularFileInputStream (bank.file).openedOk()
                            ? " cannot be read from its file any more."
                            : " was removed or damaged on disk by another program.")
              + " Nothing was saved: the bank is now read-only.";
    }
    else if (! bank.writable)
    {
        error = name + " is read-only: its file cannot be written. Nothing was saved.";
    }
    else if (unreadablePreset.isNotEmpty())
    {
        error = name + " cannot be saved: its preset \"" + unreadablePreset
              + "\" cannot be read from the file. Nothing was saved.";
    }
    else
    {
        error = name + " was changed on disk by another program and has been reloaded."
                       " Nothing was saved: please try again.";
    }

    return false;
}

bool SharedBanks::saveBank (PresetBank& bank, juce::String& error)
{
    const juce::ScopedLock sl (lock);
    const auto saved = writeBank (bank, error);

    // Written or not: a refused save reads the bank back from its file.
    if (banks.contains (&bank))
        notifyChanged();

    return saved;
}

bool SharedBanks::writeBank (PresetBank& bank, juce::String& error)
{
    // Other processes replace bank files too. The check that the file is
    // still the one this bank was read from, the reading of its presets and
    // the replacement run under a lock that every writer takes, on the
    // folder where the file is replaced (the folder of the file a link leads
    // to, whichever link a writer came by); a bank that never came from its
    // file (an export, an import) has nothing to compare. A read-only file is
    // never replaced, even where the folder would allow it: one made
    // read-only since it was read has changed, one taken over by New Bank may
    // have been read-only from the start.
    const platform::FolderLock folderLock (platform::getReplacedFile (bank.file).getParentDirectory());

    if (bank.resourceFile.isLoaded() && (! bank.resourceFile.isCurrent() || ! platform::isWritableFile (bank.file)))
        return refuseSave (bank, error);

    // The meta entry first, as the file holds it; made before the presets'
    // entries, which keeps a save of a large bank clear of needless page
    // faults in the allocator.
    juce::Array<ResourceInput> entries { PresetBank::makeMetaInput (bank) };

    // A preset the file already holds as it is goes back in as that very
    // entry, byte for byte, under its new position's name: a save of a large
    // bank encodes and compresses only what changed. So does a preset that
    // cannot be decoded: a save never loses what a user had. Only a preset
    // whose entry the file lacks altogether is written as null.
    entries.ensureStorageAllocated (bank.presets.size() + 1);

    for (int i = 0; i < bank.presets.size(); ++i)
    {
        const auto& preset = bank.presets.getReference (i);
        ResourceInput copied;

        if (preset.storedUnchanged && bank.resourceFile.copyEntry (preset.entryName, makePresetEntryName (i, preset.entryName), copied))
        {
            entries.add (std::move (copied));
            continue;
        }

        const auto content = getPresetVar (bank, i);

        // Read from the file for this save (renamed or moved since): its
        // entry still names it as it was.
        if (auto* object = content.getDynamicObject(); object != nullptr && object->hasProperty ("name")
                                                       && object->getProperty ("name").toString() != preset.name)
            object->setProperty ("name", preset.name);

        if (content.isObject() || ! bank.resourceFile.hasEntry (preset.entryName))
        {
            entries.add (PresetBank::makePresetInput (i, content));
            continue;
        }

        if (! bank.resourceFile.copyEntry (preset.entryName, makePresetEntryName (i, preset.entryName), copied))
            return refuseSave (bank, error, bank.resourceFile.isCurrent() ? preset.name : juce::String());

        entries.add (std::move (copied));
    }

    // Named as the user sees the bank once it was read back.
    return writeBankFile (folderLock, bank, entries, [&bank] (const juce::String& limit)
                          { return "Bank " + quotedBankName (bank) + " cannot take this change: " + limit + " Nothing was saved."; },
                          error);
}

bool SharedBanks::writeBankFile (const platform::FolderLock& folderLock, PresetBank& bank,
                                 const juce::Array<ResourceInput>& entries, const LimitRefusal& refusal,
                                 juce::String& error)
{
    jassert (folderLock.isFor (platform::getReplacedFile (bank.file).getParentDirectory()));
    jassert (entries.size() == bank.presets.size() + 1 && entries.getReference (0).name == PresetBank::metaEntryName);
    juce::ignoreUnused (folderLock);

    if (beforeBankFileWritten)
        beforeBankFileWritten (bank);

    // Changed from outside since it was read, the presets' reading included
    // (a program that takes no lock): what could not be read is not written
    // as lost, nor the other program's change written over.
    const auto readFromFile = bank.resourceFile.isLoaded();

    if (readFromFile && ! bank.resourceFile.isCurrent())
        return refuseSave (bank, error);

    // A failed write leaves the file as it was, and the bank goes back to
    // it: memory never shows a change that is not on disk, and no later save
    // writes a change reported as failed. A file that can no longer be read
    // leaves the bank read-only, as a file changed from outside does.
    const auto goBackToFile = [&]
    {
        if (readFromFile && ! reloadBank (bank))
            bank.writable = false;
        return false;
    };

    // Nothing the reader would refuse is written: a bank saved is one the
    // next start lists whole.
    if (const auto passed = bank.findPassedLimit (entries); passed != BankLimits::Passed::none)
    {
        goBackToFile();
        error = refusal (BankLimits::describe (passed));
        return false;
    }

    // Written only over the version read: a program that replaces the file
    // from here to the move (a sync tool renaming its copy over it) keeps
    // its file, and the save is refused below.
    platform::FileStamp written;

    if (! writeResourceFile (bank.file, entries, error,
                             readFromFile ? bank.resourceFile.getReadVersion() : platform::FileStamp(), &written))
    {
        // Changed while its entries were copied or the file was written: as above.
        if (readFromFile && ! bank.resourceFile.isCurrent())
            return refuseSave (bank, error);

        return goBackToFile();
    }

    for (int i = 0; i < bank.presets.size(); ++i)
    {
        auto& preset = bank.presets.getReference (i);
        preset.entryName = entries.getReference (i + 1).name;
        preset.storedUnchanged = true;
    }

    // A program may put its own file in place the moment after the move (a
    // sync tool bringing its copy): the save stands, and the bank shows that
    // file, as a refresh would, never that file's entries under this save's
    // names.
    juce::String ignored;
    bank.resourceFile.open (bank.file, ignored);

    if (! bank.resourceFile.getReadVersion().isSameVersionAs (written) && ! reloadBank (bank))
        bank.writable = false;

    return true;
}

bool SharedBanks::checkWritable (int bankIndex, juce::String& error) const
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()))
    {
        error = "Bank index out of range.";
        return false;
    }

    if (banks.getUnchecked (bankIndex)->writable)
        return true;

    error = "Bank " + quotedBankName (*banks.getUnchecked (bankIndex)) + " is read-only.";
    return false;
}

//==============================================================================
int SharedBanks::findPreset (int bankIndex, const juce::String& name) const
{
    return firstPresetWhere (*this, bankIndex, [&] (const PresetItem& preset) { return preset.name == name; });
}

std::pair<int, int> SharedBanks::locatePreset (const juce::String& bankName, const juce::String& presetName) const
{
    const juce::ScopedLock sl (lock);

    for (int b = 0; b < banks.size(); ++b)
        if (banks.getUnchecked (b)->displayName == bankName)
            if (const auto p = findPreset (b, presetName); p >= 0)
                return { b, p };

    return { -1, -1 };
}

juce::String SharedBanks::getPresetName (int bankIndex, int presetIndex) const
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()))
        return {};

    const auto& presets = banks.getUnchecked (bankIndex)->presets;
    return juce::isPositiveAndBelow (presetIndex, presets.size()) ? presets.getReference (presetIndex).name : juce::String();
}

int SharedBanks::getNumPresets (int bankIndex) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (bankIndex, banks.size()) ? banks.getUnchecked (bankIndex)->presets.size() : 0;
}

bool SharedBanks::isBankWritable (int bankIndex) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (bankIndex, banks.size()) && banks.getUnchecked (bankIndex)->writable;
}

juce::String SharedBanks::getBankName (int bankIndex) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (bankIndex, banks.size()) ? banks.getUnchecked (bankIndex)->displayName : juce::String();
}

juce::StringArray SharedBanks::getFolderNames (int bankIndex) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (bankIndex, banks.size()) ? banks.getUnchecked (bankIndex)->folderNames : juce::StringArray();
}

int SharedBanks::findBankOfFile (const juce::File& file) const
{
    const juce::ScopedLock sl (lock);

    if (file == juce::File())
        return -1;

    for (int i = 0; i < banks.size(); ++i)
        if (banks.getUnchecked (i)->file == file)
            return i;

    // Another path (a link, "..") to a loaded bank's file.
    const auto stamp = platform::getFileStamp (file);

    for (int i = 0; i < banks.size(); ++i)
        if (stamp.isSameFileAs (platform::getFileStamp (banks.getUnchecked (i)->file)))
            return i;

    return -1;
}

juce::File SharedBanks::getBankFile (int bankIndex) const
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (bankIndex, banks.size()) ? banks.getUnchecked (bankIndex)->file : juce::File();
}

juce::uint64 SharedBanks::getPresetId (int bankIndex, int presetIndex) const
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()))
        return 0;

    const auto& presets = banks.getUnchecked (bankIndex)->presets;
    return juce::isPositiveAndBelow (presetIndex, presets.size()) ? presets.getReference (presetIndex).id : 0;
}

int SharedBanks::findPresetById (int bankIndex, juce::uint64 presetId) const
{
    return presetId == 0 ? -1
                         : firstPresetWhere (*this, bankIndex, [&] (const PresetItem& preset) { return preset.id == presetId; });
}

//==============================================================================
bool SharedBanks::isBankNameTaken (const juce::String& name, int excludedIndex) const
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < banks.size(); ++i)
        if (i != excludedIndex && banks.getUnchecked (i)->displayName == name)
            return true;

    return false;
}

juce::String SharedBanks::makeUniqueBankName (const juce::String& name, int excludedIndex) const
{
    const juce::ScopedLock sl (lock);
    return firstFreeName (name, [&] (const juce::String& n) { return ! isBankNameTaken (n, excludedIndex); });
}

bool SharedBanks::presetExists (int bankIndex, const juce::String& name) const
{
    return findPreset (bankIndex, name) >= 0;
}

bool SharedBanks::folderExists (int bankIndex, const juce::String& path) const
{
    const juce::ScopedLock sl (lock);

    if (! juce::isPositiveAndBelow (bankIndex, banks.size()) || path.isEmpty())
        return false;

    const auto& bank = *banks.getUnchecked (bankIndex);

    for (const auto& folder : bank.folderNames)
        if (folder == path || isInsideFolder (folder, path))
            return true;

    for (const auto& preset : bank.presets)
        if (isInsideFolder (preset.name, path))
            return true;

    return false;
}

juce::String SharedBanks::makeUniqueFolderName (int bankIndex, const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    return firstFreeName (path, [&] (const juce::String& p)
                          { return ! folderExists (bankIndex, p) && ! presetExists (bankIndex, p); });
}

juce::String SharedBanks::makeUniquePresetName (int bankIndex, const juce::String& name) const
{
    const juce::ScopedLock sl (lock);
    return firstFreeName (name, [&] (const juce::String& n) { return ! presetExists (bankIndex, n); });
}

//==============================================================================
juce::String SharedBanks::sanitiseBankFileName (const juce::String& name)
{
    return name.replaceCharacters (" /\\:*?\"<>|", "__________");
}

int SharedBanks::createUserBank (const juce::String& name, const juce::File& folder, juce::String& error)
{
    const juce::ScopedLock sl (lock);

    if (! folder.isDirectory() && folder.createDirectory().failed())
    {
        error = "Cannot create user presets folder: " + folder.getFullPathName();
        return -1;
    }

    auto fileName = sanitiseBankFileName (name);
    if (fileName.isEmpty())
        fileName = "UserBank";

    auto file = folder.getChildFile (platform::asFolderRelative (fileName + ".orv"));

    for (int i = 0; i < banks.size(); ++i)
        if (banks.getUnchecked (i)->file.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            return i;

    auto bank = std::make_unique<PresetBank>();
    juce::String openError;
    juce::var meta;
    {
        // From the look at the folder to the new file: a second host creating
        // the same bank at this moment waits here, and then takes this one's
        // file over instead of writing an empty bank over what it holds by
        // then.
        const platform::FolderLock folderLock (folder);

        if (file.exists() || file.isSymbolicLink())
        {
            meta = parseBankJson (bank->openFile (file, publicKey, false, openError));

            // What is there but not loaded is taken over only when it reads as
            // a bank. Anything else stays as it is and the new bank gets a
            // file of its own beside it: a bank whose meta entry cannot be read
            // still holds presets, which the new bank's first save would wipe,
            // and a file that cannot be read at all (no container, no regular
            // file, a link that leads nowhere) may be the user's all the same.
            if (! meta.isObject())
                file = platform::getUnusedChildFile (folder, platform::asFolderRelative (fileName), ".orv");
        }

        if (! file.exists())
        {
            PresetBank empty;
            empty.displayName = name;
            empty.file = file;

            if (! writeBankFile (folderLock, empty, { PresetBank::makeMetaInput (empty) },
                                 [] (const juce::String& limit) { return "The bank cannot be created: " + limit + " Nothing was saved."; },
                                 error))
                return -1;

            meta = parseBankJson (bank->openFile (file, publicKey, false, openError));
        }
    }

    if (! bank->resourceFile.isLoaded())
    {
        error = "Failed to load bank: " + openError;
        return -1;
    }

    if (! bank->takeMeta (meta, file))
    {
        bank->file = file;
        bank->displayName = name;
    }

    bank->writable = true;

    const auto uniqueName = makeUniqueBankName (bank->displayName, -1);
    const auto renamed = uniqueName != bank->displayName;
    bank->displayName = uniqueName;

    const auto index = banks.size();
    auto* added = banks.add (std::move (bank));

    if (renamed)
    {
        juce::String ignored;
        saveBank (*added, ignored);
    }

    notifyChanged();
    return index;
}
} // namespace orv

#pragma once
// A user's preset library on disk, written before the plug-in starts: `banks`
// user banks "User Bank <b>" of `presets` presets "Preset <n>" (numbered
// through all banks), in folders of ten or (`flat`) without folders, in a
// temporary XDG_DATA_HOME that the plug-in's instances read for as long as
// the library lives.
#include "support/BankFiles.h"
#include "support/ScopedEnvironment.h"

namespace onscreen
{
class ScreenLibrary
{
public:
    ScreenLibrary (int numBanks, int presetsPerBank, bool withoutFolders)
        : banks (numBanks), presets (presetsPerBank), flat (withoutFolders)
    {
        for (int b = 0; b < banks; ++b)
            writeBank (b, displayNameOf (b));
    }

    juce::File bankFile (int b) const
    {
        return bankfiles::userBankFolder().getChildFile ("bank" + juce::String (b).paddedLeft ('0', 3) + ".orv");
    }

    static juce::String displayNameOf (int b) { return "User Bank " + juce::String (b); }

    // Rewrites bank b's file (its presets as they were first written) under
    // another display name, as another program would.
    void writeBank (int b, const juce::String& displayName) const
    {
        juce::StringArray names, entries, folders;
        const auto numFolders = flat ? 0 : juce::jmax (1, presets / 10);
        for (int f = 0; f < numFolders; ++f)
            folders.add ("Folder " + juce::String (f));
        for (int p = 0; p < presets; ++p)
        {
            const auto leaf = "Preset " + juce::String (b * presets + p);
            names.add (flat ? leaf : folders[p * numFolders / presets] + "/" + leaf);
            entries.add (bankfiles::preset (names[p], juce::String (p % 12)));
        }
        bankfiles::write (bankFile (b), bankfiles::meta (displayName, names, folders), entries);
    }

    const int banks, presets;
    const bool flat;

private:
    TempFolder dataHomeFolder;
    ScopedDataHome dataHome { dataHomeFolder() };
};
} // namespace onscreen

#include "presets/ApvtsPresetHost.h"
#include "presets/PresetParams.h"
#include "platform/Platform.h"

namespace orv
{
const juce::Identifier ApvtsPresetHost::presetBankProperty ("presetBank");
const juce::Identifier ApvtsPresetHost::presetNameProperty ("presetName");
const juce::Identifier ApvtsPresetHost::presetDirtyProperty ("presetDirty");

namespace
{
    const juce::String defaultUserBankName ("My Presets");
}

ApvtsPresetHost::ApvtsPresetHost (juce::AudioProcessor& owner, const juce::String& name)
    : processor (owner),
      productName (name),
      publicKey (resourcePublicKey),
      banks (SharedBanks::getShared())
{
}

ApvtsPresetHost::~ApvtsPresetHost()
{
    processor.removeListener (this);
}

void ApvtsPresetHost::initialisePresets()
{
    current.setBanks (banks.get());

    {
        // Held across the scan so that an instance built at the same time on
        // another thread waits for a complete collection.
        const juce::ScopedLock sl (banks->lock);

        if (! banks->scanned)
        {
            banks->scanned = true;
            banks->initialise (getFactoryPresetsFolder(), getUserPresetsFolder(), publicKey, defaultUserBankName);
        }

        programs.rebuild (*banks);
    }

    processor.addListener (this);
}

juce::File ApvtsPresetHost::getUserPresetsFolder() const
{
    return platform::getLocalAppDataFolder().getChildFile ("HarlixMusic")
                                            .getChildFile (productName)
                                            .getChildFile ("Presets");
}

juce::File ApvtsPresetHost::getFactoryPresetsFolder()
{
    return platform::getBundleResourcesFolder().getChildFile ("Presets");
}

//==============================================================================
void ApvtsPresetHost::storePresetState (juce::ValueTree& state) const
{
    const auto& bankName = current.getBankName();
    const auto& presetName = current.getPresetName();

    if (bankName.isNotEmpty() && presetName.isNotEmpty())
    {
        state.setProperty (presetBankProperty, bankName, nullptr);
        state.setProperty (presetNameProperty, presetName, nullptr);
        state.setProperty (presetDirtyProperty, dirty.load(), nullptr);
    }
    else
    {
        // The live tree keeps the properties of the last restore; without
        // this, a state saved after the preset was cleared would bring that
        // old preset back.
        state.removeProperty (presetBankProperty, nullptr);
        state.removeProperty (presetNameProperty, nullptr);
        state.removeProperty (presetDirtyProperty, nullptr);
    }
}

void ApvtsPresetHost::restorePresetState (const juce::ValueTree& state)
{
    const auto presetName = state.getProperty (presetNameProperty).toString();
    const auto bankName = state.getProperty (presetBankProperty).toString();
    current.setByName (bankName, presetName);
    dirty.exchange ((bool) state.getProperty (presetDirtyProperty, false));
}

//==============================================================================
int ApvtsPresetHost::getNumHostPrograms() const
{
    return juce::jmax (1, programs.size());
}

int ApvtsPresetHost::getCurrentHostProgram()
{
    current.resolve();
    const int index = programs.indexOf (*banks, current.getBankIndex(), current.getPresetIndex());

    if (index >= 0)
        programs.setLastIndex (index);

    return programs.getLastIndex();
}

void ApvtsPresetHost::setCurrentHostProgram (int index)
{
    const auto* entry = programs.getEntry (index);

    if (entry == nullptr)
        return;

    const auto [bankIndex, presetIndex] = banks->locatePreset (entry->first, entry->second);

    if (bankIndex < 0 || presetIndex < 0)
        return;

    current.resolve();

    // Choosing the current program again keeps any edits made since.
    if (bankIndex == current.getBankIndex() && presetIndex == current.getPresetIndex())
        return;

    loadPreset (bankIndex, presetIndex);
}

juce::String ApvtsPresetHost::getHostProgramName (int index) const
{
    if (const auto* entry = programs.getEntry (index))
        return entry->first + " / " + entry->second;

    return {};
}

//==============================================================================
const juce::Array<juce::AudioProcessorParameter*>& ApvtsPresetHost::getParameters()
{
    return processor.getParameters();
}

bool ApvtsPresetHost::loadPreset (int bankIndex, int presetIndex)
{
    if (loading.load())
        return false;

    if (bankIndex < 0 || presetIndex < 0)
    {
        current.setByIndex (-1, -1);
        dirty.exchange (false);
        return true;
    }

    {
        const juce::ScopedLock sl (banks->lock);

        if (bankIndex >= banks->banks.size() || presetIndex >= banks->getNumPresets (bankIndex))
            return false;
    }

    const auto params = banks->getPresetParams (bankIndex, presetIndex);

    if (! params.isObject())
        return false;

    // A load that finds the flag already set (another thread got in between
    // the test above and here) is refused as well.
    if (loading.exchange (true))
        return false;

    applyPresetParams (params, processor.getParameters(),
                       [this] (const juce::String& id) { return isParameterExcluded (id); });

    current.setByIndex (bankIndex, presetIndex);
    dirty.exchange (false);
    loading.exchange (false);

    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    return true;
}

int ApvtsPresetHost::createDefaultUserBank (juce::String& error)
{
    return createUserBank (defaultUserBankName, error);
}

int ApvtsPresetHost::createUserBank (const juce::String& bankName, juce::String& error)
{
    return banks->createUserBank (bankName, getUserPresetsFolder(), error);
}

void ApvtsPresetHost::setCurrentPreset (int bankIndex, int presetIndex)
{
    if (bankIndex < 0 || presetIndex < 0)
        return;

    current.setByIndex (bankIndex, presetIndex);
    dirty.exchange (false);
}

void ApvtsPresetHost::setCurrentPresetByName (const juce::String& bankName, const juce::String& presetName)
{
    current.setByName (bankName, presetName);
}

int ApvtsPresetHost::getCurrentBankIndex()
{
    current.resolve();
    return current.getBankIndex();
}

int ApvtsPresetHost::getCurrentPresetIndex()
{
    current.resolve();
    return current.getPresetIndex();
}

//==============================================================================
void ApvtsPresetHost::audioProcessorParameterChanged (juce::AudioProcessor*, int, float)
{
    if (! loading.load())
        dirty.exchange (true);
}
}

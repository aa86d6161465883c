/*
 * Connects one processor's parameters to the process-wide bank collection. initialisePresets fills
 * the shared banks once, builds this instance's program list and starts listening. loadPreset then
 * applies a preset, records the values it left in presetValues and clears the modified flag. Each
 * parameter callback compares the new value with the recorded one to set dirty, while the loading
 * flag keeps a load's own changes from counting. The state hooks carry the current preset's names
 * and flag through the saved tree.
 */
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
    // Used both for the bank the first scan may create and by createDefaultUserBank.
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
    // The reference needs the collection before anything resolves names to indices.
    current.setBanks (banks.get());

    {
        // Held across the scan so that an instance built at the same time on
        // another thread waits for a complete collection.
        const juce::ScopedLock sl (banks->lock);

        // Only the first instance to take the lock scans; later ones find the flag set and reuse
        // what it found.
        if (! banks->scanned)
        {
            banks->scanned = true;
            banks->initialise (getFactoryPresetsFolder(), getUserPresetsFolder(), publicKey, defaultUserBankName);
        }

        // Rebuilt per instance while still under the lock, so the list matches the collection
        // exactly as the scan left it.
        programs.rebuild (*banks);
    }

    // Sized once to the parameter count, because atomics cannot be moved into a resized vector;
    // the parameters must already exist here.
    presetValues = std::vector<std::atomic<float>> ((size_t) processor.getParameters().size());
    rememberPresetValues();
    // Listening starts only after the values are recorded, so the first callback compares against
    // real preset values.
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
    const auto now = current.get();

    // A reference missing either name is saved as no preset at all.
    if (now.bankName.isNotEmpty() && now.presetName.isNotEmpty())
    {
        state.setProperty (presetBankProperty, now.bankName, nullptr);
        state.setProperty (presetNameProperty, now.presetName, nullptr);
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
    // Absent properties read as empty names, which leave the reference pointing at no preset.
    const auto presetName = state.getProperty (presetNameProperty).toString();
    const auto bankName = state.getProperty (presetBankProperty).toString();
    current.setByName (bankName, presetName);
    // Records the parameter values as they stand now, so the tree's parameters must already be in
    // place; otherwise later echoes would be compared against old values.
    rememberPresetValues();
    // A state without the flag reads as unmodified.
    dirty.exchange ((bool) state.getProperty (presetDirtyProperty, false));
}

//==============================================================================
int ApvtsPresetHost::getNumHostPrograms() const
{
    // Never reports zero programs, even when no bank lists a preset.
    return juce::jmax (1, programs.size());
}

int ApvtsPresetHost::getCurrentHostProgram()
{
    const auto now = current.resolve();
    const int index = programs.indexOf (*banks, now.bankIndex, now.presetIndex);

    // When the current preset is not in the list (cleared, say), the last index found is reported
    // again instead of -1.
    if (index >= 0)
        programs.setLastIndex (index);

    return programs.getLastIndex();
}

void ApvtsPresetHost::setCurrentHostProgram (int index)
{
    const auto* entry = programs.getEntry (index);

    if (entry == nullptr)
        return;

    // Found again by names, since the banks may have changed since the program list was built.
    const auto [bankIndex, presetIndex] = banks->locatePreset (entry->first, entry->second);

    if (bankIndex < 0 || presetIndex < 0)
        return;

    const auto now = current.resolve();

    // Choosing the current program again keeps any edits made since.
    if (bankIndex == now.bankIndex && presetIndex == now.presetIndex)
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
    // Refused while another load or a state restore holds the flag.
    if (loading.load())
        return false;

    // Negative indices clear the current preset and count as success; recording the values
    // restarts modification tracking from here.
    if (bankIndex < 0 || presetIndex < 0)
    {
        current.setByIndex (-1, -1);
        rememberPresetValues();
        dirty.exchange (false);
        return true;
    }

    {
        // Checked under the lock, since other instances share and may change the collection.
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

    // isParameterExcluded is always false here, so every parameter the preset names is applied.
    applyPresetParams (params, processor.getParameters(),
                       [this] (const juce::String& id) { return isParameterExcluded (id); });

    current.setByIndex (bankIndex, presetIndex);
    rememberPresetValues();
    dirty.exchange (false);
    // Cleared only after the values are recorded, so callbacks fired by the apply itself never
    // mark the preset modified.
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
    // Unlike loadPreset, negative indices are ignored, and nothing is applied: the current values
    // are taken as the preset's.
    if (bankIndex < 0 || presetIndex < 0)
        return;

    current.setByIndex (bankIndex, presetIndex);
    rememberPresetValues();
    dirty.exchange (false);
}

void ApvtsPresetHost::setCurrentPresetByName (const juce::String& bankName, const juce::String& presetName)
{
    // Only the reference moves; recorded values and the modified flag stay as they were.
    current.setByName (bankName, presetName);
}

void ApvtsPresetHost::followCurrentPreset (int bankIndex, int presetIndex)
{
    // Any indices are taken, negative ones too, and the flag and recorded values are kept.
    current.setByIndex (bankIndex, presetIndex);
}

int ApvtsPresetHost::getCurrentBankIndex()
{
    return current.resolve().bankIndex;
}

int ApvtsPresetHost::getCurrentPresetIndex()
{
    return current.resolve().presetIndex;
}

//==============================================================================
void ApvtsPresetHost::rememberPresetValues()
{
    const auto& parameters = processor.getParameters();

    // Bounded by both sizes, so a parameter list that grew after start-up is never indexed past
    // the vector.
    for (size_t i = 0; i < presetValues.size() && (int) i < parameters.size(); ++i)
        presetValues[i].store (parameters[(int) i]->getValue(), std::memory_order_relaxed);
}

bool ApvtsPresetHost::movesAwayFromPreset (int parameterIndex, float newValue) const
{
    // A host sends the values a load reported back to the plug-in before its
    // next block. A parameter's normalised value can differ from the one
    // reported by rounding (0..1 to its range and back), so the echo arrives
    // as a change; one within this distance of the preset's value is none.
    constexpr float echoTolerance = 1.0e-5f;

    // An index without a recorded value always counts as moving away.
    if (parameterIndex < 0 || (size_t) parameterIndex >= presetValues.size())
        return true;

    return std::abs (newValue - presetValues[(size_t) parameterIndex].load (std::memory_order_relaxed)) > echoTolerance;
}

void ApvtsPresetHost::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    if (! loading.load() && movesAwayFromPreset (parameterIndex, newValue))
        dirty.exchange (true);
}
}

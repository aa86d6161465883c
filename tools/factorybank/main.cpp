// Writes the factory banks from their JSON source:
//     orvi_factorybank <factory-presets.json> <output folder>
// Each bank of the source becomes one bank file, written like any user bank
// (compressed, unsigned). Every preset holds every parameter, as a preset
// saved in the plug-in does: the values the source names, the others at their
// defaults. Unknown parameter IDs and values outside a range are errors, so a
// typo in the source fails the build instead of shipping a wrong preset.
#include "engine/OrviProcessor.h"
#include "presets/SharedBanks.h"
#include <iostream>

namespace
{
    // Only a home for the parameters, so that their IDs, order, ranges and
    // defaults come from the processor's own layout.
    struct ParameterSet : juce::AudioProcessor
    {
        // Building the state from the processor's layout registers its parameters with this
        // processor, so getParameters() lists them with the plug-in's IDs, order, ranges and
        // defaults; no undo manager is needed.
        ParameterSet() : state (*this, nullptr, "OrviState", OrviProcessor::createParameterLayout()) {}

        // These overrides only satisfy AudioProcessor; nothing is ever played, edited or saved
        // through this object.
        const juce::String getName() const override                      { return "Orvi"; }
        void prepareToPlay (double, int) override                         {}
        void releaseResources() override                                  {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override                      { return 0.0; }
        bool acceptsMidi() const override                                 { return false; }
        bool producesMidi() const override                                { return false; }
        juce::AudioProcessorEditor* createEditor() override               { return nullptr; }
        bool hasEditor() const override                                   { return false; }
        int getNumPrograms() override                                     { return 1; }
        int getCurrentProgram() override                                  { return 0; }
        void setCurrentProgram (int) override                             {}
        const juce::String getProgramName (int) override                  { return {}; }
        void changeProgramName (int, const juce::String&) override        {}
        void getStateInformation (juce::MemoryBlock&) override            {}
        void setStateInformation (const void*, int) override              {}

        juce::AudioProcessorValueTreeState state;
    };

    // Every error, whichever function finds it, is thrown as this and caught in main, which prints
    // it and exits with 1.
    struct Failure { juce::String message; };

    // Builds one preset's params object: one entry per ranged parameter, taken from the source or
    // else its default, snapped to the range and written as a string. Throws on non-numbers,
    // out-of-range values and IDs that no parameter has.
    juce::var makePresetParams (const juce::String& presetName, const juce::var& source,
                                const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        juce::StringArray known;
        auto* params = new juce::DynamicObject();
        // The var holds the DynamicObject by reference count, so it owns params from here on.
        juce::var result (params);

        for (auto* parameter : parameters)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            // Skipped parameters are not added to known either, so a source naming one is rejected
            // as unknown.
            if (ranged == nullptr)
                continue;

            const auto id = ranged->getParameterID();
            const auto& range = ranged->getNormalisableRange();
            known.add (id);

            float value = ranged->convertFrom0to1 (ranged->getDefaultValue());

            if (source.hasProperty (id))
            {
                const auto& given = source[juce::Identifier (id)];
                // JSON strings, booleans, arrays and null are refused; only numbers pass.
                if (! (given.isDouble() || given.isInt() || given.isInt64()))
                    throw Failure { presetName + ": " + id + " is not a number" };

                value = (float) (double) given;
                // Checked before snapping: with a range of 0 .. 1, a given 1.5 fails here instead
                // of being clamped to 1.
                if (value < range.start || value > range.end)
                    throw Failure { presetName + ": " + id + " = " + given.toString() + " is outside "
                                    + juce::String (range.start) + " .. " + juce::String (range.end) };
            }

            // snapToLegalValue rounds to the range's interval, so with an interval of 1 a given
            // 3.4 is stored as 3.
            params->setProperty (id, juce::String ((double) range.snapToLegalValue (value)));
        }

        // Runs after the loop because known is complete only then; when params is missing or not
        // an object nothing is checked and every value is its default.
        if (auto* given = source.getDynamicObject())
            for (const auto& property : given->getProperties())
                if (! known.contains (property.name.toString()))
                    throw Failure { presetName + ": unknown parameter " + property.name.toString() };

        // Every preset carries these two keys with the same values, whatever the source says.
        params->setProperty ("__FX_CHAIN__", juce::String());
        params->setProperty ("__FORMAT_VERSION__", "1");
        return result;
    }

    void writeBank (const juce::var& source, const juce::File& folder,
                    const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        const auto fileName = source["file"].toString();
        // A name with a slash or backslash could place the file outside folder, so only plain
        // names ending in .orv pass.
        if (! fileName.endsWith (".orv") || fileName.containsAnyOf ("/\\"))
            throw Failure { "bank file name must be a plain name ending in .orv: " + fileName };

        PresetBank bank;
        bank.displayName = source["name"].toString();
        bank.file = folder.getChildFile (fileName);
        bank.writable = true;

        // Without a presets array the bank is still written, with no presets.
        if (const auto* presets = source["presets"].getArray())
        {
            for (const auto& preset : *presets)
            {
                const auto name = preset["name"].toString();
                if (name.isEmpty())
                    throw Failure { bank.displayName + ": a preset has no name" };

                auto* entry = new juce::DynamicObject();
                entry->setProperty ("name", name);
                entry->setProperty ("params", makePresetParams (name, preset["params"], parameters));
                // presets gets the name and presetCache the full entry, added together so both
                // arrays stay index-aligned.
                bank.presets.add ({ name, {} });
                bank.presetCache.add (juce::var (entry));
            }
        }

        orv::SharedBanks writer;
        juce::String error;
        // saveBank leaves its own failure text in error, which becomes the message main prints.
        if (! writer.saveBank (bank, error))
            throw Failure { error };

        std::cout << "  " << bank.file.getFullPathName() << ": " << bank.presets.size() << " presets\n";
    }
}

int main (int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 for any Failure, 0 when every bank was written.
    if (argc != 3)
    {
        std::cerr << "usage: orvi_factorybank <factory-presets.json> <output folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    // Relative arguments are taken from the working directory; absolute ones are used as given.
    const juce::File sourceFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    try
    {
        juce::var source;
        const auto parsed = juce::JSON::parse (sourceFile.loadFileAsString(), source);
        if (parsed.failed())
            throw Failure { sourceFile.getFullPathName() + ": " + parsed.getErrorMessage() };

        const auto* banks = source["banks"].getArray();
        if (banks == nullptr)
            throw Failure { sourceFile.getFullPathName() + ": no \"banks\" array" };

        // Deleting every existing .orv file before writing means a bank dropped from the source
        // disappears; a Failure midway leaves the folder with only the banks written so far.
        if (! folder.createDirectory())
            throw Failure { "cannot create " + folder.getFullPathName() };

        // The folder holds exactly the banks of the source.
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.orv"))
            old.deleteFile();

        // One parameter set serves every bank, so all presets list the same parameters in the same
        // order.
        ParameterSet parameterSet;
        for (const auto& bank : *banks)
            writeBank (bank, folder, parameterSet.getParameters());
    }
    catch (const Failure& failure)
    {
        std::cerr << "orvi_factorybank: " << failure.message << "\n";
        return 1;
    }

    return 0;
}

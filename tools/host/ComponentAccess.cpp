/*
 * Reaches the VST3 component behind a JUCE-hosted plug-in through JUCE's extensions visitor and
 * asks it about its interfaces. Each successful queryInterface yields a counted reference that is
 * released before returning, so the component's reference count ends as it began. Instances that
 * are not VST3 give false or -1.
 */
#include "ComponentAccess.h"
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

namespace orv::host
{
    namespace
    {
        Steinberg::Vst::IComponent* getComponent (juce::AudioPluginInstance& plugin)
        {
            // Only the VST3 callback is overridden, so for any other plug-in format component
            // stays null.
            struct Visitor : juce::ExtensionsVisitor
            {
                void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
                Steinberg::Vst::IComponent* component = nullptr;
            } visitor;

            plugin.getExtensions (visitor);
            return visitor.component;
        }
    }

    bool componentAnswersTo (juce::AudioPluginInstance& plugin, const std::array<juce::uint32, 4>& iidWords)
    {
        auto* component = getComponent (plugin);

        if (component == nullptr)
            return false;

        const Steinberg::TUID iid = INLINE_UID (iidWords[0], iidWords[1], iidWords[2], iidWords[3]);
        Steinberg::FUnknown* answer = nullptr;

        if (component->queryInterface (iid, (void**) &answer) != Steinberg::kResultOk || answer == nullptr)
            return false;

        // queryInterface added a reference to the answer; only its existence matters here, so it
        // is dropped at once.
        answer->release();
        return true;
    }

    int queryProcessorLatency (juce::AudioPluginInstance& plugin)
    {
        auto* component = getComponent (plugin);
        Steinberg::Vst::IAudioProcessor* processor = nullptr;

        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IAudioProcessor_iid, (void**) &processor) != Steinberg::kResultOk
            || processor == nullptr)
            return -1;

        const auto latency = (int) processor->getLatencySamples();
        processor->release();
        return latency;
    }
}

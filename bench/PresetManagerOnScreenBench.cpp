// The preset manager's tree rebuilt with its window on screen, in a private X
// server (Xvfb): the product's own work for one user action from the call to
// the painted picture sent to the server. Unlike the off-screen rebuild
// benchmarks, the rows' components live in a real window, so their making,
// moving and deleting costs what it does for a user. The framework's own
// pacing (when it gets round to painting, when the server shows the picture)
// is not part of it.
//
// The library: the factory bank plus 100 user bank files of 100 presets in 10
// folders each, scanned at start-up as a host would.
//
// Run on its own (--benchmark_filter=OnScreen): the X server must be running
// before anything in the process first asks the framework for the desktop.
#include <benchmark/benchmark.h>
#include "browser/PresetManagerWindow.h"
#include "browser/PresetTreeItems.h"
#include "engine/OrviProcessor.h"
#include "EditedLibrary.h"
#include "support/XvfbServer.h"
#include <chrono>

// The framework's message-loop step (declared in its Linux messaging code).
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
// The presets' values: "ls_gain" alone.
juce::var onScreenParams()
{
    auto* params = new juce::DynamicObject();
    params->setProperty ("ls_gain", "1.5");
    return juce::var (params);
}

std::unique_ptr<PresetBank> makeBankFile (const juce::File& file, const juce::String& displayName, int first,
                                          const juce::String& leafPrefix)
{
    return editbench::makeUserBank (file, displayName, first, leafPrefix, onScreenParams());
}

struct OnScreenLibrary
{
    OnScreenLibrary()
    {
        bankFile (0).getParentDirectory().createDirectory();
        orv::SharedBanks writer;
        juce::String error;
        for (int b = 0; b < 100; ++b)
            if (! writer.saveBank (*makeBankFile (bankFile (b), "User Bank " + juce::String (b), b * 100, "Preset "), error))
                throw std::runtime_error (error.toStdString());

        processor = std::make_unique<OrviProcessor>();
        window = std::make_unique<PresetManagerWindow> (*processor);
        window->setVisible (true);
        settle (500);
    }

    ~OnScreenLibrary()
    {
        window.reset();
        processor.reset();
    }

    juce::File bankFile (int b) const
    {
        return folders.dataHome.getChildFile ("HarlixMusic/Orvi/Presets/bank" + juce::String (b).paddedLeft ('0', 3) + ".orv");
    }

    PresetManagerComponent& manager() { return *window->content; }

    bool isOnScreen() const
    {
        return window->getPeer() != nullptr && window->getPeer()->getNativeHandle() != nullptr;
    }

    // Lets the window do what it has queued (paints included) for a while.
    static void settle (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    // The action, then every message it left behind (the tree's deferred
    // layout among them), then the paint of what it changed.
    template <typename Action>
    double timeOnScreen (Action&& action)
    {
        settle (20);
        const auto start = std::chrono::steady_clock::now();
        action();
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
        window->getPeer()->performAnyPendingRepaintsNow();
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void setSearch (const juce::String& text)
    {
        manager().searchBox.setText (text, false);
        manager().rebuildTree();
    }

    BundleFolders folders;
    std::unique_ptr<OrviProcessor> processor;
    std::unique_ptr<PresetManagerWindow> window;
};

// One window for all the benchmarks of a run: the library takes seconds to write.
OnScreenLibrary* library (benchmark::State& state)
{
    if (! XvfbServer::forThisProcess().isRunning())
    {
        state.SkipWithError ("No Xvfb");
        return nullptr;
    }
    static OnScreenLibrary shared;
    if (! shared.isOnScreen())
    {
        state.SkipWithError ("The window is not on an X display: run with --benchmark_filter=OnScreen");
        return nullptr;
    }
    return &shared;
}

// Each iteration: the search text `from` set untimed, then `to` typed, timed.
void typeIntoSearch (benchmark::State& state, const char* from, const char* to)
{
    auto* lib = library (state);
    if (lib == nullptr)
        return;

    for (auto _ : state)
    {
        lib->setSearch (from);
        state.SetIterationTime (lib->timeOnScreen ([&] { lib->setSearch (to); }));
    }
    state.counters["rows"] = lib->manager().tree.getNumRowsInTree();
    lib->setSearch ({});
}

// "p" matches every preset: the whole tree, all open, from the top.
void BM_OnScreenTypeFirstLetter (benchmark::State& state) { typeIntoSearch (state, "", "p"); }
BENCHMARK (BM_OnScreenTypeFirstLetter)->UseManualTime()->Unit (benchmark::kMillisecond);

// "preset 4" (1,111 presets of 12 banks) becomes "preset 42" (111 of 3).
void BM_OnScreenTypeNarrowingLetter (benchmark::State& state) { typeIntoSearch (state, "preset 4", "preset 42"); }
BENCHMARK (BM_OnScreenTypeNarrowingLetter)->UseManualTime()->Unit (benchmark::kMillisecond);

// Escape: "preset 42" cleared, the whole tree back with its restored state.
void BM_OnScreenEscapeClearsSearch (benchmark::State& state) { typeIntoSearch (state, "preset 42", ""); }
BENCHMARK (BM_OnScreenEscapeClearsSearch)->UseManualTime()->Unit (benchmark::kMillisecond);

// A rebuild with nothing changed, as every showing of the window does, with
// a preset selected and the view scrolled half way down.
void BM_OnScreenRebuildUnchanged (benchmark::State& state)
{
    auto* lib = library (state);
    if (lib == nullptr)
        return;

    lib->setSearch ({});
    lib->manager().selectPreset (50, "Folder 5/Preset 5050");
    for (auto _ : state)
        state.SetIterationTime (lib->timeOnScreen ([&] { lib->manager().rebuildTree(); }));
}
BENCHMARK (BM_OnScreenRebuildUnchanged)->UseManualTime()->Unit (benchmark::kMillisecond);

// F5 after another program changed one bank file (its presets renamed).
void BM_OnScreenF5OneBankChanged (benchmark::State& state)
{
    auto* lib = library (state);
    if (lib == nullptr)
        return;

    lib->setSearch ({});
    orv::SharedBanks writer;
    juce::String error;
    int n = 0;
    for (auto _ : state)
    {
        const auto changed = makeBankFile (lib->bankFile (50), "User Bank 50", 5000, "Changed " + juce::String (n++) + " ");
        if (! writer.saveBank (*changed, error))
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
        state.SetIterationTime (lib->timeOnScreen ([&]
        {
            lib->manager().keyPressed (juce::KeyPress (juce::KeyPress::F5Key));
        }));
    }
}
BENCHMARK (BM_OnScreenF5OneBankChanged)->UseManualTime()->Unit (benchmark::kMillisecond);

// Rename: the name applied, the 100-preset bank written and synced, the tree
// rebuilt and the renamed preset selected.
void BM_OnScreenRenamePreset (benchmark::State& state)
{
    auto* lib = library (state);
    if (lib == nullptr)
        return;

    lib->setSearch ({});
    lib->processor->getBanks().refresh();
    lib->manager().rebuildTree();
    const int bank = 51;
    juce::String name = "Folder 0/" + lib->processor->getBanks().getPresetName (bank, 0).fromLastOccurrenceOf ("/", false, false);
    int n = 0;
    for (auto _ : state)
    {
        auto* item = lib->manager().selectPreset (bank, name);
        if (item == nullptr)
        {
            state.SkipWithError ("preset not found");
            break;
        }
        const auto leaf = "Renamed " + juce::String (n++);
        state.SetIterationTime (lib->timeOnScreen ([&] { lib->manager().applyRename (item, leaf); }));
        name = "Folder 0/" + leaf;
    }
}
BENCHMARK (BM_OnScreenRenamePreset)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

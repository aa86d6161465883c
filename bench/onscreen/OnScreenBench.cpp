// The preset manager of the built bundle as a user sees it: the bundle loaded
// through JUCE's VST3 hosting (tools/host), its editor and manager in a
// private Xvfb server, real keys and clicks sent through XTest, and the
// manager's pixels read about every millisecond from the moment of the event
// until the final picture has stayed for a while. Each repetition is one
// trial; the reported time is event to final picture (manual time), with
// the median and the 90th percentile over the repetitions.
//
//   build/bench/onscreen/orvi_screen_bench [--benchmark_filter=...]
//
// The machine is usually shared: the load average at the start of each trial
// is reported beside it ("load1").
#include "PresetManagerSession.h"
#include "ScreenLibrary.h"
#include "ScreenSampler.h"
#include "StallWatch.h"
#include <benchmark/benchmark.h>
#include <atomic>
#include <cmath>
#include <iostream>
#include <set>
#include <thread>

namespace juce
{
// The framework's own message-loop step. runDispatchLoopUntil() sleeps a
// millisecond whenever nothing is pending; a DAW's loop instead sleeps in
// poll until one of its descriptors is readable, which this step does.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using onscreen::ScreenSampler;
using orv::e2e::PresetManagerSession;

namespace
{
constexpr int trialsPerCase = 25;
// The big bank's file takes seconds to write again (F5's case rewrites it
// before each trial): fewer trials.
constexpr int bigBankTrialsPerCase = 9;
constexpr double keyDownMs = 15.0, buttonDownMs = 40.0;

double loadAverage()
{
    return juce::File ("/proc/loadavg").loadFileAsString().upToFirstOccurrenceOf (" ", false, false).getDoubleValue();
}

// Runs `work` on a thread of its own while this thread, the host's message
// thread, runs the host's message loop as a DAW does.
template <typename Work>
auto whileHostRuns (Work&& work) -> decltype (work())
{
    std::atomic<bool> done { false };
    decltype (work()) result {};
    std::thread worker ([&]
    {
        result = work();
        done = true;
        juce::MessageManager::callAsync ([] {});   // wakes the loop
    });
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (false);
    worker.join();
    return result;
}

ScreenSampler& sampler()
{
    static ScreenSampler instance;
    return instance;
}

std::vector<ScreenSampler::Step> keystroke (const juce::String& key)
{
    return { { 0.0, [key] (ScreenSampler& s) { s.key (key, true); } },
             { keyDownMs, [key] (ScreenSampler& s) { s.key (key, false); } } };
}

// A click of the left button where the pointer is; the release is its
// second step.
std::vector<ScreenSampler::Step> buttonClick()
{
    return { { 0.0, [] (ScreenSampler& s) { s.button (1, true); } },
             { buttonDownMs, [] (ScreenSampler& s) { s.button (1, false); } } };
}

// One library on disk, one instance of the bundle with its editor open and
// the preset manager showing.
struct Screen
{
    Screen (int banks, int presets, bool flat) : library (banks, presets, flat)
    {
        if (! session.isReady())
            error = session.getError();
        else if (session.openPresetManager() == 0)
            error = "The preset manager did not open";
        else
        {
            const auto origin = session.hands->getScreenBounds (session.managerWindow).getPosition();
            searchArea = { origin.x + 6, origin.y + 6, 548, 24 };
            treeArea = { origin.x + 6, origin.y + PresetManagerSession::treeTop, 548, 482 };
            // The preset selector's text and everywhere its menus open: below
            // it, and its sub-menus to the right (or left when they do not fit).
            const auto selector = session.inEditor (PresetManagerSession::presetSelectorText);
            menuArea = juce::Rectangle<int>::leftTopRightBottom (selector.x - 200, 0, 1600, 1200);
        }
    }

    // Waits until the watched pixels have stopped changing.
    void settle (juce::Rectangle<int> area)
    {
        sampler().watch (area);
        whileHostRuns ([] { return sampler().waitUntilStill (150.0); });
    }

    void search (const juce::String& text)
    {
        session.hands->click (session.searchBox());
        session.hands->pressKey ("Escape");
        session.hands->typeText (text);
        settle (treeArea);
    }

    // The tree at its top with the first bank selected (keys go to the tree).
    void treeAtTop()
    {
        search ({});
        session.hands->click (session.treeRow (0));
        session.hands->pressKey ("Home");
        settle (treeArea);
    }

    // A trial may wait long for its first change: a big bank's file is
    // written before its tree changes.
    ScreenSampler::Trial measure (juce::Rectangle<int> area, const std::vector<ScreenSampler::Step>& steps,
                                  size_t eventStep = 0, double settleMs = 300.0)
    {
        sampler().watch (area);
        return whileHostRuns ([&] { return sampler().measure (steps, eventStep, settleMs, 30000.0); });
    }

    // A point of the manager's content, on the screen.
    juce::Point<int> inManager (juce::Point<int> local) { return session.inManager (local); }

    // The preset menu opened at the selector, the first user bank (below the
    // factory bank) highlighted and, with `levels`, opened and entered that
    // many levels down through the last entry of each; settled.
    void openMenuAtFirstUserBank (int levels)
    {
        auto& hands = *session.hands;
        hands.click (session.inEditor (PresetManagerSession::presetSelectorText));
        hands.pressKey ("Down");
        hands.pressKey ("Down");
        if (levels > 0)
        {
            hands.pressKey ("Right");
            for (int level = 1; level < levels; ++level)
            {
                hands.pressKey ("Up");
                hands.pressKey ("Right");
            }
        }
        settle (menuArea);
    }

    void closeMenu()
    {
        session.hands->pressKey ("Escape");
        settle (menuArea);
    }

    // The menus below a bank's sub-menu down to its presets: the folders of a
    // library with folders, else the ranges the menu lists a bank's presets
    // in (50 entries a level, as the menu shows them).
    int levelsAbovePresets() const
    {
        if (! library.flat)
            return 1;
        int levels = 0;
        for (juce::int64 range = 50; range < library.presets; range *= 50)
            ++levels;
        return levels;
    }

    onscreen::ScreenLibrary library;
    PresetManagerSession session;
    juce::Rectangle<int> searchArea, treeArea, menuArea;
    juce::String error;
    bool bankChanged = false, presetRenamed = false;
    int saved = 0;   // presets saved so far, each under a new name
    int chosen = 0;  // presets chosen from the menu so far
};

// Where the path field is in the manager's 560 x 600 content.
constexpr juce::Point<int> pathEditorCentre { 265, 534 };

std::unique_ptr<Screen> current;

Screen* screenFor (benchmark::State& state, int banks, int presets, bool flat)
{
    if (! sampler().isOpen())
    {
        state.SkipWithError (sampler().getError().toRawUTF8());
        return nullptr;
    }
    if (current == nullptr || current->library.banks != banks || current->library.presets != presets
        || current->library.flat != flat)
    {
        current.reset();
        current = std::make_unique<Screen> (banks, presets, flat);
    }
    if (current->error.isNotEmpty())
    {
        state.SkipWithError (current->error.toRawUTF8());
        return nullptr;
    }
    return current.get();
}

enum class Action { typeFirstLetter, typeNextLetter, escape, refresh, rename, firstOpen, save, deletePreset, drop,
                    menuShow, menuOpen, menuChoose, menuEscape };

// Rows of the unfiltered tree at its top: the factory bank takes rows 0 to
// 16 (its first preset on row 1), then "User Bank 0" (row 17), its "Folder 0"
// and that folder's presets, or its presets at once in a library without
// folders.
constexpr int firstFactoryPresetRow = 1, firstUserBankRow = 17;

int firstUserPresetRow (const Screen& screen)
{
    return screen.library.flat ? firstUserBankRow + 1 : firstUserBankRow + 2;
}

// A gesture of the left button from one point to another, the pointer moved
// in steps as a hand moves it; the release is its last step.
std::vector<ScreenSampler::Step> dragGesture (juce::Point<int> from, juce::Point<int> to)
{
    std::vector<ScreenSampler::Step> steps;
    steps.push_back ({ 0.0, [from] (ScreenSampler& s) { s.moveTo (from); } });
    steps.push_back ({ 20.0, [] (ScreenSampler& s) { s.button (1, true); } });
    constexpr int moves = 12;
    for (int i = 1; i <= moves; ++i)
    {
        const auto at = from + (to - from) * i / moves;
        steps.push_back ({ 40.0 + 25.0 * i, [at] (ScreenSampler& s) { s.moveTo (at); } });
    }
    steps.push_back ({ 40.0 + 25.0 * moves + 150.0, [] (ScreenSampler& s) { s.button (1, false); } });
    return steps;
}

ScreenSampler::Trial run (Screen& screen, Action action)
{
    auto& hands = *screen.session.hands;
    const auto presetRow = firstUserPresetRow (screen);
    switch (action)
    {
        case Action::typeFirstLetter:
            screen.search ({});
            return screen.measure (screen.treeArea, keystroke ("p"));

        case Action::typeNextLetter:
            screen.search ("preset 4");
            return screen.measure (screen.treeArea, keystroke ("2"));

        case Action::escape:
            screen.search ("preset 42");
            return screen.measure (screen.treeArea, keystroke ("Escape"));

        case Action::refresh:
        {
            // Another program renames the first user bank (its row shows).
            screen.treeAtTop();
            screen.bankChanged = ! screen.bankChanged;
            screen.library.writeBank (0, onscreen::ScreenLibrary::displayNameOf (0) + (screen.bankChanged ? " changed" : ""));
            return screen.measure (screen.treeArea, keystroke ("F5"));
        }

        case Action::rename:
        {
            screen.treeAtTop();
            hands.click (screen.session.treeRow (presetRow));
            hands.pressKey ("F2");
            screen.presetRenamed = ! screen.presetRenamed;
            hands.typeText (screen.presetRenamed ? "Preset 0 r" : "Preset 0");
            screen.settle (screen.treeArea);
            return screen.measure (screen.treeArea, keystroke ("Return"));
        }

        case Action::firstOpen:
        {
            // A new editor: its preset bar has not made a manager window yet.
            auto& session = screen.session;
            session.openEditor ({ 0, 0 });
            hands.moveTo (session.inEditor (PresetManagerSession::presetManagerButton));
            screen.settle (screen.treeArea);
            auto trial = screen.measure (screen.treeArea, buttonClick(), 1);
            session.waitForPresetManager();
            return trial;
        }

        case Action::save:
        {
            // A new preset, saved into the selected user bank: it is added
            // at the bank's end, selected and scrolled to.
            screen.treeAtTop();
            hands.click (screen.session.treeRow (firstUserBankRow));
            hands.click (screen.inManager (pathEditorCentre));
            hands.pressKey ("a", { "Control_L" });
            hands.typeText ("Saved " + juce::String (++screen.saved));
            screen.settle (screen.treeArea);
            return screen.measure (screen.treeArea, keystroke ("Return"));
        }

        case Action::deletePreset:
        {
            // The first user preset, deleted with the Delete key; the time
            // runs from the confirming Return in the box.
            screen.treeAtTop();
            hands.click (screen.session.treeRow (presetRow));
            hands.pressKey ("Delete");
            hands.waitUntil ([&] { const auto box = hands.findWindow ("Delete Preset"); return box != 0 && hands.isShowing (box); });
            screen.settle (screen.treeArea);
            return screen.measure (screen.treeArea, keystroke ("Return"));
        }

        case Action::drop:
        {
            // The first factory preset dropped on the first user bank's row:
            // copied to the bank's end, selected and scrolled to. The time
            // runs from the button's release.
            screen.treeAtTop();
            const auto steps = dragGesture (screen.session.treeRow (firstFactoryPresetRow),
                                            screen.session.treeRow (firstUserBankRow));
            return screen.measure (screen.treeArea, steps, steps.size() - 1);
        }

        case Action::menuShow:
        {
            // A click on the selector's text shows the menu of all banks.
            hands.moveTo (screen.session.inEditor (PresetManagerSession::presetSelectorText));
            screen.settle (screen.menuArea);
            auto trial = screen.measure (screen.menuArea, buttonClick(), 1);
            screen.closeMenu();
            return trial;
        }

        case Action::menuOpen:
        {
            // Right on the first user bank opens its sub-menu.
            screen.openMenuAtFirstUserBank (0);
            auto trial = screen.measure (screen.menuArea, keystroke ("Right"));
            screen.closeMenu();
            return trial;
        }

        case Action::menuChoose:
        {
            // Down to the bank's last presets, and Return on the last or the
            // one before it in turn, so that the selector's label changes:
            // the menu closes and the preset loads.
            screen.openMenuAtFirstUserBank (1 + screen.levelsAbovePresets());
            const auto ups = 1 + ++screen.chosen % 2;
            for (int i = 0; i < ups; ++i)
                hands.pressKey ("Up");
            screen.settle (screen.menuArea);
            return screen.measure (screen.menuArea, keystroke ("Return"));
        }

        case Action::menuEscape:
            screen.openMenuAtFirstUserBank (1 + screen.levelsAbovePresets());
            return screen.measure (screen.menuArea, keystroke ("Escape"));
    }
    return {};
}

// ORVI_SCREEN_TRACE=<folder> prints every trial's pictures (time, hash) to
// stderr and leaves the last final picture in <folder>/final.png.
void trace (const ScreenSampler::Trial& trial)
{
    static const auto folder = juce::SystemStats::getEnvironmentVariable ("ORVI_SCREEN_TRACE", {});
    if (folder.isEmpty())
        return;
    const auto file = juce::File (folder).getChildFile ("final.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (sampler().lastPicture(), out);
    std::cerr << "before " << std::hex << (trial.before & 0xffff) << std::dec << ":";
    for (const auto& [ms, hash] : trial.changes)
        std::cerr << " " << juce::String (ms, 1) << "ms=" << std::hex << (hash & 0xffff) << std::dec;
    std::cerr << "\n";
}

const char* describe (const ScreenSampler::Trial& trial)
{
    trace (trial);
    if (! trial.changed())
        return "the picture did not change";
    if (! trial.settled)
        return "the picture did not settle";
    return nullptr;
}

// One trial per repetition: event to final picture. "stalled" (its mean over
// the repetitions) is the share of trials during which the machine held the
// message thread or the X server up (StallWatch).
void latency (benchmark::State& state, Action action, int banks, int presets, bool flat)
{
    auto* screen = screenFor (state, banks, presets, flat);
    if (screen == nullptr)
        return;

    const auto load = loadAverage();
    for (auto _ : state)
    {
        onscreen::StallWatch stalls (XvfbServer::forThisProcess().getPid());
        const auto trial = run (*screen, action);
        if (auto* problem = describe (trial))
        {
            state.SkipWithError (problem);
            break;
        }
        state.SetIterationTime (trial.msToFinal() / 1000.0);
        state.counters["intermediate"] = trial.intermediatePictures();
        state.counters["stalled"] = stalls.stalledDuring (trial.eventAt, trial.eventAt + trial.msToFinal()) ? 1.0 : 0.0;
    }
    state.counters["load1"] = load;
}

// Rebuilds of the tree on screen (F5 with a bank changed, rename, Escape and a
// first letter, in turn): how many showed a picture between the one before
// and the final one.
void halfLaidOutFrames (benchmark::State& state, int banks, int presets, int rebuilds)
{
    auto* screen = screenFor (state, banks, presets, false);
    if (screen == nullptr)
        return;

    const Action actions[] = { Action::refresh, Action::rename, Action::escape, Action::typeFirstLetter };
    const auto load = loadAverage();
    for (auto _ : state)
    {
        int withIntermediate = 0, pictures = 0, failed = 0;
        std::vector<double> times;
        for (int i = 0; i < rebuilds; ++i)
        {
            const auto trial = run (*screen, actions[i % 4]);
            if (describe (trial) != nullptr)
            {
                ++failed;
                continue;
            }
            times.push_back (trial.msToFinal());
            pictures += trial.intermediatePictures();
            withIntermediate += trial.intermediatePictures() > 0 ? 1 : 0;
        }
        std::sort (times.begin(), times.end());
        state.SetIterationTime (times.empty() ? 0.0 : times[times.size() / 2] / 1000.0);
        state.counters["rebuilds"] = rebuilds;
        state.counters["half_laid_out"] = withIntermediate;
        state.counters["intermediate_pictures"] = pictures;
        state.counters["failed"] = failed;
    }
    state.counters["load1"] = load;
}

// With ORVI_SCREEN_TRACE set, each key answered after more than 50 ms, the
// pictures shown meanwhile (the expected ones by key number) and whether the
// machine stalled then.
void traceLateKeys (const std::vector<ScreenSampler::Keystroke>& keys, const std::vector<uint64_t>& expected,
                    const ScreenSampler::Typing& typing, const onscreen::StallWatch& stalls)
{
    if (juce::SystemStats::getEnvironmentVariable ("ORVI_SCREEN_TRACE", {}).isEmpty())
        return;
    const auto name = [&] (uint64_t hash)
    {
        const auto at = std::find (expected.begin(), expected.begin() + 10, hash);
        return at == expected.begin() + 10 ? juce::String::toHexString ((juce::int64) (hash & 0xffff)) : "#" + juce::String (at - expected.begin());
    };
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto pressed = typing.pressedAt[i], after = typing.answeredAfter[i];
        if (after >= 0.0 && after <= 50.0)
            continue;
        std::cerr << "key " << i << " (" << keys[i].key << ", #" << i % 10 << ") answered after " << juce::String (after, 1)
                  << " ms" << (stalls.stalledDuring (pressed, pressed + std::max (after, 0.0)) ? " (machine stalled)" : "") << "; pictures:";
        for (const auto& [ms, hash] : typing.pictures)
            if (ms >= pressed - 200.0 && ms <= pressed + std::max (after, 0.0) + 200.0)
                std::cerr << " " << juce::String (ms - pressed, 1) << "=" << name (hash);
        std::cerr << "\n";
    }
}

// Typing into the search box ("preset 42", Escape, over and over) at a
// typist's uneven pace: for each keystroke, the time until the search box
// shows its text. A key is late when that takes more than a 60 Hz frame;
// late keys during which the machine held the message thread up (StallWatch)
// are counted apart.
void lateKeys (benchmark::State& state, int banks, int presets, int numKeys)
{
    auto* screen = screenFor (state, banks, presets, false);
    if (screen == nullptr)
        return;

    const juce::StringArray cycle { "p", "r", "e", "s", "e", "t", "space", "4", "2", "Escape" };
    const auto load = loadAverage();
    for (auto _ : state)
    {
        // The search box's picture after each key of the cycle, caret shown:
        // settled well before the caret's first blink (380 ms after a key).
        screen->search ({});
        std::vector<uint64_t> pictures;
        for (const auto& key : cycle)
        {
            const auto trial = screen->measure (screen->searchArea, keystroke (key), 0, 100.0);
            pictures.push_back (trial.finalPicture());
        }
        if (std::set<uint64_t> (pictures.begin(), pictures.end()).size() != pictures.size())
        {
            state.SkipWithError ("the search box showed the same picture for two different texts");
            break;
        }

        juce::Random random (24);
        std::vector<ScreenSampler::Keystroke> keys;
        std::vector<uint64_t> expected;
        double at = 0.0;
        for (int i = 0; i < numKeys; ++i)
        {
            keys.push_back ({ at, cycle[i % cycle.size()] });
            expected.push_back (pictures[(size_t) (i % cycle.size())]);
            at += 20.0 + 160.0 * random.nextDouble();
        }
        sampler().watch (screen->searchArea);
        onscreen::StallWatch stalls (XvfbServer::forThisProcess().getPid());
        const auto typing = whileHostRuns ([&] { return sampler().measureResponses (keys, expected, 3); });
        traceLateKeys (keys, expected, typing, stalls);

        const auto frame = 1000.0 / 60.0;
        int late = 0, lateInStall = 0, over50 = 0, unanswered = 0;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            const auto after = typing.answeredAfter[i];
            unanswered += after < 0.0 ? 1 : 0;
            over50 += after < 0.0 || after > 50.0 ? 1 : 0;
            if (after < 0.0 || after > frame)
            {
                ++late;
                if (after >= 0.0 && stalls.stalledDuring (typing.pressedAt[i], typing.pressedAt[i] + after))
                    ++lateInStall;
            }
        }
        auto sorted = typing.answeredAfter;
        std::sort (sorted.begin(), sorted.end());
        state.counters["keys"] = numKeys;
        state.counters["late"] = late;
        state.counters["late_in_stall"] = lateInStall;
        state.counters["over_50ms"] = over50;
        state.counters["unanswered"] = unanswered;
        state.counters["stalls"] = (double) stalls.getNumStalls();
        state.counters["max_ms"] = sorted.back();
        state.counters["p90_ms"] = sorted[sorted.size() * 9 / 10];
        state.SetIterationTime (sorted[sorted.size() / 2] / 1000.0);
    }
    state.counters["load1"] = load;
}

double percentile90 (const std::vector<double>& values)
{
    auto sorted = values;
    std::sort (sorted.begin(), sorted.end());
    return sorted.empty() ? 0.0 : sorted[(size_t) std::ceil (0.9 * (double) sorted.size()) - 1];
}

void registerBenchmarks()
{
    const std::pair<const char*, Action> cases[] = {
        { "TypeFirstLetter", Action::typeFirstLetter },   // "p" into an empty search
        { "TypeNextLetter", Action::typeNextLetter },     // "preset 4" -> "preset 42"
        { "EscapeClearsSearch", Action::escape },         // from "preset 42"
        { "RefreshOneBankChanged", Action::refresh },     // F5
        { "RenameReturn", Action::rename },               // Return in the rename editor
        { "FirstOpen", Action::firstOpen },               // click on "P" of a new editor
        { "Save", Action::save },                         // Return in the path field: a new preset
        { "DeletePreset", Action::deletePreset },         // Return in the box confirming Delete
        { "Drop", Action::drop },                         // a factory preset dropped on a user bank
        { "MenuShow", Action::menuShow },                 // a click on the preset selector's text
        { "MenuOpen", Action::menuOpen },                 // Right on the first user bank in the preset menu
        { "MenuChoose", Action::menuChoose },             // Return on one of that bank's last presets
        { "MenuEscape", Action::menuEscape },             // Escape with the menu open down to them
    };

    // Grouped by library, so that each is written and loaded once. The last
    // is one big bank without folders, of ORVI_SCREEN_BIG_BANK presets
    // (100000 unless set).
    const auto bigBank = juce::SystemStats::getEnvironmentVariable ("ORVI_SCREEN_BIG_BANK", "100000").getIntValue();
    struct Library { int banks, presets; bool flat; };
    for (const auto [banks, presets, flat] : { Library { 100, 100, false }, Library { 10, 10, false }, Library { 1, bigBank, true } })
    {
        const auto size = "/" + std::to_string (banks) + "x" + std::to_string (presets);
        for (const auto& [name, action] : cases)
            benchmark::RegisterBenchmark (("OnScreen/" + std::string (name) + size).c_str(), latency, action, banks, presets, flat)
                ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)->Repetitions (flat ? bigBankTrialsPerCase : trialsPerCase)
                ->ReportAggregatesOnly (true)->ComputeStatistics ("p90", percentile90);
        if (flat)
            continue;
        benchmark::RegisterBenchmark (("OnScreen/LateKeys" + size).c_str(), lateKeys, banks, presets, 1000)
            ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
        benchmark::RegisterBenchmark (("OnScreen/HalfLaidOutFrames" + size).c_str(), halfLaidOutFrames, banks, presets, 100)
            ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
    }
}
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    auto& server = XvfbServer::forThisProcess();
    if (! server.isRunning())
    {
        std::cerr << server.getError() << "\n";
        return 1;
    }

    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        registerBenchmarks();
        benchmark::AddCustomContext ("display", server.getDisplayName().toStdString());
        benchmark::RunSpecifiedBenchmarks();
        current.reset();
    }
    benchmark::Shutdown();
    return 0;
}

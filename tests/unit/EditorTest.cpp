/*
 * Tests the skin-driven editor: finding the skin file, loading its images and typeface into shared
 * orv globals, placing knobs, the power button and custom widgets, drawing knob and button frames
 * from their strips, tinting band knobs, and the error panel shown when loading fails. The
 * EditorTest fixture checks that the built bundle carries its skin and installs a ScopedModuleFile
 * for the bundle module, which the skin search resolves against. TearDown then requires the shared
 * skin user count to be back at zero, so every editor a test creates must be destroyed first.
 * Small LayoutEditor subclasses cover the framework's corner cases, and pixel checks compare
 * stored ARGB values exactly.
 */
#include <gtest/gtest.h>
#include "ViewTestSupport.h"
#include "editor/EQCurveDisplay.h"
#include "editor/LevelMeter.h"
#include "editor/OrviEditor.h"
#include "editor/TintCache.h"
#include "engine/OrviProcessor.h"
#include "presets/ResourceFile.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include <optional>

namespace
{
    // ORVI_TEST_BUNDLE_DIR comes from the build; the module path is what the skin search is
    // pointed at.
    const juce::File bundleModule = juce::File (ORVI_TEST_BUNDLE_DIR).getChildFile ("Contents/x86_64-linux/Orvi.so");

    juce::Image snapshot (juce::Component& c)
    {
        // Scale 1 keeps the image's size equal to the component's, so pixels line up with strip
        // frames.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // Stored (premultiplied) pixel values, compared exactly.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Images of different sizes never match.
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        // Both are converted to ARGB first, so an RGB image and an ARGB image with equal pixels
        // compare equal.
        const auto ca = a.convertedToFormat (juce::Image::ARGB), cb = b.convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData da (ca, juce::Image::BitmapData::readOnly), db (cb, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < da.height; ++y)
            for (int x = 0; x < da.width; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (da.getPixelPointer (x, y))->getNativeARGB()
                    != reinterpret_cast<const juce::PixelARGB*> (db.getPixelPointer (x, y))->getNativeARGB())
                    return false;
        return true;
    }

    // Frames are stacked vertically: frame n starts at y = n · frameHeight, e.g. frame 24 of a 48
    // px strip at y = 1152.
    juce::Image frameOf (const juce::Image& strip, const orv::SkinImage& geometry, int frame)
    {
        return strip.getClippedImage ({ 0, frame * geometry.frameHeight, geometry.width, geometry.frameHeight });
    }

    juce::RangedAudioParameter& parameter (OrviProcessor& p, const char* id)
    {
        // Matches paramID exactly; a missing ID throws with the ID as message, so a test errors
        // out rather than using a null reference.
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                if (ranged->paramID == id)
                    return *ranged;
        throw std::runtime_error (id);
    }

    class EditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The built skin sits in Resources next to the module's folder; without it every
            // editor-based test stops here.
            ASSERT_TRUE (bundleModule.getParentDirectory().getSiblingFile ("Resources").getChildFile ("GUI.orv").existsAsFile())
                << "the build draws the skin into the bundle";
            // Constructed only after the check passes, which is why the member is an optional.
            module.emplace (bundleModule);
        }

        void TearDown() override
        {
            // The module file goes first, then the count shows every editor of the test released
            // the shared skin.
            module.reset();
            EXPECT_EQ (orv::skinUserCount, 0);
        }

        std::optional<ScopedModuleFile> module;
        OrviProcessor processor;
    };
}

TEST (EditorSkinFile, TakesTheFirstCandidateThatExistsAsAFile)
{
    const TempFolder tempDir;
    const auto root = tempDir();
    const auto moduleFolder = root.getChildFile ("Orvi.vst3/Contents/x86_64-linux");
    ASSERT_TRUE (moduleFolder.createDirectory());
    const ScopedModuleFile module (moduleFolder.getChildFile ("Orvi.so"));

    const auto first = root.getChildFile ("Orvi.vst3/Contents/Resources/GUI.orv");
    const auto second = moduleFolder.getChildFile ("Resources/GUI.orv");
    const auto third = moduleFolder.getChildFile ("GUI.orv");

    // With no candidate present, the first path is still returned.
    EXPECT_EQ (orv::findSkinFile(), first) << "nothing there: the first place";

    // A directory of that name is skipped, so the third candidate, a real file, wins.
    ASSERT_TRUE (first.createDirectory());   // a folder of that name does not count
    ASSERT_TRUE (third.replaceWithText ("x"));
    EXPECT_EQ (orv::findSkinFile(), third);

    // Once the second exists it beats the third.
    ASSERT_TRUE (second.create().wasOk());
    EXPECT_EQ (orv::findSkinFile(), second);

    // The directory is replaced by a file, and the first candidate takes precedence again.
    ASSERT_TRUE (first.deleteRecursively() && first.create().wasOk());
    EXPECT_EQ (orv::findSkinFile(), first);
}

TEST (EditorSkinFile, FontWithoutSkinTypefaceIsTheDefaultFont)
{
    // Before any editor loads a skin there is no typeface, so the font is the default sans-serif
    // at the requested height, not bold.
    ASSERT_EQ (orv::skinTypeface, nullptr);
    const auto font = orv::getSkinFont (17.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE (font.isBold());
}

TEST_F (EditorTest, TakesTheSizeOfOnePanelFrameAndPlacesEveryControl)
{
    OrviEditor editor (processor);
    ASSERT_TRUE (editor.isSkinLoaded()) << editor.getErrorText();
    // Seven strips, indexed by OrviEditor's image constants.
    ASSERT_EQ (orv::skinImages.size(), 7u);

    const auto& panel = orv::skinImages[OrviEditor::panelImage];
    EXPECT_EQ (editor.getWidth(), panel.width);
    EXPECT_EQ (editor.getHeight(), panel.frameHeight);
    // Every position of the layout and of the custom widgets lies on the panel.
    EXPECT_GE (editor.getWidth(), 948);
    EXPECT_GE (editor.getHeight(), 314);

    // Frame counts per image index; each strip's height must be exactly frames × frameHeight.
    const int frames[] = { 1, 48, 48, 2, 1, 2, 2 };
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_TRUE (orv::skinImages[i].image.isValid()) << i;
        EXPECT_EQ (orv::skinImages[i].numFrames, frames[i]) << i;
        EXPECT_EQ (orv::skinImages[i].image.getHeight(), frames[i] * orv::skinImages[i].frameHeight) << i;
    }
    EXPECT_EQ (orv::skinImages[OrviEditor::bigKnobImage].width, 48);
    EXPECT_EQ (orv::skinImages[OrviEditor::smallKnobImage].width, 32);
    EXPECT_NE (orv::skinTypeface, nullptr);

    // Slot 0 holds no slider; the knobs table keeps an empty entry there so slot numbers index it
    // directly.
    EXPECT_EQ (editor.getSlider (0), nullptr);
    const juce::Rectangle<int> knobs[] = {
        {}, { 58, 118, 48, 48 }, { 58, 200, 32, 32 }, { 58, 265, 32, 32 }, { 140, 118, 48, 48 }, { 140, 200, 32, 32 },
        { 140, 265, 32, 32 }, { 222, 118, 48, 48 }, { 222, 200, 32, 32 }, { 222, 265, 32, 32 }, { 304, 118, 48, 48 },
        { 304, 200, 32, 32 }, { 304, 265, 32, 32 }, { 900, 266, 48, 48 },
    };
    for (int slot = 1; slot <= 13; ++slot)
    {
        ASSERT_NE (editor.getSlider (slot), nullptr);
        EXPECT_EQ (editor.getSlider (slot)->getBounds(), knobs[slot]) << slot;
        EXPECT_TRUE (editor.getSlider (slot)->isVisible());
        EXPECT_EQ (editor.getSlider (slot)->getParentComponent(), &editor);
    }
    // A slider's parameter link is stored in its properties under paramPropertyId.
    EXPECT_EQ (editor.getSlider (13)->getProperties()[orv::paramPropertyId].toString(), "output_gain");

    auto* power = editor.getButton (0);
    ASSERT_NE (power, nullptr);
    const auto& powerStrip = orv::skinImages[OrviEditor::powerButtonImage];
    // The button is sized to one frame of its strip.
    EXPECT_EQ (power->getBounds(), juce::Rectangle<int> (900, 96, powerStrip.width, powerStrip.frameHeight));
    EXPECT_EQ (power->getProperties()[orv::paramPropertyId].toString(), "bypass");

    // Custom widgets are looked up by slot; slot 1 must be the EQ curve and slot 2 the meter, at
    // fixed bounds.
    EXPECT_EQ (editor.getCustomWidgetName (0), "preset_select");
    EXPECT_EQ (editor.getCustomWidgetName (1), "eq_curve");
    EXPECT_EQ (editor.getCustomWidgetName (2), "level_meter");
    ASSERT_NE (dynamic_cast<EQCurveDisplay*> (editor.getCustomWidget (1)), nullptr);
    EXPECT_EQ (editor.getCustomWidget (1)->getBounds(), juce::Rectangle<int> (358, 78, 486, 220));
    ASSERT_NE (dynamic_cast<LevelMeter*> (editor.getCustomWidget (2)), nullptr);
    EXPECT_EQ (editor.getCustomWidget (2)->getBounds(), juce::Rectangle<int> (872, 120, 56, 100));
}

TEST_F (EditorTest, KnobShowsTheFrameOfItsValue)
{
    // Position times (frames - 1), rounded: 0.5 on 48 frames gives 23.5.
    EXPECT_EQ (WidgetLookAndFeel::frameForPosition (48, 0.0f), 0);
    EXPECT_EQ (WidgetLookAndFeel::frameForPosition (48, 0.5f), 24);   // 23.5 to the even neighbour
    EXPECT_EQ (WidgetLookAndFeel::frameForPosition (48, 1.0f), 47);
    // A single-frame strip always shows frame 0.
    EXPECT_EQ (WidgetLookAndFeel::frameForPosition (1, 0.7f), 0);

    OrviEditor editor (processor);
    ASSERT_TRUE (editor.isSkinLoaded());

    struct Knob { int slot; const char* id; };
    for (const auto knob : { Knob { 13, "output_gain" }, Knob { 2, "ls_gain" } })
    {
        auto* widget = editor.getSlider (knob.slot);
        const auto& strip = orv::skinImages[(size_t) widget->imageIndex];
        // Band knobs draw their tinted strip, output gain the plain one.
        const auto& source = widget->tinted.isValid() ? widget->tinted : strip.image;

        for (const auto& [value, frame] : std::initializer_list<std::pair<float, int>> { { 0.0f, 0 }, { 0.5f, 24 }, { 1.0f, 47 } })
        {
            parameter (processor, knob.id).setValueNotifyingHost (value);
            const auto shot = snapshot (*widget);
            // Each snapshot must equal the expected frame and differ from a neighbouring one, 46
            // for frame 47, so a constant image cannot pass.
            EXPECT_TRUE (samePixels (shot, frameOf (source, strip, frame))) << knob.id << " at " << value;
            EXPECT_FALSE (samePixels (shot, frameOf (source, strip, frame == 47 ? 46 : frame + 1))) << knob.id;
        }
    }
}

TEST_F (EditorTest, PowerButtonFramesFollowBypass)
{
    OrviEditor editor (processor);
    auto* power = editor.getButton (0);
    ASSERT_NE (power, nullptr);
    const auto& strip = orv::skinImages[OrviEditor::powerButtonImage];
    auto& bypass = parameter (processor, "bypass");

    // Bypass off shows frame 1 and bypass on shows frame 0.
    bypass.setValueNotifyingHost (0.0f);
    EXPECT_FALSE (power->getToggleState());
    EXPECT_TRUE (samePixels (snapshot (*power), frameOf (strip.image, strip, 1)));

    bypass.setValueNotifyingHost (1.0f);
    EXPECT_TRUE (power->getToggleState());
    EXPECT_TRUE (samePixels (snapshot (*power), frameOf (strip.image, strip, 0)));

    // A click on the button reaches the parameter.
    power->setToggleState (false, juce::sendNotificationSync);
    EXPECT_LT (bypass.getValue(), 0.5f);
}

TEST_F (EditorTest, PowerButtonClicksCountOnlyInsideTheCentredSquare)
{
    OrviEditor editor (processor);
    auto* power = editor.getButton (0);
    const auto& strip = orv::skinImages[OrviEditor::powerButtonImage];
    // An 18 px square centred in one frame; integer division rounds the offsets down.
    const int left = (strip.width - 18) / 2, top = (strip.frameHeight - 18) / 2;

    EXPECT_EQ (power->hitRight - power->hitLeft, 18);
    EXPECT_EQ (power->hitLeft, left);
    EXPECT_EQ (power->hitTop, top);
    // As tested, points on the left and top edges miss while left + 1 through left + 17 hit, so 17
    // px in each direction count.
    EXPECT_FALSE (power->hitTest (left, top + 5));
    EXPECT_TRUE (power->hitTest (left + 1, top + 5));
    EXPECT_FALSE (power->hitTest (left + 5, top));
    EXPECT_TRUE (power->hitTest (left + 17, top + 17));
    EXPECT_FALSE (power->hitTest (left + 18, top + 17));
}

TEST_F (EditorTest, BandKnobsDrawTintedStripsWhileGreysAndAlphaStay)
{
    OrviEditor editor (processor);
    ASSERT_TRUE (editor.isSkinLoaded());

    // Two strips, four band tints: eight shared tinted strips.
    EXPECT_EQ (orv::tintCache().size(), 8u);
    for (int slot = 1; slot <= 12; ++slot)
        EXPECT_TRUE (editor.getSlider (slot)->tinted.isValid()) << slot;
    EXPECT_FALSE (editor.getSlider (13)->tinted.isValid()) << "output gain is drawn from the plain strip";

    // One band shares one tinted image per strip; bands differ.
    EXPECT_EQ (editor.getSlider (2)->tinted.getPixelData(), editor.getSlider (3)->tinted.getPixelData());
    EXPECT_NE (editor.getSlider (2)->tinted.getPixelData(), editor.getSlider (5)->tinted.getPixelData());
    EXPECT_NE (editor.getSlider (1)->tinted.getPixelData(), editor.getSlider (2)->tinted.getPixelData());

    // The four big knobs, one per band.
    for (int slot : { 1, 4, 7, 10 })
    {
        // Converted to ARGB so its pixels read in the same layout as the tinted strip.
        const auto plain = orv::skinImages[OrviEditor::bigKnobImage].image.convertedToFormat (juce::Image::ARGB);
        const auto tinted = editor.getSlider (slot)->tinted;
        ASSERT_EQ (tinted.getBounds(), plain.getBounds());
        EXPECT_FALSE (samePixels (plain, tinted)) << slot;

        int greys = 0, coloured = 0;
        const juce::Image::BitmapData dp (plain, juce::Image::BitmapData::readOnly), dt (tinted, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < dp.height; ++y)
            for (int x = 0; x < dp.width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (dp.getPixelPointer (x, y));
                const auto* t = reinterpret_cast<const juce::PixelARGB*> (dt.getPixelPointer (x, y));
                // Alpha is kept at every pixel, grey pixels are copied exactly, and more than 1000
                // coloured pixels must change.
                ASSERT_EQ (p->getAlpha(), t->getAlpha());
                if (p->getRed() == p->getGreen() && p->getGreen() == p->getBlue())
                {
                    ++greys;
                    ASSERT_EQ (p->getNativeARGB(), t->getNativeARGB()) << slot << " at " << x << "," << y;
                }
                else if (p->getNativeARGB() != t->getNativeARGB())
                {
                    ++coloured;
                }
            }
        EXPECT_GT (greys, 1000);
        EXPECT_GT (coloured, 1000);
    }

    // The knob draws its tinted strip.
    parameter (processor, "b1_freq").setValueNotifyingHost (1.0f);
    auto* widget = editor.getSlider (4);
    EXPECT_TRUE (samePixels (snapshot (*widget), frameOf (widget->tinted, orv::skinImages[OrviEditor::bigKnobImage], 47)));
}

TEST_F (EditorTest, SetTintWithIdentityOrBadImageDropsTheTint)
{
    OrviEditor editor (processor);
    auto* widget = editor.getSlider (1);
    ASSERT_TRUE (widget->tinted.isValid());
    const auto cached = orv::tintCache().size();
    const auto* bandPixels = widget->tinted.getPixelData();

    // A full hue turn with scales within 0.004 of 1 counts as no tint and drops the tinted strip.
    widget->setTint (360.0f, 1.004f, 0.996f);
    EXPECT_FALSE (widget->tinted.isValid());

    // These values reproduce slot 1's band tint, so the cached strip is reused and the cache does
    // not grow.
    widget->setTint (-8.0f, 1.1f, 1.15f);
    EXPECT_TRUE (widget->tinted.isValid());
    EXPECT_EQ (widget->tinted.getPixelData(), bandPixels);
    EXPECT_EQ (orv::tintCache().size(), cached) << "the same tint is computed once";

    // Index 7 is past the seven strips, so the tint is dropped; the index is restored for the
    // drawing and teardown that follow.
    widget->imageIndex = 7;
    widget->setTint (90.0f, 1.0f, 1.0f);
    EXPECT_FALSE (widget->tinted.isValid());
    widget->imageIndex = OrviEditor::bigKnobImage;
}

TEST_F (EditorTest, DimmedKnobIsDrawnAtLowOpacity)
{
    OrviEditor editor (processor);
    auto* widget = editor.getSlider (13);
    const auto opaque = snapshot (*widget);
    widget->getProperties().set (orv::dimPropertyId, true);
    const auto dimmed = snapshot (*widget);

    int checked = 0;
    for (int y = 0; y < opaque.getHeight(); ++y)
        for (int x = 0; x < opaque.getWidth(); ++x)
            if (opaque.getPixelAt (x, y).getAlpha() == 255)
            {
                // Opaque pixels drop to alpha 82 of 255, about 32 %, within 2.
                EXPECT_NEAR (dimmed.getPixelAt (x, y).getAlpha(), 82, 2);
                ++checked;
            }
    EXPECT_GT (checked, 100);

    widget->getProperties().set (orv::dimPropertyId, false);
    // Clearing the property restores the exact original pixels.
    EXPECT_TRUE (samePixels (snapshot (*widget), opaque));
}

TEST_F (EditorTest, MissingSkinShowsTheErrorPanelAndTheNextEditorRetries)
{
    const TempFolder tempDir;
    // The module sits in an empty bundle, so no skin candidate exists.
    const auto moduleFolder = tempDir().getChildFile ("Orvi.vst3/Contents/x86_64-linux");
    ASSERT_TRUE (moduleFolder.createDirectory());
    const ScopedModuleFile tempModule (moduleFolder.getChildFile ("Orvi.so"));
    const auto expectedPath = tempDir().getChildFile ("Orvi.vst3/Contents/Resources/GUI.orv");

    {
        OrviEditor failed (processor);
        EXPECT_FALSE (failed.isSkinLoaded());
        // The failed editor takes a fixed 600 × 120 size, has no child components and leaves the
        // shared globals empty.
        EXPECT_EQ (failed.getWidth(), 600);
        EXPECT_EQ (failed.getHeight(), 120);
        EXPECT_EQ (failed.getErrorText(), "Resource file not found:\n" + expectedPath.getFullPathName());
        EXPECT_EQ (failed.getNumChildComponents(), 0);
        EXPECT_EQ (orv::skinUserCount, 0);
        EXPECT_TRUE (orv::skinImages.empty());

        const auto shot = snapshot (failed);
        // Both corners show the panel's fill; the white and pink counts check that the title and
        // message rows hold text.
        EXPECT_EQ (shot.getPixelAt (4, 4).getARGB(), 0xff1a0000u);
        EXPECT_EQ (shot.getPixelAt (590, 110).getARGB(), 0xff1a0000u);
        int white = 0, pink = 0;
        for (int y = 16; y < 52; ++y)
            for (int x = 16; x < 300; ++x)
                white += shot.getPixelAt (x, y).getARGB() == 0xffffffffu;
        for (int y = 60; y < 104; ++y)
            for (int x = 16; x < 584; ++x)
                pink += shot.getPixelAt (x, y).getARGB() == 0xffff8080u;
        EXPECT_GT (white, 10) << "title";
        EXPECT_GT (pink, 10) << "reader's message";

        // A skin file that is there but not a container: the reader's reason.
        ASSERT_TRUE (expectedPath.getParentDirectory().createDirectory());
        ASSERT_TRUE (expectedPath.replaceWithText ("not a container"));
        OrviEditor alsoFailed (processor);
        EXPECT_FALSE (alsoFailed.isSkinLoaded());
        EXPECT_EQ (alsoFailed.getErrorText(), "Not a valid .orv resource file:\n" + expectedPath.getFullPathName());

        // The next editor finds the skin and loads it; the failed ones stay as they are.
        const ScopedModuleFile bundle (bundleModule);
        OrviEditor loaded (processor);
        EXPECT_TRUE (loaded.isSkinLoaded());
        EXPECT_EQ (orv::skinUserCount, 1);
        // A failed editor does not retry: it keeps its error state and size.
        EXPECT_FALSE (failed.isSkinLoaded());
        EXPECT_EQ (failed.getWidth(), 600);
    }
}

TEST_F (EditorTest, EditorsShareOneLoadedSkinUntilTheLastCloses)
{
    // The first editor loads the skin; later ones only raise the user count.
    auto first = std::make_unique<OrviEditor> (processor);
    ASSERT_EQ (orv::skinUserCount, 1);
    const auto firstPanel = orv::skinImages[0].image;   // held, so a reload cannot reuse its memory
    const auto* tintPixels = first->getSlider (1)->tinted.getPixelData();

    OrviProcessor otherInstance;
    // A second processor's editor reuses the loaded images and the cached tints, with no new load.
    auto second = std::make_unique<OrviEditor> (otherInstance);
    EXPECT_EQ (orv::skinUserCount, 2);
    EXPECT_EQ (orv::skinImages[0].image.getPixelData(), firstPanel.getPixelData()) << "the second editor loads nothing";
    EXPECT_EQ (second->getSlider (1)->tinted.getPixelData(), tintPixels);
    EXPECT_EQ (second->getBounds(), first->getBounds());
    EXPECT_NE (second->getSlider (13), nullptr);

    const auto before = snapshot (*second);
    first.reset();
    EXPECT_EQ (orv::skinUserCount, 1);
    ASSERT_EQ (orv::skinImages.size(), 7u);
    // Dropping one user must not release anything the other still draws.
    EXPECT_TRUE (samePixels (snapshot (*second), before)) << "closing the first keeps the second fully drawn";

    second.reset();
    EXPECT_EQ (orv::skinUserCount, 0);
    // The last editor clears images, tint cache and typeface.
    EXPECT_TRUE (orv::skinImages.empty());
    EXPECT_TRUE (orv::tintCache().empty());
    EXPECT_EQ (orv::skinTypeface, nullptr);

    OrviEditor third (processor);
    EXPECT_EQ (orv::skinUserCount, 1);
    ASSERT_EQ (orv::skinImages.size(), 7u);
    // New pixel memory proves a reload, yet the drawing matches the earlier one exactly.
    EXPECT_NE (orv::skinImages[0].image.getPixelData(), firstPanel.getPixelData()) << "loaded again";
    EXPECT_TRUE (samePixels (snapshot (third), before));
}

namespace
{
    // A layout with the framework's corner cases: an unknown custom widget, a
    // slot beyond the count, parameter IDs that match nothing.
    class ProbeEditor : public orv::LayoutEditor
    {
    public:
        // Loads the product's skin through its spec while building its own layout.
        explicit ProbeEditor (juce::AudioProcessor& p) : orv::LayoutEditor (p) { initialiseLayout (OrviEditor::guiSpec); }

        void createLayout() override
        {
            // Case differs from the real ID ls_freq, so nothing attaches.
            addSlider (1, { -1, "Ls_freq" }, 10, 10, OrviEditor::bigKnobImage);
            // An index with no ID: the slider stores the index in its properties.
            addSlider (2, { 5, nullptr }, 70, 10, OrviEditor::smallKnobImage);
            addButton (0, { -1, "no_such_parameter" }, 100, 100, OrviEditor::powerButtonImage);
            addCustomWidget (0, "unknown", 0, 0, 10, 10);
            addCustomWidget (1, "box", 5, 6, 70, 80);
            addCustomWidget (3, "beyond", 0, 0, 10, 10);
        }

        // Only "box" yields a component; other names leave their slot empty.
        std::unique_ptr<juce::Component> createCustomWidget (const juce::String& name, int) override
        {
            if (name == "box")
                return std::make_unique<juce::Component>();
            return nullptr;
        }
    };
}

TEST_F (EditorTest, FrameworkHandlesUnknownParametersAndWidgets)
{
    ProbeEditor editor (processor);
    ASSERT_TRUE (editor.isSkinLoaded());

    EXPECT_EQ (editor.findParameter ({ -1, "ls_freq" }), &parameter (processor, "ls_freq"));
    // An ID that differs only in case finds nothing.
    EXPECT_EQ (editor.findParameter ({ -1, "Ls_freq" }), nullptr) << "IDs compare case-sensitively";
    // An index without an ID resolves to no parameter.
    EXPECT_EQ (editor.findParameter ({ 0, nullptr }), nullptr);

    // The unattached knob keeps the slider's default range.
    EXPECT_EQ (editor.getSlider (1)->getMaximum(), 10.0);
    EXPECT_EQ (editor.getSlider (2)->getProperties()[orv::paramPropertyId], juce::var (5));

    // A button without a parameter toggles itself and repaints the editor.
    auto* button = editor.getButton (0);
    EXPECT_TRUE (button->getClickingTogglesState());
    EXPECT_TRUE (button->onClick != nullptr);

    EXPECT_EQ (editor.getCustomWidget (0), nullptr);
    EXPECT_EQ (editor.getCustomWidgetName (0), "unknown");
    ASSERT_NE (editor.getCustomWidget (1), nullptr);
    EXPECT_EQ (editor.getCustomWidget (1)->getBounds(), juce::Rectangle<int> (5, 6, 70, 80));
    EXPECT_TRUE (editor.getCustomWidget (1)->isVisible());
    // Slot 2 was never added, and the widget placed at slot 3 is not found at 2; an empty slot's
    // name is the empty string.
    EXPECT_EQ (editor.getCustomWidget (2), nullptr);
    EXPECT_EQ (editor.getCustomWidgetName (2), "");
}

namespace
{
    // A self-toggling button whose state drives two linked components and the
    // overlay labels (which this product never uses itself).
    class LabelledEditor : public orv::LayoutEditor
    {
    public:
        explicit LabelledEditor (juce::AudioProcessor& p) : orv::LayoutEditor (p)
        {
            auto guiSpec = OrviEditor::guiSpec;
            // The copied spec keeps everything else from OrviEditor.
            guiSpec.buttonCount = 2;   // slot 1 stays empty
            guiSpec.visibilityLinkCount = 1;
            initialiseLayout (guiSpec);
        }

        void createLayout() override
        {
            // An empty parameter reference makes the button toggle itself.
            addButton (0, {}, 900, 96, OrviEditor::powerButtonImage);
            addSlider (3, { -1, "ls_q" }, 58, 265, OrviEditor::smallKnobImage);
            addChildComponent (whenOn);
            addChildComponent (whenOff);
            // The link shows whenOn while the button is on and whenOff while it is off; the button
            // holds a pointer to the link, so the link array must outlive it.
            visibilityLinks[0] = { buttons[0].get(), &whenOn, &whenOff };
            buttons[0]->links[0] = &visibilityLinks[0];

            const auto add = [this] (const char* text, int x, int y, int linked, int showWhen, bool centred)
            { overlayLabels.push_back ({ text, x, y, 14.0f, juce::Colours::white, linked, showWhen, centred }); };
            add ("Always", 420, 100, -1, 1, false);
            add ("On", 420, 130, 0, 1, false);
            add ("Off", 420, 160, 0, 0, false);
            add ("Empty", 420, 190, 1, 1, false);
            add ("Beyond", 420, 220, 5, 1, false);
            add ("Two", 420, 250, 0, 2, false);
            add ("Centre", 620, 100, -1, 0, true);
        }

        // Added with addChildComponent, so each stays hidden until its link shows it.
        juce::Component whenOn, whenOff;
    };

    // Columns of the 80 x 14 box around (x, y) where the editor differs from
    // the bare panel: {first, last}, or {-1, -1} when nothing was drawn there.
    std::pair<int, int> drawnColumns (const juce::Image& shot, int x, int y)
    {
        const auto& panel = orv::skinImages[OrviEditor::panelImage].image;
        int first = -1, last = -1;
        // Scans columns x - 40 through x + 79 and rows y - 7 through y + 6, comparing against the
        // panel image at the same coordinates.
        for (int px = x - 40; px < x + 80; ++px)
            for (int py = y - 7; py < y + 7; ++py)
                if (shot.getPixelAt (px, py) != panel.getPixelAt (px, py))
                {
                    if (first < 0)
                        first = px;
                    last = px;
                }
        return { first, last };
    }
}

TEST_F (EditorTest, OverlayLabelsAndVisibilityLinksFollowTheirButton)
{
    LabelledEditor editor (processor);
    ASSERT_TRUE (editor.isSkinLoaded());
    auto* button = editor.getButton (0);
    ASSERT_FALSE (button->getToggleState());

    // Links are applied once the layout is built.
    EXPECT_FALSE (editor.whenOn.isVisible());
    EXPECT_TRUE (editor.whenOff.isVisible());

    struct Label { int y; bool drawnWhenOff, drawnWhenOn; };
    const Label labels[] = {
        { 100, true, true },     // not linked
        { 130, false, true },    // shown while on
        { 160, true, false },    // shown while off
        { 190, false, false },   // linked to an empty slot
        { 220, false, false },   // linked beyond the slots
        { 250, false, false },   // showWhen neither 0 nor 1
    };

    auto shot = snapshot (editor);
    for (const auto& label : labels)
        EXPECT_EQ (drawnColumns (shot, 420, label.y).first >= 0, label.drawnWhenOff) << label.y;

    // Left-justified text starts at x; centred text is centred on x.
    const auto left = drawnColumns (shot, 420, 100);
    // Left-justified text may start up to 3 px right of x.
    EXPECT_GE (left.first, 420);
    EXPECT_LE (left.first, 423);
    const auto centred = drawnColumns (shot, 620, 100);
    // Centred text's first and last drawn columns average to within 2 px of x.
    EXPECT_NEAR ((centred.first + centred.second) / 2.0, 620.0, 2.0);

    // Drawing the button re-applies its links from its own state.
    button->setToggleState (true, juce::sendNotificationSync);
    // Painting the button is what re-applies its links here.
    snapshot (*button);
    EXPECT_TRUE (editor.whenOn.isVisible());
    EXPECT_FALSE (editor.whenOff.isVisible());

    shot = snapshot (editor);
    for (const auto& label : labels)
        EXPECT_EQ (drawnColumns (shot, 420, label.y).first >= 0, label.drawnWhenOn) << label.y;

    // Tints reach only slots that hold a knob.
    editor.setSliderTint (-1, 90.0f, 1.2f, 1.2f);
    editor.setSliderTint (0, 90.0f, 1.2f, 1.2f);
    editor.setSliderTint (14, 90.0f, 1.2f, 1.2f);
    EXPECT_TRUE (orv::tintCache().empty());
    // Slot 3 holds the one knob, giving exactly one cached strip.
    editor.setSliderTint (3, -8.0f, 1.1f, 1.15f);
    EXPECT_TRUE (editor.getSlider (3)->tinted.isValid());
    EXPECT_EQ (orv::tintCache().size(), 1u);
}

TEST_F (EditorTest, PopupItemCodesPickImageAndFrame)
{
    OrviEditor editor (processor);
    int frame = -1;
    // In these cases each character stands for its code minus 33: '#' (35) is image 2 and '%' (37)
    // is frame 4.
    EXPECT_EQ (&orv::parseImageCode ("#%", frame), &orv::skinImages[2]);
    EXPECT_EQ (frame, 4);
    // One character, a leading space, or an image past the table falls back to image 0, frame 0.
    EXPECT_EQ (&orv::parseImageCode ("A", frame), &orv::skinImages[0]);
    EXPECT_EQ (frame, 0);
    EXPECT_EQ (&orv::parseImageCode (" #", frame), &orv::skinImages[0]);
    EXPECT_EQ (frame, 0);
    EXPECT_EQ (&orv::parseImageCode ("~#", frame), &orv::skinImages[0]) << "image beyond the table";
    EXPECT_EQ (frame, 0);

    int image = -1;
    // The pair reader reports image 93 from '~' (126) even though no such strip exists; a single
    // character gives false.
    EXPECT_TRUE (orv::parseImageCodePair ("~#", image, frame));
    EXPECT_EQ (image, 93);
    EXPECT_EQ (frame, 2);
    EXPECT_FALSE (orv::parseImageCodePair ("A", image, frame));

    WidgetLookAndFeel lf;
    int w = 0, h = 0;
    // Image 1, frame 0: the item size is the 48 px frame plus 8.
    lf.getIdealPopupMenuItemSize ("\"!", false, 20, w, h);
    EXPECT_EQ (w, 48 + 8);
    EXPECT_EQ (h, 48 + 8);

    const auto item = [&lf] (const juce::String& text, bool highlighted)
    {
        // A 60 × 60 transparent image, so pixel (1, 1) shows only the item's background.
        juce::Image img (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (img);
        lf.drawPopupMenuItem (g, img.getBounds(), false, true, highlighted, false, false, text, {}, nullptr, nullptr);
        return img;
    };
    EXPECT_EQ (item ("!#", false).getPixelAt (1, 1).getARGB(), 0xff1b1b1bu);
    EXPECT_EQ (item ("!#", true).getPixelAt (1, 1).getARGB(), 0xff22233du);
    EXPECT_EQ (item ("\"!", false).getPixelAt (1, 1).getARGB(), 0xff1b1b1bu);
    // The highlighted item and the "\"\"" code draw a background other than the plain one.
    EXPECT_EQ (item ("\"\"", false).getPixelAt (1, 1).getARGB(), 0xff242424u);

    // Frame 47 of the big knob strip, drawn unscaled at (4, 4): its opaque
    // centre lands at (28, 28).
    const auto& strip = orv::skinImages[OrviEditor::bigKnobImage];
    const auto expected = frameOf (strip.image, strip, 47).getPixelAt (24, 24);
    // The compared pixel is opaque, so no blending with the item background can change it.
    ASSERT_EQ (expected.getAlpha(), 255);
    EXPECT_EQ (item ("\"P", false).getPixelAt (28, 28).getARGB(), expected.getARGB());
}

TEST_F (EditorTest, RendersTheWholeEditorWithTurnedKnobs)
{
    const std::pair<const char*, float> settings[] = {
        { "ls_freq", 0.3f }, { "ls_gain", 0.7f }, { "ls_q", 0.4f },
        { "b1_freq", 0.45f }, { "b1_gain", 0.25f }, { "b1_q", 0.6f },
        { "b2_freq", 0.65f }, { "b2_gain", 0.8f }, { "b2_q", 0.5f },
        { "hs_freq", 0.85f }, { "hs_gain", 0.35f }, { "hs_q", 0.3f },
        { "output_gain", 0.55f },
    };
    // Normalised values set before the editor exists must show on its knobs from construction.
    for (const auto& [id, value] : settings)
        parameter (processor, id).setValueNotifyingHost (value);

    OrviEditor editor (processor);
    const auto shot = snapshot (editor);
    ASSERT_EQ (shot.getBounds(), editor.getLocalBounds());

    // The panel shows wherever no control covers it.
    EXPECT_EQ (shot.getPixelAt (2, 200), orv::skinImages[0].image.getPixelAt (2, 200));

    viewtest::writeSnapshot (shot, "editor-offscreen");
}

namespace
{
    juce::MemoryBlock pngOf (int w, int h)
    {
        // A w × h image cleared to dark grey, encoded as PNG bytes.
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::darkgrey);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // A skin with uneven strips, a frame count of 0, a missing entry and no font.
    class OddSkinEditor : public orv::LayoutEditor
    {
    public:
        explicit OddSkinEditor (juce::AudioProcessor& p) : orv::LayoutEditor (p)
        {
            orv::GuiSpec guiSpec;
            // A custom loader and four images; the font entry names nothing in the file.
            guiSpec.imageLoader = &OddSkinEditor::load;
            guiSpec.imageCount = 4;
            guiSpec.backgroundIndex = 0;
            guiSpec.fontEntry = "no_font_here";
            guiSpec.sliderCount = 2;
            initialiseLayout (guiSpec);
        }

        static void load (const ResourceFile& skin)
        {
            // Only numFrames is set here; the framework derives each strip's width and frame
            // height, as the test checks.
            const char* names[] = { "bg", "strip", "zero", "missing" };
            const int frames[] = { 1, 2, 0, 5 };
            for (size_t i = 0; i < 4; ++i)
            {
                orv::skinImages[i].image = skin.loadImage (names[i]);
                orv::skinImages[i].numFrames = frames[i];
            }
        }

        void createLayout() override
        {
            // Slider 0 draws from the two-frame strip, slider 1 from the missing entry.
            addSlider (0, { -1, "ls_gain" }, 3, 4, 1);
            addSlider (1, { -1, "ls_q" }, 20, 4, 3);
        }
    };
}

TEST_F (EditorTest, UnevenStripsTruncateFramesAndMissingEntriesAreEmpty)
{
    const TempFolder tempDir;
    const auto moduleFolder = tempDir().getChildFile ("Orvi.vst3/Contents/x86_64-linux");
    const auto skinFile = moduleFolder.getChildFile ("GUI.orv");   // the third place
    ASSERT_TRUE (moduleFolder.createDirectory());
    juce::Array<ResourceInput> inputs;
    // No "missing" entry is written, so that name has nothing to load.
    inputs.add ({ "bg", 1, pngOf (100, 50) });
    inputs.add ({ "strip", 1, pngOf (10, 25) });
    inputs.add ({ "zero", 1, pngOf (7, 9) });
    juce::String error;
    ASSERT_TRUE (writeResourceFile (skinFile, inputs, error)) << error;
    // Declared after the file is written; the editor below finds the skin through it.
    const ScopedModuleFile tempModule (moduleFolder.getChildFile ("Orvi.so"));

    {
        OddSkinEditor editor (processor);
        ASSERT_TRUE (editor.isSkinLoaded()) << editor.getErrorText();
        EXPECT_EQ (editor.getWidth(), 100);
        EXPECT_EQ (editor.getHeight(), 50);

        // Integer division: 25 / 2 gives 12.
        EXPECT_EQ (orv::skinImages[1].frameHeight, 12) << "25 / 2, the last row never shows";
        // A frame count of 0 is read as 1, so the frame is the whole 9 px image.
        EXPECT_EQ (orv::skinImages[2].numFrames, 1);
        EXPECT_EQ (orv::skinImages[2].frameHeight, 9);
        EXPECT_FALSE (orv::skinImages[3].image.isValid());
        // A missing entry keeps its frame count but has no image and zero size.
        EXPECT_EQ (orv::skinImages[3].numFrames, 5);
        EXPECT_EQ (orv::skinImages[3].width, 0);
        EXPECT_EQ (orv::skinImages[3].frameHeight, 0);
        EXPECT_EQ (orv::skinTypeface, nullptr) << "no font entry: the default font";

        // A knob takes one frame's size from its strip: 10 × 12 here, 0 × 0 for the missing one.
        EXPECT_EQ (editor.getSlider (0)->getBounds(), juce::Rectangle<int> (3, 4, 10, 12));
        EXPECT_EQ (editor.getSlider (1)->getBounds(), juce::Rectangle<int> (20, 4, 0, 0));
        snapshot (editor);   // drawing a 0 x 0 knob from a null strip must not fail
    }
}

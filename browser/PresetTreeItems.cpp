/*
 * Each tree row keeps its owner, bank index, preset index, full name and writability. At
 * construction it also takes the bank's file and the preset's id. Clicks go to the owner's
 * slow-click rename logic or its item menu. Selection changes update the owner's path field. The
 * three row kinds each paint a small glyph, then share the selection fill and the text drawing.
 */
#include "browser/PresetTreeItems.h"

PmItem::PmItem (PresetManagerComponent* ownerComponent, int bank, int preset, const juce::String& itemName,
                bool isWritable)
    : owner (ownerComponent), bankIndex (bank), presetIndex (preset), name (itemName), editable (isWritable)
{
    takeIdentityFromBanks();
}

void PmItem::takeIdentityFromBanks()
{
    // Rows are made and kept by rebuildTree, which holds the collection's lock.
    bankFile = juce::File();
    // Reset first, so that a missing bank or an index of -1 (which bank and folder rows pass)
    // leaves an empty file and id 0.
    presetId = 0;

    if (const auto* shown = owner->host.getBanks().banks[bankIndex])
    {
        bankFile = shown->file;
        if (juce::isPositiveAndBelow (presetIndex, shown->presets.size()))
            presetId = shown->presets.getReference (presetIndex).id;
    }
}

PmItem::~PmItem() = default;

int PmItem::getBankIndex() const { return bankIndex; }
bool PmItem::isEditable() const { return editable; }

juce::String PmItem::getName() const
{
    // Bank rows show their display name whole. Folder and preset rows hold a full path and give
    // only its last part.
    return getKind() == Kind::bank ? name : leafNameOf (name);
}

juce::String PmItem::getUniqueName() const
{
    // Kind, bank index and full name together keep same-named rows of different kinds or banks
    // apart in the framework's openness state.
    const auto* kindName = getKind() == Kind::bank ? "bank_" : getKind() == Kind::folder ? "folder_" : "preset_";
    return kindName + juce::String (bankIndex) + "_" + name;
}

void PmItem::itemClicked (const juce::MouseEvent& e)
{
    handleClick (e, juce::Time::getMillisecondCounter());
}

void PmItem::handleClick (const juce::MouseEvent& e, juce::uint32 nowMs)
{
    // A right click drops any pending rename before the menu opens.
    if (e.mods.isRightButtonDown())
    {
        owner->cancelSlowClickRename (true);
        owner->showItemMenu (*this);
        return;
    }
    if (! e.mods.isLeftButtonDown())
        return;

    // Only a plain single left click counts towards a slow-click rename. Double clicks and clicks
    // with modifiers cancel it.
    if (e.getNumberOfClicks() > 1 || e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isAltDown())
        owner->cancelSlowClickRename (true);
    else
        owner->noteLeftClick (*this, nowMs);
}

void PmItem::itemSelectionChanged (bool isNowSelected)
{
    // Selection changes made while the tree is being rebuilt are ignored.
    if (owner->rebuilding)
        return;

    if (isNowSelected)
        owner->updatePathField();
    else if (owner->pendingRenameItem == this)
        owner->cancelSlowClickRename (false);
}

void PmItem::paintSelection (juce::Graphics& g, int width) const
{
    if (isSelected())
    {
        g.setColour (PmColours::selectedRow);
        // The fill is always 20 pixels high, whatever the row's height.
        g.fillRect (0, 0, width, 20);
    }
}

void PmItem::paintText (juce::Graphics& g, const juce::String& text, juce::Font font, juce::Colour colour, int width,
                        int height) const
{
    g.setFont (font);
    g.setColour (colour);
    // The text starts at x 18, after the glyph, and leaves a 4-pixel right margin (18 + 4 = 22).
    g.drawText (shortenedForShowing (text), 18, 0, width - 22, height, juce::Justification::centredLeft, true);
}

//==============================================================================
PmBankItem::PmBankItem (PresetManagerComponent* ownerComponent, int bank, const juce::String& displayName,
                        bool isWritable)
    : PmItem (ownerComponent, bank, -1, displayName, isWritable)
{
}

void PmBankItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintSelection (g, width);

    const auto cy = (float) height * 0.5f;
    const auto colour = editable ? PmColours::userBank : PmColours::factoryBank;

    // Writable banks get a translucent square. Read-only banks get a padlock: a body with an arc
    // above it, since the arc runs from -halfPi to halfPi through the top.
    if (editable)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
        g.fillRoundedRectangle (3.0f, cy - 4.0f, 9.0f, 8.0f, 2.0f);
    }
    else
    {
        g.setColour (colour);
        g.fillRoundedRectangle (3.0f, cy - 0.5f, 8.0f, 5.5f, 1.5f);
        juce::Path shackle;
        shackle.addCentredArc (7.0f, cy - 0.5f, 2.5f, 4.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                               juce::MathConstants<float>::halfPi, true);
        g.strokePath (shackle, juce::PathStrokeType (1.2f));
    }

    paintText (g, name, getPresetManagerFont().boldened(), colour, width, height);
}

//==============================================================================
PmFolderItem::PmFolderItem (PresetManagerComponent* ownerComponent, int bank, const juce::String& path,
                            bool isWritable)
    : PmItem (ownerComponent, bank, -1, path, isWritable)
{
}

void PmFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintSelection (g, width);

    const auto cy = (float) height * 0.5f;
    // Read-only folders use the same colour, only fainter.
    const auto colour = editable ? PmColours::folder : PmColours::folder.withAlpha ((juce::uint8) 0x8c);

    juce::Path glyph;
    glyph.startNewSubPath (3.0f, cy - 3.5f);
    glyph.lineTo (6.5f, cy - 3.5f);
    glyph.lineTo (7.5f, cy - 2.0f);
    glyph.lineTo (12.0f, cy - 2.0f);
    glyph.lineTo (12.0f, cy + 3.5f);
    glyph.lineTo (3.0f, cy + 3.5f);
    glyph.closeSubPath();
    g.setColour (colour);
    g.fillPath (glyph);

    paintText (g, shownFolderNameOf (name), getPresetManagerFont(), colour, width, height);
}

//==============================================================================
PmPresetItem::PmPresetItem (PresetManagerComponent* ownerComponent, int bank, int preset,
                            const juce::String& fullName, bool isWritable)
    : PmItem (ownerComponent, bank, preset, fullName, isWritable)
{
}

void PmPresetItem::paintItem (juce::Graphics& g, int width, int height)
{
    paintSelection (g, width);

    const auto cy = (float) height * 0.5f;
    // Each call finds the current preset in the banks again: the bank is
    // asked only of the rare row whose index matches.
    const bool isCurrent = owner->host.getCurrentPresetIndex() == presetIndex
                           && owner->host.getCurrentBankIndex() == bankIndex;

    juce::Colour textColour;
    // The current preset gets a larger dot in the accent colour. Other rows get a small faint dot
    // in the user or factory colour.
    if (isCurrent)
    {
        textColour = PmColours::accent;
        g.setColour (textColour);
        g.fillEllipse (5.0f, cy - 3.0f, 6.0f, 6.0f);
    }
    else
    {
        textColour = editable ? PmColours::userPreset : PmColours::factoryPreset;
        g.setColour (textColour.withAlpha ((juce::uint8) 0x73));
        g.fillEllipse (6.0f, cy - 2.0f, 4.0f, 4.0f);
    }

    paintText (g, leafNameOf (name), getPresetManagerFont(), textColour, width, height);
}

void PmPresetItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // The owner works out what the row stands for and loads it.
    owner->loadPreset (owner->targetOf (*this));
}

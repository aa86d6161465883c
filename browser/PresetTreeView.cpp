#include "browser/PresetTreeView.h"

// Outlines the row that takes the drop, in the tree's drag-and-drop colour,
// as the framework outlines the item it drops into.
class PmTreeView::RowHighlight : public juce::Component
{
public:
    RowHighlight()
    {
        setAlwaysOnTop (true);
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId, true));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 3.0f, 2.0f);
    }
};

PmTreeView::PmTreeView() = default;
PmTreeView::~PmTreeView() = default;

juce::TreeViewItem* PmTreeView::getOpenItemAimedAt (juce::Point<int> position) const
{
    auto* item = getItemAt (position.y);
    if (item == nullptr || ! item->isOpen() || item->getNumSubItems() == 0)
        return nullptr;

    // The framework's own split of a row: its top quarter is the gap above it.
    const auto rowTop = item->getItemPosition (true).getY();
    return position.y > rowTop + item->getItemHeight() / 4 ? item : nullptr;
}

void PmTreeView::itemDragMove (const SourceDetails& details)
{
    auto* item = getOpenItemAimedAt (details.localPosition);
    if (item == nullptr)
    {
        rowHighlight.reset();
        juce::TreeView::itemDragMove (details);
        return;
    }

    // The framework's insert marker would point beside the item: it goes.
    juce::TreeView::itemDragExit (details);
    if (getViewport()->autoScroll (details.localPosition.x, details.localPosition.y, 20, 10))
        beginDragAutoRepeat (100);

    if (! item->isInterestedInDragSource (details))
    {
        rowHighlight.reset();
        return;
    }

    if (rowHighlight == nullptr)
    {
        rowHighlight = std::make_unique<RowHighlight>();
        addAndMakeVisible (*rowHighlight);
    }
    rowHighlight->setBounds (item->getItemPosition (true).withHeight (item->getItemHeight()));
}

void PmTreeView::itemDragExit (const SourceDetails& details)
{
    rowHighlight.reset();
    juce::TreeView::itemDragExit (details);
}

void PmTreeView::itemDropped (const SourceDetails& details)
{
    rowHighlight.reset();

    auto* item = getOpenItemAimedAt (details.localPosition);
    if (item == nullptr)
    {
        juce::TreeView::itemDropped (details);
        return;
    }

    juce::TreeView::itemDragExit (details);
    // Into the item, at its top; the drop may rebuild the tree and delete the item.
    if (item->isInterestedInDragSource (details))
        item->itemDropped (details, 0);
}

#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The manager's tree view. The framework reads the row of an open item that
// has sub-items as the gap above its first child, and so hands a drop there to
// the item's parent: a preset dropped on an open folder's row would land beside
// the folder, and one dropped on an open bank's row nowhere. Every folder and
// bank starts open, so here a drop on such a row goes into that item, as it
// does on a closed one; the top quarter of the row stays the gap above it. All
// other drops, those between rows included, keep the framework's handling,
// which lands them among those rows.
class PmTreeView : public juce::TreeView
{
public:
    PmTreeView();
    ~PmTreeView() override;

    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // The open item with sub-items whose row lies under a point of the tree,
    // below that row's top quarter; null elsewhere.
    juce::TreeViewItem* getOpenItemAimedAt (juce::Point<int> position) const;

private:
    class RowHighlight;
    std::unique_ptr<RowHighlight> rowHighlight;

    JUCE_DECLARE_NON_COPYABLE (PmTreeView)
};

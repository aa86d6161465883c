#pragma once

// The entries of the skin file "GUI.orv": what the skin tool writes and the
// editor reads, in the editor's image order (OrviEditor::SkinImageIndex).
namespace orv
{
    struct SkinEntry
    {
        const char* name;
        int frames;   // film-strip frames stacked vertically
    };

    inline constexpr SkinEntry skinEntries[] = {
        { "panel_composite", 1 },
        { "film_dkblue2_48px_48f", 48 },
        { "film_dkblue2_32px_48f", 48 },
        { "powerbtn_01b_shadow_up_48px", 2 },
        { "sample_browser_bg", 1 },
        { "sample_browser_prev", 2 },
        { "sample_browser_next", 2 },
    };

    // The font file the editor's text is set in.
    inline constexpr const char* skinFontEntry = "zodavedo_font";
}

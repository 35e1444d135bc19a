/*
 * Draws rows of clickable style tiles for the ribbon and a framed style picture for the dialogs,
 * with layout, drawing and click handling done in one pass per frame. A tile first claims its area
 * as an ImGui item, then builds a key from what its picture depends on and asks the shared preview
 * cache for the texture, handing over a lambda that renders a sample document. With no texture the
 * tile is still laid out and clickable. Between frames only the strip's first index, in widget
 * memory, and the cached textures carry over. Several helpers read ImGui's last item, so they must
 * follow their tile's item before another is submitted.
 */
#include "interface/previews/galleries.hpp"
#include "interface/previews/galleries_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/json_util.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/state.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/styles.hpp"
#include "interface/previews/preview_cache.hpp"
#include "interface/ribbon/context.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::previews {

using detail::GalleryItem;
using detail::kStripTiles;
using detail::quick_styles;
using detail::strip_down;
using detail::strip_first;
using detail::strip_up;

using engine::Json;

// Reads the horizontal scale alone and uses it for both directions. A scale of 2 gives 2, while 0,
// 0.5 or NaN gives 1, so callers can divide by the result and put it in a key.
float pixels_per_point() {
    const float s = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(s) && s >= 1 ? s : 1.0f;
}

std::uint64_t gallery_frame() { return static_cast<std::uint64_t>(ImGui::GetFrameCount()); }

namespace {

// The tint multiplies the texture's colours, so in the dark theme a picture rendered on white
// paper has its white lowered to grey 0xC8. A picture already rendered dark is drawn unchanged, as
// is any picture in the light theme.
ImU32 gallery_tint(bool rendered_dark) {
    return theme::Tokens::get().dark && !rendered_dark ? IM_COL32(0xC8, 0xC8, 0xC8, 0xFF) : IM_COL32_WHITE;
}

// Draws `texture` with its top-left at `at`, at most `cap` points of it (the rest cropped, never
// scaled).
void draw_cropped(const Texture& texture, ImVec2 at, ImVec2 cap, float ppp, ImU32 tint) {
    // Texture pixels divided by `ppp` give points, and the texture coordinates then select just
    // the part that fits. A texture 440 pixels wide at 2 pixels per point is 220 points; under a
    // cap of 68 it is drawn 68 wide with u = 136 / 440, about 0.31. The texture's sides must not
    // be 0, as they are divisors here.
    const float w = std::min(cap.x, static_cast<float>(texture.width) / ppp);
    const float h = std::min(cap.y, static_cast<float>(texture.height) / ppp);
    const float u = std::min(1.0f, w * ppp / static_cast<float>(texture.width));
    const float v = std::min(1.0f, h * ppp / static_cast<float>(texture.height));
    ImGui::GetWindowDrawList()->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture.id)), at,
                                         ImVec2(at.x + w, at.y + h), ImVec2(0, 0), ImVec2(u, v), tint);
}

// Only built-in names go through translation; a name the user gave is shown as it was typed.
std::string shown_style_name(const doc::styles::Style& s) {
    return s.builtin ? i18n::builtin_style_name(s.name) : std::string(s.name);
}

// A paragraph of `text` in the paragraph style `style` (none when empty).
doc::para::Paragraph sample_para(std::string_view text, std::string_view style) {
    doc::para::Paragraph p = doc::para::Paragraph::with_text(text, doc::props::CharProps{});
    if (!style.empty()) p.props.mut().style = std::string(style);
    return p;
}

// Notes a gallery tile for the window's inspection: the part of it the gallery shows, nothing for
// a tile scrolled out of view.
void note_tile(ribbon::RibbonContext& ctx, std::string_view group, std::string_view id, const std::string& label,
               bool checked) {
    // Works on the last submitted item, so call it straight after the tile's own item. The item's
    // rectangle is cut to the clip rectangle: a tile from x 400 to 458 in a view that ends at 430
    // is noted 30 wide.
    const ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 clip_min = dl->GetClipRectMin(), clip_max = dl->GetClipRectMax();
    const ImVec2 mn(std::max(ImGui::GetItemRectMin().x, clip_min.x), std::max(ImGui::GetItemRectMin().y, clip_min.y));
    const ImVec2 mx(std::min(ImGui::GetItemRectMax().x, clip_max.x), std::min(ImGui::GetItemRectMax().y, clip_max.y));
    if (mx.x <= mn.x || mx.y <= mn.y) return;
    ctx.ribbon_controls.push_back(ribbon::RibbonControl{std::string(group), "galleryTile", std::string(id), label,
                                                        ScreenRect{mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}, checked,
                                                        widgets::enabled(ctx, id)});
}

// A number in the keys: the shortest decimal that reads back as the same float.
std::string key_number(float v) { return engine::f32_value(v).dump(); }

}  // namespace

// Copies ids and names out of the style sheet, so the strip holds no pointers into the document
// when a click runs a command in the middle of its loop.
std::vector<GalleryItem> detail::quick_styles(const doc::styles::StyleSheet& styles) {
    std::vector<GalleryItem> out;
    for (const auto* s : styles.gallery()) out.push_back({s->id, shown_style_name(*s)});
    return out;
}

// The stored index can come from a time when the list was longer: 12 stored with 5 entries left
// gives 4. The empty list is handled first because `count - 1` would wrap around in unsigned
// arithmetic.
std::size_t detail::strip_first(std::size_t stored, std::size_t count) {
    return count == 0 ? 0 : std::min(stored, count - 1);
}
// Compares before subtracting, as the index is unsigned: 8 goes to 2, while 4 goes to 0 instead of
// wrapping.
std::size_t detail::strip_up(std::size_t first) { return first > kStripTiles ? first - kStripTiles : 0; }
// With 14 entries the steps are 0, 6, 12 and then 13, where the strip shows the last entry alone.
std::size_t detail::strip_down(std::size_t first, std::size_t count) {
    return count == 0 ? 0 : std::min(first + kStripTiles, count - 1);
}

void style_gallery(ribbon::RibbonContext& ctx, const Json& state) {
    const theme::Tokens& t = theme::Tokens::get();
    Previews& cache = ctx.widgets.previews;
    // Taken once for the whole strip and written into each tile's key, so that a new value leads
    // to new pictures.
    const std::uint64_t styles = cache.styles_key(ctx.session.doc, ctx.session.edit_generation);
    const float ppp = pixels_per_point();
    const bool dark = ctx.session.view.darkMode;
    const std::vector<GalleryItem> items = quick_styles(ctx.session.doc.styles);
    // The checks must run in this order: indexing a constant JSON object with a missing key is
    // undefined, and reading a string out of another type throws. A style that is absent or null
    // therefore marks "Normal".
    const std::string current = state.is_object() && state.contains("style") && state["style"].is_string()
                                    ? state["style"].get<std::string>()
                                    : std::string("Normal");
    // The arrow column at the end writes the new index under this id. `first` is fixed before
    // that, so a page turn shows from the next frame on.
    const ImGuiID start_id = memory::id("gallery_start");
    const std::optional<std::size_t> stored = memory::get<std::size_t>(start_id);
    const std::size_t first = strip_first(stored ? *stored : 0, items.size());

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The widths have to add up within 474: tile n starts at 3 + 76n, so the sixth runs from 383
    // to 457, and the arrow column takes 458 to 472.
    const ImVec2 r0 = ImGui::GetCursorScreenPos();
    const ImVec2 r1(r0.x + 474, r0.y + 66);
    dl->AddRectFilled(ImVec2(r0.x + 1, r0.y + 1), ImVec2(r1.x - 1, r1.y - 1), t.field.packed(), 4);
    dl->AddRect(ImVec2(r0.x + 1.5f, r0.y + 1.5f), ImVec2(r1.x - 1.5f, r1.y - 1.5f), t.border.packed(), 4);
    const std::string sample = i18n::t("AaBbCcDd");
    const std::string lang(i18n::CURRENT->code);
    // The second condition ends the strip early near the end of the list, leaving the remaining
    // places empty.
    for (std::size_t n = 0; n < kStripTiles && first + n < items.size(); ++n) {
        const GalleryItem& item = items[first + n];
        const ImVec2 a(r0.x + 3 + 76 * static_cast<float>(n), r0.y + 3);
        const ImVec2 b(a.x + 74, r1.y - 3);
        // Each button moves ImGui's cursor to a new line, so the tiles are placed by absolute
        // position.
        ImGui::SetCursorScreenPos(a);
        ImGui::PushID("style_tile");
        // The identity is the style's id, not its place in the strip, so a tile's press and its
        // open menu stay with the style when paging moves it.
        ImGui::PushID(item.id.c_str());
        const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(b.x - a.x, b.y - a.y));
        const bool hovered = ImGui::IsItemHovered();
        const bool is_current = item.id == current;
        note_tile(ctx, "Styles", "para.style", item.id, is_current);
        // Assistive technology gets the shown name, whereas the inspection note above is labelled
        // with the style id.
        a11y::note_item({.role = a11y::Role::list_item, .name = item.name, .selected = is_current});
        // The current style's marking takes precedence over the hover colour.
        if (is_current) {
            dl->AddRectFilled(a, b, t.accent_soft.packed(), 3);
            dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x - 0.5f, b.y - 0.5f), t.accent.packed(), 3);
        } else if (hovered) {
            dl->AddRectFilled(a, b, t.hover.packed(), 3);
        }
        // Lists what the picture depends on: the style, the style sheet's number, the pixel scale,
        // the language (the sample text is translated) and dark rendering. An input added to the
        // rendering below must be added here too, or an older picture would be shown for it.
        const std::string key = "style:" + item.id + ":" + std::to_string(styles) + ":" + key_number(ppp) + ":" + lang +
                                ":" + (dark ? "true" : "false");
        // The lambda captures locals by reference, so it has to run before the call returns. An
        // empty result leaves the tile with just its name.
        const auto texture = cache.get_or(*ImGui::GetCurrentContext(), key, [&]() -> std::optional<Image> {
            return snippet(ctx.session, item.id, sample, dark, 220, 30, ppp, 1);
        });
        if (texture) draw_cropped(*texture, ImVec2(a.x + 3, a.y + 4), ImVec2(68, 32), ppp, gallery_tint(dark));
        // The font is pushed before the name is shortened and measured, so that both use the size
        // it is drawn at. The 68 points are the tile's 74 less 3 at each side.
        fonts::push(fonts::Family::proportional, 10.5f);
        const std::string shown = widgets::fit_text(item.name, 68);
        const ImVec2 ts = ImGui::CalcTextSize(shown.c_str());
        dl->AddText(ImVec2((a.x + b.x - ts.x) * 0.5f, b.y - 9 - ts.y * 0.5f), t.text.packed(), shown.c_str());
        fonts::pop();
        // Opens on a right click on the last item, which is still the tile's button since the
        // drawing in between goes to the draw list. While the menu is open the other branch, and
        // with it the tooltip, is skipped.
        if (ImGui::BeginPopupContextItem("##tile_menu")) {
            if (widgets::button(i18n::t("Update to Match Selection").c_str())) {
                (void)ctx.run("styles.updateToMatch", Json{{"style", item.id}});
                // A plain button does not close the popup it sits in, unlike an ImGui menu item,
                // so both entries close it themselves.
                ImGui::CloseCurrentPopup();
            }
            if (widgets::button(i18n::t("Modify\u2026").c_str())) {
                dialogs::DialogContext& dialog_ctx = ctx.widgets.dialog_services.dialog_context();
                // The open dialog is replaced only when one could be made for this style;
                // otherwise the context keeps what it had.
                if (auto d = dialogs::Dialog::modify_style(dialog_ctx, item.id)) dialog_ctx.dialog = std::move(*d);
                ImGui::CloseCurrentPopup();
            }
            ImGui::EndPopup();
        } else if (hovered) {
            widgets::tooltip("%s", item.name.c_str());
        }
        ImGui::PopID();
        ImGui::PopID();
        // Runs after the tile's drawing and the two pops, so the command acts with the ID stack
        // balanced. The canvas is asked to take the focus only if the command succeeded.
        if (clicked && ctx.run("para.style", Json{{"style", item.id}})) ctx.canvas.focus_request = true;
    }

    // The arrow column: up, down, the Styles pane.
    const float col_x0 = r1.x - 16, col_x1 = r1.x - 2;
    // The 66 points less 2 at top and bottom leave 62, so each arrow is about 20.7 high.
    const float col_h = (r1.y - 2 - (r0.y + 2)) / 3;
    constexpr const char* kArrowIcons[] = {"chevronUp", "chevronDown", "more"};
    for (int n = 0; n < 3; ++n) {
        const ImVec2 a(col_x0, r0.y + 2 + col_h * static_cast<float>(n));
        const ImVec2 b(col_x1, a.y + col_h);
        ImGui::SetCursorScreenPos(a);
        ImGui::PushID("gal_arrow");
        ImGui::PushID(n);
        const bool clicked = ImGui::InvisibleButton("##arrow", ImVec2(b.x - a.x, b.y - a.y));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        ImGui::PopID();
        // Both paging arrows are noted under the same id and are told apart by their icon name.
        note_tile(ctx, "Styles", n == 2 ? "view.stylesPane" : "ui.galleryPage", kArrowIcons[n], false);
        if (hovered) dl->AddRectFilled(a, b, t.hover.packed(), 2);
        icons::paint(dl, icons::IconRect{a.x + 2, a.y + 2, b.x - 2, b.y - 2}, kArrowIcons[n], t.icon, t.accent);
        if (!clicked) continue;
        if (n == 0) memory::set<std::size_t>(start_id, strip_up(first));
        if (n == 1) memory::set<std::size_t>(start_id, strip_down(first, items.size()));
        if (n == 2) (void)ctx.run("view.stylesPane", Json{{"value", true}});
    }
    // The whole control is the item the ribbon's layout moves past.
    ImGui::SetCursorScreenPos(r0);
    ImGui::Dummy(ImVec2(474, 66));
}

// The pictures come from a scratch document, so the key needs only the set, the scale and the
// language: edits to the open document do not renew them.
void style_set_gallery(ribbon::RibbonContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    Previews& cache = ctx.widgets.previews;
    const float ppp = pixels_per_point();
    const std::string lang(i18n::CURRENT->code);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The comparison with the first entry is one of addresses, which works because `set` is copied
    // from that same array.
    for (const char* set : kStyleSets) {
        // Side by side, one point apart, as the Design tab's box lays them out.
        if (set != kStyleSets[0]) ImGui::SameLine(0, 1);
        ImGui::PushID(set);
        const ImVec2 a = ImGui::GetCursorScreenPos();
        const bool clicked = ImGui::InvisibleButton("##set", ImVec2(56, 66));
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        note_tile(ctx, "Document Formatting", "design.styleSet", set, false);
        if (hovered) dl->AddRectFilled(a, ImVec2(a.x + 56, a.y + 66), t.hover.packed(), 3);
        const std::string key = std::string("set:") + set + ":" + key_number(ppp) + ":" + lang;
        const auto texture = cache.get_or(*ImGui::GetCurrentContext(), key, [&]() -> std::optional<Image> {
            // The set is applied to a fresh document in its own session, which borrows the open
            // session's services. The open document changes only through the click handled at the
            // end of the loop.
            engine::Session scratch(doc::Document{}, ctx.session.services);
            (void)scratch.run("design.styleSet", Json{{"name", set}});
            // Looks the word up under the "preview" context and falls back to the English "Title"
            // when the catalogue has no entry.
            const auto title =
                i18n::catalog::Catalog::in_context(i18n::CURRENT->catalog.get(*i18n::CURRENT), "preview", "Title");
            std::vector<doc::Block> blocks;
            blocks.emplace_back(sample_para(title ? std::string(*title) : std::string("Title"), "Title"));
            blocks.emplace_back(sample_para(i18n::t("Heading 1"), "Heading1"));
            blocks.emplace_back(sample_para(i18n::t("Body text in a short paragraph to show spacing."), ""));
            // Laid out 120 points wide and rendered at 0.42 of the window's scale, the sample
            // comes to about 50 points on screen, which matches the 50-point cap below.
            return snippet_blocks(scratch.doc, std::move(blocks), false, 120, 110, ppp * 0.42f, 6);
        });
        if (texture) {
            const ImVec2 at(a.x + 3, a.y + 3);
            // Repeats the cropping of `draw_cropped` so that the border hugs the visible picture.
            // The limits 50 and 60 must stay equal to the cap passed to it.
            const float w = std::min(50.0f, static_cast<float>(texture->width) / ppp);
            const float h = std::min(60.0f, static_cast<float>(texture->height) / ppp);
            dl->AddRect(ImVec2(at.x - 1, at.y - 1), ImVec2(at.x + w + 1, at.y + h + 1), t.border.packed());
            draw_cropped(*texture, at, ImVec2(50, 60), ppp, gallery_tint(false));
        }
        if (hovered) widgets::tooltip("Style set: %s", set);
        if (clicked) (void)ctx.run("design.styleSet", Json{{"name", set}});
    }
}

bool table_style_tile(ribbon::RibbonContext& ctx, const std::string& style_id) {
    const theme::Tokens& t = theme::Tokens::get();
    Previews& cache = ctx.widgets.previews;
    const float ppp = pixels_per_point();
    ImGui::PushID("tstyle");
    ImGui::PushID(style_id.c_str());
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(58, 46));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImGui::PopID();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (hovered) dl->AddRectFilled(a, ImVec2(a.x + 58, a.y + 46), t.hover.packed(), 3);
    // Neither the language nor the theme is in the key: the cells hold no words, and the table is
    // rendered light and merely tinted when drawn.
    const std::string key = "tstyle:" + style_id + ":" +
                            std::to_string(cache.styles_key(ctx.session.doc, ctx.session.edit_generation)) + ":" +
                            key_number(ppp);
    const auto texture = cache.get_or(*ImGui::GetCurrentContext(), key, [&]() -> std::optional<Image> {
        doc::table::Table table(5, 4, 100);
        table.props.mut().style = style_id;
        // Each cell gets a single space at size 5, so that the small run, not text at the default
        // size, sets the height of the rows.
        doc::props::CharProps small;
        small.size = 5;
        for (auto& row : table.rows)
            for (auto& cell : row.cells)
                cell.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(" ", small))});
        std::vector<doc::Block> blocks;
        blocks.emplace_back(std::move(table));
        blocks.emplace_back(doc::para::Paragraph{});
        // At 0.48 of the window's scale the 104 × 70 sample takes about 50 × 34 points, inside the
        // 54 × 42 cap.
        return snippet_blocks(ctx.session.doc, std::move(blocks), false, 104, 70, ppp * 0.48f, 4);
    });
    if (texture) {
        const float w = std::min(54.0f, static_cast<float>(texture->width) / ppp);
        const float h = std::min(42.0f, static_cast<float>(texture->height) / ppp);
        // Centres the picture by the cropped size: one 50 wide starts (58 - 50) / 2 = 4 points in.
        draw_cropped(*texture, ImVec2(a.x + (58 - w) * 0.5f, a.y + (46 - h) * 0.5f), ImVec2(54, 42), ppp,
                     gallery_tint(false));
    }
    // Submits the tile's area again as the last item. The gallery relies on this: its inspection
    // note, hover test and `SameLine` all refer to the 58 × 46 tile after this returns.
    ImGui::SetCursorScreenPos(a);
    ImGui::Dummy(ImVec2(58, 46));
    return clicked;
}

void table_style_gallery(ribbon::RibbonContext& ctx) {
    struct Entry {
        bool builtin;
        std::string id, name;
    };
    // The entries are copied before drawing because a click runs a command on the document inside
    // the drawing loop, which must not be walking the style list at that time.
    std::vector<Entry> entries;
    for (const auto& s : ctx.session.doc.styles.styles)
        if (s.kind == doc::styles::StyleKind::table && !s.hidden)
            entries.push_back({s.builtin, s.id, shown_style_name(s)});
    // Puts the document's own styles ahead of the built-in ones. The stable sort keeps the style
    // sheet's order within both groups.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return !x.builtin && y.builtin; });
    // Counts 58 points and a gap of 1 for each tile, plus 2. Three styles give 179 and eight give
    // 474, cut to 420; with none, the 2 is raised to 64 by the call below.
    const float width = std::min(420.0f, static_cast<float>(entries.size()) * (58 + 1) + 2);
    // A scroll area that scrolls sideways only, the wheel's sideways turns too.
    ImGui::BeginChild("table_styles_gallery", ImVec2(std::max(64.0f, width), 64), false,
                      ImGuiWindowFlags_HorizontalScrollbar);
    // The spacing of 1 is the gap the width above counts on; `SameLine` uses it between tiles.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(1, 1));
    for (const Entry& e : entries) {
        const bool clicked = table_style_tile(ctx, e.id);
        note_tile(ctx, "Table Styles", "table.style", e.id, false);
        if (ImGui::IsItemHovered()) widgets::tooltip("%s", e.name.c_str());
        if (clicked && ctx.run("table.style", Json{{"style", e.id}})) ctx.canvas.focus_request = true;
        ImGui::SameLine();
    }
    // Popped before the child ends, since it was pushed inside the child.
    ImGui::PopStyleVar();
    ImGui::EndChild();
}

void style_preview(widgets::WidgetContext& ctx, const std::string& style_id, std::string_view kind, float width,
                   float height) {
    const theme::Tokens& t = theme::Tokens::get();
    Previews& cache = ctx.previews;
    const float ppp = pixels_per_point();
    const ImVec2 a = ImGui::GetCursorScreenPos();
    // Claims the area before drawing, so the dialog's layout is the same whether or not a picture
    // is there yet.
    ImGui::Dummy(ImVec2(width, height));
    const ImVec2 b(a.x + width, a.y + height);
    // The same grey or white also tints the picture, so its white paper blends into this
    // background with no visible edge.
    const ImU32 paper = t.dark ? IM_COL32(0xC8, 0xC8, 0xC8, 0xFF) : IM_COL32_WHITE;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(a, b, paper, 3);
    dl->AddRect(ImVec2(a.x + 0.5f, a.y + 0.5f), ImVec2(b.x - 0.5f, b.y - 0.5f), t.border.packed(), 3);
    // The kind is in the key because it selects the sample, and the size because dialogs may ask
    // for different ones. The 12 and 8 taken off must match the size passed to `snippet_blocks`.
    const std::string key = "manage:" + style_id + ":" + std::string(kind) + ":" +
                            std::to_string(cache.styles_key(ctx.session.doc, ctx.session.edit_generation)) + ":" +
                            key_number(ppp) + ":" + key_number(width - 12) + "x" + key_number(height - 8);
    const auto texture = cache.get_or(*ImGui::GetCurrentContext(), key, [&]() -> std::optional<Image> {
        std::vector<doc::Block> blocks;
        if (kind == "table") {
            doc::table::Table table(3, 4, width - 16);
            table.props.mut().style = style_id;
            for (std::size_t r = 0; r < table.rows.size(); ++r)
                for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                    // Column headings, row labels and plain cells make the style's treatment of
                    // the first row and column visible. The test `c < 4` keeps the index inside
                    // the array.
                    static constexpr const char* kHead[] = {"", "A", "B", "C"};
                    const std::string text = r == 0 ? (c < 4 ? kHead[c] : "") : (c == 0 ? "Row" : "1");
                    table.rows[r].cells[c].blocks = doc::Blocks({doc::para_block(sample_para(text, ""))});
                }
            blocks.emplace_back(std::move(table));
        } else if (kind == "character") {
            // A character style goes on the run and a paragraph style on the paragraph; any kind
            // other than the two named is treated as a paragraph style.
            doc::props::CharProps run;
            run.style = style_id;
            blocks.emplace_back(doc::para::Paragraph::with_text("AaBbCcYyZz", run));
        } else {
            blocks.emplace_back(sample_para("AaBbCcYyZz", style_id));
        }
        return snippet_blocks(ctx.session.doc, std::move(blocks), false, width - 12, height - 8, ppp, 4);
    });
    // Starting 2 points in and capped 4 points smaller, the picture leaves the border uncovered.
    if (texture) draw_cropped(*texture, ImVec2(a.x + 2, a.y + 2), ImVec2(width - 4, height - 4), ppp, paper);
}

}  // namespace quirewell::interface::previews

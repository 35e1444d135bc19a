/*
 * Handles the secondary click on the pages, builds and draws the context menu, and chooses the
 * mouse pointer's shape. A click first settles the session's selection (an equation, an object, or
 * the text under the pointer), then refreshes the kept suggestions, and then opens the popup.
 * While the popup shows, a flat list of entries is rebuilt each frame from the session and walked
 * recursively, and a clicked entry runs its command through the context. Suggestions are fetched
 * on opening and held in the canvas state, so drawing reuses them. The pointer step reads the same
 * canvas state and puts drags in progress ahead of what lies under the pointer.
 */
#include "interface/canvas/context_menu.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/fields/fields.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/objects/selected.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/cmd/table/pointer.hpp"
#include "engine/command.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "interface/a11y/access.hpp"
#include "interface/canvas/canvas.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/ink.hpp"
#include "interface/canvas/objects.hpp"
#include "interface/canvas/state.hpp"
#include "interface/canvas/table_mouse.hpp"
#include "interface/canvas/table_resize.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/text_paint.hpp"
#include "interface/chrome/text_paint_internal.hpp"
#include "interface/host.hpp"
#include "interface/ribbon/menus/menus.hpp"
#include "interface/widgets/widgets.hpp"
#include "interface/widgets/widgets_internal.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::canvas {

namespace detail {
TableSelection table_selection_kind(const engine::Session& s);
// What a chosen synonym replaces, from the selection of the word at the caret: the same start,
// the end drawn back over the white space after the word (to the start when the ends do not
// lie in the start's paragraph text on character boundaries).
engine::Selection synonym_target(const doc::Document& d, const engine::Selection& selection);
// The entries of the menu for the session's caret and selection and the kept suggestions.
std::vector<MenuEntry> context_entries(CanvasContext& ctx);
}  // namespace detail
using detail::context_entries;
using detail::synonym_target;
using detail::table_selection_kind;

using engine::Json;

namespace {

// The popup calls in `context_step` must all pass this same string, because ImGui hashes it into
// the popup's id. The leading ## keeps it out of any visible text.
constexpr const char* kPopup = "##pages_popup";

// Whether the caret is in a top-level body paragraph of the table of contents.
bool in_contents(const engine::Session& s) {
    const doc::Pos& at = s.selection.focus;
    if (!at.story.is_body() || at.path.size() != 1) return false;
    // Both ends of the range are inclusive: with a range of 2 to 5, a caret in block 5 counts and
    // one in block 6 does not. The path test above leaves out carets in a table.
    const auto range = engine::cmd::references::toc_range(s.doc.body);
    return range && at.path.ix[0] >= range->first && at.path.ix[0] <= range->second;
}

// Whether a path leads into a table cell (it then has more than one step).
bool in_table(const doc::Pos& p) { return p.path.size() > 1; }

// The strings of a JSON array in their order. Other elements are dropped, so ["a", 3, "b"] gives a
// and b, and a value that is not an array gives an empty list.
std::vector<std::string> texts_of(const Json& v) {
    std::vector<std::string> out;
    if (!v.is_array()) return out;
    for (const Json& e : v)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

}  // namespace

// A selected block of cells decides first. Without one, or when its table is not found, the paths
// of the selection's two ends are compared, and that way can tell only one cell from several, not
// whole rows, columns or tables.
TableSelection detail::table_selection_kind(const engine::Session& s) {
    if (auto range = s.cell_range()) {
        if (const doc::table::Table* table = s.doc.table(range->story, range->table)) {
            const std::size_t rows = table->rows.size();
            // The column count is the larger of the grid's length and the widest row's sum of
            // spans, as a row may reach past the grid. With 3 grid columns and a row spanning 2 +
            // 2 the count is 4, so a range over columns 0 to 2 is not whole rows. One cell adds at
            // most 63.
            std::size_t columns = table->grid.size();
            for (const auto& row : table->rows) {
                std::size_t sum = 0;
                for (const auto& cell : row.cells) sum += std::min<std::size_t>(cell.props->columns(), 63);
                columns = std::max(columns, sum);
            }
            // The range's last row and column are inclusive, hence the + 1: four rows are covered
            // by 0 to 3. A table with no rows or no columns never counts as covered.
            const bool all_rows = range->first_row == 0 && rows > 0 && range->last_row + 1 == rows;
            const bool all_columns = range->first_col == 0 && columns > 0 && range->last_col + 1 == columns;
            // Tested first, since a whole table also passes both single tests below.
            if (all_rows && all_columns) return TableSelection::whole_table;
            if (all_rows) return TableSelection::whole_columns;
            if (all_columns) return TableSelection::whole_rows;
            return range->cells(*table).size() >= 2 ? TableSelection::several_cells : TableSelection::one_cell;
        }
    }
    const doc::Pos &a = s.selection.anchor, &f = s.selection.focus;
    if (a.story == f.story && a.path.size() == f.path.size() && a.path.size() >= 3) {
        // A path into a table cell ends (…, table, row, cell, block): the cell is the pair
        // before the block, the table what comes before it.
        const std::size_t n = a.path.size();
        // For the paths (4, 1, 2, 0) and (4, 1, 3, 0), n is 4: the shared part is the table at 4,
        // the row is 1 in both and the cells 2 and 3 differ, so several cells are selected. The
        // last step is not compared, so two paragraphs of one cell remain one cell. The length
        // test above keeps n - 3 from wrapping around.
        const bool same_table = std::equal(a.path.ix.begin(), a.path.ix.begin() + (n - 3), f.path.ix.begin());
        const bool other_cell = a.path.ix[n - 3] != f.path.ix[n - 3] || a.path.ix[n - 2] != f.path.ix[n - 2];
        if (same_table && other_cell) return TableSelection::several_cells;
    }
    return TableSelection::one_cell;
}

void context_suggestions(CanvasContext& ctx) {
    engine::Session& s = ctx.session;
    CanvasState& c = ctx.canvas;
    // Both are cleared before the commands run, so a failed or empty answer cannot leave the
    // previous word's suggestions in the menu.
    c.context_spelling.reset();
    c.context_synonyms.reset();
    // Failures leave the menu without suggestions and show nothing.
    const std::string message = s.message;
    if (auto r = s.run("review.suggestions", Json::object()); r && !r->is_null()) c.context_spelling = *r;
    if (auto r = s.run("review.thesaurus", Json::object()); r && r->is_object() && r->contains("synonyms"))
        c.context_synonyms = (*r)["synonyms"];
    // Puts back the message from before both commands, whatever they left there.
    s.message = message;
}

// The list is flat: each `sub` must be followed by its own `end`, or `draw_entries` would take the
// later entries into that sub-menu. Labels are stored untranslated, and arguments are stored as
// JSON text which is parsed again on a click.
std::vector<MenuEntry> detail::context_entries(CanvasContext& ctx) {
    engine::Session& s = ctx.session;
    const CanvasState& c = ctx.canvas;
    std::vector<MenuEntry> out;
    using K = MenuEntry::Kind;
    auto item = [&](const char* label, const char* id, Json args = Json::object()) {
        out.push_back({K::item, label, id, args.dump()});
        // Equation commands get no shortcut text here, and `draw_entries` likewise skips the
        // enabled test for ids with this prefix.
        if (!std::string_view(id).starts_with("equation.")) out.back().shortcut = widgets::shortcut_text(s, id);
    };
    auto sep = [&] { out.push_back({K::separator, "", "", "{}"}); };
    auto sub = [&](const char* label) { out.push_back({K::submenu, label, "", "{}"}); };
    auto end = [&] { out.push_back({K::end, "", "", "{}"}); };

    // While an equation is being edited the menu holds equation entries alone: this branch returns
    // before any text, field, object or table entry is added.
    if (s.math) {
        if (auto r = s.run("equation.structureActions", Json::object()); r && r->is_object()) {
            std::optional<int64_t> level;
            bool any = false;
            // An action missing its name, label or a non-negative whole level is skipped, so one
            // malformed entry does not cost the others.
            for (const Json& a : r->value("actions", Json::array())) {
                if (!a.is_object() || !a.contains("action") || !a["action"].is_string() || !a.contains("label") ||
                    !a["label"].is_string() || !a.contains("level") || !a["level"].is_number_integer() ||
                    a["level"].get<int64_t>() < 0)
                    continue;
                const int64_t l = a["level"].get<int64_t>();
                // A separator goes wherever the level changes: levels 0, 0, 1 give two items, a
                // separator and one item. The first item has no level before it and so gets none.
                if (level && *level != l) sep();
                level = l;
                any = true;
                out.push_back({K::item, a["label"].get<std::string>(), "equation.structure",
                               Json{{"action", a["action"]}, {"level", l}}.dump()});
            }
            // Divides the structure actions from the fixed entries, and is left out when no action
            // was listed so that the menu does not begin with a separator.
            if (any) sep();
        }
        // Stays false when the command fails or the key is missing. The value is compared as JSON,
        // so one that is not a boolean also counts as false instead of throwing.
        bool display = false;
        if (auto r = s.run("equation.get", Json::object()); r && r->is_object())
            display = r->value("display", Json(false)) == Json(true);
        // The label names the state to change to, and the argument is its opposite of the present
        // one: a display equation offers Change to Inline with the value false.
        item(display ? "Change to Inline" : "Change to Display", "equation.display", Json{{"value", !display}});
        item("Professional", "equation.convert", Json{{"to", "professional"}});
        item("Linear", "equation.convert", Json{{"to", "linear"}});
        item("Equation Number", "equation.number");
        item("Close Equation", "equation.exit");
        return out;
    }

    // The spelling or grammar finding at the caret.
    if (c.context_spelling && c.context_spelling->is_object()) {
        const Json& f = *c.context_spelling;
        // Read as JSON first and converted only when it is a string, since asking `value()` for a
        // string directly would throw on a member of another type.
        const Json message = f.value("message", Json(""));
        out.push_back({K::label, message.is_string() ? message.get<std::string>() : "", "", "{}"});
        const auto suggestions = texts_of(f.value("suggestions", Json::array()));
        for (const std::string& t : suggestions)
            out.push_back({K::suggestion, t, "review.applySuggestion", Json{{"text", t}}.dump()});
        if (suggestions.empty()) out.push_back({K::note, "(no suggestions)", "", "{}"});
        // Ignoring and adding to the dictionary are offered for spelling findings only; a finding
        // of another kind shows just its message and suggestions.
        if (f.value("kind", Json("")) == Json("spelling")) {
            item("Ignore All", "review.ignoreAll");
            item("Add to Dictionary", "review.addToDictionary");
        }
        sep();
    }
    item("Cut", "edit.cut");
    item("Copy", "edit.copy");
    item("Paste", "edit.paste");
    sep();
    if (c.context_synonyms) {
        const auto synonyms = texts_of(*c.context_synonyms);
        // An empty list adds nothing, which avoids a sub-menu that opens with no entries.
        if (!synonyms.empty()) {
            sub("Synonyms");
            // The id and arguments are not what runs on a click: `draw_entries` sends this kind to
            // `apply_synonym` with the label as the new text.
            for (const std::string& t : synonyms) out.push_back({K::synonym, t, "text.insert", "{}"});
            end();
        }
    }
    item("Font\u2026", "ui.dialog", Json{{"name", "font"}});
    item("Paragraph\u2026", "ui.dialog", Json{{"name", "paragraph"}});
    item("Link\u2026", "ui.dialog", Json{{"name", "link"}});
    item("New Comment", "review.newComment");
    // The fields the field commands would act on: those of a selection, else the one at the caret.
    if (!engine::cmd::fields::selected(s).empty()) {
        sep();
        item("Update Field", "references.updateFields");
        item("Edit Field\u2026", "fields.setCode");
        item("Toggle Field Codes", "fields.toggleCode");
    } else if (in_contents(s)) {
        // Same label as the entry above but another command. As the second branch it is reached
        // only when no field is selected, so Update Field cannot appear twice.
        sep();
        item("Update Field", "references.updateToc");
    }
    // Only the focus is looked at, so a selection that starts outside a table and ends in a cell
    // still gets the table entries.
    const bool cell = in_table(s.selection.focus);
    if (!engine::cmd::objects::selected_all(s, 1).empty() || cell)
        item("View Alt Text\u2026", "view.altTextPane", Json{{"value", true}});
    // The two tests are independent: one asks the session for a single selected object, the other
    // asks the frame for a picture's media. Wrap Text can therefore appear without the picture
    // entries, and the picture entries without Wrap Text.
    const bool single = engine::cmd::objects::object_selection(s).has_value();
    const bool picture = ctx.frame.selected_picture_media().has_value();
    if (single || picture) {
        sep();
        if (picture) {
            item("Change Picture\u2026", "ui.changePicture");
            item("Reset Picture", "picture.reset");
            item("Size and Crop\u2026", "ui.tab", Json{{"tab", "Picture Format"}});
        }
        // Needs no `end` entry: the items inside come from the `wrap_text_items` callback while
        // drawing, not from this list.
        if (single) out.push_back({K::wrap_text, "Wrap Text", "", "{}"});
    }
    if (cell) {
        sep();
        sub("Insert");
        item("Insert Columns to the Left", "table.insertColumnLeft");
        item("Insert Columns to the Right", "table.insertColumnRight");
        item("Insert Rows Above", "table.insertRowAbove");
        item("Insert Rows Below", "table.insertRowBelow");
        end();
        sub("Delete");
        item("Delete Cells", "table.deleteCells");
        item("Delete Columns", "table.deleteColumn");
        item("Delete Rows", "table.deleteRow");
        item("Delete Table", "table.deleteTable");
        end();
        // Splitting is offered for one cell and merging for several cells, whole rows or whole
        // columns. A whole table gets neither, but gains AutoFit and, below the switch, the
        // caption entry.
        const TableSelection kind = table_selection_kind(s);
        switch (kind) {
        case TableSelection::one_cell:
            item("Split Cells", "table.split");
            break;
        case TableSelection::several_cells:
            item("Merge Cells", "table.merge");
            break;
        case TableSelection::whole_rows:
        case TableSelection::whole_columns:
            item("Merge Cells", "table.merge");
            item("Distribute Rows", "table.distributeRows");
            item("Distribute Columns", "table.distributeColumns");
            break;
        case TableSelection::whole_table:
            item("Distribute Rows", "table.distributeRows");
            item("Distribute Columns", "table.distributeColumns");
            sub("AutoFit");
            item("AutoFit Contents", "table.autofit", Json{{"mode", "contents"}});
            item("AutoFit Window", "table.autofit", Json{{"mode", "window"}});
            item("Fixed Column Width", "table.autofit", Json{{"mode", "fixed"}});
            end();
            break;
        }
        item("Text Direction", "table.textDirection");
        if (kind == TableSelection::whole_table) item("Insert Caption\u2026", "references.caption");
        item("Table Properties\u2026", "table.properties");
    }
    return out;
}

// For the text "quick brown" with 0 to 6 selected, "quick " is trimmed to 5 bytes and the result
// runs from 0 to 5, so the space survives the replacement. The returned anchor is the earlier end
// even if the selection was made backwards.
engine::Selection detail::synonym_target(const doc::Document& d, const engine::Selection& selection) {
    const auto [a, b] = selection.ordered();
    // An end in another paragraph stays: moved to the start's offset it could lie past that
    // paragraph's text or after the word's end, and the synonym would replace more than the word.
    if (a.story != b.story || a.path != b.path) return selection;
    // Stays 0 when the paragraph is not found or an offset fails the checks, which gives a caret
    // at the start that covers no text. The checks also keep `substr` from a start past the text
    // and the length from wrapping around.
    std::size_t n = 0;
    if (const doc::para::Paragraph* p = d.para(a.story, a.path))
        if (b.off >= a.off && b.off <= p->text.size() && base::utf8::is_boundary(p->text, a.off) &&
            base::utf8::is_boundary(p->text, b.off))
            n = base::trim_white_space_end(std::string_view(p->text).substr(a.off, b.off - a.off)).size();
    return engine::Selection{a, doc::Pos{b.story, b.path, a.off + n}};
}

namespace {

// Replaces the word at the caret with a synonym, keeping the spaces after the word.
void apply_synonym(CanvasContext& ctx, const std::string& synonym) {
    engine::Session& s = ctx.session;
    (void)ctx.run("select.zuva", Json::object());
    // Must sit between the two commands: it trims the selection the first one leaves, and the
    // second inserts over what is selected by then.
    s.selection = synonym_target(s.doc, s.selection);
    (void)ctx.run("text.insert", Json{{"text", synonym}, {"raw", true}});
}

// Draws the entries from `i` up to the matching end of a sub-menu (or the list's end).
void draw_entries(CanvasContext& ctx, const std::vector<MenuEntry>& entries, std::size_t& i) {
    using K = MenuEntry::Kind;
    // The index is shared by reference with nested calls, so when a sub-menu's call returns at its
    // `end`, the caller goes on with the entry after it.
    while (i < entries.size()) {
        const MenuEntry& e = entries[i++];
        switch (e.kind) {
        case K::end:
            return;
        case K::separator:
            ImGui::Separator();
            break;
        case K::label:
            // The label goes through "%s" so that a percent sign in a finding's message is printed
            // and not read as a format.
            ImGui::TextDisabled("%s", i18n::t(e.label).c_str());
            break;
        case K::note: {
            // Stands where the suggestions would: in the plain colour, set in italic.
            ImDrawList* dl = ImGui::GetWindowDrawList();
            // Marks where the text's vertices begin in the draw list, so the slant is applied to
            // the note and not to what was drawn before it.
            const int first = dl->VtxBuffer.Size;
            ImGui::TextUnformatted(i18n::t(e.label).c_str());
            theme::slant(dl, first, ImGui::GetItemRectMin().y + ImGui::GetTextLineHeight());
        } break;
        case K::submenu: {
            const bool open = widgets::begin_menu(i18n::t(e.label).c_str());
            if (open) {
                draw_entries(ctx, entries, i);
                widgets::end_menu();
            } else {
                // Skip the closed sub-menu's entries.
                int depth = 1;
                // With A opened and closed, the run "item, submenu B, item, end, end" takes the
                // depth from 1 to 2, back to 1 and then to 0, leaving the index just past A's own
                // `end`. Stopping at the first `end` would show the rest of A in the parent menu.
                while (i < entries.size() && depth > 0) {
                    if (entries[i].kind == K::submenu) ++depth;
                    if (entries[i].kind == K::end) --depth;
                    ++i;
                }
            }
            break;
        }
        case K::wrap_text:
            if (widgets::begin_menu(i18n::t(e.label).c_str())) {
                if (ctx.wrap_text_items) ctx.wrap_text_items();
                widgets::end_menu();
            }
            break;
        case K::suggestion:
        case K::synonym: {
            // The spelling suggestions stand out from the commands in the strong face.
            const bool strong = e.kind == K::suggestion;
            if (strong) fonts::push(fonts::Family::semibold, ImGui::GetFontSize());
            const bool clicked = widgets::menu_item(e.label.c_str());
            // Taken off before the click is handled, so the command does not run with the semibold
            // face still pushed.
            if (strong) fonts::pop();
            if (clicked) {
                if (e.kind == K::synonym)
                    apply_synonym(ctx, e.label);
                else
                    (void)ctx.run(e.id, Json::parse(e.args));
                ImGui::CloseCurrentPopup();
            }
            break;
        }
        case K::item: {
            const std::string& shortcut = e.shortcut;
            // Equation commands are shown enabled without asking the context; every other item is
            // greyed out when its command is not available.
            const bool enabled = e.id.starts_with("equation.") || ctx.enabled(e.id);
            if (widgets::menu_item(i18n::t(e.label).c_str(), shortcut.empty() ? nullptr : shortcut.c_str(),
                                   e.checked ? std::optional<bool>(true) : std::nullopt, enabled)) {
                (void)ctx.run(e.id, Json::parse(e.args));
                ImGui::CloseCurrentPopup();
            }
            break;
        }
        }
    }
}

}  // namespace

// Must run in this order: the selection is settled, suggestions are fetched for it, and the popup
// is drawn from both. A click during autoscrolling, or one outside the canvas, does not open the
// menu.
void context_step(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered, bool autoscrolling) {
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    const ImGuiIO& io = ImGui::GetIO();
    bool open = false;
    // A long touch is a secondary click.
    const bool secondary = (io.MouseClicked[1] || ctx.long_touched) && hovered && !autoscrolling;
    if (secondary) {
        const float px = io.MousePos.x, py = io.MousePos.y;
        // ImGui reports a missing mouse as a huge negative position, which is finite and so needs
        // the lower bound as well.
        const bool known = std::isfinite(px) && std::isfinite(py) && px > -1e6f;
        if (known) {
            const auto at = page_at(c.page_rects, laid, c.last_scale, px, py);
            const auto& service = s.services.layout;
            // Taken before the click changes anything: hits are looked up in the story being
            // edited, so a click while in a header searches that header's text.
            const doc::StoryRef story = s.selection.focus.story;
            auto hit = [&]() -> std::optional<doc::Pos> {
                if (!at || !service.hit) return std::nullopt;
                return service.hit(laid, at->page, story, at->x, at->y);
            };
            // A click outside a selected block of cells drops the block.
            if (auto range = s.cell_range(); range && at) {
                // Every cell rectangle on the clicked page is tested, edges included. The block is
                // kept if the click lies in one of them, so that the menu can act on the whole
                // block.
                bool inside = false;
                for (const auto& r : engine::cmd::table_mouse::cell_rects(laid, s.doc, *range))
                    inside = inside || (r.page == at->page && at->x >= r.x && at->x <= r.x + r.w && at->y >= r.y &&
                                        at->y <= r.y + r.h);
                if (!inside)
                    if (auto h = hit()) s.selection = engine::Selection::caret(*h);
            }
            if (at) {
                if (auto eq = layout::hit::equation_hit(laid, at->page, story, at->x, at->y)) {
                    // The caret is moved to the equation before the command that enters it runs. A
                    // click that hits no equation leaves the one being edited instead.
                    s.selection = engine::Selection::caret(eq->pos);
                    (void)ctx.run("equation.edit", Json{{"pos", docjson::to_value(eq->slot)}});
                } else if (s.math) {
                    (void)ctx.run("equation.exit", Json::object());
                }
            }
            // A secondary click on an object selects it and keeps the caret where it is.
            const bool on_object = !s.math && at && objects::select_at(ctx, laid, c.page_rects, c.last_scale, px, py);
            // `s.math` is tested after the equation commands, because they are what enters or
            // leaves an equation; inside one, the text hit must not move the caret.
            if (!s.math && at && !on_object) {
                if (auto h = hit()) {
                    const auto [a, b] = s.selection.ordered();
                    // Both ends count as inside: with 3 to 8 selected in a paragraph, a click at 8
                    // keeps the selection and one at 9 replaces it with a caret. A bare caret
                    // always moves to the click.
                    if (*h < a || b < *h || s.selection.is_caret()) s.selection = engine::Selection::caret(*h);
                }
            }
            // An object selected by the click has no spelling finding or synonyms.
            if (on_object) {
                c.context_spelling.reset();
                c.context_synonyms.reset();
            } else if (!s.math && at) {
                context_suggestions(ctx);
            }
            c.context_menu_anchor = std::make_pair(px, py);
        } else {
            // With no known position the anchor is dropped, so the menu does not reappear at the
            // place of an earlier click; ImGui then places it.
            c.context_menu_anchor.reset();
        }
        open = true;
    }
    if (c.context_menu_request) {
        // Cleared at once so that one request opens the menu once. The selection is left as it is,
        // and the menu is placed at the caret's lower edge.
        c.context_menu_request = false;
        context_suggestions(ctx);
        if (auto caret = caret_screen(ctx))
            c.context_menu_anchor = std::make_pair(caret->x, caret->y + caret->h);
        else
            c.context_menu_anchor.reset();
        open = true;
    }
    // A primary click over the canvas closes the menu, except in the frame that opens it, where
    // closing would undo the opening.
    const bool close = !open && io.MouseClicked[0] && hovered;
    if (open) {
        ImGui::OpenPopup(kPopup);
        if (ctx.host) ctx.host->request_repaint();
    }
    // The position has to be set before `BeginPopup`, which uses it up, and it applies only as the
    // popup appears.
    if (ImGui::IsPopupOpen(kPopup) && c.context_menu_anchor)
        ImGui::SetNextWindowPos(ImVec2(c.context_menu_anchor->first, c.context_menu_anchor->second),
                                ImGuiCond_Appearing);
    // The menu is at least 220 points wide, 260 for the equation menu (the menu body's own widths).
    ImGui::SetNextWindowSizeConstraints(ImVec2(s.math ? 260.0f : 220.0f, 0), ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopup(kPopup)) {
        a11y::note_menu("");
        fonts::push(fonts::Family::proportional, 13.0f);
        // Closing is done between `BeginPopup` and `EndPopup`, because `CloseCurrentPopup` acts on
        // the popup being built.
        if (close) {
            ImGui::CloseCurrentPopup();
        } else {
            // A list of its own for this frame, so the entry being drawn remains valid while its
            // command changes the session or the kept suggestions.
            const auto entries = context_entries(ctx);
            std::size_t i = 0;
            draw_entries(ctx, entries, i);
        }
        fonts::pop();
        ImGui::EndPopup();
    }
    // Asked again after drawing to notice every way the popup can open or close, including ImGui
    // closing it by itself. A change from the last frame requests one more repaint.
    const bool now_open = ImGui::IsPopupOpen(kPopup);
    if (now_open != c.context_menu_open && ctx.host) ctx.host->request_repaint();
    c.context_menu_open = now_open;
}

namespace {

ImGuiMouseCursor toolkit_cursor(objects::Cursor c) {
    switch (c) {
    case objects::Cursor::move:
        return ImGuiMouseCursor_ResizeAll;
    case objects::Cursor::resize_ew:
        return ImGuiMouseCursor_ResizeEW;
    case objects::Cursor::resize_ns:
        return ImGuiMouseCursor_ResizeNS;
    case objects::Cursor::resize_nesw:
        return ImGuiMouseCursor_ResizeNESW;
    case objects::Cursor::resize_nwse:
        return ImGuiMouseCursor_ResizeNWSE;
    // Also takes in the crosshair, which `pointer_shape` handles before calling this.
    default:
        return ImGuiMouseCursor_Arrow;
    }
}

// No value means the pointer's position is unknown or no object claims it, and the caller then
// goes on to the table or text rules.
std::optional<objects::Cursor> object_cursor(const CanvasContext& ctx, const layout::DocLayout& laid) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!std::isfinite(io.MousePos.x) || !std::isfinite(io.MousePos.y) || io.MousePos.x < -1e6f) return std::nullopt;
    return objects::cursor(ctx, laid, ctx.canvas.page_rects, ctx.canvas.last_scale, io.MousePos.x, io.MousePos.y);
}

}  // namespace

// The answer leaves by one of two ways: a special shape in `c.pointer_shape`, or an ImGui cursor
// set at the end. It is worked out afresh each frame, since ImGui resets its cursor with every new
// frame.
void pointer_shape(CanvasContext& ctx, const layout::DocLayout& laid, bool hovered) {
    CanvasState& c = ctx.canvas;
    engine::Session& s = ctx.session;
    const ImGuiIO& io = ImGui::GetIO();
    c.pointer_shape = PointerShape::toolkit;
    std::optional<ImGuiMouseCursor> cursor;
    // Outside the body the text cursor is used without looking for the selection bar. A drag by
    // lines keeps the arrow even when the pointer has moved off the bar and over the text.
    auto select_rule = [&] {
        if (!s.selection.focus.story.is_body()) return ImGuiMouseCursor_TextInput;
        if (c.unit_drag && c.unit_drag->unit == "line") return ImGuiMouseCursor_Arrow;
        const float px = io.MousePos.x, py = io.MousePos.y;
        if (std::isfinite(px) && std::isfinite(py))
            if (auto at = page_at(c.page_rects, laid, c.last_scale, px, py))
                return layout::hit::selection_bar_at(laid, at->page, at->x, at->y) ? ImGuiMouseCursor_Arrow
                                                                                   : ImGuiMouseCursor_TextInput;
        return ImGuiMouseCursor_TextInput;
    };
    // An object's own cursor (its handles, its body, the drag in progress), else the text rule.
    auto object_or_text = [&] {
        if (auto own = object_cursor(ctx, laid)) {
            if (*own == objects::Cursor::crosshair)
                c.pointer_shape = PointerShape::crosshair;
            else
                cursor = toolkit_cursor(*own);
            return;
        }
        cursor = select_rule();
    };
    // A stroke in progress keeps the drawing shape when the pointer leaves the canvas.
    const bool drawing = hovered || c.pen_stroke;
    switch (s.view.draw.mode.kind) {
    case engine::cmd::draw::DrawMode::pen:
    case engine::cmd::draw::DrawMode::eraser:
        if (drawing)
            c.pointer_shape = PointerShape::crosshair;
        else if (c.object_drag)
            object_or_text();
        break;
    case engine::cmd::draw::DrawMode::lasso:
        if (drawing)
            c.pointer_shape = c.ink.lasso && c.ink.lasso->move ? PointerShape::grabbing : PointerShape::crosshair;
        else if (c.object_drag)
            object_or_text();
        break;
    case engine::cmd::draw::DrawMode::select:
        // The shape tells what a press would do, so it follows the order in which a press is
        // offered to the tools: an object, then a table border, then the table's handles and
        // strips, then the text. Table cursors laid over the others would promise a border drag
        // where the press moves the object, or a handle where it drags the border. (The table
        // gestures run with the select tool only, so their cursors are asked for only here.)
        if (c.resize_drag) {
            cursor = table_resize::cursor(ctx, hovered, laid, c.last_scale);
            break;
        }
        if (c.table_drag) {
            cursor = table_mouse::cursor(ctx, hovered, laid, c.last_scale);
            break;
        }
        // Off the canvas with no object drag, no cursor is set here and ImGui's own choice stands.
        if (!hovered && !c.object_drag) break;
        if (c.object_drag || object_cursor(ctx, laid)) {
            object_or_text();
            break;
        }
        if (auto border = table_resize::cursor(ctx, hovered, laid, c.last_scale)) {
            cursor = *border;
            break;
        }
        if (auto aid = table_mouse::cursor(ctx, hovered, laid, c.last_scale)) {
            cursor = *aid;
            break;
        }
        cursor = select_rule();
        break;
    }
    // Runs after the switch so that the table pen overrides the shape of any drawing mode. The
    // cursor is cleared as well, or it would still be handed to ImGui alongside the crosshair.
    if (c.table_pen_mode != TablePen::none && (hovered || c.table_pen_stroke)) {
        c.pointer_shape = PointerShape::crosshair;
        cursor.reset();
    }
    if (cursor) ImGui::SetMouseCursor(*cursor);
}

}  // namespace quirewell::interface::canvas

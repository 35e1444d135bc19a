/*
 * Edits the layout of the index on one page and marks its entries on another. IndexForm::read
 * turns the switches of the document's INDEX field into settings, index_ui previews and edits
 * them, and the closing row sends them to references.index. MarkForm::read starts from the
 * selected text and the body's bookmarks; mark_ui edits that form and, through mark, runs
 * references.markEntry and keeps the outcome in the form's message. A mark does not close its
 * page; Close or Escape does.
 */
#include "interface/dialogs/refs_index.hpp"

#include <algorithm>
#include <charconv>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/dialogs/refs_toc.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_refs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// A Mark or Mark All: the outcome goes into the message; the form stays as it is.
void mark(dialogs::DialogContext& ctx, MarkForm& f, bool all);
}  // namespace detail
using detail::mark;

using Json = nlohmann::json;
using engine::cmd::references::FieldCode;

namespace {

// The column count from the \c switch, 1 to 4. Blanks around the number and one leading plus are
// dropped, and the rest must be digits to the end: " +3 " gives 3, "0" is clamped to 1 and "9" to
// 4, while "2x", an empty text or a number too large for 32 bits gives 1. So does a missing
// switch, unlike the form's own default of 2.
std::uint32_t index_columns(const FieldCode& code) {
    const auto* c = first_switch(code, 'c');
    if (!c || !c->second) return 1;
    std::string_view t = base::trim_white_space(*c->second);
    if (t.starts_with('+')) t.remove_prefix(1);
    std::uint32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return 1;
    return std::clamp<std::uint32_t>(v, 1, 4);
}

}  // namespace

IndexForm IndexForm::read(const dialogs::DialogContext& ctx) {
    IndexForm f;
    const std::optional<FieldCode> code = body_field(ctx.session.doc, "INDEX");
    // Without an INDEX field the form keeps its defaults. With one, a missing switch counts too:
    // no \h turns the headings off and no \c gives 1 column.
    if (!code) return f;
    f.kind = has_switch(*code, 'r') ? "runIn" : "indented";
    f.columns = index_columns(*code);
    const auto* e = first_switch(*code, 'e');
    // A tab in the \e text is read as page numbers at the right margin. The leader is not taken
    // from the field and stays "dot".
    f.rightAlign = e && e->second && e->second->find('\t') != std::string::npos;
    f.headings = has_switch(*code, 'h');
    return f;
}

// The leader is sent even when the numbers are not right-aligned. The names differ from those of
// index_json: `kind` goes out as "type" and `leader` as "tabLeader".
Json IndexForm::params() const {
    return Json{{"type", kind},
                {"columns", columns},
                {"rightAlign", rightAlign},
                {"tabLeader", leader},
                {"headings", headings}};
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json index_json(const IndexForm& f) {
    return Json{{"kind", f.kind},
                {"columns", f.columns},
                {"rightAlign", f.rightAlign},
                {"leader", f.leader},
                {"headings", f.headings}};
}

MarkForm MarkForm::read(const dialogs::DialogContext& ctx) {
    const engine::Session& s = ctx.session;
    MarkForm f;
    f.entry = std::string(base::trim_white_space(s.selected_text()));
    // Names starting with an underscore are not offered. When none remain, `bookmark` stays empty
    // and mark_ui dims the range option.
    if (const doc::Blocks* blocks = s.doc.story_blocks(doc::StoryRef::Body()))
        for (const auto& [name, pos] : s.doc.bookmarks(*blocks))
            if (!name.starts_with('_')) f.bookmarks.push_back(name);
    if (!f.bookmarks.empty()) f.bookmark = f.bookmarks.front();
    // The space at the end leaves the caret ready for the next word; params trims it, so an
    // untouched English field sends "See".
    f.see = i18n::t("See") + " ";
    return f;
}

// Only the chosen option adds its key: "range" the bookmark, "see" the cross-reference, "page"
// neither. Mark All sends the main entry a second time as "text", so " Ozone " goes out as "Ozone"
// under both names.
Json MarkForm::params(bool all) const {
    const std::string main(base::trim_white_space(entry));
    Json out{{"entry", main},
             {"subentry", std::string(base::trim_white_space(subentry))},
             {"bold", bold},
             {"italic", italic},
             {"all", all}};
    if (option == "range") out["bookmark"] = bookmark;
    if (option == "see") out["crossReference"] = std::string(base::trim_white_space(see));
    if (all) out["text"] = main;
    return out;
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json mark_json(const MarkForm& f) {
    return Json{{"entry", f.entry}, {"subentry", f.subentry}, {"option", f.option},
                {"see", f.see},     {"bookmark", f.bookmark}, {"bookmarks", f.bookmarks},
                {"bold", f.bold},   {"italic", f.italic},     {"message", f.message}};
}

void detail::mark(dialogs::DialogContext& ctx, MarkForm& f, bool all) {
    auto r = ctx.run("references.markEntry", f.params(all));
    if (!r) {
        f.message = r.error().message();
        return;
    }
    if (!all) {
        f.message = i18n::t("Entry marked.");
        return;
    }
    // The count stays 0 when the reply is not an object or its "marked" is missing, not an integer
    // or negative. With 12 there, the message reads "12 entries marked." in English.
    std::int64_t n = 0;
    if (r->is_object())
        if (const auto it = r->find("marked");
            it != r->end() && it->is_number_integer() && it->get<std::int64_t>() >= 0)
            n = it->get<std::int64_t>();
    f.message = i18n::fmt(i18n::t("{n} entries marked."), {{"n", std::to_string(n)}});
}

IndexPage index_ui(dialogs::DialogContext& ctx, IndexForm& f) {
    // The sample is built before the controls below edit the form, so a change shows in the next
    // frame.
    std::vector<SampleRow> rows;
    if (f.headings) rows.push_back({0, "A", ""});
    if (f.kind != "runIn") {
        rows.push_back({0, i18n::t("Atmosphere"), "1"});
        rows.push_back({1, i18n::t("Ionosphere"), "3"});
        rows.push_back({1, i18n::t("Mesosphere"), "4"});
    } else {
        rows.push_back(
            {0, i18n::t("Atmosphere") + ": " + i18n::t("Ionosphere") + ", 4; " + i18n::t("Mesosphere"), "3"});
    }
    sample(rows, f.rightAlign, leader_char(f.leader));
    dialogs::mark_item("index.preview");
    widgets::space(6);
    if (dialogs::begin_grid("idx")) {
        grid_label("Type:");
        if (dialogs::radio("Indented", f.kind == "indented")) f.kind = "indented";
        dialogs::mark_item("index.indented");
        ImGui::SameLine();
        if (dialogs::radio("Run-in", f.kind == "runIn")) f.kind = "runIn";
        dialogs::mark_item("index.runIn");
        grid_label("Columns:");
        int columns = static_cast<int>(f.columns);
        ImGui::SetNextItemWidth(60);
        // The flag clamps typed values as well as dragged ones.
        if (ImGui::DragInt("##idx_columns", &columns, 0.1f, 1, 4, "%d", ImGuiSliderFlags_AlwaysClamp))
            f.columns = static_cast<std::uint32_t>(std::clamp(columns, 1, 4));
        dialogs::mark_item("index.columns");
        grid_label("");
        dialogs::check("Page numbers at the right margin", f.rightAlign);
        dialogs::mark_item("index.rightAlign");
        grid_label("Tab leader:");
        ImGui::BeginDisabled(!f.rightAlign);
        choice("##idx_leader", f.leader, kLeaderChoices);
        ImGui::EndDisabled();
        dialogs::mark_item("index.leader", f.rightAlign);
        grid_label("");
        dialogs::check("Letter headings", f.headings);
        dialogs::mark_item("index.headings");
        dialogs::end_grid();
    }
    widgets::space(4);
    // Leaving here skips the closing row for this frame, so references.index is not run.
    if (widgets::button(i18n::t("Mark Entry\xE2\x80\xA6").c_str())) return IndexPage::mark;
    dialogs::mark_item("index.markEntry");
    return confirm_row(ctx, "references.index", f.params()) ? IndexPage::close : IndexPage::stay;
}

namespace {

// In a row that wraps: the next item, `width` wide, stays on the line of the one before when the
// line has room for it, else starts the next line. The dialog window grows with what it holds,
// so its line reaches as far as the screen lets the window grow.
void next_in_row(float width) {
    // Both edges are in screen coordinates. If the last item ends at 600 with a spacing of 8, a
    // width of 160 reaches 768 and stays on the line when `right` is 792; from 640 it would reach
    // 808 and wrap. Call this right after the item it measures from.
    const float after = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    const float right = std::max(ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x,
                                 screen->WorkPos.x + screen->WorkSize.x - ImGui::GetStyle().WindowPadding.x);
    if (after + width <= right) ImGui::SameLine();
}

}  // namespace

bool mark_ui(dialogs::DialogContext& ctx, MarkForm& f) {
    heading("Index");
    if (dialogs::begin_grid("xe")) {
        grid_label("Main entry:");
        line_field("##xe_entry", f.entry, 220);
        dialogs::mark_item("mark.entry");
        grid_label("Subentry:");
        line_field("##xe_sub", f.subentry, 220);
        dialogs::mark_item("mark.subentry");
        dialogs::end_grid();
    }
    heading("Options");
    if (dialogs::radio("Cross-reference:", f.option == "see")) f.option = "see";
    dialogs::mark_item("mark.see");
    next_in_row(160);
    // The radio button sets the option first, so the field opens in the frame of the click. While
    // dimmed it keeps its text, which params then leaves out.
    ImGui::BeginDisabled(f.option != "see");
    line_field("##xe_see", f.see, 160);
    ImGui::EndDisabled();
    if (dialogs::radio("This page", f.option == "page")) f.option = "page";
    dialogs::mark_item("mark.page");
    // Without bookmarks the option cannot be picked here, which keeps an empty bookmark name out
    // of the arguments.
    ImGui::BeginDisabled(f.bookmarks.empty());
    if (dialogs::radio("Pages of bookmark:", f.option == "range")) f.option = "range";
    ImGui::EndDisabled();
    dialogs::mark_item("mark.range", !f.bookmarks.empty());
    next_in_row(140);
    ImGui::BeginDisabled(f.option != "range");
    ImGui::SetNextItemWidth(140);
    if (widgets::combo_begin("##xe_bm", f.bookmark.c_str())) {
        for (const std::string& b : f.bookmarks)
            if (widgets::selectable(b.c_str(), b == f.bookmark)) f.bookmark = b;
        widgets::combo_end();
    }
    ImGui::EndDisabled();
    dialogs::mark_item("mark.bookmark", f.option == "range");
    heading("Page number style");
    dialogs::check("Bold", f.bold);
    dialogs::mark_item("mark.bold");
    // The width of a check box before it is drawn: a square as high as a frame, the inner spacing
    // and the label.
    next_in_row(ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                ImGui::CalcTextSize(i18n::t("Italic").c_str()).x);
    dialogs::check("Italic", f.italic);
    dialogs::mark_item("mark.italic");
    // A mark made in this frame shows its outcome in the next, since mark runs further down.
    if (!f.message.empty()) ImGui::TextUnformatted(f.message.c_str());
    widgets::space(8);
    // Trimmed as params trims it, so an entry of blanks alone dims both buttons and is not sent.
    const bool can_mark = !base::trim_white_space(f.entry).empty();
    dialogs::RightToLeft row;
    bool closed = row.button(i18n::t("Close"));
    dialogs::mark_item("mark.close");
    if (dialogs::escape_pressed()) closed = true;
    ImGui::BeginDisabled(!can_mark);
    const bool all = row.button(i18n::t("Mark All"));
    dialogs::mark_item("mark.markAll", can_mark);
    const bool one = row.primary(i18n::t("Mark"));
    dialogs::mark_item("mark.mark", can_mark);
    ImGui::EndDisabled();
    // Runs before `closed` is returned, so a mark clicked in the frame Escape is pressed is still
    // made.
    if (can_mark && (all || one)) mark(ctx, f, all);
    return closed;
}

}  // namespace quirewell::interface::dialogs_refs

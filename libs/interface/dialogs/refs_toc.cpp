/*
 * Turns the switches of a contents field, the document's styles and its first contents paragraph
 * into a TocForm, lets the dialog pages edit that form in place and hands it to references.toc as
 * arguments. TocForm::read builds the form, params turns it into the command's arguments when the
 * main page is confirmed, and toc_json writes it out for scripts. Each page function draws one
 * frame and answers with the page to show next, stay meaning no change. The form is the state the
 * pages share, so a choice made on the options page reaches the preview and the arguments of the
 * main page.
 */
#include "interface/dialogs/refs_toc.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/references/field_code.hpp"
#include "engine/cmd/references/toc.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/refs_caption.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/dialogs/styles.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_refs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The text a row of the Options page's style levels shows for a style name: the localised name
// when the sheet's first style of that display name is built in, else the name as it stands.
std::string toc_style_label(const doc::styles::StyleSheet& sheet, std::string_view name);
}  // namespace detail
using detail::toc_style_label;

// Steps the tests reach as well (declared again in them).
namespace detail {
// The contents preview's entries for the shown levels and the page-numbers switch: "Heading n"
// for n from 1 to the smaller of `levels` and 3, indented by n - 1, on page 2n - 1 when page
// numbers are on.
std::vector<SampleRow> toc_sample_rows(std::uint8_t levels, bool page_numbers);
}  // namespace detail
using detail::toc_sample_rows;

using Json = nlohmann::json;
using engine::cmd::references::FieldCode;

namespace {

// The instruction a document without a contents field is read from.
constexpr std::string_view kDefaultTocInstruction = "TOC \\o \"1-3\" \\h \\z \\u";

// Reads a whole piece of text as a level, allowing one leading plus sign. The number must fill the
// text and fit eight bits: "+2" gives 2, while an empty piece, "2x", "-1" and "256" give nothing.
std::optional<std::uint8_t> toc_level(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint8_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// The leader's name for the form. It comes from the document's paragraphs, not from the field
// code: the first body paragraph in a contents style decides, the heading above the contents not
// counting. Without a body or such a paragraph the answer is "dot".
std::string first_toc_leader(const doc::Document& d) {
    const doc::Blocks* blocks = d.story_blocks(doc::StoryRef::Body());
    if (!blocks) return "dot";
    for (const auto& b : *blocks) {
        const doc::para::Paragraph* p = b->para();
        if (!p || !p->props->style) continue;
        const std::string& style = *p->props->style;
        if (!style.starts_with("TOC") || style == "TOCHeading") continue;
        // Returns instead of going on, so the first contents entry decides even when it sets no
        // tab stops of its own.
        if (!p->props->tabs || p->props->tabs->empty()) return "dot";
        // Of several tab stops the last one counts. A leader outside the four named here becomes
        // "dot", so the form receives one of those four names.
        switch (p->props->tabs->back().leader) {
        case doc::props::TabLeader::none:
            return "none";
        case doc::props::TabLeader::dot:
            return "dot";
        case doc::props::TabLeader::hyphen:
            return "hyphen";
        case doc::props::TabLeader::underscore:
            return "underscore";
        default:
            return "dot";
        }
    }
    return "dot";
}

// A narrow drag field over a small level. ImGui edits an int, so the value goes through a copy and
// is written back only when it changed. With `blank_zero` a zero is drawn as an empty field, which
// the options page uses for a style that is not collected.
bool level_field(const char* id, std::uint8_t& level, int lo, int hi, bool blank_zero = false) {
    int v = level;
    ImGui::SetNextItemWidth(60);
    const bool changed =
        ImGui::DragInt(id, &v, 0.1f, lo, hi, blank_zero && v == 0 ? "" : "%d", ImGuiSliderFlags_AlwaysClamp);
    // The clamp comes before the narrowing cast, so a value outside eight bits could not wrap into
    // a wrong level.
    if (changed) level = static_cast<std::uint8_t>(std::clamp(v, lo, hi));
    return changed;
}

// Places the next item of a row that wraps, `width` wide: beside the last item when it still
// fits the room across, otherwise at the start of the next line. A window that sizes itself to
// its content measures its room by the widest it may grow to, never by its own width: that
// width follows what was drawn, so a row wrapped once would keep it narrow for good.
void wrap_beside(float width) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float left = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
    float room = ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x;
    if (ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_AlwaysAutoResize)
        room = ImGui::GetIO().DisplaySize.x - 2 * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x);
    // With the left edge at 20, room for 300, a spacing of 8 and the last item ending at 250, an
    // item 60 wide ends at 318 and stays beside it; one 70 wide would end at 328, past 320, and
    // goes to the next line.
    if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + width <= left + room) ImGui::SameLine();
}

// The label's width plus the frame padding on both sides, measured before the button is drawn so
// that wrap_beside can decide on its line. The `true` leaves out whatever follows "##" in a label,
// as ImGui does not draw it.
float button_width(const std::string& label) {
    return ImGui::CalcTextSize(label.c_str(), nullptr, true).x + 2 * ImGui::GetStyle().FramePadding.x;
}

}  // namespace

namespace {

// The form a contents field's code gives over the document's styles and its first contents paragraph.
TocForm toc_of(const dialogs::DialogContext& ctx, const FieldCode& code) {
    const doc::Document& d = ctx.session.doc;
    TocForm f;
    // Three levels stay when the o switch is missing, has no argument or holds no readable range.
    // Of a range only the second number is kept: "1-5" gives 5 levels.
    f.levels = 3;
    if (const auto* o = first_switch(code, 'o'); o && o->second)
        if (const auto range = engine::cmd::references::level_range(*o->second)) f.levels = range->second;
    // A range from the document can name a level outside what the form offers, so it is brought
    // into 1 to 9.
    f.levels = std::clamp<std::uint8_t>(f.levels, 1, 9);
    std::vector<std::pair<std::string, std::uint8_t>> pairs;
    // The t switch lists names and levels in turn, split at commas and trimmed: "Quote, 2, Title,
    // 1" gives Quote at 2 and Title at 1.
    if (const auto* t = first_switch(code, 't'); t && t->second) {
        std::vector<std::string> pieces;
        std::string_view rest = *t->second;
        while (true) {
            const std::size_t comma = rest.find(',');
            pieces.emplace_back(base::trim_white_space(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        // Steps over whole pairs. A last name without a level is dropped, and so is a pair whose
        // level cannot be read, without shifting the pairs after it.
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
            if (const auto level = toc_level(pieces[i + 1])) pairs.emplace_back(pieces[i], *level);
    }
    for (const doc::styles::Style& st : d.styles.styles) {
        if (st.kind != doc::styles::StyleKind::paragraph || st.hidden) continue;
        // Styles with these ids get no row, so a level the t switch gives one of them does not
        // reach the form either.
        if (st.id.starts_with("Heading") || st.id.starts_with("TOC")) continue;
        std::uint8_t level = 0;
        // Names match without regard to ASCII case and the first pair wins. The form keeps the
        // sheet's spelling and a row for each remaining style, at level 0 when no pair names it; a
        // pair that matches no row is lost.
        for (const auto& [name, l] : pairs)
            if (base::ascii_iequal(name, st.name)) {
                level = l;
                break;
            }
        f.styleLevels.emplace_back(st.name, level);
    }
    f.leader = first_toc_leader(d);
    f.pageNumbers = !has_switch(code, 'n');
    // The p switch carries the separator before the page number. Only a separator without a tab
    // turns right alignment off; with no p switch the form's default of true stays.
    if (const auto* p = first_switch(code, 'p'); p && p->second)
        f.rightAlign = p->second->find('\t') != std::string::npos;
    f.hyperlinks = has_switch(code, 'h');
    f.headingStyles = has_switch(code, 'o');
    f.outlineLevels = has_switch(code, 'u');
    f.tcFields = has_switch(code, 'f');
    return f;
}

}  // namespace

// Reading the default instruction through the same path gives a new table the same kind of form as
// an existing one: three levels, links, heading styles and outline levels on, TC fields off.
TocForm TocForm::read(const dialogs::DialogContext& ctx) {
    const std::optional<FieldCode> found = body_field(ctx.session.doc, "TOC");
    return toc_of(ctx, found ? *found : FieldCode::parse(kDefaultTocInstruction));
}

Json TocForm::params() const {
    // An object keyed by style name, holding only the collected styles. Two styles with the same
    // name share one key, and the later nonzero level stands.
    Json styles = Json::object();
    for (const auto& [name, level] : styleLevels)
        if (level != 0) styles[name] = level;
    return Json{{"levels", levels},
                {"pageNumbers", pageNumbers},
                {"rightAlign", rightAlign},
                {"tabLeader", leader},
                {"hyperlinks", hyperlinks},
                {"headingStyles", headingStyles},
                {"outlineLevels", outlineLevels},
                {"tcFields", tcFields},
                {"styleLevels", std::move(styles)}};
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json toc_json(const TocForm& f) {
    // Unlike params, this keeps the rows at level 0 and their order, as pairs of name and level,
    // so a row's place here is its index on the options page.
    Json levels = Json::array();
    for (const auto& [name, level] : f.styleLevels) levels.push_back(Json::array({name, level}));
    return Json{{"pageNumbers", f.pageNumbers},     {"rightAlign", f.rightAlign}, {"leader", f.leader},
                {"hyperlinks", f.hyperlinks},       {"levels", f.levels},         {"headingStyles", f.headingStyles},
                {"outlineLevels", f.outlineLevels}, {"tcFields", f.tcFields},     {"styleLevels", std::move(levels)}};
}

void sample(const std::vector<SampleRow>& rows, bool right_align, char leader) {
    const theme::Tokens& t = theme::Tokens::get();
    // Each row is 17 high with 5 above and below the block, so three rows make 61. An empty list
    // still gets the height of one row.
    const float w = 260, h = static_cast<float>(std::max<std::size_t>(rows.size(), 1)) * 17 + 10;
    // The position is taken before Dummy, which reserves the space and moves the cursor on.
    // Everything after it is painted straight into the draw list and does not affect the layout.
    const ImVec2 o = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(w, h));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(o, ImVec2(o.x + w, o.y + h), IM_COL32_WHITE, 2);
    dl->AddRect(o, ImVec2(o.x + w, o.y + h), t.border_strong.packed(), 2, 0, 1);
    fonts::push(fonts::Family::proportional, 11);
    const char leader_text[2] = {leader, '\0'};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SampleRow& r = rows[i];
        const float y = o.y + 5 + 17 * static_cast<float>(i);
        const float x = o.x + 8 + 12 * static_cast<float>(r.level);
        const float text_w = ImGui::CalcTextSize(r.text.c_str()).x;
        dl->AddText(ImVec2(x, y), IM_COL32_BLACK, r.text.c_str());
        if (r.page.empty()) continue;
        const float page_w = ImGui::CalcTextSize(r.page.c_str()).x;
        // Right aligned, the number ends 8 short of the sheet's edge; otherwise it follows the
        // text after a gap of 4.
        const float page_x = right_align ? o.x + w - 8 - page_w : x + text_w + 4;
        dl->AddText(ImVec2(page_x, y), IM_COL32_BLACK, r.page.c_str());
        if (!right_align || leader == '\0') continue;
        // The lower limit of 2 keeps the loop below moving even if the leader's glyph measures
        // zero.
        const float step = std::max(ImGui::CalcTextSize(leader_text).x, 2.0f);
        // Leaders stop 3 short of the number. With the text ending at 100, a step of 4 and the
        // number at 240, they run from 104 to 232.
        for (float p = x + text_w + 4; p + step < page_x - 3; p += step)
            dl->AddText(ImVec2(p, y), IM_COL32(90, 90, 90, 255), leader_text);
    }
    fonts::pop();
}

std::string detail::toc_style_label(const doc::styles::StyleSheet& sheet, std::string_view name) {
    // The first style under exactly that display name decides; ids play no part.
    for (const doc::styles::Style& s : sheet.styles.headers())
        if (s.name == name) return s.builtin ? i18n::builtin_style_name(name) : std::string(name);
    return std::string(name);
}

std::vector<SampleRow> detail::toc_sample_rows(std::uint8_t levels, bool page_numbers) {
    std::vector<SampleRow> rows;
    // Five levels still give three rows, on pages 1, 3 and 5. An empty page text makes sample draw
    // neither number nor leader for the row.
    for (unsigned n = 1; n <= std::min<unsigned>(levels, 3); ++n)
        rows.push_back({n - 1, i18n::fmt(i18n::t("Heading {n}"), {{"n", std::to_string(n)}}),
                        page_numbers ? std::to_string(2 * n - 1) : std::string()});
    return rows;
}

TocPage toc_ui(dialogs::DialogContext& ctx, TocForm& f) {
    // Drawn before the controls, so the preview shows a change made below from the next frame on.
    sample(toc_sample_rows(f.levels, f.pageNumbers), f.rightAlign, leader_char(f.leader));
    dialogs::mark_item("toc.preview");
    widgets::space(6);
    widgets::check(i18n::t("Include page numbers").c_str(), &f.pageNumbers);
    dialogs::mark_item("toc.pageNumbers");
    // Read after the check box above, so the block follows a click within the same frame. Greyed
    // choices keep their values, and params still sends them.
    ImGui::BeginDisabled(!f.pageNumbers);
    widgets::check(i18n::t("Page numbers at the right margin").c_str(), &f.rightAlign);
    dialogs::mark_item("toc.rightAlign", f.pageNumbers);
    // Only the choice waits for the right margin; its label waits with the block.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Tab leader:").c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!f.rightAlign);
    choice("##toc_leader", f.leader, kLeaderChoices);
    dialogs::mark_item("toc.leader", f.pageNumbers && f.rightAlign);
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    widgets::check(i18n::t("Link entries to their headings").c_str(), &f.hyperlinks);
    dialogs::mark_item("toc.hyperlinks");
    // The levels row and the page button row each wrap.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Levels:").c_str());
    wrap_beside(60);
    level_field("##toc_levels", f.levels, 1, 9);
    dialogs::mark_item("toc.levels");
    widgets::space(4);
    // The answer is held back until both buttons are drawn and marked, as an early return would
    // leave the second one out of that frame. A change of page then skips the confirm row.
    TocPage next = TocPage::stay;
    if (widgets::button(i18n::t("Options\xE2\x80\xA6").c_str())) next = TocPage::options;
    dialogs::mark_item("toc.options");
    const std::string modify = i18n::t("Modify\xE2\x80\xA6");
    wrap_beside(button_width(modify));
    if (widgets::button(modify.c_str())) next = TocPage::styles;
    dialogs::mark_item("toc.modify");
    if (next != TocPage::stay) return next;
    return confirm_row(ctx, "references.toc", f.params()) ? TocPage::close : TocPage::stay;
}

TocPage toc_options_ui(dialogs::DialogContext& ctx, TocForm& f) {
    heading("Collect entries from:");
    widgets::check(
        i18n::fmt(i18n::t("Heading styles (levels 1\xE2\x80\x93{n})"), {{"n", std::to_string(f.levels)}}).c_str(),
        &f.headingStyles);
    dialogs::mark_item("toc.headingStyles");
    ImGui::TextUnformatted(i18n::t("Other styles and their TOC level:").c_str());
    const float row = ImGui::GetFrameHeight() + 3;
    // The 3 added to a row is the cell padding of 1.5 above and below. Counting at least one row
    // avoids a height of 0, which ImGui takes as all the remaining space.
    const float height = std::min(180.0f, row * static_cast<float>(std::max<std::size_t>(f.styleLevels.size(), 1)));
    if (ImGui::BeginChild("toc_style_rows", ImVec2(300, height), false)) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 1.5f));
        if (ImGui::BeginTable("toc_styles", 2, ImGuiTableFlags_SizingFixedFit)) {
            for (std::size_t i = 0; i < f.styleLevels.size(); ++i) {
                auto& [name, level] = f.styleLevels[i];
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(toc_style_label(ctx.session.doc.styles, name).c_str());
                ImGui::TableSetColumnIndex(1);
                // Each row's field has the same label, so the row index is what keeps their ImGui
                // ids apart, also for styles with equal names.
                ImGui::PushID(static_cast<int>(i));
                level_field("##level", level, 0, 9, true);
                dialogs::mark_item("toc.style." + std::to_string(i));
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    widgets::check(i18n::t("Outline levels").c_str(), &f.outlineLevels);
    dialogs::mark_item("toc.outlineLevels");
    widgets::check(i18n::t("TC entry fields").c_str(), &f.tcFields);
    dialogs::mark_item("toc.tcFields");
    widgets::space(4);
    if (widgets::button(i18n::t("Reset").c_str())) {
        // Reset covers this page's choices only; the number of levels belongs to the main page and
        // stays.
        f.headingStyles = f.outlineLevels = true;
        f.tcFields = false;
        for (auto& [name, level] : f.styleLevels) level = 0;
    }
    dialogs::mark_item("toc.reset");
    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    return ok ? TocPage::toc : cancel ? TocPage::close : TocPage::stay;
}

// Picks one of the nine contents levels and opens the Modify Style dialog for its style. The form
// itself is not edited here; it is passed along so that the way back can restore it.
TocPage toc_styles_ui(dialogs::DialogContext& ctx, TocForm& f, std::uint8_t& level) {
    ImGui::TextUnformatted(i18n::t("Styles:").c_str());
    if (ImGui::BeginChild("toc_style_levels",
                          ImVec2(240, std::min(200.0f, 9 * ImGui::GetTextLineHeightWithSpacing() + 8)), true)) {
        for (std::uint8_t n = 1; n <= 9; ++n) {
            const std::string id = "TOC" + std::to_string(n);
            const doc::styles::Style* st = ctx.session.doc.styles.get(id);
            const std::string label = st ? st->name : "TOC " + std::to_string(n);
            // The part after "##" is not shown but makes the id unique, so two levels whose styles
            // have the same name can still be told apart.
            if (widgets::selectable((label + "##" + id).c_str(), level == n)) level = n;
            dialogs::mark_item("toc.level." + std::to_string(n));
        }
    }
    ImGui::EndChild();
    dialogs::mark_item("toc.styleList");
    widgets::space(6);
    if (widgets::button(i18n::t("Modify\xE2\x80\xA6").c_str())) {
        // When no dialog comes back, nothing is replaced and this page simply stays open.
        if (auto modify = dialogs::Dialog::modify_style(ctx, "TOC" + std::to_string(level))) {
            // Modify Style comes back to this page, as it is now, when it closes.
            dialogs::RefsDialog here{dialogs::RefsDialog::TocStyles{f, level}};
            modify->get<dialogs::ModifyStyleForm>()->back =
                dialogs::Box<dialogs::Dialog>(dialogs::Dialog(std::move(here)));
            ctx.dialog = std::move(modify);
            return TocPage::close;
        }
    }
    dialogs::mark_item("toc.modifyStyle");
    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    // Both buttons lead back to the main page, as there is no edit of the form to keep or discard.
    return ok || cancel ? TocPage::toc : TocPage::stay;
}

}  // namespace quirewell::interface::dialogs_refs

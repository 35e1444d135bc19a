/*
 * Draws the AutoCorrect dialog's three pages from a form holding a working copy of the
 * preferences, and sends changes back by two routes. Switches change only the form's copy and go
 * out together on OK, so Cancel drops them. Edits to the replacement and exception lists run their
 * command at once through `list_change`, which then refreshes the form's lists, so they outlast
 * Cancel. The `detail` functions work out which rows are shown and which buttons are enabled, from
 * the lists and the typed text alone.
 */
#include "interface/dialogs/autocorrect.hpp"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include <imgui.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/math_symbols.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/tools/autocorrect.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/review_compare.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_review {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The replacement list as the options give it: (from, to, built in), by the lower-cased from.
using Replacements = std::vector<std::tuple<std::string, std::string, bool>>;
// The list shows at most this many rows.
constexpr std::size_t kMaxReplacementRows = 500;
// The filter of the list: "Replace:" trimmed and lower-cased.
std::string replacement_filter(std::string_view from);
// The entries the list shows for a filter: those whose lower-cased from starts with it, at most
// kMaxReplacementRows of them, by index.
std::vector<std::size_t> shown_replacements(const Replacements& list, std::string_view filter);
// What the list buttons know, comparing exactly: an entry's from is `from`, and one such entry
// also has `to` as its replacement.
struct ReplacementFacts {
    // Turns the "Add" button into "Replace" and enables "Delete".
    bool exists = false;
    // Disables the add button, since the command would change nothing.
    bool same = false;
};
ReplacementFacts replacement_facts(const Replacements& list, std::string_view from, std::string_view to);
// Whether a typed exception, trimmed and lower-cased, is in the list.
bool exception_listed(const std::vector<std::string>& list, std::string_view typed);
// The keywords the Math AutoCorrect page shows for a filter: those whose name starts with the
// filter as typed, byte for byte (letter case counts).
std::vector<doc::math_symbols::SymbolEntry> shown_keywords(std::string_view filter);

}  // namespace detail
using detail::exception_listed;
using detail::kMaxReplacementRows;
using detail::replacement_facts;
using detail::replacement_filter;
using detail::ReplacementFacts;
using detail::Replacements;
using detail::shown_keywords;
using detail::shown_replacements;

using Json = nlohmann::json;

// A key serves three ends: it finds the switch in the options, names the argument in `params()`
// and forms the mark scripts look for. It must be one that `autocorrect_switch` knows, because
// `params()` reads through the pointer it gives. The page functions name the same keys in their
// own order, and a key they name that is not in this table draws no box.
const std::array<AutoCorrectSwitch, kAutoCorrectSwitchCount> kAutoCorrectSwitches{{
    {"replaceText", "Replace text as you type", 0},
    {"twoInitialCaps", "Correct TWo INitial CApitals", 0},
    {"capSentences", "Capitalize first letter of sentences", 0},
    {"capCells", "Capitalize first letter of table cells", 0},
    {"capDays", "Capitalize names of days", 0},
    {"capsLock", "Correct accidental usage of cAPS LOCK key", 0},
    {"smartQuotes", "Smart quotes instead of straight quotes", 1},
    {"fractions", "Fractions (1/2) as fraction characters (\xC2\xBD)", 1},
    {"ordinals", "Ordinals (1st) as superscript", 1},
    {"dashes", "Hyphens (--) as dashes (\xE2\x80\x94)", 1},
    {"links", "Internet addresses as links", 1},
    {"bullets", "Automatic bulleted lists", 1},
    {"numbering", "Automatic numbered lists", 1},
    {"borderLines", "Border lines", 1},
}};

namespace {

// Sizes in points. The lists are as wide as both replacement fields and 30 more, 110 + 260 + 30 =
// 400, which stays within the dialog's 420.
constexpr float kAcFromWidth = 110;
constexpr float kAcToWidth = 260;
constexpr float kAcExceptionWidth = 110;
constexpr float kAcMathFilterWidth = 140;
constexpr float kAcListMaxHeight = 170;
constexpr float kAcExceptionsMaxHeight = 90;
constexpr float kAcMathMaxHeight = 240;
constexpr float kAcFrameMargin = 6;
constexpr float kAutoCorrectWidth = 420;

// The switch of a key as a check box that scripts find as "autoCorrect.<key>".
void ac_switch_box(AutoCorrectForm& f, std::string_view key) {
    for (const AutoCorrectSwitch& s : kAutoCorrectSwitches) {
        if (s.key != key) continue;
        // Points into the form's own options, so ticking the box changes nothing in the session
        // until OK.
        bool* on = engine::cmd::tools::autocorrect_switch(f.options, key);
        if (on) dialogs::check(s.label, *on);
        dialogs::mark_item("autoCorrect." + std::string(key));
    }
}

// A vertical scroll area no higher than `max_height`, as high as `rows` rows of `row_height`
// need when they need less.
bool ac_begin_list(const char* id, float width, std::size_t rows, float row_height, float max_height) {
    const float padding = ImGui::GetStyle().WindowPadding.y * 2;
    // With 17-point rows and 8 points of padding above and below, 3 rows need 51 + 16 = 67 points,
    // while 20 rows need 356 and are held to a maximum of 170. An empty list still gets the height
    // of one row from the `std::max` below.
    const float height = std::min(max_height, static_cast<float>(rows) * row_height + padding);
    // The toolkit wants EndChild whatever this returns, so callers put it outside their `if`.
    return ImGui::BeginChild(id, ImVec2(width, std::max(height, row_height + padding)), true);
}

void ac_page_tabs(AutoCorrectForm& f) {
    // The position in both arrays is the value of `f.tab`, which `autocorrect_ui` tests to choose
    // the page; the order must stay the same in all three places.
    static constexpr const char* kTabs[] = {"AutoCorrect", "AutoFormat As You Type", "Math AutoCorrect"};
    static constexpr const char* kKeys[] = {"autoCorrect.tab.autoCorrect", "autoCorrect.tab.autoFormat",
                                            "autoCorrect.tab.math"};
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.5f));
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine();
        const std::string label = i18n::t(kTabs[i]);
        // Taken before the click is handled, so the page just chosen shows as current from the
        // next frame.
        const bool current = f.tab == i;
        const ImVec2 size(ImGui::CalcTextSize(label.c_str()).x + 16, ImGui::GetFrameHeight());
        // The part after "##" is not displayed but belongs to the item's identity, which keeps the
        // tabs apart even if two labels translate alike.
        if (widgets::selectable((label + "##ac_tab" + std::to_string(i)).c_str(), current, 0, size)) f.tab = i;
        if (current || ImGui::IsItemHovered())
            ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                                theme::Tokens::get().border_strong.packed(), 3);
        dialogs::mark_item(kKeys[i]);
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
}

// "Exceptions…": unfolds and folds the exceptions panel.
void ac_exceptions_toggle(AutoCorrectForm& f) {
    ImGui::Dummy(ImVec2(18, 0));
    ImGui::SameLine();
    if (widgets::small_button(i18n::t("Exceptions\xE2\x80\xA6").c_str())) f.showExceptions = !f.showExceptions;
    dialogs::mark_item("autoCorrect.exceptions");
}

void ac_exceptions_panel(dialogs::DialogContext& ctx, AutoCorrectForm& f) {
    // The frame's corner is noted now and the frame drawn at the end, when the height of the
    // content is known.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(0, kAcFrameMargin));
    ImGui::Indent(kAcFrameMargin);
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Don't capitalize after:").c_str());
    const std::vector<std::string> list = f.options.exception_list();
    // The pick is applied after the loop, so that all rows of one frame are compared with the same
    // text.
    std::optional<std::string> picked;
    const float row = ImGui::GetTextLineHeightWithSpacing();
    if (ac_begin_list("ac_exceptions", kAcExceptionWidth + 140, list.size(), row, kAcExceptionsMaxHeight)) {
        for (const std::string& e : list)
            if (widgets::selectable((e + "##exc").c_str(), e == f.exception)) picked = e;
    }
    ImGui::EndChild();
    dialogs::mark_item("autoCorrect.exceptionList");
    if (picked) f.exception = *picked;
    ImGui::SetNextItemWidth(kAcExceptionWidth);
    widgets::line_field("##ac_exception", f.exception);
    dialogs::mark_item("autoCorrect.exception");
    // Worked out after the field and the list had their turn, so the buttons fit the text as it is
    // now. With "approx." in the list, typing " Approx. " enables Delete and disables Add.
    const bool listed = exception_listed(list, f.exception);
    const bool can_add = !base::is_blank(f.exception) && !listed;
    ImGui::SameLine();
    ImGui::BeginDisabled(!can_add);
    const bool add = widgets::button((i18n::t("Add") + "##exc_add").c_str());
    ImGui::EndDisabled();
    dialogs::mark_item("autoCorrect.addException", can_add);
    ImGui::SameLine();
    ImGui::BeginDisabled(!listed);
    const bool remove = widgets::button((i18n::t("Delete") + "##exc_delete").c_str());
    ImGui::EndDisabled();
    dialogs::mark_item("autoCorrect.deleteException", listed);
    ImGui::EndGroup();
    ImGui::Unindent(kAcFrameMargin);
    // Reads the rectangle of the group just ended, so it must come before the next item, the Dummy
    // below, is placed.
    const ImVec2 bottom = ImGui::GetItemRectMax();
    ImGui::Dummy(ImVec2(0, kAcFrameMargin));
    ImGui::GetWindowDrawList()->AddRect(top, ImVec2(bottom.x + kAcFrameMargin, bottom.y + kAcFrameMargin),
                                        theme::Tokens::get().border.packed(), 3);
    // The commands run only after the panel is drawn, because `list` is this frame's snapshot.
    // `can_add` and `listed` exclude each other, so at most one of them runs. The field is cleared
    // only on success; after a failure the text stays to be corrected.
    if (add && can_add && list_change(ctx, f, Json{{"addException", f.exception}})) f.exception.clear();
    if (remove && listed && list_change(ctx, f, Json{{"deleteException", f.exception}})) f.exception.clear();
}

// The "Replace:" text does double duty: it is the entry to add or delete and also the filter of
// the list below it.
void ac_replacements(dialogs::DialogContext& ctx, AutoCorrectForm& f) {
    {
        FamilyGrid boxes("ac_boxes", 8, 2);
        if (boxes.open()) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(i18n::t("Replace:").c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(i18n::t("With:").c_str());
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::SetNextItemWidth(kAcFromWidth);
            widgets::line_field("##ac_from", f.from);
            dialogs::mark_item("autoCorrect.from");
            ImGui::TableSetColumnIndex(1);
            ImGui::SetNextItemWidth(kAcToWidth);
            widgets::line_field("##ac_to", f.to);
            dialogs::mark_item("autoCorrect.to");
        }
    }
    // A snapshot for the whole frame: `rows` and `picked` are indexes into it, not into the form's
    // options, which `list_change` may alter further down.
    const Replacements list = f.options.list();
    const std::vector<std::size_t> rows = shown_replacements(list, replacement_filter(f.from));
    std::optional<std::size_t> picked;
    std::string shown_texts;
    // The texts of the shown rows are gathered so that the fonts are asked once for all of them,
    // before any is drawn.
    for (std::size_t i : rows) shown_texts += std::get<0>(list[i]) + std::get<1>(list[i]);
    if (fonts::want(shown_texts) && ctx.host) ctx.host->request_repaint();
    // Each entry is 16 points high with half a point of cell padding above and below, 17 in all;
    // changing one of these means changing the others, or the list's height no longer fits its
    // rows.
    const float row = 17;
    if (ac_begin_list("ac_list", kAcFromWidth + kAcToWidth + 30, rows.size(), row, kAcListMaxHeight)) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(4, 0.5f));
        if (ImGui::BeginTable("ac_list_grid", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
            for (std::size_t i : rows) {
                const auto& [from, to, builtin] = list[i];
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                // The index in the hidden part keeps rows apart when two entries have the same
                // text.
                if (widgets::selectable((from + "##ac_row" + std::to_string(i)).c_str(), from == f.from, 0,
                                        ImVec2(kAcFromWidth, 16)))
                    picked = i;
                ImGui::TableSetColumnIndex(1);
                ImGui::TextUnformatted(to.c_str());
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    dialogs::mark_item("autoCorrect.list");
    // Setting `from` also changes the filter, so it waits until this frame's rows are drawn. The
    // next frame shows just the entries that start with the picked text.
    if (picked) {
        f.from = std::get<0>(list[*picked]);
        f.to = std::get<1>(list[*picked]);
    }

    // Worked out after a pick, so the buttons fit the row just chosen. With an entry from "teh" to
    // "the", those two texts give a disabled Replace and an enabled Delete; changing the second to
    // "then" enables Replace. Letter case counts here but not in the filter: "Teh" still lists the
    // entry, yet the button says Add.
    const ReplacementFacts facts = replacement_facts(list, f.from, f.to);
    const bool can_add = !base::is_blank(f.from) && !facts.same;
    ImGui::BeginDisabled(!can_add);
    const bool add = widgets::button((i18n::t(facts.exists ? "Replace" : "Add") + "##ac_add").c_str());
    ImGui::EndDisabled();
    dialogs::mark_item("autoCorrect.add", can_add);
    ImGui::SameLine();
    ImGui::BeginDisabled(!facts.exists);
    const bool remove = widgets::button((i18n::t("Delete") + "##ac_delete").c_str());
    ImGui::EndDisabled();
    dialogs::mark_item("autoCorrect.delete", facts.exists);
    bool done = false;
    if (add && can_add) done = list_change(ctx, f, Json{{"add", {{"from", f.from}, {"to", f.to}}}});
    if (remove && facts.exists) done = list_change(ctx, f, Json{{"delete", f.from}});
    // Clearing both fields also empties the filter, so the list shows from its beginning again;
    // after a failure they keep their text.
    if (done) {
        f.from.clear();
        f.to.clear();
    }
}

void ac_autocorrect_page(dialogs::DialogContext& ctx, AutoCorrectForm& f) {
    ac_switch_box(f, "twoInitialCaps");
    ac_switch_box(f, "capSentences");
    // The exceptions belong to the sentence switch above, so the toggle and its panel have to
    // follow it directly.
    ac_exceptions_toggle(f);
    if (f.showExceptions) ac_exceptions_panel(ctx, f);
    for (std::string_view key : {"capCells", "capDays", "capsLock", "replaceText"}) ac_switch_box(f, key);
    ac_replacements(ctx, f);
}

void ac_autoformat_page(AutoCorrectForm& f) {
    heading("Replace as you type");
    for (std::string_view key : {"smartQuotes", "fractions", "ordinals", "dashes", "links"}) ac_switch_box(f, key);
    heading("Apply as you type");
    for (std::string_view key : {"bullets", "numbering", "borderLines"}) ac_switch_box(f, key);
}

void ac_math_page(dialogs::DialogContext& ctx, AutoCorrectForm& f) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kAutoCorrectWidth);
    ImGui::TextWrapped("%s",
                       i18n::t("In equations, typing a name after a backslash replaces it with its symbol.").c_str());
    ImGui::PopTextWrapPos();
    (void)dialog_fields::labelled_field("Replace:", "##ac_math_filter", f.mathFilter, kAcMathFilterWidth);
    dialogs::mark_item("autoCorrect.mathFilter");
    // The filter is matched against the bare name; the backslash is put in front only when the row
    // is drawn.
    const std::vector<doc::math_symbols::SymbolEntry> shown = shown_keywords(f.mathFilter);
    std::string symbols;
    for (const auto& e : shown) symbols += base::utf8::encode(e.ch);
    if (fonts::want(symbols) && ctx.host) ctx.host->request_repaint();
    if (ac_begin_list("ac_math", kAcFromWidth + kAcToWidth + 30, shown.size(), ImGui::GetTextLineHeight() + 1,
                      kAcMathMaxHeight)) {
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(8, 0.5f));
        if (ImGui::BeginTable("ac_math_grid", 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg)) {
            for (const auto& e : shown) {
                ImGui::TableNextRow();
                ImGui::TableSetColumnIndex(0);
                ImGui::TextUnformatted(("\\" + std::string(e.name)).c_str());
                ImGui::TableSetColumnIndex(1);
                ImGui::TextUnformatted(base::utf8::encode(e.ch).c_str());
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    dialogs::mark_item("autoCorrect.mathList");
}

}  // namespace

// Only the options come from the session. They are a copy, so giving up the dialog needs no
// undoing of the switches.
AutoCorrectForm AutoCorrectForm::read(const dialogs::DialogContext& ctx) {
    AutoCorrectForm f;
    f.options = ctx.session.prefs.autocorrect;
    return f;
}

// Sends every switch of the table, changed or not, and leaves the lists out, since `list_change`
// has already applied their edits.
Json AutoCorrectForm::params() const {
    Json args = Json::object();
    for (const AutoCorrectSwitch& s : kAutoCorrectSwitches)
        args[std::string(s.key)] = *engine::cmd::tools::autocorrect_switch(options, s.key);
    return args;
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json autocorrect_json(const AutoCorrectForm& f) {
    return Json{{"tab", f.tab},
                {"options", Json::parse(f.options.to_json().dump())},
                {"from", f.from},
                {"to", f.to},
                {"showExceptions", f.showExceptions},
                {"exception", f.exception},
                {"mathFilter", f.mathFilter},
                {"message", f.message}};
}

// Runs one list edit at once and tells whether it succeeded, which callers use to decide whether
// to clear their fields. A failure leaves the form's lists alone and puts the reason in the
// message.
bool list_change(dialogs::DialogContext& ctx, AutoCorrectForm& f, const Json& args) {
    auto r = ctx.run("tools.autocorrect", args);
    if (!r) {
        f.message = r.error().message();
        return false;
    }
    const engine::cmd::tools::AutoCorrectPrefs& now = ctx.session.prefs.autocorrect;
    // Only the four list members are taken over. Copying the whole preferences would undo switches
    // ticked in the dialog and not yet confirmed: one turned off before adding a replacement must
    // still be off afterwards.
    f.options.entries = now.entries;
    f.options.removed = now.removed;
    f.options.exceptions = now.exceptions;
    f.options.exceptionsRemoved = now.exceptionsRemoved;
    f.message.clear();
    return true;
}

std::string detail::replacement_filter(std::string_view from) {
    // A text of white space alone becomes an empty filter, which shows every entry up to the row
    // limit.
    return doc::unicode::to_lower(base::trim_white_space(from));
}

std::vector<std::size_t> detail::shown_replacements(const Replacements& list, std::string_view filter) {
    std::vector<std::size_t> rows;
    // The scan stops at the limit, so the first 500 matches in list order are shown, and a longer
    // filter is the way to the others. Only the entry is lower-cased here; the filter must come in
    // lower case already, as `replacement_filter` gives it.
    for (std::size_t i = 0; i < list.size() && rows.size() < kMaxReplacementRows; ++i)
        if (filter.empty() || doc::unicode::to_lower(std::get<0>(list[i])).starts_with(filter)) rows.push_back(i);
    return rows;
}

ReplacementFacts detail::replacement_facts(const Replacements& list, std::string_view from, std::string_view to) {
    ReplacementFacts facts;
    // Goes on after the first match, so with several entries of the same `from`, `same` is true if
    // any of them has this replacement.
    for (const auto& [f, t, builtin] : list) {
        if (f != from) continue;
        facts.exists = true;
        if (t == to) facts.same = true;
    }
    return facts;
}

bool detail::exception_listed(const std::vector<std::string>& list, std::string_view typed) {
    // Only the typed text is lower-cased and trimmed; an entry is found only if the list holds it
    // in that form.
    const std::string key = doc::unicode::to_lower(base::trim_white_space(typed));
    return std::find(list.begin(), list.end(), key) != list.end();
}

std::vector<doc::math_symbols::SymbolEntry> detail::shown_keywords(std::string_view filter) {
    std::vector<doc::math_symbols::SymbolEntry> shown;
    for (const auto& e : doc::math_symbols::symbols())
        if (e.name.starts_with(filter)) shown.push_back(e);
    return shown;
}

// Draws one frame of the dialog and gives true when it is finished, either cancelled or with its
// switches accepted.
bool autocorrect_ui(dialogs::DialogContext& ctx, AutoCorrectForm& f) {
    // An empty strip of the full width keeps the content from getting narrower when a page with
    // less on it is chosen.
    ImGui::Dummy(ImVec2(kAutoCorrectWidth, 0));
    ac_page_tabs(f);
    if (f.tab == 2)
        ac_math_page(ctx, f);
    else if (f.tab == 1)
        ac_autoformat_page(f);
    else
        ac_autocorrect_page(ctx, f);
    // A list edit that failed on the page above shows its message in this same frame; a failure of
    // the OK below shows in the next one.
    error(f.message);
    const auto [ok, cancel] = dialogs_review::buttons(ctx, true);
    // Tested before OK, so the switches are not sent when both come together. List edits already
    // made stay.
    if (cancel) return true;
    if (!ok) return false;
    // A refused command keeps the dialog open with the reason in its message and the switches as
    // the user set them.
    if (auto r = ctx.run("tools.autocorrect", f.params()); !r) {
        f.message = r.error().message();
        return false;
    }
    return true;
}

}  // namespace quirewell::interface::dialogs_review

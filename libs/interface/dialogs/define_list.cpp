/*
 * Shows and applies a dialog that edits the nine levels of a multilevel list. Opening it copies
 * the levels of the list at the caret, or default numbering when there is none, into a form whose
 * lengths are held in the user's unit instead of points. In each frame the level picker sets the
 * current level, the preview draws the whole form, and the two grids edit that level in place. The
 * document is untouched until OK, which converts the form back to points and null values and runs
 * list.define; Cancel simply closes.
 */
#include "interface/dialogs/define_list.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <imgui.h>

#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/text/num_format.hpp"
#include "engine/cmd/lists/lists.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_lists {

// A step its test reaches as well (declared again in it).
namespace detail {
// Chooses a number style for level `index`: a bullet takes "•" as its text; a number takes
// "%n." when the level was a bullet or its text refers to no level, else keeps its text.
void choose_format(LevelForm& level, std::size_t index, std::string_view keyword);
}  // namespace detail
using detail::choose_format;

using Json = nlohmann::json;

namespace {

// The number styles offered, in menu order: (keyword, sample label).
struct NumberStyle {
    // Stored as it stands in a level's format and sent to list.define; the caption is never
    // stored.
    std::string_view keyword;
    // Doubles as the key from which style_label makes the caption, so the bullet and the empty
    // sample must keep these exact values.
    std::string_view sample;
};
constexpr std::array<NumberStyle, 10> kNumberStyles{{{"decimal", "1, 2, 3, \xE2\x80\xA6"},
                                                     {"lowerLetter", "a, b, c, \xE2\x80\xA6"},
                                                     {"upperLetter", "A, B, C, \xE2\x80\xA6"},
                                                     {"lowerRoman", "i, ii, iii, \xE2\x80\xA6"},
                                                     {"upperRoman", "I, II, III, \xE2\x80\xA6"},
                                                     {"decimalZero", "01, 02, 03, \xE2\x80\xA6"},
                                                     {"ordinal", "1st, 2nd, 3rd, \xE2\x80\xA6"},
                                                     {"cardinalText", "One, Two, Three, \xE2\x80\xA6"},
                                                     {"bullet", "\xE2\x80\xA2"},
                                                     {"none", ""}}};

// Limits the start value both when a level is read and in the entry field.
constexpr std::uint32_t kMaxStart = 32767;
constexpr float kLowestPosition = -10, kHighestPosition = 22;  // in the unit, whatever the unit

// A missing, null or non-string member gives an empty string, which is how a null style or font
// enters the form; LevelForm::params turns empty back into null.
std::string member_text(const Json& o, const char* name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool member_flag(const Json& o, const char* name) {
    const auto it = o.find(name);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// A whole number of at least 0, or none.
std::optional<std::uint64_t> whole(const Json& o, const char* name) {
    const auto it = o.find(name);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    // Unsigned values are taken before the signed branch so that numbers above the int64 range are
    // not read as negative.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        return v < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(v));
    }
    const double d = it->get<double>();
    // A floating value counts only when it is whole: 3.0 gives 3, 2.5 gives none. The negated
    // comparison also rejects NaN, and the upper bound keeps the cast below within the range of
    // uint64.
    if (!(d >= 0) || d != std::floor(d) || d > 1e18) return std::nullopt;
    return static_cast<std::uint64_t>(d);
}

// A length in points as a form value; none when it is not a finite number.
std::optional<float> length(const Json& o, const char* name, double factor) {
    const auto it = o.find(name);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    // The factor is the number of points in one unit: with a factor of 72, 36 points become 0.5.
    const float v = static_cast<float>(it->get<double>() / factor);
    return std::isfinite(v) ? std::optional<float>(v) : std::nullopt;
}

// The inverse of length: with a factor of 72, 0.5 becomes 36. A result that is not finite becomes
// null, as JSON has no number for it.
Json points(float value, double factor) {
    const double p = static_cast<double>(value) * factor;
    return std::isfinite(p) ? Json(static_cast<float>(p)) : Json(nullptr);
}

// Takes the number shown to the user, counted from 1, not an index into the levels.
std::string level_name(std::size_t n) { return i18n::fmt(i18n::t("Level {n}"), {{"n", std::to_string(n)}}); }

// An unknown keyword gives the same empty sample as "none", so style_label shows both as "None".
std::string_view sample_of(std::string_view keyword) {
    for (const NumberStyle& s : kNumberStyles)
        if (s.keyword == keyword) return s.sample;
    return {};
}

// A combo box over (caption, chosen) entries, each marked for scripts as `id`.`key`.
class Choice {
public:
    // The combo box stays open for the object's lifetime, so callers give each Choice a scope that
    // ends before the next field is drawn. Entries may be added only while open() is true.
    Choice(const char* id, const std::string& shown, float width = 0) : id_(id) {
        if (width > 0) ImGui::SetNextItemWidth(width);
        open_ = widgets::combo_begin((std::string("##") + id).c_str(), shown.c_str());
    }
    ~Choice() {
        // ImGui wants the end call only when the begin call returned true. The box itself is
        // marked after its entries, once the popup is finished.
        if (open_) widgets::combo_end();
        dialogs::mark_item(id_);
    }
    // A copy would end the same combo box a second time.
    Choice(const Choice&) = delete;
    Choice& operator=(const Choice&) = delete;
    bool open() const { return open_; }
    bool item(const std::string& caption, bool selected, const std::string& key) {
        // The key goes on the ID stack because ImGui derives an entry's identity from its caption;
        // two paragraph styles with the same name would otherwise collide.
        ImGui::PushID(key.c_str());
        const bool chosen = widgets::selectable(caption.c_str(), selected);
        ImGui::PopID();
        dialogs::mark_item(std::string(id_) + "." + key);
        return chosen;
    }

private:
    // Only the pointer is kept, so the text must outlive the object; the callers here pass string
    // literals.
    const char* id_;
    bool open_ = false;
};

void level_picker(ListForm& form) {
    ImGui::BeginGroup();
    ImGui::TextUnformatted(i18n::t("Click level to modify:").c_str());
    for (std::size_t i = 0; i < 9; ++i) {
        const std::string n = std::to_string(i + 1);
        // The captions and script marks count from 1 while form.level counts from 0: clicking "3"
        // stores 2.
        if (widgets::selectable(n.c_str(), form.level == i, 0, ImVec2(36, 0))) form.level = i;
        dialogs::mark_item("mll_level." + n);
    }
    ImGui::EndGroup();
}

}  // namespace

// Draws one line per level straight into the window's draw list: the sample number, then a bar
// standing for the paragraph's text. The level being edited is darker than the rest.
void preview(const ListForm& form) {
    const double factor = options::factor();
    const float w = 300, h = 179;
    const ImVec2 o = ImGui::GetCursorScreenPos();
    // Reserves the area in the layout and gives mark_item an item to refer to, since draw list
    // shapes are not items.
    ImGui::Dummy(ImVec2(w, h));
    dialogs::mark_item("mll_preview");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(o.x + w, o.y + h);
    dl->AddRectFilled(o, end, IM_COL32_WHITE, 2);
    dl->AddRect(o, end, theme::Tokens::get().border_strong.packed(), 2, 0, 1);
    // Leaves before the clip rectangle and the font are pushed, so each push below keeps its
    // matching pop.
    if (form.levels.empty()) return;
    dl->PushClipRect(o, end, true);
    fonts::push(fonts::Family::proportional, 10.5f);
    // The scale fits 324 points into the width less 8 on either side: 284 / 324 is about 0.88, so
    // an indent of 36 points is drawn about 32 to the right of x0.
    const float available = w - 40, scale = (w - 16) / 324, x0 = o.x + 8, xr = end.x - 8;
    const auto offset = [&](float value) {
        const float p = static_cast<float>(value * factor) * scale;
        // Negative positions are drawn at the left edge and large ones stop at 260, so a number
        // stays in view whatever is typed. NaN is caught first because clamp would let it through.
        return std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, available);
    };
    for (std::size_t i = 0; i < form.levels.size(); ++i) {
        const LevelForm& l = form.levels[i];
        const bool editing = i == form.level;
        // The centre line of the row. Rows are 19 high, so the first is centred 13.5 below the top
        // and the ninth at 165.5, inside the height of 179.
        const float y = o.y + 4 + 19 * static_cast<float>(i) + 9.5f;
        const std::string text = form.sample(i);
        const float text_w = ImGui::CalcTextSize(text.c_str()).x;
        float x = x0 + offset(l.alignedAt);
        // The aligned position is the number's left edge, its middle or its right edge, according
        // to the alignment.
        if (l.align == "right") x -= text_w;
        if (l.align == "center") x -= text_w / 2;
        const ImU32 ink = editing ? IM_COL32_BLACK : IM_COL32(150, 150, 150, 255);
        dl->AddText(ImVec2(x, y - ImGui::GetTextLineHeight() / 2), ink, text.c_str());
        const float text_end = x + text_w;
        // With a tab the bar starts at the text indent, but at least 2 past the number, so a long
        // number pushes it right. The tab stop's own position plays no part in the preview.
        const float bar = l.follow == "nothing" ? text_end
                          : l.follow == "space" ? text_end + 3
                                                : std::max(x0 + offset(l.indentAt), text_end + 2);
        // A number reaching the right margin leaves no room, and the rectangle would have its
        // corners reversed.
        if (bar < xr)
            dl->AddRectFilled(ImVec2(bar, y - 2), ImVec2(xr, y + 2),
                              editing ? IM_COL32(120, 120, 120, 255) : IM_COL32(205, 205, 205, 255), 1);
    }
    fonts::pop();
    dl->PopClipRect();
}

namespace {

// The width of the two grids' label column, so that their fields line up: the widest label,
// a check box's label with its box.
float label_column() {
    // Measures the translated captions, so the width follows the interface language. The captions
    // are repeated from the two grids; one added or changed there belongs here too, or it may be
    // wider than the column.
    float widest = 0;
    for (const char* label : {"Enter formatting for number:", "Number style for this level:",
                              "Include level number from:", "Start at:", "Link level to style:", "Font:",
                              "Number alignment:", "Aligned at:", "Text indent at:", "Follow number with:"})
        widest = std::max(widest, ImGui::CalcTextSize(i18n::t(label).c_str()).x);
    const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x;
    for (const char* label : {"Restart list after:", "Add tab stop at:"})
        widest = std::max(widest, box + ImGui::CalcTextSize(i18n::t(label).c_str()).x);
    return std::ceil(widest);
}

// Edits level l, which must be form.levels[k]; k counts from 0 and decides which higher levels can
// be chosen.
void number_grid(ListForm& form, LevelForm& l, std::size_t k, float labels) {
    dialog_fields::section_heading("Number format");
    dialogs::FieldGrid grid("mll_number", 2, labels);
    if (!grid.open()) return;
    grid.label("Enter formatting for number:");
    grid.cell();
    ImGui::SetNextItemWidth(220);
    widgets::line_field("##mll_text", l.text);
    dialogs::mark_item("mll_text");

    grid.label("Number style for this level:");
    grid.cell();
    {
        // The block closes the combo box before the next label is laid out.
        Choice style("mll_style", style_label(sample_of(l.format)), 220);
        if (style.open())
            for (const NumberStyle& s : kNumberStyles)
                if (style.item(style_label(s.sample), s.keyword == l.format, std::string(s.keyword)))
                    choose_format(l, k, s.keyword);
    }
    // The first level has no level above it, so it gets neither this field nor the restart fields
    // below.
    if (k > 0) {
        grid.label("Include level number from:");
        grid.cell();
        // Works as a menu, not a setting: its caption stays blank and no entry is selected. Each
        // choice appends a reference to the end of the text, so on level 3 "%3." becomes "%3.%1"
        // when Level 1 is chosen.
        Choice include("mll_include", std::string(), 220);
        if (include.open())
            for (std::size_t n = 1; n <= k; ++n)
                if (include.item(level_name(n), false, std::to_string(n))) l.text += "%" + std::to_string(n);
    }
    grid.label("Start at:");
    grid.cell();
    dialogs::count_field("##mll_start", l.start, 0, kMaxStart);
    dialogs::mark_item("mll_start");
    if (k > 0) {
        grid.cell();
        dialogs::check("Restart list after:", l.restart);
        dialogs::mark_item("mll_restartOn");
        grid.cell();
        ImGui::BeginDisabled(!l.restart);
        {
            // Only the display is clamped; the stored value changes when an entry is chosen. On
            // level 3, where k is 2, a stored 5 is shown as Level 2, which matches params sending
            // null for "the level just above".
            const std::size_t shown = std::clamp<std::size_t>(l.restartAfter, 1, k);
            Choice after("mll_restart", level_name(shown));
            if (after.open())
                for (std::size_t n = 1; n <= k; ++n)
                    if (after.item(level_name(n), n == shown, std::to_string(n)))
                        l.restartAfter = static_cast<std::uint8_t>(n);
        }
        ImGui::EndDisabled();
    }
    grid.label("Link level to style:");
    grid.cell();
    {
        std::string shown = i18n::t("(no style)");
        for (const auto& [id, name] : form.styles)
            if (id == l.style) {
                shown = name;
                break;
            }
        Choice link("mll_link", shown, 220);
        if (link.open()) {
            if (link.item(i18n::t("(no style)"), l.style.empty(), "none")) l.style.clear();
            // Entries are marked by their position in the sorted list, so mll_link.0 is the first
            // style by name; the form stores the style's id.
            for (std::size_t i = 0; i < form.styles.size(); ++i)
                if (link.item(form.styles[i].second, form.styles[i].first == l.style, std::to_string(i)))
                    l.style = form.styles[i].first;
        }
    }
    grid.label("Font:");
    grid.cell();
    ImGui::SetNextItemWidth(110);
    widgets::line_field("##mll_font", l.font);
    dialogs::mark_item("mll_font");
    ImGui::SameLine();
    dialogs::check("Bold", l.bold);
    dialogs::mark_item("mll_bold");
    ImGui::SameLine();
    dialogs::check("Italic", l.italic);
    dialogs::mark_item("mll_italic");
    // The first of the two cells stays empty, which puts the check box under the fields instead of
    // in the label column.
    grid.cell();
    grid.cell();
    dialogs::check("Legal style numbering", l.legal);
    dialogs::mark_item("mll_legal");
}

void position_grid(LevelForm& l, geom::Unit unit, float labels) {
    dialog_fields::section_heading("Position");
    dialogs::FieldGrid grid("mll_position", 2, labels);
    if (!grid.open()) return;
    grid.label("Number alignment:");
    grid.cell();
    static constexpr std::pair<const char*, const char*> kAligns[] = {
        {"left", "Left"}, {"center", "Center"}, {"right", "Right"}};
    for (const auto& [value, caption] : kAligns) {
        // Compares pointers, not text: both come from the same array, so only the first button
        // starts the line and the others follow beside it.
        if (value != kAligns[0].first) ImGui::SameLine();
        if (dialogs::radio(caption, l.align == value)) l.align = value;
        dialogs::mark_item(std::string("mll_align.") + value);
    }
    grid.label("Aligned at:");
    grid.cell();
    dialogs::length_field("##mll_alignedAt", l.alignedAt, unit, 0.01f, kLowestPosition, kHighestPosition);
    dialogs::mark_item("mll_alignedAt");
    grid.label("Text indent at:");
    grid.cell();
    dialogs::length_field("##mll_indentAt", l.indentAt, unit, 0.01f, kLowestPosition, kHighestPosition);
    dialogs::mark_item("mll_indentAt");
    grid.label("Follow number with:");
    grid.cell();
    {
        static constexpr std::pair<const char*, const char*> kFollows[] = {
            {"tab", "Tab character"}, {"space", "Space"}, {"nothing", "Nothing"}};
        // Anything other than "space" or "nothing" is shown as a tab, as the preview also treats
        // it.
        const char* shown = l.follow == "space" ? "Space" : l.follow == "nothing" ? "Nothing" : "Tab character";
        Choice follow("mll_follow", i18n::t(shown), 220);
        if (follow.open())
            for (const auto& [value, caption] : kFollows)
                if (follow.item(i18n::t(caption), l.follow == value, value)) l.follow = value;
    }
    // The position can be edited only with a tab and the box ticked, the same condition under
    // which params sends it. The marks get the matching state.
    const bool tab = l.follow == "tab";
    grid.cell();
    ImGui::BeginDisabled(!tab);
    dialogs::check("Add tab stop at:", l.tabOn);
    ImGui::EndDisabled();
    dialogs::mark_item("mll_tabOn", tab);
    grid.cell();
    ImGui::BeginDisabled(!tab || !l.tabOn);
    dialogs::length_field("##mll_tabAt", l.tabAt, unit, 0.01f, kLowestPosition, kHighestPosition);
    ImGui::EndDisabled();
    dialogs::mark_item("mll_tabAt", tab && l.tabOn);
}

}  // namespace

LevelForm LevelForm::read(std::size_t index, const Json& value) {
    const double factor = options::factor();
    LevelForm f;
    // The default is the level just above, counted from 1: index 3, the fourth level, gets 3. The
    // first level has none above and gets 1, so the value stays within 1 to 8.
    f.restartAfter = static_cast<std::uint8_t>(std::clamp<std::size_t>(index, 1, 8));
    // A null value, which ListForm::read passes for a level the list lacks, leaves the other
    // members at their defaults.
    if (!value.is_object()) return f;
    f.text = member_text(value, "text");
    f.format = member_text(value, "format");
    f.style = member_text(value, "style");
    f.align = member_text(value, "align");
    f.follow = member_text(value, "follow");
    f.font = member_text(value, "font");
    const auto start = whole(value, "start");
    // A missing, negative or fractional start becomes 1, and one above the limit is cut to it:
    // 40000 becomes 32767.
    f.start = start ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*start, kMaxStart)) : 1;
    // Zero means the level never restarts; the default level is then kept, so the disabled combo
    // box still has one to show. A null or missing member changes neither field.
    if (const auto after = whole(value, "restartAfter")) {
        f.restart = *after != 0;
        if (*after > 0) f.restartAfter = static_cast<std::uint8_t>(std::min<std::uint64_t>(*after, 8));
    }
    const auto aligned = length(value, "alignedAt", factor);
    const auto indent = length(value, "indentAt", factor);
    const auto tab = length(value, "tabAt", factor);
    f.alignedAt = aligned.value_or(0);
    f.indentAt = indent.value_or(0);
    f.tabOn = tab.has_value();
    // Without a tab stop the field is prefilled with the text indent, a sensible value should the
    // box be ticked later.
    f.tabAt = tab ? *tab : indent.value_or(0);
    f.bold = member_flag(value, "bold");
    f.italic = member_flag(value, "italic");
    f.legal = member_flag(value, "legal");
    return f;
}

// Builds one level's entry for list.define; index is the level's place counted from 0, needed to
// tell an ordinary restart from a special one.
Json LevelForm::params(std::size_t index) const {
    const double factor = options::factor();
    Json o = Json::object();
    o["format"] = format;
    o["text"] = text;
    o["start"] = start;
    // Index 3 is the fourth level: a stored 3 is the level just above and gives null, while 1 is
    // sent as 1. A stored level at or below the current one also gives null.
    if (!restart)
        o["restartAfter"] = 0;
    else if (index == 0 || index <= restartAfter)
        o["restartAfter"] = nullptr;  // after the level just above
    else
        o["restartAfter"] = restartAfter;
    o["style"] = style.empty() ? Json(nullptr) : Json(style);
    o["align"] = align;
    o["alignedAt"] = points(alignedAt, factor);
    o["indentAt"] = points(indentAt, factor);
    o["follow"] = follow;
    o["tabAt"] = follow == "tab" && tabOn ? points(tabAt, factor) : Json(nullptr);
    // A font of blanks only counts as no font and is sent as null.
    const std::string_view name = base::trim_white_space(font);
    o["font"] = name.empty() ? Json(nullptr) : Json(std::string(name));
    o["bold"] = bold;
    o["italic"] = italic;
    o["legal"] = legal;
    return o;
}

void detail::choose_format(LevelForm& level, std::size_t index, std::string_view keyword) {
    // The old format is tested before it is overwritten below, since leaving a bullet needs a
    // fresh text. At index 1, a bullet or a plain "Section" changed to decimal becomes "%2.",
    // while "(%1)" is kept.
    if (keyword == "bullet")
        level.text = "\xE2\x80\xA2";
    else if (level.format == "bullet" || level.text.find('%') == std::string::npos)
        level.text = "%" + std::to_string(index + 1) + ".";
    level.format = std::string(keyword);
}

ListForm ListForm::read(const engine::Session& session) {
    namespace lists = engine::cmd::lists;
    // The levels stay empty when the caret is in no list or its number is unknown to the document;
    // default numbering then fills the form.
    std::vector<doc::numbering::Level> levels;
    if (const auto num = lists::caret_list(session); num && session.doc.numbering.num(*num))
        levels = lists::levels_of(session, *num);
    if (levels.empty()) levels = doc::numbering::levels_for(doc::numbering::ListKind{doc::numbering::ListKind::number});
    ListForm f;
    // Nine levels are always made, however many the list defines, because the picker offers nine.
    for (std::size_t i = 0; i < 9; ++i)
        f.levels.push_back(LevelForm::read(i, i < levels.size() ? lists::level_json(levels[i]) : Json()));
    for (const doc::styles::Style& s : session.doc.styles.styles)
        if (s.kind == doc::styles::StyleKind::paragraph && !s.hidden) f.styles.emplace_back(s.id, s.name);
    // The stable sort keeps styles of equal name in document order, so their positions, which
    // serve as script keys, do not vary between openings.
    std::stable_sort(f.styles.begin(), f.styles.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return f;
}

Json ListForm::params() const {
    Json out = Json::array();
    for (std::size_t i = 0; i < levels.size(); ++i) out.push_back(levels[i].params(i));
    return Json{{"levels", std::move(out)}};
}

// Expands the level's text as the first item would show it. With level 1 in upper Roman starting
// at 3 and level 2 in decimal starting at 1, "%1.%2" on level 2 gives "III.1", or "3.1" with legal
// numbering.
std::string ListForm::sample(std::size_t index) const {
    if (index >= levels.size()) return {};
    const LevelForm& l = levels[index];
    if (l.format == "none") return {};
    if (l.format == "bullet") return l.text;
    std::string out;
    const std::string& t = l.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A percent sign counts as a reference only when a digit follows; otherwise it is copied.
        // One digit is read, so "%12" is level 1 followed by a literal 2.
        if (t[i] != '%' || i + 1 >= t.size() || t[i + 1] < '0' || t[i + 1] > '9') {
            out += t[i];
            continue;
        }
        const std::size_t digit = static_cast<std::size_t>(t[i + 1] - '0');
        // "%0" is treated like "%1", which keeps the subtraction from wrapping round.
        const std::size_t ref = digit == 0 ? 0 : digit - 1;
        ++i;
        if (ref >= levels.size()) {
            out += '1';
            continue;
        }
        // A start of 0 is allowed in the form but shown as 1 here.
        const std::uint32_t n = std::max<std::uint32_t>(levels[ref].start, 1);
        // Legal numbering turns references to other levels into decimal; the level's own number
        // keeps its style.
        if (ref != index && l.legal)
            out += std::to_string(n);
        else
            out += doc::NumFormat::from_ooxml(levels[ref].format).format(n);
    }
    return out;
}

namespace {

// The form as scripts see it: "levels" and "level" (the styles are left out). Members in
// declaration order; scripts read them sorted by name, as every reply object is written.
Json list_json(const ListForm& f) {
    // Lengths are given in the form's unit and the level counts from 0, unlike the points that
    // params sends.
    Json levels = Json::array();
    for (const LevelForm& l : f.levels)
        levels.push_back(Json{{"text", l.text},
                              {"format", l.format},
                              {"start", l.start},
                              {"restart", l.restart},
                              {"restartAfter", l.restartAfter},
                              {"style", l.style},
                              {"align", l.align},
                              {"alignedAt", l.alignedAt},
                              {"indentAt", l.indentAt},
                              {"follow", l.follow},
                              {"tabOn", l.tabOn},
                              {"tabAt", l.tabAt},
                              {"font", l.font},
                              {"bold", l.bold},
                              {"italic", l.italic},
                              {"legal", l.legal}});
    return Json{{"levels", std::move(levels)}, {"level", f.level}};
}

}  // namespace

// Only "None" and the word after the bullet are translated; the other samples are shown as they
// are.
std::string style_label(std::string_view sample) {
    if (sample.empty()) return i18n::t("None");
    if (sample == "\xE2\x80\xA2") return "\xE2\x80\xA2 " + i18n::t("Bullet");
    return std::string(sample);
}

// Returns true when the dialog should close. The preview is drawn before the grids, so an edit
// made in them shows in the next frame, while a click on a level takes effect in this one.
bool define_list(dialogs::DialogContext& ctx, ListForm& form) {
    const geom::Unit unit = options::UNIT;

    ImGui::BeginGroup();
    level_picker(form);
    ImGui::SameLine(0, 16);
    ImGui::BeginGroup();
    ImGui::TextDisabled("%s", i18n::t("Preview").c_str());
    preview(form);
    ImGui::EndGroup();
    ImGui::EndGroup();

    const std::size_t k = std::min<std::size_t>(form.level, 8);
    // Closes the dialog rather than index past the levels; the reference below relies on this test
    // and on the grids never resizing the vector.
    if (k >= form.levels.size()) return true;
    LevelForm& l = form.levels[k];
    // Measured once and given to both grids, which is what lines up their fields.
    const float labels = label_column();
    number_grid(form, l, k, labels);
    position_grid(l, unit, labels);

    const auto [ok, cancel] = dialogs::buttons(ctx, i18n::t("OK"));
    if (ok) {
        // The dialog closes whatever the outcome; a refusal is in the status line.
        auto r = ctx.run("list.define", form.params());
        if (!r) ctx.status(std::string(r.error().message()));
        return true;
    }
    // Cancel needs no undoing, as the edits went into the form alone.
    return cancel;
}

}  // namespace quirewell::interface::dialogs_lists

namespace quirewell::interface::dialogs {

Json json(const dialogs_lists::ListForm& f) { return dialogs_lists::list_json(f); }
bool draw(dialogs::DialogContext& ctx, dialogs_lists::ListForm& f) { return dialogs_lists::define_list(ctx, f); }

// The form is read once, at opening, and a dialog is returned in every case, since default
// numbering stands in where there is no list.
std::optional<Dialog> open_define_list(dialogs::DialogContext& ctx, const OpenContext&) {
    return Dialog(dialogs_lists::ListForm::read(ctx.session));
}

}  // namespace quirewell::interface::dialogs

// The Paragraph dialog: opened over the selected paragraphs, it marks the properties they do not
// share as mixed and sends, as one `para.set`, only what the user changed.
#include "interface/dialogs/paragraph.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"
#include "engine/cmd/target.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/options.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/font.hpp"
#include "interface/dialogs/number_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The arguments of `para.set` for what the user changed: {"props", "onPage"}, the alignment and
// the side indents as seen on the page (sent again when the direction changed, so that the
// paragraphs keep their look); none when nothing changed.
std::optional<Json> paragraph_changes(const ParagraphForm& f);
// The first of the selected paths (in the session's order) that leads to a paragraph of `story`;
// none when none does.
std::optional<doc::Path> first_selected_paragraph(const doc::Document& d, doc::StoryRef story,
                                                  const std::vector<doc::Path>& paths);
// The paragraphs the dialog opens over: from the first selected path that leads to a paragraph,
// every selected paragraph in order; the caret's paragraph when no selected path leads to one;
// none when that fails too.
std::vector<const doc::para::Paragraph*> opening_paragraphs(const doc::Document& d, doc::StoryRef story,
                                                            const std::vector<doc::Path>& paths,
                                                            const doc::Path& caret);
// The names of the first paragraph's properties that the common object lacks, sorted.
std::set<std::string> mixed_fields(const Json& first, const Json& common);
}  // namespace detail
using detail::first_selected_paragraph;
using detail::mixed_fields;
using detail::opening_paragraphs;
using detail::paragraph_changes;

namespace {

// The most spacing before or after a paragraph the fields take, in points; indents have no range.
constexpr float kMaxSpacing = 1584;

// A length in the unit as points, worked in double precision so that a length typed in the unit
// comes back as the points it names (2.54 cm is 72 points).
float points(float in_unit, double factor) { return static_cast<float>(static_cast<double>(in_unit) * factor); }

const char* align_word(doc::props::Align a) {
    switch (a) {
    case doc::props::Align::center:
        return "center";
    case doc::props::Align::right:
        return "right";
    case doc::props::Align::justify:
        return "justify";
    case doc::props::Align::distribute:
        return "distribute";
    case doc::props::Align::left:
        break;
    }
    return "left";
}

// The form of one paragraph, as seen on the page: a right-to-left paragraph's start indent is its
// right one, and its start alignment shows as right.
ParagraphForm form_of(const doc::resolve::ResolvedPara& r, double factor) {
    ParagraphForm f;
    f.rtl = r.bidi;
    f.align = align_word(r.align);
    float left = r.indentLeft, right = r.indentRight;
    if (r.bidi) {
        std::swap(left, right);
        if (f.align == "left")
            f.align = "right";
        else if (f.align == "right")
            f.align = "left";
    }
    f.left = static_cast<float>(left / factor);
    f.right = static_cast<float>(right / factor);
    f.first = static_cast<float>(r.indentFirst / factor);
    f.before = r.spaceBefore;
    f.after = r.spaceAfter;
    f.line = r.lineSpacing.rule == doc::props::LineSpacing::Rule::multiple ? r.lineSpacing.value : 1.0f;
    f.keep_next = r.keepNext;
    f.keep_lines = r.keepLines;
    f.page_break = r.pageBreakBefore;
    f.widow = r.widowControl;
    f.asian = {r.kinsoku, r.zuvaWrap, r.overflowPunct, r.topLinePunct, r.autoSpaceDe, r.autoSpaceDn};
    f.opts = {r.mirrorIndents, r.contextualSpacing, r.suppressLineNumbers, r.suppressHyphens};
    return f;
}

constexpr std::string_view kAsianKeys[] = {"kinsoku",      "zuvaWrap",    "overflowPunct",
                                           "topLinePunct", "autoSpaceDE", "autoSpaceDN"};
constexpr std::string_view kOptKeys[] = {"mirrorIndents", "contextualSpacing", "suppressLineNumbers",
                                         "suppressHyphens"};

// A check box bound to a property: while the property is mixed it shows neither state, and a
// click turns it on and makes it the user's.
void para_check(bool& value, const char* english, std::string_view key, std::set<std::string>& mixed) {
    const auto it = mixed.find(std::string(key));
    if (it == mixed.end()) {
        widgets::check(i18n::t(english).c_str(), &value);
        mark_item(key);
        return;
    }
    bool shown = false;
    ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
    const bool clicked = widgets::check(i18n::t(english).c_str(), &shown);
    ImGui::PopItemFlag();
    mark_item(key);
    if (clicked) {
        value = true;
        mixed.erase(it);
    }
}

// "Allow Latin text to wrap in the middle of a word" shows the inverse of `zuvaWrap`. The property
// keeps Latin words whole (on for an ordinary paragraph): bound to it directly, the box would read
// backwards, ticked exactly where no word is broken, and ticking it would forbid the breaks.
void inverse_check(bool& value, const char* english, std::string_view key, std::set<std::string>& mixed) {
    bool inverse = !value;
    para_check(inverse, english, key, mixed);
    value = !inverse;
}

enum class NumberKind { length, spacing, multiple };

// A number field of a property; blank while the property is mixed, and any change makes it the
// user's.
void para_number(float& value, NumberKind kind, std::string_view key, std::set<std::string>& mixed) {
    const bool is_mixed = mixed.contains(std::string(key));
    const std::string field = "##" + std::string(key);
    const char* id = field.c_str();
    bool changed = false;
    switch (kind) {
    case NumberKind::length: {
        constexpr float kUnbounded = std::numeric_limits<float>::infinity();
        changed = length_field(id, value, options::UNIT, static_cast<float>(3.6 / options::factor()), -kUnbounded,
                               kUnbounded, is_mixed);
        break;
    }
    case NumberKind::spacing: {
        const std::string format = is_mixed ? std::string() : "%.1f " + i18n::t("pt");
        changed = fields::number(id, value, 1, 0, kMaxSpacing, format.c_str(), 110);
        break;
    }
    case NumberKind::multiple:
        changed = fields::number(id, value, 0.05f, 0.5f, 5, is_mixed ? "" : "%.2f", 110);
        break;
    }
    mark_item(key);
    // An edit that ends on the value the blank field holds (the first paragraph's) reports no
    // change: the typed value would be dropped and the other paragraphs keep theirs.
    if (changed || ImGui::IsItemDeactivatedAfterEdit()) mixed.erase(std::string(key));
}

// Three labelled number fields of properties in a grid of two pairs a row.
struct NumberRow {
    const char* label;
    float& value;
    NumberKind kind;
    std::string_view key;
};
void number_grid(const char* id, const std::array<NumberRow, 3>& rows, std::set<std::string>& mixed) {
    FieldGrid grid(id, 4);
    if (!grid.open()) return;
    for (const NumberRow& r : rows) {
        grid.label(r.label);
        grid.cell();
        para_number(r.value, r.kind, r.key, mixed);
    }
}

void page_button(const char* english, uint8_t page, uint8_t& tab) {
    if (widgets::toggle_button(i18n::t(english).c_str(), tab == page)) tab = page;
    mark_item("page" + std::to_string(page));
}

void indents_page(ParagraphForm& f) {
    const bool mirror = f.opts[0];
    dialog_fields::section_heading("General");
    // Two rows, each a caption and its controls beside it.
    const auto caption = [](std::string_view english) {
        ImGui::AlignTextToFramePadding();
        const std::string shown = i18n::t(english);
        ImGui::TextUnformatted(shown.c_str());
        a11y::label_next(shown);  // screen readers call the control beside it by it
        ImGui::SameLine();
    };
    {
        caption("Direction:");
        const bool bidi_mixed = f.mixed.contains("bidi");
        if (widgets::radio(i18n::t("Right-to-left").c_str(), !bidi_mixed && f.rtl)) {
            f.rtl = true;
            f.mixed.erase("bidi");
        }
        mark_item("bidi.rtl");
        ImGui::SameLine();
        if (widgets::radio(i18n::t("Left-to-right").c_str(), !bidi_mixed && !f.rtl)) {
            f.rtl = false;
            f.mixed.erase("bidi");
        }
        mark_item("bidi.ltr");
        caption("Alignment:");
        static constexpr std::pair<const char*, const char*> kAligns[] = {
            {"left", "Left"}, {"center", "Center"}, {"right", "Right"}, {"justify", "Justify"}};
        std::string shown;
        if (!f.mixed.contains("align")) {
            shown = f.align;
            for (const auto& [value, english] : kAligns)
                if (f.align == value) shown = i18n::t(english);
        }
        ImGui::SetNextItemWidth(150);
        const bool listed = widgets::combo_begin("##para_align", shown.c_str());
        mark_item("align");
        if (listed) {
            for (const auto& [value, english] : kAligns) {
                if (widgets::selectable(i18n::t(english).c_str(), !f.mixed.contains("align") && f.align == value)) {
                    f.align = value;
                    f.mixed.erase("align");
                }
                mark_item(std::string("align.") + value);
            }
            widgets::combo_end();
        }
    }

    dialog_fields::section_heading("Indentation");
    number_grid("ind",
                {{{mirror ? "Inside:" : "Left:", f.left, NumberKind::length, "left"},
                  {mirror ? "Outside:" : "Right:", f.right, NumberKind::length, "right"},
                  {"First line:", f.first, NumberKind::length, "indentFirst"}}},
                f.mixed);
    para_check(f.opts[0], "Mirror indents", kOptKeys[0], f.mixed);

    dialog_fields::section_heading("Spacing");
    number_grid("sp",
                {{{"Before:", f.before, NumberKind::spacing, "spaceBefore"},
                  {"Line spacing:", f.line, NumberKind::multiple, "lineSpacing"},
                  {"After:", f.after, NumberKind::spacing, "spaceAfter"}}},
                f.mixed);
    para_check(f.opts[1], "Don't add space between paragraphs of the same style", kOptKeys[1], f.mixed);
}

void breaks_page(ParagraphForm& f) {
    dialog_fields::section_heading("Line and Page Breaks");
    para_check(f.widow, "Widow/Orphan control", "widowControl", f.mixed);
    para_check(f.keep_next, "Keep with next", "keepNext", f.mixed);
    para_check(f.keep_lines, "Keep lines together", "keepLines", f.mixed);
    para_check(f.page_break, "Page break before", "pageBreakBefore", f.mixed);
    dialog_fields::section_heading("Formatting exceptions");
    para_check(f.opts[2], "Suppress line numbers", kOptKeys[2], f.mixed);
    para_check(f.opts[3], "Don't hyphenate", kOptKeys[3], f.mixed);
}

void asian_page(ParagraphForm& f) {
    dialog_fields::section_heading("Line breaking");
    para_check(f.asian[0], "Apply Asian line-breaking rules (kinsoku)", kAsianKeys[0], f.mixed);
    inverse_check(f.asian[1], "Allow Latin text to wrap in the middle of a word", kAsianKeys[1], f.mixed);
    para_check(f.asian[2], "Allow hanging punctuation", kAsianKeys[2], f.mixed);
    dialog_fields::section_heading("Character Spacing");
    para_check(f.asian[3], "Compress punctuation at the start of a line", kAsianKeys[3], f.mixed);
    para_check(f.asian[4], "Add space between Asian and Latin text", kAsianKeys[4], f.mixed);
    para_check(f.asian[5], "Add space between Asian text and numbers", kAsianKeys[5], f.mixed);
}

}  // namespace

Json json(const ParagraphForm& f) {
    Json mixed = Json::array();
    for (const std::string& m : f.mixed) mixed.push_back(m);
    return Json{{"rtl", f.rtl},
                {"align", f.align},
                {"left", fields::json_number(f.left)},
                {"right", fields::json_number(f.right)},
                {"first", fields::json_number(f.first)},
                {"before", fields::json_number(f.before)},
                {"after", fields::json_number(f.after)},
                {"line", fields::json_number(f.line)},
                {"keep_next", f.keep_next},
                {"keep_lines", f.keep_lines},
                {"page_break", f.page_break},
                {"widow", f.widow},
                {"tab", f.tab},
                {"asian", f.asian},
                {"opts", f.opts},
                {"mixed", std::move(mixed)}};
}

Json para_fields(const ParagraphForm& f) {
    const double factor = options::factor();
    Json p = Json::object();
    p["bidi"] = f.rtl;
    p["align"] = f.align;
    p["left"] = fields::json_number(points(f.left, factor));
    p["right"] = fields::json_number(points(f.right, factor));
    p["indentFirst"] = fields::json_number(points(f.first, factor));
    p["spaceBefore"] = fields::json_number(f.before);
    p["spaceAfter"] = fields::json_number(f.after);
    p["lineSpacing"] = Json{{"rule", "multiple"}, {"value", fields::json_number(f.line)}};
    p["keepNext"] = f.keep_next;
    p["keepLines"] = f.keep_lines;
    p["pageBreakBefore"] = f.page_break;
    p["widowControl"] = f.widow;
    for (std::size_t i = 0; i < f.opts.size(); ++i) p[std::string(kOptKeys[i])] = f.opts[i];
    for (std::size_t i = 0; i < f.asian.size(); ++i) p[std::string(kAsianKeys[i])] = f.asian[i];
    return p;
}

std::set<std::string> detail::mixed_fields(const Json& first, const Json& common) {
    std::set<std::string> mixed;
    for (const auto& [key, value] : first.items())
        if (!common.contains(key)) mixed.insert(key);
    return mixed;
}

std::optional<Json> detail::paragraph_changes(const ParagraphForm& f) {
    const Json fields = para_fields(f);
    const auto bidi = f.initial.find("bidi");
    const bool direction_changed = !f.mixed.contains("bidi") && (bidi == f.initial.end() || *bidi != fields["bidi"]);
    Json props = Json::object(), on_page = Json::object();
    for (const auto& [key, value] : fields.items()) {
        if (f.mixed.contains(key)) continue;
        const bool seen = key == "align" || key == "left" || key == "right";
        const auto was = f.initial.find(key);
        if (was != f.initial.end() && *was == value && !(seen && direction_changed)) continue;
        (seen ? on_page : props)[key] = value;
    }
    if (props.empty() && on_page.empty()) return std::nullopt;
    return Json{{"props", std::move(props)}, {"onPage", std::move(on_page)}};
}

// The result is not looked at: a failure is told in the status line by the command entry.
void apply_paragraph(dialogs::DialogContext& ctx, const ParagraphForm& f) {
    if (const std::optional<Json> changes = paragraph_changes(f)) (void)ctx.run("para.set", *changes);
}

std::optional<doc::Path> detail::first_selected_paragraph(const doc::Document& d, doc::StoryRef story,
                                                          const std::vector<doc::Path>& paths) {
    for (const doc::Path& path : paths)
        if (d.para(story, path)) return path;
    return std::nullopt;
}

std::vector<const doc::para::Paragraph*> detail::opening_paragraphs(const doc::Document& d, doc::StoryRef story,
                                                                    const std::vector<doc::Path>& paths,
                                                                    const doc::Path& caret) {
    std::vector<const doc::para::Paragraph*> paras;
    const std::optional<doc::Path> first = first_selected_paragraph(d, story, paths);
    if (!first) {
        if (const auto* p = d.para(story, caret)) paras.push_back(p);
        return paras;
    }
    for (auto it = std::find(paths.begin(), paths.end(), *first); it < paths.end(); ++it)
        if (const auto* p = d.para(story, *it)) paras.push_back(p);
    return paras;
}

std::optional<Dialog> open_paragraph(dialogs::DialogContext& ctx, const OpenContext& c) {
    const engine::Session& s = ctx.session;
    const doc::StoryRef story = s.selection.focus.story;
    const std::vector<doc::Path> paths = engine::cmd::selected_paths(s);
    const std::vector<const doc::para::Paragraph*> paras =
        opening_paragraphs(s.doc, story, paths, s.selection.focus.path);
    if (paras.empty()) return std::nullopt;
    const double factor = options::factor();
    ParagraphForm f = form_of(s.doc.styles.resolve_para_in(paras.front()->props), factor);
    const Json first = para_fields(f);
    Json common = first;
    for (std::size_t i = 1; i < paras.size() && !common.empty(); ++i) {
        const Json other = para_fields(form_of(s.doc.styles.resolve_para_in(paras[i]->props), factor));
        for (auto it = common.begin(); it != common.end();) {
            const auto there = other.find(it.key());
            if (there == other.end() || !engine::same_value(*there, it.value()))
                it = common.erase(it);
            else
                ++it;
        }
    }
    f.mixed = mixed_fields(first, common);
    f.initial = std::move(common);
    f.tab = c.name == "asianTypography" ? 2 : 0;
    return Dialog(std::move(f));
}

bool draw(dialogs::DialogContext& ctx, ParagraphForm& f) {
    // The page buttons in a wrapping row. The window sizes itself to its content, the row
    // included, so the room it may take is the screen's, less the margins the toolkit keeps
    // around a window that fits its content; only there does a button go to the next line.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float room = ImGui::GetIO().DisplaySize.x - 2 * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x);
    const char* pages[] = {"Indents and Spacing", "Line and Page Breaks", "Asian Typography"};
    for (uint8_t page = 0; page < 3; ++page) {
        if (page > 0)
            widgets::wrap_same_line(widgets::button_width(i18n::t(pages[page])), std::max(kContentMinWidth, room));
        page_button(pages[page], page, f.tab);
    }
    ImGui::Separator();
    switch (f.tab) {
    case 1:
        breaks_page(f);
        break;
    case 2:
        asian_page(f);
        break;
    default:
        indents_page(f);
        break;
    }
    widgets::space(6);
    const bool tabs = plain_button(i18n::t("Tabs\u2026"));
    mark_item("tabs");
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    // OK, Cancel and Tabs… close the dialog whatever the command answered.
    if (tabs) {
        apply_paragraph(ctx, f);
        open_named(ctx, "tabs");
        return true;
    }
    if (ok && !cancel) apply_paragraph(ctx, f);
    return ok || cancel;
}

}  // namespace quirewell::interface::dialogs

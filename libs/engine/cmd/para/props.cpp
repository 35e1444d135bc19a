// Carrying a paragraph change to the selection, the current paragraph, and the alignment,
// direction, indent, spacing, flag, outline-level, East Asian typography and property-set
// commands.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::para {
namespace {

using doc::props::Align;
using doc::props::LineSpacing;
using doc::props::ParaProps;

// Bounds every length these commands read: indents may run from minus this value to plus it, while
// paragraph spacing and fixed line heights start at zero or just above.
constexpr float kMaxLength = 1584;

CmdError doc_error(const doc::DocError& e) { return CmdError::plain(e.message()); }

// A page alignment in a paragraph whose direction is `rtl`, in reading-direction terms.
Align from_page(Align page, bool rtl) {
    // Stored alignments count from the reading start, so `left` means the right page edge in a
    // right-to-left paragraph. Page left there is stored as `right` and page right as `left`;
    // centred, justified and distributed text has no side to swap.
    if (!rtl) return page;
    if (page == Align::left) return Align::right;
    if (page == Align::right) return Align::left;
    return page;
}

// Gives nothing for an unknown word, which the callers turn into a bad-parameters error. The words
// "start" and "end" are not page sides, so `set_align` handles them before calling this.
std::optional<Align> page_align_word(std::string_view w) {
    if (w == "left") return Align::left;
    if (w == "right") return Align::right;
    if (w == "center") return Align::center;
    if (w == "justify" || w == "both") return Align::justify;
    if (w == "distribute") return Align::distribute;
    return std::nullopt;
}

// Each selected paragraph gets the page alignment (none: the reading start), converted through
// its own direction or the fallback.
CmdResult align(Session& s, std::optional<Align> page, bool fallback_rtl) {
    return fmt(s, [&](ParaProps& p) {
        // No page alignment means the reading start, which is stored as `left` in either direction
        // and so needs no conversion.
        if (!page)
            p.align = Align::left;
        else
            p.align = from_page(*page, p.bidi.value_or(fallback_rtl));
    });
}

// Walks the selected paragraphs that exist, for the commands that skip missing ones.
template <class F>
CmdResult each_selected(Session& s, F visit) {
    const doc::StoryRef story = s.selection.focus.story;
    for (const auto& path : selected_paths(s)) {
        // Checked first because a failed `para_mut` ends the whole command, while a path without a
        // paragraph should only be passed over.
        if (!s.doc.para(story, path)) continue;
        auto p = s.doc.para_mut(story, path);
        if (!p) return std::unexpected(doc_error(p.error()));
        // The stamp is renewed after the visitor returns, so a visitor that leaves early, as the
        // list branch of `step_indent` does, still has its edit marked.
        visit(**p);
        (*p)->touch();
    }
    return sel_result(s);
}

// Moves each selected paragraph one step: a list paragraph changes its list level, any other its
// left indent, to the next multiple of the default tab.
CmdResult step_indent(Session& s, bool in) {
    // The lower bound of 1 keeps the divisions below from dividing by zero when the document's
    // default tab is 0.
    const float step = std::max(s.doc.settings.defaultTab, 1.0f);
    const auto sheet = s.doc.styles;
    return each_selected(s, [&](doc::para::Paragraph& p) {
        // List number 0 is what leaving a list stores, so such a paragraph counts as plain text
        // and has its indent moved.
        if (p.props->numbering && p.props->numbering->num != 0) {
            auto& lvl = p.props.mut().numbering->level;
            // The sum is done in `int` before clamping, so outdenting level 0 gives -1 and then 0
            // instead of wrapping to 255. Levels stay within 0 to 8.
            lvl = in ? static_cast<std::uint8_t>(std::min<int>(lvl + 1, 8))
                     : static_cast<std::uint8_t>(std::max<int>(lvl - 1, 0));
            return;
        }
        // The resolved indent is the starting point, so an indent that comes from the style counts
        // too; the result is then stored as the paragraph's own.
        float left = sheet.resolve_para_in(p.props).indentLeft;
        // Snaps to the tab grid instead of adding a fixed amount. With a step of 36, an indent of
        // 50 goes in to 72 and out to 36, while 72, already on the grid, goes to 108 or 36.
        // Outdenting does not go below 0.
        float next = in ? (std::floor(left / step) + 1) * step : std::max((std::ceil(left / step) - 1) * step, 0.0f);
        p.props.mut().indentLeft = next;
        // An explicit zero, not an unset value, so that no character-based indent from the style
        // competes with the length just stored.
        p.props.mut().indentLeftChars = 0.0f;
    });
}

// Stores the line-spacing rule in every selected paragraph.
CmdResult ls(Session& s, LineSpacing rule) {
    return fmt(s, [&](ParaProps& p) { p.lineSpacing = rule; });
}

// A line-and-page-break flag: a boolean "value", else the opposite of the focus paragraph's own
// flag (unset counts as off), stored in every selected paragraph.
CmdResult tog(Session& s, const Json& a, std::optional<bool> ParaProps::*member) {
    bool value;
    if (auto v = p::bool_(a, "value")) {
        value = *v;
    } else {
        const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
        // One value is worked out for the whole selection, so mixed paragraphs end up alike: if
        // the focus paragraph has the flag on, all of them get it off. Without a focus paragraph
        // the flag is turned on.
        value = p ? !((*p->props).*member).value_or(false) : true;
    }
    return fmt(s, [&](ParaProps& p) { p.*member = value; });
}

// An absent member stays absent, so callers can tell "leave this alone" from a given 0. A given
// number is clamped, not refused: 2000 with a limit of 1584 becomes 1584.
std::optional<float> length(const Json& a, std::string_view name, float lo, float hi) {
    if (auto v = p::f32(a, name)) return std::clamp(*v, lo, hi);
    return std::nullopt;
}

}  // namespace

// Unlike `each_selected`, this does not skip a missing paragraph: the first one that cannot be
// opened for editing ends the walk with its error.
CmdResult fmt(Session& s, Change change) {
    const doc::StoryRef story = s.selection.focus.story;
    for (const auto& path : selected_paths(s)) {
        auto p = s.doc.para_mut(story, path);
        if (!p) return std::unexpected(doc_error(p.error()));
        change((*p)->props.mut());
        (*p)->touch();
    }
    return sel_result(s);
}

doc::resolve::ResolvedPara cur(const Session& s) {
    auto [start, end] = s.selection.ordered();
    const doc::Pos& focus = s.selection.focus;
    doc::Path path = focus.path;
    // When the focus ends the selection, its paragraph may not be among the covered ones; the last
    // covered paragraph then speaks for the selection, so the state read belongs to text the
    // command will change.
    if (focus == end) {
        auto covered = s.doc.para_paths_in(start, end);
        if (!covered.empty() && covered.back() != focus.path) path = covered.back();
    }
    const auto* p = s.doc.para(focus.story, path);
    // With no paragraph at the path, empty properties are resolved, so callers get the sheet's
    // defaults and need no error path.
    return s.doc.styles.resolve_para_in(p ? *p->props : ParaProps{});
}

CmdResult align_left(Session& s, const Json&) {
    auto c = cur(s);
    // In a right-to-left paragraph a stored `right` already shows at the page's left, so repeating
    // the command returns to the reading start. In left-to-right text page left is the start
    // itself, and nothing needs toggling.
    bool start = c.bidi && c.align == Align::right;
    return align(s, start ? std::nullopt : std::optional(Align::left), c.bidi);
}
CmdResult align_center(Session& s, const Json&) {
    auto c = cur(s);
    // Repeating the command on a centred paragraph returns the selection to the reading start;
    // `justify` and `distribute` toggle the same way.
    return align(s, c.align == Align::center ? std::nullopt : std::optional(Align::center), c.bidi);
}
CmdResult align_right(Session& s, const Json&) {
    auto c = cur(s);
    // The mirror of `align_left`: only left-to-right text can toggle here, since page right is
    // already the reading start in right-to-left text.
    bool start = !c.bidi && c.align == Align::right;
    return align(s, start ? std::nullopt : std::optional(Align::right), c.bidi);
}
CmdResult justify(Session& s, const Json&) {
    auto c = cur(s);
    return align(s, c.align == Align::justify ? std::nullopt : std::optional(Align::justify), c.bidi);
}
CmdResult distribute(Session& s, const Json&) {
    auto c = cur(s);
    return align(s, c.align == Align::distribute ? std::nullopt : std::optional(Align::distribute), c.bidi);
}

CmdResult set_align(Session& s, const Json& a) {
    auto word = QW_TRY(p::req_str(a, "value"));
    // These two words are already in reading-direction terms, so they are stored as they are;
    // sending them through `align` would swap them in right-to-left paragraphs.
    if (word == "start" || word == "end") {
        Align al = word == "start" ? Align::left : Align::right;
        return fmt(s, [&](ParaProps& p) { p.align = al; });
    }
    auto page = page_align_word(word);
    if (!page) return std::unexpected(CmdError::bad_params("unknown alignment `" + std::string(word) + "`"));
    return align(s, page, cur(s).bidi);
}

namespace {
// Sets the direction (`rtl` true: right to left) of every selected paragraph; a boolean "value"
// false gives the other one. The stored alignment stays, so the start or end edge moves with it.
CmdResult direction(Session& s, const Json& a, bool rtl) {
    const bool v = p::bool_(a, "value").value_or(true) ? rtl : !rtl;
    return fmt(s, [&](ParaProps& p) { p.bidi = v; });
}
}  // namespace

CmdResult rtl(Session& s, const Json& a) { return direction(s, a, true); }
CmdResult ltr(Session& s, const Json& a) { return direction(s, a, false); }

CmdResult indent(Session& s, const Json&) { return step_indent(s, true); }
CmdResult outdent(Session& s, const Json&) { return step_indent(s, false); }

CmdResult hanging_indent(Session& s, const Json&) {
    return fmt(s, [](ParaProps& p) {
        // Builds on the paragraph's own indent, with unset as 0: the left indent becomes 36 and
        // the first line -36, so the first line starts at 0 and the rest at 36. Each further use
        // moves the left indent another 36.
        p.indentLeft = p.indentLeft.value_or(0) + 36;
        p.indentFirst = -36.0f;
        p.indentLeftChars = 0.0f, p.indentFirstChars = 0.0f;
    });
}
CmdResult remove_hanging(Session& s, const Json&) {
    return fmt(s, [](ParaProps& p) {
        // An unset indent is read as 36 so that it comes out as 0; 72 becomes 36, and anything
        // under 36 stops at 0.
        p.indentLeft = std::max(p.indentLeft.value_or(36) - 36, 0.0f);
        p.indentFirst = 0.0f;
        p.indentLeftChars = 0.0f, p.indentFirstChars = 0.0f;
    });
}

CmdResult indents(Session& s, const Json& a) {
    auto left = length(a, "left", -kMaxLength, kMaxLength);
    auto right = length(a, "right", -kMaxLength, kMaxLength);
    auto first = length(a, "firstLine", -kMaxLength, kMaxLength);
    return fmt(s, [&](ParaProps& p) {
        // Each length that is given also zeroes the character-based value of the same side; sides
        // not given keep both of theirs.
        if (left) p.indentLeft = *left, p.indentLeftChars = 0.0f;
        if (right) p.indentRight = *right, p.indentRightChars = 0.0f;
        if (first) p.indentFirst = *first, p.indentFirstChars = 0.0f;
    });
}

CmdResult line_spacing(Session& s, const Json& a) {
    // The first member present decides, in the order "atLeast", "exactly", "value". Only the last
    // is required, so a call with none of them fails there.
    if (auto v = p::f32(a, "atLeast")) return ls(s, {LineSpacing::Rule::atLeast, std::clamp(*v, 0.0f, kMaxLength)});
    // The lower limit is above zero here, so an exact line height cannot collapse to nothing.
    if (auto v = p::f32(a, "exactly")) return ls(s, {LineSpacing::Rule::exactly, std::clamp(*v, 0.7f, kMaxLength)});
    auto v = QW_TRY(p::req_f32(a, "value"));
    return ls(s, {LineSpacing::Rule::multiple, std::clamp(v, 0.06f, 132.0f)});
}
CmdResult single(Session& s, const Json&) { return ls(s, {LineSpacing::Rule::multiple, 1}); }
CmdResult double_(Session& s, const Json&) { return ls(s, {LineSpacing::Rule::multiple, 2}); }
CmdResult one_and_half(Session& s, const Json&) { return ls(s, {LineSpacing::Rule::multiple, 1.5f}); }

CmdResult spacing(Session& s, const Json& a) {
    auto before = length(a, "before", 0, kMaxLength);
    auto after = length(a, "after", 0, kMaxLength);
    auto c = cur(s);
    std::optional<bool> before_auto = p::bool_(a, "beforeAuto");
    std::optional<bool> after_auto = p::bool_(a, "afterAuto");
    // A given space turns automatic spacing off when the current paragraph has it on, since the
    // number would otherwise not show. An explicit "beforeAuto" or "afterAuto" takes precedence
    // over this.
    if (!before_auto && before && c.beforeAuto) before_auto = false;
    if (!after_auto && after && c.afterAuto) after_auto = false;
    return fmt(s, [&](ParaProps& p) {
        if (before) p.spaceBefore = *before;
        if (after) p.spaceAfter = *after;
        if (before_auto) p.spaceBeforeAuto = *before_auto;
        if (after_auto) p.spaceAfterAuto = *after_auto;
    });
}

namespace {
// Switches the space on one side between none and `amount`, turning automatic spacing off.
CmdResult toggle_space(Session& s, float amount, float doc::resolve::ResolvedPara::*space,
                       bool doc::resolve::ResolvedPara::*automatic, std::optional<float> ParaProps::*member,
                       std::optional<bool> ParaProps::*auto_member) {
    const auto c = cur(s);
    // The current paragraph's resolved space decides for the whole selection: with an amount of
    // 12, a space of 6 becomes 0 and a space of 0 becomes 12.
    const float v = c.*space > 0 ? 0.0f : amount;
    return fmt(s, [&](ParaProps& p) {
        p.*member = v;
        if (c.*automatic) p.*auto_member = false;
    });
}
}  // namespace

CmdResult add_space_before(Session& s, const Json&) {
    return toggle_space(s, 12, &doc::resolve::ResolvedPara::spaceBefore, &doc::resolve::ResolvedPara::beforeAuto,
                        &ParaProps::spaceBefore, &ParaProps::spaceBeforeAuto);
}
CmdResult remove_space_after(Session& s, const Json&) {
    // Being a toggle, this also puts 8 back when the current paragraph has no space after it.
    return toggle_space(s, 8, &doc::resolve::ResolvedPara::spaceAfter, &doc::resolve::ResolvedPara::afterAuto,
                        &ParaProps::spaceAfter, &ParaProps::spaceAfterAuto);
}

CmdResult reset(Session& s, const Json&) {
    return fmt(s, [](ParaProps& p) {
        // The members to keep are copied out before the paragraph's properties are replaced;
        // everything else becomes unset and follows the style again.
        ParaProps kept;
        kept.style = p.style;
        kept.numbering = p.numbering;
        kept.dropCap = p.dropCap;
        p = std::move(kept);
    });
}

CmdResult keep_next(Session& s, const Json& a) { return tog(s, a, &ParaProps::keepNext); }
CmdResult keep_lines(Session& s, const Json& a) { return tog(s, a, &ParaProps::keepLines); }
CmdResult page_break_before(Session& s, const Json& a) { return tog(s, a, &ParaProps::pageBreakBefore); }
CmdResult widow_control(Session& s, const Json& a) { return tog(s, a, &ParaProps::widowControl); }

CmdResult outline_level(Session& s, const Json& a) {
    std::optional<std::uint8_t> level;
    // Capped before the cast, because converting a float outside the range of the integer type is
    // undefined. 2.7 gives 2 and 12 gives 9; a missing or negative level unsets the property.
    if (auto v = p::f32(a, "level"); v && *v >= 0) level = static_cast<std::uint8_t>(std::min(*v, 9.0f));
    return fmt(s, [&](ParaProps& p) { p.outlineLevel = level; });
}

CmdResult asian_typography(Session& s, const Json& a) {
    static constexpr std::pair<std::string_view, std::optional<bool> ParaProps::*> kFlags[] = {
        {"kinsoku", &ParaProps::kinsoku},
        {"zuvaWrap", &ParaProps::zuvaWrap},
        {"overflowPunct", &ParaProps::overflowPunct},
        {"topLinePunct", &ParaProps::topLinePunct},
        {"autoSpaceDE", &ParaProps::autoSpaceDE},
        {"autoSpaceDN", &ParaProps::autoSpaceDN},
    };
    std::vector<std::pair<std::optional<bool> ParaProps::*, bool>> given;
    for (const auto& [name, member] : kFlags)
        if (auto v = p::bool_(a, name)) given.emplace_back(member, *v);
    // With no flag given the command only reports: no paragraph is edited or stamped.
    if (!given.empty()) {
        auto r = fmt(s, [&](ParaProps& p) {
            for (const auto& [member, v] : given) p.*member = v;
        });
        if (!r) return r;
    }
    // Resolved after the edit, so the reply shows the new values, including those that come from
    // the style.
    auto c = cur(s);
    Json out = sel_result(s);
    out["asianTypography"] =
        Json{{"autoSpaceDE", c.autoSpaceDe},     {"autoSpaceDN", c.autoSpaceDn},   {"kinsoku", c.kinsoku},
             {"overflowPunct", c.overflowPunct}, {"topLinePunct", c.topLinePunct}, {"zuvaWrap", c.zuvaWrap}};
    return out;
}

CmdResult set_props(Session& s, const Json& a) {
    // The conditional yields a temporary whose life the const reference extends, so `src` stays
    // valid through the read below.
    const Json& src = a.is_object() && a.contains("props") ? a["props"] : Json(nullptr);
    auto read = docjson::from_value<ParaProps>(src);
    if (!read) return std::unexpected(CmdError::bad_params(read.error().text()));
    ParaProps over = std::move(*read);
    // A revision index past the document's list would point at no revision (unsafe input).
    docjson::drop_dangling(over, s.doc.revisions.size());
    // The "onPage" values name physical page sides. They are read and checked before the walk, so
    // an unknown alignment word is refused with no paragraph changed.
    std::optional<Align> page;
    std::optional<float> left, right;
    if (a.is_object() && a.contains("onPage") && a["onPage"].is_object()) {
        const Json& on = a["onPage"];
        if (auto w = p::str(on, "align")) {
            page = page_align_word(*w);
            if (!page) return std::unexpected(CmdError::bad_params("unknown alignment `" + std::string(*w) + "`"));
        }
        left = length(on, "left", -kMaxLength, kMaxLength);
        right = length(on, "right", -kMaxLength, kMaxLength);
    }
    const auto sheet = s.doc.styles;
    return each_selected(s, [&](doc::para::Paragraph& p) {
        ParaProps merged = p.props;
        merged.overlay(over);
        // The direction is resolved from the merged properties, so one set by this same command
        // already decides which edge is left and which is right.
        const bool d = sheet.resolve_para_in(merged).bidi;
        p.props = std::move(merged);
        if (page) p.props.mut().align = from_page(*page, d);
        // Start and end are stored as left and right, so in a right-to-left paragraph a page-left
        // indent of 36 goes to `indentRight`. Written after the merge, the page values win over
        // the same members in "props".
        if (left) (d ? p.props.mut().indentRight : p.props.mut().indentLeft) = *left;
        if (right) (d ? p.props.mut().indentLeft : p.props.mut().indentRight) = *right;
    });
}

CmdResult dialog(Session& s, const Json&) {
    // Changes nothing in the document; it queues a request for the user interface to open the
    // paragraph dialog.
    s.ui_requests.push_back(Json{{"open", "paragraph"}});
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::para

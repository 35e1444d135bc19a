// Paragraph properties: the children of "w:pPr" in schema order.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "docx/write/props.hpp"

namespace quirewell::docx::write::props {

using namespace doc::props;

namespace {

// Turns one paragraph record into XML, appended straight to the writer. The entry point walks the
// schema order once: toggles and simple values go out directly, while the frame, the spacing and
// the indents each collect their attributes in a list and write a single element from it. Lengths
// pass through the shared rounding functions, which limit them before they become text. No state
// is kept between calls, so the sequence of statements is the sequence of elements, and a new
// property has to be inserted at its schema position.
std::string num(std::int64_t v) { return std::to_string(v); }

std::string_view tab_kind(TabAlign a) {
    switch (a) {
    case TabAlign::left:
        return "left";
    case TabAlign::center:
        return "center";
    case TabAlign::right:
        return "right";
    case TabAlign::decimal:
        return "decimal";
    case TabAlign::bar:
        return "bar";
    case TabAlign::clear:
        return "clear";
    }
    return "left";
}

std::string_view tab_leader(TabLeader l) {
    switch (l) {
    case TabLeader::none:
        return "";
    case TabLeader::dot:
        return "dot";
    case TabLeader::hyphen:
        return "hyphen";
    case TabLeader::underscore:
        return "underscore";
    case TabLeader::middleDot:
        return "middleDot";
    }
    return "";
}

std::string_view jc(Align a) {
    switch (a) {
    case Align::left:
        return "left";
    case Align::center:
        return "center";
    case Align::right:
        return "right";
    case Align::justify:
        return "both";
    case Align::distribute:
        return "distribute";
    }
    return "left";
}

// The absolute value of v (NaN as 0), at most `hi`, times `factor`, rounded.
std::int64_t magnitude(float v, float hi, double factor) {
    // Used where the sign is carried elsewhere or has no meaning: -18 pt with factor 20 gives 360.
    // The sign is removed before the limits apply, since the lower limit of 0 would otherwise turn
    // each negative value into 0.
    return scaled(std::isnan(v) ? 0.0f : std::fabs(v), 0, hi, factor);
}

// The frame's keyword when the file format knows it for the attribute, else nothing: a value
// outside the list makes the whole file unreadable to other programs.
std::optional<std::string_view> known(std::optional<std::string_view> v,
                                      std::initializer_list<std::string_view> words) {
    // The result is a view of the matching word from the list, not of the model's string, so it
    // does not depend on how long the record lives.
    if (v)
        for (std::string_view k : words)
            if (*v == k) return k;
    return std::nullopt;
}

void frame(W& w, const ParaProps& p, bool drop_cap_letter) {
    // A drop cap wins over the record's own frame. When it is asked for but the record has none,
    // or one of 0 lines, control falls through to the ordinary frame. A drop cap of 12 lines is
    // written with 10.
    if (drop_cap_letter && p.dropCap && *p.dropCap != 0) {
        w.empty("w:framePr", {{"w:dropCap", "drop"},
                              {"w:lines", num(std::min<int>(*p.dropCap, 10))},
                              {"w:wrap", "around"},
                              {"w:vAnchor", "text"},
                              {"w:hAnchor", "text"}});
        return;
    }
    if (!p.frame) return;
    const TextFrame& f = *p.frame;
    Attrs a;
    if (f.w) a.emplace_back("w:w", num(twips(*f.w)));
    if (f.h) {
        a.emplace_back("w:h", num(twips(*f.h)));
        a.emplace_back("w:hRule", f.hExact ? "exact" : "atLeast");
    }
    if (f.hSpace > 0) a.emplace_back("w:hSpace", num(twips(f.hSpace)));
    if (f.vSpace > 0) a.emplace_back("w:vSpace", num(twips(f.vSpace)));
    a.emplace_back("w:wrap",
                   known(f.wrap, {"auto", "notBeside", "around", "tight", "through", "none"}).value_or("auto"));
    // An anchor the file left out stays out while it is the one assumed for it.
    auto anchor = [&](const char* name, const std::string& value, bool omitted) {
        auto v = known(value, {"text", "margin", "page"}).value_or("page");
        // The flag only suppresses "page": an anchor omitted in the file that now reads "margin"
        // is written. An unknown keyword has already become "page" here.
        if (!omitted || v != "page") a.emplace_back(name, v);
    };
    anchor("w:vAnchor", f.vAnchor, f.vAnchorOmitted);
    anchor("w:hAnchor", f.hAnchor, f.hAnchorOmitted);
    // Either the alignment or the offset is written, never both; an unknown alignment keyword
    // falls back to the offset, which may be negative. The vertical axis below works the same way.
    if (auto x = known(f.xAlign, {"left", "center", "right", "inside", "outside"}))
        a.emplace_back("w:xAlign", *x);
    else
        a.emplace_back("w:x", num(twips(f.x)));
    if (auto y = known(f.yAlign, {"inline", "top", "center", "bottom", "inside", "outside"}))
        a.emplace_back("w:yAlign", *y);
    else
        a.emplace_back("w:y", num(twips(f.y)));
    w.empty("w:framePr", a);
}

void spacing(W& w, const ParaProps& p) {
    if (!p.spaceBefore && !p.spaceAfter && !p.lineSpacing && !p.spaceBeforeAuto && !p.spaceAfterAuto &&
        !p.spaceBeforeLines && !p.spaceAfterLines)
        return;
    Attrs a;
    if (p.spaceBefore) a.emplace_back("w:before", num(scaled(*p.spaceBefore, 0, 14400, 20)));
    // Lines take precedence over points in other programs: they are written only for a side without
    // points, so that space set in points (a command, or a file that gave both) is what they show.
    if (p.spaceBeforeLines && !p.spaceBefore)
        a.emplace_back("w:beforeLines", num(scaled(*p.spaceBeforeLines, 0, 1584, 100)));
    // The automatic flag is independent of the amounts: it can stand beside points or lines, and
    // an explicit false is written as "0" instead of being dropped.
    if (p.spaceBeforeAuto) a.emplace_back("w:beforeAutospacing", *p.spaceBeforeAuto ? "1" : "0");
    if (p.spaceAfter) a.emplace_back("w:after", num(scaled(*p.spaceAfter, 0, 14400, 20)));
    if (p.spaceAfterLines && !p.spaceAfter)
        a.emplace_back("w:afterLines", num(scaled(*p.spaceAfterLines, 0, 1584, 100)));
    if (p.spaceAfterAuto) a.emplace_back("w:afterAutospacing", *p.spaceAfterAuto ? "1" : "0");
    if (p.lineSpacing) {
        const LineSpacing& l = *p.lineSpacing;
        switch (l.rule) {
        case LineSpacing::Rule::multiple:
            // Multiples are counted in 240ths of a line: 1.5 gives 360. The lower limit keeps the
            // result above zero, as 0, a negative factor or NaN ends at 0.06, which rounds to 14.
            a.emplace_back("w:line", num(scaled(l.value, 0.06f, 132, 240)));
            a.emplace_back("w:lineRule", "auto");
            break;
        case LineSpacing::Rule::atLeast:
        case LineSpacing::Rule::exactly:
            a.emplace_back("w:line", num(magnitude(l.value, 14400, 20)));
            a.emplace_back("w:lineRule", l.rule == LineSpacing::Rule::atLeast ? "atLeast" : "exact");
            break;
        }
    }
    w.empty("w:spacing", a);
}

void indent(W& w, const ParaProps& p) {
    if (!p.indentLeft && !p.indentRight && !p.indentFirst && !p.indentLeftChars && !p.indentRightChars &&
        !p.indentFirstChars)
        return;
    Attrs a;
    // Character units are hundredths, so 2 characters become 200. Unlike the line units of the
    // spacing, they are written even when the same side also has points.
    if (p.indentLeftChars) a.emplace_back("w:leftChars", num(scaled(*p.indentLeftChars, -1584, 1584, 100)));
    if (p.indentLeft) a.emplace_back("w:left", num(twips(*p.indentLeft)));
    if (p.indentRightChars) a.emplace_back("w:rightChars", num(scaled(*p.indentRightChars, -1584, 1584, 100)));
    if (p.indentRight) a.emplace_back("w:right", num(twips(*p.indentRight)));
    if (p.indentFirstChars) {
        float v = *p.indentFirstChars;
        // The sign picks the attribute and the size follows unsigned: -1.5 gives a hanging indent
        // of 150, while 0 and NaN count as a first-line indent of 0.
        a.emplace_back(v < 0 ? "w:hangingChars" : "w:firstLineChars", num(magnitude(v, 1584, 100)));
    }
    if (p.indentFirst) {
        float v = *p.indentFirst;
        a.emplace_back(v < 0 ? "w:hanging" : "w:firstLine", num(magnitude(v, 14400, 20)));
    }
    w.empty("w:ind", a);
}

}  // namespace

void ppr_inner(W& w, const ParaProps& p, bool drop_cap_letter, const std::optional<Attrs>& numbering_change) {
    if (p.style) w.val("w:pStyle", *p.style);
    toggle(w, "w:keepNext", p.keepNext);
    toggle(w, "w:keepLines", p.keepLines);
    toggle(w, "w:pageBreakBefore", p.pageBreakBefore);
    frame(w, p, drop_cap_letter);
    toggle(w, "w:widowControl", p.widowControl);
    if (p.numbering) {
        w.open("w:numPr");
        w.val("w:ilvl", num(std::min<int>(p.numbering->level, 8)));
        // A reference to a level without a list (its list id the largest) names no list.
        if (p.numbering->num != 4294967295u) w.val("w:numId", num(p.numbering->num));
        if (numbering_change) w.empty("w:numberingChange", *numbering_change);
        w.close("w:numPr");
    }
    toggle(w, "w:suppressLineNumbers", p.suppressLineNumbers);
    // With "w:between" as the name, the border writer leaves out the inner vertical line, which it
    // only adds for "w:insideH".
    if (p.borders) borders(w, "w:pBdr", *p.borders, "w:between");
    if (p.shading) shd(w, *p.shading);
    // A list that is present but empty is skipped, because the schema wants at least one tab
    // inside "w:tabs".
    if (p.tabs && !p.tabs->empty()) {
        w.open("w:tabs");
        // Tabs after the 64th are dropped; the rest keep the order of the record, which is not
        // sorted here.
        std::size_t n = std::min<std::size_t>(p.tabs->size(), 64);
        for (std::size_t i = 0; i < n; ++i) {
            const TabStop& t = (*p.tabs)[i];
            std::string_view leader = tab_leader(t.leader);
            std::string pos = num(twips(t.pos));
            if (leader.empty())
                w.empty("w:tab", {{"w:val", tab_kind(t.align)}, {"w:pos", pos}});
            else
                w.empty("w:tab", {{"w:val", tab_kind(t.align)}, {"w:leader", leader}, {"w:pos", pos}});
        }
        w.close("w:tabs");
    }
    toggle(w, "w:suppressAutoHyphens", p.suppressHyphens);
    toggle(w, "w:kinsoku", p.kinsoku);
    toggle(w, "w:wordWrap", p.zuvaWrap);
    toggle(w, "w:overflowPunct", p.overflowPunct);
    toggle(w, "w:topLinePunct", p.topLinePunct);
    toggle(w, "w:autoSpaceDE", p.autoSpaceDE);
    toggle(w, "w:autoSpaceDN", p.autoSpaceDN);
    toggle(w, "w:bidi", p.bidi);
    toggle(w, "w:snapToGrid", p.snapToGrid);
    spacing(w, p);
    indent(w, p);
    toggle(w, "w:contextualSpacing", p.contextualSpacing);
    toggle(w, "w:mirrorIndents", p.mirrorIndents);
    if (p.align) w.val("w:jc", jc(*p.align));
    // Limited to 9, the largest outline level the format has.
    if (p.outlineLevel) w.val("w:outlineLvl", num(std::min<int>(*p.outlineLevel, 9)));
}

}  // namespace quirewell::docx::write::props

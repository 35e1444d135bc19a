/*
 * Turns layered, partly filled property records into complete ones that callers can read without
 * checking for absent members. The style sheet's resolvers start from the document defaults, lay
 * the caller's extra layer, the style chain and the own properties over them in that order, and
 * hand the merged layer to a `from` function, which fills gaps and bounds values. Because a later
 * layer wins, the order of the overlays decides the result. Tab lists are the exception: between
 * styles and the paragraph they merge instead of replacing each other. Character resolution also
 * serves paragraph resolution, which needs a text size to turn indents given in characters into
 * points.
 */
#include "doc/styles/resolve.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "doc/drawing/wordart.hpp"
#include "doc/styles/style_sheet.hpp"

namespace quirewell::doc::resolve {
namespace {

// The tab stops of two layers merged: the lower stops without an upper stop within 0.5 pt,
// then every upper stop; an absent list leaves the other.
std::optional<std::vector<props::TabStop>> merge_tabs(const std::optional<std::vector<props::TabStop>>& lower,
                                                      const std::optional<std::vector<props::TabStop>>& upper) {
    if (!upper) return lower;
    if (!lower) return upper;
    std::vector<props::TabStop> out;
    out.reserve(lower->size() + upper->size());
    for (const auto& l : *lower) {
        // Alignment is not looked at, so an upper `clear` stop also covers the lower stop it sits
        // on. Lower stops at 36 and 72 under an upper stop at 36.3 and a `clear` at 72 give 36.3
        // and the `clear`, which `ResolvedPara::from` drops later. Stops exactly 0.5 pt apart are
        // both kept.
        const bool covered = std::any_of(upper->begin(), upper->end(),
                                         [&](const props::TabStop& u) { return std::abs(u.pos - l.pos) < 0.5f; });
        if (!covered) out.push_back(l);
    }
    out.insert(out.end(), upper->begin(), upper->end());
    return out;
}

// Bounds a value on both sides; a value that is not a number stays so.
float clampf(float v, float lo, float hi) { return std::isnan(v) ? v : std::min(std::max(v, lo), hi); }

// The key of a float in IEEE total order (-0 before +0).
std::int32_t total_key(float f) {
    std::int32_t i;
    std::memcpy(&i, &f, sizeof i);
    // For a negative float the shift gives 0x7FFFFFFF, so every bit but the sign flips and larger
    // magnitudes get smaller keys; a positive one is left as it is. -0 becomes -1 and so sorts
    // just before +0, whose key is 0.
    return i ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(i >> 31) >> 1);
}

// Indexed by the numeric value of `props::Highlight`, so the order here must follow the
// enumerators.
constexpr std::array<std::uint32_t, 17> kHighlight{
    0,        0xFFFF00, 0x00FF00, 0x00FFFF, 0xFF00FF, 0x0000FF, 0xFF0000, 0x000080, 0x008080,
    0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0, 0x000000, 0xFFFFFF,
};

// Each rule has its own range and its own fallback for a value that is infinite or not a number,
// as std::clamp would let the latter through. A multiple of 0 becomes 0.06, and an exact 2000 pt
// becomes 1584.
props::LineSpacing line_spacing(const std::optional<props::LineSpacing>& stored) {
    using Rule = props::LineSpacing::Rule;
    if (!stored) return {Rule::multiple, 1.0f};
    const float v = stored->value;
    const bool finite = std::isfinite(v);
    switch (stored->rule) {
    case Rule::multiple:
        return {Rule::multiple, finite ? std::clamp(v, 0.06f, 132.0f) : 1.0f};
    case Rule::exactly:
        return {Rule::exactly, finite ? std::clamp(v, 0.0f, 1584.0f) : 0.0f};
    case Rule::atLeast:
        return {Rule::atLeast, finite ? std::clamp(v, 0.7f, 1584.0f) : 12.0f};
    }
    // Reached only when the stored rule is none of the three enumerators above.
    return {Rule::multiple, 1.0f};
}

// Lays `upper` over `lower`, merging their tab lists instead of replacing the lower one.
void overlay_merging_tabs(props::ParaProps& lower, const props::ParaProps& upper) {
    if (upper.tabs && lower.tabs) {
        // Merged before the overlay, which replaces the lower list that the merge still has to
        // read.
        auto merged = merge_tabs(lower.tabs, upper.tabs);
        lower.overlay(upper);
        lower.tabs = std::move(merged);
    } else {
        lower.overlay(upper);
    }
}

}  // namespace

std::optional<props::Rgb> highlight_rgb(props::Highlight h) {
    const auto i = static_cast<std::size_t>(h);
    // The bounds check keeps a value outside the enumeration from reading past the table.
    if (h == props::Highlight::none || i >= kHighlight.size()) return std::nullopt;
    return props::Rgb::from_u32(kHighlight[i]);
}

// The order of assignments matters towards the end: the complex-script font, bold and italic fall
// back to the already resolved members, so those must be set first. Members kept optional in the
// result, such as the link or the shading, pass on their absence.
ResolvedChar ResolvedChar::from(const props::CharProps& m) {
    ResolvedChar r;
    r.font = m.font.value_or("Aptos");
    // An infinite size ends at a bound, but one that is not a number passes through `clampf`, so
    // code that calculates with the size has to test for it, as `resolve_para_in` does.
    r.size = clampf(m.size.value_or(11), 1, 1638);
    r.bold = m.bold.value_or(false);
    r.italic = m.italic.value_or(false);
    r.underline = m.underline.value_or(props::Underline::none);
    r.underlineColor = m.underline_color;
    r.strike = m.strike.value_or(false);
    r.doubleStrike = m.double_strike.value_or(false);
    r.color = m.color.value_or(props::TextColor::automatic());
    if (m.highlight) r.highlight = highlight_rgb(*m.highlight);
    r.shading = m.shading;
    // A border that would draw nothing counts as absent, so readers need to test only whether the
    // member is set.
    if (m.border && m.border->style != props::BorderStyle::none && m.border->width > 0) r.border = *m.border;
    r.vertAlign = m.vert_align.value_or(props::VertAlign::baseline);
    r.caps = m.caps.value_or(false);
    r.smallCaps = m.small_caps.value_or(false);
    r.hidden = m.hidden.value_or(false);
    r.spacing = clampf(m.spacing.value_or(0), -100, 100);
    r.scale = clampf(m.scale.value_or(100), 1, 600);
    r.position = clampf(m.position.value_or(0), -800, 800);
    // Unlike the sizes above, a kerning value that is not finite becomes 0 instead of staying or
    // going to a bound.
    const float kern = m.kern.value_or(0);
    r.kern = std::clamp(std::isfinite(kern) ? kern : 0.0f, 0.0f, 1638.0f);
    r.outline = m.outline.value_or(false);
    r.shadow = m.shadow.value_or(false);
    r.emboss = m.emboss.value_or(false);
    r.engrave = m.engrave.value_or(false);
    if (m.text_effects) {
        wordart::TextEffects fx = m.text_effects->sanitized();
        // Effects that come out equal to the default record are left out, so such text compares
        // equal to text that never had any.
        if (!(fx == wordart::TextEffects{})) r.textEffects = std::move(fx);
    }
    r.link = m.link;
    r.ins = m.ins;
    r.del = m.del;
    if (m.fmt_change) r.fmt = m.fmt_change->rev;
    r.noProof = m.no_proof.value_or(false);
    r.lang = m.lang;
    r.rtl = m.rtl.value_or(false);
    r.cs = m.cs.value_or(false);
    r.fontCs = m.font_cs ? *m.font_cs : r.font;
    r.fontEa = m.font_ea;
    // Falls back to the stored ordinary size, not to the default: a run with only its size set to
    // 20 gets 20 for complex scripts too.
    r.sizeCs = clampf(m.size_cs ? *m.size_cs : m.size.value_or(11), 1, 1638);
    r.boldCs = m.bold_cs.value_or(r.bold);
    r.italicCs = m.italic_cs.value_or(r.italic);
    r.langEa = m.lang_ea;
    r.fontHint = m.font_hint.value_or(props::FontHint::default_);
    return r;
}

bool ResolvedChar::operator==(const ResolvedChar&) const = default;

// The complex-script members stay as they are, so calling this on its own result changes nothing.
ResolvedChar ResolvedChar::complex() const {
    ResolvedChar r = *this;
    r.font = fontCs;
    r.size = sizeCs;
    r.bold = boldCs;
    r.italic = italicCs;
    return r;
}

// `merged` must already hold all layers, since nothing is looked up here; `style` is only
// recorded. The defaults are not all off: widow control and several line-breaking and spacing
// switches are on when absent.
ResolvedPara ResolvedPara::from(const props::ParaProps& m, std::string style) {
    ResolvedPara r;
    r.style = std::move(style);
    r.align = m.align.value_or(props::Align::left);
    r.indentLeft = clampf(m.indentLeft.value_or(0), -1584, 1584);
    r.indentRight = clampf(m.indentRight.value_or(0), -1584, 1584);
    r.indentFirst = clampf(m.indentFirst.value_or(0), -1584, 1584);
    r.beforeAuto = m.spaceBeforeAuto.value_or(false);
    r.afterAuto = m.spaceAfterAuto.value_or(false);
    // Automatic spacing wins over a stored distance: with the flag set, a stored 6 pt is ignored
    // and 14 is used.
    r.spaceBefore = r.beforeAuto ? 14.0f : clampf(m.spaceBefore.value_or(0), 0, 1584);
    r.spaceAfter = r.afterAuto ? 14.0f : clampf(m.spaceAfter.value_or(0), 0, 1584);
    r.lineSpacing = line_spacing(m.lineSpacing);
    r.contextualSpacing = m.contextualSpacing.value_or(false);
    r.mirrorIndents = m.mirrorIndents.value_or(false);
    r.keepNext = m.keepNext.value_or(false);
    r.keepLines = m.keepLines.value_or(false);
    r.pageBreakBefore = m.pageBreakBefore.value_or(false);
    r.widowControl = m.widowControl.value_or(true);
    // Levels 0 to 8 are kept; 9 and above leave the paragraph without an outline level.
    if (m.outlineLevel && *m.outlineLevel < 9) r.outlineLevel = m.outlineLevel;
    // Number 0 means no numbering, which lets an upper layer switch off what a style below it
    // sets.
    if (m.numbering && m.numbering->num != 0) r.numbering = m.numbering;
    if (m.tabs) {
        r.tabs.reserve(m.tabs->size());
        for (const auto& t : *m.tabs)
            if (t.align != props::TabAlign::clear && std::isfinite(t.pos)) r.tabs.push_back(t);
        // Merging leaves the lower stops before the upper ones whatever their positions, so the
        // order is made here. The sort is stable, so stops at the same position keep their merged
        // order.
        std::stable_sort(r.tabs.begin(), r.tabs.end(), [](const props::TabStop& a, const props::TabStop& b) {
            return total_key(a.pos) < total_key(b.pos);
        });
    }
    r.shading = m.shading;
    if (m.borders && m.borders->any_visible()) r.borders = *m.borders;
    r.bidi = m.bidi.value_or(false);
    r.dropCap = std::min<std::uint8_t>(m.dropCap.value_or(0), 10);
    // A paragraph with a drop cap gives up its frame, so the two are never both set in the result.
    if (!(m.dropCap && *m.dropCap != 0)) r.frame = m.frame.optional();
    r.suppressHyphens = m.suppressHyphens.value_or(false);
    r.suppressLineNumbers = m.suppressLineNumbers.value_or(false);
    r.kinsoku = m.kinsoku.value_or(true);
    r.zuvaWrap = m.zuvaWrap.value_or(true);
    r.overflowPunct = m.overflowPunct.value_or(true);
    r.topLinePunct = m.topLinePunct.value_or(false);
    r.autoSpaceDe = m.autoSpaceDE.value_or(true);
    r.autoSpaceDn = m.autoSpaceDN.value_or(true);
    r.snapToGrid = m.snapToGrid.value_or(true);
    // A count that is not finite becomes 0, which `resolve_para_in` reads as no indent in
    // characters.
    auto chars_of = [](const std::optional<float>& v) {
        return v && std::isfinite(*v) ? std::clamp(*v, -1584.0f, 1584.0f) : 0.0f;
    };
    r.indentChars = {chars_of(m.indentLeftChars), chars_of(m.indentRightChars), chars_of(m.indentFirstChars)};
    return r;
}

}  // namespace quirewell::doc::resolve

namespace quirewell::doc::styles {

using resolve::ResolvedChar;
using resolve::ResolvedPara;

std::pair<props::ParaProps, props::CharProps> StyleSheet::para_style_props_over(std::string_view id,
                                                                                props::ParaProps para,
                                                                                props::CharProps chr) const {
    // The chain runs from base to derived, so a derived style overrides its base. Styles of other
    // kinds in the chain are passed over, but the walk goes on through them.
    for (const Style* s : chain(id)) {
        if (s->kind != StyleKind::paragraph) continue;
        resolve::overlay_merging_tabs(para, s->para);
        chr.overlay(s->chr);
    }
    return {std::move(para), std::move(chr)};
}

ResolvedPara StyleSheet::resolve_para_in(const props::ParaProps& own, const props::ParaProps* extra) const {
    const std::string_view style = own.style ? std::string_view(*own.style) : std::string_view("Normal");
    props::ParaProps layer = defaultPara;
    // The layers are laid over as they are, not as copies with their `style` cleared, and the
    // style chain's paragraph records straight onto the layer rather than through
    // `para_style_props_over` with a character layer to throw away: the `style` members never
    // reach the result, so it is the same, and those copies made resolution a third slower
    // (bench_styles: 46-49 ms instead of 34-35 for the paragraphs, 129-131 instead of 96-99 with
    // their runs).
    if (extra) layer.overlay(*extra);
    for (const Style* s : chain_in_place(style))
        if (s->kind == StyleKind::paragraph) resolve::overlay_merging_tabs(layer, s->para);
    // The paragraph's own layer comes last and its tabs merge with those of the styles, so one own
    // stop does not drop the inherited ones.
    resolve::overlay_merging_tabs(layer, own);
    ResolvedPara r = ResolvedPara::from(layer, std::string(style));
    if (r.indentChars[0] != 0 || r.indentChars[1] != 0 || r.indentChars[2] != 0) {
        // One character unit is the size of the paragraph mark's resolved text.
        const float size = resolve_char_in(style, nullptr, props::CharProps{}).size;
        const float unit = std::isfinite(size) ? std::clamp(size, 1.0f, 1638.0f) : 12.0f;
        float* targets[3] = {&r.indentLeft, &r.indentRight, &r.indentFirst};
        for (int i = 0; i < 3; ++i)
            if (r.indentChars[i] != 0) *targets[i] = resolve::clampf(r.indentChars[i] * unit, -1584, 1584);
    }
    return r;
}

ResolvedChar StyleSheet::resolve_char_in(std::optional<std::string_view> para_style, const props::CharProps* extra,
                                         const props::CharProps& own) const {
    props::CharProps layer = defaultChr;
    // As in `resolve_para_in`: the same result without copying the layers, and without laying
    // the paragraph styles' paragraph records over a layer nobody reads.
    if (extra) layer.overlay(*extra);
    for (const Style* s : chain_in_place(para_style.value_or("Normal")))
        if (s->kind == StyleKind::paragraph) layer.overlay(s->chr);
    if (own.style) {
        // Both kinds count here, so a paragraph style named by the run, or found in its chain,
        // gives its character properties too. Table and numbering styles add nothing.
        for (const Style* s : chain_in_place(*own.style))
            if (s->kind == StyleKind::paragraph || s->kind == StyleKind::character) layer.overlay(s->chr);
    }
    layer.overlay(own);
    return ResolvedChar::from(layer);
}

}  // namespace quirewell::doc::styles

/*
 * Merges paragraph properties along a style chain and answers small questions about borders and
 * text direction. One macro list names the members that merge, and `overlay` expands it into one
 * test and assignment per member.
 */
#include "doc/props/para_props.hpp"

namespace quirewell::doc::props {

// clang-format off
#define QW_PARA_PLAIN_MEMBERS(X) \
    X(style) X(align) X(indentLeft) X(indentRight) X(indentFirst) X(indentLeftChars) X(indentRightChars) \
    X(indentFirstChars) X(spaceBefore) X(spaceAfter) X(spaceBeforeAuto) X(spaceAfterAuto) X(spaceBeforeLines) \
    X(spaceAfterLines) X(lineSpacing) X(contextualSpacing) X(mirrorIndents) X(keepNext) X(keepLines) \
    X(pageBreakBefore) X(widowControl) X(outlineLevel) X(numbering) X(tabs) X(shading) \
    X(borders) X(suppressHyphens) X(suppressLineNumbers) X(bidi) X(dropCap) X(frame) X(kinsoku) X(zuvaWrap) \
    X(overflowPunct) X(topLinePunct) X(autoSpaceDE) X(autoSpaceDN) X(snapToGrid)
// clang-format on

bool Borders::any_visible() const {
    // `b` points at an optional, so `*b` tests that the side is present before its style and width
    // are read.
    for (const auto* b : {&top, &left, &bottom, &right, &between, &inside_v})
        if (*b && (*b)->style != BorderStyle::none && (*b)->width > 0) return true;
    return false;
}

TextDirection text_direction_from_ooxml(std::string_view k) {
    if (k == "tbRl" || k == "rl" || k == "tbRlV" || k == "tbLrV" || k == "rlV" || k == "lrV")
        return TextDirection::down;
    if (k == "btLr" || k == "lr") return TextDirection::up;
    return TextDirection::horizontal;
}

// `PropChange<ParaProps>` holds a ParaProps by value; both types are complete by this point.
ParaProps::ParaProps() = default;
ParaProps::ParaProps(const ParaProps&) = default;
ParaProps::ParaProps(ParaProps&&) noexcept = default;
ParaProps& ParaProps::operator=(const ParaProps&) = default;
ParaProps& ParaProps::operator=(ParaProps&&) noexcept = default;
ParaProps::~ParaProps() = default;
bool ParaProps::operator==(const ParaProps&) const = default;

void ParaProps::overlay(const ParaProps& o) {
#define QW_OVERLAY(m) \
    if (o.m) m = o.m;
    // A member missing from the list is silently not inherited, so a new one must be added there.
    // An optional set to false or 0 still counts as set and replaces the older value.
    QW_PARA_PLAIN_MEMBERS(QW_OVERLAY)
#undef QW_OVERLAY
}

ParaProps ParaProps::formatting() const {
    ParaProps r = *this;
    r.numChange.reset();
    r.fmtChange.reset();
    return r;
}

}  // namespace quirewell::doc::props

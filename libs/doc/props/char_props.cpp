#include "doc/props/char_props.hpp"

#include "doc/drawing/wordart.hpp"

#include <utility>

namespace quirewell::doc::props {

// The members that `overlay` copies when set and `minus` removes when equal, in order.
// clang-format off
#define QW_CHAR_PLAIN_MEMBERS(X) \
    X(style) X(size) X(bold) X(italic) X(underline) X(underline_color) X(strike) X(double_strike) X(highlight) \
    X(shading) X(shadingTheme) X(shadingPattern) X(border) X(vert_align) X(caps) X(small_caps) X(hidden) X(spacing) X(scale) \
    X(position) X(kern) X(outline) X(shadow) X(emboss) X(engrave) X(lang) X(no_proof) X(rtl) X(cs) X(size_cs) \
    X(bold_cs) X(italic_cs) X(lang_bidi) X(langEa) X(fontHint) X(webHidden) X(specVanish) X(snapToGrid) X(link) \
    X(linkTip) X(linkFrame) X(ins) X(del)
// clang-format on

// A font slot: the face's name and the theme face it follows, set and compared together; the
// colour and the theme colour it follows likewise.
#define QW_CHAR_FONT_SLOTS(X) X(font, fontTheme) X(font_cs, fontCsTheme) X(font_ea, fontEaTheme) X(color, colorTheme)

CharProps::CharProps() = default;
CharProps::CharProps(const CharProps&) = default;
CharProps::CharProps(CharProps&&) noexcept = default;
CharProps& CharProps::operator=(const CharProps&) = default;
CharProps& CharProps::operator=(CharProps&&) noexcept = default;
CharProps::~CharProps() = default;
bool CharProps::operator==(const CharProps&) const = default;

void CharProps::overlay(const CharProps& o) {
#define QW_OVERLAY(m) \
    if (o.m) m = o.m;
    QW_CHAR_PLAIN_MEMBERS(QW_OVERLAY)
#undef QW_OVERLAY
    // A name without a theme face stops following the theme; a theme face alone keeps the name.
#define QW_OVERLAY_SLOT(name, theme) \
    if (o.name || o.theme) {         \
        if (o.name) name = o.name;   \
        theme = o.theme;             \
    }
    QW_CHAR_FONT_SLOTS(QW_OVERLAY_SLOT)
#undef QW_OVERLAY_SLOT
    if (o.font || o.fontTheme) fontLatin = o.fontLatin;
    if (o.fmt_change) fmt_change = o.fmt_change;
    if (o.text_effects) text_effects.get_or_insert().overlay(*o.text_effects);
}

CharProps CharProps::overlaid(const CharProps& other) const& {
    CharProps r = *this;
    r.overlay(other);
    return r;
}

CharProps CharProps::overlaid(const CharProps& other) && {
    overlay(other);
    return std::move(*this);
}

CharProps CharProps::minus(const CharProps& o) const {
    CharProps r = *this;
#define QW_MINUS(m) \
    if (r.m == o.m) r.m.reset();
    QW_CHAR_PLAIN_MEMBERS(QW_MINUS)
#undef QW_MINUS
    // `font_ea` stays.
    if (r.font == o.font && r.fontTheme == o.fontTheme && r.fontLatin == o.fontLatin)
        r.font.reset(), r.fontTheme.reset(), r.fontLatin.reset();
    if (r.font_cs == o.font_cs && r.fontCsTheme == o.fontCsTheme) r.font_cs.reset(), r.fontCsTheme.reset();
    if (r.color == o.color && r.colorTheme == o.colorTheme) r.color.reset(), r.colorTheme.reset();
    return r;
}

CharProps CharProps::formatting() const {
    CharProps r = *this;
    r.link.reset();
    r.linkTip.reset();
    r.linkFrame.reset();
    r.ins.reset();
    r.del.reset();
    r.fmt_change.reset();
    return r;
}

CharProps CharProps::cleared() const {
    CharProps r;
    r.link = link;
    r.linkTip = linkTip;
    r.linkFrame = linkFrame;
    r.ins = ins;
    r.del = del;
    r.fmt_change = fmt_change;
    return r;
}

bool CharProps::is_empty() const {
#define QW_SET(m) || m.has_value()
#define QW_SLOT_SET(name, theme) || name.has_value() || theme.has_value()
    return !(false QW_CHAR_PLAIN_MEMBERS(QW_SET) QW_CHAR_FONT_SLOTS(QW_SLOT_SET) || fontLatin.has_value() ||
             text_effects.has_value() || fmt_change.has_value());
#undef QW_SLOT_SET
#undef QW_SET
}

Underline underline_from_ooxml(std::string_view k) {
    if (k == "none") return Underline::none;
    if (k == "words") return Underline::words;
    if (k == "double") return Underline::double_;
    if (k == "thick") return Underline::thick;
    if (k == "dotted" || k == "dottedHeavy") return Underline::dotted;
    if (k == "dash" || k == "dashLong" || k == "dashedHeavy" || k == "dashLongHeavy" || k == "thickDash")
        return Underline::dash;
    if (k == "dotDash" || k == "dashDotHeavy") return Underline::dotDash;
    if (k == "dotDotDash" || k == "dashDotDotHeavy") return Underline::dotDotDash;
    if (k == "wave" || k == "wavyHeavy") return Underline::wave;
    if (k == "wavyDouble") return Underline::doubleWave;
    return Underline::single;
}

Highlight highlight_from_ooxml(std::string_view k) {
    struct Entry {
        std::string_view keyword;
        Highlight value;
    };
    static constexpr Entry kTable[] = {
        {"none", Highlight::none},
        {"yellow", Highlight::yellow},
        {"green", Highlight::brightGreen},
        {"cyan", Highlight::turquoise},
        {"magenta", Highlight::pink},
        {"blue", Highlight::blue},
        {"red", Highlight::red},
        {"black", Highlight::black},
        {"white", Highlight::white},
        {"darkBlue", Highlight::darkBlue},
        {"darkCyan", Highlight::teal},
        {"darkGreen", Highlight::green},
        {"darkMagenta", Highlight::violet},
        {"darkRed", Highlight::darkRed},
        {"darkYellow", Highlight::darkYellow},
        {"darkGray", Highlight::gray50},
        {"lightGray", Highlight::gray25},
    };
    for (const auto& e : kTable)
        if (e.keyword == k) return e.value;
    return Highlight::none;
}

}  // namespace quirewell::doc::props

#include "doc/props/char_props.hpp"

#include "doc/drawing/wordart.hpp"

#include <utility>

namespace quirewell::doc::props {

// The members that `overlay` copies when set and `minus` removes when equal, in order.
// clang-format off
#define QW_CHAR_PLAIN_MEMBERS(X) \
    X(style) X(font) X(size) X(bold) X(italic) X(underline) X(underline_color) X(strike) X(double_strike) \
    X(color) X(highlight) X(shading) X(border) X(vert_align) X(caps) X(small_caps) X(hidden) X(spacing) X(scale) \
    X(position) X(kern) X(outline) X(shadow) X(emboss) X(engrave) X(lang) X(no_proof) X(rtl) X(cs) X(font_cs) \
    X(size_cs) X(bold_cs) X(italic_cs) X(lang_bidi) X(lang_ea) X(font_hint) X(link) X(ins) X(del)
// clang-format on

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
    if (o.font_ea) font_ea = o.font_ea;
    if (o.font) font_latin = o.font_latin;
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
    // The Latin faces go with the font they were read with: the two are one setting.
    const bool same_font = r.font == o.font && r.font_latin == o.font_latin;
#define QW_MINUS(m) \
    if (r.m == o.m) r.m.reset();
    QW_CHAR_PLAIN_MEMBERS(QW_MINUS)
#undef QW_MINUS
    if (same_font) {
        r.font_latin.reset();
    } else if (font) {
        r.font = font;
    }
    return r;
}

CharProps CharProps::formatting() const {
    CharProps r = *this;
    r.link.reset();
    r.ins.reset();
    r.del.reset();
    r.fmt_change.reset();
    return r;
}

CharProps CharProps::cleared() const {
    CharProps r;
    r.link = link;
    r.ins = ins;
    r.del = del;
    r.fmt_change = fmt_change;
    return r;
}

bool CharProps::is_empty() const {
#define QW_SET(m) || m.has_value()
    return !(false QW_CHAR_PLAIN_MEMBERS(QW_SET) || font_ea.has_value() || font_latin.has_value() ||
             text_effects.has_value() || fmt_change.has_value());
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

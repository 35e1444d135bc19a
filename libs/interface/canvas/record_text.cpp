/*
 * Turns layout records and document values into one line of structured text, appended to a string
 * the caller owns. The exported `append` functions and the internal `put` overloads call each
 * other: a record writes its name and fields through `Record`, each field value is chosen by
 * overload, and containers, optionals and shared values recurse into what they hold. Numbers,
 * strings and enumerations end in a few common writers, so a value reads the same wherever it is
 * nested. The text follows the order in which fields are added and holds just the fields named
 * here.
 */
#include "interface/canvas/record_text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/gradient.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/drawing/smart_art.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/model/document.hpp"
#include "doc/model/position.hpp"
#include "doc/props/border.hpp"
#include "doc/props/color.hpp"
#include "doc/props/para_props.hpp"
#include "doc/styles/resolve.hpp"
#include "fonts/face.hpp"
#include "geom/geometry.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/records.hpp"
#include "layout/para/debug.hpp"
#include "layout/para/types.hpp"

namespace quirewell::interface::inspect {

namespace detail {
// A text between double quotes, its backslashes, quotes, tabs, line ends, NULs and other
// characters that do not print escaped.
void append_quoted(std::string& out, std::string_view text);
}  // namespace detail
using detail::append_quoted;

namespace {

using namespace std::string_view_literals;

// The shortest digits of a float and the power of ten of the first one.
template <class F>
std::pair<std::string, int> digits_of(F v) {
    // The result's error code needs no test: the longest shortest-form double has 17 digits, a
    // sign, a point and a four-character exponent with its "e", far below 64 characters.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, std::size_t(r.ptr - buf));
    const std::size_t e = s.find('e');
    std::string digits(1, s[0]);
    // A single digit is written without a point, as in "5e-01", where 'e' stands at index 1 and
    // nothing is left to add. In "1.25e+02" the 'e' is at 4, so two characters from index 2 give
    // the digits "125".
    if (e > 1) digits.append(s.substr(2, e - 2));
    int exp = 0;
    std::string_view x = s.substr(e + 1);
    // from_chars does not accept a leading plus sign; left in place, "+02" would fail to parse and
    // the exponent would stay 0.
    if (!x.empty() && x[0] == '+') x.remove_prefix(1);
    std::from_chars(x.data(), x.data() + x.size(), exp);
    return {digits, exp};
}

// Digits with the power of ten of the first placed around the point, padded with zeros; a whole
// number gets ".0" when `point_for_whole`.
void positional(std::string& out, const std::string& digits, int exp, bool point_for_whole) {
    // For 0.0125 the digits are "125" and the exponent is -2: one zero is put after the point and
    // the digits follow.
    if (exp < 0) {
        out += "0.";
        out.append(std::size_t(-exp - 1), '0');
        out += digits;
        return;
    }
    // The number of digits before the point, one more than the exponent, because the first digit
    // already stands for 10 to the power `exp`.
    const std::size_t whole = std::size_t(exp) + 1;
    // 1500 has the digits "15" and exponent 3, so four places are needed and two zeros are added:
    // "1500", or "1500.0" when the point is asked for.
    if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        if (point_for_whole) out += ".0";
    } else {
        // 12.5 has the digits "125" and exponent 1: two digits go before the point and the
        // remaining one after it.
        out.append(digits, 0, whole);
        out += '.';
        out.append(digits, whole);
    }
}

// Writes what has no digits to place (any NaN, the infinities, the zeros as `zero` with or without
// "-") and answers true; for any other number writes its sign when negative and answers false.
template <class F>
bool special_or_sign(std::string& out, F v, std::string_view zero) {
    // NaN goes first because it fails every comparison below and would otherwise reach the digit
    // code as if it were a number. Its sign is dropped, so all NaNs give the same text.
    if (std::isnan(v)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "inf" : "-inf";
        return true;
    }
    if (v == 0) {
        // signbit is needed here, as -0.0 compares equal to zero and is not less than it.
        if (std::signbit(v)) out += '-';
        out += zero;
        return true;
    }
    // The sign is already in the output when this answers false, so callers must go on with the
    // absolute value or it would appear twice.
    if (v < 0) out += '-';
    return false;
}

// The form used for float and double alike: the shortest digits that read back to the same value
// of that type, with a point or an exponent, so that 3 as a float reads "3.0" and stays distinct
// from the integer 3.
template <class F>
void put_float(std::string& out, F v) {
    if (special_or_sign(out, v, "0.0")) return;
    const F a = std::fabs(v);
    auto [digits, exp] = digits_of(a);
    // Plain notation covers 0.0001 up to, but not including, 1e16. Outside that the exponent form
    // is used, without a plus sign or leading zeros: "1e16", "1.25e20", "5e-5". The limits are
    // converted to the value's own type, so the float nearest 0.0001 still counts as inside.
    if (a >= F(1e16) || a < F(1e-4)) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += std::to_string(exp);
        return;
    }
    positional(out, digits, exp, true);
}

// ---- the value forms ----

// Every form the containers below may hold, declared before them.
void put(std::string& o, bool v);
// A call inside a template sees the overloads declared before that template, and beyond those just
// the ones in the argument's own namespaces. Most of these types live in other namespaces, so a
// new type that is to be held in a vector or optional, or passed to `Record::f`, needs its
// declaration up here and not merely a definition further down.
void put(std::string& o, float v);
void put(std::string& o, const std::string& v);
void put(std::string& o, doc::props::Align v);
void put(std::string& o, doc::props::BorderStyle v);
void put(std::string& o, doc::props::TabAlign v);
void put(std::string& o, doc::props::TabLeader v);
void put(std::string& o, doc::props::Underline v);
void put(std::string& o, doc::props::VertAlign v);
void put(std::string& o, layout::para::LineEnd v);
void put(std::string& o, doc::para::ShapeKind v);
void put(std::string& o, const layout::para::ClKind& k);
void put(std::string& o, const doc::wordart::GradStop& v);
void put(std::string& o, const doc::wordart::TextFill& v);
void put(std::string& o, const doc::wordart::TextOutline& v);
void put(std::string& o, const doc::wordart::Reflection& v);
void put(std::string& o, const doc::effects::Shadow& v);
void put(std::string& o, const doc::effects::Glow& v);
void put(std::string& o, const layout::para::Glyph& g);
void put(std::string& o, const layout::para::VisCl& v);
void put(std::string& o, const layout::para::Cluster& c);
void put(std::string& o, const layout::para::StyleRun& r);
void put(std::string& o, const layout::para::LabelRun& r);
void put(std::string& o, const layout::para::Label& l);
void put(std::string& o, const layout::para::RubyLayout& r);
void put(std::string& o, const layout::para::Enclosed& e);
void put(std::string& o, const layout::math::MItem& item);
void put(std::string& o, const layout::math::Slot& s);
void put(std::string& o, const base::Shared<layout::math::MathLayout>& m);
void put(std::string& o, doc::props::TextDirection v);
void put(std::string& o, doc::para::Wrap v);
void put(std::string& o, doc::freeform::InkTool v);
void put(std::string& o, doc::fill::GradientPath v);
void put(std::string& o, doc::graphic::GraphicKind v);
void put(std::string& o, doc::graphic::TextAlign v);
void put(std::string& o, doc::chart::ChartType v);
void put(std::string& o, doc::chart::LegendPos v);
void put(std::string& o, doc::smart_art::SmartArtLayout v);
void put(std::string& o, doc::smart_art::SmartArtColors v);
// Kept apart from the float overload so that each type gets its own shortest digits; a float
// widened to double would show digits it never had.
void put(std::string& o, double v);
void put(std::string& o, const doc::connector::ConnEnd& v);
void put(std::string& o, const doc::fill::GradientStop& v);
void put(std::string& o, const doc::graphic::PathSeg& v);
void put(std::string& o, const doc::graphic::GraphicItem& v);
void put(std::string& o, const doc::graphic::EmbeddedRef& v);
void put(std::string& o, const doc::graphic::Embedded& v);
void put(std::string& o, const doc::chart::ChartSeries& v);
void put(std::string& o, const doc::chart::ChartSpec& v);
void put(std::string& o, const doc::smart_art::SmartArtItem& v);
void put(std::string& o, const doc::smart_art::SmartArtSpec& v);
void put(std::string& o, const doc::freeform::FreePath& v);
template <class T>
void put(std::string& o, const base::Shared<T>& v);
template <class T, std::size_t N>
void put(std::string& o, const std::array<T, N>& v);

void put(std::string& o, bool v) { o += v ? "true" : "false"; }
void put(std::string& o, float v) { append(o, v); }
// Strings are quoted and escaped, so a comma, quote or brace inside a text cannot be taken for the
// structure around it.
void put(std::string& o, const std::string& v) { append_quoted(o, v); }
// Takes integers of any width by exact match, which avoids an ambiguous choice between the bool,
// float and double overloads. A std::uint8_t is written as a number, not as a character.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void put(std::string& o, T v) { o += std::to_string(v); }
// The bridge from containers and record fields to the `append` functions: a type that has an
// `append` visible here needs no `put` of its own. Overloads written for a particular type, and
// the container templates, are preferred to this one.
template <class T>
requires requires(std::string& s, const T& t) { append(s, t); }
void put(std::string& o, const T& v) { append(o, v); }
// These templates are declared before they are defined so that they can nest in any order, as with
// an optional of a pair, which reads "Some((1.0, 2.0))".
template <class T>
void put(std::string& o, const std::optional<T>& v);
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v);
template <class T>
void put(std::string& o, const std::vector<T>& v);

// A list of what `each` writes for each element.
template <class List, class Each>
void list(std::string& o, const List& l, Each&& each) {
    o += '[';
    bool first = true;
    for (const auto& e : l) {
        // The separator goes before each element but the first, which leaves an empty list as
        // "[]".
        if (!first) o += ", ";
        first = false;
        each(e);
    }
    o += ']';
}

// A list of `n` elements that `each` writes by index.
template <class Each>
void indexed(std::string& o, std::size_t n, Each&& each) {
    // For sequences read through an index, and for elements whose text depends on their position,
    // such as the lines of a paragraph.
    o += '[';
    for (std::size_t i = 0; i < n; ++i) {
        if (i) o += ", ";
        each(i);
    }
    o += ']';
}

// An optional value that `write` writes when `present`.
template <class W>
void optional(std::string& o, bool present, W&& write) {
    // `write` runs only when the value is present, so callers may dereference the value inside it
    // without a test of their own.
    if (!present) {
        o += "None";
        return;
    }
    o += "Some(";
    write();
    o += ')';
}

template <class T>
void put(std::string& o, const std::vector<T>& v) {
    list(o, v, [&](const T& e) { put(o, e); });
}
template <class T, std::size_t N>
void put(std::string& o, const std::array<T, N>& v) {
    list(o, v, [&](const T& e) { put(o, e); });
}
// A shared value is written as the value itself.
template <class T>
void put(std::string& o, const base::Shared<T>& v) {
    // Two handles to separate but equal values therefore give the same text.
    put(o, *v);
}
template <class T>
void put(std::string& o, const std::optional<T>& v) {
    optional(o, v.has_value(), [&] { put(o, *v); });
}
template <class A, class B>
void put(std::string& o, const std::pair<A, B>& v) {
    o += '(';
    put(o, v.first);
    o += ", ";
    put(o, v.second);
    o += ')';
}
// A half-open range of indices.
void range(std::string& o, std::size_t a, std::size_t b) {
    // "2..5" covers 2, 3 and 4, and "2..2" is empty.
    o += std::to_string(a);
    o += "..";
    o += std::to_string(b);
}
// Without this, the pair overload would write each range as a tuple, "(2, 5)" in place of "2..5".
void ranges(std::string& o, const std::vector<std::pair<std::size_t, std::size_t>>& rs) {
    list(o, rs, [&](const auto& r) { range(o, r.first, r.second); });
}
// An anonymous tuple of the values written by each call of `parts`, in order.
template <class... W>
void tuple(std::string& o, W&&... parts) {
    // The fold over the comma operator runs the parts strictly from left to right. Each part
    // writes to the same string itself, so the separator must be added just before the part is
    // called.
    o += '(';
    bool first = true;
    ((o += first ? "" : ", ", first = false, parts()), ...);
    o += ')';
}

// A record with named fields: its name, then each field as it is added.
class Record {
public:
    // Meant to be used as a temporary in a single statement. The name is written at once, the
    // fields as they are chained, and the closing brace when the temporary dies at the semicolon,
    // so whatever the next statement writes lands after the record.
    Record(std::string& o, std::string_view name) : o_(o) { o_ += name; }
    ~Record() {
        // A record without fields stays a bare name, with no braces to close.
        if (!first_) o_ += " }";
    }
    // A copy would have a destructor of its own and write the closing brace a second time.
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    template <class T>
    Record& f(std::string_view name, const T& v) {
        field(name);
        put(o_, v);
        return *this;
    }
    // A field whose value `write` writes.
    template <class W>
    Record& with(std::string_view name, W&& write) {
        // The name must be out before `write` runs, as `write` puts the value straight into the
        // same string.
        field(name);
        write();
        return *this;
    }

private:
    void field(std::string_view name) {
        // The first field opens the brace and later ones get a comma, which gives text such as
        // "Slot { path: ..., off: ... }".
        o_ += first_ ? " { " : ", ";
        first_ = false;
        o_ += name;
        o_ += ": ";
    }
    std::string& o_;
    bool first_ = true;
};

// ---- enumerations ----

template <class E, std::size_t N>
void named(std::string& o, E v, const std::array<std::string_view, N>& names) {
    // The enumerator's value is the index into the names, so each list must follow the declaration
    // order of its enum. Inserting an enumerator in the middle of the enum without doing the same
    // in the list shifts all names after it. With the alignment list below, value 3 gives
    // "Justify" and value 9 gives "Unknown".
    const auto i = std::size_t(v);
    o += i < N ? names[i] : "Unknown"sv;
}

void put(std::string& o, doc::props::Align v) {
    named(o, v, std::array{"Left"sv, "Center"sv, "Right"sv, "Justify"sv, "Distribute"sv});
}
void put(std::string& o, doc::props::BorderStyle v) {
    named(o, v,
          std::array{"None"sv, "Single"sv, "Double"sv, "Dotted"sv, "Dashed"sv, "Thick"sv, "Triple"sv, "DotDash"sv,
                     "Wave"sv});
}
void put(std::string& o, doc::props::TabAlign v) {
    named(o, v, std::array{"Left"sv, "Center"sv, "Right"sv, "Decimal"sv, "Bar"sv, "Clear"sv, "Num"sv});
}
void put(std::string& o, doc::props::TabLeader v) {
    named(o, v, std::array{"None"sv, "Dot"sv, "Hyphen"sv, "Underscore"sv, "MiddleDot"sv});
}
void put(std::string& o, doc::props::Underline v) {
    named(o, v,
          std::array{"None"sv, "Single"sv, "Words"sv, "Double"sv, "Thick"sv, "Dotted"sv, "Dash"sv, "DotDash"sv,
                     "DotDotDash"sv, "Wave"sv, "DoubleWave"sv});
}
void put(std::string& o, doc::props::VertAlign v) {
    named(o, v, std::array{"Baseline"sv, "Superscript"sv, "Subscript"sv});
}
void put(std::string& o, layout::para::LineEnd v) {
    named(o, v, std::array{"Wrap"sv, "LineBreak"sv, "PageBreak"sv, "ColumnBreak"sv, "Para"sv});
}
void put(std::string& o, doc::para::ShapeKind v) {
    // The names come from the keyword table of the shape kinds rather than from a list here, so
    // they follow that table when it changes.
    const auto& names = doc::Keywords<doc::para::ShapeKind>::names;
    const auto i = std::size_t(v);
    if (i >= names.size()) {
        o += "Unknown";
        return;
    }
    const std::string_view n = names[i];
    // Just the first letter is raised, and just for a to z: a keyword "rect" would read "Rect",
    // and one starting with a digit stays as it is. The keyword must not be empty, because its
    // first character is read.
    o += char(n[0] >= 'a' && n[0] <= 'z' ? n[0] - 'a' + 'A' : n[0]);
    o += n.substr(1);
}
void put(std::string& o, const layout::para::ClKind& k) {
    using K = layout::para::ClKind;
    // An object cluster also carries a number, written as in "Object(2)", so it cannot go through
    // the plain list of names.
    if (k.tag == K::Object) {
        o += "Object(";
        o += std::to_string(k.object);
        o += ')';
        return;
    }
    // "Object" never gets picked here, as that tag has returned above, but it must stay in the
    // list to keep "Marker" at its index.
    named(o, k.tag,
          std::array{"Text"sv, "Space"sv, "Tab"sv, "LineBreak"sv, "PageBreak"sv, "ColumnBreak"sv, "Object"sv,
                     "Marker"sv});
}

// ---- effect records ----

void put(std::string& o, const doc::wordart::GradStop& v) {
    Record(o, "GradStop").f("pos", v.pos).f("color", v.color).f("transparency", v.transparency);
}
void put(std::string& o, const doc::wordart::TextFill& v) {
    using F = doc::wordart::TextFill;
    // Each branch is a single statement, so its record is closed before the function returns. A
    // fill that is neither solid nor a gradient reads "None".
    if (const auto* s = v.as<F::Solid>())
        Record(o, "Solid").f("color", s->color).f("transparency", s->transparency);
    else if (const auto* g = v.as<F::Gradient>())
        Record(o, "Gradient").f("stops", g->stops).f("angle", g->angle);
    else
        o += "None";
}
void put(std::string& o, const doc::wordart::TextOutline& v) {
    Record(o, "TextOutline").f("color", v.color).f("width", v.width).f("transparency", v.transparency);
}
void put(std::string& o, const doc::wordart::Reflection& v) {
    Record(o, "Reflection")
        .f("transparency", v.transparency)
        .f("size", v.size)
        .f("distance", v.distance)
        .f("blur", v.blur);
}
void put(std::string& o, const doc::effects::Shadow& v) {
    Record(o, "Shadow")
        .f("color", v.color)
        .f("transparency", v.transparency)
        .f("blur", v.blur)
        .f("distance", v.distance)
        .f("angle", v.angle)
        .f("rot_with_shape", v.rotWithShape);
}
void put(std::string& o, const doc::effects::Glow& v) {
    Record(o, "Glow").f("color", v.color).f("size", v.size).f("transparency", v.transparency);
}

// ---- layout records ----

void put(std::string& o, const layout::para::Glyph& g) {
    Record(o, "Glyph").f("gid", g.gid).f("dx", g.dx).f("dy", g.dy);
}
void put(std::string& o, const layout::para::VisCl& v) {
    Record(o, "VisCl").f("x", v.x).f("w", v.w).f("level", v.level);
}
void put(std::string& o, const layout::para::Cluster& c) {
    // The casts on the two offsets select the integer form whatever type the cluster stores them
    // in. The kind goes through its own overload and may carry an object number.
    Record(o, "Cluster")
        .f("start", std::size_t(c.start))
        .f("end", std::size_t(c.end))
        .f("adv", c.adv)
        .f("kind", c.kind)
        .f("style", c.style)
        .f("g0", c.g0)
        .f("g1", c.g1)
        .f("break_after", c.break_after)
        .f("obj_h", c.obj_h)
        .f("obj_d", c.obj_d)
        .f("dot", c.dot);
}
// The fixed form of a face handle: its family and style.
void face(std::string& o, const layout::para::FaceRef& f) {
    // The handle must be null or point to a FontFace, since the cast is not checked. The face is
    // named by family and style instead of by address, so the text does not depend on where it was
    // loaded; a null handle reads "FontFace(none)".
    const auto* face = static_cast<const quirewell::fonts::FontFace*>(f.handle);
    o += "FontFace(";
    o += face ? face->family + " " + face->style : std::string("none");
    o += ')';
}
void put(std::string& o, const layout::para::StyleRun& r) {
    // The resolved character properties behind `rc` are written in full, so a change to any
    // property listed for them changes the text of the run, even if its face and size stay the
    // same.
    Record(o, "StyleRun")
        .with("face", [&] { face(o, r.face); })
        .f("size", r.size)
        .f("synth_bold", r.synth_bold)
        .f("synth_italic", r.synth_italic)
        .f("rc", *r.rc)
        .f("ascent", r.ascent)
        .f("descent", r.descent)
        .f("shift", r.shift);
}
void put(std::string& o, const layout::para::LabelRun& r) {
    // The glyph span is written as a range, "0..4", where `f` would give the tuple "(0, 4)".
    Record(o, "LabelRun")
        .f("style", r.style)
        .with("glyphs", [&] { range(o, r.glyphs.first, r.glyphs.second); })
        .f("text", r.text);
}
void put(std::string& o, const layout::para::Label& l) {
    Record(o, "Label")
        .f("text", l.text)
        .f("ascent", l.ascent)
        .f("style", l.style)
        .f("glyphs", l.glyphs)
        .f("runs", l.runs)
        .f("x", l.x)
        .f("width", l.width);
}
void put(std::string& o, const layout::para::RubyLayout& r) {
    // `ranges` goes through `with` for the same reason as the span of a label run: the entries are
    // index ranges, not plain pairs.
    Record(o, "RubyLayout")
        .f("cluster", r.cluster)
        .f("glyphs", r.glyphs)
        .f("text", r.text)
        .with("ranges", [&] { ranges(o, r.ranges); })
        .f("raise", r.raise);
}
void put(std::string& o, const layout::para::Enclosed& e) {
    Record(o, "Enclosed").f("kind", e.kind).f("x", e.x).f("top", e.top).f("w", e.w).f("h", e.h).f("stroke", e.stroke);
}
void put(std::string& o, const layout::math::MItem& item) {
    auto write = [&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        // The alternatives are told apart at compile time. The last branch takes whatever type is
        // left and reads the members of a line, so a new kind of item needs a branch of its own
        // ahead of it; without one the code fails to compile, unless the type happens to have the
        // same members.
        if constexpr (std::is_same_v<T, layout::math::Glyphs>) {
            Record(o, "Glyphs")
                .with("face", [&] { face(o, it.face); })
                .f("size", it.size)
                .f("color", it.color)
                .f("synth_bold", it.synth_bold)
                .f("synth_italic", it.synth_italic)
                .with("glyphs",
                      [&] {
                          // A glyph is shortened to the tuple (id, x, y), without a name or field
                          // names.
                          list(o, it.glyphs, [&](const layout::math::MGlyph& g) {
                              tuple(
                                  o, [&] { put(o, g.id); }, [&] { put(o, g.x); }, [&] { put(o, g.y); });
                          });
                      })
                .f("text", it.text);
        } else if constexpr (std::is_same_v<T, layout::math::Rect>) {
            Record(o, "Rect").f("x", it.x).f("y", it.y).f("w", it.w).f("h", it.h).f("color", it.color);
        } else if constexpr (std::is_same_v<T, layout::math::ScreenOnly>) {
            // Wraps another item and recurses into it: a wrapped rectangle reads "ScreenOnly(Rect
            // { ... })", and an empty wrapper "ScreenOnly()".
            o += "ScreenOnly(";
            if (it.item) put(o, *it.item);
            o += ')';
        } else {
            Record(o, "Line")
                .f("x0", it.x0)
                .f("y0", it.y0)
                .f("x1", it.x1)
                .f("y1", it.y1)
                .f("width", it.width)
                .f("color", it.color)
                .f("dotted", it.dotted);
        }
    };
    std::visit(write, item);
}
void put(std::string& o, const layout::math::Slot& s) {
    Record(o, "Slot").f("path", s.path).f("off", s.off).f("x", s.x).f("y", s.y).f("a", s.a).f("d", s.d);
}
// Being no template, this is chosen over the general overload for shared values; the text is the
// same, the layout's own record.
void put(std::string& o, const base::Shared<layout::math::MathLayout>& m) { append(o, *m); }

void put(std::string& o, double v) { append(o, v); }

void put(std::string& o, doc::props::TextDirection v) { named(o, v, std::array{"Horizontal"sv, "Down"sv, "Up"sv}); }
void put(std::string& o, doc::para::Wrap v) {
    named(o, v,
          std::array{"Inline"sv, "Square"sv, "Tight"sv, "Through"sv, "TopAndBottom"sv, "BehindText"sv,
                     "InFrontOfText"sv});
}
void put(std::string& o, doc::freeform::InkTool v) { named(o, v, std::array{"Pen"sv, "Pencil"sv, "Highlighter"sv}); }
void put(std::string& o, doc::fill::GradientPath v) {
    named(o, v, std::array{"Linear"sv, "Circle"sv, "Rect"sv, "Shape"sv});
}
void put(std::string& o, doc::graphic::GraphicKind v) { named(o, v, std::array{"Chart"sv, "Diagram"sv, "Ink"sv}); }
void put(std::string& o, doc::graphic::TextAlign v) { named(o, v, std::array{"Left"sv, "Center"sv, "Right"sv}); }
void put(std::string& o, doc::chart::ChartType v) {
    named(o, v,
          std::array{"Column"sv, "ColumnStacked"sv, "Bar"sv, "BarStacked"sv, "Line"sv, "Area"sv, "Pie"sv, "Doughnut"sv,
                     "Scatter"sv});
}
void put(std::string& o, doc::chart::LegendPos v) { named(o, v, std::array{"Right"sv, "Left"sv, "Top"sv, "Bottom"sv}); }
void put(std::string& o, doc::smart_art::SmartArtLayout v) {
    named(o, v,
          std::array{"BasicList"sv, "Process"sv, "Cycle"sv, "Hierarchy"sv, "Pyramid"sv, "Radial"sv, "Matrix"sv,
                     "Venn"sv});
}
void put(std::string& o, doc::smart_art::SmartArtColors v) {
    named(o, v, std::array{"Accent1"sv, "Accent2"sv, "Accent3"sv, "Accent4"sv, "Accent5"sv, "Accent6"sv, "Colorful"sv});
}

void put(std::string& o, const doc::connector::ConnEnd& v) { Record(o, "ConnEnd").f("id", v.id).f("site", v.site); }

void put(std::string& o, const doc::fill::GradientStop& v) {
    Record(o, "GradientStop").f("pos", v.pos).f("color", v.color).f("alpha", v.alpha);
}

// A path segment in tuple form: Move(x, y), Line(x, y), Cubic(x1, y1, x2, y2, x, y), Close.
void put(std::string& o, const doc::graphic::PathSeg& v) {
    using namespace doc::graphic;
    // The coordinates go through the float form, so a move to 3 and 4.5 reads "Move(3.0, 4.5)".
    auto numbers = [&](std::string_view name, std::initializer_list<float> values) {
        o += name;
        o += '(';
        bool first = true;
        for (float f : values) {
            if (!first) o += ", ";
            first = false;
            put(o, f);
        }
        o += ')';
    };
    // A segment that is not a move, line or cubic is taken to be a close, which has no coordinates
    // to write.
    if (const auto* m = std::get_if<PathMove>(&v))
        numbers("Move", {m->x, m->y});
    else if (const auto* l = std::get_if<PathLine>(&v))
        numbers("Line", {l->x, l->y});
    else if (const auto* c = std::get_if<PathCubic>(&v))
        numbers("Cubic", {c->x1, c->y1, c->x2, c->y2, c->x, c->y});
    else
        o += "Close";
}

void put(std::string& o, const doc::graphic::GraphicItem& v) {
    using namespace doc::graphic;
    // An item that matches none of the four branches writes nothing. The order of the tests does
    // not matter, because a variant holds one alternative at a time.
    if (const auto* s = std::get_if<ShapeItem>(&v))
        Record(o, "Shape")
            .f("rect", s->rect)
            .f("kind", s->kind)
            .f("fill", s->fill)
            .f("stroke", s->stroke)
            .f("stroke_width", s->stroke_width)
            .f("gradient", s->gradient);
    else if (const auto* p = std::get_if<PathItem>(&v))
        Record(o, "Path")
            .f("segs", p->segs)
            .f("fill", p->fill)
            .f("stroke", p->stroke)
            .f("stroke_width", p->stroke_width);
    else if (const auto* t = std::get_if<TextItem>(&v))
        Record(o, "Text")
            .f("rect", t->rect)
            .f("text", t->text)
            .f("size", t->size)
            .f("color", t->color)
            .f("bold", t->bold)
            .f("align", t->align)
            .f("font", t->font);
    else if (const auto* i = std::get_if<ImageItem>(&v))
        Record(o, "Image").f("rect", i->rect).f("media", i->media);
}

void put(std::string& o, const doc::graphic::EmbeddedRef& v) {
    Record(o, "EmbeddedRef").f("id", v.id).f("kind", v.kind).f("target", v.target).f("external", v.external);
}
void put(std::string& o, const doc::graphic::Embedded& v) { Record(o, "Embedded").f("xml", v.xml).f("refs", v.refs); }

void put(std::string& o, const doc::chart::ChartSeries& v) {
    Record(o, "ChartSeries").f("name", v.name).f("values", v.values);
}
void put(std::string& o, const doc::chart::ChartSpec& v) {
    // The chart's `type` member appears in the text under the name "kind".
    Record(o, "ChartSpec")
        .f("kind", v.type)
        .f("categories", v.categories)
        .f("series", v.series)
        .f("title", v.title)
        .f("legend", v.legend)
        .f("data_labels", v.dataLabels);
}

void put(std::string& o, const doc::smart_art::SmartArtItem& v) {
    Record(o, "SmartArtItem").f("text", v.text).f("level", v.level);
}
void put(std::string& o, const doc::smart_art::SmartArtSpec& v) {
    Record(o, "SmartArtSpec").f("layout", v.layout).f("items", v.items).f("colors", v.colors);
}

// A path of a free-form drawing: its points each as a two-number list [x, y].
void put(std::string& o, const doc::freeform::FreePath& v) {
    // The points need `with`, because a point written through `f` would become a full "Point { x:
    // ..., y: ... }" record.
    Record(o, "FreePath")
        .with("pts",
              [&] {
                  list(o, v.pts, [&](const geom::Point& p) {
                      o += '[';
                      put(o, p.x);
                      o += ", ";
                      put(o, p.y);
                      o += ']';
                  });
              })
        .f("closed", v.closed);
}

// A paragraph layout's line, its edges from the paragraph's clusters.
void line(std::string& o, const layout::para::ParaLayout& p, std::size_t i) {
    // Takes the paragraph and an index instead of the line alone, because the horizontal edges are
    // computed by the paragraph from its clusters. `i` must be below the number of lines.
    const layout::para::Line& l = p.lines[i];
    const auto& x = l.extras();
    Record(o, "Line")
        .f("top", l.top)
        .f("height", l.height)
        .f("baseline", l.baseline)
        .f("c0", std::size_t(l.c0))
        .f("c1", std::size_t(l.c1))
        .f("xs", p.line_xs(i))
        .f("leaders", x.leaders)
        .f("end", l.end)
        .f("start", std::size_t(l.start))
        .f("stop", std::size_t(l.stop))
        .f("left", l.left)
        .f("right", l.right)
        .with("hyphen",
              [&] {
                  // The hyphen becomes the tuple (style, gid, width), or "None" for a line without
                  // one; the inner function reads it only after the presence test.
                  optional(o, l.hyphen().has_value(), [&] {
                      const auto& h = *l.hyphen();
                      tuple(
                          o, [&] { put(o, h.style); }, [&] { put(o, h.gid); }, [&] { put(o, h.width); });
                  });
              })
        .f("beside", l.beside)
        .f("vis", x.vis)
        .f("rtl", l.rtl);
}

}  // namespace

// Float and double stay separate up to the digit conversion: 0.1f reads "0.1", whereas the same
// value widened to double would read "0.10000000149011612".
void append(std::string& out, float v) { put_float(out, v); }
void append(std::string& out, double v) { put_float(out, v); }

void detail::append_quoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto [c, len] = base::utf8::decode(text, i);
        // Moves on by at least one byte, so the loop ends even if the decoder reports a length of
        // zero.
        i += std::max<std::size_t>(len, 1);
        // Each `continue` goes to the next character of the text and skips the printability test
        // below; only characters without a short escape leave the switch.
        switch (c) {
        case U'\\':
            out += "\\\\";
            continue;
        case U'"':
            out += "\\\"";
            continue;
        case U'\t':
            out += "\\t";
            continue;
        case U'\r':
            out += "\\r";
            continue;
        case U'\n':
            out += "\\n";
            continue;
        case U'\0':
            out += "\\0";
            continue;
        default:
            break;
        }
        const auto u = static_cast<UChar32>(c);
        // The plain space is let through by name, since it is itself a space separator. Other
        // separators, such as the no-break space U+00A0, count as printable for ICU but would look
        // like an ordinary space, so they are escaped.
        const bool shows = c == U' ' || (u_isprint(u) && u_charType(u) != U_SPACE_SEPARATOR);
        if (shows)
            base::utf8::append(out, c);
        else
            out += fmt::format("\\u{{{:x}}}", std::uint32_t(c));
    }
    out += '"';
}

void append(std::string& o, const doc::props::Rgb& v) { o += fmt::format("Rgb({}, {}, {})", v.r, v.g, v.b); }

void append(std::string& o, const doc::props::TextColor& v) {
    // Without a colour value the text is "Auto". With one, the outer "Rgb(" names the case and the
    // inner one is the value itself, so orange reads "Rgb(Rgb(255, 128, 0))".
    if (!v.rgb) {
        o += "Auto";
        return;
    }
    o += "Rgb(";
    append(o, *v.rgb);
    o += ')';
}

void append(std::string& o, const doc::props::Border& v) {
    Record(o, "Border").f("style", v.style).f("width", v.width).f("color", v.color).f("space", v.space);
}

void append(std::string& o, const doc::props::Borders& v) {
    Record(o, "Borders")
        .f("top", v.top)
        .f("left", v.left)
        .f("bottom", v.bottom)
        .f("right", v.right)
        .f("between", v.between)
        .f("inside_v", v.inside_v);
}

void append(std::string& o, const doc::props::TabStop& v) {
    Record(o, "TabStop").f("pos", v.pos).f("align", v.align).f("leader", v.leader);
}

void append(std::string& o, const doc::props::NumRef& v) { Record(o, "NumRef").f("num", v.num).f("level", v.level); }

void append(std::string& o, const doc::props::LineSpacing& v) {
    using R = doc::props::LineSpacing::Rule;
    // Any rule other than the first two is written as a multiple. The value keeps its decimal
    // form, as in "Multiple(1.5)" or "Exactly(12.0)".
    o += v.rule == R::atLeast ? "AtLeast(" : v.rule == R::exactly ? "Exactly(" : "Multiple(";
    append(o, v.value);
    o += ')';
}

void append(std::string& o, const doc::props::TextFrame& v) {
    Record(o, "TextFrame")
        .f("w", v.w)
        .f("h", v.h)
        .f("h_exact", v.hExact)
        .f("x", v.x)
        .f("y", v.y)
        .f("x_align", v.xAlign)
        .f("y_align", v.yAlign)
        .f("h_anchor", v.hAnchor)
        .f("v_anchor", v.vAnchor)
        .f("wrap", v.wrap)
        .f("h_space", v.hSpace)
        .f("v_space", v.vSpace);
}

void append(std::string& o, const doc::wordart::TextEffects& v) {
    Record(o, "TextEffects")
        .f("fill", v.fill)
        .f("outline", v.outline)
        .f("shadow", v.shadow)
        .f("glow", v.glow)
        .f("reflection", v.reflection);
}

void append(std::string& o, const doc::wordart::TextWarp& v) {
    Record(o, "TextWarp").f("preset", v.preset).f("adj", v.adj);
}

void append(std::string& o, const doc::resolve::ResolvedPara& v) {
    // The fields are listed by hand, so a property added to the struct stays out of the text until
    // it gets a line here, and two paragraphs that differ only in that property would read alike.
    // The same holds for the other records.
    Record(o, "ResolvedPara")
        .f("style", v.style)
        .f("align", v.align)
        .f("indent_left", v.indentLeft)
        .f("indent_right", v.indentRight)
        .f("indent_first", v.indentFirst)
        .f("space_before", v.spaceBefore)
        .f("space_after", v.spaceAfter)
        .f("before_auto", v.beforeAuto)
        .f("after_auto", v.afterAuto)
        .f("line_spacing", v.lineSpacing)
        .f("contextual_spacing", v.contextualSpacing)
        .f("mirror_indents", v.mirrorIndents)
        .f("keep_next", v.keepNext)
        .f("keep_lines", v.keepLines)
        .f("page_break_before", v.pageBreakBefore)
        .f("widow_control", v.widowControl)
        .f("outline_level", v.outlineLevel)
        .f("numbering", v.numbering)
        .f("tabs", v.tabs)
        .f("shading", v.shading)
        .f("borders", v.borders)
        .f("bidi", v.bidi)
        .f("drop_cap", v.dropCap)
        .f("frame", v.frame)
        .f("suppress_hyphens", v.suppressHyphens)
        .f("suppress_line_numbers", v.suppressLineNumbers)
        .f("kinsoku", v.kinsoku)
        .f("zuva_wrap", v.zuvaWrap)
        .f("overflow_punct", v.overflowPunct)
        .f("top_line_punct", v.topLinePunct)
        .f("auto_space_de", v.autoSpaceDe)
        .f("auto_space_dn", v.autoSpaceDn)
        .f("snap_to_grid", v.snapToGrid)
        .with("indent_chars", [&] { list(o, v.indentChars, [&](float f) { put(o, f); }); });
}

void append(std::string& o, const doc::resolve::ResolvedChar& v) {
    // The text effects sit behind a handle that may be empty: it is tested first and dereferenced
    // only when set, giving "None" or "Some(TextEffects { ... })".
    Record(o, "ResolvedChar")
        .f("font", v.font)
        .f("size", v.size)
        .f("bold", v.bold)
        .f("italic", v.italic)
        .f("underline", v.underline)
        .f("underline_color", v.underlineColor)
        .f("strike", v.strike)
        .f("double_strike", v.doubleStrike)
        .f("color", v.color)
        .f("highlight", v.highlight)
        .f("shading", v.shading)
        .f("border", v.border)
        .f("vert_align", v.vertAlign)
        .f("caps", v.caps)
        .f("small_caps", v.smallCaps)
        .f("hidden", v.hidden)
        .f("spacing", v.spacing)
        .f("scale", v.scale)
        .f("position", v.position)
        .f("kern", v.kern)
        .f("outline", v.outline)
        .f("shadow", v.shadow)
        .f("emboss", v.emboss)
        .f("engrave", v.engrave)
        .with("text_effects", [&] { optional(o, bool(v.textEffects), [&] { append(o, *v.textEffects); }); })
        .f("link", v.link)
        .f("ins", v.ins)
        .f("del", v.del)
        .f("fmt", v.fmt)
        .f("no_proof", v.noProof)
        .f("lang", v.lang)
        .f("rtl", v.rtl)
        .f("cs", v.cs)
        .f("font_cs", v.fontCs)
        .f("font_ea", v.fontEa)
        .f("size_cs", v.sizeCs)
        .f("bold_cs", v.boldCs)
        .f("italic_cs", v.italicCs);
}

void append(std::string& o, const layout::math::MathLayout& v) {
    // The items can themselves wrap items, so this recurses through the list and the visitor for
    // math items.
    Record(o, "MathLayout")
        .f("width", v.width)
        .f("ascent", v.ascent)
        .f("descent", v.descent)
        .f("items", v.items)
        .f("slots", v.slots);
}

void append(std::string& o, const layout::para::ParaLayout& p) {
    // The less common parts of a paragraph, among them notes, drop cap, bidi levels, formulas and
    // rubies, are read from this second record, while lines, clusters and glyphs are read from the
    // layout itself.
    const auto& x = p.extras();
    // The resolved properties behind `rp` are written out in full at the start. The styles come
    // before the clusters, which refer to them through their `style` field.
    Record(o, "ParaLayout")
        .f("rp", *p.rp)
        .with("styles", [&] { list(o, p.styles, [&](const layout::para::StyleRun& r) { put(o, r); }); })
        .with("glyphs", [&] { indexed(o, p.glyphs.size(), [&](std::size_t i) { put(o, p.glyphs[i]); }); })
        .with("clusters", [&] { indexed(o, p.clusters.size(), [&](std::size_t i) { put(o, p.clusters[i]); }); })
        .with("lines", [&] { indexed(o, p.lines.size(), [&](std::size_t i) { line(o, p, i); }); })
        .with("label", [&] { optional(o, bool(p.label), [&] { put(o, *p.label); }); })
        .f("height", p.height)
        .f("text_len", p.text_len)
        .f("has_page_fields", p.has_page_fields)
        .with("notes", [&] { list(o, x.notes, [&](const auto& n) { put(o, n); }); })
        .with("issues",
              [&] {
                  // An issue reads as (start, end, grammar), for example "(4, 9, false)". The
                  // casts select the integer and the true or false forms whatever the members are
                  // stored as.
                  list(o, p.issues, [&](const layout::para::Issue& m) {
                      tuple(
                          o, [&] { put(o, std::size_t(m.start)); }, [&] { put(o, std::size_t(m.end)); },
                          [&] { put(o, bool(m.grammar)); });
                  });
              })
        .with("drop_cap",
              [&] {
                  // The three members are read inside the function that runs only when there is a
                  // drop cap, so an absent one is not dereferenced.
                  optional(o, bool(x.drop_cap), [&] {
                      tuple(
                          o, [&] { put(o, x.drop_cap->clusters); }, [&] { put(o, x.drop_cap->lines); },
                          [&] { put(o, x.drop_cap->room); });
                  });
              })
        .with("hyph_after", [&] { list(o, x.hyph_after, [&](std::uint32_t h) { put(o, h); }); })
        .with("bidi_levels", [&] { list(o, x.bidi_levels, [&](std::uint8_t l) { put(o, l); }); })
        .f("drop_cap_w", p.drop_cap_w())
        .with("maths", [&] { list(o, x.maths, [&](const auto& m) { put(o, m); }); })
        .with("rubies", [&] { list(o, x.rubies, [&](const layout::para::RubyLayout& r) { put(o, r); }); })
        .with("displays", [&] { list(o, x.displays, [&](const auto& d) { o += layout::para::debug_text(d); }); })
        .with("left_out", [&] { list(o, x.left_out, [&](const auto& r) { range(o, r.first, r.second); }); })
        .with("shown",
              [&] {
                  // Each entry reads as (cluster, text, ranges), the last being a list such as
                  // "[0..2, 2..5]".
                  list(o, x.shown, [&](const layout::para::Shown& s) {
                      tuple(
                          o, [&] { put(o, s.cluster); }, [&] { put(o, s.text); }, [&] { ranges(o, s.ranges); });
                  });
              })
        .with("enclosures", [&] { list(o, x.enclosures, [&](const auto& e) { put(o, e); }); });
}

void append(std::string& o, const doc::StoryRef& v) {
    // The body has no number to show; another story is told apart by its id, as in "Part(3)".
    if (v.is_body()) {
        o += "Body";
        return;
    }
    o += "Part(";
    o += std::to_string(v.id);
    o += ')';
}

void append(std::string& o, const doc::Path& v) {
    // The indices stay in their order from the outermost on, in a list inside the name: "Path([2,
    // 0, 1])".
    o += "Path(";
    list(o, v.ix, [&](std::uint32_t i) { put(o, i); });
    o += ')';
}

void append(std::string& o, const doc::math_edit::MathPos& v) {
    Record(o, "MathPos").f("path", v.path).f("off", v.off);
}

void append(std::string& o, const geom::Rect& v) { Record(o, "Rect").f("x", v.x).f("y", v.y).f("w", v.w).f("h", v.h); }

void append(std::string& o, const geom::Spin& v) {
    Record(o, "Spin").f("deg", v.deg).f("flip_h", v.flip_h).f("flip_v", v.flip_v);
}

void append(std::string& o, const geom::Point& v) { Record(o, "Point").f("x", v.x).f("y", v.y); }

void append(std::string& o, const doc::effects::ShapeEffects& v) {
    Record(o, "ShapeEffects").f("shadow", v.shadow).f("glow", v.glow).f("soft_edge", v.softEdge);
}

void append(std::string& o, const doc::para::ShapeExtra& v) {
    Record(o, "ShapeExtra")
        .f("id", v.id)
        .f("warp", v.warp)
        .f("start", v.start)
        .f("end", v.end)
        .f("arrow_start", v.arrowStart)
        .f("arrow_end", v.arrowEnd)
        .f("corner", v.corner);
}

void append(std::string& o, const doc::fill::Gradient& v) {
    // `stops` is a list of nested records, while `path` is an enumeration here and not a document
    // path.
    Record(o, "Gradient")
        .f("stops", v.stops)
        .f("path", v.path)
        .f("angle", v.angle)
        .f("scaled", v.scaled)
        .f("focus", v.focus)
        .f("rot_with_shape", v.rotWithShape)
        .f("tile", v.tile);
}

void append(std::string& o, const doc::freeform::Freeform& v) {
    Record(o, "Freeform")
        .f("w", v.w)
        .f("h", v.h)
        .f("paths", v.paths)
        .f("alpha", v.alpha)
        .f("ink", v.ink)
        .f("order", v.order);
}

void append(std::string& o, const doc::graphic::Graphic& v) {
    // The items are written in their stored order, and a shape item's `gradient` field is written
    // separately from the graphic's own list of gradients.
    Record(o, "Graphic")
        .f("kind", v.kind)
        .f("items", v.items)
        .f("gradients", v.gradients)
        .f("w", v.w)
        .f("h", v.h)
        .f("source", v.source)
        .f("smart_art", v.smartArt)
        .f("chart", v.chart);
}

void append(std::string& o, const doc::PagePicture& v) {
    Record(o, "PagePicture").f("media", v.media).f("fill_type", v.fill_type).f("title", v.title);
}

void append(std::string& o, const doc::Watermark& v) {
    Record(o, "Watermark")
        .f("text", v.text)
        .f("font", v.font)
        .f("color", v.color)
        .f("diagonal", v.diagonal)
        .f("semitransparent", v.semitransparent);
}

// Resolves to the overload for optionals, which is more specialised than the general one that
// calls `append`; otherwise the two would call each other without end. The result is "None" or,
// for example, "Some(Rgb(255, 128, 0))".
void append(std::string& o, const std::optional<doc::props::Rgb>& v) { put(o, v); }

// Reaches the overload written for this enum, which wins over the general template that would lead
// back here.
void append(std::string& o, doc::para::ShapeKind v) { put(o, v); }

void append_page_background(std::string& o, const doc::Settings& v) {
    // The three values follow each other without names or separators, so their order is part of
    // the form. Other document settings do not enter the text, and a change to them leaves it as
    // it was.
    put(o, v.pageColor);
    put(o, v.pagePicture);
    put(o, v.watermark);
}

void append(std::string& o, const layout::Placed& item) {
    namespace p = layout::placed;
    // One branch for each kind of placed item, the kind's name opening its record. An item of a
    // kind without a branch would write nothing, so a new kind needs one here for its changes to
    // show in the text.
    if (const auto* a = item.get<p::Lines>()) {
        // The whole paragraph layout is written, not just the lines from `l0` to `l1`, so the text
        // also changes when a line outside that span does. A paragraph split over several items is
        // written once for each of them.
        Record(o, "Lines")
            .f("story", a->story)
            .f("path", a->path)
            .f("para", *a->para)
            .f("l0", a->l0)
            .f("l1", a->l1)
            .f("x", a->x)
            .f("y", a->y)
            .f("turn", a->turn);
    } else if (const auto* f = item.get<p::Fill>()) {
        Record(o, "Fill").f("rect", f->rect).f("color", f->color);
    } else if (const auto* r = item.get<p::Rule>()) {
        Record(o, "Rule").f("x0", r->x0).f("y0", r->y0).f("x1", r->x1).f("y1", r->y1).f("border", r->border);
    } else if (const auto* i = item.get<p::Image>()) {
        // The media value is written through its pointer, so equal media held by different objects
        // read the same.
        Record(o, "Image")
            .f("rect", i->rect)
            .f("media", *i->media)
            .f("crop", i->crop)
            .f("story", i->story)
            .f("path", i->path)
            .f("off", i->off)
            .f("spin", i->spin);
    } else if (const auto* s = item.get<p::Shape>()) {
        Record(o, "Shape")
            .f("rect", s->rect)
            .f("kind", s->kind)
            .f("fill", s->fill)
            .f("stroke", s->stroke)
            .f("stroke_width", s->stroke_width)
            .f("freeform", s->freeform)
            .f("effects", s->effects)
            .f("spin", s->spin)
            .f("extra", s->extra)
            // The shape's gradient is painted in place of its fill: left out, a grouped shape whose
            // gradient alone changed would keep its old page picture.
            .f("gradient", s->gradient);
    } else if (const auto* g = item.get<p::Graphic>()) {
        Record(o, "Graphic")
            .f("rect", g->rect)
            .f("graphic", g->graphic)
            .f("story", g->story)
            .f("path", g->path)
            .f("off", g->off)
            .f("spin", g->spin);
    } else if (const auto* c = item.get<p::Clip>()) {
        // The items inside the clip go back through the list form below and from there to this
        // function, so clips nest to any depth.
        Record(o, "Clip").f("rect", c->rect).f("spin", c->spin).with("items", [&] { append(o, c->items); });
    } else if (const auto* cell = item.get<p::Cell>()) {
        Record(o, "Cell")
            .f("rect", cell->rect)
            .f("covered", cell->covered)
            .f("table", cell->table)
            .f("row", cell->row)
            .f("cell", cell->cell)
            .f("story", cell->story)
            .f("clip", cell->clip);
    } else if (const auto* ob = item.get<p::Object>()) {
        // Writes the object's geometry and its place in the document, not its contents; those
        // appear in the text through other placed items, if at all.
        Record(o, "Object")
            .f("rect", ob->rect)
            .f("spin", ob->spin)
            .f("story", ob->story)
            .f("path", ob->path)
            .f("off", ob->off)
            .f("text_box", ob->text_box)
            .f("wrap", ob->wrap)
            .f("origin", ob->origin);
    }
}

void append(std::string& o, const std::vector<layout::Placed>& v) {
    // Keeps the order of the list, so the same items placed in another order give a different
    // text. An empty list reads "[]".
    list(o, v, [&](const layout::Placed& item) { append(o, item); });
}

void append_plain(std::string& o, float v) {
    // Zero is written as "0" or "-0" here. For other negative numbers the sign is already out,
    // hence the absolute value in the next step.
    if (special_or_sign(o, v, "0")) return;
    const auto [digits, exp] = digits_of(std::fabs(v));
    // Has no exponent form, unlike `put_float`: 3 reads "3", 12.5 reads "12.5", and a very large
    // or small value is written out with all its zeros.
    positional(o, digits, exp, false);
}

}  // namespace quirewell::interface::inspect

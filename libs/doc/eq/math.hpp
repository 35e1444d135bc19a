#pragma once
// The equation tree records: an equation (`Math`) holds a row of nodes; structure nodes hold
// argument rows; text lives in run leaves. Trees are plain values, copied deeply.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "doc/keywords.hpp"
#include "doc/props/color.hpp"

namespace quirewell::doc::math {

enum class MSty : std::uint8_t { plain, bold, italic, boldItalic };
enum class MScr : std::uint8_t { roman, script, fraktur, doubleStruck, sansSerif, monospace };
enum class FracKind : std::uint8_t { bar, skewed, linear, noBar };
enum class ScriptKind : std::uint8_t { sup, sub, subSup, pre };
enum class LimLoc : std::uint8_t { undOvr, subSup };
enum class MathJc : std::uint8_t { centerGroup, center, left, right };
enum class ColJc : std::uint8_t { center, left, right };
enum class BrkBin : std::uint8_t { before, after, repeat };
enum class BrkBinSub : std::uint8_t { minusMinus, minusPlus, plusMinus };

struct MNode;
using Row = std::vector<MNode>;

struct MRun {
    std::string text;
    std::optional<MSty> sty;
    MScr scr = MScr::roman;
    bool nor = false;
    bool lit = false;
    std::optional<float> size;
    std::optional<props::Rgb> color;
    std::optional<std::string> font;
    std::optional<std::uint8_t> brk;

    MRun() = default;
    explicit MRun(std::string t) : text(std::move(t)) {}
    bool operator==(const MRun&) const = default;
};

struct Frac {
    FracKind kind = FracKind::bar;
    Row num, den;
    bool operator==(const Frac&) const = default;
};
struct Script {
    ScriptKind kind = ScriptKind::sup;
    Row base, sub, sup;
    bool operator==(const Script&) const = default;
};
struct Rad {
    Row deg;
    bool deg_hide = false;
    Row e;
    bool operator==(const Rad&) const = default;
};
struct Nary {
    char32_t chr = U'\u222B';
    std::optional<LimLoc> lim_loc;
    bool grow = false;
    bool sub_hide = false;
    bool sup_hide = false;
    Row sub, sup, e;
    bool operator==(const Nary&) const = default;
};
struct Delim {
    std::optional<char32_t> beg, end, sep;
    bool grow = true;
    bool shp_match = false;
    std::vector<Row> elems;
    bool operator==(const Delim&) const = default;
};
struct Func {
    Row name, e;
    bool operator==(const Func&) const = default;
};
struct Lim {
    bool upper = false;
    Row e, lim;
    bool operator==(const Lim&) const = default;
};
struct Acc {
    char32_t chr = U'\u0302';
    Row e;
    bool operator==(const Acc&) const = default;
};
struct Bar {
    bool top = false;
    Row e;
    bool operator==(const Bar&) const = default;
};
struct BorderBox {
    std::array<bool, 4> hide{};    // top, bottom, left, right
    std::array<bool, 4> strike{};  // horizontal, vertical, bottom-left to top-right, top-left to bottom-right
    Row e;
    bool operator==(const BorderBox&) const = default;
};
struct Boxed {
    Row e;
    bool operator==(const Boxed&) const = default;
};
struct GroupChr {
    char32_t chr = U'\u23DF';
    bool top = false;
    Row e;
    bool operator==(const GroupChr&) const = default;
};
struct EqArr {
    std::vector<Row> rows;
    bool operator==(const EqArr&) const = default;
};
struct Matrix {
    std::vector<std::vector<Row>> rows;
    std::vector<ColJc> col_jc;
    bool operator==(const Matrix&) const = default;
};
struct Phant {
    bool show = true;
    bool zero_wid = false;
    bool zero_asc = false;
    bool zero_desc = false;
    Row e;
    bool operator==(const Phant&) const = default;
};

// One node of an equation tree; the alternatives are in declaration order.
struct MNode {
    std::variant<MRun, Frac, Script, Rad, Nary, Delim, Func, Lim, Acc, Bar, BorderBox, Boxed, GroupChr, EqArr, Matrix,
                 Phant>
        v;
    bool operator==(const MNode&) const = default;
};

struct Math {
    Row nodes;
    std::string omml;
    MathJc jc = MathJc::centerGroup;
    bool linear = false;
    bool operator==(const Math&) const = default;
};

struct MathProps {
    BrkBin brkBin = BrkBin::before;
    BrkBinSub brkBinSub = BrkBinSub::minusMinus;
    float wrapIndent = 72;
    bool wrapRight = false;
    bool operator==(const MathProps&) const = default;
};

// Adjacent runs with equal properties merged into one, in every argument of the tree. A run
// carrying a manual break starts a new run.
Row merge_runs(Row nodes);
// The characters of UTF-8 text (U+FFFD for malformed bytes), at most `limit` of them.
std::u32string chars_of(std::string_view text, std::size_t limit = std::u32string::npos);

// Structure nesting too deep to build on: a node 32 or more levels below (and including) this
// one. Iterative, so any depth is safe.
bool too_deep(const MNode& node);
// Whether a top-level run (neither normal text nor literal) of the row holds the number mark #.
bool has_number_mark(const Row& nodes);
// The character of the mathematical alphabet that shows ch in the given style.
char32_t math_alnum(char32_t ch, bool bold, bool italic, MScr scr);

// Linear-format writer. `level` counts the argument rows above `nodes`; rows below 64 levels
// are not written.
void lin_arg(const Row& nodes, std::string& out, int level = 0);
// The row as one operand: bare when it is one delimiter, one word or number, or one character
// that is no operator; in parentheses otherwise.
void lin_operand(const Row& nodes, std::string& out, int level = 0);
// The row as a script or limit: like an operand, but a run of several characters is bracketed
// unless it is a number.
void lin_script(const Row& nodes, std::string& out, int level = 0);
// The linear-format text of a node list.
std::string to_linear(const Row& nodes);

}  // namespace quirewell::doc::math

namespace quirewell::doc {
template <>
struct Keywords<math::MathJc> {
    static constexpr std::array<std::string_view, 4> names{"centerGroup", "center", "left", "right"};
};
template <>
struct Keywords<math::BrkBin> {
    static constexpr std::array<std::string_view, 3> names{"before", "after", "repeat"};
};
template <>
struct Keywords<math::BrkBinSub> {
    static constexpr std::array<std::string_view, 3> names{"minusMinus", "minusPlus", "plusMinus"};
};
}  // namespace quirewell::doc

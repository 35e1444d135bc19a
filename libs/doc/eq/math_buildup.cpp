// Build-up of the text typed before the caret into structures, and the replacement of
// backslash keywords by their symbols.
#include <algorithm>

#include "base/utf8.hpp"
#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_edit_internal.hpp"
#include "doc/eq/math_internal.hpp"
#include "doc/eq/math_latex.hpp"
#include "doc/eq/math_linear.hpp"
#include "doc/eq/math_symbols.hpp"
#include "doc/eq/math_symbols_internal.hpp"
#include "doc/limits.hpp"

namespace quirewell::doc::math_edit {

using math::MNode;
using math::MRun;
using math::Row;

namespace {

// Bounds the recursion of unbalanced(); rows nested deeper than this count as balanced.
constexpr int kBalanceDepth = limits::kMathDepth;

// A node that build_up does not read past. Arrays, matrices and runs with their own size, color,
// font, script, normal-text or literal setting keep their place, as does whatever precedes them. A
// run that differs only in `sty` or `brk` does not stop the scan.
bool barrier(const MNode& n) {
    if (std::holds_alternative<math::EqArr>(n.v) || std::holds_alternative<math::Matrix>(n.v)) return true;
    const auto* r = std::get_if<MRun>(&n.v);
    return r && (r->nor || r->lit || r->scr != math::MScr::roman || r->size || r->color || r->font);
}

// Gate for linear-format input: text with none of these characters and no function name is never
// parsed, so an operator added to the linear format has to be covered here as well.
bool trigger(char32_t c) {
    if (std::u32string_view(U"(/[^_{|\u00A6\u00AF\u2016\u2044\u2061\u220F\u2210\u2211\u2215\u221A\u221B\u221C"
                            U"\u2308\u230A\u23DE\u23DF\u251C\u252C\u2534\u2581\u2588\u2592\u25A0\u25A1\u25AD"
                            U"\u27E1\u27E8\u2A00\u2A01\u2A02\u2A04\u2A06\u2A0C\u3016")
            .find(c) != std::u32string_view::npos)
        return true;
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x222B && c <= 0x2233) ||
           (c >= 0x22C0 && c <= 0x22C3);
}

bool worth_reading(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        if (trigger(d.cp)) return true;
        // Stepping at least one byte keeps the loop finite even when decode reports length 0.
        i += d.len ? d.len : 1;
    }
    // Names match anywhere, even inside a longer word. A false hit costs only a parse, since
    // build_up drops a result equal to what was typed.
    for (std::string_view name : math_symbols::function_names())
        if (text.find(name) != std::string_view::npos) return true;
    return false;
}

// Signs that the user is still typing: a backslash left in some run, or a delimiter that has an
// opening character but no closing one. Every argument is searched, down to the depth limit.
bool unbalanced(const Row& row, int depth) {
    if (depth > kBalanceDepth) return false;
    for (const MNode& n : row) {
        if (const auto* r = std::get_if<MRun>(&n.v)) {
            if (r->text.find('\\') != std::string::npos) return true;
            continue;
        }
        if (const auto* d = std::get_if<math::Delim>(&n.v); d && d->beg && !d->end) return true;
        bool bad = false;
        math::for_each_arg(n, [&](const Row& a) { bad = bad || unbalanced(a, depth + 1); });
        if (bad) return true;
    }
    return false;
}

// Whether the row ends with an operator whose operand is still empty: a root sign, an n-ary
// operator (with or without its limits), a bar, a box, a phantom or a group character that was
// just typed, or just made by autocorrect from its keyword. Built now, it would leave an empty
// operand behind the caret and the operand the user types next outside it.
bool awaits_operand(const Row& row) {
    if (row.empty()) return false;
    return std::visit(
        [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, math::Rad> || std::is_same_v<T, math::Nary> ||
                          std::is_same_v<T, math::Bar> || std::is_same_v<T, math::Boxed> ||
                          std::is_same_v<T, math::BorderBox> || std::is_same_v<T, math::Phant> ||
                          std::is_same_v<T, math::GroupChr>)
                return x.e.empty();
            else
                return false;
        },
        row.back().v);
}

}  // namespace

// Writes the nodes before the caret as text, parses that text again and swaps the outcome in. The
// caret's row is first cut at the caret, so the nodes in [start, end) are exactly the candidates
// and what follows the caret is left out.
std::optional<MathPos> build_up(Row& nodes, const MathPos& pos, bool latex) {
    MathPos p = clamp(nodes, pos);
    Row* list = list_at_mut(nodes, p.path);
    if (!list) return std::nullopt;
    std::size_t end = split_at(*list, p.off);
    std::size_t start = end;
    while (start > 0 && !barrier((*list)[start - 1])) --start;
    // In LaTeX input the structures built before stay as they are; the text typed after them
    // is what is read again.
    if (latex)
        for (std::size_t k = end; k > start; --k)
            if (!std::holds_alternative<MRun>((*list)[k - 1].v)) {
                start = k;
                break;
            }
    // The cut at the caret may have divided a run, so each way out after it tidies the tree to
    // join the halves again.
    auto give_up = [&]() -> std::optional<MathPos> {
        tidy(nodes);
        return std::nullopt;
    };
    if (start == end) return give_up();
    // A copy, so the row stays intact until the result has been accepted.
    Row segment((*list).begin() + static_cast<std::ptrdiff_t>(start),
                (*list).begin() + static_cast<std::ptrdiff_t>(end));
    std::string text;
    math::lin_arg(segment, text, 0);
    Row result;
    if (latex) {
        result = math_latex::parse_latex(text);
    } else {
        if (!worth_reading(text)) return give_up();
        result = math_linear::parse(text);
    }
    // A one-row array around a numbered equation is opened up again, so the row's nodes land
    // directly in the caret's list.
    if (result.size() == 1)
        if (auto* arr = std::get_if<math::EqArr>(&result[0].v);
            arr && arr->rows.size() == 1 && math::has_number_mark(arr->rows[0])) {
            // Moved out through a local because `arr` lives inside `result`; assigning straight
            // from it would destroy the source during the assignment.
            Row row = std::move(arr->rows[0]);
            result = std::move(row);
        }
    result = math::merge_runs(std::move(result));
    // Both sides are merged first, so a mere difference in how runs are divided does not count as
    // a change.
    if (result == math::merge_runs(segment)) return give_up();
    if (latex) {
        // An unclosed group means the formula is unfinished: \frac{1}{2 has two opening braces and
        // one closing, so nothing is built yet.
        if (std::count(text.begin(), text.end(), '{') != std::count(text.begin(), text.end(), '}')) return give_up();
    } else if (unbalanced(result, 0) || awaits_operand(result)) {
        return give_up();
    }
    // Both counts are taken before the list changes, since the insert below moves the contents out
    // of `result`.
    std::size_t before = units_before(*list, start);
    std::size_t built = units(result);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(start), list->begin() + static_cast<std::ptrdiff_t>(end));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(start), std::make_move_iterator(result.begin()),
                 std::make_move_iterator(result.end()));
    tidy(nodes);
    // Tidying merges runs without changing their character count, so the offset still holds. With
    // "ab" kept before the segment and one fraction built, it is 2 + 1 = 3.
    return clamp(nodes, MathPos{p.path, before + built});
}

std::optional<MathPos> autocorrect(Row& nodes, const MathPos& pos) {
    MathPos p = clamp(nodes, pos);
    Row* list = list_at_mut(nodes, p.path);
    if (!list || p.off == 0) return std::nullopt;
    MRun* run = nullptr;
    std::size_t at = 0;  // the caret's character offset in the run
    std::size_t s = 0;
    for (MNode& n : *list) {
        std::size_t u = node_units(n);
        // Picks the node that holds the unit just left of the caret. For runs of 2 and 3
        // characters and offset 5, the second run matches with s = 2, so `at` is 3. A structure
        // there leaves `run` null.
        if (p.off > s && p.off <= s + u) {
            run = std::get_if<MRun>(&n.v);
            at = p.off - s;
            break;
        }
        s += u;
    }
    if (!run || run->nor || run->lit) return std::nullopt;
    std::u32string chars;
    for (std::size_t i = 0; i < run->text.size() && chars.size() < at;) {
        auto d = base::utf8::decode(run->text, i);
        chars += d.cp;
        i += d.len ? d.len : 1;
    }
    std::size_t slash = chars.rfind(U'\\');
    if (slash == std::u32string::npos) return std::nullopt;
    std::string keyword;
    for (std::size_t i = slash + 1; i < chars.size(); ++i) {
        char32_t c = chars[i];
        bool alnum = (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
        // Anything but ASCII letters and digits between the backslash and the caret, a space for
        // instance, means no keyword ends at the caret.
        if (!alnum) return std::nullopt;
        keyword += static_cast<char>(c);
    }
    if (keyword.empty()) return std::nullopt;
    auto symbol = math_symbols::symbol(keyword);
    if (!symbol) return std::nullopt;
    // `slash` and `at` count characters, while replace needs byte offsets. Text after the caret in
    // the same run is kept.
    std::size_t from = byte_at(run->text, slash), to = byte_at(run->text, at);
    run->text.replace(from, to - from, base::utf8::encode(*symbol));
    // The backslash and keyword shrink to one character, a loss of keyword.size() stops: \alpha
    // with the caret at 6 gives 6 - 5 = 1.
    return MathPos{p.path, p.off - keyword.size()};
}

}  // namespace quirewell::doc::math_edit

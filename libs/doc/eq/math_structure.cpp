// Context actions of the structures around the equation caret, and the wrapping of numbered
// equations.
#include <algorithm>

#include "doc/eq/math_edit.hpp"
#include "doc/eq/math_edit_internal.hpp"

namespace quirewell::doc::math_edit {

using math::MNode;
using math::Row;

namespace {

// Row cap shared by matrices and equation arrays. It is tested before an insertion, so a structure
// with 999 rows can still reach 1000, and at 1000 the insert action changes nothing.
constexpr std::size_t kMaxStructureRows = 1000;
constexpr std::size_t kMaxMatrixCols = 64;

// Picks the default limit placement for an n-ary operator that stores none: characters accepted
// here take side limits, all others take limits under and over.
bool integral(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

void add(std::vector<StructureAction>& out, std::size_t level, const char* id, const char* title) {
    out.push_back({level, id, title});
}

// Lists the actions that fit one node, tagged with its depth. The ids are the contract with `act`
// and `act_on_matrix`, which compare the same strings, so a renamed id must change in both places.
// Choices that would leave the node as it is, such as the current fraction kind, are left out. A
// node type without a branch still gets the closing "remove" entry.
void actions_of(const MNode& node, std::size_t level, std::vector<StructureAction>& out) {
    const char* remove = "Remove Structure";
    if (const auto* f = std::get_if<math::Frac>(&node.v)) {
        if (f->kind != math::FracKind::bar) add(out, level, "frac.bar", "Change to Stacked Fraction");
        if (f->kind != math::FracKind::skewed) add(out, level, "frac.skewed", "Change to Skewed Fraction");
        if (f->kind != math::FracKind::linear) add(out, level, "frac.linear", "Change to Linear Fraction");
        if (f->kind != math::FracKind::noBar) add(out, level, "frac.noBar", "Remove Fraction Bar");
        remove = "Remove Fraction";
    } else if (const auto* s = std::get_if<math::Script>(&node.v)) {
        if (s->kind == math::ScriptKind::sup) add(out, level, "script.addSub", "Add Subscript");
        if (s->kind == math::ScriptKind::sub) add(out, level, "script.addSup", "Add Superscript");
        if (s->kind == math::ScriptKind::subSup) {
            add(out, level, "script.removeSub", "Remove Subscript");
            add(out, level, "script.removeSup", "Remove Superscript");
        }
        remove = "Remove Scripts";
    } else if (const auto* r = std::get_if<math::Rad>(&node.v)) {
        add(out, level, "rad.toggleDegree", r->deg_hide ? "Show Degree" : "Hide Degree");
        remove = "Remove Radical";
    } else if (const auto* n = std::get_if<math::Nary>(&node.v)) {
        // A stored location wins over the default. With none stored, U+222B counts as side limits
        // and is offered Under-Over, while U+2211 counts as under-over and is offered
        // Subscript-Superscript.
        math::LimLoc loc = n->lim_loc.value_or(integral(n->chr) ? math::LimLoc::subSup : math::LimLoc::undOvr);
        if (loc == math::LimLoc::subSup)
            add(out, level, "nary.limitsUnder", "Change Limit Location to Under-Over");
        else
            add(out, level, "nary.limitsSide", "Change Limit Location to Subscript-Superscript");
        add(out, level, "nary.toggleLower", n->sub_hide ? "Show Lower Limit" : "Hide Lower Limit");
        add(out, level, "nary.toggleUpper", n->sup_hide ? "Show Upper Limit" : "Hide Upper Limit");
        add(out, level, "nary.toggleGrow", n->grow ? "Don't Grow with Argument" : "Grow with Argument");
        remove = "Remove Operator";
    } else if (const auto* d = std::get_if<math::Delim>(&node.v)) {
        add(out, level, "delim.addSeparator", "Insert Argument After");
        // Offered from two arguments up, matching `act`, which refuses to delete the last one.
        if (d->elems.size() >= 2) add(out, level, "delim.deleteArgument", "Delete Argument");
        add(out, level, "delim.toggleGrow", d->grow ? "Don't Stretch Brackets" : "Stretch Brackets");
        remove = "Remove Brackets";
    } else if (const auto* b = std::get_if<math::Bar>(&node.v)) {
        add(out, level, "bar.flip", b->top ? "Change to Underbar" : "Change to Overbar");
    } else if (const auto* g = std::get_if<math::GroupChr>(&node.v)) {
        add(out, level, "group.flip", g->top ? "Move Character Below" : "Move Character Above");
    } else if (std::holds_alternative<math::EqArr>(node.v)) {
        add(out, level, "eqarr.rowAbove", "Insert Equation Before");
        add(out, level, "eqarr.rowBelow", "Insert Equation After");
        add(out, level, "eqarr.deleteRow", "Delete Equation");
    } else if (std::holds_alternative<math::Matrix>(node.v)) {
        add(out, level, "matrix.rowAbove", "Insert Row Above");
        add(out, level, "matrix.rowBelow", "Insert Row Below");
        add(out, level, "matrix.colBefore", "Insert Column Before");
        add(out, level, "matrix.colAfter", "Insert Column After");
        add(out, level, "matrix.deleteRow", "Delete Row");
        add(out, level, "matrix.deleteCol", "Delete Column");
        remove = "Remove Matrix";
    } else if (std::holds_alternative<math::Acc>(node.v)) {
        remove = "Remove Accent";
    }
    add(out, level, "remove", remove);
}

// Swaps the top and bottom forms of brackets, parentheses and braces. Each pair maps both ways, so
// flipping twice restores the character; a character outside the pairs comes back unchanged.
char32_t mirrored_group_char(char32_t c) {
    switch (c) {
    case 0x23B4:
        return 0x23B5;
    case 0x23B5:
        return 0x23B4;
    case 0x23DC:
        return 0x23DD;
    case 0x23DD:
        return 0x23DC;
    case 0x23DE:
        return 0x23DF;
    case 0x23DF:
        return 0x23DE;
    default:
        return c;
    }
}

// The caret target of an action: kept, or the start of one argument of the structure.
struct Target {
    // Index in the same numbering as the second number of a path step. Empty means that the caret
    // stays where it was.
    std::optional<std::size_t> arg;
};

// Edits a matrix around the cell with flat index `a`, counted row by row, and returns the flat
// index for the caret. In a 2 by 3 matrix, `a` = 4 is row 1, column 1; "matrix.colBefore" then
// makes the rows 4 wide and returns 1 + 4 = 5, the new cell. An edit stopped by a size limit still
// returns a target, the current cell.
std::optional<Target> act_on_matrix(math::Matrix& m, std::size_t a, std::string_view id) {
    if (!id.starts_with("matrix.")) return std::nullopt;
    std::size_t cols = 1;
    // The widest row sets the width, because rows may differ in length; the start value of 1 gives
    // an inserted row a cell even when the matrix has none.
    for (const auto& r : m.rows) cols = std::max(cols, r.size());
    std::size_t r = 0, c = 0;
    {
        std::size_t seen = 0;
        // Subtracts real row lengths instead of dividing by the width, so uneven rows are located
        // correctly. An index past the last cell leaves row 0, column 0.
        for (std::size_t i = 0; i < m.rows.size(); ++i) {
            if (a < seen + m.rows[i].size()) {
                r = i, c = a - seen;
                break;
            }
            seen += m.rows[i].size();
        }
    }
    if (id == "matrix.rowAbove" || id == "matrix.rowBelow") {
        if (m.rows.size() < kMaxStructureRows) {
            // The bound keeps the insertion point valid when the matrix has no rows. The column is
            // kept, so the caret lands in the new row under or over its old cell.
            std::size_t at = std::min(id == "matrix.rowAbove" ? r : r + 1, m.rows.size());
            m.rows.insert(m.rows.begin() + static_cast<std::ptrdiff_t>(at), std::vector<Row>(cols));
            r = at;
        }
    } else if (id == "matrix.colBefore" || id == "matrix.colAfter") {
        if (cols < kMaxMatrixCols) {
            // Moving `c` first makes it both the insertion point and the caret's column. Rows
            // shorter than `c` get their new cell at the end, as an iterator beyond it would be
            // invalid.
            if (id == "matrix.colAfter") ++c;
            for (auto& row : m.rows)
                row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(c, row.size())), Row{});
        }
    } else if (id == "matrix.deleteRow") {
        // One row has to remain. Deleting the last of two rows leaves `r` = 1 out of range, so it
        // is pulled back to 0.
        if (m.rows.size() >= 2) {
            m.rows.erase(m.rows.begin() + static_cast<std::ptrdiff_t>(std::min(r, m.rows.size() - 1)));
            r = std::min(r, m.rows.size() - 1);
        }
    } else if (id == "matrix.deleteCol") {
        if (cols >= 2) {
            for (auto& row : m.rows)
                if (c < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
            // `cols` is still the width before the deletion, so the last column left is `cols -
            // 2`: deleting column 2 of 3 puts the caret in column 1.
            c = std::min(c, cols - 2);
        }
    }
    r = std::min(r, m.rows.size());
    // Turns row and column back into a flat index. This has to follow the edit, since a column
    // change alters the length of the rows above.
    std::size_t index = c;
    for (std::size_t i = 0; i < r; ++i) index += m.rows[i].size();
    return Target{index};
}

// Applies one action to the node in place, `a` being the argument that holds the caret. None means
// that the id does not belong to this node type or is refused; a target without an argument means
// success with the caret kept.
std::optional<Target> act(MNode& node, std::size_t a, std::string_view id) {
    if (auto* f = std::get_if<math::Frac>(&node.v)) {
        if (!id.starts_with("frac.")) return std::nullopt;
        // Any other id with the "frac." prefix ends up as the stacked form.
        f->kind = id == "frac.skewed"   ? math::FracKind::skewed
                  : id == "frac.linear" ? math::FracKind::linear
                  : id == "frac.noBar"  ? math::FracKind::noBar
                                        : math::FracKind::bar;
        return Target{};
    }
    if (auto* r = std::get_if<math::Rad>(&node.v)) {
        if (id != "rad.toggleDegree") return std::nullopt;
        r->deg_hide = !r->deg_hide;
        // Hiding discards the degree, so showing it again gives an empty one. The caret then goes
        // to argument 0, the degree, or to argument 1 when the degree is hidden.
        if (r->deg_hide) r->deg.clear();
        return Target{r->deg_hide ? 1u : 0u};
    }
    // Argument numbers do not depend on the script's kind: the subscript is 1 and the superscript
    // 2 even when only one is present. Removing the subscript therefore sends the caret to 2.
    if (auto* s = std::get_if<math::Script>(&node.v)) {
        if (id == "script.addSub" || id == "script.addSup") {
            s->kind = math::ScriptKind::subSup;
            return Target{id == "script.addSub" ? 1u : 2u};
        }
        if (id == "script.removeSub") {
            s->kind = math::ScriptKind::sup;
            s->sub.clear();
            return Target{2u};
        }
        if (id == "script.removeSup") {
            s->kind = math::ScriptKind::sub;
            s->sup.clear();
            return Target{1u};
        }
        return std::nullopt;
    }
    if (auto* n = std::get_if<math::Nary>(&node.v)) {
        if (id == "nary.limitsSide" || id == "nary.limitsUnder") {
            n->lim_loc = id == "nary.limitsSide" ? math::LimLoc::subSup : math::LimLoc::undOvr;
            return Target{};
        }
        if (id == "nary.toggleGrow") {
            n->grow = !n->grow;
            return Target{};
        }
        if (id == "nary.toggleLower" || id == "nary.toggleUpper") {
            bool lower = id == "nary.toggleLower";
            // A reference, so the toggle below writes to the node's own flag. Arguments 0 and 1
            // are the limits; hiding one clears it and moves the caret out to argument 2.
            bool& hide = lower ? n->sub_hide : n->sup_hide;
            hide = !hide;
            if (hide) (lower ? n->sub : n->sup).clear();
            return Target{hide ? 2u : lower ? 0u : 1u};
        }
        return std::nullopt;
    }
    if (auto* d = std::get_if<math::Delim>(&node.v)) {
        if (id == "delim.toggleGrow") {
            d->grow = !d->grow;
            return Target{};
        }
        if (id == "delim.addSeparator") {
            // With the caret in argument 1 of 3, the new empty argument becomes number 2 and the
            // old number 2 moves to 3.
            std::size_t at = std::min(a + 1, d->elems.size());
            d->elems.insert(d->elems.begin() + static_cast<std::ptrdiff_t>(at), Row{});
            // A separator that is already set is kept; the bar is only the fallback.
            if (!d->sep) d->sep = U'|';
            return Target{at};
        }
        if (id == "delim.deleteArgument") {
            if (d->elems.size() < 2) return std::nullopt;
            std::size_t at = std::min(a, d->elems.size() - 1);
            d->elems.erase(d->elems.begin() + static_cast<std::ptrdiff_t>(at));
            return Target{std::min(at, d->elems.size() - 1)};
        }
        return std::nullopt;
    }
    if (auto* b = std::get_if<math::Bar>(&node.v)) {
        if (id != "bar.flip") return std::nullopt;
        b->top = !b->top;
        return Target{};
    }
    if (auto* g = std::get_if<math::GroupChr>(&node.v)) {
        if (id != "group.flip") return std::nullopt;
        g->top = !g->top;
        // The character has to turn together with the side: a brace U+23DE above becomes U+23DF
        // below.
        g->chr = mirrored_group_char(g->chr);
        return Target{};
    }
    if (auto* e = std::get_if<math::EqArr>(&node.v)) {
        if (!id.starts_with("eqarr.")) return std::nullopt;
        // At the row cap this falls through to the empty target, so the action counts as applied
        // but the array and the caret stay put.
        if ((id == "eqarr.rowAbove" || id == "eqarr.rowBelow") && e->rows.size() < kMaxStructureRows) {
            std::size_t at = std::min(id == "eqarr.rowAbove" ? a : a + 1, e->rows.size());
            e->rows.insert(e->rows.begin() + static_cast<std::ptrdiff_t>(at), Row{});
            return Target{at};
        }
        if (id == "eqarr.deleteRow" && e->rows.size() >= 2) {
            std::size_t at = std::min(a, e->rows.size() - 1);
            e->rows.erase(e->rows.begin() + static_cast<std::ptrdiff_t>(at));
            // Deleting the last of three equations, `at` = 2, puts the caret in equation 1.
            return Target{std::min(at, e->rows.size() - 1)};
        }
        return Target{};
    }
    if (auto* m = std::get_if<math::Matrix>(&node.v)) return act_on_matrix(*m, a, id);
    return std::nullopt;
}

}  // namespace

// Walks from the innermost structure outwards, so the actions nearest the caret come first. Each
// level is an index into the clamped path, which is what `apply_structure` expects back.
std::vector<StructureAction> structure_actions(const Row& nodes, const MathPos& pos) {
    MathPos p = clamp(nodes, pos);
    std::vector<StructureAction> out;
    for (std::size_t level = p.path.size(); level-- > 0;) {
        Path prefix(p.path.begin(), p.path.begin() + static_cast<std::ptrdiff_t>(level));
        const Row* list = list_at(nodes, prefix);
        std::size_t n = p.path[level].first;
        if (!list || n >= list->size()) continue;
        actions_of((*list)[n], level, out);
    }
    return out;
}

// Runs an action at one level of the caret's path, 0 being the outermost, and returns the new
// caret. The position is clamped as in `structure_actions`, so the same row and position give the
// levels the same meaning. None leaves the node as it was.
std::optional<MathPos> apply_structure(Row& nodes, const MathPos& pos, std::size_t level, std::string_view id) {
    MathPos p = clamp(nodes, pos);
    if (level >= p.path.size()) return std::nullopt;
    Path prefix(p.path.begin(), p.path.begin() + static_cast<std::ptrdiff_t>(level));
    Row* list = list_at_mut(nodes, prefix);
    auto [n, a] = p.path[level];
    if (!list || n >= list->size()) return std::nullopt;
    // Measured before the row changes. The nodes in front of the structure are untouched by its
    // removal, so this offset still marks where its contents begin.
    std::size_t before = units_before(*list, n);
    MathPos caret = p;
    if (id == "remove") {
        // "remove" suits every node type and is handled before `act`. The contents are held in a
        // local row, so the moved-from node can be erased before they are spliced into its place.
        Row contents = dissolve(std::move((*list)[n]));
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(n));
        list->insert(list->begin() + static_cast<std::ptrdiff_t>(n), std::make_move_iterator(contents.begin()),
                     std::make_move_iterator(contents.end()));
        caret = MathPos{prefix, before};
    } else {
        // Acting on a copy leaves the tree unchanged when the action does not apply.
        MNode node = (*list)[n];
        auto target = act(node, a, id);
        if (!target) return std::nullopt;
        (*list)[n] = std::move(node);
        // Without an argument the caret keeps its full path, deeper levels included. With one, the
        // path is cut at this level and the caret starts that argument at offset 0.
        if (target->arg) {
            caret = MathPos{prefix, 0};
            caret.path.emplace_back(n, *target->arg);
        }
    }
    // Clamping comes last so that the caret is checked against the tidied tree.
    tidy(nodes);
    return clamp(nodes, caret);
}

// Wraps the whole row as the single row of an equation array if it carries a number mark. A row
// that is already just an equation array is left alone, so a second call returns false instead of
// nesting another array.
bool number_equation(Row& nodes) {
    if (!math::has_number_mark(nodes)) return false;
    if (nodes.size() == 1 && std::holds_alternative<math::EqArr>(nodes[0].v)) return false;
    math::EqArr arr;
    arr.rows.push_back(std::move(nodes));
    nodes = {MNode{std::move(arr)}};
    return true;
}

}  // namespace quirewell::doc::math_edit

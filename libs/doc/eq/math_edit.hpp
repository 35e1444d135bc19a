#pragma once
// Editing an equation at a caret inside its tree: measuring argument lists, clamping and moving
// the caret, typing, inserting and deleting, building typed text up into structures and
// replacing backslash keywords by their symbols. Every operation clamps the caret it is given
// first, so a stale caret never fails; none of them reports an error.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/eq/math.hpp"
#include "doc/eq/math_pos.hpp"

namespace quirewell::doc::math_edit {

using Path = std::vector<std::pair<std::size_t, std::size_t>>;

// Caret stops of a list: one per character of a run, one per structure.
std::size_t units(const math::Row& nodes);
// The byte offset where character n of the text starts (the length when it has fewer).
std::size_t byte_at(std::string_view text, std::size_t n);
// Argument `index` of the node (cells of a matrix counted row by row), or none.
const math::Row* child(const math::MNode& node, std::size_t index);
math::Row* child_mut(math::MNode& node, std::size_t index);
// The arguments the caret enters, in the order it meets them from left to right.
std::vector<std::size_t> nav_children(const math::MNode& node);

// The nearest caret that exists in the tree (at most 64 path steps).
MathPos clamp(const math::Row& nodes, const MathPos& pos);
// One step left or right; none at the start, respectively the end, of the equation.
std::optional<MathPos> move_left(const math::Row& nodes, const MathPos& pos);
std::optional<MathPos> move_right(const math::Row& nodes, const MathPos& pos);
// Into the argument above or below; none when no enclosing structure has one.
std::optional<MathPos> move_vertical(const math::Row& nodes, const MathPos& pos, bool up);
// To the start or end of the argument, then of the whole equation.
MathPos home_end(const math::Row& nodes, const MathPos& pos, bool end);
// Offset 0 of the next (or previous) empty argument, wrapping around; none without one.
std::optional<MathPos> next_placeholder(const math::Row& nodes, const MathPos& pos, bool backward);
// The path from the node down to its first empty visited argument (first node index 0).
std::optional<Path> first_empty(const math::MNode& node, int depth = 0);
// Whether no visited argument of the node holds a node.
bool all_empty(const math::MNode& node);
// The argument paths of the list in pre-order, each prefixed by `prefix`.
void arg_paths(const math::Row& nodes, Path& prefix, std::vector<Path>& out, int depth = 0);

// Typing: the text joins a run of the same kind at the caret or forms a new run (normal text
// when `normal` is set). Returns the caret after the text.
MathPos insert_text(math::Row& nodes, const MathPos& pos, std::string_view text, bool normal);
// Inserts nodes at the caret; the caret goes into their first empty argument, or after them.
MathPos insert_nodes(math::Row& nodes, const MathPos& pos, math::Row inserted);
MathPos delete_back(math::Row& nodes, const MathPos& pos);
MathPos delete_forward(math::Row& nodes, const MathPos& pos);
// Cuts a run at a caret stop; the index of the first node after the stop.
std::size_t split_at(math::Row& nodes, std::size_t off);
// The contents of the node's visited arguments as one list.
math::Row dissolve(math::MNode node);
// Removes empty runs and merges equal neighbouring runs, at every depth down to 64 levels.
void tidy(math::Row& nodes, int depth = 0);
// Calls f on every run of the tree, down to 64 levels.
void each_run_mut(math::Row& nodes, const std::function<void(math::MRun&)>& f, int depth = 0);

// Builds the typed text before the caret up into structures (LaTeX when `latex`); the caret
// after the built nodes, or none when nothing was built (the tree is still tidied).
std::optional<MathPos> build_up(math::Row& nodes, const MathPos& pos, bool latex);
// Replaces a backslash keyword just before the caret by its symbol; the caret after it.
std::optional<MathPos> autocorrect(math::Row& nodes, const MathPos& pos);

// A context action of a structure around the caret: `level` is the position of the structure
// along the caret's path (0 the outermost), `title` the interface label.
struct StructureAction {
    std::size_t level = 0;
    std::string id;
    std::string title;
    bool operator==(const StructureAction&) const = default;
};

// The actions of every structure around the caret, the innermost first, each kind's list
// ending with "remove".
std::vector<StructureAction> structure_actions(const math::Row& nodes, const MathPos& pos);
// Carries out action `id` on the structure at `level`; the caret after it, or none when the
// action does not apply (the tree is then unchanged).
std::optional<MathPos> apply_structure(math::Row& nodes, const MathPos& pos, std::size_t level, std::string_view id);
// Wraps an equation whose top-level text carries the number mark into a one-row equation
// array; false when there is no mark or it is wrapped already.
bool number_equation(math::Row& nodes);

}  // namespace quirewell::doc::math_edit

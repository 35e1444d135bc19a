#pragma once
// Table rows laid out in earlier passes, kept for the next ones: after an edit inside a table (a
// row inserted or deleted, a cell's text changed) only the rows that changed are measured and
// laid out again; the others are taken over, their items moved to their new row numbers.
//
// A row is kept while its own layout depends on nothing but the row itself (its properties and
// the very blocks of its cells), the table around it (its properties, column count and column
// edges, its conditional formatting flags, whether it is the first or last row), the pass (the
// fingerprint, options, settings and story) and, when its paragraphs take list labels, the list
// counters it starts from. So rows with a vertical merge (their heights depend on the rows they
// share a cell with), with turned text, or with any inline object in their cells (fields, notes,
// equations, pictures and text boxes reach into the pass beyond the row) are laid out each time.
// Measured with bench_table_edit: inserting a row into a 1,000-row table and laying it out again
// takes 1.8 ms with kept rows and 9.0 ms when every row is measured and laid out afresh (a
// relayout after any other command 1.2 ms against 7.2 ms); the first layout, which fills the
// memo, takes 34 ms instead of 27 ms, and peak memory is alike (50 MB against 55 MB).
// Internal to table layout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/shared.hpp"
#include "doc/box.hpp"
#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "layout/page/options.hpp"
#include "layout/para/types.hpp"
#include "layout/table/table.hpp"

namespace quirewell::layout::table {

// What a table's rows are measured against besides themselves.
struct MeasureEnv {
    std::uint64_t fingerprint = 0;
    LayoutOptions options;
    doc::props::TableProps props;
    std::size_t columns = 0;
    std::size_t depth = 0;
    doc::StoryRef story;
    para::Grid grid;
    bool deleted_hidden = false;
    bool in_text_box = false;
    std::uint32_t compat = 0;
    bool same_style_space = false;  // the settings box layout reads
    bool sum_spacing = false;
    bool operator==(const MeasureEnv&) const = default;
};

// What they are laid out against: that and the column edges.
struct LayoutEnv {
    MeasureEnv measure;
    std::vector<float> xs;
    bool operator==(const LayoutEnv&) const = default;
};

// The (minimum, maximum) content width of a cell starting at grid column `col` (32-bit: the kept
// rows hold one of these a cell).
struct CellMeasure {
    std::uint32_t col = 0;
    std::uint32_t span = 1;
    std::pair<float, float> p;
};

// Properties of rows or cells held by the kept rows, each value once: most rows of a table, and
// most cells of a column, have the same.
template <class Props>
class PropsPool {
public:
    // The one held equal to `p`, held from now on when there is none.
    base::Shared<Props> get(const Props& p);
    // Lets go of those no kept row holds any more.
    void prune();
    void clear() { held_.clear(); }

private:
    std::unordered_multimap<std::uint64_t, base::Shared<Props>> held_;
};

// A kept row's cell: its properties as laid out, its conditional formatting bits, its first block
// and how many blocks it has (those after the first follow the cells' before it in the row's
// `blocks`: most cells have one, and the row then holds no list of blocks), and its measure while
// the row's `measured` is set (a kept row has no cell covered by a vertical merge, so each of its
// cells has one; held here rather than in a list of their own, one allocation less a row).
struct KeptCell {
    base::Shared<doc::props::CellProps> props = base::Shared<doc::props::CellProps>::none();
    doc::SharedBlock first = doc::SharedBlock::none();
    std::uint32_t flags = 0;
    std::uint32_t blocks = 0;
    CellMeasure measure;
};

struct RowEntry {
    // What the row was made from: its properties, its cells' and the very blocks of its cells,
    // held so that they stay those objects (a block is compared by its address).
    base::Shared<doc::props::RowProps> props = base::Shared<doc::props::RowProps>::none();
    std::vector<KeptCell> cells;
    std::vector<doc::SharedBlock> blocks;  // those after each cell's first
    // Whether its cells' measures are those for this environment.
    base::Shared<MeasureEnv> measured = base::Shared<MeasureEnv>::none();
    // The paragraph measures and layouts its cells looked up in the cache (32-bit, side by side:
    // a long document keeps thousands of rows).
    std::uint32_t measure_lookups = 0;
    std::uint32_t lookups = 0;
    // The layout, while `laid` is set.
    base::Shared<LayoutEnv> laid = base::Shared<LayoutEnv>::none();
    // The list counters before and after the row, when its paragraphs take labels.
    // (Held apart: most rows take no labels, and the counters are large.)
    doc::Box<std::pair<doc::numbering::Counters, doc::numbering::Counters>> numbering;
    base::Shared<RowLayout> layout = base::Shared<RowLayout>::none();
    // Side by side, in what would be padding (a long document keeps thousands of rows).
    bool content = false;  // whether the measures found content
    bool first = false;    // laid out as the table's first row
    bool last = false;     // and as its last
    std::uint64_t pass = 0;
};

class RowMemo {
public:
    // The entry of a row made from the same row with the same flags; none when there is none.
    RowEntry* find(const doc::table::Row& row, const std::vector<std::uint32_t>& flags);
    // The row's entry for storing: the one `find` gives, else a fresh one (the row must have a
    // first block).
    RowEntry& put(const doc::table::Row& row, const std::vector<std::uint32_t>& flags);
    // One of the environments recently met equal to `env`, else `env` itself from now on.
    base::Shared<MeasureEnv> intern(MeasureEnv env);
    base::Shared<LayoutEnv> intern(LayoutEnv env);
    // Whether an entry's environment is this one; a kept environment equal to it becomes it.
    template <class Env>
    static bool same(base::Shared<Env>& kept, const base::Shared<Env>& now) {
        if (!kept.has_value() || !now.has_value()) return false;
        if (base::Shared<Env>::ptr_eq(kept, now)) return true;
        if (!(*kept == *now)) return false;
        kept = now;
        return true;
    }
    // Marks an entry used by this pass.
    void touch(RowEntry& e) {
        if (e.pass == pass_) return;
        e.pass = pass_;
        ++used_;
    }

    // Before a pass; after it, the entries it did not use are dropped once the memo holds more
    // than twice those it used and 1,024 more: as many of them as it used, and at least 512.
    // What `end_pass` does takes time with the entries the pass used and those it drops, not with
    // all it holds: the first pass after one over a long document's thousands of rows is an edit's,
    // in the frame that shows it.
    void begin_pass() {
        ++pass_;
        used_ = 0;
    }
    void end_pass();
    void clear();
    // The entries the pass under way (or the last) used.
    std::size_t used() const { return used_; }
    // The paragraph measures and layouts the kept rows looked up when they were made, and the
    // stamps of their paragraphs: the cache keeps what those show. Both go through every kept row.
    std::size_t lookups() const;
    void add_stamps(std::vector<std::uint64_t>& stamps) const;

private:
    std::unordered_map<const doc::Block*, RowEntry> rows_;
    PropsPool<doc::props::RowProps> row_props_;
    PropsPool<doc::props::CellProps> cell_props_;
    std::vector<base::Shared<MeasureEnv>> measure_envs_;
    std::vector<base::Shared<LayoutEnv>> layout_envs_;
    // An entry made afresh (pass 0) counts as used only once touched.
    std::uint64_t pass_ = 1;
    std::size_t used_ = 0;
};

// Whether a row may be kept: cells laid out upright, no vertical merge, a first block, and no
// inline object in any paragraph of its cells, nested tables included.
bool keepable(const doc::table::Row& row);

// Moves a row and its items to row `to_row` of the table at `to` (the paths of its paragraphs
// and cells, nested tables' included).
void repath(RowLayout& row, const doc::Path& to, std::uint32_t to_row);

}  // namespace quirewell::layout::table

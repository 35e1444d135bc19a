#include <algorithm>
#include <span>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc {

const Blocks* Document::story_blocks(StoryRef story) const {
    if (story.is_body()) return &body;
    auto it = parts.find(story.id);
    return it == parts.end() ? nullptr : &it->second.blocks;
}

Blocks* Document::story_blocks_mut(StoryRef story) {
    return const_cast<Blocks*>(std::as_const(*this).story_blocks(story));
}

namespace {

bool well_shaped(const Path& path) { return path.empty() || (path.size() - 1) % 3 == 0; }

// The block list that holds the block the path addresses, or nothing.
const Blocks* resolve_list(const Blocks* list, const Path& path) {
    if (!list || !well_shaped(path)) return nullptr;
    const std::size_t triples = path.empty() ? 0 : (path.size() - 1) / 3;
    for (std::size_t t = 0; t < triples; ++t) {
        const std::uint32_t bi = path.ix[3 * t], ri = path.ix[3 * t + 1], ci = path.ix[3 * t + 2];
        if (bi >= list->size()) return nullptr;
        const auto* tab = (*list)[bi]->table();
        if (!tab || ri >= tab->rows.size() || ci >= tab->rows[ri].cells.size()) return nullptr;
        list = &tab->rows[ri].cells[ci].blocks;
    }
    return list;
}

}  // namespace

const Blocks* Document::container(StoryRef story, const Path& path) const {
    return resolve_list(story_blocks(story), path);
}

const Block* Document::block(StoryRef story, const Path& path) const {
    const Blocks* list = container(story, path);
    if (!list || path.last() >= list->size()) return nullptr;
    return &*(*list)[path.last()];
}

const para::Paragraph* Document::para(StoryRef story, const Path& path) const {
    const Block* b = block(story, path);
    return b ? b->para() : nullptr;
}

const table::Table* Document::table(StoryRef story, const Path& path) const {
    const Block* b = block(story, path);
    return b ? b->table() : nullptr;
}

std::expected<Blocks*, DocError> Document::container_mut(StoryRef story, const Path& path) {
    if (!well_shaped(path)) return std::unexpected(DocError::no_paragraph(path));
    Blocks* list = story_blocks_mut(story);
    if (!list) return std::unexpected(DocError::no_story(story));
    const std::size_t triples = path.empty() ? 0 : (path.size() - 1) / 3;
    for (std::size_t t = 0; t < triples; ++t) {
        const std::uint32_t bi = path.ix[3 * t], ri = path.ix[3 * t + 1], ci = path.ix[3 * t + 2];
        if (bi >= list->size()) return std::unexpected(DocError::no_paragraph(path));
        auto* tab = unshare((*list)[bi]).table();
        if (!tab || ri >= tab->rows.size() || ci >= tab->rows[ri].cells.size())
            return std::unexpected(DocError::no_paragraph(path));
        list = &tab->rows[ri].cells[ci].blocks;
    }
    return list;
}

std::expected<para::Paragraph*, DocError> Document::para_mut(StoryRef story, const Path& path) {
    Blocks& list = *QW_TRY(container_mut(story, path));
    if (path.last() >= list.size()) return std::unexpected(DocError::no_paragraph(path));
    auto* p = unshare(list[path.last()]).para();
    if (!p) return std::unexpected(DocError::no_paragraph(path));
    return p;
}

std::expected<table::Table*, DocError> Document::table_mut(StoryRef story, const Path& path) {
    Blocks& list = *QW_TRY(container_mut(story, path));
    if (path.last() >= list.size()) return std::unexpected(DocError::no_paragraph(path));
    auto* t = unshare(list[path.last()]).table();
    if (!t) return std::unexpected(DocError::no_paragraph(path));
    return t;
}

void walk(const Blocks& blocks, Path& prefix, std::vector<Path>& out, std::size_t depth) {
    if (depth > limits::kTableDepth) return;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        prefix.ix.push_back(static_cast<std::uint32_t>(i));
        if (blocks[i]->is_para()) {
            out.push_back(prefix);
        } else {
            const auto& t = *blocks[i]->table();
            for (std::size_t r = 0; r < t.rows.size(); ++r) {
                for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
                    prefix.ix.push_back(static_cast<std::uint32_t>(r));
                    prefix.ix.push_back(static_cast<std::uint32_t>(c));
                    walk(t.rows[r].cells[c].blocks, prefix, out, depth + 1);
                    prefix.ix.resize(prefix.ix.size() - 2);
                }
            }
        }
        prefix.ix.pop_back();
    }
}

std::vector<Path> Document::para_paths(StoryRef story) const {
    std::vector<Path> out;
    if (const Blocks* b = story_blocks(story)) {
        Path prefix;
        walk(*b, prefix, out, 0);
    }
    return out;
}

namespace {

// The paragraphs `walk` would give the paths of, counted without making them.
std::size_t count_paras(const Blocks& blocks, std::size_t depth) {
    if (depth > limits::kTableDepth) return 0;
    std::size_t n = 0;
    // Chunk by chunk: no block is looked for by its index.
    blocks.for_each_chunk([&](std::span<const SharedBlock> chunk) {
        for (const SharedBlock& b : chunk) {
            if (b->is_para()) {
                ++n;
                continue;
            }
            for (const auto& row : b->table()->rows)
                for (const auto& cell : row.cells) n += count_paras(cell.blocks, depth + 1);
        }
    });
    return n;
}

}  // namespace

std::size_t Document::paragraph_count() const {
    const Blocks* b = story_blocks(StoryRef::Body());
    return b ? count_paras(*b, 0) : 0;
}

namespace {

std::size_t clamp_offset(const para::Paragraph& p, std::uint64_t off) {
    std::size_t o = static_cast<std::size_t>(std::min<std::uint64_t>(off, p.text.size()));
    while (o > 0 && o < p.text.size() && (static_cast<unsigned char>(p.text[o]) & 0xC0) == 0x80) --o;
    return o;
}

}  // namespace

Pos Document::clamp(const Pos& pos) const {
    if (const auto* p = para(pos.story, pos.path)) return Pos{pos.story, pos.path, clamp_offset(*p, pos.off)};
    StoryRef story = story_blocks(pos.story) ? pos.story : StoryRef::Body();
    auto paths = para_paths(story);
    Path path = Path::top(0);
    if (!paths.empty()) {
        auto it = std::upper_bound(paths.begin(), paths.end(), pos.path);
        path = it == paths.begin() ? paths.front() : *std::prev(it);
    }
    const auto* p = para(story, path);
    return Pos{story, path, p ? clamp_offset(*p, pos.off) : 0};
}

namespace {

// The first (or, backwards, the last) paragraph of the blocks from index `from` on (backwards:
// down to 0), tables entered row by row and cell by cell; `prefix` names the list and comes
// back as it was. Lists deeper than the nesting limit hold none, as for `walk`.
std::optional<Path> para_from(const Blocks& blocks, std::size_t from, Path& prefix, std::size_t depth, bool forward);

std::optional<Path> para_in_table(const table::Table& t, std::size_t row, std::size_t cell, Path& prefix,
                                  std::size_t depth, bool forward) {
    // Rows and cells from (row, cell) on, in reading order or against it.
    for (std::size_t r = row; r < t.rows.size(); forward ? ++r : --r) {
        const auto& cells = t.rows[r].cells;
        for (std::size_t c = r == row ? cell : (forward ? 0 : cells.size() - 1); c < cells.size();
             forward ? ++c : --c) {
            const Blocks& list = cells[c].blocks;
            if (list.empty()) continue;
            prefix.ix.push_back(static_cast<std::uint32_t>(r));
            prefix.ix.push_back(static_cast<std::uint32_t>(c));
            auto found = para_from(list, forward ? 0 : list.size() - 1, prefix, depth + 1, forward);
            prefix.ix.resize(prefix.ix.size() - 2);
            if (found) return found;
        }
    }
    return std::nullopt;
}

std::optional<Path> para_from(const Blocks& blocks, std::size_t from, Path& prefix, std::size_t depth, bool forward) {
    if (depth > limits::kTableDepth) return std::nullopt;
    for (std::size_t i = from; i < blocks.size(); forward ? ++i : --i) {
        prefix.ix.push_back(static_cast<std::uint32_t>(i));
        std::optional<Path> found;
        if (blocks[i]->is_para()) {
            found = prefix;
        } else if (const auto& t = *blocks[i]->table(); !t.rows.empty()) {
            const std::size_t row = forward ? 0 : t.rows.size() - 1;
            const std::size_t cell = forward ? 0 : t.rows[row].cells.size() - 1;
            found = para_in_table(t, row, cell, prefix, depth, forward);
        }
        prefix.ix.pop_back();
        if (found) return found;
    }
    return std::nullopt;
}

}  // namespace

Pos Document::start_of(StoryRef story) const {
    Path prefix;
    const Blocks* blocks = story_blocks(story);
    auto first = blocks ? para_from(*blocks, 0, prefix, 0, true) : std::nullopt;
    return Pos{story, first ? *first : Path::top(0), 0};
}

Pos Document::end_of(StoryRef story) const {
    Path prefix;
    const Blocks* blocks = story_blocks(story);
    auto last = blocks && !blocks->empty() ? para_from(*blocks, blocks->size() - 1, prefix, 0, false) : std::nullopt;
    Path path = last ? *last : Path::top(0);
    const auto* p = para(story, path);
    return Pos{story, path, p ? p->text.size() : 0};
}

namespace {

// The paragraph after (or before) the one the path names, climbing out of cells and tables as
// needed; nothing when the path names no paragraph or the story ends there. The answer is the
// neighbour in `para_paths` (the same nesting limit), found by walking from the paragraph instead
// of listing every path and searching it: at 100,000 paragraphs (some 5,000 pages) a step takes
// 0.03 µs instead of 2.9 ms (bench_doc, BM_NextParagraph).
std::optional<Path> neighbour_para(const Document& d, StoryRef story, const Path& path, bool forward) {
    if (!d.para(story, path)) return std::nullopt;
    std::size_t level = (path.size() - 1) / 3;  // how many tables the paragraph sits in
    if (level > limits::kTableDepth) return std::nullopt;
    Path prefix(std::vector<std::uint32_t>(path.ix.begin(), path.ix.end() - 1));
    const Blocks* list = d.container(story, path);
    std::size_t index = path.last();
    while (true) {
        if (forward || index > 0) {
            if (auto found = para_from(*list, forward ? index + 1 : index - 1, prefix, level, forward)) return found;
        }
        if (level == 0) return std::nullopt;
        // Out of the cell: the rest of its table, then the blocks after the table.
        const std::uint32_t cell = prefix.ix.back();
        prefix.ix.pop_back();
        const std::uint32_t row = prefix.ix.back();
        prefix.ix.pop_back();
        index = prefix.ix.back();
        prefix.ix.pop_back();
        --level;
        Path table_path = prefix;
        table_path.ix.push_back(index);
        list = d.container(story, table_path);
        const auto& t = *(*list)[index]->table();
        std::optional<std::pair<std::size_t, std::size_t>> next;  // the cell after (before) this one
        if (forward) {
            if (cell + 1 < t.rows[row].cells.size())
                next = {row, cell + 1};
            else if (row + 1 < t.rows.size())
                next = {row + 1, 0};
        } else {
            if (cell > 0)
                next = {row, cell - 1};
            else if (row > 0)
                next = {row - 1, t.rows[row - 1].cells.size() - 1};
        }
        if (next) {
            prefix.ix.push_back(index);
            auto found = para_in_table(t, next->first, next->second, prefix, level, forward);
            prefix.ix.pop_back();
            if (found) return found;
        }
    }
}

}  // namespace

std::optional<Path> Document::next_para(StoryRef story, const Path& path) const {
    return neighbour_para(*this, story, path, true);
}

std::optional<Path> Document::prev_para(StoryRef story, const Path& path) const {
    return neighbour_para(*this, story, path, false);
}

void text_of(const Blocks& blocks, std::string& out, std::size_t depth, bool shown) {
    if (depth > limits::kTableDepth) return;
    for (const auto& b : blocks) {
        if (const auto* p = b->para()) {
            out += shown ? p->shown_text() : p->plain_text();
            out += '\n';
            continue;
        }
        for (const auto& row : b->table()->rows) {
            bool first = true;
            for (const auto& cell : row.cells) {
                std::string t;
                text_of(cell.blocks, t, depth + 1, shown);
                while (!t.empty() && t.back() == '\n') t.pop_back();
                std::replace(t.begin(), t.end(), '\n', ' ');
                if (!first) out += '\t';
                first = false;
                out += t;
            }
            out += '\n';
        }
    }
}

std::string Document::story_text(StoryRef story, bool shown) const {
    std::string out;
    if (const Blocks* b = story_blocks(story)) text_of(*b, out, 0, shown);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void Document::objects_mut(FunctionRef<bool(const para::InlineObject&)> filter,
                           FunctionRef<void(para::InlineObject&)> action) {
    auto visit = [&](Blocks& blocks) {
        for (auto& b : blocks) {
            bool any = false;
            edit::each_para(*b, [&](const para::Paragraph& p) {
                for (const auto& o : p.objects) any = any || filter(o);
            });
            if (!any) continue;
            edit::each_para_mut(unshare(b), [&](para::Paragraph& p) {
                bool hit = false;
                for (auto& o : p.objects) {
                    if (filter(o)) {
                        action(o);
                        hit = true;
                    }
                }
                if (hit) p.touch();
            });
        }
    };
    visit(body);
    for (auto& [_, part] : parts) visit(part.blocks);
}

bool BoxBudget::enter(std::uint32_t id) {
    if (std::find(open.begin(), open.end(), id) != open.end()) return false;
    if (open.size() >= limits::kOpenTextBoxes) return false;
    if (open.empty()) {
        nested = 0;
    } else {
        if (nested >= limits::kNestedTextBoxes) return false;
        ++nested;
    }
    ++entered;
    open.push_back(id);
    return true;
}

void Document::walk_objects(const Block& block, BoxBudget& budget,
                            FunctionRef<bool(const para::Paragraph&, std::size_t)> visitor) const {
    edit::each_para(block, [&](const para::Paragraph& p) {
        for (std::size_t j = 0; j < p.objects.size(); ++j) {
            if (!visitor(p, j)) continue;
            for (std::uint32_t id : p.objects[j].text_boxes()) {
                auto it = parts.find(id);
                if (it == parts.end() || it->second.kind != PartKind::textBox || !budget.enter(id)) continue;
                for (const auto& b : it->second.blocks) walk_objects(*b, budget, visitor);
                budget.open.pop_back();
            }
        }
    });
}

void Document::objects_in_reading_order_by_block(
    FunctionRef<bool(std::size_t, const para::Paragraph&, std::size_t)> visitor) const {
    BoxBudget budget;
    for (std::size_t i = 0; i < body.size(); ++i)
        walk_objects(*body[i], budget, [&](const para::Paragraph& p, std::size_t j) { return visitor(i, p, j); });
}

void Document::normalize_runs() {
    auto visit = [](Blocks& blocks) {
        for (auto& b : blocks) edit::each_para_mut(unshare(b), [](para::Paragraph& p) { p.normalize(); });
    };
    visit(body);
    for (auto& [_, part] : parts) visit(part.blocks);
}

}  // namespace quirewell::doc

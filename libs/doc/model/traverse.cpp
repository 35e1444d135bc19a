#include <algorithm>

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

std::size_t Document::paragraph_count() const { return para_paths(StoryRef::Body()).size(); }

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

Pos Document::start_of(StoryRef story) const {
    auto paths = para_paths(story);
    return Pos{story, paths.empty() ? Path::top(0) : paths.front(), 0};
}

Pos Document::end_of(StoryRef story) const {
    auto paths = para_paths(story);
    Path path = paths.empty() ? Path::top(0) : paths.back();
    const auto* p = para(story, path);
    return Pos{story, path, p ? p->text.size() : 0};
}

std::optional<Path> Document::next_para(StoryRef story, const Path& path) const {
    auto paths = para_paths(story);
    auto it = std::lower_bound(paths.begin(), paths.end(), path);
    if (it == paths.end() || *it != path || std::next(it) == paths.end()) return std::nullopt;
    return *std::next(it);
}

std::optional<Path> Document::prev_para(StoryRef story, const Path& path) const {
    auto paths = para_paths(story);
    auto it = std::lower_bound(paths.begin(), paths.end(), path);
    if (it == paths.end() || *it != path || it == paths.begin()) return std::nullopt;
    return *std::prev(it);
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

// Ranges of paragraphs, range copy and the conversions of fragments.
#include <algorithm>

#include "doc/control/ranges.hpp"
#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc {
namespace {

// Two paths address blocks of one block list: equal but for their last index. The empty path
// stands for block 0 of the top level.
bool same_list(const Path& a, const Path& b) {
    if (a.size() <= 1 && b.size() <= 1) return true;
    return a.size() == b.size() && std::equal(a.ix.begin(), a.ix.end() - 1, b.ix.begin());
}

// Cuts a copied paragraph down to [from, to), each limited to the text length; a cut that the
// paragraph refuses (inside a character) leaves that end uncut.
void cut(para::Paragraph& p, std::uint64_t from, std::uint64_t to) {
    const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(to, p.text.size()));
    (void)p.delete_(end, p.text.size());
    const auto start = static_cast<std::size_t>(std::min<std::uint64_t>(from, p.text.size()));
    (void)p.delete_(0, start);
}

}  // namespace

std::vector<Path> Document::paths_between(const Pos& a, const Pos& b) const {
    auto [s, e] = edit::order(a, b);
    std::vector<Path> out;
    const Blocks* list = s.story == e.story ? story_blocks(s.story) : nullptr;
    if (!list || list->empty() || e.path.empty()) return out;
    // Only the top-level blocks from the start's first index to the end's hold such paths.
    const std::size_t first = s.path.empty() ? 0 : s.path.ix[0];
    const std::size_t last = std::min<std::size_t>(e.path.ix[0], list->size() - 1);
    Path prefix;
    for (std::size_t i = first; i <= last; ++i) {
        prefix.ix.assign(1, static_cast<std::uint32_t>(i));
        const Block& b = *(*list)[i];
        if (b.is_para()) {
            out.push_back(prefix);
            continue;
        }
        const auto& t = *b.table();
        for (std::size_t r = 0; r < t.rows.size(); ++r) {
            for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
                prefix.ix.resize(1);
                prefix.ix.push_back(static_cast<std::uint32_t>(r));
                prefix.ix.push_back(static_cast<std::uint32_t>(c));
                walk(t.rows[r].cells[c].blocks, prefix, out, 1);
            }
        }
    }
    std::erase_if(out, [&](const Path& p) { return p < s.path || e.path < p; });
    return out;
}

std::vector<Path> Document::para_paths_in(const Pos& a, const Pos& b) const {
    auto [s, e] = edit::order(a, b);
    auto paths = paths_between(s, e);
    if (e.off == 0 && s.path != e.path && paths.size() > 1 && paths.back() == e.path) paths.pop_back();
    return paths;
}

edit::Fragment Document::copy_range(const Pos& a, const Pos& b) const {
    edit::Fragment f;
    auto [s, e] = edit::order(a, b);
    if (s.story != e.story || !story_blocks(s.story)) return f;
    if (same_list(s.path, e.path)) {
        const Blocks* list = container(s.story, s.path);
        if (!list) return f;
        const std::size_t first = s.path.last(), last = e.path.last();
        if (first <= last && first < list->size()) f.blocks.reserve(std::min(last, list->size() - 1) - first + 1);
        for (std::size_t i = first; i <= last && i < list->size(); ++i) {
            Block copy = *(*list)[i];
            if (auto* p = copy.para()) {
                const std::size_t len = p->text.size();
                const std::uint64_t to = i == last ? std::min<std::uint64_t>(e.off, len) : len;
                cut(*p, i == first ? s.off : 0, to);
                // The mark of a last paragraph cut short was not part of the range.
                if (i == last && to < len) p->section.reset();
            }
            f.blocks.push_back(std::move(copy));
        }
    } else {
        const auto paths = paths_between(s, e);
        f.blocks.reserve(paths.size());
        for (const auto& path : paths) {
            const auto* src = para(s.story, path);
            if (!src) continue;
            para::Paragraph p = *src;
            cut(p, path == s.path ? s.off : 0, path == e.path ? e.off : p.text.size());
            p.section.reset();
            f.blocks.emplace_back(std::move(p));
        }
    }
    control::balance_blocks(f.blocks);
    f.parts = text_box_parts(f.blocks);
    return f;
}

std::map<std::uint32_t, Part> Document::text_box_parts(const std::vector<Block>& blocks) const {
    std::vector<std::uint32_t> pending;
    auto push_from = [&](const Block& b) {
        edit::each_para(b, [&](const para::Paragraph& p) {
            for (const auto& o : p.objects)
                for (auto id : o.text_boxes()) pending.push_back(id);
        });
    };
    for (const auto& b : blocks) push_from(b);
    std::map<std::uint32_t, Part> out;
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (out.count(id)) continue;
        auto it = parts.find(id);
        if (it == parts.end() || it->second.kind != PartKind::textBox) continue;
        for (const auto& b : it->second.blocks) push_from(*b);
        out.emplace(id, it->second);
    }
    return out;
}

}  // namespace quirewell::doc

namespace quirewell::doc::edit {

Fragment Fragment::from_text(std::string_view text) {
    Fragment f;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        std::string_view piece = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        f.blocks.emplace_back(para::Paragraph::with_text(piece, {}));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return f;
}

bool Fragment::has_equation() const {
    for (const auto& b : blocks) {
        bool found = false;
        each_para(b, [&](const para::Paragraph& p) {
            if (found) return;
            found = std::any_of(p.objects.begin(), p.objects.end(),
                                [](const para::InlineObject& o) { return o.is<para::obj::Equation>(); });
        });
        if (found) return true;
    }
    return false;
}

std::string Fragment::plain_text() const {
    Blocks shared(blocks.begin(), blocks.end());
    std::string out;
    text_of(shared, out, 0, false);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

Document Fragment::to_document() const {
    Document d;
    d.body.assign(blocks.begin(), blocks.end());
    return d;
}

}  // namespace quirewell::doc::edit

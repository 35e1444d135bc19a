// Range deletion.
#include <algorithm>
#include <map>
#include <set>

#include "base/try.hpp"
#include "doc/control/ranges.hpp"
#include "doc/control/ranges_internal.hpp"
#include "doc/edit/edit.hpp"
#include "doc/limits.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc {
namespace {

constexpr std::size_t kMarkerLen = 3;  // U+FFFC

bool same_list(const Path& a, const Path& b) {
    if (a.size() <= 1 && b.size() <= 1) return true;
    return a.size() == b.size() && std::equal(a.ix.begin(), a.ix.end() - 1, b.ix.begin());
}

std::uint32_t top_index(const Path& p) { return p.empty() ? 0 : p.ix[0]; }

bool before(const Path& p, std::uint64_t o, const Path& q, std::uint64_t r) { return p < q || (p == q && o < r); }

// A marker at (path, offset) lies inside the deletion from s to e.
bool inside(const Path& path, std::uint64_t off, const Pos& s, const Pos& e) {
    return !before(path, off, s.path, s.off) && !before(e.path, e.off, path, off + kMarkerLen);
}

bool is_marker(const para::InlineObject* o) {
    return o && (o->is<para::obj::ControlStart>() || o->is<para::obj::ControlEnd>());
}

using KeepList = std::vector<std::pair<Path, std::size_t>>;

// The markers inside the deletion that must survive it: one end of a control whose other end
// lies outside, and markers paired with a table's wrapper.
KeepList keep_list(const Document& doc, const Pos& s, const Pos& e, const std::vector<Path>& paths) {
    KeepList keep;
    std::set<std::pair<Path, std::uint64_t>> range_markers;
    for (const auto& r : doc.control_ranges(s.story)) {
        const bool in_s = inside(r.start.path, r.start.off, s, e);
        const bool in_e = inside(r.end.path, r.end.off, s, e);
        if (in_s && !in_e) keep.emplace_back(r.start.path, r.start.off);
        if (in_e && !in_s) keep.emplace_back(r.end.path, r.end.off);
        range_markers.emplace(r.start.path, r.start.off);
        range_markers.emplace(r.end.path, r.end.off);
    }
    // Events and pairs of each block list met, by the path of the list's first block.
    std::map<Path, std::pair<std::vector<control::ControlEvent>, control::Pairing>> lists;
    for (const auto& path : paths) {
        const auto* p = doc.para(s.story, path);
        if (!p || !control::has_markers(*p)) continue;
        for (std::size_t off : p->object_offsets()) {
            if (!is_marker(p->object_at(off)) || !inside(path, off, s, e) || range_markers.count({path, off})) continue;
            const Path key = path.with_last(0);
            auto it = lists.find(key);
            if (it == lists.end()) {
                const Blocks* list = doc.container(s.story, path);
                if (!list) continue;
                auto ev = control::control_events(*list);
                auto pr = control::pair_events(ev);
                it = lists.emplace(key, std::make_pair(std::move(ev), std::move(pr))).first;
            }
            const auto& [ev, pr] = it->second;
            for (const auto& [open, close, depth] : pr.pairs) {
                const auto& o = ev[open];
                const auto& c = ev[close];
                const bool opens_here = !o.wrapper && o.block == path.last() && o.offset == off;
                const bool closes_here = !c.wrapper && c.block == path.last() && c.offset == off;
                if ((opens_here && c.wrapper) || (closes_here && o.wrapper)) keep.emplace_back(path, off);
            }
        }
    }
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    return keep;
}

std::vector<std::size_t> kept_in(const KeepList& keep, const Path& path) {
    std::vector<std::size_t> v;
    for (const auto& [p, off] : keep)
        if (p == path) v.push_back(off);
    return v;
}

// The path of the first paragraph in reading order inside the block, at most 16 tables deep.
std::optional<Path> first_para(const Block& b, Path prefix, std::size_t depth = 0) {
    if (b.is_para()) return prefix;
    if (depth >= limits::kTableDepth) return std::nullopt;
    const auto& t = *b.table();
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        for (std::size_t c = 0; c < t.rows[r].cells.size(); ++c) {
            const auto& blocks = t.rows[r].cells[c].blocks;
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                Path p = prefix;
                p.ix.insert(p.ix.end(), {static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c),
                                         static_cast<std::uint32_t>(i)});
                if (auto f = first_para(*blocks[i], std::move(p), depth + 1)) return f;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::expected<Pos, DocError> Document::delete_range(const Pos& a, const Pos& b) {
    auto [s, e] = edit::order(a, b);
    if (s == e) return s;
    if (s.story != e.story) return std::unexpected(DocError::msg("range spans stories"));
    for (const Pos* p : {&s, &e}) {
        const auto* para_ = para(p->story, p->path);
        if (!para_) return std::unexpected(DocError::no_paragraph(p->path));
        if (!para_->is_boundary(static_cast<std::size_t>(std::min<std::uint64_t>(p->off, SIZE_MAX))))
            return std::unexpected(DocError::bad_offset(p->off));
    }

    const auto paths = paths_between(s, e);
    bool markers = false;
    for (const auto& path : paths) {
        const auto* p = para(s.story, path);
        if (p && control::has_markers(*p)) {
            markers = true;
            break;
        }
    }
    const KeepList keep = markers ? keep_list(*this, s, e, paths) : KeepList{};

    // One paragraph.
    if (s.path == e.path) {
        para::Paragraph* p = QW_TRY(para_mut(s.story, s.path));
        QW_TRY(p->delete_except(s.off, e.off, kept_in(keep, s.path)));
        return s;
    }

    // One block list: the end paragraph's remainder joins the start paragraph.
    if (same_list(s.path, e.path)) {
        struct Moved {
            para::InlineObject object;
            props::CharProps props;
        };
        std::vector<Moved> moved;
        for (const auto& [path, off] : keep) {
            if (path == s.path || path == e.path) continue;
            const auto* p = para(s.story, path);
            const auto* o = p ? p->object_at(off) : nullptr;
            if (!o) continue;
            const props::CharProps* props = &*p->mark;
            std::size_t at = 0;
            for (const auto& r : p->runs) {
                if (at <= off && off < at + r.len) {
                    props = &*r.props;
                    break;
                }
                at += r.len;
            }
            moved.push_back({*o, *props});
        }
        Blocks& l = *QW_TRY(container_mut(s.story, s.path));
        const std::size_t si = s.path.last(), ei = e.path.last();
        if (si >= ei || ei >= l.size() || !l[si]->is_para() || !l[ei]->is_para())
            return std::unexpected(DocError::no_paragraph(e.path));
        auto& start = *unshare(l[si]).para();
        QW_TRY(start.delete_except(s.off, start.text.size(), kept_in(keep, s.path)));
        for (auto& m : moved) QW_TRY(start.insert_object(start.text.size(), std::move(m.object), m.props));
        auto& end = *unshare(l[ei]).para();
        QW_TRY(end.delete_except(0, e.off, kept_in(keep, e.path)));
        para::Paragraph rest = std::move(end);
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(si + 1), l.begin() + static_cast<std::ptrdiff_t>(ei + 1));
        auto& merged = *unshare(l[si]).para();
        merged.append(std::move(rest));
        return s;
    }

    // Different block lists: only text goes, from the last paragraph to the first.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        para::Paragraph* p = QW_TRY(para_mut(s.story, *it));
        const std::size_t lo = *it == s.path ? static_cast<std::size_t>(s.off) : 0;
        const std::size_t hi = *it == e.path ? static_cast<std::size_t>(e.off) : p->text.size();
        QW_TRY(p->delete_except(lo, hi, kept_in(keep, *it)));
    }
    Blocks* top = story_blocks_mut(s.story);
    const std::size_t s0 = top_index(s.path), e0 = top_index(e.path);
    auto remove_tables = [&](std::size_t from, std::size_t to) {  // [from, to), highest first
        std::size_t removed = 0;
        for (std::size_t i = std::min(to, top->size()); i-- > from;) {
            if (!(*top)[i]->is_table()) continue;
            top->erase(top->begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
        return removed;
    };
    if (s.path.size() <= 1 && e.path.size() > 1) {
        remove_tables(s0 + 1, e0);
        return s;
    }
    if (s.path.size() > 1 && e.path.size() <= 1 && s.off == 0 && s0 < top->size() &&
        first_para(*(*top)[s0], Path{static_cast<std::uint32_t>(s0)}) == s.path) {
        const std::size_t r = remove_tables(s0, e0);
        const Pos from{s.story, Path{static_cast<std::uint32_t>(s0)}, 0};
        const Pos to{s.story, Path{static_cast<std::uint32_t>(e0 - r)}, 0};
        return delete_range(from, to);
    }
    return s;
}

}  // namespace quirewell::doc

#include "doc/control/memo.hpp"
#include "doc/control/ranges.hpp"

#include <algorithm>
#include <tuple>

#include "doc/control/ranges_internal.hpp"
#include "doc/edit/edit.hpp"
#include "doc/model/document.hpp"
#include "doc/text/chars.hpp"
#include "doc/text/chars_internal.hpp"

namespace quirewell::doc {

using control::ControlRange;

namespace {

// Whether position p (path, off) lies inside the range's content.
bool contains(const ControlRange& r, const Pos& p) {
    if (p.story != r.start.story) return false;
    auto at = std::tie(p.path, p.off);
    std::uint64_t from_off = r.start.off + 3;
    return !(at < std::tie(r.start.path, from_off)) && !(std::tie(r.end.path, r.end.off) < at);
}

}  // namespace

std::vector<StoryRef> Document::control_stories() const {
    std::vector<StoryRef> v{StoryRef::Body()};
    for (const auto& [id, _] : parts) v.push_back(StoryRef::Part(id));
    return v;
}

bool Document::story_may_hold_controls(StoryRef story) const {
    if (story == StoryRef::Body()) return body_controls_.any(body);
    const Blocks* blocks = story_blocks(story);
    if (!blocks) return false;
    for (const auto& b : *blocks)
        if (control::block_has_markers(*b)) return true;
    return false;
}

bool Document::story_has_controls(StoryRef story) const {
    if (!story_may_hold_controls(story)) return false;
    const Blocks* blocks = story_blocks(story);
    if (!blocks) return false;
    for (const auto& b : *blocks) {
        bool found = false;
        edit::each_para(*b, [&](const para::Paragraph& p) {
            for (const auto& o : p.objects) found = found || o.is<para::obj::ControlStart>();
        });
        if (found) return true;
    }
    return false;
}

std::vector<ControlRange> Document::control_ranges(StoryRef story) const {
    std::vector<ControlRange> out;
    if (!story_may_hold_controls(story)) return out;
    if (const Blocks* blocks = story_blocks(story)) control::scan(story, *blocks, Path{}, 0, out);
    return out;
}

std::optional<ControlRange> Document::control_at(const Pos& pos) const {
    const auto* p = para(pos.story, pos.path);
    if (!p) return std::nullopt;
    if (!control::has_markers(*p) && !story_has_controls(pos.story)) return std::nullopt;
    std::optional<ControlRange> best;
    for (auto& r : control_ranges(pos.story)) {
        if (!contains(r, pos)) continue;
        if (!best || !(std::tie(r.start.path, r.start.off) < std::tie(best->start.path, best->start.off))) best = r;
    }
    return best;
}

namespace {

const control::ContentControl* start_marker(const para::Paragraph& p, std::size_t off) {
    const auto* o = p.object_at(off);
    const auto* cs = o ? o->as<para::obj::ControlStart>() : nullptr;
    return cs && cs->control ? cs->control.get() : nullptr;
}

bool is_end_marker(const para::Paragraph& p, std::size_t off) {
    const auto* o = p.object_at(off);
    return o && o->is<para::obj::ControlEnd>();
}

}  // namespace

Pos Document::typing_pos(const Pos& pos) const {
    const auto* p = para(pos.story, pos.path);
    if (!p || pos.off > p->text.size()) return pos;
    const std::size_t off = static_cast<std::size_t>(pos.off);
    // Start rule: only whole block-level start markers before the position, and one at it.
    bool only_block_starts = off % 3 == 0;
    for (std::size_t o = 0; only_block_starts && o < off; o += 3) {
        const auto* c = start_marker(*p, o);
        only_block_starts = c && c->block;
    }
    if (only_block_starts) {
        const auto* c = start_marker(*p, off);
        if (c && c->block) {
            std::size_t o = off + 3;
            while (true) {
                const auto* n = start_marker(*p, o);
                if (!n || !n->block) break;
                o += 3;
            }
            return Pos{pos.story, pos.path, o};
        }
    }
    // End rule.
    if (off == p->text.size() && off >= 3 && is_end_marker(*p, off - 3)) {
        auto ranges = control_ranges(pos.story);
        if (ranges.empty()) return pos;
        std::size_t cur = off;
        while (cur >= 3 && is_end_marker(*p, cur - 3)) {
            bool ends_block = std::any_of(ranges.begin(), ranges.end(), [&](const ControlRange& r) {
                return r.end.path == pos.path && r.end.off == cur - 3 && r.control.block;
            });
            if (!ends_block) break;
            cur -= 3;
        }
        return Pos{pos.story, pos.path, cur};
    }
    return pos;
}

control::ContentControl* Document::control_mut(const Pos& pos) {
    auto p = para_mut(pos.story, pos.path);
    if (!p) return nullptr;
    (*p)->touch();
    auto* o = (*p)->object_at_mut(static_cast<std::size_t>(std::min<std::uint64_t>(pos.off, SIZE_MAX)));
    auto* cs = o ? o->as<para::obj::ControlStart>() : nullptr;
    if (!cs) return nullptr;
    return &cs->control.get_or_insert();
}

std::string Document::control_text(const ControlRange& range) const {
    const Pos from = range.content_start();
    const Pos& to = range.end;
    std::string out;
    for (const auto& path : paths_between(from, to)) {
        const auto* p = para(range.start.story, path);
        if (!p) continue;
        std::size_t a = path == from.path ? static_cast<std::size_t>(from.off) : 0;
        std::size_t b = path == to.path ? static_cast<std::size_t>(to.off) : p->text.size();
        if (!out.empty()) out += '\n';
        if (a >= b || b > p->text.size() || !p->is_boundary(a) || !p->is_boundary(b)) continue;
        std::size_t k = chars::count_objects(std::string_view(p->text).substr(0, a));
        for (std::size_t i = a; i < b;) {
            if (chars::object_at(p->text, i)) {
                if (k < p->objects.size()) out += p->objects[k].plain_text();
                ++k;
                i += 3;
            } else {
                out += p->text[i];
                ++i;
            }
        }
    }
    return out;
}

std::size_t Document::remove_orphans(StoryRef story, std::vector<std::pair<Path, std::size_t>> marks,
                                     std::vector<std::tuple<Path, std::size_t, bool>> wraps) {
    std::size_t n = 0;
    std::sort(marks.begin(), marks.end());
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        auto p = para_mut(story, it->first);
        if (p && (*p)->delete_(it->second, it->second + 3)) ++n;
    }
    std::stable_sort(wraps.begin(), wraps.end(), [](const auto& a, const auto& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
        return std::get<1>(a) > std::get<1>(b);
    });
    for (const auto& [path, index, open] : wraps) {
        auto t = table_mut(story, path);
        if (!t) continue;
        auto& w = (*t)->controls;
        if (open) {
            if (index < w.open.size()) {
                w.open.erase(w.open.begin() + static_cast<std::ptrdiff_t>(index));
                ++n;
            }
        } else if (w.close > 0) {
            --w.close;
            ++n;
        }
    }
    return n;
}

std::size_t Document::fillable_controls() const {
    std::size_t n = 0;
    for (auto s : control_stories())
        for (const auto& r : control_ranges(s))
            if (r.control.contents_editable()) ++n;
    return n;
}

}  // namespace quirewell::doc

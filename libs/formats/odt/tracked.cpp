// Tracked changes of an OpenDocument text on reading: the changed regions of
// "text:tracked-changes", the insertion marks that change starts and ends put in force, and the
// deleted paragraphs put back at their change points with deletion marks.
#include <algorithm>

#include "base/white_space.hpp"
#include "formats/odt/body.hpp"

namespace quirewell::formats::odt {
namespace {

constexpr std::size_t kMaxRegions = 10'000;
constexpr std::size_t kMaxOpenInsertions = 64;

template <class T>
void cut_back(std::vector<T>& v, std::size_t n) {
    if (v.size() > n) v.erase(v.begin() + static_cast<std::ptrdiff_t>(n), v.end());
}

// Appends the inlines of a deleted paragraph to an open one, joining equal neighbours.
void append_inlines(model::Para& to, model::Para&& from) {
    for (auto& in : from.inlines) {
        if (auto* t = std::get_if<model::Text>(&in))
            to.push_text(t->text, t->fmt);
        else
            to.inlines.push_back(std::move(in));
    }
}

}  // namespace

model::RevMark Region::mark() const {
    return model::RevMark{std::string(base::trim_white_space(author)), std::string(base::trim_white_space(date)),
                          number};
}

void change_mark(const std::map<std::string, Region>& regions, Marks& marks, bool start, const AttrList& attrs) {
    const auto id = get(attrs, "text:change-id");
    if (!id) return;
    const auto open = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.first == *id; });
    if (!start) {
        if (open != marks.end()) marks.erase(open);
        return;
    }
    const auto it = regions.find(*id);
    if (it == regions.end() || it->second.kind != RegionKind::Insertion) return;
    if (marks.size() >= kMaxOpenInsertions || open != marks.end()) return;
    marks.emplace_back(*id, it->second.mark());
}

void Body::tracked_start(std::string_view name, const AttrList& attrs) {
    const std::string_view ln = local(name);
    if (ln == "changed-region") {
        if (region || region_count >= kMaxRegions) {
            skip = 1;
            return;
        }
        // OpenDocument 1.2 names a region by "xml:id" and keeps "text:id" only for older readers:
        // a file that writes "xml:id" alone would otherwise lose every tracked change it holds.
        auto id = get(attrs, "text:id");
        if (!id) id = get(attrs, "xml:id");
        Region r;
        r.number = static_cast<std::uint32_t>(region_count);
        region = std::pair{id.value_or(std::string()), std::move(r)};
        ++region_count;
    } else if (ln == "insertion" || ln == "deletion" || ln == "format-change") {
        if (!region || region->second.kind) {
            skip = 1;
            return;
        }
        region->second.kind = ln == "insertion"  ? RegionKind::Insertion
                              : ln == "deletion" ? RegionKind::Deletion
                                                 : RegionKind::FormatChange;
        if (ln != "deletion") return;
        // The deleted paragraphs are built like the body's, into a list of their own.
        containers.emplace_back();
        DelState d;
        d.lists = std::move(lists);
        d.list_started = std::move(list_started);
        lists.clear();
        list_started.clear();
        d.containers = containers.size();
        d.tables = tables.size();
        d.cells = cells.size();
        d.saved_lists = saved_lists.size();
        d.formats = formats.size();
        del = std::move(d);
    } else if (ln == "change-info") {
        if (region)
            info_depth = depth;
        else
            skip = 1;
    } else {
        skip = 1;
    }
}

void Body::close_deletion() {
    if (!del) return;
    end_para();
    DelState d = std::move(*del);
    del.reset();
    const std::size_t keep = d.containers == 0 ? 0 : std::min(containers.size(), d.containers - 1);
    std::vector<model::FBlock> content;
    for (std::size_t i = keep; i < containers.size(); ++i)
        for (auto& b : containers[i])
            if (b.para()) content.push_back(std::move(b));
    cut_back(containers, keep);
    if (containers.empty()) containers.emplace_back();
    cut_back(tables, d.tables);
    cut_back(cells, d.cells);
    cut_back(saved_lists, d.saved_lists);
    cut_back(formats, d.formats);
    lists = std::move(d.lists);
    list_started = std::move(d.list_started);
    frame.reset();
    in_caption = Caption::None;
    continuation = false;
    if (region) region->second.deleted = std::move(content);
}

void Body::place_deletion(std::vector<model::FBlock> content, model::RevMark mark) {
    std::vector<model::Para> ps;
    for (auto& b : content) {
        model::Para* p = b.para();
        if (!p) continue;
        std::vector<model::Inline> kept;
        for (auto& in : p->inlines) {
            if (auto* t = std::get_if<model::Text>(&in)) {
                t->fmt.del = mark;
                kept.push_back(std::move(in));
            } else if (std::holds_alternative<model::Bookmark>(in)) {
                kept.push_back(std::move(in));
            }
        }
        p->inlines = std::move(kept);
        ps.push_back(std::move(*p));
    }
    std::optional<model::Para> open = std::move(para);
    para.reset();
    if (!open) {
        // Between paragraphs: the deleted paragraphs come back whole.
        continuation = false;
        for (auto& p : ps) {
            p.del = mark;
            finish_para(std::move(p));
        }
        return;
    }
    model::Para c = std::move(*open);
    if (ps.empty()) {
        para = std::move(c);
        return;
    }
    append_inlines(c, std::move(ps.front()));
    if (ps.size() == 1) {
        para = std::move(c);
        return;
    }
    // The deletion removed paragraph boundaries: the paragraph is cut at each of them.
    c.ins = std::move(ps.front().ins);
    c.del = mark;
    const auto list = c.list;
    const auto align = c.align;
    finish_para(std::move(c));
    for (std::size_t i = 1; i + 1 < ps.size(); ++i) {
        ps[i].del = mark;
        finish_para(std::move(ps[i]));
    }
    model::Para& last = ps.back();
    model::Para n;
    n.list = list;
    n.kind = last.kind;
    n.level = last.level;
    n.align = last.align ? last.align : align;
    append_inlines(n, std::move(last));
    para = std::move(n);
}

}  // namespace quirewell::formats::odt

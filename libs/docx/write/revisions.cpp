// Tracked changes: revision wrappers around runs, move ranges and property-change attributes.
#include <algorithm>

#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

using doc::props::CharProps;

// Takes a fresh id from revision_counter on each call, so one revision spread over three runs gets
// three different ids. The counter stops at UINT32_MAX instead of wrapping to 0. A rev outside
// doc.revisions still yields an id, with no date.
Writer::RevAttrs Writer::rev_attrs(std::uint32_t rev) {
    if (revision_counter < UINT32_MAX) ++revision_counter;
    RevAttrs a;
    a.id = std::to_string(revision_counter);
    const doc::Settings& s = doc.settings;
    // removePersonalInfo wins over a stored author, while the date depends on removeDateTime
    // alone.
    if (s.removePersonalInfo)
        a.author = "Author";
    else if (in_range(rev) && !doc.revisions[rev].author.empty())
        a.author = doc.revisions[rev].author;
    else
        a.author = "Unknown";
    if (in_range(rev) && !s.removeDateTime && !doc.revisions[rev].date.empty()) a.date = doc.revisions[rev].date;
    return a;
}

ChangeAttrs Writer::change_attrs(std::uint32_t rev) {
    RevAttrs a = rev_attrs(rev);
    ChangeAttrs out{{"w:id", std::move(a.id)}, {"w:author", std::move(a.author)}};
    if (a.date) out.emplace_back("w:date", std::move(*a.date));
    return out;
}

// Both rev_open and rev_close ask here, so the closing name always matches the opening one. A
// format revision wraps nothing, a revision with a move_name becomes a move, and an index outside
// doc.revisions falls back to a plain insertion or deletion.
std::optional<std::string_view> Writer::wrapper(std::optional<std::uint32_t> rev, bool insertion) const {
    if (!rev) return std::nullopt;
    if (in_range(*rev)) {
        const doc::Revision& r = doc.revisions[*rev];
        if (r.kind == doc::RevisionKind::format) return std::nullopt;
        if (r.move_name) return insertion ? "w:moveTo" : "w:moveFrom";
    }
    return insertion ? "w:ins" : "w:del";
}

// Mirrors wrapper: true exactly where the deletion would be written as w:del. Moved-away text
// gives false, and an index outside doc.revisions gives true.
bool Writer::deleted_text(const CharProps& props) const {
    if (!props.del) return false;
    if (!in_range(*props.del)) return true;
    const doc::Revision& r = doc.revisions[*props.del];
    return r.kind != doc::RevisionKind::format && !r.move_name;
}

void Writer::rev_open(W& w, const CharProps& props) {
    auto open = [&](std::optional<std::uint32_t> rev, bool insertion) {
        auto name = wrapper(rev, insertion);
        if (!name) return;
        // Asked for only once a wrapper is certain, so that no id is spent on a run without one.
        RevAttrs a = rev_attrs(*rev);
        if (a.date)
            w.open(*name, {{"w:id", a.id}, {"w:author", a.author}, {"w:date", *a.date}});
        else
            w.open(*name, {{"w:id", a.id}, {"w:author", a.author}});
    };
    // The insertion is the outer element and the deletion the inner one; rev_close must close them
    // in the reverse order.
    open(props.ins, true);
    open(props.del, false);
}

void Writer::rev_close(W& w, const CharProps& props) const {
    if (auto name = wrapper(props.del, false)) w.close(*name);
    if (auto name = wrapper(props.ins, true)) w.close(*name);
}

std::vector<std::pair<std::uint32_t, bool>> Writer::moves_of(const CharProps& props) const {
    std::vector<std::pair<std::uint32_t, bool>> out;
    if (props.del && in_range(*props.del) && doc.revisions[*props.del].move_name) out.emplace_back(*props.del, false);
    if (props.ins && in_range(*props.ins) && doc.revisions[*props.ins].move_name) out.emplace_back(*props.ins, true);
    return out;
}

// Brings open_moves in line with the moves wanted at this point. With revision 3 open as a source
// and {3, false}, {5, true} wanted, 3 stays open and a start is written for 5. An empty list ends
// every open range.
void Writer::move_ranges(W& w, const std::vector<std::pair<std::uint32_t, bool>>& moves) {
    auto wanted = [&](std::uint32_t rev, bool to) {
        return std::find(moves.begin(), moves.end(), std::make_pair(rev, to)) != moves.end();
    };
    std::vector<OpenMove> still;
    for (OpenMove& m : open_moves) {
        if (wanted(m.rev, m.to)) {
            still.push_back(std::move(m));
            continue;
        }
        // The end mark has to repeat the id of its start, which is why OpenMove keeps it; a new
        // rev_attrs call would give another.
        w.empty(m.to ? "w:moveToRangeEnd" : "w:moveFromRangeEnd", {{"w:id", m.id}});
    }
    open_moves = std::move(still);
    for (const auto& [rev, to] : moves) {
        bool open = std::any_of(open_moves.begin(), open_moves.end(),
                                [&](const OpenMove& m) { return m.rev == rev && m.to == to; });
        if (open) continue;
        RevAttrs a = rev_attrs(rev);
        std::string name = in_range(rev) ? doc.revisions[rev].move_name.value_or("") : "";
        std::string_view el = to ? "w:moveToRangeStart" : "w:moveFromRangeStart";
        if (a.date)
            w.empty(el, {{"w:id", a.id}, {"w:name", name}, {"w:author", a.author}, {"w:date", *a.date}});
        else
            w.empty(el, {{"w:id", a.id}, {"w:name", name}, {"w:author", a.author}});
        open_moves.push_back({a.id, rev, to});
    }
}

// Must be called inside an open w:rPr, after the current properties, because the schema puts
// w:rPrChange last. The old properties get a w:rPr of their own within it.
void Writer::rpr_change(W& w, const doc::props::PropChange<CharProps>& change) {
    hooks::open_change(w, "w:rPrChange", change_attrs(change.rev));
    w.open("w:rPr");
    hooks::rpr_inner(w, change.old);
    w.close("w:rPr").close("w:rPrChange");
}

void Writer::rpr(W& w, const CharProps& props) {
    if (props.fmt_change) {
        // The element is opened here rather than by hooks::rpr so that the change record can be
        // placed before it closes.
        w.open("w:rPr");
        hooks::rpr_inner(w, props);
        rpr_change(w, *props.fmt_change);
        w.close("w:rPr");
    } else {
        hooks::rpr(w, props);
    }
}

}  // namespace quirewell::docx::write

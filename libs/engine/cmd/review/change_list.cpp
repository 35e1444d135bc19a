#include "engine/cmd/review/change_list.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/edit/edit.hpp"
#include "engine/cmd/position_json.hpp"

namespace quirewell::engine::cmd {

namespace {
std::string range_text(const doc::Document& d, const doc::Pos& a, const doc::Pos& b) {
    return d.copy_range(a, b).to_document().story_text(doc::StoryRef::Body(), false);
}
}  // namespace

Json review::change_entry(const doc::Document& d, const Change& c, Describe describe) {
    const doc::Revision* rev = nullptr;
    if (c.revision && *c.revision < d.revisions.size()) rev = &d.revisions[*c.revision];
    Json e = Json::object();
    e["kind"] = c.kind;
    e["start"] = pos_json(c.start);
    e["end"] = pos_json(c.end);
    e["text"] = range_text(d, c.start, c.end);
    e["author"] = rev ? Json(rev->author) : Json(nullptr);
    e["date"] = rev ? Json(rev->date) : Json(nullptr);
    if (c.kind == "format") {
        e["description"] = describe ? describe(c.props) : std::string("Formatted");
        e["props"] = Json(c.props);
    } else if (rev && rev->move_name && c.kind.starts_with("move")) {
        e["move"] = *rev->move_name;
        e["description"] = c.kind == "moveFrom" ? "Moved from" : "Moved to";
    }
    return e;
}

Json review::change_list(const doc::Document& d, const std::vector<Change>& changes, Describe describe) {
    Json out = Json::array();
    for (const auto& c : changes) out.push_back(change_entry(d, c, describe));
    return out;
}

std::vector<review::FormatBalloon> review::format_changes(const doc::Document& d, std::vector<Change> changes) {
    std::vector<FormatBalloon> out;
    for (Change& c : changes) {
        if (c.kind != "format") continue;
        std::string author;
        if (c.revision && *c.revision < d.revisions.size()) author = d.revisions[*c.revision].author;
        out.push_back({c.start, std::move(author), std::move(c.props)});
    }
    return out;
}

std::vector<review::DeletionBalloon> review::deletion_balloons(
    std::vector<std::tuple<DeletionBalloon, doc::Pos, uint32_t>> found) {
    std::vector<DeletionBalloon> out;
    out.reserve(found.size());
    for (auto& entry : found) out.push_back(std::move(std::get<0>(entry)));
    return out;
}

std::vector<moves::MovedText> moves::moved_text(const doc::para::Paragraph& p, const std::set<std::string>& names,
                                                const std::vector<doc::Revision>& revisions) {
    auto in_move = [&](const std::optional<uint32_t>& mark) {
        if (!mark || *mark >= revisions.size()) return false;
        const auto& name = revisions[*mark].move_name;
        return name && names.contains(*name);
    };
    std::vector<MovedText> out;
    std::size_t off = 0;
    for (const auto& run : p.runs) {
        bool ins = in_move(run.props.ins), del = in_move(run.props.del);
        if (ins || del) out.push_back(MovedText{off, off + run.len, ins, del});
        off += run.len;
    }
    return out;
}

void protect::sort_regions(std::vector<Region>& regions) {
    std::stable_sort(regions.begin(), regions.end(),
                     [](const Region& a, const Region& b) { return a.first < b.first; });
}

std::vector<doc::control::ControlRange> protect::part_control_ranges(
    const doc::Document& d, bool (*accept)(const doc::control::ControlRange&)) {
    std::vector<doc::control::ControlRange> out;
    for (const auto& [id, part] : d.parts)
        for (auto& r : d.control_ranges(doc::StoryRef::Part(id)))
            if (!accept || accept(r)) out.push_back(std::move(r));
    return out;
}

std::set<std::pair<doc::Path, uint64_t>> protect::paired_control_markers(
    const std::vector<doc::control::ControlRange>& ranges) {
    std::set<std::pair<doc::Path, uint64_t>> out;
    for (const auto& r : ranges) {
        out.emplace(r.start.path, r.start.off);
        out.emplace(r.end.path, r.end.off);
    }
    return out;
}

}  // namespace quirewell::engine::cmd

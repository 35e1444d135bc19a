/*
 * Answers a command search from the registry and a formatting search from the document. The first
 * leaves the document and selection alone and at most queues a request for the interface; the
 * second takes its reference from the start of the selection, walks the runs of that story and
 * then moves the selection.
 */
#include "engine/cmd/tools/search.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "engine/p.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::tools {

namespace {
constexpr std::size_t kMaxSearchMatches = 50;
}

CmdResult search_commands(Session& s, const Json& args) {
    const auto query = p::str(args, "query");
    if (!query) {
        s.ui_requests.emplace_back(Json{{"open", "commands"}});
        return Json{{"matches", Json::array()}};
    }
    std::vector<std::string> words;
    for (std::string_view w : base::white_space_words(*query)) words.push_back(unicode::to_lower(w));
    Json matches = Json::array();
    // A query of nothing but white space has no words, and all_of() over no words is true, so
    // without this return the first 50 commands would match.
    if (words.empty()) return Json{{"matches", std::move(matches)}};
    const base::Shared<Registry> registry = s.registry;
    for (const CommandSpec& c : registry->records()) {
        // Title, location and id are joined with spaces, so words may match in different fields
        // and in any order, also as parts of longer words.
        const std::string text =
            unicode::to_lower(std::string(c.title) + ' ' + std::string(c.location) + ' ' + std::string(c.id));
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const std::string& w) { return text.find(w) != std::string::npos; });
        if (!all) continue;
        matches.push_back(Json{{"id", c.id}, {"label", c.title}, {"location", c.location}, {"shortcut", c.shortcut}});
        if (matches.size() == kMaxSearchMatches) break;
    }
    return Json{{"matches", std::move(matches)}};
}

CmdResult select_similar(Session& s, const Json&) {
    const doc::Pos start = s.selection.ordered().first;
    doc::props::CharProps reference;
    if (const doc::para::Paragraph* p = s.doc.para(start.story, start.path)) {
        // The paragraph mark's formatting stands in when no run reaches past the offset. With runs
        // of 5 and 3 characters, offset 5 takes the second run and offset 8 the mark.
        reference = *p->mark;
        std::size_t end = 0;
        for (const auto& run : p->runs) {
            end += run.len;
            if (end > start.off) {
                reference = *run.props;
                break;
            }
        }
    }
    std::size_t count = 0;
    std::optional<doc::Pos> anchor, focus;
    for (const doc::Path& path : s.doc.para_paths(start.story)) {
        const doc::para::Paragraph* p = s.doc.para(start.story, path);
        if (!p) continue;
        std::size_t at = 0;
        for (const auto& run : p->runs) {
            const std::size_t from = at;
            at += run.len;
            if (!(*run.props == reference)) continue;
            ++count;
            // The anchor is set once and the focus moves with each match, so the two are either
            // both set or both empty.
            if (!anchor) anchor = doc::Pos{start.story, path, from};
            focus = doc::Pos{start.story, path, at};
        }
    }
    if (anchor) s.selection = Selection{*anchor, *focus};
    return Json{{"runs", count}};
}

}  // namespace quirewell::engine::cmd::tools

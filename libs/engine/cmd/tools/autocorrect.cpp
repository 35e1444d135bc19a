#include "engine/cmd/tools/autocorrect.hpp"

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "doc/model/block.hpp"
#include "doc/text/bidi.hpp"
#include "engine/session.hpp"
#include "engine/settings/prefs.hpp"

namespace quirewell::engine::cmd::tools {

std::expected<void, CmdError> autocorrect_zuva(Session& s, bool at_para_end) {
    const AutoCorrectPrefs& ac = s.prefs.autocorrect;
    if (!ac.get("enabled") || !ac.get("replaceText") || ac.entries.empty()) return {};
    const doc::Pos caret = s.selection.focus;
    const doc::para::Paragraph* p = s.doc.para(caret.story, caret.path);
    if (!p || !p->is_boundary(static_cast<std::size_t>(caret.off))) return {};
    std::size_t end = static_cast<std::size_t>(caret.off);
    if (!at_para_end) {
        if (end == 0) return {};
        const char c = p->text[end - 1];
        if (c != ' ' && c != ',' && c != '.' && c != ';' && c != ':' && c != '!' && c != '?') return {};
        --end;
    }
    std::size_t start = end;
    while (start > 0) {
        std::size_t prev = base::utf8::prev_boundary(p->text, start);
        std::size_t i = prev;
        if (!doc::bidi::is_zuva_char(base::utf8::decode(p->text, i).cp)) break;
        start = prev;
    }
    if (start == end) return {};
    const std::string word = p->text.substr(start, end - start);
    for (const auto& [from, to] : ac.entries) {
        if (from != word) continue;
        const doc::props::CharProps props = p->props_at(start);
        auto para = s.doc.para_mut(caret.story, caret.path);
        if (!para) return std::unexpected(from_doc(para.error()));
        if (auto r = (*para)->delete_(start, end); !r) return std::unexpected(from_doc(r.error()));
        auto n = (*para)->insert_text(start, to, props);
        if (!n) return std::unexpected(from_doc(n.error()));
        doc::Pos at = caret;
        at.off = caret.off - (end - start) + *n;
        s.selection = Selection::caret(at);
        return {};
    }
    return {};
}

nlohmann::json autocorrect_entries(std::vector<std::tuple<std::string, std::string, bool>> entries) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& [from, to, builtin] : entries)
        out.push_back(nlohmann::json{{"builtIn", builtin}, {"from", std::move(from)}, {"to", std::move(to)}});
    return out;
}

}  // namespace quirewell::engine::cmd::tools

// Bullets, numbering and list levels: new, reused and continued lists, leaving a list, list
// levels and restarting at 1.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/para/para_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::para {
namespace {

using doc::NumFormat;
using doc::numbering::ListKind;
using doc::props::ParaProps;

constexpr std::string_view kListStyle = "ListParagraph";

bool is_bullet(const doc::numbering::Level& l) { return l.format == NumFormat::bullet; }

// Whether the list instance looks like the kind: both first levels bullets or both not, and
// with a named kind the same label text.
bool matches(const doc::Document& d, std::uint32_t num, ListKind kind, bool named) {
    const auto* n = d.numbering.num(num);
    if (!n) return false;
    const auto* def = d.numbering.abstract_num(n->abstractId);
    if (!def || def->levels.empty()) return false;
    auto first = d.numbering.level(num, 0);
    if (!first) return false;
    const auto want = doc::numbering::levels_for(kind).front();
    if (is_bullet(*first) != is_bullet(want)) return false;
    return !named || first->text == want.text;
}

bool in_list(const ParaProps& p) { return p.numbering && p.numbering->num != 0; }

void clear_list_indents(ParaProps& p) {
    p.indentLeft.reset();
    p.indentFirst.reset();
    p.indentLeftChars.reset();
    p.indentFirstChars.reset();
}

CmdResult leave(Session& s) {
    return fmt(s, [](ParaProps& p) {
        p.numbering = doc::props::NumRef{0, 0};
        clear_list_indents(p);
        if (p.style == kListStyle) p.style.reset();
    });
}

}  // namespace

namespace detail {

// The paragraph paths that do not come before the caret paragraph's path (that one kept), in
// their order: the paragraphs that restarting the numbering at the caret goes through.
std::vector<doc::Path> from_caret(std::vector<doc::Path> paths, const doc::Path& caret) {
    std::erase_if(paths, [&](const doc::Path& path) { return path < caret; });
    return paths;
}

}  // namespace detail

CmdResult list(Session& s, const Json& a, ListKind fallback) {
    ListKind kind = fallback;
    // Any kind text, even one not understood, asks for the label text to match as well.
    const auto word = p::str(a, "kind");
    const bool named = word.has_value();
    if (word)
        if (auto k = ListKind::parse(*word)) kind = *k;
    if (p::bool_(a, "off") == true) return leave(s);

    const doc::StoryRef story = s.selection.focus.story;
    const auto paths = selected_paths(s);
    const bool all_match = !paths.empty() && std::all_of(paths.begin(), paths.end(), [&](const doc::Path& path) {
        const auto* p = s.doc.para(story, path);
        return p && p->props->numbering && matches(s.doc, p->props->numbering->num, kind, named);
    });
    if (all_match) return leave(s);

    std::optional<std::uint32_t> id;
    auto [start, end] = s.selection.ordered();
    if (auto prev = s.doc.prev_para(start.story, start.path))
        if (const auto* p = s.doc.para(start.story, *prev);
            p && in_list(p->props) && matches(s.doc, p->props->numbering->num, kind, named))
            id = p->props->numbering->num;
    const bool bullet = kind.value == ListKind::bullet || kind.value == ListKind::bulletChar;
    if (!id && bullet) id = s.doc.numbering.find_kind(kind);
    if (!id) {
        auto added = s.doc.numbering.try_add_levels(doc::numbering::levels_for(kind), std::nullopt);
        if (!added) return std::unexpected(CmdError::plain("no free list id"));
        id = *added;
    }
    return number_selection(s, *id);
}

CmdResult number_selection(Session& s, std::uint32_t num) {
    return fmt(s, [&](ParaProps& p) {
        const std::uint8_t level = in_list(p) ? p.numbering->level : 0;
        p.numbering = doc::props::NumRef{num, level};
        clear_list_indents(p);
        if (!p.style || *p.style == "Normal") p.style = std::string(kListStyle);
    });
}

CmdResult bullets(Session& s, const Json& a) { return list(s, a, ListKind{ListKind::bullet}); }
CmdResult numbering(Session& s, const Json& a) { return list(s, a, ListKind{ListKind::number}); }
CmdResult multilevel(Session& s, const Json& a) { return list(s, a, ListKind{ListKind::legal}); }

CmdResult list_level(Session& s, const Json& a) {
    // The integer part capped at 8; a level is read as a point-sized number, so one past the
    // range of a 32-bit float counts as absent, as a negative one does.
    std::uint8_t level = 0;
    if (const auto v = p::f32(a, "level"); v && *v > 0) level = static_cast<std::uint8_t>(std::min(*v, 8.0f));
    return fmt(s, [&](ParaProps& p) {
        if (p.numbering) p.numbering->level = level;
    });
}

CmdResult restart_numbering(Session& s, const Json&) {
    const doc::Pos& focus = s.selection.focus;
    const auto* p = s.doc.para(focus.story, focus.path);
    if (!p || !in_list(p->props)) return std::unexpected(CmdError::plain("not in a numbered list"));
    const std::uint32_t old = p->props->numbering->num;
    auto fresh = s.doc.numbering.restart(old);
    if (!fresh) return std::unexpected(CmdError::plain("bad list"));
    for (const auto& path : detail::from_caret(s.doc.para_paths(focus.story), focus.path)) {
        const auto* q = s.doc.para(focus.story, path);
        if (!q) continue;
        if (!q->props->numbering) {
            if (!q->text.empty()) break;
            continue;
        }
        if (q->props->numbering->num != old) continue;
        auto m = s.doc.para_mut(focus.story, path);
        if (!m) return std::unexpected(CmdError::plain(m.error().message()));
        (*m)->props.mut().numbering->num = *fresh;
        (*m)->touch();
    }
    return sel_result(s);
}

std::array<bool, 3> list_buttons(const doc::Document& d, const std::optional<doc::props::NumRef>& ref) {
    if (!ref || ref->num == 0) return {false, false, false};
    const auto* n = d.numbering.num(ref->num);
    const auto* def = n ? d.numbering.abstract_num(n->abstractId) : nullptr;
    if (!def) return {false, false, false};
    auto lvl = d.numbering.level(ref->num, ref->level);
    if (!lvl) return {false, false, false};
    bool multi = false;
    for (std::uint8_t i = 0; i < 9 && !multi; ++i) {
        auto l = d.numbering.level(ref->num, i);
        if (!l) continue;
        if (l->legal) multi = true;
        const std::string& t = l->text;
        for (std::size_t k = 0; k + 1 < t.size() && !multi; ++k)
            if (t[k] == '%' && t[k + 1] >= '0' && t[k + 1] <= '9' && t[k + 1] != static_cast<char>('1' + i))
                multi = true;
    }
    return {is_bullet(*lvl), !is_bullet(*lvl), multi};
}

}  // namespace quirewell::engine::cmd::para

// Applying paragraph and character styles, heading levels, and creating, modifying and
// deleting styles.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/docjson.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/outline/outline.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::para {
namespace {

using doc::props::CharProps;
using doc::props::ParaProps;
using doc::styles::Style;
using doc::styles::StyleKind;

CmdError doc_error(const doc::DocError& e) { return CmdError::plain(e.message()); }

CmdError no_style(std::string_view name) { return CmdError::bad_params("no style `" + std::string(name) + "`"); }

// Styles that end a list when applied: the headings, Normal and Title.
bool ends_list(std::string_view id) { return id.starts_with("Heading") || id == "Normal" || id == "Title"; }

// Clears the font for every script slot along with both sizes and the colour, since one left
// behind would still override the style for its script. Bold, italic and the rest of the record
// stay.
void drop_direct_fonts(CharProps& c) {
    c.font.reset(), c.font_cs.reset(), c.font_ea.reset(), c.font_latin.reset();
    c.size.reset(), c.size_cs.reset();
    c.color.reset();
}

// Goes through the same parameters as the command, so the shortcuts and create_style get the same
// list and font handling as apply_style.
CmdResult apply_named(Session& s, std::string_view name) { return apply_style(s, Json{{"style", std::string(name)}}); }

// The outline level a paragraph resolves to (0 to 8 for headings).
std::optional<std::uint8_t> heading_of(const Session& s, const ParaProps& props) {
    // Resolved through the style sheet, so a level that comes from the paragraph's style counts as
    // much as a direct one. Values of 9 and above count as body text.
    auto lvl = s.doc.styles.resolve_para_in(props).outlineLevel;
    if (lvl && *lvl < 9) return lvl;
    return std::nullopt;
}

}  // namespace

// Returns the id of the heading style for `level`, which callers keep within 1 to 9. If the
// document lacks it, it is copied from the built-in sheet with its character partner: level 2
// brings in Heading2 and Heading2Char. A heading style already present is left as the document has
// it.
std::string ensure_heading_style(Session& s, std::uint8_t level) {
    const std::string id = "Heading" + std::to_string(level);
    if (s.doc.styles.get(id)) return id;
    const auto builtin = doc::styles::StyleSheet::builtin();
    for (const std::string& want : {id, id + "Char"}) {
        if (s.doc.styles.get(want)) continue;
        for (const auto& st : builtin.styles)
            if (st.id == want) {
                s.doc.styles.upsert(st);
                break;
            }
    }
    s.dirty = true;
    return id;
}

// Makes the paragraph a heading of `level`, clamped to 1 to 9, or takes its style away when
// `heading` is false. The direct outline level is cleared in both cases, because it would
// otherwise override the level the style gives.
std::expected<void, CmdError> set_heading(Session& s, doc::StoryRef story, const doc::Path& path, bool heading,
                                          std::uint8_t level) {
    std::optional<std::string> id;
    if (heading) id = ensure_heading_style(s, std::clamp<std::uint8_t>(level, 1, 9));
    auto p = s.doc.para_mut(story, path);
    if (!p) return std::unexpected(doc_error(p.error()));
    (*p)->props.mut().style = id;
    (*p)->props.mut().outlineLevel.reset();
    (*p)->touch();
    return {};
}

// A character style goes to the selected characters and returns early. Other styles are set on the
// selected paragraphs, and some of them also end a list.
CmdResult apply_style(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "style"));
    const Style* st = s.doc.styles.find(name);
    if (!st) return std::unexpected(no_style(name));
    // The id is what paragraphs and runs store, whatever form of the name the caller passed.
    const std::string id = st->id;
    if (st->kind == StyleKind::character) return format::apply(s, [&](CharProps& c) { c.style = id; });
    // A numbering record with num 0 is kept when a list ends; outline_step likewise doesn't treat
    // it as list membership.
    const bool drop_list = ends_list(id);
    auto r = fmt(s, [&](ParaProps& p) {
        p.style = id;
        if (drop_list && p.numbering && p.numbering->num != 0) p.numbering.reset();
    });
    if (!r) return r;
    // Direct fonts are cleared when the selection lies within one paragraph, and then over its
    // whole text and its mark, not just the selected part. A selection across paragraphs keeps
    // them.
    auto [start, end] = s.selection.ordered();
    if (start.story == end.story && start.path == end.path) {
        auto p = s.doc.para_mut(start.story, start.path);
        if (!p) return std::unexpected(doc_error(p.error()));
        if (auto f = (*p)->format(0, (*p)->text.size(), [](CharProps& c) { drop_direct_fonts(c); }); !f)
            return std::unexpected(doc_error(f.error()));
        drop_direct_fonts((*p)->mark.mut());
        (*p)->touch();
    }
    s.typing_props.reset();
    return sel_result(s);
}

CmdResult normal(Session& s, const Json&) { return apply_named(s, "Normal"); }
CmdResult heading1(Session& s, const Json&) { return apply_named(s, "Heading1"); }
CmdResult heading2(Session& s, const Json&) { return apply_named(s, "Heading2"); }
CmdResult heading3(Session& s, const Json&) { return apply_named(s, "Heading3"); }

// With a `style` key this applies the style through the session's command; without one it opens
// the pane. A key that holds null or another non-string is an error, not a request for the pane.
CmdResult apply_styles(Session& s, const Json& a) {
    if (a.is_object() && a.contains("style")) {
        const Json& v = a["style"];
        if (!v.is_string()) return std::unexpected(CmdError::bad_params("`style` must be a string (name or id)"));
        if (base::trim_white_space(v.get_ref<const std::string&>()).empty())
            return std::unexpected(CmdError::bad_params("`style` must not be empty"));
        return s.run("para.style", Json{{"style", v}});
    }
    // Set rather than toggled, so a repeated call leaves the pane open, unlike styles_pane.
    s.view.stylesPane = true;
    return Json{{"pane", true}};
}

// Moves each selected paragraph one level up or down. List items change their list level, headings
// their heading style; body text becomes a heading on the way up and stays as it is on the way
// down.
CmdResult outline_step(Session& s, bool up) {
    // Gathered before any level changes, because the set of headings under a collapsed one depends
    // on the levels.
    const auto hidden_below = outline::hidden_subheadings(s);
    bool changed = false;
    auto [start, end] = s.selection.ordered();
    const doc::StoryRef story = start.story;
    // The level that promoted body text takes: that of the nearest heading before the selection,
    // or 1 if there is none. After a Heading2, whose outline level is 1, `last` is 2, so the text
    // becomes its sibling.
    std::uint8_t last = 1;
    for (const auto& path : s.doc.para_paths(story)) {
        // Stopping here relies on the paths coming in document order.
        if (!(path < start.path)) break;
        if (const auto* p = s.doc.para(story, path))
            if (auto l = heading_of(s, p->props)) last = static_cast<std::uint8_t>(*l + 1);
    }
    for (const auto& path : s.doc.paths_between(start, end)) {
        const auto* p = s.doc.para(story, path);
        if (!p) continue;
        // List membership is tested first, so a heading that is also a list item moves in its list
        // and keeps its heading style.
        if (p->props->numbering && p->props->numbering->num != 0) {
            const int old = p->props->numbering->level;
            const int next = up ? std::max(old - 1, 0) : std::min(old + 1, 8);
            // An item already at level 0 or 8 is left untouched and doesn't set `changed`, so it
            // can't by itself move hidden sub-headings.
            if (next == old) continue;
            auto m = s.doc.para_mut(story, path);
            if (!m) return std::unexpected(doc_error(m.error()));
            (*m)->props.mut().numbering->level = static_cast<std::uint8_t>(next);
            (*m)->touch();
            changed = true;
            continue;
        }
        std::optional<std::uint8_t> level;  // the new heading level, 1 to 9
        if (auto l = heading_of(s, p->props)) {
            if ((up && *l == 0) || (!up && *l == 8)) continue;
            // The resolved level counts from 0 and set_heading counts from 1. For a Heading3 `*l`
            // is 2: up gives 2, down gives 4.
            level = static_cast<std::uint8_t>(up ? *l : *l + 2);
        } else if (up) {
            level = last;
        }
        if (!level) continue;
        QW_TRY(set_heading(s, story, path, true, *level));
        changed = true;
    }
    // Hidden sub-headings of collapsed headings move with their parents.
    if (changed)
        for (const auto& [index, lvl] : hidden_below) {
            // These levels count from 1 already. At the limit a sub-heading stays while its parent
            // moves: stepping down a Heading8 with a hidden Heading9 leaves both at 9.
            const int next = up ? std::max(lvl - 1, 1) : std::min(lvl + 1, 9);
            if (next == lvl) continue;
            QW_TRY(set_heading(s, doc::StoryRef::Body(), doc::Path::top(static_cast<std::uint32_t>(index)), true,
                               static_cast<std::uint8_t>(next)));
        }
    return sel_result(s);
}

// Builds a paragraph style from the formatting at the focus, adds it to the sheet and applies it
// to the selection.
CmdResult create_style(Session& s, const Json& a) {
    auto raw = QW_TRY(p::req_str(a, "name"));
    const std::string name(base::trim_white_space(raw));
    if (name.empty()) return std::unexpected(CmdError::bad_params("name is empty"));
    if (s.doc.styles.find(name)) return std::unexpected(CmdError::plain("a style named `" + name + "` already exists"));
    Style st;
    st.id = s.doc.styles.new_id(name);
    st.name = name;
    st.kind = StyleKind::paragraph;
    st.basedOn = "Normal";
    // A `basedOn` that matches no style is passed over, and the new style stays based on Normal.
    if (auto b = p::str(a, "basedOn"))
        if (const Style* base = s.doc.styles.find(*b)) st.basedOn = base->id;
    st.next = st.id;
    // Ranks the style ahead of those without a priority, which manage_list sorts as 99.
    st.priority = 50;
    st.quick = true;
    // A missing `fromSelection` counts as yes; an explicit false gives a style with no formatting
    // of its own.
    if (p::bool_(a, "fromSelection") != false) {
        const doc::Pos& focus = s.selection.focus;
        if (const auto* p = s.doc.para(focus.story, focus.path)) {
            ParaProps para = p->props;
            // The style reference and list membership belong to this paragraph and must not become
            // part of the new style. The record holds direct properties, so what the paragraph's
            // current style supplies isn't copied in.
            para.style.reset();
            para.numbering.reset();
            st.para = para.formatting();
            CharProps chr = p->props_at(static_cast<std::size_t>(focus.off)).formatting();
            chr.style.reset();
            st.chr = std::move(chr);
        }
    }
    const std::string id = st.id;
    // The style has to be in the sheet before apply_named looks it up, and the id is saved first
    // because `st` is moved from here.
    s.doc.styles.upsert(std::move(st));
    if (auto r = apply_named(s, id); !r) return r;
    return Json{{"id", id}};
}

CmdResult modify_style(Session& s, const Json& a) {
    const std::string_view name = QW_TRY(p::req_str(a, "style"));
    const Style* found = s.doc.styles.find(name);
    if (!found) return std::unexpected(no_style(name));
    const std::string id = found->id;
    // The new records are parsed in full before the style is opened for writing, so a malformed
    // `chr` or `para` leaves it unchanged.
    std::optional<CharProps> chr;
    std::optional<ParaProps> para;
    if (a.contains("chr")) {
        auto r = docjson::from_value<CharProps>(a["chr"]);
        if (!r) return std::unexpected(CmdError::bad_params(r.error().text()));
        // A revision index past the document's list would point at no revision (unsafe input).
        docjson::drop_dangling(*r, s.doc.revisions.size());
        chr = std::move(*r);
    }
    if (a.contains("para")) {
        auto r = docjson::from_value<ParaProps>(a["para"]);
        if (!r) return std::unexpected(CmdError::bad_params(r.error().text()));
        // The same for the paragraph record.
        docjson::drop_dangling(*r, s.doc.revisions.size());
        para = std::move(*r);
    }
    std::optional<std::string> next, display;
    if (auto n = p::str(a, "next")) next = std::string(*n);
    // A blank name is ignored rather than refused. Renaming leaves the id alone, so paragraphs
    // that use the style keep it.
    if (auto n = p::str(a, "name"); n && !base::trim_white_space(*n).empty()) display = std::string(*n);
    Style* st = s.doc.styles.get_mut(id);
    if (!st) return std::unexpected(CmdError::bad_params("no such style"));
    // Overlaying replaces the properties given and keeps the style's others.
    if (chr) st->chr.overlay(*chr);
    if (para) st->para.overlay(*para);
    if (next) st->next = *next;
    if (display) st->name = *display;
    s.dirty = true;
    return sel_result(s);
}

// Removes a style and moves its users to the style it was based on. Table styles take their own
// route before the built-in check below, so that check doesn't cover them.
CmdResult delete_style(Session& s, const Json& a) {
    const std::string_view name = QW_TRY(p::req_str(a, "style"));
    const Style* found = s.doc.styles.find(name);
    if (!found) return std::unexpected(no_style(name));
    const std::string id = found->id;
    const Style* st = s.doc.styles.get(id);
    if (!st) return std::unexpected(no_style(id));
    if (st->kind == StyleKind::table) {
        // Table styles go through the table-style deletion, which restyles the tables too.
        auto r = table_style::delete_(s, id);
        if (!r) return r;
        if (r->is_object()) {
            Json out = *r;
            // Adds the keys that the other route returns, so callers can read `deleted` and
            // `restyled` for any kind of style.
            out["deleted"] = Json::array({id});
            out["restyled"] = out.contains("tables") ? out["tables"] : Json(0);
            return out;
        }
        return r;
    }
    if (st->builtin)
        return std::unexpected(CmdError::plain("`" + st->name + "` is a built-in style and can't be deleted"));
    // The linked partner goes too, provided it links back and isn't built in.
    std::vector<std::string> doomed{id};
    // A style linked to itself is not its own partner: removing it twice would report its id
    // twice and restyle against a sheet it has already left.
    if (st->linked)
        if (const Style* partner = s.doc.styles.get(*st->linked);
            partner && !partner->builtin && partner->linked == id && partner->id != id)
            doomed.push_back(partner->id);
    std::size_t restyled = 0;
    for (const auto& gone : doomed) {
        auto removed = s.doc.styles.remove(gone);
        if (!removed) continue;
        // Users fall back to the base style if it is still in the sheet and of the same kind;
        // otherwise restyle gets no replacement. Deleting a paragraph style based on Normal thus
        // turns its paragraphs into Normal.
        std::optional<std::string> to;
        if (removed->basedOn)
            if (const Style* base = s.doc.styles.get(*removed->basedOn); base && base->kind == removed->kind)
                to = base->id;
        restyled += s.doc.restyle(gone, to ? std::optional<std::string_view>(*to) : std::nullopt);
    }
    s.dirty = true;
    return Json{{"deleted", doomed}, {"restyled", restyled}};
}

}  // namespace quirewell::engine::cmd::para

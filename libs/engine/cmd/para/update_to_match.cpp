// Update Style to Match Selection: the formatting at the selection's start becomes the style's
// own, and a paragraph style's selected paragraphs lose the direct formatting it now supplies.
#include <algorithm>
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::para {
namespace {

using doc::props::CharProps;
using doc::props::ParaProps;
using doc::styles::StyleKind;

// Properties that are not part of a style's look. They are matched against the JSON keys that
// docjson writes, so the spelling must follow those. `matched` leaves the style's own values for
// them alone, and `without_matching` doesn't strip them from text.
constexpr std::array<std::string_view, 5> kCharKept{"style", "link", "ins", "del", "fmtChange"};
constexpr std::array<std::string_view, 5> kParaKept{"style", "outlineLevel", "numbering", "numChange", "fmtChange"};

template <std::size_t N>
bool kept(const std::array<std::string_view, N>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The style's own record made to give `effective` over what it gives now (`current`).
template <class T, std::size_t N>
std::expected<T, CmdError> matched(const T& own, const T& current, const T& effective,
                                   const std::array<std::string_view, N>& excluded) {
    // Working on the JSON form lets one routine compare character and paragraph records property
    // by property.
    Json o = docjson::to_value(own), c = docjson::to_value(current), e = docjson::to_value(effective);
    std::set<std::string> names;
    for (const auto& [k, _] : c.items()) names.insert(k);
    for (const auto& [k, _] : e.items()) names.insert(k);
    for (const auto& name : names) {
        if (kept(excluded, name)) continue;
        const bool in_c = c.contains(name), in_e = e.contains(name);
        // A value the style already gives, perhaps through its base, isn't written into it. If
        // size is 11 now and 11 is wanted, the style goes on inheriting it; if 14 is wanted, 14
        // becomes its own.
        if (in_c && in_e && c[name] == e[name]) continue;
        if (in_e)
            o[name] = e[name];
        else
            o.erase(name);
    }
    auto back = docjson::from_value<T>(o);
    if (!back) return std::unexpected(CmdError::plain(back.error().text()));
    return std::move(*back);
}

// Drops each property whose value equals the reference's. With bold and size 12 against bold and
// size 11, size 12 remains. If the result can't be read back, the input is returned unchanged.
template <class T, std::size_t N>
T without_matching(const T& props, const T& reference, const std::array<std::string_view, N>& excluded) {
    Json p = docjson::to_value(props), r = docjson::to_value(reference);
    // Keys are collected first, since erasing during the loop would invalidate its iterator.
    std::vector<std::string> drop;
    for (const auto& [k, v] : p.items())
        if (!kept(excluded, k) && r.contains(k) && r[k] == v) drop.push_back(k);
    for (const auto& k : drop) p.erase(k);
    auto back = docjson::from_value<T>(p);
    return back ? std::move(*back) : props;
}

// Later overlays win, so this relies on the chain running from the base style to `id` itself.
void lay_chain(const doc::styles::StyleSheet& sheet, std::string_view id, CharProps& over) {
    for (const auto* st : sheet.chain(id))
        if (st->kind == StyleKind::paragraph || st->kind == StyleKind::character) over.overlay(st->chr);
}

}  // namespace

CharProps strip_matching(const CharProps& props, const CharProps& reference) {
    return without_matching(props, reference, kCharKept);
}

// Works out what the text at the start of the selection looks like (`pe`, `ce`) and what the
// target style gives now (`pb`, `cb`), then writes the difference into the style.
CmdResult update_to_match(Session& s, const Json& a) {
    auto [start, end] = s.selection.ordered();
    const auto* para = s.doc.para(start.story, start.path);
    if (!para) return sel_result(s);
    const auto& sheet = s.doc.styles;
    std::string id;
    if (auto name = p::str(a, "style")) {
        const auto* st = sheet.find(*name);
        if (!st) return std::unexpected(CmdError::bad_params("no style `" + std::string(*name) + "`"));
        id = st->id;
    } else {
        id = para->props->style.value_or("Normal");
    }
    const auto* target = [&]() -> const doc::styles::Style* {
        for (const auto& st : sheet.styles)
            if (st.id == id) return &st;
        return nullptr;
    }();
    if (!target) return std::unexpected(CmdError::bad_params("no style `" + id + "`"));
    if (target->kind == StyleKind::table || target->kind == StyleKind::numbering)
        return std::unexpected(CmdError::plain("`" + target->name + "` can't be updated to match the selection"));

    // For a range, takes the run holding the first selected character: with runs of 5 and 3 and a
    // start at 5, the first ends at 5, which isn't past the start, so the second is used. A start
    // at the end of the text falls through to the paragraph mark.
    const CharProps start_chr = [&] {
        if (s.selection.anchor == s.selection.focus) return para->props_at(static_cast<std::size_t>(start.off));
        std::size_t run_end = 0;
        for (const auto& run : para->runs) {
            run_end += run.len;
            if (run_end > start.off) return *run.props;
        }
        return *para->mark;
    }();
    const std::string p_style = para->props->style.value_or("Normal");
    // Layers go from weakest to strongest: defaults and paragraph style, character style, direct
    // formatting. Another order would let a style override direct formatting.
    auto [pe, ce] = sheet.para_style_props_over(p_style, sheet.defaultPara, sheet.defaultChr);
    if (start_chr.style) lay_chain(sheet, *start_chr.style, ce);
    ce.overlay(start_chr.formatting());
    pe.overlay(para->props->formatting());

    const bool is_para = target->kind == StyleKind::paragraph;
    // A character style is measured on top of the paragraph's style, where its text stands, so it
    // takes in just what that combination doesn't already give.
    auto [pb, cb] = sheet.para_style_props_over(is_para ? id : p_style, sheet.defaultPara, sheet.defaultChr);
    if (!is_para) lay_chain(sheet, id, cb);

    // Both records are computed before the style is written, so a failed conversion leaves it as
    // it was.
    auto chr = QW_TRY(matched(target->chr, cb, ce, kCharKept));
    ParaProps new_para = target->para;
    if (is_para) new_para = QW_TRY(matched(target->para, pb, pe, kParaKept));
    auto* st = s.doc.styles.get_mut(id);
    st->chr = std::move(chr);
    st->para = std::move(new_para);

    if (is_para) {
        for (const auto& path : s.doc.paths_between(start, end)) {
            auto pm = s.doc.para_mut(start.story, path);
            if (!pm) return std::unexpected(CmdError::plain(pm.error().message()));
            auto& p = **pm;
            // Selected paragraphs that had another style take this one too. `style` is among the
            // kept names, so the stripping below doesn't remove it.
            p.props.mut().style = id;
            p.props = without_matching(*p.props, pe, kParaKept);
            // Covers the whole paragraph even if part of it is selected. Direct values that differ
            // from those at the start of the selection stay.
            if (auto r = p.format(0, p.text.size(), [&](CharProps& c) { c = strip_matching(c, ce); }); !r)
                return std::unexpected(CmdError::plain(r.error().message()));
            p.mark = strip_matching(p.mark, ce);
            p.touch();
        }
    }
    s.typing_props.reset();
    s.dirty = true;
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::para

// The style lists (Manage Styles and the plain list), the Styles pane, and which styles the
// gallery and the style lists show.
#include <algorithm>
#include <numeric>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/format/results.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/cmd/target.hpp"
#include "engine/json_util.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::para {
namespace {

using doc::styles::Style;
using doc::styles::StyleKind;

// An absent id and an id that no style carries both give nullptr, so a caller that must tell them
// apart has to test the optional itself.
const Style* by_id(const doc::styles::StyleSheet& sheet, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const auto& st : sheet.styles)
        if (st.id == *id) return &st;
    return nullptr;
}

// The hidden flag outranks the quick flag, and a table style stays out whatever its flags say.
bool in_gallery(const Style& st) { return st.kind != StyleKind::table && st.quick && !st.hidden; }

// Resolves the `style` parameter to a style inside the document's own sheet, so a write through
// the pointer changes the document at once. An unknown name fails before anything is touched.
std::expected<Style*, CmdError> find_style(Session& s, const Json& a) {
    auto name = QW_TRY(p::req_str(a, "style"));
    const Style* st = s.doc.styles.find(name);
    if (!st) return std::unexpected(CmdError::bad_params("no style `" + std::string(name) + "`"));
    return s.doc.styles.get_mut(st->id);
}

}  // namespace

// The tests ask whether a property is set, not whether it is true: a style that turns bold off
// yields `bold: false`, while one that doesn't set bold has no such key.
Json own_format(const Style& st) {
    Json out = Json::object();
    const auto& c = st.chr;
    const auto& p = st.para;
    if (c.font) out["font"] = *c.font;
    if (c.size) out["size"] = f32_value(*c.size);
    if (c.bold) out["bold"] = *c.bold;
    if (c.italic) out["italic"] = *c.italic;
    if (c.caps) out["caps"] = *c.caps;
    if (c.small_caps) out["smallCaps"] = *c.small_caps;
    if (c.color && c.color->rgb) out["color"] = c.color->rgb->hex();
    if (p.align)
        out["align"] = std::string(doc::Keywords<doc::props::Align>::names[static_cast<std::size_t>(*p.align)]);
    if (p.spaceBefore) out["spaceBefore"] = f32_value(*p.spaceBefore);
    if (p.spaceAfter) out["spaceAfter"] = f32_value(*p.spaceAfter);
    if (p.indentLeft) out["indentLeft"] = f32_value(*p.indentLeft);
    // A bare number can't say which rule it belongs to, so line spacing under another rule is left
    // out.
    if (p.lineSpacing && p.lineSpacing->rule == doc::props::LineSpacing::Rule::multiple)
        out["lineSpacing"] = f32_value(p.lineSpacing->value);
    return out;
}

// Picks the indexes of the styles to show, sorts them, then writes one row for each. A character
// style paired with a paragraph style gets no row of its own; the paragraph style's row stands for
// both, as type "linked".
Json manage_list(const Session& s, bool alphabetical) {
    const auto& sheet = s.doc.styles;
    // A pair needs both links: `a` names the other style and that one names `a` back. With a
    // one-way link the character style keeps its own row.
    auto pairs_with = [&](const Style& a, StyleKind other) {
        const Style* b = by_id(sheet, a.linked);
        return b && b->kind == other && b->linked == a.id;
    };
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < sheet.styles.size(); ++i) {
        const Style& st = sheet.styles[i];
        if (st.kind == StyleKind::numbering) continue;
        if (st.kind == StyleKind::character && pairs_with(st, StyleKind::paragraph)) continue;
        order.push_back(i);
    }
    // Each style's key once: its priority (99 without one; 0 for all in alphabetical order), then
    // its name in full lower case, compared as bytes.
    std::vector<std::pair<std::pair<std::uint32_t, std::string>, std::size_t>> keyed;
    keyed.reserve(order.size());
    for (std::size_t i : order) {
        const Style& st = sheet.styles[i];
        // With "Zeta" at priority 9 and "alpha" without one, the keys are (9, "zeta") and (99,
        // "alpha"), so Zeta comes first; in alphabetical order both numbers are 0 and alpha does.
        keyed.push_back({{alphabetical ? 0u : st.priority.value_or(99u), doc::unicode::to_lower(st.name)}, i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < keyed.size(); ++k) order[k] = keyed[k].second;
    Json out = Json::array();
    for (std::size_t i : order) {
        const Style& st = sheet.styles[i];
        // For a paragraph style, a link to an id missing from the sheet also reads as "linked",
        // but a link to a style that is there and doesn't link back leaves it "paragraph".
        std::string type = "paragraph";
        if (st.kind == StyleKind::character)
            type = "character";
        else if (st.kind == StyleKind::table)
            type = "table";
        else if (st.linked && (!by_id(sheet, st.linked) || pairs_with(st, StyleKind::character)))
            type = "linked";
        const Style* base = by_id(sheet, st.basedOn);
        out.push_back(
            Json{{"basedOn", base ? Json(base->name) : Json(nullptr)},
                 {"builtIn", st.builtin || (st.kind == StyleKind::table && table_style::is_builtin_table_style(st))},
                 {"format", own_format(st)},
                 {"hidden", st.hidden},
                 {"id", st.id},
                 {"inGallery", in_gallery(st)},
                 {"name", st.name},
                 {"priority", st.priority ? Json(*st.priority) : Json(nullptr)},
                 {"type", type}});
    }
    return out;
}

CmdResult manage_styles(Session& s, const Json& a) {
    bool alphabetical = false;
    // Without `sort` the recommended order applies. An unknown value fails before the request to
    // open the dialog is queued.
    if (auto sort = p::str(a, "sort")) {
        if (*sort == "alphabetical")
            alphabetical = true;
        else if (*sort != "recommended")
            return std::unexpected(
                CmdError::bad_params("unknown sort `" + std::string(*sort) + "` (recommended|alphabetical)"));
    }
    Json list = manage_list(s, alphabetical);
    s.ui_requests.push_back(Json{{"open", "manageStyles"}});
    return list;
}

CmdResult list_styles(Session& s, const Json&) { return cmd::styles::style_entries(s.doc.styles); }

CmdResult styles_pane(Session& s, const Json&) {
    s.view.stylesPane = !s.view.stylesPane;
    return sel_result(s);
}

CmdResult set_visibility(Session& s, const Json& a) {
    auto st = QW_TRY(find_style(s, a));
    auto gallery = p::bool_(a, "gallery");
    auto hidden = p::bool_(a, "hidden");
    if (!gallery && !hidden) return std::unexpected(CmdError::bad_params("give `gallery` and/or `hidden`"));
    Style& style = *st;
    // `hidden` is applied first so that `gallery: true` wins when both are given: hidden and
    // gallery both true end with the style shown. `gallery: false` leaves the hidden flag as it
    // is.
    if (hidden) style.hidden = *hidden;
    if (gallery) {
        style.quick = *gallery;
        if (*gallery) style.hidden = false;
    }
    s.dirty = true;
    return Json{{"hidden", style.hidden}, {"inGallery", in_gallery(style)}, {"style", style.id}};
}

CmdResult add_to_gallery(Session& s, const Json& a) {
    auto st = QW_TRY(find_style(s, a));
    st->quick = p::bool_(a, "value").value_or(true);
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::para

// The formatting in force at the selection, as the ribbon shows it.
#include "engine/cmd/format/state.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/format/handlers.hpp"
#include "engine/json_util.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::format {
namespace {

using doc::resolve::ResolvedChar;

// JSON has no NaN or infinity, so such a value becomes null.
Json number(float v) { return std::isfinite(v) ? f32_value(v) : Json(nullptr); }

// The value every entry gives, else null.
template <class F>
Json shared(const std::vector<ResolvedChar>& all, F value) {
    // Reads the first entry without a check, so the list must not be empty. Sizes 12 and 12 give
    // 12; 12 and 14 give null. A value that is null in every entry gives null as well, so callers
    // cannot tell "none" from "mixed" here.
    Json first = value(all.front());
    for (std::size_t i = 1; i < all.size(); ++i)
        if (value(all[i]) != first) return nullptr;
    return first;
}

template <class F>
bool every(const std::vector<ResolvedChar>& all, F test) {
    // A toggle counts as on only when all of the selection has it: one bold and one plain entry
    // give false, not null.
    return std::all_of(all.begin(), all.end(), test);
}

}  // namespace

Json state(const Session& s) {
    // Resolved once and shared by all the members below, so they describe the same entries.
    const auto all = resolved(s);
    Json out = Json::object();
    out["font"] = shared(all, [](const ResolvedChar& r) { return Json(r.font); });
    out["fontEastAsia"] = shared(all, [](const ResolvedChar& r) { return r.fontEa ? Json(*r.fontEa) : Json(nullptr); });
    out["size"] = shared(all, [](const ResolvedChar& r) { return number(r.size); });
    out["spacing"] = shared(all, [](const ResolvedChar& r) { return number(r.spacing); });
    // A colour without an RGB value is reported as "auto", so null here always means that the
    // entries differ.
    out["color"] = shared(all, [](const ResolvedChar& r) { return Json(r.color.rgb ? r.color.rgb->hex() : "auto"); });
    out["highlight"] =
        shared(all, [](const ResolvedChar& r) { return r.highlight ? Json(r.highlight->hex()) : Json(nullptr); });
    out["lang"] = shared(all, [](const ResolvedChar& r) { return r.lang ? Json(*r.lang) : Json(nullptr); });
    out["bold"] = every(all, [](const ResolvedChar& r) { return r.bold; });
    out["italic"] = every(all, [](const ResolvedChar& r) { return r.italic; });
    out["underline"] = every(all, [](const ResolvedChar& r) { return r.underline != doc::props::Underline::none; });
    out["strike"] = every(all, [](const ResolvedChar& r) { return r.strike; });
    out["border"] = every(all, [](const ResolvedChar& r) { return r.border.has_value(); });
    out["subscript"] =
        every(all, [](const ResolvedChar& r) { return r.vertAlign == doc::props::VertAlign::subscript; });
    out["superscript"] =
        every(all, [](const ResolvedChar& r) { return r.vertAlign == doc::props::VertAlign::superscript; });
    out["smallCaps"] = every(all, [](const ResolvedChar& r) { return r.smallCaps; });
    out["caps"] = every(all, [](const ResolvedChar& r) { return r.caps; });
    out["hidden"] = every(all, [](const ResolvedChar& r) { return r.hidden; });
    out["noProof"] = every(all, [](const ResolvedChar& r) { return r.noProof; });
    // Unlike the character members, the style comes from the paragraph at the focus alone, even
    // when the selection spans several.
    const auto* p = s.doc.para(s.selection.focus.story, s.selection.focus.path);
    // A missing paragraph and one without a style of its own both report "Normal".
    std::string style = p && p->props->style ? *p->props->style : "Normal";
    // The id stands in for the name when the style sheet has no entry with that id.
    std::string name = style;
    for (const auto& st : s.doc.styles.styles)
        if (st.id == style) {
            name = st.name;
            break;
        }
    out["style"] = style;
    out["styleName"] = name;
    return out;
}

CmdResult state_cmd(Session& s, const Json&) { return state(s); }

}  // namespace quirewell::engine::cmd::format

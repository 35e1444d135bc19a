/*
 * Reports the paragraph and character styles in force where the selection starts, with the direct
 * formatting that makes a difference there, and strips one level of formatting on request. The
 * report tries each direct member alone over the styles and compares the resolved result with that
 * of the bare styles. Toggling the pane changes one flag in the session's view state and returns
 * the same report, computed afresh. Clearing covers the whole selection, while the report looks at
 * its start alone.
 */
#include "engine/cmd/style_pane/style_pane.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/run_at.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/format/apply.hpp"
#include "engine/cmd/target.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::inspector {

namespace {

using doc::props::CharProps;
using doc::props::ParaProps;

// These are JSON member names as `docjson::to_value` writes them, not the C++ field names:
// `noProof` below is `no_proof` in the struct.
constexpr std::array<std::string_view, 4> kParaHidden{"style", "numbering", "numChange", "fmtChange"};
constexpr std::array<std::string_view, 8> kCharHidden{"style", "link", "lang",    "ins",
                                                      "del",   "rtl",  "noProof", "fmtChange"};
constexpr std::array<std::string_view, 4> kLevels{"paragraphStyle", "paragraphFormatting", "characterStyle",
                                                  "characterFormatting"};

template <std::size_t N>
bool hidden(const std::array<std::string_view, N>& names, std::string_view name) {
    for (auto n : names)
        if (n == name) return true;
    return false;
}

// The display name of the style with exactly that id; the id itself when the sheet has none.
std::string style_name(const doc::Document& d, const std::string& id) {
    for (const auto& st : d.styles.styles)
        if (st.id == id) return st.name;
    return id;
}

// The members of `own` that, applied alone over the styles, change the resolved result.
// `resolve` gives the resolved JSON of a record holding the members given.
template <class Props, std::size_t N, class Resolve>
Json direct_entries(const Props& own, const std::array<std::string_view, N>& skip, Resolve resolve) {
    // `resolve` puts the style back into whatever record it gets, so an empty one yields what the
    // style gives by itself. A member that repeats the style, such as centring under a centred
    // style, resolves to the same JSON and isn't listed.
    const Json base = resolve(Props{});
    Json out = Json::array();
    const Json members = docjson::to_value(own);
    for (const auto& [name, value] : members.items()) {
        if (value.is_null() || hidden(skip, name)) continue;
        // A member that can't be read back on its own is passed over, so one odd value doesn't
        // cost the whole report.
        auto one = docjson::from_value<Props>(Json{{name, value}});
        if (!one) continue;
        if (resolve(*one) != base) out.push_back(Json{{"prop", name}, {"value", value}});
    }
    return out;
}

}  // namespace

Json inspect(const Session& s) {
    const auto [start, end] = s.selection.ordered();
    const auto* p = s.doc.para(start.story, start.path);
    const ParaProps own_para = p ? *p->props : ParaProps{};
    const std::string para_style = own_para.style.value_or("Normal");

    Json paragraph;
    // The record under test holds a single member and no style; without restoring the style here,
    // members would be measured against the wrong base.
    paragraph["direct"] = direct_entries(own_para, kParaHidden, [&](ParaProps one) {
        one.style = para_style;
        return docjson::to_value(s.doc.styles.resolve_para_in(one));
    });
    paragraph["style"] = para_style;
    paragraph["styleName"] = style_name(s.doc, para_style);

    CharProps own_char;
    // A caret, a missing paragraph or an offset at the end of the text has no byte whose
    // properties could be read, so the typing properties stand in.
    if (start == end || !p || start.off >= p->text.size())
        own_char = s.typing_props_at();
    else
        own_char = doc::para::props_of_byte(*p, static_cast<std::size_t>(start.off));
    const std::optional<std::string> char_style = own_char.style;

    Json character;
    character["direct"] = direct_entries(own_char, kCharHidden, [&](CharProps one) {
        one.style = char_style;
        return docjson::to_value(s.doc.styles.resolve_char_in(para_style, nullptr, one));
    });
    character["style"] = char_style ? Json(*char_style) : Json(nullptr);
    character["styleName"] = char_style ? Json(style_name(s.doc, *char_style)) : Json(nullptr);
    return Json{{"character", std::move(character)}, {"paragraph", std::move(paragraph)}};
}

CmdResult pane(Session& s, const Json& args) {
    const auto v = args.is_object() ? args.find("value") : args.end();
    // A `value` that isn't a Boolean counts as missing and flips the pane too.
    s.view.styleInspector = v != args.end() && v->is_boolean() ? v->get<bool>() : !s.view.styleInspector;
    Json report = inspect(s);
    report["pane"] = s.view.styleInspector;
    return report;
}

CmdResult inspect_command(Session& s, const Json&) { return inspect(s); }

CmdResult clear(Session& s, const Json& args) {
    const auto it = args.is_object() ? args.find("level") : args.end();
    if (it == args.end() || !it->is_string())
        return std::unexpected(CmdError::bad_params("`level` (string) is required"));
    const std::string& level = it->get_ref<const std::string&>();
    const auto [start, end] = s.selection.ordered();
    // `change` is a plain function pointer, so the lambdas passed in can't capture anything.
    auto paragraphs = [&](void (*change)(ParaProps&)) -> CmdResult {
        if (auto r = s.doc.format_paragraphs(start, end, change); !r) return std::unexpected(CmdError::from(r.error()));
        return sel_result(s);
    };
    if (level == kLevels[0]) return paragraphs([](ParaProps& pp) { pp.style.reset(); });
    if (level == kLevels[1])
        return paragraphs([](ParaProps& pp) {
            ParaProps kept;
            kept.style = std::move(pp.style);
            pp = std::move(kept);
        });
    if (level == kLevels[2]) return format::apply(s, [](CharProps& c) { c.style.reset(); });
    if (level == kLevels[3])
        return format::apply(s, [](CharProps& c) {
            // What survives are the members that the inspector hides, apart from `fmtChange`. A
            // new character property is therefore cleared by default and must be added here if it
            // should stay.
            CharProps kept;
            kept.style = std::move(c.style);
            kept.lang = std::move(c.lang);
            kept.link = std::move(c.link);
            kept.ins = c.ins;
            kept.del = c.del;
            kept.no_proof = c.no_proof;
            kept.rtl = c.rtl;
            c = std::move(kept);
        });
    std::string names;
    for (auto n : kLevels) names += (names.empty() ? "" : ", ") + std::string(n);
    return std::unexpected(CmdError::bad_params("unknown level `" + level + "`; expected one of " + names));
}

}  // namespace quirewell::engine::cmd::inspector

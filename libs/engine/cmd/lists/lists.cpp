// List definitions through commands: `list.get` and `list.define`, the JSON form of a level,
// and renewing the stamps of the paragraphs a redefinition or a style link renumbers.
#include "engine/cmd/lists/lists.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/para/para.hpp"
#include "engine/cmd/para/para_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/json_util.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::lists {
namespace {

using doc::NumFormat;
using doc::numbering::Level;
using doc::numbering::LevelSuffix;
using doc::props::Align;

constexpr float kIndentLimit = 1584.0f;

// The first `n` characters of the text.
std::string first_chars(std::string_view text, std::size_t n) {
    // Counts decoded characters, not bytes: 64 two-byte letters give 128 bytes. Each step moves at
    // least one byte, so a sequence that decodes to length 0 cannot stall the loop, and the cut is
    // held to the text's size in case a last step runs past the end.
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < text.size(); ++k)
        at += std::max<std::size_t>(base::utf8::decode(text, at).len, 1);
    return std::string(text.substr(0, std::min(at, text.size())));
}

// Empty, or white space only (every Unicode white space, the no-break and ideographic spaces too).
bool only_space(std::string_view text) { return base::trim_white_space(text).empty(); }

Json opt_f32(const std::optional<float>& v) { return v ? f32_value(*v) : Json(nullptr); }

// A JSON number made a list id: towards zero, negatives 0, saturating at the largest id.
std::optional<std::uint32_t> list_id(const Json& a) {
    // A missing or non-numeric `num` gives none, which the callers take as no list named: `get`
    // turns to the caret and `define` makes a new list. That differs from 0, which names list 0.
    const Json* v = p::member(a, "num");
    if (!v || !v->is_number()) return std::nullopt;
    if (v->is_number_unsigned())
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 0xFFFFFFFFu));
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        return i <= 0 ? 0u : static_cast<std::uint32_t>(std::min<std::int64_t>(i, 0xFFFFFFFFll));
    }
    const double d = v->get<double>();
    // Written as a negated comparison so that NaN also ends here as 0. Together with the upper
    // bound below it keeps the cast in range; 2.9 becomes 2.
    if (!(d > 0)) return 0u;
    if (d >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(std::trunc(d));
}

std::optional<float> finite_f32(const Json& v) {
    if (!v.is_number()) return std::nullopt;
    // A number too large for a float turns infinite here and is refused as unreadable, while a
    // finite one outside the limit is clamped: 2000 becomes 1584.
    const float f = static_cast<float>(v.get<double>());
    if (!std::isfinite(f)) return std::nullopt;
    return std::clamp(f, -kIndentLimit, kIndentLimit);
}

CmdError no_such_list() { return CmdError::bad_params("no such list"); }

// Which paragraphs a redefinition or a style link renumbers: those numbered by one of the list
// instances, and those whose style is one of the styles (by exact id).
bool touch_lists(const doc::para::Paragraph& p, const std::unordered_set<std::uint32_t>& nums) {
    // Looks at the paragraph's own numbering, not at numbering that comes from its style; `define`
    // handles the styles it links through touch_styles.
    return p.props->numbering && nums.contains(p.props->numbering->num);
}

bool touch_styles(const doc::para::Paragraph& p, const std::unordered_set<std::string>& styles) {
    return p.props->style && styles.contains(*p.props->style);
}

}  // namespace

Json level_json(const Level& l) {
    Json o = Json::object();
    o["format"] = std::string(NumFormat::keywords[l.format.value]);
    o["text"] = l.text;
    o["start"] = l.start;
    // One member carries two fields: 0 means the level does not restart, a number is the level it
    // restarts after, and null means it restarts with no particular level named. level_from reads
    // the same three forms.
    if (!l.restart)
        o["restartAfter"] = 0;
    else if (l.restartAfter)
        o["restartAfter"] = *l.restartAfter;
    else
        o["restartAfter"] = nullptr;
    o["style"] = l.style ? Json(*l.style) : Json(nullptr);
    o["align"] = l.align == Align::right ? "right" : l.align == Align::center ? "center" : "left";
    // The model stores the text indent and how far the number hangs back from it, while the JSON
    // gives two positions: indent 36 with hanging 18 reads as alignedAt 18 and indentAt 36.
    o["alignedAt"] = f32_value(l.indent - l.hanging);
    o["indentAt"] = f32_value(l.indent);
    o["follow"] = l.suffix == LevelSuffix::space ? "space" : l.suffix == LevelSuffix::nothing ? "nothing" : "tab";
    o["tabAt"] = opt_f32(l.tab);
    o["font"] = l.chr.font ? Json(*l.chr.font) : Json(nullptr);
    o["bold"] = l.chr.bold.value_or(false);
    o["italic"] = l.chr.italic.value_or(false);
    // A colour that has no rgb value is written as null, the same as no colour.
    if (l.chr.color && l.chr.color->rgb)
        o["color"] = l.chr.color->rgb->hex();
    else
        o["color"] = nullptr;
    o["legal"] = l.legal;
    return o;
}

// Works on a copy of the base, and each member is read independently, so one that is missing or of
// the wrong type leaves its field alone. For the members that accept null, null clears the field,
// which is not the same as leaving the member out.
Level level_from(const Level& base, std::uint8_t index, const Json& v) {
    Level l = base;
    if (!v.is_object()) return l;
    if (auto f = p::str(v, "format")) {
        const auto& kw = NumFormat::keywords;
        const auto it = std::find(kw.begin(), kw.end(), *f);
        // The position of a keyword in the table is its enum value, so the two must keep the same
        // order. An unknown keyword becomes decimal rather than keeping the base's format.
        l.format =
            it == kw.end() ? NumFormat{NumFormat::decimal} : NumFormat{static_cast<NumFormat::Value>(it - kw.begin())};
    }
    if (auto t = p::str(v, "text")) l.text = first_chars(*t, 64);
    if (const Json* s = p::member(v, "start"); s && s->is_number()) {
        const double d = s->get<double>();
        // Negative numbers and NaN become 0, fractions are dropped and large values stop at 32767:
        // 2.7 gives 2 and 40000 gives 32767.
        l.start = d <= 0 || std::isnan(d) ? 0u : static_cast<std::uint32_t>(std::min(std::trunc(d), 32767.0));
    }
    if (const Json* r = p::member(v, "restartAfter")) {
        if (r->is_null()) {
            l.restart = true;
            l.restartAfter.reset();
        } else if (r->is_number_unsigned() || (r->is_number_integer() && r->get<std::int64_t>() >= 0)) {
            const std::uint64_t n = r->get<std::uint64_t>();
            l.restart = n != 0;
            l.restartAfter.reset();
            if (n != 0) {
                const auto after = static_cast<std::uint8_t>(std::min<std::uint64_t>(n, 8));
                // A level cannot restart after itself, so for index 2 a value of 2 leaves
                // restartAfter empty. Larger numbers are cut to 8 first: 12 is stored as 8, except
                // at index 8, where it is dropped.
                if (after != index) l.restartAfter = after;
            }
        }
    }
    if (const Json* s = p::member(v, "style")) {
        if (s->is_null())
            l.style.reset();
        else if (s->is_string()) {
            std::string name = first_chars(s->get<std::string>(), 253);
            if (name.empty())
                l.style.reset();
            else
                l.style = std::move(name);
        }
    }
    if (auto a = p::str(v, "align"))
        l.align = *a == "right" ? Align::right : *a == "center" ? Align::center : Align::left;
    {
        // Both positions are read before either field changes, because hanging is derived from
        // them.
        const Json* at = p::member(v, "alignedAt");
        const Json* in = p::member(v, "indentAt");
        const auto aligned = at ? finite_f32(*at) : std::nullopt;
        const auto indent = in ? finite_f32(*in) : std::nullopt;
        if (aligned || indent) {
            // When one position is missing, the level's current one is held still. From indent 36
            // and hanging 18, indentAt 54 alone keeps the number at 18 and makes hanging 36;
            // alignedAt 0 alone keeps the indent at 36 and also makes hanging 36.
            const float a = aligned ? *aligned : l.indent - l.hanging;
            if (indent) l.indent = *indent;
            l.hanging = l.indent - a;
        }
    }
    if (auto f = p::str(v, "follow"))
        l.suffix = *f == "nothing" ? LevelSuffix::nothing : *f == "space" ? LevelSuffix::space : LevelSuffix::tab;
    if (const Json* t = p::member(v, "tabAt")) {
        if (t->is_null())
            l.tab.reset();
        else if (auto f = finite_f32(*t))
            l.tab = *f;
    }
    if (const Json* f = p::member(v, "font")) {
        if (f->is_null())
            l.chr.font.reset();
        else if (f->is_string()) {
            const auto& text = f->get_ref<const std::string&>();
            // A blank font name counts as no font, so the level does not ask for a font called "
            // ".
            if (only_space(text))
                l.chr.font.reset();
            else
                l.chr.font = first_chars(text, 64);
        }
    }
    if (auto b = p::bool_(v, "bold")) l.chr.bold = *b;
    if (auto b = p::bool_(v, "italic")) l.chr.italic = *b;
    if (const Json* c = p::member(v, "color")) {
        if (c->is_null()) {
            l.chr.color.reset();
        } else if (c->is_string()) {
            // A string that does not parse as a colour keeps the base's colour; it takes null to
            // remove it.
            if (auto rgb = doc::props::Rgb::parse(c->get_ref<const std::string&>()))
                l.chr.color = doc::props::TextColor::of(*rgb);
        }
    }
    if (auto b = p::bool_(v, "legal")) l.legal = *b;
    return l;
}

// Indexes 0 to 8 come from the standard numbered list. A higher index gets a plain "1." level
// instead, which also keeps the lookup below within the nine levels.
Level default_level(std::uint8_t index) {
    if (index > 8) {
        Level l;
        l.format = NumFormat{NumFormat::decimal};
        l.text = "%1.";
        l.start = 1;
        l.indent = 36;
        l.hanging = 18;
        return l;
    }
    return doc::numbering::levels_for(doc::numbering::ListKind{doc::numbering::ListKind::number})[index];
}

std::vector<Level> levels_of(const Session& s, std::uint32_t num) {
    const auto& nb = s.doc.numbering;
    // An unknown list has neither overrides nor a definition, so the result is nine default levels
    // and no error. Callers that must refuse such a list check for it themselves, as `get` and
    // `define` do.
    const auto* n = nb.num(num);
    const auto* def = n ? nb.abstract_num(n->abstractId) : nullptr;
    std::vector<Level> out;
    out.reserve(9);
    for (std::uint8_t i = 0; i < 9; ++i) {
        const Level* found = nullptr;
        // The first override for a level wins. It stands in for the definition's level as a whole;
        // the two are not merged field by field.
        if (n)
            for (const auto& [lvl, over] : n->levelOverrides)
                if (lvl == i) {
                    found = &over;
                    break;
                }
        if (!found && def && i < def->levels.size()) found = &def->levels[i];
        // Copies the level, so the result stays valid when `define` later rewrites the definition
        // it was read from.
        out.push_back(found ? *found : default_level(i));
    }
    return out;
}

std::optional<std::uint32_t> caret_list(const Session& s) {
    const doc::Pos& focus = s.selection.focus;
    const auto* p = s.doc.para(focus.story, focus.path);
    if (!p) return std::nullopt;
    std::optional<doc::props::NumRef> ref = p->props->numbering;
    // The style is asked just when the paragraph has no numbering of its own. An own reference to
    // list 0 therefore ends the search with none, even if the style names a list.
    if (!ref) ref = s.doc.styles.resolve_para_in(p->props).numbering;
    if (!ref || ref->num == 0) return std::nullopt;
    return ref->num;
}

// Redefining a list or relinking a style changes how paragraphs are numbered without changing the
// paragraphs, so their stamps have to be renewed by hand.
std::expected<void, CmdError> touch_where(Session& s, doc::FunctionRef<bool(const doc::para::Paragraph&)> accepts) {
    std::vector<doc::StoryRef> stories{doc::StoryRef::Body()};
    for (const auto& [id, part] : s.doc.parts) stories.push_back(doc::StoryRef::Part(id));
    for (const auto& story : stories)
        for (const auto& path : s.doc.para_paths(story)) {
            const auto* p = s.doc.para(story, path);
            // Tested on the read-only paragraph first, so paragraphs that are not accepted are not
            // opened for change.
            if (!p || !accepts(*p)) continue;
            auto m = s.doc.para_mut(story, path);
            if (!m) return std::unexpected(CmdError::from(m.error()));
            (*m)->touch();
        }
    return {};
}

CmdResult get(Session& s, const Json& a) {
    std::uint32_t id = 0;
    if (auto n = list_id(a))
        id = *n;
    else if (auto c = caret_list(s))
        id = *c;
    else
        return std::unexpected(CmdError::plain("not in a list"));
    // Applies to the caret's list too: a paragraph can refer to a number that the document has no
    // list for.
    if (!s.doc.numbering.num(id)) return std::unexpected(no_such_list());
    Json levels = Json::array();
    for (const auto& l : levels_of(s, id)) levels.push_back(level_json(l));
    return Json{{"levels", std::move(levels)}, {"num", id}};
}

namespace detail {

// The levels with `list.define`'s `levels` array laid over them: a level whose element is an
// object is built from it over the level (`level_from`); a level whose element is anything else,
// or that has no element, stays; elements past the last level are ignored.
std::vector<Level> overlay(std::vector<Level> levels, const Json& given) {
    if (!given.is_array()) return levels;
    // The bound of 256 keeps the index within the eight bits it is cast to below.
    const std::size_t n = std::min({levels.size(), given.size(), std::size_t{256}});
    for (std::size_t i = 0; i < n; ++i)
        if (given[i].is_object()) levels[i] = level_from(levels[i], static_cast<std::uint8_t>(i), given[i]);
    return levels;
}

}  // namespace detail

// Runs in a fixed order: check the arguments, work out the nine final levels, store them in an
// existing or new list, link styles to the list, then number the selection. Linking and numbering
// need the list's id, which for a new list is known only once it is stored.
CmdResult define(Session& s, const Json& a) {
    const Json* given = p::member(a, "levels");
    if (!given || !given->is_array()) return std::unexpected(CmdError::bad_params("`levels` (array) is required"));

    const std::optional<std::uint32_t> in_place = list_id(a);
    if (in_place && !s.doc.numbering.num(*in_place)) return std::unexpected(no_such_list());
    std::vector<Level> levels;
    // In place, the base is the list as it numbers now, overrides included, so a level that the
    // argument does not mention keeps its present look. A new list starts from the defaults.
    if (in_place)
        levels = levels_of(s, *in_place);
    else
        for (std::uint8_t i = 0; i < 9; ++i) levels.push_back(default_level(i));
    levels = detail::overlay(std::move(levels), *given);

    std::optional<std::string> name;
    // A blank name is treated as none; in place, the definition then keeps the name it has.
    if (auto t = p::str(a, "name"); t && !only_space(*t)) name = first_chars(*t, 64);

    std::uint32_t num = 0;
    auto& nb = s.doc.numbering;
    if (in_place) {
        num = *in_place;
        // The check at the top has already found this list, so the result is used without testing
        // for the end.
        auto inst = std::find_if(nb.nums.begin(), nb.nums.end(), [&](const auto& n) { return n.id == num; });
        const std::uint32_t def_id = inst->abstractId;
        auto def =
            std::find_if(nb.abstracts.begin(), nb.abstracts.end(), [&](const auto& d) { return d.id == def_id; });
        // An instance whose definition is missing gets one under the id it names: without it the
        // new levels went nowhere while the command reported the list as defined.
        if (def == nb.abstracts.end()) {
            nb.abstracts.push_back(doc::numbering::AbstractNum{.id = def_id});
            // Adding to the vector may move its elements, so the iterator is taken afresh.
            def = std::prev(nb.abstracts.end());
        }
        def->levels = levels;
        if (name) def->name = name;
        // The overrides were already folded into `levels` by levels_of. Left here they would go on
        // hiding the new levels.
        inst->levelOverrides.clear();
        // Several lists can name one definition, and changing it renumbers them all. If lists 3
        // and 5 both name definition 2, redefining list 3 must renew the paragraphs of list 5 as
        // well.
        std::unordered_set<std::uint32_t> sharing;
        for (const auto& n : nb.nums)
            if (n.abstractId == def_id) sharing.insert(n.id);
        QW_TRY(touch_where(s, [&](const doc::para::Paragraph& p) { return touch_lists(p, sharing); }));
    } else {
        // The definition and the list that uses it are added together, and the answer is the new
        // list's id.
        auto added = nb.try_add_levels(levels, name);
        if (!added) return std::unexpected(CmdError::from(added.error()));
        num = *added;
    }

    std::unordered_set<std::string> linked;
    // There are nine levels on either path, and overlay keeps their count, so the index stays in
    // range.
    for (std::uint8_t i = 0; i < 9; ++i) {
        if (!levels[i].style) continue;
        const std::string& ref = *levels[i].style;
        const auto* found = s.doc.styles.find(ref);
        // The link is resolved to the style's own id because touch_styles compares exact ids. A
        // reference to a style the document lacks is passed over without an error.
        const std::string id = found ? found->id : ref;
        if (auto* st = s.doc.styles.get_mut(id)) {
            // If two levels name the same style, the later one wins, since each link overwrites
            // the style's numbering.
            st->para.numbering = doc::props::NumRef{num, i};
            linked.insert(id);
        }
    }
    // Paragraphs of a linked style may hold no list reference themselves, so touch_lists would
    // miss them; they are found by style instead.
    if (!linked.empty()) QW_TRY(touch_where(s, [&](const doc::para::Paragraph& p) { return touch_styles(p, linked); }));

    // `apply` counts as true when it is missing, so just an explicit false leaves the selection
    // unnumbered.
    if (p::bool_(a, "apply") != false) {
        auto r = para::number_selection(s, num);
        if (!r) return r;
    }
    Json out = sel_result(s);
    out["num"] = num;
    return out;
}

}  // namespace quirewell::engine::cmd::lists

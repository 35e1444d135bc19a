/*
 * Converts the interface settings between the UiState record and its JSON form. Writing goes
 * through `serialize`, which puts the members in file order. Reading a file goes from `from_json`
 * to `lenient`, which lays the stored members over the serialized defaults with `overlay`. For
 * each member laid down, `overlay` runs the strict `from_value` on the whole record and takes the
 * member back if that fails. The strict reader hands each member to `read_member`, so a member's
 * name and form there must agree with `serialize`.
 */
#include "interface/ui_state.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/session/view_state.hpp"
#include "engine/settings/keymap.hpp"
#include "engine/settings/prefs.hpp"
#include "engine/settings/ribbon.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/limits.hpp"

namespace quirewell::interface {

namespace {

// The returned `std::unexpected` converts to any `std::expected` with this error type, so readers
// of different results can all return it directly. For "tab" and "a string" the text is "`tab`:
// expected a string".
std::unexpected<UiError> bad(std::string_view name, std::string_view want) {
    return std::unexpected(UiError("`" + std::string(name) + "`: expected " + std::string(want)));
}

// One element that is not a string fails the whole list; no shortened list is returned.
std::expected<std::vector<std::string>, UiError> string_list(std::string_view name, const Json& v) {
    if (!v.is_array()) return bad(name, "an array of strings");
    std::vector<std::string> out;
    out.reserve(v.size());
    for (const auto& e : v) {
        if (!e.is_string()) return bad(name, "an array of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Null is a successful reading with no value, which is why an optional sits inside the expected.
// Whole numbers are accepted as well as fractions.
std::expected<std::optional<std::array<float, 2>>, UiError> pair_of_numbers(std::string_view name, const Json& v) {
    if (v.is_null()) return std::optional<std::array<float, 2>>{};
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return bad(name, "null or two numbers");
    return std::optional<std::array<float, 2>>{{v[0].get<float>(), v[1].get<float>()}};
}

// A 32-bit float as a JSON number, null when it is not finite. The shortest form is the number
// of the shortest text that reads back to the float, which the writer prints as that text; where
// that number would not read back to the float through a 64-bit one, the float widened exactly.
Json f32_json(float v, FloatText form) {
    // For 0.1f the shortest form is the number 0.1, while the widened form is 0.10000000149011612.
    if (!std::isfinite(v) || form == FloatText::widened) return engine::f32_value(v);
    // The shortest text of a float is well under 32 characters, which leaves room for the
    // terminator. `to_chars` writes none, and `strtod` needs one.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    *end = '\0';
    const double shortest = std::strtod(text, nullptr);
    // The text was rounded to 64 bits and is now rounded again to 32; the comparison catches the
    // case where this ends on a neighbouring float.
    return static_cast<float>(shortest) == v ? shortest : static_cast<double>(v);
}

// No value becomes null, which `pair_of_numbers` reads back as no value.
Json pair_json(const std::optional<std::array<float, 2>>& p, FloatText form) {
    if (!p) return nullptr;
    return Json::array({f32_json((*p)[0], form), f32_json((*p)[1], form)});
}

// Reads either an object with "ch" and "font" or an array of up to two strings in that order.
// Parts left out stay empty, so ["x"] is the character x in the normal text font. `serialize`
// writes only the object form.
std::expected<dialogs_insert::RecentSymbol, UiError> recent_symbol(const Json& v) {
    dialogs_insert::RecentSymbol s;
    if (v.is_object()) {
        for (const auto& [k, m] : v.items()) {
            if (k != "ch" && k != "font") continue;
            if (!m.is_string()) return bad(k, "a string");
            (k == "ch" ? s.ch : s.font) = m.get<std::string>();
        }
        return s;
    }
    if (v.is_array() && v.size() <= 2) {
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string()) return bad("recentSymbols", "strings");
            (i == 0 ? s.ch : s.font) = v[i].get<std::string>();
        }
        return s;
    }
    return bad("recentSymbols", "symbol objects");
}

}  // namespace

// The default branch also catches values outside the enumeration. Light is the same fallback that
// `read_member` uses for an unknown code.
std::string_view appearance_code(Appearance a) {
    switch (a) {
    case Appearance::dark:
        return "dark";
    case Appearance::system:
        return "system";
    default:
        return "light";
    }
}

// Falls back to system, as `read_member` does for an unknown animation code.
std::string_view animations_code(Animations a) {
    switch (a) {
    case Animations::on:
        return "on";
    case Animations::off:
        return "off";
    default:
        return "system";
    }
}

// The ordered object keeps the order of these assignments. `kNames` in `from_value` lists the same
// order for the array form, so the two must change together.
OrderedJson WindowGeometry::to_json(FloatText floats) const {
    OrderedJson o = OrderedJson::object();
    o["position"] = pair_json(position, floats);
    o["width"] = f32_json(width, floats);
    o["height"] = f32_json(height, floats);
    o["maximized"] = maximized;
    o["monitor"] = pair_json(monitor, floats);
    return o;
}

// Accepts an object or an array. [null, 1200, 800] gives no position, a width of 1200 and a height
// of 800, with the rest at their defaults. Null itself is an error here, so `read_member` handles
// it before calling.
std::expected<WindowGeometry, UiError> WindowGeometry::from_value(const Json& v) {
    static constexpr std::array<std::string_view, 5> kNames = {"position", "width", "height", "maximized", "monitor"};
    WindowGeometry g;
    // Stores one named member in `g`. Both input forms go through it, so they share the same type
    // checks; a name it does not know succeeds without effect.
    auto member = [&](std::string_view name, const Json& m) -> std::expected<void, UiError> {
        if (name == "position" || name == "monitor") {
            (name == "position" ? g.position : g.monitor) = QW_TRY(pair_of_numbers(name, m));
        } else if (name == "width" || name == "height") {
            if (!m.is_number()) return bad(name, "a number");
            (name == "width" ? g.width : g.height) = m.get<float>();
        } else if (name == "maximized") {
            if (!m.is_boolean()) return bad(name, "a boolean");
            g.maximized = m.get<bool>();
        }
        return {};
    };
    if (v.is_object()) {
        for (const auto& [k, m] : v.items()) QW_TRY(member(k, m));
    } else if (v.is_array()) {
        // By position in the written order; elements left out keep their defaults.
        if (v.size() > kNames.size()) return bad("window", "at most five members");
        // The size check above keeps the index inside `kNames`.
        for (size_t i = 0; i < v.size(); ++i) QW_TRY(member(kNames[i], v[i]));
    } else {
        return bad("window", "a window geometry");
    }
    // A width or height left out is 0; the desktop host opens no window of such a size, it keeps
    // its usual one.
    return g;
}

namespace {

// The custom ink pens of a stored value: the elements that read as pens, at most 24.
std::vector<engine::JsonBox> pens_of(const Json& value) {
    // Each pen goes through its JSON text to become a Json value for the box. There is no error
    // result, so the pens are filtered here and do not fail the record.
    std::vector<engine::JsonBox> out;
    for (const auto& pen : engine::cmd::draw::lenient_pens(value))
        out.emplace_back(Json::parse(engine::cmd::draw::custom_pen_json(pen).dump()));
    return out;
}

}  // namespace

namespace detail {

// Reads one member of the record into `s`; unknown names are skipped.
std::expected<void, UiError> read_member(UiState& s, std::string_view name, const Json& v) {
    auto str = [&](std::string& out) -> std::expected<void, UiError> {
        if (!v.is_string()) return bad(name, "a string");
        out = v.get<std::string>();
        return {};
    };
    auto flag = [&](bool& out) -> std::expected<void, UiError> {
        if (!v.is_boolean()) return bad(name, "a boolean");
        out = v.get<bool>();
        return {};
    };
    // The assignment is reached only when the list read in full, so a failed reading leaves the
    // member as it was.
    auto list = [&](std::vector<std::string>& out) -> std::expected<void, UiError> {
        out = QW_TRY(string_list(name, v));
        return {};
    };
    if (name == "tab") return str(s.tab);
    if (name == "backstage") return flag(s.backstage);
    if (name == "backstagePage") return str(s.backstagePage);
    if (name == "ribbonCollapsed") return flag(s.ribbonCollapsed);
    if (name == "recent") return list(s.recent);
    if (name == "recentSymbols") {
        if (!v.is_array()) return bad(name, "an array");
        // Collected apart from the record, so one bad symbol fails the member without leaving half
        // a list in it.
        std::vector<dialogs_insert::RecentSymbol> out;
        for (const auto& e : v) out.push_back(QW_TRY(recent_symbol(e)));
        s.recentSymbols = std::move(out);
        return {};
    }
    if (name == "recentColors") return list(s.recentColors);
    if (name == "theme") {
        if (!v.is_string()) return bad(name, "a string");
        // A code this version does not know is the light appearance.
        s.theme = theme::appearance_from_code(v.get<std::string>()).value_or(Appearance::light);
        return {};
    }
    if (name == "animations") {
        // Only a value of the wrong type is an error; an unknown code becomes the system setting.
        if (!v.is_string()) return bad(name, "a string");
        s.animations = theme::animations_from_code(v.get<std::string>()).value_or(Animations::system);
        return {};
    }
    if (name == "uiScale") {
        // Has no error path: "auto", and anything else that is not a number, means no percentage.
        // Numbers are rounded and then clamped, so 149.6 gives 150, 20 gives 50 and 1000 gives
        // 300. The clamp comes before the cast so that the value fits 16 bits.
        s.uiScale = {};
        if (v.is_number()) {
            const double d = std::round(v.get<double>());
            if (std::isfinite(d)) s.uiScale.percent = static_cast<std::uint16_t>(std::clamp(d, 50.0, 300.0));
        }
        return {};
    }
    if (name == "interfaceSize") {
        // The value is kept as it stands, whatever its type; null clears it.
        if (v.is_null())
            s.interfaceSize.reset();
        else
            s.interfaceSize = engine::JsonBox(v);
        return {};
    }
    if (name == "dark") {
        if (v.is_null())
            s.dark.reset();
        else if (v.is_boolean())
            s.dark = v.get<bool>();
        else
            return bad(name, "a boolean");
        return {};
    }
    if (name == "navTab") return str(s.navTab);
    if (name == "showDiscord") return flag(s.showDiscord);
    if (name == "author") return str(s.author);
    if (name == "window") {
        // Null means that no geometry is remembered, which is what `serialize` writes for an empty
        // `window`.
        if (v.is_null()) {
            s.window.reset();
            return {};
        }
        s.window = QW_TRY(WindowGeometry::from_value(v));
        return {};
    }
    if (name == "language") return str(s.language);
    if (name == "editing") {
        // The preferences report their own error type, so only its message is passed on.
        auto p = engine::session::Prefs::from_value(v);
        if (!p) return std::unexpected(p.error().message());
        s.editing = std::move(*p);
        return {};
    }
    if (name == "readAloudRate") {
        if (!v.is_number()) return bad(name, "a number");
        s.readAloudRate = v.get<float>();
        return {};
    }
    if (name == "readAloudSkipCitations") return flag(s.readAloudSkipCitations);
    if (name == "keytipsEnabled") return flag(s.keytipsEnabled);
    if (name == "darkPage") return flag(s.darkPage);
    if (name == "caretAnimation") return flag(s.caretAnimation);
    if (name == "keyboard") {
        // The key map, like the ribbon layout below, is assigned without an error check, so this
        // member cannot fail the record.
        s.keyboard = engine::KeyMap::from_value(v);
        return {};
    }
    if (name == "ribbon") {
        s.ribbon = engine::RibbonLayout::from_value(v);
        return {};
    }
    if (name == "captionLabels") return list(s.captionLabels);
    if (name == "inkPens") {
        s.inkPens = pens_of(v);
        return {};
    }
    if (name == "initials") return str(s.initials);
    if (name == "optionsPane") return str(s.optionsPane);
    if (name == "recentCount") {
        // The parser stores non-negative whole numbers as unsigned, but a Json value built in code
        // may hold them as signed, so both are accepted. -1 and 12.0 are refused.
        if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
            return bad(name, "a whole number");
        s.recentCount = v.get<uint64_t>();
        return {};
    }
    if (name == "miniToolbar") return flag(s.miniToolbar);
    if (name == "alignmentGuides") return flag(s.alignmentGuides);
    if (name == "startScreen") return flag(s.startScreen);
    if (name == "printBackgrounds") return flag(s.printBackgrounds);
    if (name == "updateFieldsBeforePrint") return flag(s.updateFieldsBeforePrint);
    if (name == "dictionary") return list(s.dictionary);
    return {};  // unknown members are skipped
}

}  // namespace detail

UiState::UiState() = default;

OrderedJson UiState::serialize(FloatText floats) const {
    OrderedJson o = OrderedJson::object();
    o["tab"] = tab;
    o["backstage"] = backstage;
    o["backstagePage"] = backstagePage;
    o["ribbonCollapsed"] = ribbonCollapsed;
    o["recent"] = recent;
    OrderedJson symbols = OrderedJson::array();
    for (const auto& r : recentSymbols) {
        OrderedJson e = OrderedJson::object();
        e["ch"] = r.ch;
        e["font"] = r.font;
        symbols.push_back(std::move(e));
    }
    o["recentSymbols"] = std::move(symbols);
    o["recentColors"] = recentColors;
    o["theme"] = std::string(appearance_code(theme));
    // The member is either a number or the text "auto", which `read_member` takes as no
    // percentage.
    if (uiScale.percent)
        o["uiScale"] = *uiScale.percent;
    else
        o["uiScale"] = "auto";
    o["animations"] = std::string(animations_code(animations));
    o["navTab"] = navTab;
    o["showDiscord"] = showDiscord;
    o["author"] = author;
    o["window"] = window ? window->to_json(floats) : OrderedJson(nullptr);
    o["language"] = language;
    o["editing"] = editing->to_json();
    // `f32_json` returns the name-sorted Json type, which goes through its text to become the
    // ordered type. The key map below is converted in the same way.
    o["readAloudRate"] = OrderedJson::parse(f32_json(readAloudRate, floats).dump());
    o["readAloudSkipCitations"] = readAloudSkipCitations;
    o["keytipsEnabled"] = keytipsEnabled;
    o["darkPage"] = darkPage;
    o["caretAnimation"] = caretAnimation;
    o["keyboard"] = OrderedJson::parse(keyboard->to_json().dump());
    o["ribbon"] = ribbon->to_json();
    o["captionLabels"] = captionLabels;
    OrderedJson pens = OrderedJson::array();
    for (const auto& p : inkPens) {
        // Members in name order; the width is the pen's 32-bit value, widened exactly.
        OrderedJson pen = OrderedJson::parse(p.get().dump());
        if (auto w = pen.find("width"); w != pen.end() && w->is_number()) {
            // This widening applies whatever `floats` asks for, so a pen width of 0.1 is written
            // as 0.10000000149011612 even in the file text. A width that is not finite becomes
            // null.
            const float width = w->get<float>();
            *w = std::isfinite(width) ? OrderedJson(static_cast<double>(width)) : OrderedJson(nullptr);
        }
        pens.push_back(std::move(pen));
    }
    o["inkPens"] = std::move(pens);
    o["initials"] = initials;
    o["optionsPane"] = optionsPane;
    o["recentCount"] = recentCount;
    o["miniToolbar"] = miniToolbar;
    o["alignmentGuides"] = alignmentGuides;
    o["startScreen"] = startScreen;
    o["printBackgrounds"] = printBackgrounds;
    o["updateFieldsBeforePrint"] = updateFieldsBeforePrint;
    o["dictionary"] = dictionary;
    return o;
}

std::string UiState::to_file_text() const { return serialize(FloatText::shortest).dump(2); }

// Starts from the defaults, so members that are absent keep them. The first member that does not
// read ends the reading with its error, and nothing of the record is returned.
std::expected<UiState, UiError> UiState::from_value(const Json& v) {
    if (!v.is_object()) return std::unexpected(std::string("expected an object"));
    UiState s;
    for (const auto& [k, m] : v.items()) QW_TRY(detail::read_member(s, k, m));
    return s;
}

namespace options {

namespace {

// Follows the names down from `root`; an empty path gives `root` itself. The result is null when a
// name is missing or a step or the end is not an object. It points into the tree, so callers look
// it up again after edits.
Json* at_path(Json& root, const std::vector<std::string>& path) {
    Json* at = &root;
    for (const auto& p : path) {
        if (!at->is_object()) return nullptr;
        auto it = at->find(p);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at->is_object() ? at : nullptr;
}

}  // namespace

// Relies on `root` being readable on entry and keeps it so after each member, which is why a
// failed reading can be blamed on the member just laid down. With {"tab": 5, "backstage": true},
// "backstage" is kept, then "tab" fails and goes back to "Home".
void overlay(Json& root, std::vector<std::string>& path, const Json& stored, int depth) {
    if (!stored.is_object()) return;
    for (const auto& [name, value] : stored.items()) {
        Json* at = at_path(root, path);
        if (!at) return;
        auto it = at->find(name);
        // Merging member by member needs an object on both sides. The default `window` is null, so
        // a stored window is laid down whole, and one bad width in it costs the entire geometry.
        // Objects beyond the depth limit are also taken whole.
        if (value.is_object() && it != at->end() && it->is_object() && depth < limits::kStateMergeDepth) {
            path.push_back(name);
            overlay(root, path, value, depth + 1);
            path.pop_back();
            continue;
        }
        // Copied before the assignment overwrites it. It stays empty for a name that was not
        // there, so that undoing removes the name instead of leaving a null.
        std::optional<Json> previous;
        if (it != at->end()) previous = *it;
        (*at)[name] = value;
        // The whole record is read again for each member laid down. For example "dark": 1 fails as
        // no boolean, and since the defaults contain no "dark" it is erased again.
        if (!UiState::from_value(root)) {
            at = at_path(root, path);
            if (previous)
                (*at)[name] = std::move(*previous);
            else
                at->erase(name);
        }
    }
}

UiState lenient(const Json& stored) {
    // The defaults go through their text to become the name-sorted type that `overlay` edits.
    Json merged = Json::parse(UiState{}.serialize().dump());
    if (stored.is_object()) {
        std::vector<std::string> path;
        overlay(merged, path, stored, 0);
    }
    auto s = UiState::from_value(merged);
    // The merged record is expected to read, since failed members were taken back; the plain
    // defaults are the fallback if it does not.
    return s ? std::move(*s) : UiState{};
}

}  // namespace options

std::optional<UiState> UiState::from_json(std::string_view text) {
    // With the last argument false, broken text gives a discarded value instead of an exception.
    // "{}" gives the defaults, while "[]" gives none.
    Json v = Json::parse(text, nullptr, false);
    if (v.is_discarded() || !v.is_object()) return std::nullopt;
    auto ed = v.find("editing");
    // When "measurementUnits" is absent, a text in "units" other than "inches" is copied into it,
    // so {"units": "cm"} also sets "measurementUnits" to "cm". A "measurementUnits" already
    // present is left alone. This has to happen before `lenient`, which checks the copied value
    // like any other member.
    if (ed != v.end() && ed->is_object() && !ed->contains("measurementUnits")) {
        auto units = ed->find("units");
        if (units != ed->end() && units->is_string() && units->get<std::string>() != "inches")
            (*ed)["measurementUnits"] = *units;
    }
    return options::lenient(v);
}

}  // namespace quirewell::interface

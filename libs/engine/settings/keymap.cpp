/*
 * Parses key chords into one canonical text and resolves them to commands, with the user's changes
 * laid over the default shortcuts. Chords pass through normalize before they are looked up or
 * stored, so plain string comparison is enough afterwards. KeyMap keeps two containers that work
 * together: assigned binds a chord to a command id, and removed switches a default off. resolve
 * consults them in that order before the defaults, and assign, remove and keys_for build on its
 * answer.
 */
#include "engine/settings/keymap.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/command.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine {
namespace keymap {
namespace {

constexpr std::array<std::string_view, 15> kNamedKeys = {"Left",      "Right",  "Up",       "Down",  "Home",
                                                         "End",       "PageUp", "PageDown", "Enter", "Tab",
                                                         "Backspace", "Delete", "Escape",   "Space", "Insert"};

// Gives one spelling per key: a single character in upper case, a name as spelled in kNamedKeys,
// or F1 to F24.
std::optional<std::string> read_key(std::string_view key) {
    if (key.empty()) return std::nullopt;
    auto first = base::utf8::decode(key, 0);
    if (first.len == key.size()) {
        char32_t cp = first.cp;
        // White space and control characters can't be seen in a chord text; the space bar is
        // written as Space.
        if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F) || base::is_white_space(cp)) return std::nullopt;
        return unicode::to_upper(key);
    }
    if (key.size() < 16) {
        for (auto name : kNamedKeys)
            if (base::ascii_iequal(key, name)) return std::string(name);
    }
    if (key[0] == 'F' || key[0] == 'f') {
        std::string_view digits = key.substr(1);
        if (digits.empty()) return std::nullopt;
        unsigned value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            // The cap at 1000 keeps long digit runs from overflowing and still lies outside 1 to
            // 24. F99999 goes 9, 99, 999, 1000, 1000 and is refused; F007 gives 7 and comes out as
            // F7.
            value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 1000u);
        }
        if (value >= 1 && value <= 24) return "F" + std::to_string(value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> normalize(std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    // Bytes that are not UTF-8 make no chord: kept in the key map, they would stop the settings
    // file from being written (its JSON holds only UTF-8 text).
    if (t.empty() || t.size() > 48 || !base::utf8::valid(t)) return std::nullopt;
    std::string_view key, mods;
    // A plus sign after the last separator is the key itself: Mod++ gives the key + and the
    // modifiers Mod.
    if (t.size() > 1 && t.ends_with("++")) {
        key = "+";
        mods = t.substr(0, t.size() - 2);
    } else if (auto plus = t.rfind('+'); plus != std::string_view::npos) {
        key = t.substr(plus + 1);
        mods = t.substr(0, plus);
    } else {
        key = t;
    }
    bool mod = false, ctrl = false, alt = false, shift = false;
    while (!mods.empty()) {
        auto plus = mods.find('+');
        std::string_view piece = mods.substr(0, plus);
        mods = plus == std::string_view::npos ? std::string_view{} : mods.substr(plus + 1);
        // An empty piece comes from a doubled separator, as in Mod++Shift+K, and is passed over.
        if (piece.empty()) continue;
        std::string lower = base::ascii_lower(piece);
        if (lower == "mod")
            mod = true;
        else if (lower == "ctrl")
            ctrl = true;
        else if (lower == "alt")
            alt = true;
        else if (lower == "shift")
            shift = true;
        else
            return std::nullopt;
    }
    auto k = read_key(key);
    if (!k) return std::nullopt;
    // Building from flags drops repeated modifiers and fixes their order: shift+mod+Shift+k
    // becomes Mod+Shift+K.
    std::string out;
    if (mod) out += "Mod+";
    if (ctrl) out += "Ctrl+";
    if (alt) out += "Alt+";
    if (shift) out += "Shift+";
    out += *k;
    return out;
}

namespace detail {

// The default chords of a shortcut text, split at " / "; pieces that are no chord are skipped.
std::vector<std::string> default_chords(std::string_view shortcut) {
    std::vector<std::string> out;
    while (!shortcut.empty()) {
        // Without a separator sep is npos and substr takes the rest, so "Mod+Y / F4" yields F4 in
        // the last round.
        auto sep = shortcut.find(" / ");
        if (auto c = normalize(shortcut.substr(0, sep))) out.push_back(std::move(*c));
        if (sep == std::string_view::npos) break;
        shortcut = shortcut.substr(sep + 3);
    }
    return out;
}

}  // namespace detail

const CommandSpec* builtin(const Registry& registry, std::string_view chord) {
    for (const auto& rec : registry.records()) {
        if (rec.shortcut.empty()) continue;
        for (const auto& c : detail::default_chords(rec.shortcut))
            if (c == chord) return &rec;
    }
    return nullptr;
}

}  // namespace keymap

KeyMap KeyMap::from_value(const Json& value) {
    KeyMap km;
    if (!value.is_object()) return km;
    if (auto it = value.find("assigned"); it != value.end() && it->is_object()) {
        // seen counts skipped entries too, so a huge list ends after 2000 steps whatever it holds.
        std::size_t seen = 0;
        for (auto m = it->begin(); m != it->end() && seen < 2000; ++m, ++seen) {
            auto chord = keymap::normalize(m.key());
            if (!chord || !m->is_string()) continue;
            const auto& id = m->get_ref<const std::string&>();
            if (id.empty() || id.size() > 128) continue;
            // Two spellings of one chord fall on the same entry, and the later one in iteration
            // order wins. Whether the id names a command is left to retain_known.
            km.assigned[*chord] = id;
        }
    }
    if (auto it = value.find("removed"); it != value.end() && it->is_array()) {
        std::size_t seen = 0;
        for (const auto& e : *it) {
            if (seen++ >= 2000) break;
            if (!e.is_string()) continue;
            if (auto chord = keymap::normalize(e.get_ref<const std::string&>())) km.removed.insert(*chord);
        }
    }
    return km;
}

Json KeyMap::to_json() const {
    Json assigned_json = Json::object();
    for (const auto& [chord, id] : assigned) assigned_json[chord] = id;
    Json removed_json = Json::array();
    for (const auto& chord : removed) removed_json.push_back(chord);
    return Json{{"assigned", std::move(assigned_json)}, {"removed", std::move(removed_json)}};
}

void KeyMap::retain_known(const Registry& registry) {
    std::erase_if(assigned, [&](const auto& kv) { return registry.get(kv.second) == nullptr; });
    std::erase_if(removed, [&](const std::string& chord) { return keymap::builtin(registry, chord) == nullptr; });
}

void KeyMap::reset() {
    assigned.clear();
    removed.clear();
}

const CommandSpec* KeyMap::resolve(const Registry& registry, std::string_view chord) const {
    auto c = keymap::normalize(chord);
    if (!c) return nullptr;
    // An assignment is looked up before removed, so it works on a chord whose default is switched
    // off. When its command is not in the registry, the lookup falls through to the default,
    // unless that is removed.
    if (auto it = assigned.find(*c); it != assigned.end()) {
        if (const CommandSpec* rec = registry.get(it->second)) return rec;
    }
    if (removed.contains(*c)) return nullptr;
    return keymap::builtin(registry, *c);
}

std::vector<std::string> KeyMap::keys_for(const Registry& registry, std::string_view id) const {
    std::vector<std::string> out;
    auto has = [&](const std::string& c) { return std::find(out.begin(), out.end(), c) != out.end(); };
    if (const CommandSpec* rec = registry.get(id)) {
        for (auto& c : keymap::detail::default_chords(rec->shortcut)) {
            if (has(c)) continue;
            // An untouched map cannot override a default, so the lookup through resolve is
            // skipped.
            if (!assigned.empty() || !removed.empty()) {
                const CommandSpec* r = resolve(registry, c);
                if (!r || r->id != id) continue;
            }
            out.push_back(std::move(c));
        }
    }
    // Defaults come first, then assigned chords in sorted order; has keeps a chord from being
    // listed twice.
    for (const auto& [chord, cmd] : assigned)
        if (cmd == id && !has(chord)) out.push_back(chord);
    return out;
}

std::expected<std::optional<std::string>, CmdError> KeyMap::assign(const Registry& registry, std::string_view id,
                                                                   std::string_view chord) {
    if (!registry.get(id)) return std::unexpected(CmdError::bad_params("unknown command `" + std::string(id) + "`"));
    auto c = keymap::normalize(chord);
    if (!c)
        return std::unexpected(
            CmdError::bad_params("`" + std::string(chord) + "` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)"));
    // Read before the map changes, since afterwards resolve would answer with the new command.
    std::optional<std::string> previous;
    if (const CommandSpec* before = resolve(registry, *c); before && before->id != id)
        previous = std::string(before->id);
    const CommandSpec* def = keymap::builtin(registry, *c);
    // Giving a command its own default back needs no entry: clearing both containers lets resolve
    // reach the default. Otherwise another command's default on this chord is switched off as
    // well, so it stays off even if the assigned id is later unknown.
    if (def && def->id == id) {
        assigned.erase(*c);
        removed.erase(*c);
    } else {
        assigned[*c] = std::string(id);
        if (def) removed.insert(*c);
    }
    return previous;
}

std::expected<bool, CmdError> KeyMap::remove(const Registry& registry, std::string_view id, std::string_view chord) {
    auto c = keymap::normalize(chord);
    if (!c) return std::unexpected(CmdError::bad_params("`" + std::string(chord) + "` isn't a key"));
    const CommandSpec* r = resolve(registry, *c);
    if (!r || r->id != id) return false;
    // The erase does nothing when the binding came from a default. Marking the default as removed
    // keeps the chord from falling back to it, also when that default belongs to another command
    // than the one unbound.
    assigned.erase(*c);
    if (keymap::builtin(registry, *c)) removed.insert(*c);
    return true;
}

}  // namespace quirewell::engine

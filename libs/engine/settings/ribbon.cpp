/*
 * Keeps a user's ribbon arrangement as a small set of differences from the built-in one, reads it
 * leniently from JSON and writes it back. Empty tabs and an unset qat both stand for the defaults,
 * so readers go through effective_tabs and effective_qat rather than the raw members. A tab edit
 * copies the effective list, changes the copy and hands it to store, which normalizes it; a
 * refusal on the way returns before store and leaves the layout as it was. Quick Access Toolbar
 * edits follow the same copy-then-assign path but need no normalizing.
 */
#include "engine/settings/ribbon.hpp"
#include "engine/settings/ribbon_internal.hpp"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/command.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine {
namespace ribbon {

// The limit of 64 counts code points that are kept, so control characters (up to U+001F and U+007F
// to U+009F) are dropped without using it up. A name with nothing left gives nullopt, which
// callers treat as no name at all.
std::optional<std::string> clean_name(std::string_view name) {
    std::string_view t = base::trim_white_space(name);
    std::string kept;
    std::size_t count = 0;
    for (std::size_t i = 0; i < t.size() && count < 64;) {
        auto d = base::utf8::decode(t, i);
        // Advancing before the control-character test lets the continue below move on instead of
        // decoding the same bytes again.
        i += d.len;
        if (d.cp <= 0x1F || (d.cp >= 0x7F && d.cp <= 0x9F)) continue;
        base::utf8::append(kept, d.cp);
        ++count;
    }
    // The second trim is needed because dropping a control character or cutting at 64 can leave
    // white space at an end: "\x01 Tools" passes the first trim whole and becomes " Tools" in the
    // loop.
    std::string out(base::trim_white_space(kept));
    if (out.empty()) return std::nullopt;
    return out;
}

// Used for clashes between names, so "Tools" and "tools" can't coexist. Lookups by name use exact
// comparison instead.
bool same(std::string_view a, std::string_view b) { return unicode::to_lower(a) == unicode::to_lower(b); }

// Starts at 1 because the first built-in name never gets an entry in the list. It is still
// reserved, as is_reserved goes through the whole array.
std::vector<TabEntry> default_tabs() {
    std::vector<TabEntry> out;
    for (std::size_t i = 1; i < kBuiltinTabs.size(); ++i)
        out.push_back(TabEntry{std::string(kBuiltinTabs[i]), false, false, {}});
    return out;
}

}  // namespace ribbon

namespace {

// Exact match, so a stored built-in entry whose name differs only in case doesn't count as that
// built-in tab and normalize drops it.
bool is_builtin_entry_name(std::string_view name) {
    for (std::size_t i = 1; i < ribbon::kBuiltinTabs.size(); ++i)
        if (ribbon::kBuiltinTabs[i] == name) return true;
    return false;
}

// Names a custom tab may not take, whatever their case: the built-in ones, including the first,
// and the contextual ones.
bool is_reserved(std::string_view name) {
    for (auto n : ribbon::kBuiltinTabs)
        if (ribbon::same(n, name)) return true;
    for (auto n : ribbon::kContextualTabs)
        if (ribbon::same(n, name)) return true;
    return false;
}

// The length limit is in bytes, not characters.
bool valid_id(const Json& v) {
    return v.is_string() && !v.get_ref<const std::string&>().empty() && v.get_ref<const std::string&>().size() <= 128;
}

// The limit counts the elements looked at, not the ids kept, which bounds the work on a long
// array. With a limit of 3, [7, "a", "a", "b"] gives just "a": the number is skipped, the repeat
// is dropped and "b" is never reached.
std::vector<std::string> read_ids(const Json& arr, std::size_t limit) {
    std::vector<std::string> out;
    std::size_t seen = 0;
    for (const auto& e : arr) {
        if (seen++ >= limit) break;
        if (!valid_id(e)) continue;
        const auto& id = e.get_ref<const std::string&>();
        if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    }
    return out;
}

// Also serves as the check that the element is an object: once it has returned a name, from_value
// can call find on that element.
std::optional<std::string> name_of(const Json& obj) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find("name");
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return ribbon::clean_name(it->get_ref<const std::string&>());
}

// A missing member and one of another type both read as false; a number such as 1 is not taken as
// true.
bool flag(const Json& obj, const char* name) {
    auto it = obj.find(name);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

// The pointer goes into the vector passed in, so it is valid only until that vector is inserted
// into, erased from or destroyed. Null means no tab has exactly this name.
TabEntry* find_tab(std::vector<TabEntry>& tabs, std::string_view name) {
    for (auto& t : tabs)
        if (t.name == name) return &t;
    return nullptr;
}

CustomGroup* find_group(TabEntry& tab, std::string_view name) {
    for (auto& g : tab.groups)
        if (g.name == name) return &g;
    return nullptr;
}

std::string bt(std::string_view s) { return "`" + std::string(s) + "`"; }
std::string no_tab(std::string_view tab) { return "no tab " + bt(tab); }
std::string no_group(std::string_view tab, std::string_view group) {
    return "tab " + bt(tab) + " has no custom group " + bt(group);
}
std::string doesnt_have(std::string_view group, std::string_view cmd) { return bt(group) + " doesn't have " + bt(cmd); }
// The unexpected value converts to whichever expected type the calling method returns, so one
// helper serves them all.
std::unexpected<CmdError> refuse(std::string text) { return std::unexpected(CmdError::bad_params(std::move(text))); }

// base, or base + " " + n for the first n from 2 that clashes with no name of the set.
template <class Clash>
std::string unique_name(const std::string& base, Clash clashes) {
    // An unused base stays as it is; numbering starts at 2, so with "New Tab" and "New Tab 2"
    // taken the result is "New Tab 3".
    if (!clashes(base)) return base;
    for (int n = 2; n <= 999; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!clashes(candidate)) return candidate;
    }
    return base + " 999";
}

}  // namespace

// Never reports an error: a value that isn't an object gives the default layout, and entries that
// can't be used are skipped one by one while the rest are kept.
RibbonLayout RibbonLayout::from_value(const Json& value) {
    RibbonLayout layout;
    if (!value.is_object()) return layout;
    if (auto it = value.find("tabs"); it != value.end() && it->is_array()) {
        std::size_t seen = 0;
        for (const auto& el : *it) {
            // Skipped elements count towards the limit too, as in read_ids.
            if (seen++ >= ribbon::kMaxTabs) break;
            auto name = name_of(el);
            if (!name) continue;
            TabEntry tab{*name, flag(el, "custom"), flag(el, "hidden"), {}};
            if (auto g = el.find("groups"); g != el.end() && g->is_array()) {
                std::size_t gseen = 0;
                for (const auto& gel : *g) {
                    if (gseen++ >= ribbon::kMaxGroups) break;
                    auto gname = name_of(gel);
                    if (!gname) continue;
                    // Group names need to be unique only within their tab. The first of two
                    // clashing groups wins, and the later one's commands are not merged into it.
                    bool taken = std::any_of(tab.groups.begin(), tab.groups.end(),
                                             [&](const CustomGroup& x) { return ribbon::same(x.name, *gname); });
                    if (taken) continue;
                    CustomGroup group{*gname, {}};
                    if (auto c = gel.find("commands"); c != gel.end() && c->is_array())
                        group.commands = read_ids(*c, ribbon::kMaxCommands);
                    tab.groups.push_back(std::move(group));
                }
            }
            layout.tabs.push_back(std::move(tab));
        }
    }
    // An empty array still sets qat, which means a toolbar with nothing on it, whereas a missing
    // member leaves it unset and so means the default toolbar.
    if (auto it = value.find("qat"); it != value.end() && it->is_array()) layout.qat = read_ids(*it, ribbon::kMaxQat);
    // Has to follow the reading, since the names taken from the JSON haven't yet been checked
    // against the built-in, contextual and duplicate ones.
    layout.normalize();
    return layout;
}

// Writes only what differs from the defaults: false flags, empty group lists and default tabs are
// left out, and from_value reads their absence back as the same state.
nlohmann::ordered_json RibbonLayout::to_json() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!tabs.empty()) {
        auto arr = nlohmann::ordered_json::array();
        for (const auto& t : tabs) {
            nlohmann::ordered_json e = nlohmann::ordered_json::object();
            e["name"] = t.name;
            if (t.custom) e["custom"] = true;
            if (t.hidden) e["hidden"] = true;
            if (!t.groups.empty()) {
                auto groups = nlohmann::ordered_json::array();
                for (const auto& g : t.groups) {
                    nlohmann::ordered_json ge = nlohmann::ordered_json::object();
                    ge["name"] = g.name;
                    ge["commands"] = g.commands;
                    groups.push_back(std::move(ge));
                }
                e["groups"] = std::move(groups);
            }
            arr.push_back(std::move(e));
        }
        out["tabs"] = std::move(arr);
    }
    // Tests whether qat is set, not whether it has items, so a deliberately emptied toolbar is
    // written as [] and survives a round trip.
    if (qat) out["qat"] = *qat;
    return out;
}

// Afterwards tabs is either empty, meaning the default, or holds every built-in entry exactly
// once, with custom tabs anywhere among them and no two names equal when case is ignored.
void RibbonLayout::normalize() {
    if (tabs.empty()) return;
    std::vector<TabEntry> kept;
    for (auto& t : tabs) {
        if (t.custom) {
            if (is_reserved(t.name)) continue;
        } else if (!is_builtin_entry_name(t.name)) {
            continue;
        }
        // The first entry with a name wins, keeping its position, flags and groups.
        std::string lower = unicode::to_lower(t.name);
        bool dup = std::any_of(kept.begin(), kept.end(),
                               [&](const TabEntry& k) { return unicode::to_lower(k.name) == lower; });
        if (dup) continue;
        kept.push_back(std::move(t));
    }
    auto builtin_at = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (!kept[i].custom && kept[i].name == name) return i;
        return std::nullopt;
    };
    // Puts back built-in tabs the list lacks. Going upwards means that by the time b is reached
    // its predecessor is present, stored or just inserted, so b lands right after it wherever the
    // user moved it. If the built-ins are A, B, C and kept is [C, X, A], B goes in at index 3,
    // giving [C, X, A, B]. The first one has no predecessor and goes to the front.
    for (std::size_t b = 1; b < ribbon::kBuiltinTabs.size(); ++b) {
        if (builtin_at(ribbon::kBuiltinTabs[b])) continue;
        std::size_t at = 0;
        // Stopping at 1 skips the name without an entry and keeps the unsigned counter from
        // wrapping below zero.
        for (std::size_t prev = b - 1; prev >= 1; --prev) {
            if (auto i = builtin_at(ribbon::kBuiltinTabs[prev])) {
                at = *i + 1;
                break;
            }
        }
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at),
                    TabEntry{std::string(ribbon::kBuiltinTabs[b]), false, false, {}});
    }
    // Edits that cancel out, such as hiding a tab and showing it again, bring the layout back to
    // the empty form, so to_json writes no tabs.
    if (kept == ribbon::default_tabs()) kept.clear();
    tabs = std::move(kept);
}

std::vector<TabEntry> RibbonLayout::effective_tabs() const { return tabs.empty() ? ribbon::default_tabs() : tabs; }

std::vector<std::string> RibbonLayout::effective_qat() const {
    if (qat) return *qat;
    return {ribbon::kDefaultQat.begin(), ribbon::kDefaultQat.end()};
}

// Drops ids the registry doesn't know. Groups left without commands stay, and a toolbar that loses
// all its items stays set but empty instead of falling back to the default.
void RibbonLayout::retain_known(const Registry& registry) {
    auto unknown = [&](const std::string& id) { return registry.get(id) == nullptr; };
    for (auto& t : tabs)
        for (auto& g : t.groups) std::erase_if(g.commands, unknown);
    if (qat) std::erase_if(*qat, unknown);
}

// Takes the list by value and moves it in, so pointers and references the caller holds into its
// working copy must not be used after this call.
void RibbonLayout::store(std::vector<TabEntry> working) {
    tabs = std::move(working);
    normalize();
}

std::expected<void, CmdError> RibbonLayout::set_hidden(std::string_view tab, bool hidden) {
    auto working = effective_tabs();
    TabEntry* t = find_tab(working, tab);
    if (!t) return refuse(no_tab(tab));
    t->hidden = hidden;
    store(std::move(working));
    return {};
}

// Returns the name actually given, which may differ from the one asked for: a clash adds a number
// instead of being refused.
std::expected<std::string, CmdError> RibbonLayout::new_tab(std::optional<std::string_view> name,
                                                           std::optional<std::string_view> after) {
    std::string base = "New Tab";
    if (name) {
        auto clean = ribbon::clean_name(*name);
        if (!clean) return refuse("a tab needs a name");
        base = *clean;
    }
    auto working = effective_tabs();
    if (working.size() >= ribbon::kMaxTabs) return refuse("too many tabs");
    std::string chosen = unique_name(base, [&](const std::string& n) {
        // A reserved name must be avoided here because normalize would drop a custom tab bearing
        // it, and the returned name would then match no tab.
        if (is_reserved(n)) return true;
        return std::any_of(working.begin(), working.end(), [&](const TabEntry& t) { return ribbon::same(t.name, n); });
    });
    std::size_t at = working.size();
    if (after) {
        auto it = std::find_if(working.begin(), working.end(), [&](const TabEntry& t) { return t.name == *after; });
        // An unknown neighbour is refused here, unlike in add and qat_add, where it just means the
        // end of the list.
        if (it == working.end()) return refuse(no_tab(*after));
        at = static_cast<std::size_t>(it - working.begin()) + 1;
    }
    working.insert(working.begin() + static_cast<std::ptrdiff_t>(at),
                   TabEntry{chosen, true, false, {CustomGroup{"New Group", {}}}});
    store(std::move(working));
    return chosen;
}

// Works on built-in tabs as well as custom ones. The name is made unique among this tab's groups
// only, so two tabs may each have a "New Group".
std::expected<std::string, CmdError> RibbonLayout::new_group(std::string_view tab,
                                                             std::optional<std::string_view> name) {
    std::string base = "New Group";
    if (name) {
        auto clean = ribbon::clean_name(*name);
        if (!clean) return refuse("a group needs a name");
        base = *clean;
    }
    auto working = effective_tabs();
    TabEntry* t = find_tab(working, tab);
    if (!t) return refuse(no_tab(tab));
    if (t->groups.size() >= ribbon::kMaxGroups) return refuse("too many groups on this tab");
    std::string chosen = unique_name(base, [&](const std::string& n) {
        return std::any_of(t->groups.begin(), t->groups.end(),
                           [&](const CustomGroup& g) { return ribbon::same(g.name, n); });
    });
    t->groups.push_back(CustomGroup{chosen, {}});
    store(std::move(working));
    return chosen;
}

// True when the command was inserted, false when the group already had it; in that case its
// position stays the same even if after is given.
std::expected<bool, CmdError> RibbonLayout::add(const Registry& registry, std::string_view tab, std::string_view group,
                                                std::string_view command, std::optional<std::string_view> after) {
    if (!registry.get(command)) return refuse("unknown command " + bt(command));
    auto working = effective_tabs();
    TabEntry* t = find_tab(working, tab);
    if (!t) return refuse(no_tab(tab));
    CustomGroup* g = find_group(*t, group);
    if (!g) return refuse(no_group(tab, group));
    auto& cmds = g->commands;
    if (std::find(cmds.begin(), cmds.end(), command) != cmds.end()) return false;
    if (cmds.size() >= ribbon::kMaxCommands) return refuse("too many commands in this group");
    auto at = cmds.end();
    if (after) {
        auto it = std::find(cmds.begin(), cmds.end(), *after);
        if (it != cmds.end()) at = it + 1;
    }
    cmds.insert(at, std::string(command));
    store(std::move(working));
    return true;
}

// Removes the innermost thing named: the tab, the group or the command. Without a group the
// command argument isn't looked at.
std::expected<void, CmdError> RibbonLayout::remove(std::string_view tab, std::optional<std::string_view> group,
                                                   std::optional<std::string_view> command) {
    auto working = effective_tabs();
    TabEntry* t = find_tab(working, tab);
    if (!t) return refuse(no_tab(tab));
    if (!group) {
        // Erasing a built-in tab would have no lasting effect, since normalize puts missing ones
        // back.
        if (!t->custom) return refuse(bt(tab) + " is a built-in tab: hide it instead");
        // The vector is contiguous, so subtracting its data pointer from the entry's address gives
        // the index.
        working.erase(working.begin() + (t - working.data()));
    } else {
        CustomGroup* g = find_group(*t, *group);
        if (!g) return refuse(no_group(tab, *group));
        if (!command) {
            t->groups.erase(t->groups.begin() + (g - t->groups.data()));
        } else {
            auto it = std::find(g->commands.begin(), g->commands.end(), *command);
            if (it == g->commands.end()) return refuse(doesnt_have(*group, *command));
            g->commands.erase(it);
        }
    }
    store(std::move(working));
    return {};
}

// Unlike new_tab and new_group, a clash is refused rather than numbered.
std::expected<std::string, CmdError> RibbonLayout::rename(std::string_view tab, std::optional<std::string_view> group,
                                                          std::string_view new_name) {
    auto clean = ribbon::clean_name(new_name);
    if (!clean) return refuse("the new name is empty");
    auto working = effective_tabs();
    TabEntry* t = find_tab(working, tab);
    if (!t) return refuse(no_tab(tab));
    if (group) {
        CustomGroup* g = find_group(*t, *group);
        if (!g) return refuse(no_group(tab, *group));
        for (const auto& other : t->groups)
            if (&other != g && ribbon::same(other.name, *clean))
                return refuse(bt(tab) + " already has a group named " + bt(*clean));
        g->name = *clean;
    } else {
        if (!t->custom) return refuse(bt(tab) + " is a built-in tab and keeps its name");
        bool taken = is_reserved(*clean);
        for (const auto& other : working)
            if (&other != t && ribbon::same(other.name, *clean)) taken = true;
        if (taken) return refuse("there is already a tab named " + bt(*clean));
        t->name = *clean;
    }
    store(std::move(working));
    return *clean;
}

// Like remove, acts on the innermost thing named. A tab's index is its place in the full list,
// hidden tabs included.
std::expected<void, CmdError> RibbonLayout::move_by(std::string_view tab, std::optional<std::string_view> group,
                                                    std::optional<std::string_view> command, int64_t step) {
    auto working = effective_tabs();
    TabEntry* t = find_tab(working, tab);
    if (!t) return refuse(no_tab(tab));
    if (!group) {
        ribbon::shift(working, static_cast<std::size_t>(t - working.data()), step);
    } else {
        CustomGroup* g = find_group(*t, *group);
        if (!g) return refuse(no_group(tab, *group));
        if (!command) {
            ribbon::shift(t->groups, static_cast<std::size_t>(g - t->groups.data()), step);
        } else {
            auto it = std::find(g->commands.begin(), g->commands.end(), *command);
            if (it == g->commands.end()) return refuse(doesnt_have(*group, *command));
            ribbon::shift(g->commands, static_cast<std::size_t>(it - g->commands.begin()), step);
        }
    }
    store(std::move(working));
    return {};
}

// The first successful change turns the default toolbar into an explicit list. After that qat
// stays set, even if later edits make it equal to the default again.
std::expected<bool, CmdError> RibbonLayout::qat_add(const Registry& registry, std::string_view command,
                                                    std::optional<std::string_view> after) {
    if (!registry.get(command)) return refuse("unknown command " + bt(command));
    auto list = effective_qat();
    if (std::find(list.begin(), list.end(), command) != list.end()) return false;
    if (list.size() >= ribbon::kMaxQat) return refuse("the Quick Access Toolbar is full");
    auto at = list.end();
    if (after) {
        auto it = std::find(list.begin(), list.end(), *after);
        if (it != list.end()) at = it + 1;
    }
    list.insert(at, std::string(command));
    qat = std::move(list);
    return true;
}

// False means the command wasn't on the toolbar, and qat is then left alone, so an unset one stays
// unset.
bool RibbonLayout::qat_remove(std::string_view command) {
    auto list = effective_qat();
    auto it = std::find(list.begin(), list.end(), command);
    if (it == list.end()) return false;
    list.erase(it);
    qat = std::move(list);
    return true;
}

std::expected<void, CmdError> RibbonLayout::qat_move(std::string_view command, int64_t step) {
    auto list = effective_qat();
    auto it = std::find(list.begin(), list.end(), command);
    if (it == list.end()) return refuse(bt(command) + " isn't on the Quick Access Toolbar");
    ribbon::shift(list, static_cast<std::size_t>(it - list.begin()), step);
    qat = std::move(list);
    return {};
}

}  // namespace quirewell::engine

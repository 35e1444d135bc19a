#pragma once
// The user's ribbon and Quick Access Toolbar arrangement.
//
// An untouched layout stores nothing and stands for the built-in arrangement; readers ask for
// the effective lists (`effective_tabs`, `effective_qat`) rather than the stored members.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"
#include "engine/forward.hpp"

namespace quirewell::engine {

struct CustomGroup {
    std::string name;
    std::vector<std::string> commands;
    friend bool operator==(const CustomGroup&, const CustomGroup&) = default;
};

struct TabEntry {
    std::string name;
    bool custom = false;
    bool hidden = false;
    std::vector<CustomGroup> groups;
    friend bool operator==(const TabEntry&, const TabEntry&) = default;
};

namespace ribbon {

// Trimmed, control characters dropped, at most 64 characters, trimmed again; none when empty.
std::optional<std::string> clean_name(std::string_view name);
// Equal after full Unicode lower-casing of both.
bool same(std::string_view a, std::string_view b);
// One entry per built-in tab after "File": twelve entries.
std::vector<TabEntry> default_tabs();

// Moves the item at i to clamp(i + step, 0, n - 1), shifting those between; nothing when i is
// outside the list.
template <class T>
void shift(std::vector<T>& list, std::size_t i, int64_t step) {
    if (i >= list.size()) return;
    int64_t last = static_cast<int64_t>(list.size()) - 1;
    int64_t from = static_cast<int64_t>(i);
    int64_t to;
    if (__builtin_add_overflow(from, step, &to)) to = step < 0 ? INT64_MIN : INT64_MAX;
    if (to < 0) to = 0;
    if (to > last) to = last;
    T item = std::move(list[i]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(item));
}

}  // namespace ribbon

struct RibbonLayout {
    std::vector<TabEntry> tabs;                   // empty: the default tab list
    std::optional<std::vector<std::string>> qat;  // unset: the default toolbar

    static RibbonLayout from_value(const Json& value);
    // The settings form: "tabs" only when stored, "qat" only when set; members in this order.
    nlohmann::ordered_json to_json() const;
    void normalize();
    // `tabs()` and `qat()`: a record cannot hold a data member and an operation of one name, and
    // the stored lists keep theirs.
    std::vector<TabEntry> effective_tabs() const;
    std::vector<std::string> effective_qat() const;
    void retain_known(const Registry& registry);

    // Editing operations; a refusal changes nothing and returns a bad-parameters error with its message.
    std::expected<void, CmdError> set_hidden(std::string_view tab, bool hidden);
    std::expected<std::string, CmdError> new_tab(std::optional<std::string_view> name,
                                                 std::optional<std::string_view> after);
    std::expected<std::string, CmdError> new_group(std::string_view tab, std::optional<std::string_view> name);
    std::expected<bool, CmdError> add(const Registry& registry, std::string_view tab, std::string_view group,
                                      std::string_view command, std::optional<std::string_view> after);
    std::expected<void, CmdError> remove(std::string_view tab, std::optional<std::string_view> group,
                                         std::optional<std::string_view> command);
    std::expected<std::string, CmdError> rename(std::string_view tab, std::optional<std::string_view> group,
                                                std::string_view new_name);
    std::expected<void, CmdError> move_by(std::string_view tab, std::optional<std::string_view> group,
                                          std::optional<std::string_view> command, int64_t step);
    std::expected<bool, CmdError> qat_add(const Registry& registry, std::string_view command,
                                          std::optional<std::string_view> after);
    bool qat_remove(std::string_view command);
    std::expected<void, CmdError> qat_move(std::string_view command, int64_t step);

    friend bool operator==(const RibbonLayout&, const RibbonLayout&) = default;

private:
    void store(std::vector<TabEntry> working);
};

}  // namespace quirewell::engine

#pragma once
// The fixed names and limits of the ribbon arrangement and the move step its editing shares.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quirewell::engine::ribbon {

// The built-in tabs in ribbon order; "File" opens the File view and is never a tab entry.
inline constexpr std::array<std::string_view, 13> kBuiltinTabs = {
    "File",     "Home",   "Insert", "Draw",      "Design", "Layout", "References",
    "Mailings", "Review", "View",   "Developer", "Zotero", "Help"};
// Contextual tabs, whose names no user tab may take either.
inline constexpr std::array<std::string_view, 7> kContextualTabs = {
    "Table Design", "Table Layout", "Picture Format", "Shape Format", "Equation", "Chart Design", "SmartArt Design"};
inline constexpr std::array<std::string_view, 3> kDefaultQat = {"file.save", "edit.undo", "edit.redo"};

inline constexpr std::size_t kMaxTabs = 64;
inline constexpr std::size_t kMaxGroups = 64;
inline constexpr std::size_t kMaxCommands = 200;
inline constexpr std::size_t kMaxQat = 200;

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

}  // namespace quirewell::engine::ribbon

#pragma once
// Values kept between frames by id for the toolkit context in force, beside the toolkit's own
// per-id state (which holds only numbers and pointers). The key tips publish their state here
// for the controls that draw badges. A value is kept under its id and its own type: values of
// two types under one id stand side by side, and a look-up with another type finds nothing.
// Reading gives a copy; a change is made on the copy and stored back whole.
#include <any>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include <imgui.h>

namespace quirewell::interface::memory {

// The id of a fixed key, and of a key combined with a name.
ImGuiID id(std::string_view key);
ImGuiID id(std::string_view key, std::string_view with);
// The id of a key combined with a name and a number.
ImGuiID id(std::string_view key, std::string_view with, uint64_t index);

// Forgets everything kept for the current context (before the context goes).
void forget();

// What the typed steps below are made of, by the type's index; not for use elsewhere.
namespace detail {
// The value of type `type` under `id`, or null.
std::any* find_any(ImGuiID id, std::type_index type);
// Keeps `value` under `id` and the type it holds, replacing only a value of that type.
void set_any(ImGuiID id, std::any value);
// Forgets the value of type `type` under `id`; values of other types under it stay.
void remove_any(ImGuiID id, std::type_index type);
// How many values of type `type` are kept for the current context, and forgetting them all.
std::size_t count_any(std::type_index type);
void remove_all_any(std::type_index type);
}  // namespace detail

// A copy of the value under `id` when one of type T is kept there.
template <class T>
std::optional<T> get(ImGuiID id) {
    const std::any* a = detail::find_any(id, std::type_index(typeid(T)));
    if (!a) return std::nullopt;
    return *std::any_cast<T>(a);
}
template <class T>
void set(ImGuiID id, T value) {
    detail::set_any(id, std::any(std::move(value)));
}
template <class T>
void remove(ImGuiID id) {
    detail::remove_any(id, std::type_index(typeid(T)));
}
template <class T>
std::size_t count() {
    return detail::count_any(std::type_index(typeid(T)));
}
template <class T>
void remove_all() {
    detail::remove_all_any(std::type_index(typeid(T)));
}
// The value of type T under `id`, taken out: it is no longer kept there.
template <class T>
std::optional<T> take(ImGuiID id) {
    std::any* a = detail::find_any(id, std::type_index(typeid(T)));
    if (!a) return std::nullopt;
    std::optional<T> out(std::move(*std::any_cast<T>(a)));
    detail::remove_any(id, std::type_index(typeid(T)));
    return out;
}

}  // namespace quirewell::interface::memory

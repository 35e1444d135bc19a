#pragma once
// Values kept between frames by id for the toolkit context in force, beside the toolkit's own
// per-id state (which holds only numbers and pointers). The key tips publish their state here
// for the controls that draw badges.
#include <any>
#include <string_view>

#include <imgui.h>

namespace quirewell::interface::memory {

// The id of a fixed key, and of a key combined with a name.
ImGuiID id(std::string_view key);
ImGuiID id(std::string_view key, std::string_view with);

// The value under `id` when one of type T is kept there.
template <class T>
T* get(ImGuiID id);
void set_any(ImGuiID id, std::any value);
template <class T>
void set(ImGuiID id, T value) {
    set_any(id, std::any(std::move(value)));
}
void remove(ImGuiID id);
// Forgets everything kept for the current context (before the context goes).
void forget();

std::any* find_any(ImGuiID id);
template <class T>
T* get(ImGuiID id) {
    std::any* a = find_any(id);
    return a ? std::any_cast<T>(a) : nullptr;
}

}  // namespace quirewell::interface::memory

/*
 * Values live in one process-wide map, keyed first by toolkit context and then by id and type
 * together. Storing a value creates the context's inner map on demand, while finding, counting and
 * removing look the context up first and treat a missing one as empty. These steps work on
 * whichever context is current when they are called.
 */
#include "interface/widgets/memory.hpp"

#include <map>
#include <utility>

#include <imgui_internal.h>

namespace quirewell::interface::memory {

namespace {
using Key = std::pair<ImGuiID, std::type_index>;
std::map<ImGuiContext*, std::map<Key, std::any>>& all() {
    static std::map<ImGuiContext*, std::map<Key, std::any>> values;
    return values;
}
}  // namespace

ImGuiID id(std::string_view key) { return ImHashData(key.data(), key.size()); }

ImGuiID id(std::string_view key, std::string_view with) { return ImHashData(with.data(), with.size(), id(key)); }

ImGuiID id(std::string_view key, std::string_view with, uint64_t index) {
    return ImHashData(&index, sizeof index, id(key, with));
}

std::any* detail::find_any(ImGuiID id, std::type_index type) {
    auto context = all().find(ImGui::GetCurrentContext());
    if (context == all().end()) return nullptr;
    auto value = context->second.find(Key(id, type));
    return value == context->second.end() ? nullptr : &value->second;
}

void detail::set_any(ImGuiID id, std::any value) {
    // The key's type comes from the value itself, so an entry found under a type can be cast to
    // that type.
    const std::type_index type(value.type());
    all()[ImGui::GetCurrentContext()].insert_or_assign(Key(id, type), std::move(value));
}

void detail::remove_any(ImGuiID id, std::type_index type) {
    auto context = all().find(ImGui::GetCurrentContext());
    if (context != all().end()) context->second.erase(Key(id, type));
}

// Contexts are told apart by address alone, so values left behind would be found by a later
// context created at the same address.
void forget() { all().erase(ImGui::GetCurrentContext()); }

std::size_t detail::count_any(std::type_index type) {
    auto context = all().find(ImGui::GetCurrentContext());
    if (context == all().end()) return 0;
    std::size_t n = 0;
    for (const auto& [key, value] : context->second) n += key.second == type ? 1 : 0;
    return n;
}

void detail::remove_all_any(std::type_index type) {
    auto context = all().find(ImGui::GetCurrentContext());
    if (context != all().end())
        std::erase_if(context->second, [&](const auto& kept) { return kept.first.second == type; });
}

}  // namespace quirewell::interface::memory

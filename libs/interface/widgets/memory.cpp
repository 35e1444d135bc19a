#include "interface/widgets/memory.hpp"

#include <map>
#include <unordered_map>

#include <imgui_internal.h>

namespace quirewell::interface::memory {

namespace {
std::map<ImGuiContext*, std::unordered_map<ImGuiID, std::any>>& all() {
    static std::map<ImGuiContext*, std::unordered_map<ImGuiID, std::any>> values;
    return values;
}
}  // namespace

ImGuiID id(std::string_view key) { return ImHashData(key.data(), key.size()); }

ImGuiID id(std::string_view key, std::string_view with) { return ImHashData(with.data(), with.size(), id(key)); }

std::any* find_any(ImGuiID id) {
    auto context = all().find(ImGui::GetCurrentContext());
    if (context == all().end()) return nullptr;
    auto value = context->second.find(id);
    return value == context->second.end() ? nullptr : &value->second;
}

void set_any(ImGuiID id, std::any value) { all()[ImGui::GetCurrentContext()][id] = std::move(value); }

void remove(ImGuiID id) {
    auto context = all().find(ImGui::GetCurrentContext());
    if (context != all().end()) context->second.erase(id);
}

void forget() { all().erase(ImGui::GetCurrentContext()); }

}  // namespace quirewell::interface::memory

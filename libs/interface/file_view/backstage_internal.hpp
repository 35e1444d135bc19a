#pragma once
// Steps of the File view's navigation that only the File view and its tests use.
#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/file_view/backstage.hpp"

namespace quirewell::interface::backstage::detail {

// Whether the navigation entry `id` reacts.
bool entry_enabled(std::string_view id, bool document_open);
// The page drawn for a stored page id: the id itself when it names a page, else "home".
std::string_view page_to_draw(std::string_view stored);
// With no document open, a stored page that needs one becomes "home".
void guard_page(UiState& ui, bool document_open);

}  // namespace quirewell::interface::backstage::detail

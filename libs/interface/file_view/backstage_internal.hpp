#pragma once
// Steps of the File view that only the File view's own files and its tests use: the navigation's,
// the recent list's, the Save As page and the Info and Recover pages' texts and edits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/file_view/backstage.hpp"
#include "interface/file_view/backstage_filters.hpp"

namespace quirewell::interface::backstage::detail {

// Whether the navigation entry `id` reacts.
bool entry_enabled(std::string_view id, bool document_open);
// The page drawn for a stored page id: the id itself when it names a page, else "home".
std::string_view page_to_draw(std::string_view stored);
// With no document open, a stored page that needs one becomes "home".
void guard_page(UiState& ui, bool document_open);

}  // namespace quirewell::interface::backstage::detail

namespace quirewell::interface::backstage {

// The templates of the Home and New pages in their order: blank, sample, letter, resume, report.
const std::vector<TemplateEntry>& templates();
// The name shown for a recent path: its last component, else the whole path.
std::string recent_name(const std::string& path);
// How many recent paths are listed: at most `count` and at most 50.
std::size_t recent_rows(std::size_t listed, uint64_t count);
void save_as_page(file_view::FileViewContext& ctx);

// One frame's edit of the property fields: the five texts, the row whose text changed this frame
// (if any) and the row holding the keyboard focus (if any). Commits the change with
// file.properties; keystrokes into one field join one undo step while it keeps the focus and
// nothing else changed the document.
void commit_properties(file_view::FileViewContext& ctx, const std::array<std::string, 5>& texts,
                       std::optional<std::size_t> changed, std::optional<std::size_t> focused);
// A statistics line: "Pages: 3", or "Pages: " when the member is missing.
std::string statistic_line(std::string_view label, const nlohmann::json& info, const char* member);
// "Location: {path}" with the document's path, or "Not saved yet".
std::string location_line(const nlohmann::json& info);

// What the Recover page shows of the recovery service.
struct RecoveryView {
    std::vector<std::string> notes;  // translated lines above the list
    std::vector<docjson::RecoveryInfo> entries;
    bool busy = false;
    bool can_refresh = false;
};
RecoveryView recovery_view(const file_view::FileViewContext& ctx);

}  // namespace quirewell::interface::backstage

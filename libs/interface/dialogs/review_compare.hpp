#pragma once
// The Compare Documents and Combine Documents dialogs: the original (this document or another
// file), the revised document, the name the differences are labelled with, what is compared and
// where the result shows; OK runs review.compare or review.combine. Also the pieces the review
// family's bodies share: the section heading, the error line and the closing row.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_review {

// The review dialogs' closing row: after 8 points, "Cancel" at the right edge (a click or
// Escape) and the primary "OK" to its left, enabled by `enabled`; Enter confirms nothing. Gives
// (ok, cancel).
std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, bool enabled);

// The review family's section heading: 6 points of space, then the translated title in the
// semibold face at 12.5 points.
void heading(std::string_view english);
// A failure's text as it came (untranslated) in the error colour; nothing for an empty text.
void error(const std::string& message);

// The comparison settings in their order: the argument key and the English label.
struct CompareSetting {
    std::string_view key;
    const char* label;
};
inline constexpr std::size_t kCompareSettings = 10;
extern const std::array<CompareSetting, kCompareSettings> kCompareSettingTable;

struct CompareForm {
    bool combine = false;         // runs review.combine instead of review.compare
    bool originalCurrent = true;  // the original is the open document
    std::string original;         // the original's path, when it is another file
    std::string revised;
    std::string author;
    bool more = false;  // the settings are shown
    std::array<bool, kCompareSettings> settings{true, true, true, true, true, true, true, true, true, true};
    bool characterLevel = false;
    std::string showIn = "new";  // original, revised, new
    std::string message;         // why the last OK failed

    // The command's arguments (paths and author trimmed), or none while the revised document,
    // or the original when it is another file, names no path.
    std::optional<nlohmann::json> params() const;
};

// The body; true when the dialog closes (the command succeeded, or Cancel).
bool compare_ui(dialogs::DialogContext& ctx, CompareForm& f);

}  // namespace quirewell::interface::dialogs_review

#pragma once
// The Index dialog of the references family and its Mark Index Entry page: the index's layout,
// read from the document's index field (or the defaults), confirmed into references.index; and
// the marking of entries, one at a time or every occurrence, through references.markEntry,
// which stays open between marks with the outcome in its message line.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_refs {

struct IndexForm {
    std::string kind = "indented";  // indented, runIn
    std::uint32_t columns = 2;      // 1 to 4
    bool rightAlign = false;
    std::string leader = "dot";
    bool headings = true;

    static IndexForm read(const dialogs::DialogContext& ctx);
    nlohmann::json params() const;
};

struct MarkForm {
    std::string entry, subentry;
    std::string option = "page";  // page, range, see
    std::string see;
    std::string bookmark;
    std::vector<std::string> bookmarks;
    bool bold = false, italic = false;
    std::string message;

    static MarkForm read(const dialogs::DialogContext& ctx);
    nlohmann::json params(bool all) const;
};

enum class IndexPage : std::uint8_t { stay, close, mark };
IndexPage index_ui(dialogs::DialogContext& ctx, IndexForm& f);
bool mark_ui(dialogs::DialogContext& ctx, MarkForm& f);  // true: closed

}  // namespace quirewell::interface::dialogs_refs

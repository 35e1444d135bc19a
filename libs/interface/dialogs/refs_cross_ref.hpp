#pragma once
// The Cross-reference dialog of the references family: the targets of one reference type (read
// from the document when the dialog opens or the type changes) and what to insert for the chosen
// one, confirmed into insert.crossReference.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_refs {

struct CrossRefForm {
    std::string to = "heading";  // heading, bookmark, equation, figure, table
    std::string show = "text";   // text, number, page, aboveBelow
    std::vector<std::string> targets;
    std::optional<std::size_t> selected;

    // The texts of the document's targets of type `to`, the first one selected.
    static CrossRefForm read(const dialogs::DialogContext& ctx, std::string_view to);
    // {"to", "target": the chosen text, "show"}; none without a chosen target.
    std::optional<nlohmann::json> params() const;
};

// The page; true when the dialog closes.
bool cross_ref_ui(dialogs::DialogContext& ctx, CrossRefForm& f);

}  // namespace quirewell::interface::dialogs_refs

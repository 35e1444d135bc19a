#pragma once
// What the interface's own files share with the Compare and Combine dialogs: a file that a file
// dialog picked for one of its slots after the dialog asked.
#include <string>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"

namespace quirewell::interface::dialogs_review {

// A file picked through a dialog that answered later: into the open compare dialog, when one is
// still open. Gives {"picked": path}.
nlohmann::json compare_file_picked(dialogs::DialogContext& ctx, bool revised, const std::string& path);

}  // namespace quirewell::interface::dialogs_review

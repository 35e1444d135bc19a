#pragma once
// The Style Organizer: the document's styles beside the styles of another file (normally a
// template), with a style copied over, a document style deleted or renamed at once through the
// style commands. There is only Close, which goes back to the Templates dialog it came from.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/templates.hpp"

namespace quirewell::interface::dialogs_templates {

struct OrganizerForm {
    std::string file;                                        // the other file; empty when none
    std::vector<std::pair<std::string, std::string>> other;  // its styles: (name, type), as listed
    std::string left;                                        // id of the chosen document style
    std::string right;                                       // name of the chosen style of the file
    std::optional<std::string> rename;                       // the name typed while renaming
    std::string message;                                     // the last failure; empty when none
    std::optional<dialogs::Box<TemplatesForm>> back;         // the Templates dialog to return to

    // The form on opening: the other file is the path of `back` (trimmed) when coming from the
    // Templates dialog, else the document's attached template, else none; a named file is loaded
    // at once.
    static OrganizerForm read(DialogContext& ctx, std::optional<TemplatesForm> back);
    // Loads the styles of the file at `path` into the right-hand list (the choice there cleared);
    // a failure keeps the lists and says why in the message.
    static void load(OrganizerForm& form, DialogContext& ctx, const std::string& path);
};

// The dialog body for one frame: true once the organizer is finished (closed, the Templates
// dialog it came from open again).
bool organizer(DialogContext& ctx, OrganizerForm& f);

}  // namespace quirewell::interface::dialogs_templates

namespace quirewell::interface::dialogs {

Json json(const dialogs_templates::OrganizerForm& f);
bool draw(DialogContext& ctx, dialogs_templates::OrganizerForm& f);

}  // namespace quirewell::interface::dialogs

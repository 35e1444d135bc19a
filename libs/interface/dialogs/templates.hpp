#pragma once
// The Templates dialog: the template attached to the document, typed or picked, the automatic
// update of the document's styles from it, and the way into the Style Organizer. OK turns what
// changed into one of tools.attachTemplate, tools.detachTemplate and tools.linkStyles; a refused
// command keeps the dialog open with its reason.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs_templates {

using dialogs::DialogContext;
using dialogs::Json;

struct TemplatesForm {
    std::string path;      // the template to attach, as typed or picked
    bool link = false;     // "Automatically update document styles"
    std::string was_path;  // both as the dialog opened: what OK compares with
    bool was_link = false;
    std::string message;  // the last failure; empty when none

    // The attached template and the document's setting; a file picked before is forgotten.
    static TemplatesForm read(DialogContext& ctx);
};

// Asks for a template file; the picked path arrives in the application's picked-template slot in
// a later frame. Refused by the file dialog service while another file dialog is open.
void pick(DialogContext& ctx);

// The dialog body for one frame: true once it is finished (cancelled, confirmed, or replaced by
// the organizer).
bool templates(DialogContext& ctx, TemplatesForm& f);

}  // namespace quirewell::interface::dialogs_templates

namespace quirewell::interface::dialogs {

Json json(const dialogs_templates::TemplatesForm& f);
bool draw(DialogContext& ctx, dialogs_templates::TemplatesForm& f);

}  // namespace quirewell::interface::dialogs

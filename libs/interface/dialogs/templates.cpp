/*
 * Carries one form through the frames of the Templates dialog: read fills it from the document
 * settings, templates draws it, and ok_command reduces it to at most one command when OK is
 * pressed. A picked file comes in from outside through ctx.picked_template, which read empties and
 * templates polls at the start of a frame. The organizer takes the dialog's place in ctx.dialog
 * and carries a copy of the form with it, so typed values are kept.
 */
#include "interface/dialogs/templates.hpp"

#include <imgui.h>

#include "base/white_space.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/dialogs/organizer.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/services.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_templates {

using dialogs::Dialog;
using dialogs::mark_item;
using dialogs::message_line;

TemplatesForm TemplatesForm::read(DialogContext& ctx) {
    // A path left over from an earlier pick would otherwise overwrite the attached template in the
    // first frame.
    ctx.picked_template.reset();
    const doc::Settings& settings = ctx.session.doc.settings;
    TemplatesForm f;
    // No attached template becomes an empty path, which ok_command reads as none.
    f.path = settings.attachedTemplate.value_or("");
    f.link = settings.linkStyles;
    f.was_path = f.path;
    f.was_link = f.link;
    return f;
}

namespace detail {
// What OK runs for the form: (command id, arguments), or none when nothing changed.
std::optional<std::pair<std::string, Json>> ok_command(const TemplatesForm& f);
}  // namespace detail

std::optional<std::pair<std::string, Json>> detail::ok_command(const TemplatesForm& f) {
    // A path of nothing but white space counts as empty and so asks for a detach, not for a
    // template of that name.
    const std::string trimmed(base::trim_white_space(f.path));
    if (!trimmed.empty()) {
        // Same path with the update off before and after: nothing to do. Ticking the box alone
        // gets past this test and attaches the same path again with update true.
        if (trimmed == f.was_path && f.link == f.was_link && !f.link) return std::nullopt;
        // With the automatic update on, the styles are taken again even from the same template.
        return std::pair{std::string("tools.attachTemplate"),
                         Json{{"path", trimmed}, {"linkStyles", f.link}, {"update", f.link}}};
    }
    // The path was emptied while a template was attached at opening.
    if (!base::trim_white_space(f.was_path).empty())
        return std::pair{std::string("tools.detachTemplate"), Json::object()};
    // Reached without a template at opening or now, so the setting is the one thing left that can
    // differ.
    if (f.link != f.was_link) return std::pair{std::string("tools.linkStyles"), Json{{"value", f.link}}};
    return std::nullopt;
}

// Needs a platform file dialog, and neither a pending dialog nor an open file browser.
bool can_pick_template(const DialogContext& ctx) {
    return ctx.platform_hooks.file_dialog && !ctx.pending_dialog && !ctx.file_browser;
}

void pick(DialogContext& ctx) {
    (void)ctx.services.ask_file(file_dialogs::Open{"template"}, file_dialogs::after::TemplateFile{});
}

// The form's members as the Templates dialog and the organizer returning to it show them.
static Json templates_json(const TemplatesForm& f) {
    return Json{
        {"path", f.path}, {"link", f.link}, {"was_path", f.was_path}, {"was_link", f.was_link}, {"message", f.message}};
}

bool templates(DialogContext& ctx, TemplatesForm& f) {
    // The exchange takes the path and empties the slot in one step. If the slot stayed filled,
    // every later frame would overwrite what the user types.
    if (ctx.picked_template) f.path = *std::exchange(ctx.picked_template, std::nullopt);
    // The heading opens the dialog: no space above it.
    fonts::push(fonts::Family::semibold, 12.5f);
    ImGui::TextUnformatted(i18n::t("Document template:").c_str());
    fonts::pop();
    dialogs_refs::line_field("##templates_path", f.path, 300);
    mark_item("templates.path");
    ImGui::SameLine();
    // Asked once, so that the disabled state, the mark and the click test agree within the frame.
    const bool can_pick = can_pick_template(ctx);
    ImGui::BeginDisabled(!can_pick);
    const bool attach = widgets::button(i18n::t("Attach\u2026").c_str());
    ImGui::EndDisabled();
    mark_item("templates.attach", can_pick);
    if (attach && can_pick) pick(ctx);
    widgets::check(i18n::t("Automatically update document styles").c_str(), &f.link);
    mark_item("templates.link");
    widgets::space(6);
    // The press is kept and acted on below, after the remaining widgets of this frame are drawn.
    const bool organizer = widgets::button(i18n::t("Organizer\u2026").c_str());
    mark_item("templates.organizer");
    message_line(f.message);
    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    // Comes before the OK and Cancel handling, so no command runs when the organizer is opened.
    if (organizer) {
        // The organizer opens on the path as typed and brings this form back when it closes.
        TemplatesForm back = f;
        // An old failure would otherwise show again on return, next to values it may no longer
        // fit.
        back.message.clear();
        ctx.dialog = Dialog(OrganizerForm::read(ctx, std::move(back)));
        return true;
    }
    if (!ok) return cancel;
    const auto command = detail::ok_command(f);
    if (!command) return true;
    if (auto r = ctx.run(command->first, command->second); !r) {
        // message_line has already run in this frame, so the text appears from the next one on.
        // The form keeps its values for another try.
        f.message = r.error().message();
        return false;
    }
    return true;
}

}  // namespace quirewell::interface::dialogs_templates

namespace quirewell::interface::dialogs {

Json json(const dialogs_templates::TemplatesForm& f) { return dialogs_templates::templates_json(f); }

bool draw(DialogContext& ctx, dialogs_templates::TemplatesForm& f) { return dialogs_templates::templates(ctx, f); }

// Needs no caret or selection, so unlike an opener that may decline, it gives a dialog each time.
std::optional<Dialog> open_templates(DialogContext& ctx, const OpenContext&) {
    return Dialog(dialogs_templates::TemplatesForm::read(ctx));
}

}  // namespace quirewell::interface::dialogs

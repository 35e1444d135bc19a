// Rename Document, the unsaved-changes prompt, the recovery-copy discard question, the password
// of a protected file and Encrypt with Password.
#include "interface/dialogs/prompts.hpp"

#include <string.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/recovery/service.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/dialogs/openers.hpp"
#include "interface/host.hpp"
#include "interface/ui_state.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// What OK does in each dialog; true when the dialog is done. On failure the form's message says
// why and the user's input stays (but for what the dialog empties).
//
// Rename: a name that is the document's own once trimmed runs nothing; another runs file.rename
// with the name as typed.
bool apply_rename(DialogContext& ctx, RenameForm& f);
// Password: an empty password runs nothing (false, no message); else file.open is repeated with
// it. A wrong password empties the field and says so in the user's words.
bool apply_password(DialogContext& ctx, PasswordForm& f);
// Encrypt: entries that differ say so and empty the confirmation; equal ones run file.encrypt
// with the text, or with null when both are empty (the password is removed).
bool apply_encrypt(DialogContext& ctx, EncryptForm& f);
// The first button of a row clicked in this frame, by its answer; none when none was.
std::optional<std::string_view> first_clicked(std::initializer_list<std::pair<bool, std::string_view>> row);
// The Save Changes answer of a frame: "cancel" on Escape, else the clicked button's, else "save"
// on Enter while no button has the keyboard focus.
std::optional<std::string_view> save_changes_choice(bool escape, std::optional<std::string_view> clicked, bool enter,
                                                    bool button_focused);
// The Discard Recovery answer of a frame: Cancel clicked, else Escape, else Discard clicked.
std::optional<std::string_view> discard_choice(bool cancel_clicked, bool escape, bool discard_clicked);
}  // namespace detail
using detail::apply_encrypt;
using detail::apply_password;
using detail::apply_rename;
using detail::discard_choice;
using detail::first_clicked;
using detail::save_changes_choice;

namespace {

void zero(void* data, std::size_t bytes) {
    if (data && bytes) ::explicit_bzero(data, bytes);
}

// Forgets what the toolkit keeps of a masked field's text once the field is not being edited:
// its edit state (the text in both encodings, the text as it was when the field took the focus,
// the undo record) goes to zeros, and so does the spare room of the typed-character queue. With
// `closing`, a field still being edited lets go first.
void forget_field(uint32_t id, bool closing) {
    ImGuiContext* g = ImGui::GetCurrentContext();
    if (!g || id == 0) return;
    if (g->ActiveId == id) {
        if (!closing) return;
        ImGui::ClearActiveID();
    }
    ImVector<ImWchar>& queued = g->IO.InputQueueCharacters;
    if (queued.Data && queued.Capacity > queued.Size)
        zero(queued.Data + queued.Size, static_cast<std::size_t>(queued.Capacity - queued.Size) * sizeof(ImWchar));
    ImGuiInputTextState& state = g->InputTextState;
    if (state.ID != id) return;
    zero(state.TextW.Data, static_cast<std::size_t>(state.TextW.Capacity) * sizeof(ImWchar));
    zero(state.TextA.Data, static_cast<std::size_t>(state.TextA.Capacity));
    zero(state.InitialTextA.Data, static_cast<std::size_t>(state.InitialTextA.Capacity));
    zero(&state.Stb, sizeof state.Stb);
    state.CurLenW = state.CurLenA = 0;
    state.TextAIsValid = false;
    state.ID = 0;
}

// A question wrapped at 440 points: one naming a long file would otherwise make the window wider
// than the screen and put its buttons out of reach.
void wrapped(const std::string& text) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 440);
    ImGui::TextWrapped("%s", text.c_str());
    ImGui::PopTextWrapPos();
}

std::string file_name(const Json& args) {
    const Json* path = args.is_object() && args.contains("path") ? &args["path"] : nullptr;
    if (!path || !path->is_string()) return {};
    const std::string& text = path->get_ref<const std::string&>();
    const std::filesystem::path name = std::filesystem::path(text).filename();
    if (name.empty() || name == "." || name == "..") return base::utf8::sanitize(text);
    return base::utf8::sanitize(name.native());
}

bool contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

}  // namespace

void secret_field(const char* id, base::Secret& secret, bool ask_focus, uint32_t& remembered, float width) {
    // Only while nothing else is held: taking the keyboard from a pressed button would swallow
    // its click, and Cancel could not be clicked while the box is empty.
    if (ask_focus && !ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(width);
    widgets::text_field(id, secret.data(), secret.capacity(),
                        ImGuiInputTextFlags_Password | ImGuiInputTextFlags_NoUndoRedo);
    remembered = ImGui::GetItemID();
    forget_field(remembered, false);
}

SecretFields::~SecretFields() {
    for (uint32_t id : ids) forget_field(id, true);
}

// ---- the forms as scripts see them ----

Json json(const RenameForm& f) { return Json{{"name", f.name}, {"message", f.message}, {"focus", f.focus}}; }
Json json(const SaveChangesForm& f) { return Json{{"name", f.name}, {"then", f.then}, {"message", f.message}}; }
Json json(const DiscardForm& f) { return Json{{"id", f.id}, {"name", f.name}}; }
Json json(const PasswordForm& f) { return Json{{"name", f.name}, {"message", f.message}}; }
Json json(const EncryptForm& f) { return Json{{"message", f.message}}; }

// ---- opening ----

std::optional<Dialog> open_rename(DialogContext& ctx, const OpenContext&) {
    return Dialog(RenameForm{ctx.services.title_stem(), "", true});
}

std::optional<Dialog> open_encrypt(DialogContext&, const OpenContext&) { return Dialog(EncryptForm{}); }

void ask_save_changes(DialogContext& ctx, std::string_view command, const Json& args, std::string message) {
    ctx.dialog = Dialog(SaveChangesForm{ctx.services.prompt_name(), std::string(command), std::move(message), args,
                                        ctx.session.document_generation});
    if (ctx.host) ctx.host->request_repaint();
}

const SaveChangesForm* save_changes_prompt(const DialogContext& ctx) {
    return ctx.dialog ? ctx.dialog->get<SaveChangesForm>() : nullptr;
}

std::optional<SaveChangesForm> take_save_changes(DialogContext& ctx) {
    std::optional<Dialog> open = std::exchange(ctx.dialog, std::nullopt);
    SaveChangesForm* form = open ? open->get<SaveChangesForm>() : nullptr;
    if (!form) return std::nullopt;
    return std::move(*form);
}

bool ask_password(DialogContext& ctx, const Json& args, const std::expected<Json, UiError>& result) {
    if (result || !contains(result.error().message(), "this document is protected with a password")) return false;
    PasswordForm form;
    form.name = file_name(args);
    form.repeat = engine::without_passwords(args);
    ctx.dialog = Dialog(std::move(form));
    if (ctx.host) ctx.host->request_repaint();
    return true;
}

// ---- applying ----

bool detail::apply_rename(DialogContext& ctx, RenameForm& f) {
    if (base::trim_white_space(f.name) == ctx.services.title_stem()) return true;
    auto r = ctx.run("file.rename", Json{{"name", f.name}});
    if (r) return true;
    f.message = r.error().message();
    return false;
}

bool detail::apply_password(DialogContext& ctx, PasswordForm& f) {
    if (f.password.empty()) return false;
    Json args = f.repeat;
    if (args.is_object()) args["password"] = std::string(f.password.view());
    auto r = ctx.services.execute("file.open", args);
    engine::wipe_passwords(args);
    if (r) {
        ctx.ui.backstage = false;
        const Json* path = f.repeat.is_object() && f.repeat.contains("path") ? &f.repeat["path"] : nullptr;
        if (path && path->is_string()) confirm::after_open(ctx, path->get<std::string>(), r);
        return true;
    }
    if (contains(r.error().message(), "the password is incorrect")) {
        // The dialog says it in the user's words; the status line keeps nothing of the library's.
        if (ctx.status_message == r.error().message()) ctx.status_message.reset();
        f.message = i18n::t("That password isn't right. Check it (passwords are case-sensitive) and try again.");
        f.password.clear();
    } else {
        f.message = r.error().message();
    }
    return false;
}

bool detail::apply_encrypt(DialogContext& ctx, EncryptForm& f) {
    if (f.password.view() != f.confirmation.view()) {
        f.message = i18n::t("The passwords don't match.");
        f.confirmation.clear();  // typed again; the first entry stays
        return false;
    }
    const bool removing = f.password.empty();
    Json args = Json::object();
    args["password"] = removing ? Json(nullptr) : Json(std::string(f.password.view()));
    auto r = ctx.run("file.encrypt", args);
    engine::wipe_passwords(args);
    if (!r) {
        f.message = r.error().message();
        return false;
    }
    ctx.status(removing ? i18n::t("The password is removed. Save the document to keep the change.")
                        : i18n::t("The document will be saved with a password. Save it to protect it."));
    return true;
}

std::optional<std::string_view> detail::first_clicked(std::initializer_list<std::pair<bool, std::string_view>> row) {
    for (const auto& [clicked, answer] : row)
        if (clicked) return answer;
    return std::nullopt;
}

std::optional<std::string_view> detail::save_changes_choice(bool escape, std::optional<std::string_view> clicked,
                                                            bool enter, bool button_focused) {
    if (escape) return "cancel";
    if (clicked) return clicked;
    if (enter && !button_focused) return "save";
    return std::nullopt;
}

std::optional<std::string_view> detail::discard_choice(bool cancel_clicked, bool escape, bool discard_clicked) {
    if (cancel_clicked || escape) return "cancel";
    if (discard_clicked) return "discard";
    return std::nullopt;
}

std::expected<Json, UiError> recovery_discard(DialogContext& ctx, const Json& args) {
    const Json* answer = args.is_object() && args.contains("answer") ? &args["answer"] : nullptr;
    const engine::recovery::Recovery* service = ctx.session.recovery.get();
    // Among every copy the store lists, the open document's own one too (as file.recover lists them).
    auto listed = [&](const std::string& id) -> const docjson::RecoveryInfo* {
        if (service)
            for (const auto& entry : service->documents)
                if (entry.id == id) return &entry;
        return nullptr;
    };
    if (answer && !answer->is_null()) {
        if (!ctx.dialog || !ctx.dialog->get<DiscardForm>())
            return std::unexpected(std::string("no recovery discard is pending"));
        const std::string choice = answer->is_string() ? answer->get<std::string>() : std::string();
        if (choice != "discard" && choice != "cancel")
            return std::unexpected(std::string("`answer` must be discard or cancel"));
        Dialog pending = std::move(*ctx.dialog);
        ctx.dialog.reset();
        if (choice == "cancel") return Json{{"discarded", false}};
        const std::string id = pending.get<DiscardForm>()->id;
        auto r = ctx.services.execute("file.recover", Json{{"discard", id}});
        if (!r) ctx.dialog = std::move(pending);  // the question stays for another try
        return r;
    }
    const Json* id = args.is_object() && args.contains("id") ? &args["id"] : nullptr;
    if (!id || !id->is_string()) return std::unexpected(std::string("`id` is required"));
    const auto* entry = listed(id->get<std::string>());
    if (!entry) return std::unexpected(std::string("no such recovery copy"));
    // The question takes the open dialog's place; a Save Changes prompt of a closing window goes
    // with its closing.
    if (save_changes_prompt(ctx)) ctx.quit_after_prompt = false;
    ctx.dialog = Dialog(DiscardForm{entry->id, entry->name});
    if (ctx.host) ctx.host->request_repaint();
    return Json{{"pending", "discardRecovery"}};
}

// ---- drawing ----

bool draw(DialogContext& ctx, RenameForm& f) {
    ImGui::TextUnformatted(i18n::t("Document name").c_str());
    if (f.focus) {
        ImGui::SetKeyboardFocusHere();
        f.focus = false;
    }
    dialog_fields::limited_field("##document_name", f.name, RenameForm::kMaxChars, 320);
    mark_item("name");
    message_line(f.message);
    const auto [ok, cancel] = buttons(ctx, i18n::t("Rename"));
    if (cancel) return true;
    return ok && apply_rename(ctx, f);
}

bool draw(DialogContext& ctx, SaveChangesForm& f) {
    fonts::push(fonts::Family::semibold, 15.0f);
    wrapped(i18n::fmt(i18n::t("Do you want to save changes to {name}?"), {{"name", f.name}}));
    fonts::pop();
    wrapped(i18n::t("Your changes will be lost if you don't save them."));
    if (!f.message.empty()) {
        widgets::space(4);
        message_line(f.message);
    }
    widgets::space(8);
    // A button holds the keyboard focus only where the toolkit's keyboard navigation is on; then
    // Enter presses that button, and otherwise it saves.
    const bool navigating = (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0;
    bool cancel = false, dont_save = false, save = false, focused = false;
    {
        RightToLeft row;
        cancel = row.button(i18n::t("Cancel"));
        focused |= navigating && ImGui::IsItemFocused();
        dont_save = row.button(i18n::t("Don't Save"));
        focused |= navigating && ImGui::IsItemFocused();
        save = row.primary(i18n::t("Save"));
        focused |= navigating && ImGui::IsItemFocused();
        if (navigating && !focused) ImGui::SetItemDefaultFocus();
    }
    const auto clicked = first_clicked({{cancel, "cancel"}, {dont_save, "dontSave"}, {save, "save"}});
    const auto answer = save_changes_choice(escape_pressed(), clicked, enter_pressed(), focused);
    if (!answer) return false;
    // The shell's handler takes the prompt from the slot and answers for its document.
    ctx.dialog = Dialog(f);
    (void)ctx.run("ui.saveChanges", Json{{"answer", *answer}});
    return true;
}

bool draw(DialogContext& ctx, DiscardForm& f) {
    wrapped(i18n::fmt(i18n::t("Discard the recovery copy of {name}?"), {{"name", f.name}}));
    wrapped(i18n::t("This cannot be undone. Your original file stays unchanged."));
    // Two plain buttons and no default: Enter only presses a button that has the keyboard focus.
    const bool cancel = plain_button(i18n::t("Cancel"));
    ImGui::SameLine();
    const bool discard = plain_button(i18n::t("Discard"));
    const auto answer = discard_choice(cancel, escape_pressed(), discard);
    if (!answer) return false;
    ctx.dialog = Dialog(f);
    auto r = ctx.run("ui.recoveryDiscard", Json{{"answer", *answer}});
    if (r) return true;
    ctx.status(r.error().message());
    return false;
}

bool draw(DialogContext& ctx, PasswordForm& f) {
    wrapped(i18n::fmt(i18n::t("{name} is protected with a password."), {{"name", f.name}}));
    widgets::space(4);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("Password:").c_str());
    ImGui::SameLine(0, 10);
    secret_field("##password", f.password, f.password.empty(), f.fields.ids[0]);
    mark_item("password");
    small_line(f.message, true);
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (!ok || f.password.empty()) return cancel;
    return apply_password(ctx, f);
}

bool draw(DialogContext& ctx, EncryptForm& f) {
    wrapped(i18n::t("Anyone who opens the document will need this password."));
    widgets::space(4);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 3));
    if (ImGui::BeginTable("encrypt_password", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Password:").c_str());
        ImGui::TableNextColumn();
        secret_field("##encrypt_password", f.password, f.password.empty() && f.confirmation.empty(), f.fields.ids[0]);
        mark_item("password");
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Confirm password:").c_str());
        ImGui::TableNextColumn();
        secret_field("##encrypt_confirm", f.confirmation, false, f.fields.ids[1]);
        mark_item("confirmation");
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    small_line(i18n::t("Keep the password somewhere safe: without it nobody, Velmarrow Dore included, can open the "
                       "document. Leave both boxes empty to remove the password."),
               false);
    small_line(f.message, true);
    const auto [ok, cancel] = buttons(ctx, i18n::t("OK"));
    if (!ok) return cancel;
    return apply_encrypt(ctx, f);
}

}  // namespace quirewell::interface::dialogs

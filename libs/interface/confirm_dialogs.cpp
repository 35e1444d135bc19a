/*
 * Two modal dialogs are drawn here anew in each frame from forms that the app owns: a form that is
 * set means its dialog is open, and resetting the form closes it. Opening a dialog closes the
 * others first and then puts a new form in place, which `show` picks up when it next draws. The
 * dialogs change nothing in the document themselves; their answers go out as commands through
 * `app.execute` or `app.run`, and a refused command leaves the form in place for another try.
 * Typed passwords stay in the form's fixed buffers, which are zeroed when the form is destroyed.
 */
#include "interface/confirm_dialogs.hpp"

#include <string.h>

#include <algorithm>
#include <cstring>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "engine/recovery/service.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/app.hpp"
#include "interface/fonts.hpp"
#include "interface/i18n.hpp"
#include "interface/theme.hpp"

namespace quirewell::interface::confirm {

namespace {

using Json = nlohmann::json;

// Hints and error lines under the fields, a size below the dialog's own text (points).
constexpr float kSmallText = 11.5f;

// Bounded by the buffer's size, so a buffer without a terminator gives all 1024 bytes and no read
// beyond them. The view borrows the buffer: wiping or editing it changes what the view shows.
std::string_view text_of(const std::array<char, EncryptForm::kBuffer>& buffer) {
    return std::string_view(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

// A plain memset just before an object dies may be dropped as a dead store; explicit_bzero may
// not. The zeros also make `text_of` give an empty text.
void wipe(std::array<char, EncryptForm::kBuffer>& buffer) { ::explicit_bzero(buffer.data(), buffer.size()); }

// The dialog window: centred, sized to its content, without the toolkit's title bar; the
// title is drawn as the first line. False when the window is not shown in this frame.
bool begin(const char* id, const std::string& title) {
    // The popup follows the form: a form set since the last frame gets its popup opened here.
    // Closing the popup while the form stays would therefore bring it back in the next frame.
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot of one half puts the dialog's centre at this point: on a 1000 by 800 display, at
    // (500, 320). Placing it in each frame keeps it centred when an error line makes it taller.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.4f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(360, 0), ImVec2(560, 10000));
    // The toolkit wants EndPopup only after a true result, so callers return at once on false and
    // end the popup themselves on true.
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar))
        return false;
    ImGui::TextUnformatted(title.c_str());
    ImGui::Separator();
    return true;
}

void error_text(const std::string& message, bool small) {
    if (message.empty()) return;
    const theme::Tokens& t = theme::Tokens::get();
    if (small) fonts::push(fonts::Family::proportional, kSmallText);
    ImGui::PushStyleColor(ImGuiCol_Text, t.red.packed());
    // The message goes through "%s" because it may hold percent signs, which would otherwise be
    // read as a format.
    ImGui::TextWrapped("%s", message.c_str());
    ImGui::PopStyleColor();
    if (small) fonts::pop();
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)); }

void encrypt_dialog(ZuvaApp& app) {
    const char* id = "##encryptPassword";
    if (!begin(id, i18n::t("Encrypt with Password"))) return;
    EncryptForm& form = *app.encrypt_form;
    ImGui::TextWrapped("%s", i18n::t("Anyone who opens the document will need this password.").c_str());
    ImGui::Dummy(ImVec2(0, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(10, 6));
    bool enter = false;
    if (ImGui::BeginTable("encrypt_password", 2, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Password:").c_str());
        ImGui::TableNextColumn();
        // Typing goes to the first box as soon as the dialog opens. The test for an active item
        // keeps this from pulling the focus away from a box the user has chosen while both are
        // still empty.
        if (text_of(form.password).empty() && text_of(form.confirmation).empty() && !ImGui::IsAnyItemActive())
            ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(220);
        // The field edits the form's buffer in place and, with EnterReturnsTrue, gives true only
        // on Enter. `|=` does not short-circuit, so both boxes are drawn in a frame where the
        // first reports Enter.
        enter |= ImGui::InputText("##encrypt_password", form.password.data(), form.password.size(),
                                  ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(i18n::t("Confirm password:").c_str());
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(220);
        enter |= ImGui::InputText("##encrypt_confirm", form.confirmation.data(), form.confirmation.size(),
                                  ImGuiInputTextFlags_Password | ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    fonts::push(fonts::Family::proportional, kSmallText);
    // The window sizes itself to its content, so the long hint needs a wrap position of its own.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 340);
    ImGui::TextWrapped("%s", i18n::t("Keep the password somewhere safe: without it nobody, Velmarrow Dore included, "
                                     "can open the document. Leave both boxes empty to remove the password.")
                                 .c_str());
    ImGui::PopTextWrapPos();
    fonts::pop();
    ImGui::PopStyleColor();
    error_text(form.message, true);
    ImGui::Separator();
    // The button stands left of `||` so that it is drawn in a frame where Enter was pressed too;
    // the Cancel line below relies on the same order.
    const bool ok = ImGui::Button(i18n::t("OK").c_str()) || enter;
    ImGui::SameLine();
    const bool cancel = ImGui::Button(i18n::t("Cancel").c_str()) || escape_pressed();
    bool close = cancel;
    // Cancel wins when both come in one frame: the command is then not run.
    if (!close && ok) close = confirm_encrypt(app, form);
    if (close) {
        // Destroys the form and so wipes both passwords; `form` must not be used after this line.
        app.encrypt_form.reset();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void discard_dialog(ZuvaApp& app) {
    const char* id = "##discardRecovery";
    if (!begin(id, i18n::t("Discard recovery copy"))) return;
    const std::string name = app.discard_form->name;
    ImGui::TextWrapped("%s", i18n::fmt(i18n::t("Discard the recovery copy of {name}?"), {{"name", name}}).c_str());
    ImGui::TextWrapped("%s", i18n::t("This cannot be undone. Your original file stays unchanged.").c_str());
    ImGui::Dummy(ImVec2(0, 4));
    // Two plain buttons and no default: Enter only presses the button that has the focus.
    const char* answer = nullptr;
    if (ImGui::Button(i18n::t("Cancel").c_str())) answer = "cancel";
    ImGui::SameLine();
    if (ImGui::Button(i18n::t("Discard").c_str())) answer = "discard";
    // Tested last, so Escape overrides a button pressed in the same frame.
    if (escape_pressed()) answer = "cancel";
    if (answer) {
        auto r = app.run("ui.recoveryDiscard", Json{{"answer", answer}});
        if (!r) app.status(r.error().message());
        // The form tells whether the question was settled. After a failed discard it is still set,
        // so the dialog stays open and the status line gives the reason.
        if (!app.discard_form) ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

EncryptForm::~EncryptForm() {
    wipe(password);
    wipe(confirmation);
}

nlohmann::ordered_json EncryptForm::to_json() const {
    nlohmann::ordered_json o;
    o["message"] = message;
    return o;
}

nlohmann::ordered_json DiscardForm::to_json() const {
    nlohmann::ordered_json o;
    o["id"] = id;
    o["name"] = name;
    return o;
}

void open_encrypt(ZuvaApp& app) {
    // Must come before the new form is set, since closing every dialog would take that one away
    // too.
    app.close_dialogs();
    app.encrypt_form = std::make_unique<EncryptForm>();
}

bool confirm_encrypt(ZuvaApp& app, EncryptForm& form) {
    const std::string_view password = text_of(form.password), confirmation = text_of(form.confirmation);
    if (password != confirmation) {
        form.message = i18n::t("The passwords don't match.");
        wipe(form.confirmation);
        return false;
    }
    // Reached only when both entries are equal, so an empty password means that both boxes are
    // empty.
    const bool removing = password.empty();
    Json args = Json::object();
    args["password"] = removing ? Json(nullptr) : Json(std::string(password));
    auto r = app.execute("file.encrypt", args);
    // Wipes the copy made for the command before the result is looked at, so a failure leaves none
    // in `args` either. A null password holds no string, and `get_ref` would throw on it.
    if (!removing) engine::wipe_string(args["password"].get_ref<std::string&>());
    if (!r) {
        form.message = r.error().message();
        return false;
    }
    app.status(removing ? i18n::t("The password is removed. Save the document to keep the change.")
                        : i18n::t("The document will be saved with a password. Save it to protect it."));
    return true;
}

std::expected<Json, UiError> recovery_discard(ZuvaApp& app, const Json& args) {
    const Json* answer = args.is_object() && args.contains("answer") ? &args["answer"] : nullptr;
    // An `answer` of null counts as absent, so the call then needs an `id`.
    if (answer && !answer->is_null()) {
        if (!app.discard_form) return std::unexpected(std::string("no recovery discard is pending"));
        // An answer that is no string becomes an empty choice and ends in the error for unknown
        // answers below.
        const std::string choice = answer->is_string() ? answer->get<std::string>() : std::string();
        if (choice == "cancel") {
            app.discard_form.reset();
            return Json{{"discarded", false}};
        }
        if (choice != "discard") return std::unexpected(std::string("`answer` must be discard or cancel"));
        auto r = app.execute("file.recover", Json{{"discard", app.discard_form->id}});
        if (r) app.discard_form.reset();
        return r;
    }
    const Json* id = args.is_object() && args.contains("id") ? &args["id"] : nullptr;
    if (!id || !id->is_string()) return std::unexpected(std::string("`id` is required"));
    const engine::recovery::Recovery* service = app.session->recovery.get();
    const std::string& wanted = id->get_ref<const std::string&>();
    if (service)
        for (const auto& entry : service->documents)
            if (entry.id == wanted) {
                // Other dialogs close only once the copy is found; an unknown id leaves them as
                // they were. The form takes its own copies of the id and name, so it does not
                // depend on the service's list afterwards.
                app.close_dialogs();
                app.discard_form = std::make_unique<DiscardForm>(DiscardForm{entry.id, entry.name});
                return Json{{"pending", "discardRecovery"}};
            }
    return std::unexpected(std::string("no such recovery copy"));
}

void show(ZuvaApp& app) {
    if (app.encrypt_form) encrypt_dialog(app);
    if (app.discard_form) discard_dialog(app);
}

}  // namespace quirewell::interface::confirm

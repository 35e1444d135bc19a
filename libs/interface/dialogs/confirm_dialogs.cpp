#include "interface/dialogs/confirm_dialogs.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/session.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/dialog_services.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/dialog_fields.hpp"
#include "interface/host.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::confirm {

// Steps their tests reach as well (declared again in them).
namespace detail {
// A kind of content that a notice counts (what opening a file or saving a copy left out): its
// English text for one and for more, the latter also the key of its plural forms in the
// catalogues.
struct KindForms {
    std::string_view kind, one, other;
};
// Every kind the notices count by number.
std::span<const KindForms> kind_forms();
// The user's words for why a file could not be opened, from the file layer's failure text.
std::string open_failure_reason(std::string_view error);
// The user's words for why a save failed, from the file layer's failure text: the system's
// reason said as a person would, and what to do next.
std::string save_failure_reason(std::string_view error);
// The notice's OK: the notice goes, and the status line with it.
void dismiss_notice(dialogs::DialogContext& ctx);
// The question's buttons, "save" (Save Anyway), "saveAs" or "cancel": saves over the file all the
// same (then runs the waiting command), asks for another name, or leaves everything as it is.
std::expected<nlohmann::json, UiError> answer_loss(dialogs::DialogContext& ctx, std::string_view choice);
}  // namespace detail
using detail::answer_loss;
using detail::dismiss_notice;
using detail::kind_forms;
using detail::KindForms;
using detail::open_failure_reason;
using detail::save_failure_reason;

namespace {

using Json = nlohmann::json;

// Hints and error lines under the fields, a size below the dialog's own text (points).
constexpr float kSmallText = 11.5f;

// The dialog window: centred, sized to its content, without the toolkit's title bar; the
// title is drawn as the first line. False when the window is not shown in this frame.
bool begin(const char* id, const std::string& title) {
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.4f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(360, 0), ImVec2(560, 10000));
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar))
        return false;
    ImGui::TextUnformatted(title.c_str());
    ImGui::Separator();
    return true;
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)); }

constexpr const char* kTarget = "quirewell_ui::files";

// The name a file goes by in a message: its last component, or the whole text when it has none.
// Both as text a person reads: a name that is not UTF-8 shows a replacement character for each
// bad byte.
std::string file_name(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().native();
    return base::utf8::sanitize(name.empty() ? path : name);
}

// A table as the user would point at it: "Table 2 (“Revenue”)", "A table (“Notes”)".
std::string table_name(const docx::read::CutTable& cut) {
    std::string name = cut.ordinal ? i18n::fmt(i18n::t("Table {number}"), {{"number", std::to_string(cut.ordinal)}})
                                   : i18n::t("A table");
    if (!cut.text.empty())
        name = i18n::fmt(i18n::t("{table} (\u201c{text}\u201d)"), {{"table", name}, {"text", cut.text}});
    return name;
}

std::string cut_tables_list(const engine::Session& s) {
    std::string out;
    for (const auto& cut : s.open_losses->losses.tables) {
        if (!out.empty()) out += "\n";
        out += i18n::fmt(i18n::t("{table} has {columns} columns. Velmarrow Dore keeps at most 63 columns in a table, "
                                 "so only its first 63 are shown."),
                         {{"table", table_name(cut)}, {"columns", std::to_string(cut.columns)}});
    }
    return out;
}

// Kinds of what a file lacks, with how many of each, in the order of doc::LeftOut (whose
// keywords they are): what a reader left out, or what a save's format has no place for.
using KindCounts = std::vector<std::pair<std::string, std::uint64_t>>;

KindCounts left_out_kinds(const doc::Losses& losses) {
    KindCounts out;
    for (std::size_t k = 0; k < losses.left_out.size(); ++k)
        if (losses.left_out[k]) out.emplace_back(doc::keyword(static_cast<doc::LeftOut>(k)), losses.left_out[k]);
    return out;
}

}  // namespace

std::span<const KindForms> detail::kind_forms() {
    static constexpr KindForms kForms[] = {
        {"header", "{count} header", "{count} headers"},
        {"footer", "{count} footer", "{count} footers"},
        {"footnote", "{count} footnote", "{count} footnotes"},
        {"endnote", "{count} endnote", "{count} endnotes"},
        {"comment", "{count} comment", "{count} comments"},
        {"textBox", "The text of {count} text box", "The text of {count} text boxes"},
        {"floatingPicture", "The position and wrapping of {count} picture",
         "The position and wrapping of {count} pictures"},
        {"picture", "{count} picture", "{count} pictures"},
        {"entity", "The text of {count} entity reference (the file's own declarations are not read)",
         "The text of {count} entity references (the file's own declarations are not read)"},
        {"drawing", "{count} drawing", "{count} drawings"},
        {"body", "{count} further document body (a document has one; the first was read)",
         "{count} further document bodies (a document has one; the first was read)"},
        {"paragraphShading", "The shading of {count} paragraph", "The shading of {count} paragraphs"},
    };
    return kForms;
}

namespace {

// One kind with its count, as a person reads it: "2 footnotes", "The text of 1 text box".
std::string kind_count_text(std::string_view kind, std::uint64_t count) {
    if (kind == "password") return i18n::t("The password: anyone can open this file");
    // Counted once for the file, however many of its parts are damaged.
    if (kind == "damagedText") return i18n::t("What follows the damage in the file (the file is damaged)");
    for (const KindForms& f : kind_forms())
        if (f.kind == kind) return i18n::plural(f.one, f.other, count);
    return std::string(kind) + ": " + std::to_string(count);
}

// A line for each kind.
std::string kind_lines(const KindCounts& kinds) {
    std::string out;
    for (const auto& [kind, count] : kinds)
        out += (out.empty() ? "\u2022 " : "\n\u2022 ") + kind_count_text(kind, count);
    return out;
}

// What reading the document's file left out, for the notice on opening and the question before a
// save over it: the cut tables, then the kinds left out under a heading, then `closing`, which
// names the file. The closing sentence about the columns when nothing else was left out.
std::string losses_message(const engine::Session& s, const std::string& name, std::string_view columns_closing,
                           std::string_view closing) {
    const doc::Losses& losses = s.open_losses->losses;
    std::string out;
    if (!losses.tables.empty()) out = cut_tables_list(s);
    const KindCounts kinds = left_out_kinds(losses);
    if (!kinds.empty())
        out += (out.empty() ? "" : "\n\n") + i18n::fmt(i18n::t("Not brought in from {name}:"), {{"name", name}}) +
               "\n" + kind_lines(kinds);
    return out + "\n\n" + i18n::fmt(i18n::t(kinds.empty() ? columns_closing : closing), {{"name", name}});
}

// The dialog's buttons from the right edge leftwards: the first is drawn rightmost, and each is
// marked for scripts under its key. Gives the index of the one pressed, or -1.
int buttons_right(std::initializer_list<std::string> labels, std::initializer_list<std::string_view> keys) {
    dialog_fields::align_buttons_right(std::span<const std::string>(labels.begin(), labels.size()));
    int pressed = -1, i = static_cast<int>(labels.size()) - 1;
    bool first = true;
    for (auto it = std::rbegin(labels); it != std::rend(labels); ++it, --i) {
        if (!first) ImGui::SameLine();
        first = false;
        if (widgets::button(it->c_str())) pressed = i;
        dialogs::mark_item(keys.begin()[i]);
    }
    return pressed;
}

void notice_dialog(dialogs::DialogContext& ctx) {
    const char* id = "##fileNotice";
    const NoticeForm form = *ctx.notice;
    if (!begin(id, form.title)) return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
    ImGui::TextWrapped("%s", form.message.c_str());
    widgets::space(2);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    fonts::push(fonts::Family::proportional, kSmallText);
    ImGui::TextWrapped("%s", form.path.c_str());
    fonts::pop();
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
    ImGui::Separator();
    const bool ok = buttons_right({i18n::t("OK")}, {"ok"}) == 0;
    // Not the key that opened the file (Enter in a file browser drawn earlier in this frame).
    const bool keyed = !ImGui::IsWindowAppearing() &&
                       (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)) || escape_pressed());
    if (ok || keyed) {
        dismiss_notice(ctx);
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void loss_dialog(dialogs::DialogContext& ctx) {
    const char* id = "##saveLoss";
    const std::string message = ctx.loss_form->message;
    if (!begin(id, i18n::fmt(i18n::t("Save over {name}?"), {{"name", ctx.loss_form->name}}))) return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
    ImGui::TextWrapped("%s", message.c_str());
    ImGui::PopTextWrapPos();
    widgets::space(4);
    // No default: losing columns takes a click on Save Anyway; Escape cancels.
    const char* answers[3] = {"cancel", "saveAs", "save"};
    int pressed = buttons_right({i18n::t("Cancel"), i18n::t("Save As…"), i18n::t("Save Anyway")},
                                {answers[0], answers[1], answers[2]});
    if (pressed < 0 && !ImGui::IsWindowAppearing() && escape_pressed()) pressed = 0;
    if (pressed >= 0) {
        // A failure is told where the save tells it (its notice or the status line), once.
        (void)answer_loss(ctx, answers[pressed]);
        if (!ctx.loss_form) ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

nlohmann::ordered_json NoticeForm::to_json() const {
    nlohmann::ordered_json o;
    o["title"] = title;
    o["message"] = message;
    o["path"] = path;
    return o;
}

nlohmann::ordered_json LossForm::to_json() const {
    nlohmann::ordered_json o;
    o["name"] = name;
    o["message"] = message;
    o["then"] = then.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(then);
    return o;
}

std::string detail::open_failure_reason(std::string_view error) {
    auto has = [&](std::string_view piece) { return error.find(piece) != std::string_view::npos; };
    // A format without a reader yet: the failure names it in parentheses.
    if (const std::size_t end = error.rfind(" can't be opened yet)"); end != std::string_view::npos) {
        const std::size_t open = error.rfind('(', end);
        if (open != std::string_view::npos)
            return i18n::fmt(i18n::t("Velmarrow Dore can't open {format} yet."),
                             {{"format", i18n::t(error.substr(open + 1, end - open - 1))}});
    }
    if (has("password-protected OpenDocument files can't be opened"))
        return i18n::t(
            "This document is protected with a password, and Velmarrow Dore can't open password-protected "
            "OpenDocument files. Remove the password in the program that made it, then open it again.");
    // An encrypted package of a kind the reader has no decryption for: no password would help.
    if (has("encrypted document: ") && (has("can't open yet") || has("can't open")))
        return i18n::t(
            "This document is encrypted in a way Velmarrow Dore can't open yet. Remove the password in the program "
            "that made it, then open it again.");
    if (has("this document is protected with a password"))
        return i18n::t("This document is protected with a password. Open it again and enter the password.");
    if (has("the password is incorrect")) return i18n::t("The password is incorrect.");
    // A limit of the reading budget: the reader names it after the words. A package past its
    // limits is too large as well, not damaged.
    if (const std::size_t at = error.find("too large to open: "); at != std::string_view::npos)
        return i18n::fmt(i18n::t("This document is too large to open ({limit})."),
                         {{"limit", std::string(error.substr(at + 19))}});
    if (const std::size_t at = error.find("limit exceeded: part "); at != std::string_view::npos)
        return i18n::fmt(i18n::t("This document is too large to open ({limit})."),
                         {{"limit", std::string(error.substr(at + 16))}});
    if (has("file is larger than 2 GB"))
        return i18n::t("The file is larger than 2 GB, more than Velmarrow Dore can open.");
    if (has("(os error 2)") || has("(os error 20)"))
        return i18n::t("The file isn't there. It may have been moved, renamed or deleted.");
    if (has("(os error 13)") || has("(os error 1)")) return i18n::t("You don't have permission to open this file.");
    if (has("(os error 21)")) return i18n::t("This is a folder, not a file.");
    if (has("automation path rejected") || has("automation filesystem access"))
        return i18n::t("Scripts may not open files in this folder.");
    if (has(" is not XML, so the file is damaged or encrypted with a password"))
        return i18n::t(
            "This file is damaged, or it is protected with a password in a way Velmarrow Dore can't open. Nothing "
            "of it was opened.");
    if (has("(os error ")) return i18n::t("The file couldn't be read from the disk.");
    // Bytes of no kind the readers know, under a name no reader takes: a format of its own (a
    // flat OpenDocument file, a spreadsheet, a picture), not a damaged document.
    if (const std::size_t at = error.rfind(": unsupported format `."); at != std::string_view::npos) {
        const std::size_t from = at + 22, end = error.find('`', from);
        if (end != std::string_view::npos && end > from + 1)
            return i18n::fmt(i18n::t("Velmarrow Dore doesn't open {ext} files: that is not a format it can read."),
                             {{"ext", std::string(error.substr(from, end - from))}});
    }
    if (has(": not a document or text file Velmarrow Dore can open"))
        return i18n::t("This file is not in a format Velmarrow Dore can read.");
    return i18n::t("This file is damaged, or it is not a document Velmarrow Dore can open.");
}

std::string detail::save_failure_reason(std::string_view error) {
    auto has = [&](std::string_view piece) { return error.find(piece) != std::string_view::npos; };
    struct Reason {
        int err;
        const char* words;
    };
    static constexpr Reason kReasons[] = {
        {28,
         "There is no space left on the disk. Make room on it, or save the document somewhere else with "
         "Save As."},
        {122,
         "Your share of the disk is used up. Make room on it, or save the document somewhere else with "
         "Save As."},
        {30,
         "The disk or folder can only be read, not written to. Save the document somewhere else with "
         "Save As."},
        {13, "You don't have permission to save in this folder. Save the document somewhere else with Save As."},
        {1, "You don't have permission to save in this folder. Save the document somewhere else with Save As."},
        {2,
         "The folder isn't there any more. It may have been moved, renamed or deleted. Save the document "
         "somewhere else with Save As."},
        {20,
         "The folder isn't there any more. It may have been moved, renamed or deleted. Save the document "
         "somewhere else with Save As."},
        {21, "There is a folder of that name. Save the document under another name with Save As."},
        {27, "The file would be larger than the disk allows. Save the document somewhere else with Save As."},
        {36, "The file name is too long. Save the document under a shorter name with Save As."},
        {5,
         "The disk reported an error while the file was written. Save the document somewhere else with "
         "Save As."},
    };
    for (const Reason& r : kReasons)
        if (has("(os error " + std::to_string(r.err) + ")")) return i18n::t(r.words);
    if (has("has changed on disk since"))
        return i18n::t(
            "Another window or program saved the file just now. Saving over it would lose its changes; save "
            "yours under another name with Save As.");
    if (has("is still saving into its folder"))
        return i18n::t("Another window or program is still saving into this folder. Try again in a moment.");
    if (has("automation path rejected") || has("automation filesystem access"))
        return i18n::t("Scripts may not save files in this folder.");
    // A package that opening would refuse is not written: the limit opening names, in the words
    // the open's notice gives it.
    for (const std::string_view words : {std::string_view("too large to open: "), std::string_view("limit exceeded: ")})
        if (const std::size_t at = error.find(words); at != std::string_view::npos)
            return i18n::fmt(i18n::t("The file would be too large to open again ({limit}). Make the document "
                                     "smaller, or save it in another format with Save As."),
                             {{"limit", std::string(error.substr(at + words.size()))}});
    // Any other failure of the system: its own words, without the error's number.
    std::string text(error);
    if (const std::size_t at = text.rfind(" (os error "); at != std::string::npos && text.ends_with(")"))
        text.erase(at);
    return text;
}

void after_save(dialogs::DialogContext& ctx, const std::string& path, const UiError& error) {
    QW_LOG_WARN(kTarget, "couldn't save {}: {}", path, error.message());
    ctx.notice = std::make_unique<NoticeForm>(NoticeForm{
        i18n::fmt(i18n::t("Couldn't save {name}"), {{"name", file_name(path)}}),
        save_failure_reason(error.message()) + " " + i18n::t("The document is still open and nothing was lost."),
        base::utf8::sanitize(path)});
    // The notice says it; the status line keeps nothing of the failure.
    ctx.status_message.reset();
}

void after_open(dialogs::DialogContext& ctx, const std::string& path, const std::expected<Json, UiError>& result) {
    const std::string name = file_name(path);
    if (!result) {
        QW_LOG_WARN(kTarget, "couldn't open {}: {}", path, result.error().message());
        ctx.services.close_dialogs();
        ctx.notice = std::make_unique<NoticeForm>(
            NoticeForm{i18n::fmt(i18n::t("Couldn't open {name}"), {{"name", name}}),
                       open_failure_reason(result.error().message()), base::utf8::sanitize(path)});
        // The notice says it; the status line keeps nothing of the failure.
        ctx.status_message.reset();
        return;
    }
    const engine::Session& s = ctx.session;
    if (!s.open_losses) return;
    for (const auto& cut : s.open_losses->losses.tables)
        QW_LOG_WARN(kTarget, "{}: {}", path, engine::cmd::file::cut_table_text(cut));
    for (const auto& [kind, count] : left_out_kinds(s.open_losses->losses))
        QW_LOG_WARN(kTarget, "{}: {} {} not brought in", path, count, kind);
    ctx.services.close_dialogs();
    ctx.notice = std::make_unique<NoticeForm>(NoticeForm{
        i18n::fmt(i18n::t("Part of {name} couldn't be read"), {{"name", name}}),
        losses_message(s, name,
                       "Saving over {name} would lose the other columns for good. To keep them, save your changes "
                       "under another name (Save As).",
                       "Saving over {name} would lose these for good. To keep them, save your changes under another "
                       "name (Save As)."),
        base::utf8::sanitize(path)});
}

void tell_unencrypted_copy(dialogs::DialogContext& ctx, const std::string& file) {
    const std::filesystem::path path(file);
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr std::pair<std::string_view, std::string_view> kFormats[] = {
        {".txt", "Plain text"}, {".text", "Plain text"},   {".rtf", "RTF"},   {".odt", "OpenDocument text"},
        {".md", "Markdown"},    {".markdown", "Markdown"}, {".htm", "HTML"},  {".html", "HTML"},
        {".xhtml", "HTML"},     {".tex", "LaTeX"},         {".ltx", "LaTeX"}, {".latex", "LaTeX"},
        {".xml", "XML"},        {".json", "JSON"},         {".pdf", "PDF"},   {".png", "PNG"}};
    const auto* format =
        std::find_if(std::begin(kFormats), std::end(kFormats), [&](const auto& f) { return f.first == ext; });
    if (format == std::end(kFormats)) return;
    const std::string lines = kind_lines({{"password", 1}});
    // Told once for each document and format: a second copy alike is saved without a word.
    const ExportTold told{ctx.session.document_generation, std::string(format->second), lines};
    if (ctx.export_told == told) return;
    ctx.export_told = told;
    const std::string name = path.filename().string();
    // An XML or JSON save makes the file the document's own, so nothing stays unsaved. A copy in
    // another format leaves the document as it was: its changes still unsaved when it has any,
    // else still whole in its own file (the title says "Saved"), or not yet in any file.
    const bool adopted = ext == ".xml" || ext == ".json";
    const engine::Session& s = ctx.session;
    const std::optional<std::string>& own = s.path;
    std::error_code ec;
    const bool over_own = own && (*own == path.string() || std::filesystem::equivalent(*own, path, ec));
    std::string closing;
    if (adopted || (over_own && !s.dirty))
        closing = i18n::t("Save the document as .docx to keep everything.");
    else if (s.dirty)
        closing = i18n::t("The document itself stays unsaved: save it as .docx to keep everything.");
    else if (own)
        closing = i18n::fmt(i18n::t("The document itself is still saved whole in {own}."), {{"own", file_name(*own)}});
    else
        closing = i18n::t("The document itself is not saved yet: save it as .docx to keep everything.");
    ctx.services.close_dialogs();
    ctx.notice = std::make_unique<NoticeForm>(
        NoticeForm{i18n::fmt(i18n::t("{name} doesn't keep everything"), {{"name", name}}),
                   i18n::fmt(i18n::t("{format} files have no place for these, so they are not in {name}:"),
                             {{"format", i18n::t(std::string(format->second))}, {"name", name}}) +
                       "\n" + lines + "\n\n" + closing,
                   path.string()});
}

bool ask_before_losing(dialogs::DialogContext& ctx, const Json& args, const std::string& then,
                       const engine::JsonBox& then_args, uint64_t generation) {
    const Json& a = args.is_object() ? args : Json::object();
    if (a.contains("force") && a["force"] == Json(true)) return false;
    const bool loses = engine::cmd::file::save_loses(ctx.session, a);
    // Another window or program wrote the file since this one read or saved it.
    const bool changed = engine::cmd::file::save_over_changed_file(ctx.session, a);
    if (!loses && !changed) return false;
    std::string name, message;
    if (loses) {
        name = file_name(ctx.session.open_losses->path);
        message = losses_message(ctx.session, name,
                                 "The other columns are still in {name}. Saving over it loses them for good.",
                                 "These are still in {name}. Saving over it loses them for good.");
    }
    if (changed) {
        if (name.empty()) {
            const Json* given = a.contains("path") && a["path"].is_string() ? &a["path"] : nullptr;
            name = file_name(given ? given->get<std::string>() : ctx.session.path.value_or(std::string()));
        }
        if (!message.empty()) message += "\n\n";
        message += i18n::fmt(i18n::t("{name} has changed on disk since you opened or saved it here, perhaps in "
                                     "another window. Saving over it loses those changes."),
                             {{"name", name}});
    }
    const bool quitting = ctx.quit_after_prompt;  // a Save Changes prompt of a closing window goes on after it
    ctx.services.close_dialogs();
    ctx.quit_after_prompt = quitting;
    ctx.loss_form =
        std::make_unique<LossForm>(LossForm{name, std::move(message), engine::JsonBox(a), then, then_args, generation});
    if (ctx.host) ctx.host->request_repaint();
    return true;
}

void detail::dismiss_notice(dialogs::DialogContext& ctx) {
    ctx.notice.reset();
    ctx.status_message.reset();
    if (ctx.host) ctx.host->request_repaint();
}

std::expected<Json, UiError> detail::answer_loss(dialogs::DialogContext& ctx, std::string_view choice) {
    if (!ctx.loss_form) return std::unexpected(std::string("no save question is open"));
    std::unique_ptr<LossForm> form = std::move(ctx.loss_form);
    if (choice == "cancel") {
        ctx.quit_after_prompt = false;
        return Json{{"saved", false}};
    }
    if (choice == "saveAs") {
        ctx.quit_after_prompt = false;
        return ctx.run("file.saveAs", Json::object());
    }
    Json save_args = form->args.get().is_object() ? form->args.get() : Json::object();
    save_args["force"] = true;
    const std::optional<std::string> document_path = ctx.session.path;
    auto saved = ctx.services.execute("file.save", save_args);
    // Save Anyway that fails says why as any save from the window does.
    if (!saved && form->then.empty()) {
        const auto given = save_args.find("path");
        if (given != save_args.end() && given->is_string())
            after_save(ctx, given->get<std::string>(), saved.error());
        else if (document_path)
            after_save(ctx, *document_path, saved.error());
    }
    if (!saved || form->then.empty()) return saved;
    if (ctx.session.dirty || ctx.session.document_generation != form->generation) {
        ctx.quit_after_prompt = false;
        return Json{{"done", false}};
    }
    return ctx.services.run_after_prompt(form->then, form->then_args.get());
}

void show(dialogs::DialogContext& ctx) {
    if (ctx.notice) notice_dialog(ctx);
    if (ctx.loss_form) loss_dialog(ctx);
}

}  // namespace quirewell::interface::confirm

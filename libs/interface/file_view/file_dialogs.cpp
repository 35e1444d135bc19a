// Asking for files: the system's dialog through the host's hook, the built-in browser when there
// is none, and what runs once a path is picked.
#include "interface/file_view/file_dialogs.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/mail_merge.hpp"
#include "interface/dialogs/recipient_list.hpp"
#include "interface/dialogs/review_compare_internal.hpp"
#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/file_browser_internal.hpp"
#include "interface/file_view/pdf_export_internal.hpp"
#include "interface/host.hpp"

namespace quirewell::interface {

namespace file_dialogs {

// The JSON dump puts the text in quotes and escapes what is inside: a save named a"b.docx is
// logged as Save { name: "a\"b.docx" }.
std::string debug_form(const FileDialogRequest& request) {
    if (const auto* open = std::get_if<Open>(&request))
        return "Open { purpose: " + nlohmann::json(open->purpose).dump() + " }";
    return "Save { name: " + nlohmann::json(std::get<Save>(request).name).dump() + " }";
}

// The order matters: the browser starts at index 0, so the narrow filter comes first and "All
// files" last. Fonts and pictures get no "All files" entry. A purpose without a branch here, such
// as "template", falls through to the document filters.
std::vector<Filter> open_filters(const std::string& purpose) {
    const Filter all{"All files", {"*"}};
    if (purpose == "font") return {{"Fonts", {"ttf", "otf", "ttc", "otc", "woff", "woff2"}}};
    if (purpose == "recipients") return {{"Recipient lists", {"csv", "tsv", "txt", "xlsx", "xlsm", "xls", "ods"}}, all};
    if (purpose == "picture") return {{"Pictures", {"png", "jpg", "jpeg", "gif", "webp", "bmp", "wmf", "emf"}}};
    return {{"Documents",
             {"docx", "docm", "dotx", "dotm", "doc", "dot", "odt", "rtf", "txt", "md", "html", "htm", "tex", "json",
              "xml"}},
            {"Dore document", {"docx"}},
            all};
}

// "a.tar.gz" gives "gz" and ".profile" gives none. "notes." gives an empty extension, which is not
// the same as none. ".." needs its own test because its last dot is at index 1 and would pass the
// check below.
std::optional<std::string> name_extension(const std::string& file_name) {
    if (file_name == "..") return std::nullopt;
    const auto dot = file_name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return file_name.substr(dot + 1);
}

}  // namespace file_dialogs

namespace {

constexpr const char* kTarget = "quirewell_ui::file_dialogs";
using engine::Json;
using namespace file_dialogs;

Json cancelled() { return Json{{"cancelled", true}}; }

// A name that saving writes as PDF.
bool pdf_name(const std::string& path) {
    // Looks at the last path component alone, so a dot in a folder name doesn't count:
    // "/x.pdf/notes" is no PDF name, while "/x/Report.PDF" is one, since case is folded.
    const auto ext = name_extension(std::filesystem::path(path).filename().string());
    return ext && base::ascii_lower(*ext) == "pdf";
}

// A command that succeeded has not necessarily saved: its result must be an object with "saved"
// equal to true, or with a "downloaded" key of whatever value. An error or a null result counts as
// not saved.
bool saved_in(const ZuvaApp::PickResult& r) {
    return r && r->is_object() && (r->value("saved", Json(false)) == Json(true) || r->contains("downloaded"));
}

}  // namespace

Asked ZuvaApp::ask_file(FileDialogRequest request, AfterPick after) {
    // One request at a time, native or built-in. The refused request's follow-up is dropped
    // without being run, so its caller learns of it from AlreadyOpen and the status line.
    if (pending_dialog || file_browser) {
        QW_LOG_DEBUG(kTarget, "file dialog already open; ignoring {}", debug_form(request));
        status(i18n::t("A file dialog is already open."));
        return asked::AlreadyOpen{};
    }
    if (services.file_dialog) {
        // The hook gets the request by reference before it is moved into the pending record, which
        // keeps it so that the built-in browser can take it over later.
        auto reply = services.file_dialog(request);
        pending_dialog = PendingDialog{std::move(request), std::move(reply), std::move(after)};
        // The host may have answered already, so the channel is polled once right away. Waiting is
        // also returned when that answer was a Failure: the built-in browser is then open and the
        // follow-up waits there.
        if (auto done = poll_file_dialog()) return asked::Done{std::move(*done)};
        return asked::Waiting{};
    }
    // No dialog that answers later on this platform: its pickers answer at once, and without
    // them the pick is settled at once without a path.
    std::optional<std::string> picked;
    // Without a matching picker, `picked` stays empty and finish_pick takes the same way as for a
    // cancel.
    if (const auto* save = std::get_if<Save>(&request)) {
        if (services.pick_save) picked = services.pick_save(save->name);
    } else if (const auto* open = std::get_if<Open>(&request)) {
        if (services.pick_open) picked = services.pick_open(open->purpose);
    }
    return asked::Done{finish_pick(std::move(after), std::move(picked))};
}

// Returns a result only once the follow-up has run. An empty return means that no dialog is
// pending, that its answer is still to come, or that the built-in browser has taken the request
// over.
std::optional<ZuvaApp::PickResult> ZuvaApp::poll_file_dialog() {
    if (!pending_dialog) return std::nullopt;
    std::optional<Answer> answer = pending_dialog->reply ? pending_dialog->reply->try_recv() : std::nullopt;
    if (!answer && pending_dialog->reply && !pending_dialog->reply->is_closed()) return std::nullopt;
    // The pending record is moved out and cleared before the follow-up runs: a follow-up can run
    // commands, and while the record is set ask_file refuses a new request.
    PendingDialog pending = std::move(*pending_dialog);
    pending_dialog.reset();
    // A missing channel, or one closed without an answer, is settled like a cancel.
    if (!answer) return finish_pick(std::move(pending.after), std::nullopt);
    if (const auto* failure = std::get_if<Failure>(&*answer)) {
        QW_LOG_WARN(kTarget, "no system file dialog ({}); showing the built-in file browser", failure->text);
        show_file_browser(std::move(pending.request), std::move(pending.after), true);
        return std::nullopt;
    }
    return finish_pick(std::move(pending.after), std::get<std::optional<std::string>>(std::move(*answer)));
}

// Settles a pick whichever way it came. The order counts: a name that is not UTF-8 is refused
// first; template and save follow-ups come next because they also have work to do without a path;
// then a missing path ends the rest as cancelled; what remains can rely on having a path.
ZuvaApp::PickResult ZuvaApp::finish_pick(AfterPick after, std::optional<std::string> path) {
    // A picked name that is not UTF-8 text can't travel in a command, whose arguments are JSON
    // text, and a readable form of it (U+FFFD for each bad byte) names another file: the pick is
    // refused, and nothing is opened or written.
    if (path && !base::utf8::valid(*path)) {
        const std::string shown = base::utf8::sanitize(*path);
        const std::string why = "the file name is not UTF-8 text; rename the file or pick another name";
        QW_LOG_WARN(kTarget, "picked {}: {}", shown, why);
        // The follow-ups that write a file get the "Couldn't save" wording, the others "Couldn't
        // open".
        const bool saving = std::holds_alternative<after::SaveDocument>(after) ||
                            std::holds_alternative<after::Export>(after) ||
                            std::holds_alternative<after::PrintPdf>(after);
        if (saving)
            status(i18n::fmt(i18n::t("Couldn't save {name}, so it is still open and nothing was lost: {error}"),
                             {{"name", prompt_name()}, {"error", why}}));
        else
            status(i18n::fmt(i18n::t("Couldn't open {path}: {error}"), {{"path", shown}, {"error", why}}));
        // The refused pick leaves neither an earlier template nor a picture marked for change
        // behind, as after a cancel.
        if (std::holds_alternative<after::TemplateFile>(after)) picked_template.reset();
        if (std::holds_alternative<after::InsertPicture>(after)) change_picture.reset();
        // A command waits behind this save, so the reason goes through save_failed with that
        // command, its arguments and its generation, as for a save that fails further down.
        if (auto* save = std::get_if<after::SaveDocument>(&after);
            save && std::holds_alternative<after_save::ThenRun>(save->then)) {
            auto& then = std::get<after_save::ThenRun>(save->then);
            return std::unexpected(save_failed(why, then.command, then.args.get(), then.generation));
        }
        return std::unexpected(UiError("bad parameters: " + why + ": " + shown));
    }
    // Reports success alone; an error passes through unchanged. It dereferences `path`, so it may
    // be called only after the check for a missing path.
    auto exported = [&](PickResult r) {
        if (r) status(i18n::fmt(i18n::t("Exported {path}"), {{"path", *path}}));
        return r;
    };
    // A cancel or an empty path also lands here and overwrites the earlier choice with none; the
    // result is then {"picked": null}, not the cancelled object.
    if (std::holds_alternative<after::TemplateFile>(after)) {
        if (path && path->empty()) path.reset();
        picked_template = path;
        return Json{{"picked", path ? Json(*path) : Json(nullptr)}};
    }
    if (auto* save = std::get_if<after::SaveDocument>(&after)) {
        // A PDF is written beside the window; it never becomes the document's own file. A save
        // that a command waits for stays a command, whose outcome that command needs at once.
        if (path && pdf_name(*path) && !std::holds_alternative<after_save::ThenRun>(save->then)) {
            PickResult r = pdf_export::start_save(*this, *path);
            if (r) {
                ui.backstage = false;
                canvas.focus_request = true;
                if (std::holds_alternative<after_save::EnableAutoSave>(save->then)) session->autosave = true;
            }
            return r;
        }
        // These starting values are the cancel case: no path means no error and nothing saved, so
        // a plain save answers {"saved": false}.
        PickResult r = Json(nullptr);
        bool done = false;
        if (path) {
            r = run("file.save", Json{{"path", *path}});
            done = saved_in(r);
            if (done) {
                ui.backstage = false;
                canvas.focus_request = true;
            }
        }
        // A failed save has told why through the command entry (its notice names the file).
        if (std::holds_alternative<after_save::Nothing>(save->then)) return Json{{"saved", done}};
        if (std::holds_alternative<after_save::EnableAutoSave>(save->then)) {
            // A cancelled or failed save leaves autosave as it was.
            if (done) session->autosave = true;
            return Json{{"saved", done}};
        }
        auto& then = std::get<after_save::ThenRun>(save->then);
        // A path with an error is a failed save; no path is a cancel, which goes on to the end of
        // this block.
        if (path && !r) {
            // The Save Changes prompt asks again with the reason: no notice besides it.
            notice.reset();
            return std::unexpected(save_failed(r.error().message(), then.command, then.args.get(), then.generation));
        }
        // Even after a save, the waiting command is held back when safely_saved says no.
        if (done && !safely_saved(done)) return Json{{"done", false}};
        // The command was queued for one document generation. If it was queued at 7 and the
        // session is now at 8, it is not run, since it would act on another document than the one
        // asked about.
        if (done && session->document_generation == then.generation)
            return run_after_prompt(then.command, then.args.get());
        // Reached on a cancel, on a result that saved nothing and on a changed generation: the
        // waiting command is given up, and the pending quit with it.
        quit_after_prompt = false;
        return Json{{"done", false}};
    }
    if (!path) {
        // Without this, the picture marked for change would still be set at the next picture pick.
        if (std::holds_alternative<after::InsertPicture>(after)) change_picture.reset();
        return cancelled();
    }
    const std::string& p = *path;
    // The branch is chosen at compile time for the alternative that `after` holds, so each one
    // reads just its own fields.
    return std::visit(
        [&](auto& a) -> PickResult {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, after::OpenDocument>) {
                // A failed open tells what the open itself tells, and nothing under it.
                auto r = run("file.open", Json{{"path", p}});
                // Done whether or not the open succeeded, unlike a save, which leaves the
                // backstage as it is on failure.
                ui.backstage = false;
                return r;
            } else if constexpr (std::is_same_v<A, after::InsertPicture>) {
                return insert_or_change_picture(Json{{"path", p}});
            } else if constexpr (std::is_same_v<A, after::Export>) {
                // PDF goes to pdf_export and its result is returned as it is, without the
                // "Exported" status set here.
                if (a.format == "pdf") return pdf_export::start(*this, p);
                if (a.format == "png") return exported(run("file.exportPng", Json{{"path", p}}));
                if (a.format == "wordml2003")
                    return exported(run("file.saveAs", Json{{"path", p}, {"format", "wordml2003"}}));
                // A format not named above is passed on by its path alone; the command gets no
                // "format" argument.
                return exported(run("file.saveAs", Json{{"path", p}}));
            } else if constexpr (std::is_same_v<A, after::PrintPdf>) {
                // Parameters that are not an object are replaced by an empty one, so that setting
                // "path" works; a "path" already among them is overwritten.
                Json params = a.params.get().is_object() ? a.params.get() : Json::object();
                params["path"] = p;
                return pdf_export::start_print(*this, p, params);
            } else if constexpr (std::is_same_v<A, after::LoadRecipients>) {
                // A workbook of several sheets asks which one in the Select Table dialog.
                return load_recipients(Json{{"path", p}});
            } else if constexpr (std::is_same_v<A, after::AddFont>) {
                return run("font.add", Json{{"path", p}});
            } else if constexpr (std::is_same_v<A, after::CompareFile>) {
                return dialogs_review::compare_file_picked(*this, a.revised, p);
            } else {
                return Json(nullptr);  // handled before the path was needed
            }
        },
        after);
}

// A platform without file paths is asked for the file, which arrives later as a delivered one.
void ZuvaApp::open_dialog() {
    // The pick_file hook wins over the dialogs when the host sets it. The result of ask_file is
    // dropped, since its notices reach the user through the status line.
    if (services.pick_file)
        services.pick_file("document");
    else
        (void)ask_file(Open{"document"}, after::OpenDocument{});
}

void ZuvaApp::pick_picture() {
    if (services.pick_file)
        services.pick_file("picture");
    else
        (void)ask_file(Open{"picture"}, after::InsertPicture{});
}

Asked ZuvaApp::save_as_dialog() {
    Asked outcome = ask_file(Save{default_save_name()}, after::SaveDocument{after_save::Nothing{}});
    if (auto* done = std::get_if<asked::Done>(&outcome)) done->result = Json(nullptr);  // only the kind is told
    return outcome;
}

void ZuvaApp::export_dialog(const std::string& format) {
    // The format name serves as the extension except for "wordml2003", which is written as XML: a
    // stem "Plan" gives "Plan.xml" for it and "Plan.pdf" for "pdf".
    const std::string ext = format == "wordml2003" ? "xml" : format;
    (void)ask_file(Save{title_stem() + "." + ext}, after::Export{format});
}

void ZuvaApp::print_pdf_dialog() {
    (void)ask_file(Save{title_stem() + ".pdf"}, after::PrintPdf{ui.print_settings.params()});
}

// Ends in one of three ways: a sheet has to be chosen and the dialog opens, the list is loaded and
// counted, or the error is returned with no status set here. The command's result goes back
// unchanged in each case.
ZuvaApp::PickResult ZuvaApp::load_recipients(const Json& args) {
    auto loaded = run("mailings.recipients", args);
    if (loaded && loaded->is_object() && loaded->value("chooseSheet", false) == true) {
        dialogs::SelectTableForm form;
        if (const auto it = loaded->find("sheets"); it != loaded->end() && it->is_array())
            for (const Json& sheet : *it)
                if (sheet.is_string()) form.sheets.push_back(sheet.get<std::string>());
        // The arguments, with the path in them, stay with the form, because the load is not
        // finished until a sheet is chosen.
        form.pending = args;
        dialog = dialogs::Dialog(std::move(form));
    } else if (loaded) {
        // Whichever way the list came (a picked file, a chosen sheet), the status line says how
        // many recipients it holds.
        const Json* records = loaded->is_object() && loaded->contains("records") ? &(*loaded)["records"] : nullptr;
        // Checked before the conversion to unsigned, where −1 would become a huge number. A
        // negative, fractional or missing count is shown as 0.
        const bool counted = records && records->is_number_integer() &&
                             (records->is_number_unsigned() || records->get<std::int64_t>() >= 0);
        const uint64_t count = counted ? records->get<uint64_t>() : 0;
        status(i18n::fmt(i18n::t("Recipients: {count}"), {{"count", std::to_string(count)}}));
    }
    return loaded;
}

// The hook's answer has three meanings: an error is shown and returned, true means that the
// default was changed, and false that the user still has to choose in the system settings.
ZuvaApp::PickResult ZuvaApp::make_default_app() {
    if (!services.default_app)
        return std::unexpected(
            i18n::t("Velmarrow Dore can't change the default apps here; use your system's settings"));
    const std::expected<bool, std::string> made = services.default_app();
    if (!made) {
        QW_LOG_WARN("quirewell_ui", "make default app: {}", made.error());
        std::string message =
            i18n::fmt(i18n::t("Couldn't make Velmarrow Dore the default: {error}"), {{"error", made.error()}});
        status(message);
        return std::unexpected(std::move(message));
    }
    if (*made) {
        status(i18n::t("Velmarrow Dore is now the default app for Dore documents."));
        return Json{{"default", true}};
    }
    status(i18n::t("In Default apps, choose Velmarrow Dore for the document types you want it to open."));
    return Json{{"settingsOpened", true}};
}

// Keeps the extension of the document's own file when it is one of four Word kinds, in its own
// spelling: "Plan.DOCM" proposes ".DOCM". A document from "Plan.odt", or one without a path, is
// proposed as ".docx".
std::string ZuvaApp::default_save_name() const {
    if (session->path) {
        const std::string name = base::utf8::sanitize(std::filesystem::path(*session->path).filename().native());
        if (auto ext = name_extension(name)) {
            const std::string lower = base::ascii_lower(*ext);
            if (lower == "docx" || lower == "docm" || lower == "dotx" || lower == "dotm")
                return title_stem() + "." + *ext;
        }
    }
    return title_stem() + ".docx";
}

void ZuvaApp::browse_builtin(const std::string& purpose) {
    // A native dialog still waiting is settled as cancelled first, so its follow-up is not left
    // hanging. Its channel is let go, and a later answer is no longer read.
    if (pending_dialog) {
        PendingDialog pending = std::move(*pending_dialog);
        pending_dialog.reset();
        (void)finish_pick(std::move(pending.after), std::nullopt);
    }
    // A browser already open stays as it is, even if it was opened for another purpose.
    if (file_browser) return;
    if (purpose == "save")
        show_file_browser(Save{default_save_name()}, after::SaveDocument{after_save::Nothing{}}, false);
    else if (purpose == "recipients")
        show_file_browser(Open{"recipients"}, after::LoadRecipients{}, false);
    else if (purpose == "picture")
        show_file_browser(Open{"picture"}, after::InsertPicture{}, false);
    else
        show_file_browser(Open{"document"}, after::OpenDocument{}, false);
}

void ZuvaApp::show_file_browser(FileDialogRequest request, AfterPick after, bool fallback) {
    namespace fs = std::filesystem;
    auto is_folder = [](const fs::path& p) {
        // The error-code overload makes a path that can't be examined count as no folder instead
        // of throwing.
        std::error_code ec;
        return fs::is_directory(p, ec);
    };
    fs::path start;
    // The first that fits wins: the remembered folder, the document's folder, the home folder, the
    // working directory, then "/". A relative document path such as "a.docx" has an empty parent
    // and is passed over. The home folder is not tested here; if it can't be read, the listing
    // shows the error.
    if (browser_folder && is_folder(*browser_folder)) {
        start = *browser_folder;
    } else if (fs::path parent = session->path ? fs::path(*session->path).parent_path() : fs::path();
               !parent.empty() && is_folder(parent)) {
        start = parent;
    } else if (auto home = file_browser::home()) {
        start = *home;
    } else {
        std::error_code ec;
        start = fs::current_path(ec);
        if (ec || start.empty()) start = "/";
    }
    auto b = std::make_unique<file_browser::FileBrowser>();
    // The request is read for the name and the filters before it is moved into the browser below.
    if (const auto* save = std::get_if<Save>(&request)) {
        b->file_name = save->name;
        b->filters = file_browser::save_filters(save->name);
    } else {
        b->filters = open_filters(std::get<Open>(request).purpose);
    }
    b->request = std::move(request);
    b->after = std::move(after);
    b->fallback = fallback;
    // Comes after the filters are set, because the listing keeps only files that match the chosen
    // one.
    b->navigate(start);
    file_browser = std::move(b);
    if (host) host->request_repaint();
}

}  // namespace quirewell::interface

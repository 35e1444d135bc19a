// The File view pages about the open document: Info (properties, password, statistics and
// location), Recover (the crash-recovery copies), Print (the Print Markup switch above the print
// page) and Export (the export buttons).
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/recovery/service.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "engine/settings/prefs.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/file_view/backstage.hpp"
#include "interface/file_view/backstage_internal.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/pdf_export_internal.hpp"
#include "interface/file_view/print_page.hpp"
#include "interface/file_view/state.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::backstage {

using Json = nlohmann::json;

namespace {

// Runs parallel to kPropertyLabels and property_texts: one index picks the same property in all
// three, so a change of order has to be made in each.
constexpr const char* kPropertyMembers[] = {"title", "subject", "author", "keywords", "category"};

void section(const char* text) {
    fonts::push(fonts::Family::semibold, 15.0f);
    ImGui::TextUnformatted(i18n::t(text).c_str());
    fonts::pop();
}

// Returns copies, so the input fields edit local texts and the document changes only when
// commit_properties runs its command. The "author" member is the document's `creator`.
std::array<std::string, 5> property_texts(const doc::CoreProps& core) {
    return {core.title, core.subject, core.creator, core.keywords, core.category};
}

}  // namespace

// Runs once a frame, also when nothing was typed, because the last step has to notice that the
// focus has moved. `info_last_property` and `info_edit_generation` carry the run of typing from
// one frame to the next.
void commit_properties(file_view::FileViewContext& ctx, const std::array<std::string, 5>& texts,
                       std::optional<std::size_t> changed, std::optional<std::size_t> focused) {
    engine::Session& session = ctx.session;
    auto focused_label = [&]() -> std::optional<std::string> {
        if (!focused || *focused >= kPropertyLabels.size()) return std::nullopt;
        return std::string(kPropertyLabels[*focused]);
    };
    if (changed && *changed < kPropertyLabels.size()) {
        const std::string label(kPropertyLabels[*changed]);
        // Typing "ab" into Title: "a" finds no last property, so it makes its own undo step and
        // records the label and the generation. "b" finds both unchanged and joins that step. An
        // edit from elsewhere moves the generation on, and the next key starts a new step.
        if (ctx.state.info_last_property == label && ctx.state.info_edit_generation == session.edit_generation)
            session.join_previous = true;
        Json args = Json::object();
        // All five texts are sent, though only one of them changed.
        for (std::size_t i = 0; i < texts.size(); ++i) args[kPropertyMembers[i]] = texts[i];
        if (ctx.run("file.properties", args)) {
            ctx.state.info_last_property = label;
            // Read after the command, so that the generation this edit produced is the one the
            // next keystroke is compared with.
            ctx.state.info_edit_generation = session.edit_generation;
        } else {
            session.join_previous = false;  // refused before the session took it
            // With no last property, the next keystroke cannot join a step that was never made.
            ctx.state.info_last_property.reset();
        }
    }
    // Leaving the field ends the run: with Title recorded and Subject or no field focused, the
    // record is dropped, and coming back to Title starts a new undo step.
    if (ctx.state.info_last_property != focused_label()) ctx.state.info_last_property.reset();
}

std::string statistic_line(std::string_view label, const Json& info, const char* member) {
    std::string line = i18n::t(label) + ": ";
    // dump() writes the value as JSON: the number 3 gives "3", a string would keep its quotes and
    // a null would read "null". When `info` is no object, as after a failed query, the line ends
    // after the colon.
    if (info.is_object())
        if (auto it = info.find(member); it != info.end()) line += it->dump();
    return line;
}

std::string location_line(const Json& info) {
    // Points into `info`, which outlives the call. It stays null when `info` is no object or
    // "path" is missing or not a string, and the line then says the document is not saved yet.
    const Json* path = nullptr;
    if (info.is_object())
        if (auto it = info.find("path"); it != info.end() && it->is_string()) path = &*it;
    return i18n::fmt(i18n::t("Location: {path}"),
                     {{"path", path ? path->get_ref<const std::string&>() : i18n::t("Not saved yet")}});
}

// Builds the page's content without drawing. The service pointer may be null, so everything read
// from it hangs on `running`; `loaded` also needs the service to be enabled.
RecoveryView recovery_view(const file_view::FileViewContext& ctx) {
    RecoveryView view;
    const engine::recovery::Recovery* service = ctx.session.recovery.get();
    const bool running = service && service->alive;
    const bool loaded = running && service->enabled;
    // The notes do not exclude each other: a document with a password and no running service gets
    // this one and the "unavailable or still loading" one.
    if (ctx.session.password) view.notes.push_back(i18n::t("Recovery is disabled while this document has a password."));
    if (running && service->error) view.notes.push_back(*service->error);
    if (!loaded) view.notes.push_back(i18n::t("Local recovery is unavailable or still loading."));
    // Copied even when the service is not enabled, so copies it already lists can still be shown.
    // The "No recovery copies." note waits for `loaded`, since an empty list means little before
    // that.
    if (running) view.entries = service->documents;
    if (loaded && view.entries.empty()) view.notes.push_back(i18n::t("No recovery copies."));
    view.busy = running && service->busy;
    view.can_refresh = loaded && !view.busy;
    return view;
}

void info_page(file_view::FileViewContext& ctx) {
    heading("Info");
    // Asked every frame: while the document is laid out behind the window, the page counts the
    // pages laid out so far, as the status bar does, rather than stop the window until the end.
    engine::Session& session = ctx.session;
    // The old value is put back right after the query, so other commands on this session do not
    // inherit the partial page count.
    const bool so_far = std::exchange(session.layout_so_far, true);
    auto answered = session.run("file.info", Json::object());
    session.layout_so_far = so_far;
    // A failed query becomes null rather than an error. The page is still drawn, with empty
    // statistics, no location and the text for a document without a password.
    Json info = answered ? std::move(*answered) : Json(nullptr);
    if (const auto progress = session.layout_progress(); progress && info.is_object()) {
        // On an object without "pages" the index operator inserts a null, which then counts as 0.
        // The larger number wins: an answer of 3 with 5 pages laid out shows 5.
        const Json& pages = info["pages"];
        info["pages"] = std::max<uint64_t>(pages.is_number_unsigned() ? pages.get<uint64_t>() : 0, progress->pages);
    }
    if (ImGui::BeginTable("backstage_info_columns", 2, ImGuiTableFlags_SizingStretchSame)) {
        ImGui::TableNextColumn();
        section("Properties");
        // Something else changed the document while a field was being typed into (an undo, a
        // script): the field lets go, so that it shows the properties as they now are instead
        // of writing its own text back over them.
        if (ctx.state.info_last_property && ctx.state.info_edit_generation != ctx.session.edit_generation) {
            ImGui::ClearActiveID();
            ctx.state.info_last_property.reset();
        }
        // Taken from the document again each frame, so the fields follow undo and other edits; an
        // edited text lives on only if commit_properties gets it accepted.
        std::array<std::string, 5> texts = property_texts(ctx.session.doc.core);
        std::optional<std::size_t> changed, focused;
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(6, 3));
        if (ImGui::BeginTable("props", 2, ImGuiTableFlags_SizingFixedFit)) {
            ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed);
            ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthStretch);
            for (std::size_t i = 0; i < texts.size(); ++i) {
                ImGui::TableNextColumn();
                ImGui::AlignTextToFramePadding();
                const std::string label = i18n::t(kPropertyLabels[i]);
                ImGui::TextUnformatted(label.c_str());
                ImGui::TableNextColumn();
                ImGui::SetNextItemWidth(-1);
                a11y::label_next(label);  // screen readers call the field by its row's label
                // Built from the English label, so the field keeps its ImGui id when the interface
                // language changes.
                const std::string id = "##info-prop" + std::string(kPropertyLabels[i]);
                if (widgets::line_field(id.c_str(), texts[i])) changed = i;
                // Asks about the last item submitted, so it has to follow the field directly.
                if (ImGui::IsItemActive()) focused = i;
            }
            ImGui::EndTable();
        }
        ImGui::PopStyleVar();
        // Called after the inner table and its style are closed, so the command does not run in
        // the middle of the row loop.
        commit_properties(ctx, texts, changed, focused);
        widgets::space(18);
        section("Protect Document");
        // Only a JSON true counts. A missing member, another type or a failed query shows the
        // branch for a document without a password.
        const bool encrypted = info.is_object() && info.value("encrypted", Json(false)) == Json(true);
        // Callers append "##" and a name: ImGui hides that part of a label but uses it for the id.
        auto protect_button = [](const std::string& label) {
            fonts::push(fonts::Family::medium, 13.5f);
            const bool clicked = widgets::button(label.c_str());
            fonts::pop();
            return clicked;
        };
        if (encrypted) {
            ImGui::TextWrapped("%s", i18n::t("A password is required to open this document.").c_str());
            if (protect_button(i18n::t("Change Password\u2026") + "##info_change_password"))
                (void)ctx.run("file.encrypt", Json::object());
            ImGui::SameLine();
            // The explicit null password sets this request apart from the empty arguments that the
            // other two buttons send.
            if (protect_button(i18n::t("Remove Password") + "##info_remove_password"))
                (void)ctx.run("file.encrypt", Json{{"password", nullptr}});
        } else {
            ImGui::TextWrapped(
                "%s", i18n::t("Anyone can open this document. Encrypt it with a password to keep it private.").c_str());
            if (protect_button(i18n::t("Encrypt with Password\u2026") + "##info_encrypt"))
                (void)ctx.run("file.encrypt", Json::object());
        }
        ImGui::TableNextColumn();
        section("Statistics");
        static constexpr std::pair<const char*, const char*> kLines[] = {{"Pages", "pages"},
                                                                         {"Words", "words"},
                                                                         {"Paragraphs", "paragraphs"},
                                                                         {"Sections", "sections"},
                                                                         {"Comments", "comments"}};
        for (const auto& [label, member] : kLines) ImGui::TextUnformatted(statistic_line(label, info, member).c_str());
        ImGui::TextWrapped("%s", location_line(info).c_str());
        ImGui::EndTable();
    }
}

void recovery_page(file_view::FileViewContext& ctx) {
    // White on black: text, and buttons of translucent white.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, IM_COL32(255, 255, 255, 110));
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(255, 255, 255, 38));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(255, 255, 255, 64));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(255, 255, 255, 90));
    ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(255, 255, 255, 110));
    heading("Recover documents");
    ImGui::TextWrapped("%s", i18n::t("Restore opens an unsaved copy. Your original file stays unchanged.").c_str());
    widgets::space(20);
    // One copy serves the whole frame, so the list and the busy state cannot change between the
    // rows being drawn.
    const RecoveryView view = recovery_view(ctx);
    for (const std::string& note : view.notes) ImGui::TextWrapped("%s", note.c_str());
    if (!view.entries.empty() && ImGui::BeginTable("recovery_documents", 3, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(24, 16));
        // Each column fits its widest cell but is never narrower than 180 points: the header
        // row's cells reach that far.
        fonts::push(fonts::Family::semibold, 13.0f);
        // The third header is empty because that column holds the buttons; it still passes through
        // the loop to get its minimum width.
        for (const std::string& header : {i18n::t("Document"), i18n::t("Recovery copy"), std::string()}) {
            ImGui::TableNextColumn();
            const float x = ImGui::GetCursorPosX();
            ImGui::TextUnformatted(header.c_str());
            ImGui::SameLine(0, 0);
            // A header 60 points wide ends at x + 60 and is moved on to x + 180; one of 200 points
            // keeps its own end.
            ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), x + 180));
            // Moving the cursor alone submits nothing. The empty item makes the new position count
            // towards the column's width.
            ImGui::Dummy(ImVec2(0, 0));
        }
        fonts::pop();
        // Clicks are only noted inside the loop. The commands run after EndTable, when the table
        // and its style are closed and the entries are no longer being walked.
        std::optional<Json> restore, discard;
        for (const auto& entry : view.entries) {
            // Every row has the same two button labels, so the entry's id is what tells them
            // apart.
            ImGui::PushID(entry.id.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(entry.name.c_str());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(entry.savedAt.c_str());
            ImGui::TableNextColumn();
            // Begin and end both test `view.busy`, which does not change during the frame, so the
            // pair stays balanced.
            if (view.busy) ImGui::BeginDisabled();
            if (widgets::button(i18n::t("Restore").c_str())) restore = Json{{"restore", entry.id}};
            ImGui::SameLine();
            if (widgets::button(i18n::t("Discard\u2026").c_str())) discard = Json{{"id", entry.id}};
            if (view.busy) ImGui::EndDisabled();
            ImGui::PopID();
        }
        ImGui::PopStyleVar();
        ImGui::EndTable();
        if (restore) (void)ctx.run("file.recover", *restore);
        if (discard) (void)ctx.run("ui.recoveryDiscard", *discard);
    }
    widgets::space(20);
    if (widgets::button((i18n::t("Continue without restoring") + "##recovery_continue").c_str())) {
        (void)ctx.run("ui.backstage", Json{{"value", false}});
        // Asks for the keyboard focus to go to the pages, as a click on a template does.
        ctx.widgets.pages_focus_request = true;
    }
    ImGui::SameLine();
    // Refresh is greyed out while the service is not loaded or is busy; the button beside it works
    // in either case.
    if (!view.can_refresh) ImGui::BeginDisabled();
    if (widgets::button((i18n::t("Refresh") + "##recovery_refresh").c_str()))
        (void)ctx.run("file.recover", Json{{"refresh", true}});
    if (!view.can_refresh) ImGui::EndDisabled();
    // Matches the six colours pushed at the top. No path returns in between, and a colour added
    // there has to be counted here.
    ImGui::PopStyleColor(6);
}

void export_page(file_view::FileViewContext& ctx) {
    if (ctx.ui.backstagePage == "print") {
        heading("Print");
        // A local copy: the box flips it, but the preference is left to the command. The next
        // frame reads the preference again, so a refused change shows as the old state.
        bool markup = ctx.session.prefs.printMarkup;
        if (widgets::check((i18n::t("Print Markup") + "##print_markup").c_str(), &markup))
            (void)ctx.run("file.printMarkup", Json{{"value", markup}});
        // Refers to the check box, the last item submitted, so nothing may be drawn between the
        // two.
        if (ImGui::IsItemHovered())
            widgets::tooltip("%s", i18n::t("Comments beside each page and tracked changes in PDFs, prints and images; "
                                           "a comment list at the end of web pages, Markdown and text.")
                                       .c_str());
        widgets::space(12);
        print_page::show(ctx);
        // Keeps the export heading, buttons and progress off the Print page.
        return;
    }
    heading("Export");
    ImGui::TextWrapped(
        "%s",
        i18n::t("Save a copy in another format. Printing goes through a PDF you can print from any viewer.").c_str());
    widgets::space(12);
    print_page::export_formats(ctx);
    // Below the buttons, which stay where they were.
    widgets::space(8);
    pdf_export::show_progress(ctx);
}

}  // namespace quirewell::interface::backstage

#include "interface/dialogs/refs_sources.hpp"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "docjson/value.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/family_steps.hpp"
#include "interface/dialogs/insert_family.hpp"
#include "interface/dialogs/refs_caption.hpp"
#include "interface/dialogs/refs_pieces.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::dialogs_refs {

// Steps the tests reach as well (declared again in them).
namespace detail {
// The English label of a source type; empty for a type outside the list.
std::string_view source_type_label(std::string_view kind);
// A row of the manager's list: the tag, " — ", then the non-empty of author, title and year
// joined by "; ".
std::string source_line(const doc::Source& source);
}  // namespace detail
using detail::source_line;
using detail::source_type_label;

using Json = nlohmann::json;

namespace {

using SourceField = std::pair<std::string_view, std::string_view>;

struct SourceType {
    std::string_view key, label;
    std::vector<SourceField> fields;
};

const std::vector<SourceType>& source_types() {
    static const std::vector<SourceType> types{
        {"book",
         "Book",
         {{"author", "Author"}, {"title", "Title"}, {"year", "Year"}, {"city", "City"}, {"publisher", "Publisher"}}},
        {"bookSection",
         "Chapter in a book",
         {{"author", "Author"},
          {"title", "Title"},
          {"journal", "Book title"},
          {"year", "Year"},
          {"pages", "Pages"},
          {"city", "City"},
          {"publisher", "Publisher"}}},
        {"article",
         "Journal article",
         {{"author", "Author"},
          {"title", "Title"},
          {"journal", "Journal"},
          {"year", "Year"},
          {"volume", "Volume"},
          {"pages", "Pages"}}},
        {"periodical",
         "Magazine or newspaper article",
         {{"author", "Author"},
          {"title", "Title"},
          {"journal", "Periodical"},
          {"year", "Year"},
          {"month", "Month"},
          {"day", "Day"},
          {"pages", "Pages"}}},
        {"conference",
         "Conference paper",
         {{"author", "Author"},
          {"title", "Title"},
          {"journal", "Conference"},
          {"year", "Year"},
          {"pages", "Pages"},
          {"city", "City"},
          {"publisher", "Publisher"}}},
        {"report",
         "Report",
         {{"author", "Author"}, {"title", "Title"}, {"year", "Year"}, {"publisher", "Institution"}, {"city", "City"}}},
        {"website",
         "Website",
         {{"author", "Author"},
          {"title", "Page title"},
          {"journal", "Site name"},
          {"year", "Year"},
          {"month", "Month"},
          {"day", "Day"},
          {"url", "URL"}}},
        {"film", "Film", {{"author", "Author"}, {"title", "Title"}, {"publisher", "Studio"}, {"year", "Year"}}},
        {"other",
         "Other",
         {{"author", "Author"}, {"title", "Title"}, {"year", "Year"}, {"city", "City"}, {"publisher", "Publisher"}}},
    };
    return types;
}

// Every bibliography field, in the order "Show every bibliography field" adds them.
constexpr std::array<SourceField, 17> kAllSourceFields{{
    {"author", "Author"},
    {"editor", "Editor"},
    {"title", "Title"},
    {"journal", "Container Title"},
    {"year", "Year"},
    {"month", "Month"},
    {"day", "Day"},
    {"city", "City"},
    {"publisher", "Publisher"},
    {"edition", "Edition"},
    {"volume", "Volume"},
    {"issue", "Issue"},
    {"pages", "Pages"},
    {"url", "URL"},
    {"doi", "DOI"},
    {"accessed", "Accessed on"},
    {"tag", "Tag"},
}};

const SourceType& type_of(std::string_view kind) {
    const auto& types = source_types();
    for (const SourceType& t : types)
        if (t.key == kind) return t;
    return types.front();
}

constexpr float kSourceListWidth = 380, kSourceListLeast = 160, kSourceListMost = 220;
constexpr float kSourceFieldWidth = 260, kSourceKindWidth = 200;

// A button of the manager's row, after the previous one on its line when it fits there; dimmed
// and inert while not enabled. True when clicked.
bool source_flow_button(const char* english, bool enabled, std::string_view key, bool first, float row_width) {
    const std::string label = i18n::t(english);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float w = ImGui::CalcTextSize(label.c_str()).x + 2 * style.FramePadding.x;
    if (!first) {
        ImGui::SameLine();
        if (ImGui::GetCursorPosX() + w > row_width) ImGui::NewLine();
    }
    ImGui::BeginDisabled(!enabled);
    const bool clicked = widgets::button(label.c_str());
    ImGui::EndDisabled();
    dialogs::mark_item(key, enabled);
    return clicked && enabled;
}

// The framed list of the document's sources; the row clicked becomes `selected`.
void source_list(const std::vector<doc::Source>& sources, std::optional<std::size_t>& selected) {
    const theme::Tokens& t = theme::Tokens::get();
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // At least 160 points high, growing with its rows up to 220 points, beyond which it scrolls.
    const float inner = std::clamp(row * static_cast<float>(sources.size()), kSourceListLeast, kSourceListMost);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4, 4));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1);
    ImGui::PushStyleColor(ImGuiCol_Border, t.border.packed());
    if (ImGui::BeginChild("src_list", ImVec2(kSourceListWidth + 8, inner + 8), true)) {
        if (sources.empty()) {
            ImGui::PushStyleColor(ImGuiCol_Text, t.text_muted.packed());
            ImGui::TextUnformatted(i18n::t("No sources yet.").c_str());
            ImGui::PopStyleColor();
        }
        for (std::size_t i = 0; i < sources.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(source_line(sources[i]).c_str(), selected == i)) selected = i;
            dialogs::mark_item("sources.row." + std::to_string(i));
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

enum class SourcePage : std::uint8_t { stay, close, manager, editor };

// The editor for a new source of kind "book": opened by name it cites the source and closes;
// from the manager it only adds it and goes back there.
SourceForm new_source(bool from_manager) {
    SourceForm f;
    f.source.kind = "book";
    f.cite = !from_manager;
    f.back = from_manager;
    return f;
}

// The close row: 8 points, then the row's cancelling "Close" at the right edge, a plain button,
// marked "close"; true when it was clicked or Escape pressed.
bool close_row() {
    widgets::space(8);
    bool close = dialogs::escape_pressed();
    dialogs::RightToLeft row;
    if (row.button(i18n::t("Close"))) close = true;
    dialogs::mark_item("close");
    return close;
}

// The Source Manager: `next` receives the editor's form when New… or Edit… was clicked.
SourcePage sources_ui(dialogs::DialogContext& ctx, std::optional<std::size_t>& selected, SourceForm& next) {
    const std::vector<doc::Source>& sources = ctx.session.doc.sources;
    ImGui::TextUnformatted(i18n::t("Sources in this document:").c_str());
    source_list(sources, selected);
    const doc::Source* chosen = selected && *selected < sources.size() ? &sources[*selected] : nullptr;
    widgets::space(6);
    const float row_width = ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, kSourceListWidth + 8);
    const bool add = source_flow_button("New\u2026", true, "sources.new", true, row_width);
    const bool edit = source_flow_button("Edit\u2026", chosen, "sources.edit", false, row_width);
    const bool remove = source_flow_button("Delete", chosen, "sources.delete", false, row_width);
    const bool cite = source_flow_button("Insert Citation", chosen, "sources.cite", false, row_width);
    const bool close = close_row();
    // Close and Escape win over a page asked for in the same frame.
    if (close) return SourcePage::close;
    if (add) {
        next = new_source(true);
        return SourcePage::editor;
    }
    if (edit && chosen) {
        next.source = *chosen;  // the editor of a copy, going back to the manager
        next.edit = next.back = true;
        return SourcePage::editor;
    }
    if (remove && chosen) {
        const Json args{{"remove", chosen->tag}};
        selected.reset();  // whatever the outcome
        if (auto r = ctx.run("references.sources", args); !r) ctx.status(std::string(r.error().message()));
    }
    if (cite && chosen) {
        // A citation closes the dialog; a refusal is told in the status line and the list stays.
        auto r = ctx.run("references.citation", Json{{"tag", chosen->tag}});
        if (r) return SourcePage::close;
        ctx.status(std::string(r.error().message()));
    }
    return SourcePage::stay;
}

// The source type's drop-down: its label shown, a type picked stores its key.
void source_kind(std::string& kind) {
    ImGui::SetNextItemWidth(kSourceKindWidth);
    // A kind outside the table shows an empty face: "Book" there would name a type the source
    // does not have (OK keeps and sends the kind as read).
    const std::string_view label = source_type_label(kind);
    if (widgets::combo_begin("##src_kind", label.empty() ? "" : i18n::t(label).c_str())) {
        for (const SourceType& t : source_types())
            if (widgets::selectable(i18n::t(t.label).c_str(), kind == t.key)) kind = std::string(t.key);
        widgets::combo_end();
    }
}

// The source editor: gives manager or close once confirmed or cancelled.
SourcePage source_ui(dialogs::DialogContext& ctx, SourceForm& f) {
    // Two columns 10 points apart, rows 5 points apart.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, 2.5f));
    if (ImGui::BeginTable("src", 2, ImGuiTableFlags_SizingFixedFit)) {
        grid_label("Source type:");
        source_kind(f.source.kind);
        dialogs::mark_item("source.kind");
        for (const auto& [key, label] : f.fields()) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted((i18n::t(label) + ":").c_str());
            ImGui::TableSetColumnIndex(1);
            std::string* text = field_mut(f.source, key);
            if (!text) continue;
            const bool locked = key == "tag" && f.edit;
            const char* hint = key == "tag"      ? "Made from the author and year when empty"
                               : key == "author" ? "Last, First; Last, First"
                                                 : nullptr;
            ImGui::BeginDisabled(locked);
            line_field(("##src_" + std::string(key)).c_str(), *text, kSourceFieldWidth, hint);
            ImGui::EndDisabled();
            dialogs::mark_item("source." + std::string(key), !locked);
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    widgets::check(i18n::t("Show every bibliography field").c_str(), &f.showAll);
    dialogs::mark_item("source.showAll");
    const auto [ok, cancel] = dialogs_insert::buttons(ctx, "OK", "Cancel", true);
    if (ok) {
        // Hidden fields keep their values and go too; a missing tag is the command's to make.
        const Json source = docjson::to_value(f.source);
        auto r = f.cite ? ctx.run("references.citation", Json{{"source", source}})
                        : ctx.run("references.sources", Json{{"add", source}});
        if (!r) ctx.status(std::string(r.error().message()));
    }
    if (!ok && !cancel) return SourcePage::stay;
    return f.back ? SourcePage::manager : SourcePage::close;
}

}  // namespace

std::vector<std::pair<std::string_view, std::string_view>> SourceForm::fields() const {
    std::vector<SourceField> out = type_of(source.kind).fields;
    const std::size_t own = out.size();
    const auto shown = [&](std::string_view key) {
        return std::any_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(own),
                           [&](const SourceField& f) { return f.first == key; });
    };
    if (showAll)
        for (const SourceField& f : kAllSourceFields)
            if (f.first != "tag" && !shown(f.first)) out.push_back(f);
    out.emplace_back("tag", "Tag");
    return out;
}

// Members in declaration order; scripts read them sorted by name, as every reply object is written.
Json source_json(const SourceForm& f) {
    return Json{{"source", docjson::to_value(f.source)},
                {"showAll", f.showAll},
                {"edit", f.edit},
                {"cite", f.cite},
                {"back", f.back}};
}

std::string* field_mut(doc::Source& s, std::string_view key) {
    const std::pair<std::string_view, std::string doc::Source::*> members[] = {
        {"tag", &doc::Source::tag},
        {"author", &doc::Source::author},
        {"title", &doc::Source::title},
        {"year", &doc::Source::year},
        {"publisher", &doc::Source::publisher},
        {"city", &doc::Source::city},
        {"journal", &doc::Source::journal},
        {"volume", &doc::Source::volume},
        {"pages", &doc::Source::pages},
        {"url", &doc::Source::url},
        {"editor", &doc::Source::editor},
        {"edition", &doc::Source::edition},
        {"issue", &doc::Source::issue},
        {"month", &doc::Source::month},
        {"day", &doc::Source::day},
        {"accessed", &doc::Source::accessed},
        {"doi", &doc::Source::doi},
    };
    for (const auto& [name, member] : members)
        if (name == key) return &(s.*member);
    return nullptr;
}

std::string detail::source_line(const doc::Source& s) {
    std::string rest;
    for (const std::string* part : {&s.author, &s.title, &s.year}) {
        if (part->empty()) continue;
        if (!rest.empty()) rest += "; ";
        rest += *part;
    }
    return s.tag + " \u2014 " + rest;
}

std::string_view detail::source_type_label(std::string_view kind) {
    for (const SourceType& t : source_types())
        if (t.key == kind) return t.label;
    return {};
}

std::optional<dialogs::RefsDialog> open_sources(std::string_view name) {
    if (name == "sourceManager") return dialogs::RefsDialog{dialogs::RefsDialog::Sources{}};
    if (name != "createSource") return std::nullopt;
    return dialogs::RefsDialog{dialogs::RefsDialog::Source{dialogs::Box<SourceForm>(new_source(false))}};
}

bool source_pages(dialogs::DialogContext& ctx, dialogs::RefsDialog& d) {
    using Refs = dialogs::RefsDialog;
    auto* editor = std::get_if<Refs::Source>(&d.page);
    auto* manager = std::get_if<Refs::Sources>(&d.page);
    if (!editor && !manager) return true;
    SourceForm next;
    const SourcePage page = editor ? source_ui(ctx, *editor->form) : sources_ui(ctx, manager->selected, next);
    switch (page) {
    case SourcePage::stay:
        return false;
    case SourcePage::close:
        return true;
    case SourcePage::manager:
        d.page = Refs::Sources{};
        return false;
    case SourcePage::editor:
        d.page = Refs::Source{dialogs::Box<SourceForm>(std::move(next))};
        return false;
    }
    return false;
}

}  // namespace quirewell::interface::dialogs_refs

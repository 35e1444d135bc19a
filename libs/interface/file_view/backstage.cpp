#include "interface/file_view/backstage.hpp"
#include "interface/file_view/backstage_internal.hpp"

#include <imgui.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/file_view/backstage_filters.hpp"
#include "interface/file_view/backstage_new.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/options_window.hpp"
#include "interface/file_view/print_page.hpp"
#include "interface/file_view/state.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface::backstage {

using detail::entry_enabled;
using detail::guard_page;
using detail::page_to_draw;

using Json = nlohmann::json;

namespace {

constexpr float kNavWidth = 200;
constexpr float kEntryHeight = 38;
constexpr float kFooterRowHeight = 32;
constexpr float kBackRowHeight = 40;
constexpr std::string_view kPages[] = {"home",   "new",   "open",   "info",   "recover",
                                       "saveAs", "print", "export", "options"};

constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);

// One row of the navigation column; true when clicked.
bool nav_row(const char* id, std::string_view label, float y, float height, bool current, bool enabled) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p(0, y);
    ImGui::SetCursorScreenPos(p);
    const std::string text = i18n::t(label);
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(kNavWidth, height));
    a11y::note_item({.role = a11y::Role::button, .name = text});
    const bool hovered = enabled && ImGui::IsItemHovered();
    if (!enabled) ImGui::EndDisabled();
    const ImVec2 q(kNavWidth, y + height);
    if (current)
        dl->AddRectFilled(p, q, IM_COL32(255, 255, 255, 46));
    else if (hovered)
        dl->AddRectFilled(p, q, IM_COL32(255, 255, 255, 26));
    fonts::push(current ? fonts::Family::semibold : fonts::Family::medium, 14.0f);
    const float th = ImGui::GetFontSize();
    dl->AddText(ImVec2(22, y + (height - th) * 0.5f),
                enabled ? theme::kNavigationText.packed() : IM_COL32(255, 255, 255, 110), text.c_str());
    fonts::pop();
    return clicked && enabled;
}

// One of the rows at the foot of the navigation column, 200 × 32 points: a white fill at 26/255
// under the pointer, the white label 22 points in, in 13-point text; true when clicked.
bool footer_row(const char* id, std::string_view label, float y) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 p(0, y), q(kNavWidth, y + kFooterRowHeight);
    ImGui::SetCursorScreenPos(p);
    const std::string text = i18n::t(label);
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(kNavWidth, kFooterRowHeight));
    a11y::note_item({.role = a11y::Role::button, .name = text});
    if (ImGui::IsItemHovered()) dl->AddRectFilled(p, q, IM_COL32(255, 255, 255, 26));
    fonts::push(fonts::Family::proportional, 13.0f);
    dl->AddText(ImVec2(22, y + (kFooterRowHeight - ImGui::GetFontSize()) * 0.5f), theme::kNavigationText.packed(),
                text.c_str());
    fonts::pop();
    return clicked;
}

void navigation(file_view::FileViewContext& ctx, float height, ImU32 fill) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(kNavWidth, height), fill);
    const bool open = ctx.document_open();
    // No title bar of our own on this platform: the back control is a row at the top.
    float y = 12;
    ImGui::SetCursorScreenPos(ImVec2(0, y));
    const bool back = ImGui::InvisibleButton("backstage_back", ImVec2(kNavWidth, kBackRowHeight));
    if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = i18n::t("Back")});
    icons::paint(
        dl, icons::IconRect{26 - 9, y + kBackRowHeight * 0.5f - 9, 26 - 9 + 18, y + kBackRowHeight * 0.5f - 9 + 18},
        "chevronLeft", theme::kNavigationText, theme::kNavigationText);
    y += kBackRowHeight + 6;
    std::optional<std::string_view> clicked;
    for (const NavEntry& entry : kNavigation) {
        const std::string id = "backstage_nav_" + std::string(entry.id);
        if (nav_row(id.c_str(), entry.label, y, kEntryHeight, ctx.ui.backstagePage == entry.id,
                    entry_enabled(entry.id, open)))
            clicked = entry.id;
        y += kEntryHeight;
    }
    // Support, and under it, lowest, About: at the foot of the column, and always below the
    // entries; a window too short for both runs them on past its bottom edge.
    const float about_y = std::max(height - 12 - kFooterRowHeight, y + kFooterRowHeight);
    if (footer_row("backstage_support", "Support", about_y - kFooterRowHeight))
        (void)ctx.run("ui.discord", Json::object());
    if (footer_row("backstage_about", "About", about_y)) (void)ctx.run("ui.dialog", Json{{"name", "about"}});
    if (clicked) activate(ctx, *clicked);
    // Not while a dialog is open over the view (About, a password prompt): the Escape that closes
    // the dialog would close the view under it as well.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) && !ctx.pending_dialog &&
                        !ctx.file_browser && !ctx.modal_open();
    if (back || escape) close(ctx);
}

// The New page below its heading: the search field, then the tiles of the templates that match
// its text, trimmed and lower-cased, or a note that none does.
void new_page_body(file_view::FileViewContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    // The search text outlasts page changes, not the run: it is kept in the toolkit's memory,
    // whatever its length.
    const ImGuiID key = memory::id("backstage_template_search");
    const std::optional<std::string> kept = memory::get<std::string>(key);
    std::string search = kept ? *kept : std::string();
    ImGui::SetNextItemWidth(360);
    if (widgets::line_field("##backstage_template_search", search, 0, i18n::t("Search for templates").c_str()))
        memory::set<std::string>(key, search);
    widgets::space(18);
    const std::string query = doc::unicode::to_lower(std::string(base::trim_white_space(search)));
    const auto shown = matching_templates(query, templates());
    if (shown.empty()) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()), "%s",
                           i18n::t("No templates match your search.").c_str());
        return;
    }
    new_page(ctx, shown);
}

void page(file_view::FileViewContext& ctx, std::string_view id) {
    if (id == "new") {
        heading("New");
        new_page_body(ctx);
    } else if (id == "open") {
        open_page(ctx);
    } else if (id == "info") {
        info_page(ctx);
    } else if (id == "print" || id == "export") {
        export_page(ctx);
    } else if (id == "saveAs") {
        save_as_page(ctx);
    } else if (id == "recover") {
        recovery_page(ctx);
    } else if (id == "options") {
        options::page(ctx);
    } else {
        home_page(ctx);
    }
}

// Whether a page or entry works while no document is open (Home, New, Open and Options).
bool page_without_document(std::string_view id) {
    return id == "home" || id == "new" || id == "open" || id == "options";
}

}  // namespace

bool detail::entry_enabled(std::string_view id, bool document_open) {
    return document_open || page_without_document(id);
}

std::string_view detail::page_to_draw(std::string_view stored) {
    for (std::string_view p : kPages)
        if (p == stored) return p;
    return "home";
}

void detail::guard_page(UiState& ui, bool document_open) {
    if (!document_open && !page_without_document(ui.backstagePage)) ui.backstagePage = "home";
}

void close(file_view::FileViewContext& ctx) {
    ctx.ui.backstage = false;
    ctx.options_open = false;
    ctx.widgets.pages_focus_request = true;
}

void activate(file_view::FileViewContext& ctx, std::string_view id) {
    if (!entry_enabled(id, ctx.document_open())) return;
    if (id == "close") {
        (void)ctx.run("file.close", Json::object());
    } else if (id == "save") {
        // A document without a file asks where to go first, unless the platform saves through
        // its own picker.
        if (!ctx.session.path && !ctx.download) {
            ctx.ui.backstagePage = "saveAs";
            return;
        }
        auto r = ctx.run("file.save", Json::object());
        const bool stored =
            r && r->is_object() && (r->value("saved", Json(false)) == Json(true) || r->contains("downloaded"));
        if (stored)
            close(ctx);
        else
            ctx.ui.backstagePage = "saveAs";
    } else {
        ctx.ui.backstagePage = std::string(id);
    }
    ctx.options_open = ctx.ui.backstage && ctx.ui.backstagePage == "options";
}

void heading(const char* text) {
    fonts::push(fonts::Family::semibold, 26.0f);
    ImGui::TextUnformatted(i18n::t(text).c_str());
    fonts::pop();
    widgets::space(16);
}

void show(file_view::FileViewContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImGuiIO& io = ImGui::GetIO();
    const float width = io.DisplaySize.x, height = io.DisplaySize.y;
    guard_page(ctx.ui, ctx.document_open());
    const std::string_view id = page_to_draw(ctx.ui.backstagePage);
    const bool recover = id == "recover";
    navigation(ctx, height, recover ? kBlack : theme::kNavigationFill.packed());
    // The page area: 40 points inside left and right, 30 above and below.
    ImGui::SetCursorScreenPos(ImVec2(kNavWidth, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(40, 30));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, recover ? kBlack : t.panel.packed());
    ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysUseWindowPadding;
    if (id == "print") flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::BeginChild("backstage_page", ImVec2(std::max(1.0f, width - kNavWidth), height), false, flags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    page(ctx, id);
    ImGui::EndChild();
}

// ---- Home, Open and Save As ----

std::string_view greeting(std::string_view iso_time) {
    int hour = 9;
    if (iso_time.size() >= 13) {
        int h = 0;
        const char* first = iso_time.data() + 11;
        auto [end, ec] = std::from_chars(first, first + 2, h);
        if (ec == std::errc() && end == first + 2) hour = h;
    }
    if (hour < 12) return "Good morning";
    if (hour < 18) return "Good afternoon";
    return "Good evening";
}

std::string recent_name(const std::string& path) {
    // Separators at the end end no component: "/home/ana/folder/" is named "folder".
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const std::string name = std::filesystem::path(trimmed).filename().string();
    return base::utf8::sanitize(name.empty() || name == "/" || name == ".." ? path : name);
}

std::size_t recent_rows(std::size_t listed, uint64_t count) {
    return static_cast<std::size_t>(std::min<uint64_t>({listed, count, 50}));
}

}  // namespace quirewell::interface::backstage

// The built-in file browser: folder listing, typed locations and names, and its window.
#include "interface/file_view/file_browser.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

namespace file_browser {

namespace fs = std::filesystem;

namespace {

constexpr float kRowHeight = 24;

bool matches(const file_dialogs::Filter& filter, const std::string& name) {
    const auto ext = file_dialogs::name_extension(name);
    for (const std::string& want : filter.extensions) {
        if (want == "*") return true;
        if (ext && base::ascii_lower(*ext) == base::ascii_lower(want)) return true;
    }
    return false;
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// A 28 × 24 point toolbar button with an icon; whether it was clicked.
bool icon_button(const char* id, std::string_view icon, const std::string& tooltip, bool enabled) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImVec2 size(28, 24);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushID(id);
    bool clicked = false;
    if (enabled) {
        clicked = ImGui::InvisibleButton("##b", size);
    } else {
        ImGui::Dummy(size);
    }
    if (a11y::noting())
        a11y::note(ImGui::GetID("##b"), a11y::Role::button, tooltip, ScreenRect{at.x, at.y, size.x, size.y}, enabled,
                   false);
    const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (enabled && hovered) dl->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), t.hover.packed(), 3.0f);
    const float side = 16;
    icons::paint(dl, icon, at.x + (size.x - side) / 2, at.y + (size.y - side) / 2, side, enabled ? t.text : t.faint,
                 enabled ? t.accent : t.faint);
    if (hovered) ImGui::SetTooltip("%s", tooltip.c_str());
    ImGui::PopID();
    return clicked && enabled;
}

// An editable text field over a string; true when Enter confirmed it.
bool text_field(const char* id, std::string& text, float width, bool* changed = nullptr) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    ImGui::SetNextItemWidth(width);
    const bool enter = widgets::text_field(id, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue);
    if (text != buf) {
        text = buf;
        if (changed) *changed = true;
    }
    return enter;
}

}  // namespace

void FileBrowser::navigate(const fs::path& to) {
    entries.clear();
    selected.reset();
    message.clear();
    folder = to;
    location = base::utf8::sanitize(to.native());
    std::error_code ec;
    fs::directory_iterator it(to, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        message = i18n::fmt(i18n::t("This folder can't be read: {error}"), {{"error", ec.message()}});
        return;
    }
    std::vector<Entry> folders, files;
    std::size_t read = 0;
    for (; it != fs::directory_iterator() && read < kMaxEntries; it.increment(ec), ++read) {
        if (ec) break;
        fs::path leaf = it->path().filename();
        std::string name = base::utf8::sanitize(leaf.native());
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind_ec;
        if (it->is_directory(kind_ec))
            folders.push_back({std::move(name), true, std::move(leaf)});
        else if (filter < filters.size() && matches(filters[filter], name))
            files.push_back({std::move(name), false, std::move(leaf)});
    }
    // Names in letter order whatever their case (alpha2 before Beta), byte by byte after lower-casing;
    // names alike in that order keep the order of the listing.
    auto by_name = [](std::vector<Entry>& list) {
        std::vector<std::pair<std::string, Entry>> keyed;
        keyed.reserve(list.size());
        for (auto& e : list) keyed.emplace_back(doc::unicode::to_lower(e.name), std::move(e));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        list.clear();
        for (auto& [key, e] : keyed) list.push_back(std::move(e));
    };
    by_name(folders);
    by_name(files);
    entries = std::move(folders);
    entries.insert(entries.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
}

std::optional<fs::path> FileBrowser::accept() {
    // A name as the list shows it stands for that entry, whose own name may not be UTF-8.
    std::optional<fs::path> target;
    const std::string_view typed = base::trim_white_space(file_name);
    for (const Entry& e : entries)
        if (e.name == typed) {
            target = folder / e.leaf;
            break;
        }
    if (!target) target = resolve(folder, file_name);
    if (!target) return std::nullopt;
    if (is_folder(*target)) {
        navigate(*target);
        file_name.clear();
        return std::nullopt;
    }
    std::error_code ec;
    if (!saving()) {
        if (!fs::is_regular_file(*target, ec)) {
            message = i18n::t("There is no such file.");
            return std::nullopt;
        }
        return target;
    }
    if (!is_folder(target->parent_path())) {
        message = i18n::t("There is no such folder.");
        return std::nullopt;
    }
    return target;
}

std::vector<file_dialogs::Filter> save_filters(const std::string& proposed) {
    std::vector<file_dialogs::Filter> out;
    const std::string name = base::utf8::sanitize(fs::path(proposed).filename().native());
    if (auto ext = file_dialogs::name_extension(name); ext && !ext->empty()) out.push_back({"*." + *ext, {*ext}});
    out.push_back({"All files", {"*"}});
    return out;
}

std::optional<fs::path> home() {
    const char* value = std::getenv("HOME");
    if (!value) value = std::getenv("USERPROFILE");
    if (!value || !*value) return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> resolve(const fs::path& folder, std::string_view typed) {
    typed = base::trim_white_space(typed);
    if (typed.empty()) return std::nullopt;
    if (typed == "~") return home();
    if (typed.starts_with("~/")) {
        auto h = home();
        if (!h) return std::nullopt;
        return *h / std::string(typed.substr(2));
    }
    return folder / std::string(typed);  // an absolute text replaces the folder
}

bool same_path(const fs::path& a, const fs::path& b) {
    auto parts = [](const fs::path& p) {
        std::vector<fs::path> out;
        for (const fs::path& part : p)
            if (!part.empty()) out.push_back(part);
        return out;
    };
    return parts(a) == parts(b);
}

void entry_rows(const fs::path& folder, const std::vector<Entry>& entries, std::size_t first, std::size_t last,
                RowState& state) {
    if (first > last || last > entries.size()) return;
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = first; i < last; ++i) {
        const Entry& e = entries[i];
        const fs::path path = folder / e.leaf;
        ImGui::PushID(static_cast<int>(i));
        const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        // A row acts on the press: the second press of a double click opens or accepts at once,
        // and its release finds no row of the folder it opened.
        const bool clicked =
            ImGui::InvisibleButton("##entry", ImVec2(width, kRowHeight), ImGuiButtonFlags_PressedOnClick);
        const bool chosen = state.selected && same_path(*state.selected, path);
        a11y::note_item({.role = a11y::Role::list_item, .name = e.name, .selected = chosen});
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 a = ImGui::GetItemRectMin(), z = ImGui::GetItemRectMax();
        if (chosen)
            dl->AddRectFilled(a, z, t.accent_soft.packed(), 2);
        else if (hovered)
            dl->AddRectFilled(a, z, t.hover.packed(), 2);
        const float mid = (a.y + z.y) / 2;
        icons::paint(dl, e.folder ? "folder" : "file", a.x + 14 - 9, mid - 9, 18, t.icon, t.accent);
        fonts::push(fonts::Family::proportional, 13.0f);
        const float line = ImGui::GetTextLineHeight();
        dl->PushClipRect(a, z, true);
        dl->AddText(ImVec2(a.x + 30, std::round(mid - line / 2)), t.text.packed(), e.name.c_str());
        dl->PopClipRect();
        fonts::pop();
        if (clicked && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
            if (e.folder) {
                state.open_next = path;
            } else {
                state.chosen = e;
                state.accept = true;
            }
        } else if (clicked) {
            state.chosen = e;
        }
        ImGui::PopID();
    }
}

std::optional<Outcome> show(FileBrowser& b) {
    std::optional<Outcome> outcome;
    if (b.fallback) {
        ImGui::TextWrapped(
            "%s", i18n::t("The system's file dialog isn't available, so this is Velmarrow Dore's own.").c_str());
        ImGui::Spacing();
    }
    // Toolbar and location.
    const bool has_parent = b.folder.has_parent_path() && b.folder.parent_path() != b.folder;
    if (icon_button("up", "chevronUp", i18n::t("Up one level"), has_parent)) b.navigate(b.folder.parent_path());
    ImGui::SameLine();
    if (icon_button("home", "homeFolder", i18n::t("Home folder"), true))
        if (auto h = home()) b.navigate(*h);
    ImGui::SameLine();
    std::string location = b.location;
    if (text_field("##location", location, -1.0f)) {
        if (auto to = resolve(b.folder, location); to && is_folder(*to))
            b.navigate(*to);
        else
            b.message = i18n::t("There is no such folder.");
    } else {
        b.location = location;
    }
    // The listing: only its visible rows are built.
    RowState rows;
    rows.selected = b.selected;
    if (ImGui::BeginChild("##entries", ImVec2(0, 280), true)) {
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(std::min<std::size_t>(b.entries.size(), kMaxEntries)), kRowHeight);
        while (clipper.Step())
            entry_rows(b.folder, b.entries, static_cast<std::size_t>(clipper.DisplayStart),
                       static_cast<std::size_t>(clipper.DisplayEnd), rows);
    }
    ImGui::EndChild();
    if (rows.chosen) {
        b.selected = b.folder / rows.chosen->leaf;
        if (!rows.chosen->folder) b.file_name = rows.chosen->name;
    }
    if (rows.open_next)
        b.navigate(*rows.open_next);
    else if (rows.accept)
        if (auto picked = b.accept()) outcome = Outcome{*picked};
    if (!b.message.empty()) ImGui::TextWrapped("%s", b.message.c_str());
    // Name, type and the buttons.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(i18n::t("File name:").c_str());
    ImGui::SameLine();
    auto drawn_box = [] {
        const ImVec2 a = ImGui::GetItemRectMin(), z = ImGui::GetItemRectMax();
        return std::array<float, 4>{a.x, a.y, z.x - a.x, z.y - a.y};
    };
    const bool enter = text_field("##file_name", b.file_name, 260);
    b.name_box = drawn_box();
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.0f);
    const std::string shown = b.filter < b.filters.size() ? i18n::t(b.filters[b.filter].label) : std::string();
    const bool type_list_open = widgets::combo_begin("##type", shown.c_str());
    if (type_list_open) {
        for (std::size_t i = 0; i < b.filters.size(); ++i)
            if (widgets::selectable(i18n::t(b.filters[i].label).c_str(), i == b.filter) && i != b.filter) {
                b.filter = i;
                b.navigate(b.folder);
            }
        widgets::combo_end();
    }
    const std::string accept = b.saving() ? i18n::t("Save") : i18n::t("Open");
    const bool accepted = widgets::button(accept.c_str());
    b.accept_box = drawn_box();
    if (accepted || enter)
        if (auto picked = b.accept()) outcome = Outcome{*picked};
    ImGui::SameLine();
    if (widgets::button(i18n::t("Cancel").c_str())) outcome = Outcome{std::nullopt};
    // Escape cancels as the button does, unless it closes the file-type list.
    if (!outcome && !type_list_open && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
        outcome = Outcome{std::nullopt};
    return outcome;
}

}  // namespace file_browser

void ZuvaApp::file_browser_frame() {
    if (!file_browser) return;
    std::unique_ptr<file_browser::FileBrowser> b = std::move(file_browser);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2 - 20),
                            ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(620, 0), ImGuiCond_Appearing);
    const std::string title = (b->saving() ? i18n::t("Save As") : i18n::t("Open")) + "###builtin_file_browser";
    // The browser is modal: while it is open, keys and clicks reach nothing behind it.
    if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
    bool open = true;
    std::optional<file_browser::Outcome> outcome;
    if (ImGui::BeginPopupModal(title.c_str(), &open, ImGuiWindowFlags_NoCollapse)) {
        outcome = file_browser::show(*b);
        if (outcome) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    if (!open && !outcome) outcome = file_browser::Outcome{std::nullopt};
    if (!outcome) {
        if (!file_browser) file_browser = std::move(b);
        return;
    }
    browser_folder = b->folder;
    file_dialogs::AfterPick after = std::move(b->after);
    b.reset();
    std::optional<std::string> path;
    if (outcome->path) path = base::utf8::sanitize(outcome->path->native());
    if (auto r = finish_pick(std::move(after), std::move(path)); !r)
        QW_LOG_WARN("quirewell_ui::file_browser", "file browser: {}", r.error().message());
    canvas_focus_request = true;
}

}  // namespace quirewell::interface

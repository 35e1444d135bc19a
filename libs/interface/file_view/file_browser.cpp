// The built-in file browser: folder listing, typed locations and names, and its window.
#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/file_browser_internal.hpp"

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
#include "interface/dialogs/arm.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

namespace file_browser {

using detail::entry_rows;
using detail::RowState;

namespace fs = std::filesystem;

namespace {

// A listing reads at most this many items of a folder and lists at most this many entries;
// beyond either it stops and says how many it shows.
constexpr std::size_t kMaxItemsRead = 100000;
constexpr std::size_t kMaxEntries = 5000;

constexpr float kRowHeight = 24;
constexpr float kColumnWidth = 620;
constexpr float kListHeight = 300;
constexpr float kTypeWidth = 150;

bool matches(const std::vector<std::string>& extensions, const std::string& name) {
    const auto ext = file_dialogs::name_extension(name);
    for (const std::string& want : extensions) {
        if (want == "*") return true;
        if (ext && base::ascii_lower(*ext) == base::ascii_lower(want)) return true;
    }
    return false;
}

bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

const ImVec2 kIconButton(28, 24);

// A 28 × 24 point toolbar button with an icon; whether it was clicked.
bool icon_button(const char* id, std::string_view icon, const std::string& tooltip, bool enabled) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImVec2 size = kIconButton;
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
    // The icon fills the button's rectangle (its grid on the largest square that fits, centred);
    // enabled in the icon ink with the accent, disabled all in the disabled ink.
    icons::paint(dl, icons::IconRect{at.x, at.y, at.x + size.x, at.y + size.y}, icon,
                 enabled ? t.icon : t.text_disabled, enabled ? t.accent : t.text_disabled);
    if (hovered) widgets::tooltip("%s", tooltip.c_str());
    ImGui::PopID();
    return clicked && enabled;
}

// An editable text field over a string; true when Enter confirmed it.
bool text_field(const char* id, std::string& text, float width, bool* changed = nullptr, int flags = 0) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, "%s", text.c_str());
    ImGui::SetNextItemWidth(width);
    const bool enter = widgets::text_field(id, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue | flags);
    if (text != buf) {
        text = buf;
        if (changed) *changed = true;
    }
    return enter;
}

}  // namespace

void FileBrowser::navigate(const fs::path& to) {
    selected.reset();
    message = std::monostate{};
    folder = to;
    location = base::utf8::sanitize(to.native());
    static const std::vector<std::string> kNone;
    const std::vector<std::string>& extensions = filter < filters.size() ? filters[filter].extensions : kNone;
    std::error_code ec;
    fs::directory_iterator it(to, ec);
    if (ec) {
        listing = ec.message();
        return;
    }
    std::vector<Entry> entries;
    bool truncated = false;
    std::size_t read = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // A failed read ends the iterator: there is no next item to skip to.
        if (ec) break;
        if (read == kMaxItemsRead) {
            truncated = true;
            break;
        }
        ++read;
        fs::path leaf = it->path().filename();
        std::string name = base::utf8::sanitize(leaf.native());
        if (name.empty() || name[0] == '.') continue;
        // The item's own kind; a link counts as a folder when it leads to one.
        std::error_code kind_ec;
        const fs::file_status own = it->symlink_status(kind_ec);
        if (kind_ec) continue;
        bool is_dir = fs::is_directory(own);
        if (fs::is_symlink(own)) is_dir = is_folder(it->path());
        if (!is_dir && !matches(extensions, name)) continue;
        if (entries.size() == kMaxEntries) {
            truncated = true;
            break;
        }
        entries.push_back({std::move(name), to / leaf, is_dir});
    }
    // Folders first, then by the lower-cased name; entries alike in that keep the listing's order.
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) keys.emplace_back(doc::unicode::to_lower(entries[i].name), i);
    std::stable_sort(keys.begin(), keys.end(), [&entries](const auto& a, const auto& b) {
        const bool fa = entries[a.second].folder, fb = entries[b.second].folder;
        if (fa != fb) return fa;
        return a.first < b.first;
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
    listing = Listing{std::move(sorted), truncated};
}

std::optional<fs::path> FileBrowser::activate() {
    const std::optional<fs::path> chosen = std::exchange(selected, std::nullopt);
    if (chosen && is_folder(*chosen)) {
        navigate(*chosen);
        return std::nullopt;
    }
    // A name as the list shows it stands for that entry, whose own name may not be UTF-8.
    std::optional<fs::path> target;
    const std::string_view typed = base::trim_white_space(file_name);
    if (const Listing* shown = std::get_if<Listing>(&listing))
        for (const Entry& e : shown->entries)
            if (!typed.empty() && e.name == typed) {
                target = e.path;
                break;
            }
    if (!target) target = resolve(folder, file_name);
    if (!target) return std::nullopt;
    if (is_folder(*target)) {
        file_name.clear();
        navigate(*target);
        return std::nullopt;
    }
    std::error_code ec;
    if (!saving()) {
        if (fs::is_regular_file(*target, ec)) return target;
        message = NotFound{std::string(typed)};
        return std::nullopt;
    }
    // A name without an extension takes the chosen type's.
    const std::string leaf = base::utf8::sanitize(target->filename().native());
    if (!file_dialogs::name_extension(leaf) && filter < filters.size() && !filters[filter].extensions.empty() &&
        filters[filter].extensions.front() != "*")
        *target += "." + filters[filter].extensions.front();
    const fs::file_type there = fs::symlink_status(*target, ec).type();
    if (there == fs::file_type::not_found || there == fs::file_type::none) return target;
    // Something is there: the second Save with the very same path replaces it.
    if (const auto* asked = std::get_if<Exists>(&message); asked && asked->path == *target) return target;
    message = Exists{*target};
    return std::nullopt;
}

std::string message_text(const FileBrowser& browser, bool* danger) {
    if (danger) *danger = true;
    if (const auto* missing = std::get_if<NotFound>(&browser.message))
        return i18n::fmt(i18n::t("{name} wasn't found."), {{"name", missing->name}});
    if (const auto* exists = std::get_if<Exists>(&browser.message))
        return i18n::fmt(i18n::t("{name} already exists. Choose Save again to replace it."),
                         {{"name", base::utf8::sanitize(exists->path.filename().native())}});
    if (const std::string* error = std::get_if<std::string>(&browser.listing))
        return i18n::fmt(i18n::t("This folder can't be read: {error}"), {{"error", *error}});
    if (danger) *danger = false;
    if (const Listing& shown = std::get<Listing>(browser.listing); shown.truncated)
        return i18n::fmt(i18n::t("Showing the first {count} items."),
                         {{"count", std::to_string(shown.entries.size())}});
    return {};
}

std::vector<file_dialogs::Filter> save_filters(const std::string& proposed) {
    std::vector<file_dialogs::Filter> out;
    // An extension that is not UTF-8 gives no filter of its own: no name shown could match it.
    const std::string name = fs::path(proposed).filename().native();
    if (auto ext = file_dialogs::name_extension(name); ext && !ext->empty() && base::utf8::valid(*ext))
        out.push_back({"*." + *ext, {*ext}});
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

bool detail::same_path(const fs::path& a, const fs::path& b) {
    auto parts = [](const fs::path& p) {
        std::vector<fs::path> out;
        for (const fs::path& part : p)
            if (!part.empty()) out.push_back(part);
        return out;
    };
    return parts(a) == parts(b);
}

void detail::entry_rows(const std::vector<Entry>& entries, std::size_t first, std::size_t last, RowState& state) {
    if (first > last || last > entries.size()) return;
    const theme::Tokens& t = theme::Tokens::get();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    for (std::size_t i = first; i < last; ++i) {
        const Entry& e = entries[i];
        const fs::path& path = e.path;
        ImGui::PushID(static_cast<int>(i));
        const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
        // A row acts on the press: the second press of a double click opens or accepts at once,
        // and its release finds no row of the folder it opened.
        const bool clicked =
            ImGui::InvisibleButton("##entry", ImVec2(width, kRowHeight), ImGuiButtonFlags_PressedOnClick);
        const bool chosen = state.selected && detail::same_path(*state.selected, path);
        a11y::note_item({.role = a11y::Role::list_item, .name = e.name, .selected = chosen});
        const bool hovered = ImGui::IsItemHovered();
        const ImVec2 a = ImGui::GetItemRectMin(), z = ImGui::GetItemRectMax();
        if (chosen)
            dl->AddRectFilled(a, z, t.accent_soft.packed(), 2);
        else if (hovered)
            dl->AddRectFilled(a, z, t.hover.packed(), 2);
        const float mid = (a.y + z.y) / 2;
        icons::paint(dl, icons::IconRect{a.x + 14 - 9, mid - 9, a.x + 14 - 9 + 18, mid - 9 + 18},
                     e.folder ? "folder" : "file", t.icon, t.accent);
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

namespace {

// The browser's Save or Open button: white on the light set's blue in either appearance (the dark
// set's accent is a pale blue that takes dark text).
bool confirm_button(dialogs::RightToLeft& row, const std::string& label) {
    constexpr theme::Rgba kFill{0x3B, 0x5B, 0xDB, 255}, kHeld{0x2B, 0x47, 0xB5, 255}, kCaption{0xFF, 0xFF, 0xFF, 255};
    row.place(ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
    ImGui::PushStyleColor(ImGuiCol_Button, kFill.packed());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, kHeld.packed());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, kHeld.packed());
    ImGui::PushStyleColor(ImGuiCol_Text, kCaption.packed());
    const bool clicked = widgets::button(label.c_str());
    ImGui::PopStyleColor(4);
    return clicked;
}

}  // namespace

namespace {

// The toolbar: Up one level, Home folder and the location field filling the rest of the column's
// row; true when Enter finished the location field in this frame.
bool toolbar(FileBrowser& b, float left) {
    const bool has_parent = b.folder.has_parent_path() && b.folder.parent_path() != b.folder;
    if (icon_button("up", "chevronUp", i18n::t("Up one level"), has_parent)) b.navigate(b.folder.parent_path());
    ImGui::SameLine();
    if (icon_button("home", "homeFolder", i18n::t("Home folder"), true))
        if (auto h = home()) b.navigate(*h);
    ImGui::SameLine();
    std::string location = b.location;
    const float location_width = std::max(left + kColumnWidth - ImGui::GetCursorPosX(), 1.0f);
    const bool location_enter = text_field("##location", location, location_width);
    b.location = location;
    if (location_enter)
        if (auto to = resolve(b.folder, location)) b.navigate(*to);
    return location_enter;
}

// The list frame: the listing's rows in a field-like frame, only the visible ones built; what
// they reported.
RowState list_frame(FileBrowser& b) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImGuiStyle& style = ImGui::GetStyle();
    RowState rows;
    rows.selected = b.selected;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, t.field.packed());
    ImGui::PushStyleColor(ImGuiCol_Border, t.field_border.packed());
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(2, 2));
    const bool list_shown = ImGui::BeginChild("##entries", ImVec2(kColumnWidth, kListHeight + 4), true);
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);
    if (const Listing* shown = std::get_if<Listing>(&b.listing); list_shown && shown) {
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(style.ItemSpacing.x, 0));
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(shown->entries.size()), kRowHeight);
        while (clipper.Step())
            entry_rows(shown->entries, static_cast<std::size_t>(clipper.DisplayStart),
                       static_cast<std::size_t>(clipper.DisplayEnd), rows);
        ImGui::PopStyleVar();
    }
    ImGui::EndChild();
    return rows;
}

// The file-name row: the label, the name field and the type box; true while the type list is
// open.
bool name_row(FileBrowser& b, float left) {
    const std::string name_label = i18n::t("File name:");
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(name_label.c_str());
    ImGui::SameLine();
    const float name_width = std::max(left + kColumnWidth - ImGui::GetCursorPosX() - 170, 120.0f);
    if (b.focus_name) {
        ImGui::SetKeyboardFocusHere();
        b.focus_name = false;
    }
    a11y::label_next(name_label);
    bool renamed = false;
    // The name proposed when the browser opens is selected once the field takes the keyboard, so
    // that a name typed takes its place (and the chosen type's extension when it has none):
    // otherwise the caret an earlier browser's field left stays inside the new name and the
    // typing runs into it, saving under a mangled name.
    (void)text_field("##file_name", b.file_name, name_width, &renamed,
                     b.select_name ? ImGuiInputTextFlags_AutoSelectAll : 0);
    if (ImGui::IsItemActive()) b.select_name = false;
    if (renamed) {
        b.selected.reset();
        b.message = std::monostate{};
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kTypeWidth);
    const std::string shown = b.filter < b.filters.size() ? i18n::t(b.filters[b.filter].label) : std::string();
    const bool type_list_open = widgets::combo_begin("##builtin_file_browser_type", shown.c_str());
    if (type_list_open) {
        for (std::size_t i = 0; i < b.filters.size(); ++i) {
            ImGui::PushID(static_cast<int>(i));
            if (widgets::selectable(i18n::t(b.filters[i].label).c_str(), i == b.filter) && i != b.filter) {
                b.filter = i;
                b.navigate(b.folder);
            }
            ImGui::PopID();
        }
        widgets::combo_end();
    }
    return type_list_open;
}

// The buttons row from the right: Cancel, and Save or Open as the primary one.
void buttons_row(FileBrowser& b, BodyAsks& asks) {
    dialogs::RightToLeft row;
    if (row.button(i18n::t("Cancel"))) asks.cancel = true;
    if (confirm_button(row, b.saving() ? i18n::t("Save") : i18n::t("Open"))) asks.activate = true;
}

}  // namespace

BodyAsks body(FileBrowser& b) {
    const theme::Tokens& t = theme::Tokens::get();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float left = ImGui::GetCursorPosX();
    BodyAsks asks;
    // The column's width, whatever its rows hold.
    ImGui::Dummy(ImVec2(kColumnWidth, 0));
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - style.ItemSpacing.y);
    if (b.fallback) {
        ImGui::PushTextWrapPos(left + kColumnWidth);
        ImGui::PushStyleColor(ImGuiCol_Text, t.text_muted.packed());
        ImGui::TextWrapped(
            "%s", i18n::t("The system file dialog isn't available, so Velmarrow Dore shows its own. To get the system "
                          "dialog, install a file chooser portal (such as xdg-desktop-portal-gtk) or zenity.")
                      .c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
        widgets::space(6);
    }
    const bool location_enter = toolbar(b, left);
    widgets::space(4);
    const RowState rows = list_frame(b);
    if (rows.chosen) {
        b.selected = rows.chosen->path;
        if (!rows.chosen->folder) b.file_name = rows.chosen->name;
        b.message = std::monostate{};
        asks.activate = rows.accept;
    }
    if (rows.open_next) b.navigate(*rows.open_next);
    // The message line.
    bool danger = false;
    if (const std::string line = message_text(b, &danger); !line.empty()) {
        ImGui::PushTextWrapPos(left + kColumnWidth);
        ImGui::PushStyleColor(ImGuiCol_Text, (danger ? t.red : t.text_muted).packed());
        ImGui::TextWrapped("%s", line.c_str());
        ImGui::PopStyleColor();
        ImGui::PopTextWrapPos();
    }
    widgets::space(6);
    const bool type_list_open = name_row(b, left);
    // The keys: Escape cancels, Enter activates unless it finished the location field.
    widgets::space(8);
    if (!type_list_open) {
        asks.cancel = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
        if (!location_enter && (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false)))
            asks.activate = true;
    }
    buttons_row(b, asks);
    return asks;
}

std::optional<Outcome> show(FileBrowser& b) {
    const BodyAsks asks = body(b);
    if (asks.cancel) return Outcome{std::nullopt};
    if (asks.activate) {
        if (auto picked = b.activate()) return Outcome{*picked};
        // The browser stays (a folder opened, a message shown): typing goes on in the name field,
        // which Enter made let go.
        b.focus_name = true;
    }
    return std::nullopt;
}

}  // namespace file_browser

void ZuvaApp::file_browser_frame() {
    if (!file_browser) return;
    std::unique_ptr<file_browser::FileBrowser> b = std::move(file_browser);
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Centred 20 points above the middle, and as tall as its body whatever the message line holds.
    ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2 - 20),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    const std::string title = (b->saving() ? i18n::t("Save As") : i18n::t("Open")) + "###builtin_file_browser";
    // A window of its own over the others, its close button a Cancel. While it is open the pages
    // take no keys, clicks or wheel turns (`modal_open`): typing meant for the name field never
    // reaches the document behind it.
    // It takes the focus as it appears, so that its name field takes the keyboard.
    if (const ImGuiWindow* w = ImGui::FindWindowByName(title.c_str()); !w || !w->WasActive) ImGui::SetNextWindowFocus();
    bool open = true;
    std::optional<file_browser::Outcome> outcome;
    if (ImGui::Begin(
            title.c_str(), &open,
            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        outcome = file_browser::show(*b);
    }
    ImGui::End();
    if (!open && !outcome) outcome = file_browser::Outcome{std::nullopt};
    if (!outcome) {
        if (!file_browser) file_browser = std::move(b);
        return;
    }
    browser_folder = b->folder;
    file_dialogs::AfterPick after = std::move(b->after);
    b.reset();
    std::optional<std::string> path;
    // The name as picked, bytes and all: a name that is not UTF-8 text is refused, never changed.
    if (outcome->path) path = outcome->path->native();
    if (auto r = finish_pick(std::move(after), std::move(path)); !r)
        QW_LOG_WARN("quirewell_ui::file_browser", "file browser: {}", r.error().message());
    canvas.focus_request = true;
}

}  // namespace quirewell::interface

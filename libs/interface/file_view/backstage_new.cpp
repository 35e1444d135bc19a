#include "interface/file_view/backstage_new.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/clock.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/icons.hpp"
#include "interface/file_view/backstage.hpp"
#include "interface/file_view/backstage_filters.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/state.hpp"
#include "interface/host.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::backstage {

namespace {

using Json = nlohmann::json;

constexpr float kTileWidth = 150, kTileHeight = 194, kLabelHeight = 22, kTileRounding = 2;

const std::vector<TemplateEntry>& templates() {
    static const std::vector<TemplateEntry> list{{"Blank document", "blank"},
                                                 {"Studio handbook (sample)", "sample"},
                                                 {"Letter", "letter"},
                                                 {"R\u00E9sum\u00E9", "resume"},
                                                 {"Report", "report"}};
    return list;
}

struct Preview {
    uint64_t texture = 0;
    float w = 0, h = 0;  // points
};
const Preview kNoPreview;

// The first page of a template's document, 150 points wide: made once per template and scale in
// a scratch session and kept as a texture for the rest of the run. A template that gives no page
// is tried again in the next frame.
const Preview& preview(file_view::FileViewContext& ctx, const std::string& id, float ppp) {
    static std::map<std::tuple<Host*, std::string, float>, Preview> made;
    const auto key = std::make_tuple(ctx.host, id, ppp);
    if (const auto it = made.find(key); it != made.end() || !ctx.host)
        return it != made.end() ? it->second : kNoPreview;
    const auto image = template_preview(ctx.session, id, ppp);
    if (!image) return kNoPreview;
    return made[key] = {ctx.host->create_texture(image->pixels.width, image->pixels.height, image->pixels.data.data()),
                        kTileWidth, image->shown_h};
}

// The room a tile leaves its page above the title: the tile less the title's line.
struct PageBox {
    ImVec2 min, max;
};
PageBox page_box(ImVec2 at, const Preview& p) {
    const float room_w = kTileWidth, room_h = kTileHeight - kLabelHeight;
    float w = room_w, h = room_h;
    if (p.w > 0 && p.h > 0) {
        // The whole page, as large as fits, its proportions kept, centred across.
        const float fit = std::min(room_w / p.w, room_h / p.h);
        w = std::round(p.w * fit);
        h = std::round(p.h * fit);
    }
    const float x = at.x + std::floor((room_w - w) * 0.5f);
    return {ImVec2(x, at.y), ImVec2(x + w, at.y + h)};
}

// One template, 150 × 194 points in all: its first page in a frame (accent and two points wide
// under the pointer) with its translated title below; true when clicked.
bool template_tile(file_view::FileViewContext& ctx, const theme::Tokens& t, const TemplateEntry& entry) {
    ImGui::PushID(entry.second.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float label_h = kLabelHeight;
    const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(kTileWidth, kTileHeight));
    if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = i18n::t(entry.first)});
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const Preview& p = preview(ctx, entry.second, ImGui::GetIO().DisplayFramebufferScale.x);
    const auto [box_min, box_max] = page_box(at, p);
    dl->AddRectFilled(box_min, box_max, IM_COL32(255, 255, 255, 255), kTileRounding);
    if (p.texture) {
        // The page fills its frame, 1 point in from every side.
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(p.texture)),
                     ImVec2(box_min.x + 1, box_min.y + 1), ImVec2(box_max.x - 1, box_max.y - 1), ImVec2(0, 0),
                     ImVec2(1, 1));
    }
    if (hovered)
        dl->AddRect(box_min, box_max, t.accent.packed(), kTileRounding, 0, 2.0f);
    else
        dl->AddRect(box_min, box_max, t.border_strong.packed(), kTileRounding, 0, 1.0f);
    const float label_top = at.y + kTileHeight - label_h;
    const std::string label = i18n::t(entry.first);
    fonts::push(fonts::Family::proportional, 12.5f);
    const float tw = ImGui::CalcTextSize(label.c_str()).x;
    dl->PushClipRect(ImVec2(at.x, label_top), ImVec2(at.x + kTileWidth, label_top + label_h), true);
    dl->AddText(ImVec2(at.x + std::max(0.0f, (kTileWidth - tw) * 0.5f), label_top + 5), t.text.packed(), label.c_str());
    dl->PopClipRect();
    fonts::pop();
    ImGui::PopID();
    return clicked;
}

}  // namespace

std::unique_ptr<engine::Session> template_scratch(const engine::Session& user, const std::string& id) {
    auto scratch = std::make_unique<engine::Session>(doc::Document{}, user.services);
    // The template comes out on the user's paper, as the document a click makes does: a session
    // left in no region would show a Letter page for a document that comes out on A4.
    scratch->default_region = user.region();
    (void)scratch->run("file.new", Json{{"template", id}});  // a template that fails leaves a blank page
    return scratch;
}

std::optional<TemplatePreview> template_preview(const engine::Session& user, const std::string& id, float ppp) {
    const auto scratch = template_scratch(user, id);
    // The page as it prints: no spelling or grammar marks, no screen-only items.
    const auto laid = scratch->export_layout_with(false);
    if (!laid || laid->pages.empty()) return std::nullopt;
    const layout::Page& page = laid->pages[0];
    double scale = kTileWidth * ppp / page.w;
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    render::RenderOptions options;
    options.darken = true;  // shown on screen
    TemplatePreview out{render::render_page(scratch->doc, page, scale, options), kTileHeight};
    if (out.pixels.width == 0 || out.pixels.height == 0) return std::nullopt;
    if (page.w > 0) out.shown_h = static_cast<float>(page.h * kTileWidth / page.w);
    return out;
}

void new_page(file_view::FileViewContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    // The search text outlasts page changes, not the run: it is kept in the toolkit's memory,
    // whatever its length.
    const ImGuiID key = memory::id("backstage_template_search");
    const std::optional<std::string> kept = memory::get<std::string>(key);
    std::string search = kept ? *kept : std::string();
    ImGui::SetNextItemWidth(360);
    if (widgets::line_field("##backstage_template_search", search, 0, i18n::t("Search for templates").c_str()))
        memory::set<std::string>(key, search);
    ImGui::Dummy(ImVec2(0, 18 - ImGui::GetStyle().ItemSpacing.y));
    const std::string query = doc::unicode::to_lower(std::string(base::trim_white_space(search)));
    const auto shown = matching_templates(query, templates());
    if (shown.empty()) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()), "%s",
                           i18n::t("No templates match your search.").c_str());
        return;
    }
    tile_row(ctx, shown, 18);
}

void tile_row(file_view::FileViewContext& ctx, const std::vector<TemplateEntry>& shown, float gap_down) {
    const theme::Tokens& t = theme::Tokens::get();
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + ImGui::GetContentRegionAvail().x;
    float x = left;
    float y = ImGui::GetCursorScreenPos().y;
    for (const TemplateEntry& entry : shown) {
        if (x > left && x + kTileWidth > right) {
            x = left;
            y += kTileHeight + gap_down;
        }
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        if (template_tile(ctx, t, entry)) {
            (void)ctx.run("file.new", Json{{"template", entry.second}});
            close(ctx);
        }
        x += kTileWidth + 18;
    }
}

void home_page(file_view::FileViewContext& ctx) {
    heading(std::string(greeting(engine::cmd::now_iso())).c_str());
    const auto& all = templates();
    tile_row(ctx, std::vector<TemplateEntry>(all.begin(), all.begin() + 4), 0);
    ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
    const theme::Tokens& t = theme::Tokens::get();
    fonts::push(fonts::Family::medium, 13.5f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.accent.packed()));
    ImGui::TextUnformatted(i18n::t("More templates \u2192").c_str());
    ImGui::PopStyleColor();
    fonts::pop();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (ImGui::IsItemClicked()) ctx.ui.backstagePage = "new";
    ImGui::Dummy(ImVec2(0, 24 - ImGui::GetStyle().ItemSpacing.y));
    open_list(ctx);
}

void open_page(file_view::FileViewContext& ctx) {
    heading("Open");
    fonts::push(fonts::Family::medium, 14.0f);
    const bool browse = widgets::button((i18n::t("Browse\u2026") + "##backstage_open_browse").c_str());
    fonts::pop();
    if (browse) (void)ctx.run("ui.openFileDialog", Json::object());
    ImGui::Dummy(ImVec2(0, 18 - ImGui::GetStyle().ItemSpacing.y));
    open_list(ctx);
}

void save_as_page(file_view::FileViewContext& ctx) {
    heading("Save As");
    fonts::push(fonts::Family::medium, 14.0f);
    const bool browse = widgets::button((i18n::t("Browse\u2026") + "##backstage_save_browse").c_str());
    fonts::pop();
    if (browse) (void)ctx.save_as_dialog();
}

void open_list(file_view::FileViewContext& ctx) {
    const theme::Tokens& t = theme::Tokens::get();
    fonts::push(fonts::Family::semibold, 16.0f);
    ImGui::TextUnformatted(i18n::t("Recent").c_str());
    fonts::pop();
    ImGui::Dummy(ImVec2(0, 6 - ImGui::GetStyle().ItemSpacing.y));
    const std::vector<std::string>& recent = ctx.ui.recent;
    if (recent.empty()) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()), "%s",
                           i18n::t("Documents you open will show up here.").c_str());
        return;
    }
    const std::size_t rows = recent_rows(recent.size(), ctx.ui.recentCount);
    std::optional<std::string> picked;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string& path = recent[i];
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        const float w = std::min(700.0f, std::max(1.0f, ImGui::GetContentRegionAvail().x));
        if (ImGui::InvisibleButton("##recent", ImVec2(w, 40))) picked = path;
        if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = recent_name(path)});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (ImGui::IsItemHovered()) dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 40), t.hover.packed(), 4);
        icons::paint(dl, "printLayout", p.x + 18 - 11, p.y + 20 - 11, 22, t.icon, t.accent);
        fonts::push(fonts::Family::medium, 13.0f);
        const std::string name = recent_name(path);
        dl->AddText(ImVec2(p.x + 40, p.y + 13 - ImGui::GetFontSize() * 0.5f), t.text.packed(), name.c_str());
        fonts::pop();
        fonts::push(fonts::Family::proportional, 11.0f);
        const std::string shown = base::utf8::sanitize(path);
        dl->AddText(ImVec2(p.x + 40, p.y + 29 - ImGui::GetFontSize() * 0.5f), t.text_muted.packed(), shown.c_str());
        fonts::pop();
        ImGui::PopID();
    }
    ImGui::PopStyleVar();
    if (picked) {
        (void)ctx.run("file.open", Json{{"path", *picked}});
        close(ctx);
    }
}

}  // namespace quirewell::interface::backstage

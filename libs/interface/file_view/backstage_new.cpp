/*
 * Draws the pages for starting, opening and saving documents: template tiles with rendered
 * thumbnails, the recent list and the Browse buttons. A tile asks for its thumbnail while it is
 * drawn; on a miss, a scratch session makes the template, lays it out and renders its first page,
 * and the pixels become a texture kept in the toolkit's memory. Clicks turn into commands run
 * through the context. The user's own session is passed to the preview steps as const.
 */
#include "interface/file_view/backstage_new.hpp"
#include "interface/file_view/backstage_new_internal.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>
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
#include "interface/file_view/backstage_internal.hpp"
#include "interface/file_view/context.hpp"
#include "interface/file_view/state.hpp"
#include "interface/host.hpp"
#include "interface/widgets/memory.hpp"
#include "interface/widgets/widgets.hpp"
#include "layout/page/records.hpp"
#include "render/affine.hpp"
#include "render/render.hpp"

namespace quirewell::interface::backstage {

using detail::straight_alpha;
using detail::template_preview;
using detail::template_scratch;
using detail::TemplatePreview;
using detail::thumbnail_pixels;
using detail::thumbnail_scale;

namespace {

using Json = nlohmann::json;

constexpr float kTileWidth = 150, kTileHeight = 194, kTileRounding = 2, kCaptionSize = 12.5f;

// The key a thumbnail is kept under in the toolkit's memory: the template and the display's
// pixels per point.
ImGuiID thumbnail_key(const std::string& id, float ppp) {
    // The scale is part of the key, so moving to a display with another scale makes a new
    // thumbnail instead of stretching the old one: "tpl:letter:1.5" is a different entry from the
    // one at another scale.
    return memory::id("tpl:" + id + ":" + fmt::format("{}", ppp));
}

// The thumbnail of a template at this display scale: made on the first frame that asks for it
// and kept for the rest of the run. A template that gives no page is tried again next frame.
uint64_t thumbnail(file_view::FileViewContext& ctx, const std::string& id, float ppp) {
    const ImGuiID key = thumbnail_key(id, ppp);
    if (const std::optional<uint64_t> kept = memory::get<uint64_t>(key)) return *kept;
    // Zero means no picture: template_tile then leaves the white frame empty. Neither this return
    // nor the next one stores anything, so a later frame can try again.
    if (!ctx.host) return 0;
    const auto image = template_preview(ctx.session, id, ppp);
    if (!image) return 0;
    const uint64_t texture = ctx.host->create_texture(image->width, image->height, image->pixels.data());
    memory::set<uint64_t>(key, texture);
    return texture;
}

// One template: its first page, 150 × 194 points, in a white frame rounded by 2 (accent and two
// points wide under the pointer), its translated caption under it; true when either is clicked.
bool template_tile(file_view::FileViewContext& ctx, const theme::Tokens& t, const TemplateEntry& entry) {
    ImGui::PushID(entry.second.c_str());
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    bool clicked = ImGui::InvisibleButton("##tile", ImVec2(kTileWidth, kTileHeight));
    // Named for screen readers by its caption: unnamed, the five tiles would be five buttons a
    // screen reader cannot tell apart.
    if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = i18n::t(entry.first)});
    // Has to be read before the caption is drawn, because ImGui's item queries refer to the last
    // item.
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 end(at.x + kTileWidth, at.y + kTileHeight);
    dl->AddRectFilled(at, end, IM_COL32(255, 255, 255, 255), kTileRounding);
    if (hovered)
        dl->AddRect(at, end, t.accent.packed(), kTileRounding, 0, 2.0f);
    else
        dl->AddRect(at, end, t.border_strong.packed(), kTileRounding, 0, 1.0f);
    if (const uint64_t texture = thumbnail(ctx, entry.second, ImGui::GetIO().DisplayFramebufferScale.x))
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(texture)), ImVec2(at.x + 1, at.y + 1),
                     ImVec2(end.x - 1, end.y - 1), ImVec2(0, 0), ImVec2(1, 1));
    // The caption, under the page, answers a click as the page does.
    ImGui::SetCursorScreenPos(ImVec2(at.x, end.y));
    fonts::push(fonts::Family::proportional, kCaptionSize);
    ImGui::TextUnformatted(i18n::t(entry.first).c_str());
    // Here the last item is the caption, so this adds its clicks to those on the page above.
    clicked = clicked || ImGui::IsItemClicked(ImGuiMouseButton_Left);
    fonts::pop();
    ImGui::PopStyleVar();
    ImGui::PopID();
    return clicked;
}

// The height of a tile and its caption.
float tile_height() {
    // Measured in the caption's own font, so that wrapped rows leave the right room under a tile.
    fonts::push(fonts::Family::proportional, kCaptionSize);
    const float caption = ImGui::GetTextLineHeight();
    fonts::pop();
    return kTileHeight + caption;
}

// The tiles of `shown` in a row that wraps, 18 points apart across and `gap_down` down.
void tile_row(file_view::FileViewContext& ctx, const std::vector<TemplateEntry>& shown, float gap_down) {
    const theme::Tokens& t = theme::Tokens::get();
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + ImGui::GetContentRegionAvail().x;
    float x = left;
    float y = ImGui::GetCursorScreenPos().y;
    for (const TemplateEntry& entry : shown) {
        // With 500 points of width, tiles start at 0, 168 and 336; the third ends at 486 and fits,
        // and a fourth at 504 would not, so it wraps. `x > left` keeps the first tile of a row in
        // place even when the window is narrower than a tile.
        if (x > left && x + kTileWidth > right) {
            x = left;
            y += tile_height() + gap_down;
        }
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        // The loop goes on after a click, so the remaining tiles are still drawn in this frame.
        if (template_tile(ctx, t, entry)) {
            (void)ctx.run("file.new", Json{{"template", entry.second}});
            ctx.ui.backstage = false;
            ctx.widgets.pages_focus_request = true;
        }
        x += kTileWidth + 18;
    }
}

}  // namespace

std::unique_ptr<engine::Session> detail::template_scratch(const engine::Session& user, const std::string& id) {
    auto scratch = std::make_unique<engine::Session>(doc::Document{}, user.services);
    // The template comes out on the user's paper, as the document a click makes does: a session
    // left in no region would show a Letter page for a document that comes out on A4.
    scratch->default_region = user.region();
    (void)scratch->run("file.new", Json{{"template", id}});  // a template that fails leaves a blank page
    return scratch;
}

// Pixels per page unit that make the page as wide as a tile. A page 600 wide at 2 pixels per point
// gives 150 / 600 × 2 = 0.5. A width of zero gives infinity, and that, a NaN or a negative result
// falls back to 1.
double detail::thumbnail_scale(double page_width, double ppp) {
    const double k = kTileWidth / page_width * ppp;
    return std::isfinite(k) && k > 0 ? k : 1;
}

// A page of 600 × 800 at k = 0.5 gives 300 × 400 pixels. Partial pixels round up, and each side
// ends between 1 and 16000.
std::pair<std::uint32_t, std::uint32_t> detail::thumbnail_pixels(double page_width, double page_height, double k) {
    const auto side = [](double v) {
        const double whole = std::ceil(v);
        // The value is brought into range before the cast, because converting a NaN or an
        // out-of-range double to an integer is undefined in C++.
        const double saturated = std::isnan(whole) ? 0 : std::clamp(whole, 0.0, 4294967295.0);
        return std::max<std::uint32_t>(1, std::min<std::uint32_t>(static_cast<std::uint32_t>(saturated), 16000));
    };
    return {side(page_width * k), side(std::min(page_height, 1e6) * k)};
}

// Turns colours multiplied by their alpha into straight ones, in place. With alpha 128, a stored
// 64 becomes (64 × 255 + 64) / 128 = 128; adding half the alpha rounds to nearest.
void detail::straight_alpha(render::PixelBytes& pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        // Alpha 0 would divide by zero, and at 255 both forms are equal.
        if (a == 0 || a == 255) continue;
        for (std::size_t c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<std::uint8_t>(std::min(255u, (pixels[i + c] * 255u + a / 2) / a));
    }
}

std::optional<TemplatePreview> detail::template_preview(const engine::Session& user, const std::string& id, float ppp) {
    const auto scratch = template_scratch(user, id);
    // The page as it prints: no spelling or grammar marks, no screen-only items.
    const auto laid = scratch->export_layout_with(false);
    if (!laid || laid->pages.empty()) return std::nullopt;
    const layout::Page& page = laid->pages[0];
    const double k = thumbnail_scale(page.w, ppp);
    TemplatePreview out;
    std::tie(out.width, out.height) = thumbnail_pixels(page.w, page.h, k);
    render::Rendered image =
        render::render_region(scratch->doc, page, out.width, out.height, render::Affine::scale(k, k), {});
    out.pixels = std::move(image.data);
    // create_texture gets only a pointer and the two sides, so the buffer must hold exactly four
    // bytes for each pixel. The size_t comes first so that the product is computed in that type.
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    straight_alpha(out.pixels);
    return out;
}

void new_page(file_view::FileViewContext& ctx, const std::vector<TemplateEntry>& shown) { tile_row(ctx, shown, 18); }

void home_page(file_view::FileViewContext& ctx) {
    heading(std::string(greeting(engine::cmd::now_iso())).c_str());
    const auto& all = templates();
    // Takes the first four templates, so the list must never be shorter than that.
    tile_row(ctx, std::vector<TemplateEntry>(all.begin(), all.begin() + 4), 0);
    widgets::space(8);
    const theme::Tokens& t = theme::Tokens::get();
    fonts::push(fonts::Family::medium, 13.5f);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(t.accent.packed()));
    ImGui::TextUnformatted(i18n::t("More templates \u2192").c_str());
    ImGui::PopStyleColor();
    fonts::pop();
    if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    // Only the stored page id changes; the rest of Home is still drawn in this frame.
    if (ImGui::IsItemClicked()) ctx.ui.backstagePage = "new";
    widgets::space(24);
    open_list(ctx);
}

void open_page(file_view::FileViewContext& ctx) {
    heading("Open");
    fonts::push(fonts::Family::medium, 14.0f);
    const bool browse = widgets::button((i18n::t("Browse\u2026") + "##backstage_open_browse").c_str());
    fonts::pop();
    if (browse) (void)ctx.run("ui.openFileDialog", Json::object());
    widgets::space(18);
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
    widgets::space(6);
    const std::vector<std::string>& recent = ctx.ui.recent;
    if (recent.empty()) {
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()), "%s",
                           i18n::t("Documents you open will show up here.").c_str());
        return;
    }
    const std::size_t rows = recent_rows(recent.size(), ctx.ui.recentCount);
    // Holds a copy of the path, so the command after the loop does not depend on a reference into
    // the recent list.
    std::optional<std::string> picked;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string& path = recent[i];
        // The row index serves as the id, so a path listed twice still gives two separate buttons.
        ImGui::PushID(static_cast<int>(i));
        const ImVec2 p = ImGui::GetCursorScreenPos();
        // Between 1 and 700 points: ImGui does not accept an invisible button of zero width.
        const float w = std::min(700.0f, std::max(1.0f, ImGui::GetContentRegionAvail().x));
        if (ImGui::InvisibleButton("##recent", ImVec2(w, 40))) picked = path;
        if (a11y::noting()) a11y::note_item({.role = a11y::Role::button, .name = recent_name(path)});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        if (ImGui::IsItemHovered()) dl->AddRectFilled(p, ImVec2(p.x + w, p.y + 40), t.hover.packed(), 4);
        // A square of 22 points centred 18 points from the row's left edge and 20 from its top,
        // the middle of the 40-point row.
        icons::paint(dl, icons::IconRect{p.x + 18 - 11, p.y + 20 - 11, p.x + 18 - 11 + 22, p.y + 20 - 11 + 22},
                     "printLayout", t.icon, t.accent);
        fonts::push(fonts::Family::medium, 13.0f);
        const std::string name = recent_name(path);
        dl->AddText(ImVec2(p.x + 40, p.y + 13 - ImGui::GetFontSize() * 0.5f), t.text.packed(), name.c_str());
        fonts::pop();
        fonts::push(fonts::Family::proportional, 11.0f);
        // Cleaned up for display only; file.open gets the path as it is stored.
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

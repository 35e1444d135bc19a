/*
 * Draws the File view's heading and its New page afresh each frame. The search text is trimmed and
 * lowercased, matching_templates narrows the template list with it, and each remaining template
 * becomes a tile; a click runs file.new with that template's id and closes the view. Two things
 * outlive a frame in function statics: the search text and the rendered first pages, which are
 * costly because each needs a scratch session, a layout and a render.
 */
#include "interface/backstage_new.hpp"

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/backstage_filters.hpp"
#include "interface/fonts.hpp"
#include "interface/host.hpp"
#include "interface/i18n.hpp"
#include "layout/page/records.hpp"
#include "render/render.hpp"

namespace quirewell::interface::backstage {

namespace {

using Json = nlohmann::json;

constexpr float kTileWidth = 150, kTileHeight = 194;

const std::vector<TemplateEntry>& templates() {
    static const std::vector<TemplateEntry> list{{"Blank document", "blank"},
                                                 {"Studio handbook (sample)", "sample"},
                                                 {"Letter", "letter"},
                                                 {"R\u00E9sum\u00E9", "resume"},
                                                 {"Report", "report"}};
    return list;
}

// A texture of 0 means there is no picture; the tile then shows only its white box and border.
struct Preview {
    uint64_t texture = 0;
    float w = 0, h = 0;  // points
};

// The first page of a template's document, 150 points wide: made once per template and scale in
// a scratch session, kept as a texture for the rest of the run.
const Preview& preview(ZuvaApp& app, const std::string& id, float ppp) {
    // The host is part of the key because a texture belongs to the host that created it, and the
    // scale because a display with another pixel density needs its own rendering.
    static std::map<std::tuple<Host*, std::string, float>, Preview> made;
    // The empty entry goes in before any work, so a template that fails to load or render is
    // remembered as having no picture and is not retried every frame. References into a std::map
    // stay valid as it grows, so returning one is sound.
    auto [it, fresh] = made.try_emplace({app.host, id, ppp});
    if (!fresh || !app.host) return it->second;
    // The template is loaded into a separate session with its own document, which leaves the
    // user's open document alone; only the services come from the app's session, so that must
    // exist.
    engine::Session scratch(doc::Document{}, app.session->services);
    if (!scratch.run("file.new", Json{{"template", id}})) return it->second;
    const auto laid = scratch.layout();
    // The width check also guards the two divisions by page.w below.
    if (!laid || laid->pages.empty() || laid->pages[0].w <= 0) return it->second;
    const layout::Page& page = laid->pages[0];
    // Pixels per page unit: a page 612 wide at 2 pixels per point gives 150 * 2 / 612, about 0.49,
    // and so an image about 300 pixels wide.
    const double scale = kTileWidth * ppp / page.w;
    render::RenderOptions options;
    options.darken = true;  // shown on screen
    const auto image = render::render_page(scratch.doc, page, scale, options);
    if (image.width == 0 || image.height == 0) return it->second;
    it->second = {app.host->create_texture(image.width, image.height, image.data.data()), kTileWidth,
                  static_cast<float>(page.h * kTileWidth / page.w)};
    return it->second;
}

// One template: its first page in a frame (accent and two points wide under the pointer) with
// its translated title below; true when clicked.
bool template_tile(ZuvaApp& app, const theme::Tokens& t, const TemplateEntry& entry) {
    // Every tile's button is named "##tile", so the template id on the ID stack is what tells them
    // apart.
    ImGui::PushID(entry.second.c_str());
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float label_h = 22;
    // The button spans the frame and the label, so a click on the title counts as well. It moves
    // the layout cursor, which is why the drawing below works from the saved position.
    const bool clicked = ImGui::InvisibleButton("##tile", ImVec2(kTileWidth, kTileHeight + label_h));
    const bool hovered = ImGui::IsItemHovered();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 box_max(at.x + kTileWidth, at.y + kTileHeight);
    dl->AddRectFilled(at, box_max, IM_COL32(255, 255, 255, 255));
    const Preview& p = preview(app, entry.second, ImGui::GetIO().DisplayFramebufferScale.x);
    if (p.texture) {
        // A tall page is cropped at the bottom, not squashed. An A4 page is about 212 high at this
        // width, so 194 of it show and the texture is sampled down to 194 / 212, about 0.91.
        const float h = std::min(p.h, kTileHeight);
        dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(p.texture)), at,
                     ImVec2(at.x + kTileWidth, at.y + h), ImVec2(0, 0), ImVec2(1, h / p.h));
    }
    if (hovered)
        dl->AddRect(at, box_max, t.accent.packed(), 0, 0, 2.0f);
    else
        dl->AddRect(at, box_max, t.border_strong.packed(), 0, 0, 1.0f);
    const std::string label = i18n::t(entry.first);
    fonts::push(fonts::Family::proportional, 13.0f);
    const float tw = ImGui::CalcTextSize(label.c_str()).x;
    dl->PushClipRect(ImVec2(at.x, box_max.y), ImVec2(box_max.x, box_max.y + label_h), true);
    // A title 90 wide starts 30 in; one wider than the tile starts at its left edge, and the clip
    // cuts off the rest.
    dl->AddText(ImVec2(at.x + std::max(0.0f, (kTileWidth - tw) * 0.5f), box_max.y + 5), t.text.packed(), label.c_str());
    dl->PopClipRect();
    fonts::pop();
    ImGui::PopID();
    return clicked;
}

}  // namespace

// Leaves the layout cursor below the title, and new_page places its search field from there.
void heading(ZuvaApp& app, const ImVec2& min, const char* title) {
    ImGui::SetCursorScreenPos(ImVec2(min.x + 24, min.y + 16));
    if (ImGui::Button(("\u2190  " + i18n::t("Back")).c_str())) (void)app.run("ui.backstage", Json{{"value", false}});
    ImGui::SetCursorScreenPos(ImVec2(min.x + 24, min.y + 52));
    fonts::push(fonts::Family::semibold, 26.0f);
    ImGui::TextUnformatted(i18n::t(title).c_str());
    fonts::pop();
}

void new_page(ZuvaApp& app, const theme::Tokens& t, const ImVec2& min, const ImVec2& max) {
    heading(app, min, "New");
    ImGui::Dummy(ImVec2(0, 8));
    ImGui::SetCursorScreenPos(ImVec2(min.x + 24, ImGui::GetCursorScreenPos().y));
    // The search text outlasts page changes, not the run.
    static std::string search;
    // The input widget edits a fixed buffer, refilled from the kept text each frame.
    // std::string::copy adds no terminator, so the zero fill and the spared last byte supply it;
    // the text is limited to 255 bytes.
    char buffer[256] = {};
    search.copy(buffer, sizeof buffer - 1);
    ImGui::SetNextItemWidth(360);
    if (ImGui::InputTextWithHint("##backstage_template_search", i18n::t("Search for templates").c_str(), buffer,
                                 sizeof buffer))
        search = buffer;
    ImGui::Dummy(ImVec2(0, 18));
    const std::string query = doc::unicode::to_lower(std::string(base::trim_white_space(search)));
    const auto shown = matching_templates(query, templates());
    const float left = min.x + 24;
    if (shown.empty()) {
        ImGui::SetCursorScreenPos(ImVec2(left, ImGui::GetCursorScreenPos().y));
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(t.text_muted.packed()), "%s",
                           i18n::t("No templates match your search.").c_str());
        return;
    }
    // A row that wraps: 18 points between tiles across and down.
    float x = left;
    float y = ImGui::GetCursorScreenPos().y;
    for (const TemplateEntry& entry : shown) {
        // The first tile of a row is placed even when the page is too narrow for it. With min.x 0
        // and max.x 700, tiles start at 24, 192 and 360; a fourth at 528 would end at 678, past
        // 676, and wraps.
        if (x > left && x + kTileWidth > max.x - 24) {
            x = left;
            y += kTileHeight + 22 + 18;
        }
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        if (template_tile(app, t, entry)) {
            (void)app.run("file.new", Json{{"template", entry.second}});
            app.ui.backstage = false;
            app.canvas.focus_request = true;
        }
        x += kTileWidth + 18;
    }
}

}  // namespace quirewell::interface::backstage

#include "interface/chrome/shadows.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include <imgui_internal.h>
#include "interface/chrome/theme.hpp"

namespace quirewell::interface::theme::shadows {

namespace {

// The draw lists of one context's shadows, kept from frame to frame.
struct Lists {
    std::vector<std::unique_ptr<ImDrawList>> lists;
};

// The windows marked as pop-ups in the frame being drawn.
std::vector<ImGuiID> g_marked;

// Puts a shadow list in front of the list of every window that casts one, in the frame's drawing
// the toolkit has just put together.
void add_to_frame(ImGuiContext* ctx, ImGuiContextHook* hook) {
    auto& kept = *static_cast<Lists*>(hook->UserData);
    ImGuiContext& g = *ctx;
    if (g.Viewports.empty()) {
        g_marked.clear();
        return;
    }
    ImGuiViewportP& viewport = *g.Viewports[0];
    ImVector<ImDrawList*>& layer = viewport.DrawDataBuilder.Layers[0];
    ImDrawData* data = &viewport.DrawDataP;
    if (!data->Valid || data->CmdLists != layer.Data || data->CmdListsCount != layer.Size) {
        g_marked.clear();
        return;
    }
    const Visuals& v = visuals();
    std::unordered_map<const ImDrawList*, const ImGuiWindow*> owners;
    for (const ImGuiWindow* w : g.Windows)
        if (w->Active && !w->Hidden) owners.emplace(w->DrawList, w);
    std::vector<ImDrawList*> out;
    out.reserve(static_cast<std::size_t>(layer.Size) + 4);
    std::size_t used = 0;
    for (ImDrawList* list : layer) {
        const auto owner = owners.find(list);
        const Shadow* shadow = owner == owners.end() ? nullptr : of(*owner->second, v);
        if (shadow && shadow->colour.a > 0) {
            if (used == kept.lists.size()) kept.lists.push_back(std::make_unique<ImDrawList>(&g.DrawListSharedData));
            ImDrawList& dl = *kept.lists[used++];
            dl._ResetForNewFrame();
            dl.Flags = list->Flags;
            dl._FringeScale = list->_FringeScale;
            dl.PushTextureID(g.IO.Fonts->TexID);
            dl.PushClipRectFullScreen();
            const ImGuiWindow& w = *owner->second;
            paint(dl, w.Pos, ImVec2(w.Pos.x + w.Size.x, w.Pos.y + w.Size.y), w.WindowRounding, *shadow);
            dl.PopClipRect();
            dl.PopTextureID();
            dl._PopUnusedDrawCmd();
            if (!dl.CmdBuffer.empty() && dl.VtxBuffer.Size > 0) {
                out.push_back(&dl);
                data->TotalVtxCount += dl.VtxBuffer.Size;
                data->TotalIdxCount += dl.IdxBuffer.Size;
            }
        }
        out.push_back(list);
    }
    g_marked.clear();
    if (out.size() == static_cast<std::size_t>(layer.Size)) return;
    layer.resize(static_cast<int>(out.size()));
    std::copy(out.begin(), out.end(), layer.Data);
    data->CmdLists = layer.Data;
    data->CmdListsCount = layer.Size;
}

void forget(ImGuiContext*, ImGuiContextHook* hook) {
    delete static_cast<Lists*>(hook->UserData);
    hook->UserData = nullptr;
}

}  // namespace

void install(ImGuiContext& ctx) {
    for (const ImGuiContextHook& h : ctx.Hooks)
        if (h.Callback == add_to_frame) return;
    auto* kept = new Lists;
    ImGuiContextHook render;
    render.Type = ImGuiContextHookType_RenderPost;
    render.Callback = add_to_frame;
    render.UserData = kept;
    ImGui::AddContextHook(&ctx, &render);
    ImGuiContextHook end;
    end.Type = ImGuiContextHookType_Shutdown;
    end.Callback = forget;
    end.UserData = kept;
    ImGui::AddContextHook(&ctx, &end);
}

void cast_popup_shadow() {
    if (const ImGuiWindow* w = ImGui::GetCurrentWindowRead()) g_marked.push_back(w->ID);
}

const Shadow* of(const ImGuiWindow& window, const Visuals& v) {
    const ImGuiWindowFlags f = window.Flags;
    if (f & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoBackground)) return nullptr;
    if (window.Size.x <= 0 || window.Size.y <= 0) return nullptr;
    if (f & ImGuiWindowFlags_Modal) return &v.window_shadow;
    if (f & (ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu)) return &v.popup_shadow;
    if (std::find(g_marked.begin(), g_marked.end(), window.ID) != g_marked.end()) return &v.popup_shadow;
    return &v.window_shadow;
}

void paint(ImDrawList& dl, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow) {
    const float grow = shadow.spread;
    min = ImVec2(min.x + shadow.offset_x - grow, min.y + shadow.offset_y - grow);
    max = ImVec2(max.x + shadow.offset_x + grow, max.y + shadow.offset_y + grow);
    rounding = std::max(0.0f, rounding + grow);
    const float alpha = shadow.colour.a / 255.0f;
    if (alpha <= 0) return;
    const ImU32 ink = shadow.colour.packed() & ~IM_COL32_A_MASK;
    if (shadow.blur <= 0) {
        dl.AddRectFilled(min, max, ink | (static_cast<ImU32>(shadow.colour.a) << IM_COL32_A_SHIFT), rounding);
        return;
    }
    // Rings of 2 points from half the blur outside the edge to half the blur inside, painted from
    // the outermost in: after the m outermost ones a point is covered to m/n of the colour's
    // alpha, a straight fall from the inside to the outside.
    const int n = std::max(1, static_cast<int>(std::lround(shadow.blur / 2)));
    const float half = shadow.blur / 2;
    float covered_before = 0;  // what the rings painted so far cover
    for (int m = 1; m <= n; ++m) {
        const float covered = alpha * static_cast<float>(m) / static_cast<float>(n);
        const float step = 1 - (1 - covered) / (1 - covered_before);
        covered_before = covered;
        // The m-th ring from the outside reaches out to the middle of its band.
        const float out = half - shadow.blur * (static_cast<float>(m) - 0.5f) / static_cast<float>(n);
        const ImVec2 a(min.x - out, min.y - out), b(max.x + out, max.y + out);
        if (b.x <= a.x || b.y <= a.y) continue;
        const auto level = static_cast<ImU32>(std::clamp(std::lround(step * 255.0f), 0L, 255L));
        if (level == 0) continue;
        dl.AddRectFilled(a, b, ink | (level << IM_COL32_A_SHIFT), std::max(0.0f, rounding + out));
    }
}

}  // namespace quirewell::interface::theme::shadows

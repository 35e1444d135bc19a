#include "interface/a11y/access.hpp"
#include "interface/a11y/tree_internal.hpp"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/canvas/context.hpp"
#include "interface/host.hpp"
#include "layout/page/records.hpp"

namespace quirewell::interface::a11y {

namespace {

// A toolkit window whose controls a node holds (`hold_window`).
struct Held {
    ImGuiID window = 0;
    std::size_t node = 0;   // index into the store's nodes
    std::size_t depth = 0;  // the number of open groups when it was held
};

// The node store of the current frame (interface thread only).
struct Store {
    bool noting = false;
    std::vector<std::pair<NodeId, Node>> nodes;
    std::vector<std::size_t> open;  // the groups being drawn, as indices into `nodes`
    std::vector<Held> held;
    std::string pending_name;  // for the next control noted without a name
};
Store& store() {
    static Store s;
    return s;
}

Bounds bounds_of(const ScreenRect& r) { return {r.x, r.y, double(r.x) + r.w, double(r.y) + r.h}; }

// Where a control noted now belongs: the node holding the toolkit's current window unless a
// group begun after it is open, else the innermost open group; none at the top.
std::optional<std::size_t> parent_now(const Store& s) {
    if (!s.held.empty() && GImGui && GImGui->CurrentWindow) {
        const ImGuiID window = GImGui->CurrentWindow->ID;
        for (auto h = s.held.rbegin(); h != s.held.rend(); ++h)
            if (h->window == window && s.open.size() <= h->depth) return h->node;
    }
    if (!s.open.empty()) return s.open.back();
    return std::nullopt;
}

// Stores a control where it belongs (`parent_now`); the index of its entry. A second note of one
// id replaces the first and keeps the children it gathered (and its name, when it names none).
std::optional<std::size_t> put(unsigned id, const Control& c, bool take_pending = true) {
    Store& s = store();
    if (!s.noting || id == 0) return std::nullopt;
    Node node;
    node.role = c.role;
    if (!take_pending) {
        node.label = std::string(c.name);
    } else {
        node.label = c.name.empty() ? std::move(s.pending_name) : std::string(c.name);
        s.pending_name.clear();
    }
    if (c.value) node.value = std::string(*c.value);
    node.bounds = bounds_of(c.rect);
    node.disabled = !c.enabled;
    node.checked = c.checked;
    node.selected = c.selected;
    node.editable = c.editable;
    node.range = c.range;
    const NodeId key = id;
    for (std::size_t i = 0; i < s.nodes.size(); ++i)
        if (s.nodes[i].first == key) {
            node.children = std::move(s.nodes[i].second.children);
            // It keeps the name it took from a label drawn before it.
            if (node.label->empty()) node.label = std::move(s.nodes[i].second.label);
            s.nodes[i].second = std::move(node);
            return i;
        }
    if (const auto parent = parent_now(s)) s.nodes[*parent].second.children.push_back(key);
    s.nodes.emplace_back(key, std::move(node));
    return s.nodes.size() - 1;
}

}  // namespace

bool noting() { return store().noting; }

void note(unsigned id, Role role, std::string_view name, const ScreenRect& rect, bool enabled, bool checked) {
    (void)put(id, Control{role, name, rect, enabled, checked});
}

void note(unsigned id, const Control& control) { (void)put(id, control); }

void note_item(const Control& control) {
    if (!noting()) return;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    Control c = control;
    c.name = c.name.substr(0, c.name.find("##"));
    c.rect = ScreenRect{min.x, min.y, max.x - min.x, max.y - min.y};
    c.enabled = c.enabled && (ImGui::GetItemFlags() & ImGuiItemFlags_Disabled) == 0;
    (void)put(ImGui::GetItemID(), c);
}

void label_next(std::string_view name) {
    Store& s = store();
    if (s.noting) s.pending_name = std::string(name.substr(0, name.find("##")));
}

void begin_group(unsigned id, const Control& control) {
    Store& s = store();
    if (!s.noting) return;
    // A group without an id adds nothing: its controls go to the group around it.
    if (const auto at = put(id, control))
        s.open.push_back(*at);
    else if (!s.open.empty())
        s.open.push_back(s.open.back());
}

void end_group() {
    Store& s = store();
    if (!s.open.empty()) s.open.pop_back();
}

void name_group(std::string_view name) {
    Store& s = store();
    if (!s.noting || s.open.empty()) return;
    auto& label = s.nodes[s.open.back()].second.label;
    if (!label || label->empty()) label = std::string(name);
}

void hold_window(unsigned id) {
    Store& s = store();
    if (!s.noting || !GImGui || !GImGui->CurrentWindow) return;
    for (std::size_t i = 0; i < s.nodes.size(); ++i)
        if (s.nodes[i].first == NodeId{id}) {
            s.held.push_back(Held{GImGui->CurrentWindow->ID, i, s.open.size()});
            return;
        }
}

void note_menu(std::string_view name) {
    if (!noting() || !GImGui || !GImGui->CurrentWindow) return;
    const ImGuiWindow& w = *GImGui->CurrentWindow;
    // A menu is named by what opened it or not at all, never by a label drawn before it.
    if (put(w.ID, Control{.role = Role::menu, .name = name, .rect = ScreenRect{w.Pos.x, w.Pos.y, w.Size.x, w.Size.y}},
            false))
        hold_window(w.ID);
}

std::span<const std::pair<NodeId, Node>> noted() { return store().nodes; }

void expose(canvas::CanvasContext& ctx, unsigned canvas_id, const std::shared_ptr<const layout::DocLayout>& layout,
            std::span<const ScreenRect> page_rects, std::size_t page_count, const ScreenRect& visible) {
    if (!ctx.a11y || !ctx.a11y->outlet || !ctx.a11y->outlet->listening() || !layout) return;
    State& st = *ctx.a11y;
    st.exposed = true;
    st.canvas = canvas_id;
    st.canvas_bounds = bounds_of(visible);
    st.canvas_focused = ctx.canvas.had_focus;
    const auto [first, end] = page_window(page_rects, page_count, visible);
    const engine::Session& s = ctx.session;
    Key key;
    key.page_rects.assign(page_rects.begin() + std::ptrdiff_t(std::min(first, page_rects.size())),
                          page_rects.begin() + std::ptrdiff_t(std::min(end, page_rects.size())));
    key.anchor = s.selection.anchor;
    key.focus = s.selection.focus;
    key.layout = layout.get();
    key.canvas = canvas_id;
    key.first = first;
    key.end = end;
    A11yCache& cache = ctx.canvas.a11y;
    if (cache.key && *cache.key == key) return;
    cache.tree = build(s.doc, *layout, canvas_id, page_rects, page_count, first, end, key.anchor, key.focus);
    cache.key = std::move(key);
    cache.held = layout;
    st.tree_changed = true;
}

void end_frame(ZuvaApp& app) {
    Store& s = store();
    State* st = app.a11y.get();
    const bool listening = st && st->outlet && st->outlet->listening();
    if (st) {
        if (!st->exposed) {
            st->canvas.reset();
            if (app.canvas.a11y.key || !app.canvas.a11y.tree.nodes.empty()) {
                app.canvas.a11y = A11yCache{};
                st->tree_changed = true;
            }
        }
        if (listening) {
            const std::string title = app.title_stem();
            const auto& last = st->last;
            const bool widgets_same = last && last->widgets.size() == s.nodes.size() &&
                                      std::equal(s.nodes.begin(), s.nodes.end(), last->widgets.begin());
            if (!last || st->tree_changed || !widgets_same || last->title != title || last->document != st->canvas ||
                last->document_bounds != st->canvas_bounds || last->document_focused != st->canvas_focused) {
                auto snap = std::make_shared<Snapshot>();
                snap->title = title;
                snap->document = st->canvas;
                snap->document_bounds = st->canvas_bounds;
                snap->document_focused = st->canvas_focused;
                snap->tree = app.canvas.a11y.tree;
                snap->widgets = s.nodes;
                if (app.host) {
                    const auto [x, y] = app.host->window_position();
                    snap->window_x = x;
                    snap->window_y = y;
                }
                const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
                snap->pixel_scale = scale > 0 ? scale : 1.0f;
                st->last = snap;
                st->outlet->publish(std::move(snap));
            }
        } else if (st->last) {
            st->last.reset();
            app.canvas.a11y = A11yCache{};
        }
        // A reader that just came gets the controls from the next frame on.
        if (listening && !s.noting && app.host) app.host->request_repaint();
        st->tree_changed = false;
        st->exposed = false;
        st->canvas_bounds.reset();
        st->canvas_focused = false;
    }
    s.nodes.clear();
    s.open.clear();
    s.held.clear();
    s.pending_name.clear();
    s.noting = listening;
}

}  // namespace quirewell::interface::a11y

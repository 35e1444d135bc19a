#include "interface/widgets/typing_undo.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace quirewell::interface::widgets {

namespace {

// What the field holding the keyboard was like when the frame began.
struct FrameStart {
    ImGuiID field = 0;
    int undo_point = 0;
    int cursor = 0;
    bool chosen = false;   // text was chosen
    bool typed = false;    // characters wait to be typed this frame
    bool editing = false;  // a key that pastes, cuts, undoes or redoes went down this frame
};

// The run of typing the newest undo step of a field holds, while it may grow.
struct Run {
    ImGuiID field = 0;
    bool open = false;
    int cursor = 0;  // where the caret stood after the run's last character
};

struct Grouping {
    FrameStart start;
    Run run;
};

bool pressed(const ImGuiIO& io, ImGuiKey key) {
    const int index = io.KeyMap[key];
    return index >= 0 && index < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[index] && io.KeysDownDuration[index] == 0.0f;
}

// The frame's keys that change a field's text other than by typing.
bool editing_keys(const ImGuiIO& io) {
    const bool shortcut = io.ConfigMacOSXBehaviors ? io.KeySuper : io.KeyCtrl;
    if (shortcut &&
        (pressed(io, ImGuiKey_V) || pressed(io, ImGuiKey_X) || pressed(io, ImGuiKey_Z) || pressed(io, ImGuiKey_Y)))
        return true;
    return io.KeyShift && (pressed(io, ImGuiKey_Insert) || pressed(io, ImGuiKey_Delete));
}

// The field that edits text and holds the keyboard now, or none.
ImGuiInputTextState* held_state(ImGuiContext& g) {
    ImGuiInputTextState& st = g.InputTextState;
    return st.ID != 0 && g.ActiveId == st.ID ? &st : nullptr;
}

void at_frame_start(ImGuiContext* ctx, ImGuiContextHook* hook) {
    auto& grouping = *static_cast<Grouping*>(hook->UserData);
    ImGuiContext& g = *ctx;
    FrameStart& s = grouping.start;
    s = FrameStart{};
    const ImGuiInputTextState* st = held_state(g);
    if (!st) return;
    s.field = st->ID;
    s.undo_point = st->Stb.undostate.undo_point;
    s.cursor = st->Stb.cursor;
    s.chosen = st->Stb.select_start != st->Stb.select_end;
    s.typed = g.IO.InputQueueCharacters.Size > 0;
    s.editing = editing_keys(g.IO);
}

// Joins the undo records the frame's typing made to the run they continue. The text editor keeps
// one record per typed character: where it went and how many characters an undo takes away (its
// "delete length"); a removal keeps the removed characters to put back (its "insert length").
void at_frame_end(ImGuiContext* ctx, ImGuiContextHook* hook) {
    auto& grouping = *static_cast<Grouping*>(hook->UserData);
    const FrameStart& s = grouping.start;
    Run& run = grouping.run;
    ImGuiInputTextState* st = held_state(*ctx);
    if (!st) {
        run = Run{};
        return;
    }
    auto& undo = st->Stb.undostate;
    const int before = s.undo_point;
    const int now = undo.undo_point;
    const int cursor = st->Stb.cursor;
    // A field that took the keyboard in this frame starts afresh. A full list of records slides
    // its oldest out of the way, so the frame's records can no longer be told from the rest.
    if (st->ID != s.field || run.field != st->ID || now < before || now >= STB_TEXTEDIT_UNDOSTATECOUNT) {
        run = Run{st->ID, false, cursor};
        return;
    }
    if (!s.typed || s.editing) {
        if (now != before || cursor != run.cursor) run.open = false;
        run.cursor = cursor;
        return;
    }
    bool open = run.open && s.cursor == run.cursor && !s.chosen && before > 0;
    int kept = before;
    for (int i = before; i < now; ++i) {
        const ImStb::StbUndoRecord r = undo.undo_rec[i];
        const bool typing = r.insert_length == 0 && r.delete_length > 0;
        // Typing over chosen text first removes it: the run that replaces it starts there.
        const bool replaced = i == before && s.chosen && r.delete_length == 0 && r.insert_length > 0;
        if (typing && open && kept > 0) {
            ImStb::StbUndoRecord& last = undo.undo_rec[kept - 1];
            if (last.where + last.delete_length == r.where) {
                last.delete_length += r.delete_length;
                continue;
            }
        }
        undo.undo_rec[kept++] = r;
        open = typing || replaced;
    }
    undo.undo_point = static_cast<short>(kept);
    run.open = open;
    run.cursor = cursor;
}

}  // namespace

void group_typing_undo(ImGuiContext* context) {
    // One window's toolkit at a time: a context made later starts from nothing.
    static Grouping grouping;
    grouping = Grouping{};
    ImGuiContextHook hook;
    hook.UserData = &grouping;
    hook.Type = ImGuiContextHookType_NewFramePost;
    hook.Callback = at_frame_start;
    ImGui::AddContextHook(context, &hook);
    hook.Type = ImGuiContextHookType_EndFramePre;
    hook.Callback = at_frame_end;
    ImGui::AddContextHook(context, &hook);
}

}  // namespace quirewell::interface::widgets

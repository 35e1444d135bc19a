#pragma once
// The soft shadows under the toolkit's windows and pop-ups. The toolkit draws none of its own:
// installed in a toolkit context, the theme adds to every frame's drawing, just under each window
// that paints a background, the shadow its settings give for that kind of window.
#include <imgui.h>

struct ImGuiContext;
struct ImGuiWindow;

namespace quirewell::interface::theme {
struct Shadow;
struct Visuals;

namespace shadows {

// Adds the shadows to the frames of `ctx` from now on; a second call for the same context does
// nothing. The settings are those of the theme applied last.
void install(ImGuiContext& ctx);

// Marks the window being drawn as a pop-up that the interface places itself (a list under a
// field, a control's drop-down): it casts the pop-up shadow in this frame.
void cast_popup_shadow();

// The shadow a window casts under `v`: the pop-up shadow for menus, lists and tooltips, the window
// shadow for dialogs and other floating windows, none for child regions and windows that paint
// no background.
const Shadow* of(const ImGuiWindow& window, const Visuals& v);

// Paints `shadow` of the rectangle from `min` to `max` with corners rounded by `rounding`: the
// rectangle moved and grown as the shadow says, at the shadow's colour inside, fading to nothing
// over the blur width centred on its edge.
void paint(ImDrawList& dl, ImVec2 min, ImVec2 max, float rounding, const Shadow& shadow);

}  // namespace shadows
}  // namespace quirewell::interface::theme

#pragma once
// Declarations of the interface's records, for headers that name them without needing their
// members: the interface root, the contexts of its parts, the desktop host, the settings, the page
// images, the preview cache, the theme's colours and tokens, and the toolkit's drawing records
// the interface draws with.

struct ImDrawList;
struct ImVec2;

namespace quirewell::interface {
class ZuvaApp;
class Host;
struct Screenshot;
struct UiState;
struct ScreenRect;
struct Mods;
namespace canvas {
struct CanvasContext;
}
namespace widgets {
struct WidgetContext;
}
namespace ribbon {
struct RibbonContext;
}
namespace panes {
struct PaneContext;
}
namespace file_view {
struct FileViewContext;
}
namespace dialogs {
struct DialogContext;
}
namespace previews {
class Previews;
}
namespace theme {
struct Rgba;
struct Tokens;
}  // namespace theme
}  // namespace quirewell::interface

// The contexts the interface root hands to the parts of the window, and the answers it gives them.
#include "interface/app.hpp"
#include "interface/canvas/context.hpp"
#include "interface/canvas/mini_toolbar.hpp"
#include "interface/widgets/widgets.hpp"

namespace quirewell::interface {

void ZuvaApp::build_contexts() {
    canvas_context_.reset(new canvas::CanvasContext{
        .session = *session,
        .canvas = canvas,
        .host = host,
        .commands = *this,
        .frame = *this,
        .ui = ui,
        .frame_events = frame_events,
        .scripted_clicks = scripted_clicks,
        .long_touched = long_touched,
        .system_animations = system_animations,
        .last_command_ms = last_command_ms,
        .quit_requested = quit_requested,
        .options_open = options_open,
        .colors_dialog_open = colors_dialog_open,
        .keytip_phase = keytip_phase,
        .dialog = dialog,
        .status_message = status_message,
        .status_tells_layout = status_tells_layout,
        .a11y = a11y,
        .pane_memory = pane_memory,
        .mini_toolbar = [this](const ScreenRect& anchor,
                               const ScreenRect& visible) { mini_toolbar::show(*this, anchor, visible); },
    });
}

canvas::CanvasContext& ZuvaApp::canvas_context() { return *canvas_context_; }
const canvas::CanvasContext& ZuvaApp::canvas_context() const { return *canvas_context_; }

bool ZuvaApp::enabled(std::string_view id) const { return widgets::enabled(*this, id); }

}  // namespace quirewell::interface

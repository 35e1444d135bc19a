#pragma once
// The tests' way to the interface root's frame steps and to what the window keeps between frames,
// which the frame itself runs and reads.
#include <utility>

#include "interface/app.hpp"
#include "interface/file_view/state.hpp"

namespace quirewell::interface {

struct AppSteps {
    static file_view::FileViewState& file_view_state(ZuvaApp& app) { return app.file_view_state(); }
    static void run_held_commands(ZuvaApp& app) { app.run_held_commands(); }
    static void take_save_outcomes(ZuvaApp& app) { app.take_save_outcomes(); }
    static void take_dropped_files(ZuvaApp& app) { app.take_dropped_files(); }
    static void take_delivered(ZuvaApp& app) { app.take_delivered(); }
    static void memory_tick(ZuvaApp& app) { app.memory_tick(); }
    static void autosave_tick(ZuvaApp& app) { app.autosave_tick(); }
    static void forget_document_views(ZuvaApp& app) { app.forget_document_views(); }
    static void wait_let_go(ZuvaApp& app) { app.wait_let_go(); }
    static void handle_request(ZuvaApp& app, ControlRequest request) { app.handle_request(std::move(request)); }
    static void poll_screenshots(ZuvaApp& app) { app.poll_screenshots(); }
    static void take_desktop_answers(ZuvaApp& app) { app.take_desktop_answers(); }
};

}  // namespace quirewell::interface

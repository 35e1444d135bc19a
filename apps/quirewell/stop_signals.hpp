#pragma once
// SIGTERM and SIGINT ask the window to close, as its close button does: the frame loop takes
// each one as a close request (which asks about unsaved changes first). The signals are held
// back from the program's first instruction, across its start-up run of itself, until the
// handler is in place, so that one sent while the program starts is not lost and does not kill
// it half made: the loop takes it once it runs.
//
//   host::hold_stop_signals();               // first thing in main
//   host::catch_stop_signals();              // once the process is the one that runs
//   host::wake_on_stop(&wake);               // the frame loop's wake-up, while it runs
//   if (host::take_stop_signal()) close();   // the frame loop
namespace quirewell::host {

class LoopWake;

void hold_stop_signals();
void catch_stop_signals();
// The loop woken when a stop signal comes; null for none.
void wake_on_stop(LoopWake* wake);
// The stop signal that came since the last call (SIGTERM or SIGINT), 0 for none.
int take_stop_signal();

}  // namespace quirewell::host

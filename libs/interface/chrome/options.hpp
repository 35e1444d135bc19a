#pragma once
// The interface-thread settings that the dialogs read whenever they turn a length typed in the
// user's unit into points or back: kept in step with the session's preferences once a frame.
#include "geom/units.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::interface::options {

// The user's measurement unit (interface thread only); inches until the first `sync`.
extern constinit thread_local geom::Unit UNIT;

// Brings the settings in step with the session: its measurement unit and its region's decimal
// separator (`widgets::decimal`). The shell calls it at the start of every frame.
void sync(const engine::Session& session);

// Points per unit of `UNIT`: 72 (inch), 28.346457 (centimetre), 2.8346457 (millimetre), 1 (point)
// or 12 (pica).
double factor();

}  // namespace quirewell::interface::options

#pragma once
// The user's length conventions on the interface thread, for every place that shows or reads a
// length (the number fields, the ribbon's length boxes, the dialog forms): kept in step with the
// session's preferences at the start of every frame and after every command.
#include "geom/units.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::options {

// The user's measurement unit and decimal separator ('.' or ','). Each thread has its own: inches
// and '.' until the first `sync`; only the interface thread syncs them.
extern constinit thread_local geom::Unit UNIT;
extern constinit thread_local char32_t DECIMAL;

// Takes both from the editing session: its measurement unit in force and its region's separator.
void sync(const ZuvaApp& app);

// Points per unit of `UNIT`: 72 (inch), 28.346457 (centimetre), 2.8346457 (millimetre), 1 (point)
// or 12 (pica).
double factor();

}  // namespace quirewell::interface::options

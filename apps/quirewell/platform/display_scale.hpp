#pragma once
// The desktop's scale of interface points to display pixels: GDK_SCALE (with GDK_DPI_SCALE) when
// set, else the Xft.dpi resource over 96, else 1.
#include <optional>
#include <string_view>

struct _XDisplay;

namespace quirewell::platform {

// The scale from the environment and the X server's resources, between 0.5 and 4.
float desktop_scale();
// The same over an open connection, with the server's resources as they are now: the desktop's
// settings may change them while the program runs, and the connection's own copy is the one it
// found when it was opened. Asks the server (one round trip) unless GDK_SCALE is set.
float desktop_scale(_XDisplay* display);

}  // namespace quirewell::platform

#pragma once
// The accessibility bus adapter: serves the interface's snapshots (access.hpp) to screen readers
// over AT-SPI 2. A thread "quirewell-a11y" watches the session bus's accessibility status
// (org.a11y.Status: IsEnabled, ScreenReaderEnabled); while neither is on it does nothing else and
// the interface builds nothing. Once one is on it joins the accessibility bus, embeds the
// application in the registry's desktop and answers the screen reader's calls from the last
// published snapshot, so that a reader is answered even while the interface sleeps between frames.
#include <functional>
#include <memory>

#include "interface/a11y/access.hpp"

namespace quirewell::interface::a11y {

// Hands the adapter to the interface root: from the next frame on the canvas and the widget kit
// feed it while an assistive technology listens.
void listen(ZuvaApp& app, std::function<void()> wake);

}  // namespace quirewell::interface::a11y

#pragma once
// The geometry of the window's title bar. Where the window's content runs under a transparent
// system title bar with the window buttons still showing, the bar takes the system bar's height
// and begins its content right of the buttons; otherwise (the window manager draws its own
// decorations above the content) it keeps a fixed height of its own.
#include <string>

namespace quirewell::interface::chrome {

// The system title bar's height and the x, right of its window buttons, at which content may
// start (points).
struct MacTitleBar {
    float height = 28;
    float content_left = 70;
};

// "MacTitleBar { height: 28.0, content_left: 70.0 }": the form the start-up log shows.
std::string debug_form(const MacTitleBar& bar);

}  // namespace quirewell::interface::chrome

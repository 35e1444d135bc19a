#pragma once
// The title bar's own geometry, which the bar and the window's layout read every frame.
//
//   const auto g = chrome::title_bar_geometry(app.native_title_bar, app.mac_title_bar);
#include "interface/chrome/title_bar_geometry.hpp"

namespace quirewell::interface::chrome {

struct TitleBarGeometry {
    float bar_height = 38;
    float item_height = 26;  // the switch row, the account button, the search box, the name
    float left = 8;          // inner margins
    float right = 10;
    float top = 0;
    float bottom = 0;
};

// The bar's geometry for the native-title-bar mode and the measured system bar; with the mode
// off the measurement plays no part.
TitleBarGeometry title_bar_geometry(bool native, const MacTitleBar& bar);

}  // namespace quirewell::interface::chrome

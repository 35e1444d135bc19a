#pragma once
// Steps the effect menus share with the other Shape Format menus.
#include <string>

namespace quirewell::interface::wordart_menus {

// A size label: the shortest decimal form of `v`, a space and "pt".
std::string points_label(double v);

}  // namespace quirewell::interface::wordart_menus

// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/font.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const FontForm&) { return Json::object(); }
bool draw(ZuvaApp&, FontForm&) { return later_body("FontForm"); }
std::optional<Dialog> open_font(ZuvaApp&, const OpenContext&) { return Dialog(FontForm{}); }
Json font_props(const FontForm&) { return Json::object(); }

}  // namespace quirewell::interface::dialogs

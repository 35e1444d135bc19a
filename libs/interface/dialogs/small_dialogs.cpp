// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/small_dialogs.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const CountForm&) { return Json::object(); }
Json json(const ZoomForm&) { return Json::object(); }
Json json(const WatermarkForm&) { return Json::object(); }
Json json(const AboutForm&) { return Json::object(); }
bool draw(ZuvaApp&, CountForm&) { return later_body("CountForm"); }
bool draw(ZuvaApp&, ZoomForm&) { return later_body("ZoomForm"); }
bool draw(ZuvaApp&, WatermarkForm&) { return later_body("WatermarkForm"); }
bool draw(ZuvaApp&, AboutForm&) { return later_body("AboutForm"); }
std::optional<Dialog> open_count(ZuvaApp&, const OpenContext&) { return Dialog(CountForm{}); }
std::optional<Dialog> open_zoom(ZuvaApp&, const OpenContext&) { return Dialog(ZoomForm{}); }
std::optional<Dialog> open_watermark(ZuvaApp&, const OpenContext&) { return Dialog(WatermarkForm{}); }
std::optional<Dialog> open_about(ZuvaApp&, const OpenContext&) { return Dialog(AboutForm{}); }

}  // namespace quirewell::interface::dialogs

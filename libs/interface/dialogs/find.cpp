// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/find.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const FindForm&) { return Json::object(); }
bool draw(ZuvaApp&, FindForm&) { return later_body("FindForm"); }
std::optional<Dialog> open_find(ZuvaApp&, const OpenContext&) { return Dialog(FindForm{}); }

}  // namespace quirewell::interface::dialogs

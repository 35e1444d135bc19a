// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/page_setup.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const PageSetupForm&) { return Json::object(); }
bool draw(ZuvaApp&, PageSetupForm&) { return later_body("PageSetupForm"); }
std::optional<Dialog> open_page_setup(ZuvaApp&, const OpenContext&) { return Dialog(PageSetupForm{}); }

}  // namespace quirewell::interface::dialogs

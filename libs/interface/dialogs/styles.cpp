// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/styles.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const NewStyleForm&) { return Json::object(); }
Json json(const ModifyStyleForm&) { return Json::object(); }
Json json(const ManageStylesForm&) { return Json::object(); }
bool draw(ZuvaApp&, NewStyleForm&) { return later_body("NewStyleForm"); }
bool draw(ZuvaApp&, ModifyStyleForm&) { return later_body("ModifyStyleForm"); }
bool draw(ZuvaApp&, ManageStylesForm&) { return later_body("ManageStylesForm"); }
std::optional<Dialog> open_new_style(ZuvaApp&, const OpenContext&) { return Dialog(NewStyleForm{}); }
std::optional<Dialog> open_modify_style(ZuvaApp&, const OpenContext&) { return std::nullopt; }
std::optional<Dialog> open_manage_styles(ZuvaApp&, const OpenContext&) { return Dialog(ManageStylesForm{}); }
std::optional<Dialog> modify_style(ZuvaApp&, const std::string&) { return Dialog(ModifyStyleForm{}); }

}  // namespace quirewell::interface::dialogs

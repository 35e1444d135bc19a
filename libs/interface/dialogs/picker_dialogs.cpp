// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/picker_dialogs.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const CommandsForm&) { return Json::object(); }
Json json(const IconsForm&) { return Json::object(); }
Json json(const PasteSpecialForm&) { return Json::object(); }
bool draw(ZuvaApp&, CommandsForm&) { return later_body("CommandsForm"); }
bool draw(ZuvaApp&, IconsForm&) { return later_body("IconsForm"); }
bool draw(ZuvaApp&, PasteSpecialForm&) { return later_body("PasteSpecialForm"); }
std::optional<Dialog> open_commands(ZuvaApp&, const OpenContext&) { return Dialog(CommandsForm{}); }
std::optional<Dialog> open_icons(ZuvaApp&, const OpenContext&) { return Dialog(IconsForm{}); }
std::optional<Dialog> open_paste_special(ZuvaApp&, const OpenContext&) { return Dialog(PasteSpecialForm{}); }
std::optional<Dialog> paste_special(ZuvaApp&, const Json&) { return Dialog(PasteSpecialForm{}); }

}  // namespace quirewell::interface::dialogs

// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/prompts.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const RenameForm&) { return Json::object(); }
Json json(const SaveChangesForm&) { return Json::object(); }
Json json(const DiscardForm&) { return Json::object(); }
Json json(const PasswordForm&) { return Json::object(); }
Json json(const EncryptForm&) { return Json::object(); }
bool draw(ZuvaApp&, RenameForm&) { return later_body("RenameForm"); }
bool draw(ZuvaApp&, SaveChangesForm&) { return later_body("SaveChangesForm"); }
bool draw(ZuvaApp&, DiscardForm&) { return later_body("DiscardForm"); }
bool draw(ZuvaApp&, PasswordForm&) { return later_body("PasswordForm"); }
bool draw(ZuvaApp&, EncryptForm&) { return later_body("EncryptForm"); }
std::optional<Dialog> open_rename(ZuvaApp&, const OpenContext&) { return Dialog(RenameForm{}); }
std::optional<Dialog> open_encrypt(ZuvaApp&, const OpenContext&) { return Dialog(EncryptForm{}); }

}  // namespace quirewell::interface::dialogs

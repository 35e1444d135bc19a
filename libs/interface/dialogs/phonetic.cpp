// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/phonetic.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const PhoneticForm&) { return Json::object(); }
Json json(const EncloseForm&) { return Json::object(); }
bool draw(ZuvaApp&, PhoneticForm&) { return later_body("PhoneticForm"); }
bool draw(ZuvaApp&, EncloseForm&) { return later_body("EncloseForm"); }
std::optional<Dialog> open_phonetic(ZuvaApp&, const OpenContext&) { return Dialog(PhoneticForm{}); }
std::optional<Dialog> open_enclose(ZuvaApp&, const OpenContext&) { return Dialog(EncloseForm{}); }

}  // namespace quirewell::interface::dialogs

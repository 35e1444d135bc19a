// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/paragraph.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const ParagraphForm&) { return Json::object(); }
bool draw(ZuvaApp&, ParagraphForm&) { return later_body("ParagraphForm"); }
std::optional<Dialog> open_paragraph(ZuvaApp&, const OpenContext&) { return Dialog(ParagraphForm{}); }
Json para_fields(const ZuvaApp&, const ParagraphForm&) { return Json::object(); }

}  // namespace quirewell::interface::dialogs

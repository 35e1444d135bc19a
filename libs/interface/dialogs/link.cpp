// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/link.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const LinkForm&) { return Json::object(); }
Json json(const BookmarkForm&) { return Json::object(); }
bool draw(ZuvaApp&, LinkForm&) { return later_body("LinkForm"); }
bool draw(ZuvaApp&, BookmarkForm&) { return later_body("BookmarkForm"); }
std::optional<Dialog> open_link(ZuvaApp&, const OpenContext&) { return Dialog(LinkForm{}); }
std::optional<Dialog> open_bookmark(ZuvaApp&, const OpenContext&) { return Dialog(BookmarkForm{}); }
std::string bookmark_at_caret(const ZuvaApp&) { return {}; }

}  // namespace quirewell::interface::dialogs

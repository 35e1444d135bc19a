// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/tables.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const InsertTableForm&) { return Json::object(); }
Json json(const TablePropertiesForm&) { return Json::object(); }
bool draw(ZuvaApp&, InsertTableForm&) { return later_body("InsertTableForm"); }
bool draw(ZuvaApp&, TablePropertiesForm&) { return later_body("TablePropertiesForm"); }
std::optional<Dialog> open_insert_table(ZuvaApp&, const OpenContext&) { return Dialog(InsertTableForm{}); }
std::optional<Dialog> open_table_properties(ZuvaApp&, const OpenContext&) { return std::nullopt; }

}  // namespace quirewell::interface::dialogs

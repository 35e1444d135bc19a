// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/table_style.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const TableStyleForm&) { return Json::object(); }
bool draw(ZuvaApp&, TableStyleForm&) { return later_body("TableStyleForm"); }
std::optional<Dialog> open_table_style(ZuvaApp&, const OpenContext&) { return Dialog(TableStyleForm{}); }
std::array<TableRegion, 7> table_regions(const ZuvaApp&, const std::string&) { return {}; }
std::optional<std::string> current_table_style(const ZuvaApp&) { return std::nullopt; }

}  // namespace quirewell::interface::dialogs

// Stand-ins for the parts of command families that are not built yet: the handlers of their
// records, and the functions through which the session and the shared helpers reach them. A
// family that is built deletes its stand-ins here and defines the functions in its folder.
#include <string>

#include <nlohmann/json.hpp>

#include "doc/props/char_props.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::not_built {
namespace {
CmdResult missing(const char* what) {
    return std::unexpected(CmdError::not_available(std::string("the ") + what + " are not built yet"));
}
}  // namespace

CmdResult tables(Session&, const Json&) { return missing("table, chart and SmartArt commands"); }
CmdResult inserting(Session&, const Json&) { return missing("insert, reference and page-setup commands"); }
CmdResult reviewing(Session&, const Json&) { return missing("review, proofing, protection and tool commands"); }
bool stands_in(Handler handler) { return handler == tables || handler == inserting || handler == reviewing; }

}  // namespace quirewell::engine::cmd::not_built

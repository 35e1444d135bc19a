#pragma once
// Declarations of the engine's records, for headers that name them without needing their
// members, with the JSON value types every command passes around.
#include <nlohmann/json_fwd.hpp>

#include "doc/forward.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

class Session;
class CmdError;
class Registry;
struct CommandSpec;
struct Services;
struct CaretBox;
struct Selection;
struct KeyMap;
struct RibbonLayout;
class Password;
struct LayoutCacheEntry;
struct LayoutOptions;
struct PrintPlan;

namespace session {
struct ViewState;
struct Prefs;
}  // namespace session

namespace recovery {
class Recovery;
}
namespace cmd::mailings {
struct MergeState;
}

}  // namespace quirewell::engine

#pragma once
// The points at which `Session::run` hands over to command families that are built on their
// own: document protection, routing over column blocks, tracked formatting, the outline view
// and connectors. Each family installs its functions; a hook that is not installed does what a
// document without that feature needs (no protection, one handler call, nothing recorded).
#include <optional>
#include <string_view>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"
#include "engine/command.hpp"
#include "doc/props/char_props.hpp"
#include "engine/session/selection.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine {

struct RunHooks {
    // Before a document-changing command: a refusal, or whether the editable regions must be
    // checked afterwards.
    std::expected<bool, CmdError> (*check_before)(Session&, std::string_view id, const Json& args) = nullptr;
    // Whether nothing outside the regions the user may edit changed.
    bool (*outside_unchanged)(const doc::Document& before, const doc::Document& after, std::string_view user) = nullptr;
    // Runs a handler, over every row of a column block where that applies.
    CmdResult (*dispatch)(Session&, std::string_view id, Handler handler, bool changes, const Json& args) = nullptr;
    // Records tracked formatting changes against the document before the command.
    void (*record_formatting)(Session&, std::string_view id, const doc::Document& before) = nullptr;
    // Keeps the outline view consistent after a command.
    void (*outline_after)(Session&, const Selection& before) = nullptr;
    // Routes the connectors again; true when something changed.
    bool (*reroute_connectors)(Session&) = nullptr;
    // Before typing or pasting: a refusal of the content control at the selection, or the
    // character properties for text that replaces a control's placeholder.
    std::expected<std::optional<doc::props::CharProps>, CmdError> (*prepare_edit)(Session&) = nullptr;
    // Before deleting a range of one story: a refusal of a locked content control.
    std::expected<void, CmdError> (*check_delete)(Session&, const doc::Pos& start, const doc::Pos& end) = nullptr;
    // The canonical name of a citation style the document names, when the style is known.
    std::optional<std::string> (*citation_style)(std::string_view name) = nullptr;
};

// Installs hooks; members left null keep their current value.
void install_run_hooks(const RunHooks& hooks);
const RunHooks& run_hooks();

// Whether connectors are routed again after the command.
bool reroutes_after(std::string_view id);

}  // namespace quirewell::engine

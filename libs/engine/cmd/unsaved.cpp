/*
 * Decides from the session's dirty flag and the `discard` argument alone; it changes nothing, so
 * the caller must stop on an error.
 */
#include "engine/cmd/unsaved.hpp"

#include <nlohmann/json.hpp>

#include "engine/p.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd {

std::expected<void, CmdError> may_replace_document(const Session& s, const Json& args) {
    if (!s.dirty || p::bool_(args, "discard").value_or(false)) return {};
    return std::unexpected(CmdError::plain(
        "the document has unsaved changes: save it first, or pass {\"discard\": true} to discard them"));
}

}  // namespace quirewell::engine::cmd

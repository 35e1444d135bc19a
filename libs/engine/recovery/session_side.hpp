#pragma once
// The session's side of crash recovery.
#include <expected>
#include <string>

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::recovery {

// Discards the recovery copy of the session's document before it gets a password, so that no
// unencrypted copy of a protected document stays on disk; waits for the recovery worker.
std::expected<void, std::string> clear_before_password(Session& s);

}  // namespace quirewell::engine::recovery

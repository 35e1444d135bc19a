#include "engine/recovery/session_side.hpp"

#include "engine/recovery/service.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::recovery {

std::expected<void, std::string> clear_before_password(Session& s) {
    if (!s.recovery) return {};
    return s.recovery->purge();
}

}  // namespace quirewell::engine::recovery

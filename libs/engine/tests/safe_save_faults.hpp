#pragma once
// A save that fails at a chosen step, for the tests of what each failure leaves behind; the
// saving code defines these beside its own `write` and `write_made`.
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/io/safe_save.hpp"

namespace quirewell::engine::io::safe_save::detail {
enum class Step { create, write, sync, rename, sync_folder };
// Answers an error number to fail the step with, or 0 to carry it out.
using Fault = std::function<int(Step)>;
std::expected<void, CmdError> write(const std::filesystem::path& destination, std::string_view bytes,
                                    const Fault& fault);
std::expected<void, CmdError> write_made(const std::filesystem::path& destination,
                                         const std::function<std::expected<void, CmdError>(const Put&)>& make,
                                         const Fault& fault);
}  // namespace quirewell::engine::io::safe_save::detail

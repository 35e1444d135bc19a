#pragma once
// The bridge between the copy and paste commands and the system pasteboard: a copy's result goes
// onto the pasteboard, a paste's missing arguments come from it, and an empty paste says what the
// pasteboard holds instead.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/paste_picture.hpp"

namespace quirewell::interface {
struct Services;
}

namespace quirewell::interface::system_clipboard {

// After a successful copy or cut: its text (and HTML) onto the pasteboard.
void put_result(const Services& board, const nlohmann::json& result);
// Before a paste: the arguments the caller left out, from the pasteboard. `picture_paste` is
// asked first when the pasteboard's text names picture files (plain `edit.paste` only); its
// result, when it has one, is the paste's.
std::optional<nlohmann::json> fill(
    const Services& board, std::string_view id, nlohmann::json& params,
    const std::function<std::optional<nlohmann::json>(const std::string&)>& picture_paste);
// The description of what the pasteboard holds, for a paste that found nothing to paste.
std::string nothing_to_paste(const Services& board);
// After a command: a paste that failed because the clipboard is empty fails with the description
// of what the pasteboard holds instead, which `status` shows too; every other outcome as it is.
std::expected<nlohmann::json, UiError> explain(const Services& board, std::string_view id,
                                               std::expected<nlohmann::json, UiError> outcome,
                                               const std::function<void(const std::string&)>& status);

}  // namespace quirewell::interface::system_clipboard

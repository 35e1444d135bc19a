#pragma once
// The interface's command entry as the parts of the window see it: they run commands by id, as a
// click or a key does, and ask whether a command can run now. The interface root implements it;
// a part holds it instead of the whole root.
#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"

namespace quirewell::interface {

class CommandEntry {
public:
    // Runs the command through the prompts and the routing every command takes: its result or
    // why it failed.
    virtual std::expected<nlohmann::json, UiError> run(std::string_view id, const nlohmann::json& params) = 0;
    // Whether the command can run now (an enabled button or menu item).
    virtual bool enabled(std::string_view id) const = 0;

protected:
    ~CommandEntry() = default;
};

}  // namespace quirewell::interface

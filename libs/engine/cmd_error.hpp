#pragma once
// CmdError: the one failure type of every command. Its display text (`message()`) is what the
// status line shows and what the control server returns for a failed request.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace quirewell::doc {
class DocError;
}

namespace quirewell::engine {

class CmdError {
public:
    enum class Kind { UnknownCommand, BadParams, NotAvailable, Message };

    CmdError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    static CmdError unknown_command(std::string id) { return {Kind::UnknownCommand, std::move(id)}; }
    static CmdError bad_params(std::string reason) { return {Kind::BadParams, std::move(reason)}; }
    static CmdError not_available(std::string reason) { return {Kind::NotAvailable, std::move(reason)}; }
    static CmdError plain(std::string text) { return {Kind::Message, std::move(text)}; }
    // A model error as a command error: the plain kind with the model's display text, unchanged.
    static CmdError from(doc::DocError e);

    Kind kind() const { return kind_; }
    // The text the error carries, without the prefix of its kind.
    const std::string& text() const { return text_; }
    // The display text: "unknown command `id`", "bad parameters: …", "not available: …" or the text.
    std::string message() const;

    friend bool operator==(const CmdError&, const CmdError&) = default;

private:
    Kind kind_;
    std::string text_;
};

}  // namespace quirewell::engine

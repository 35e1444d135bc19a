/*
 * Builds the display text of a command failure from its kind and stored text, and turns document
 * errors into plain command errors.
 */
#include "engine/cmd_error.hpp"

#include "doc/error.hpp"

namespace quirewell::engine {

std::string CmdError::message() const {
    switch (kind_) {
    case Kind::UnknownCommand:
        return "unknown command `" + text_ + "`";
    case Kind::BadParams:
        return "bad parameters: " + text_;
    case Kind::NotAvailable:
        return "not available: " + text_;
    // A plain message has no prefix, so it leaves the switch for the bare text.
    case Kind::Message:
        break;
    }
    return text_;
}

CmdError CmdError::from(doc::DocError e) { return CmdError::plain(e.message()); }

}  // namespace quirewell::engine

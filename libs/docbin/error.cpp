/*
 * Turns an error kind and its detail into the text shown to the user; the two password kinds
 * ignore the detail.
 */
#include "docbin/error.hpp"

namespace quirewell::docbin {

std::string DocbinError::message() const {
    switch (kind) {
    case Kind::NotCompoundFile:
        return "not a Dore document (compound file): " + detail;
    case Kind::NotZuva97:
        return "not a Dore 97-2003 document: " + detail;
    case Kind::PasswordRequired:
        return "this document is protected with a password";
    case Kind::WrongPassword:
        return "the password is incorrect";
    case Kind::Encryption:
        return "encrypted document: " + detail;
    case Kind::LimitExceeded:
        return "limit exceeded: " + detail;
    case Kind::Malformed:
        // Leaves the switch for the last return, which also gives a text to a value outside the
        // enumerators.
        break;
    }
    return "malformed document: " + detail;
}

}  // namespace quirewell::docbin

/*
 * Puts the kind's fixed prefix before the detail; a value outside the enumerators yields the
 * detail alone.
 */
#include "zip/error.hpp"

namespace quirewell::zip {

std::string ZipError::message() const {
    switch (kind) {
    case Kind::Zip:
        return "not a valid zip package: " + detail;
    case Kind::Xml:
        return "malformed XML: " + detail;
    case Kind::Limit:
        return "limit exceeded: " + detail;
    }
    return detail;
}

}  // namespace quirewell::zip

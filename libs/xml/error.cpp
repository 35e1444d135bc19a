/*
 * Joins a prefix chosen by the error's kind to its detail.
 */
#include "xml/error.hpp"

namespace quirewell::xml {

std::string XmlError::message() const {
    return (kind == Kind::Limit ? "limit exceeded: " : "malformed XML: ") + detail;
}

}  // namespace quirewell::xml

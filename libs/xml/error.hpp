#pragma once
// The XML layer's error value.
#include <cstdint>
#include <expected>
#include <string>

namespace quirewell::xml {

// Why a text could not be read as an XML tree. `message()` is the text the user sees.
struct XmlError {
    enum class Kind : uint8_t {
        Malformed,  // "malformed XML: …"
        Limit,      // "limit exceeded: …"
    };

    Kind kind = Kind::Malformed;
    std::string detail;

    std::string message() const;
    bool operator==(const XmlError&) const = default;

    static XmlError malformed(std::string d) { return {Kind::Malformed, std::move(d)}; }
    static XmlError limit(std::string d) { return {Kind::Limit, std::move(d)}; }
};

template <class T>
using XmlResult = std::expected<T, XmlError>;

}  // namespace quirewell::xml

#pragma once
// How the XML layer's tests print trees and errors when an expectation fails.
#include <ostream>

#include "xml/error.hpp"
#include "xml/tree.hpp"

namespace quirewell::xml {

inline void PrintTo(const El& e, std::ostream* os) { *os << e.to_xml(); }
inline void PrintTo(const XmlError& e, std::ostream* os) { *os << e.message(); }

}  // namespace quirewell::xml

#pragma once
// Markup of a Strict (ISO/IEC 29500) package in the forms of the Transitional vocabulary: the
// namespaces and relationship types of the pairs in names.hpp. Only names change; values keep
// the forms they were written in (a percentage as "50%"), which Transitional markup also allows.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::xml {

// The Transitional form of a Strict relationship type; any other type as it is.
std::string transitional_relationship(std::string_view type);

// The text with every Strict namespace it declares, and every Strict graphic kind a DrawingML
// graphicData names, in its Transitional form. Nothing when there is none, when the text does not
// read as XML to its end with every element closed, or when the forms would give one element two
// attributes of the same name.
std::optional<std::string> transitional_text(std::string_view text);

}  // namespace quirewell::xml

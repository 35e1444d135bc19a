#pragma once
// Custom document properties: the part "docProps/custom.xml" to and from the document's list of
// properties. Simple values become text with their type keyword; every other value is kept as
// XML text (kind "raw") so that it survives an open and save unchanged.
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::custom {

// The properties of a parsed custom-properties part, in document order. Never fails: entries
// without a name or a value are skipped, and at most 10,000 property elements are looked at.
std::vector<doc::CustomProp> read(const El& root);

// The complete part. Records with an empty name are skipped; a raw value that no longer parses
// on its own is skipped too, its property number used up all the same.
std::string write(const std::vector<doc::CustomProp>& props);

// Appends the XML of an element tree as the tree names it, without namespace declarations;
// elements more than 256 levels down are left out.
void el_xml(const El& el, std::string& out, int depth = 0);

}  // namespace quirewell::docx::custom

#pragma once
// Smart tags: runs a program recognised as something (a measure, a date, a place), named by the
// tag's namespace and element, with properties of its own. The runs are read as ordinary
// content between two marks that stand in the text as opaque objects of the "docx" format: the
// start holds the tag element with its properties and no content, the end the tag's closing mark.
#include <string>
#include <string_view>

#include "doc/model/inline_object.hpp"
#include "xml/view.hpp"

namespace quirewell::docx::smart_tag {

// The start mark of a "w:smartTag" element: its attributes and its "w:smartTagPr".
doc::para::obj::Opaque start(const xml::Elem& tag);
doc::para::obj::Opaque end();
bool is_start(const doc::para::obj::Opaque& o);
bool is_end(const doc::para::obj::Opaque& o);
// What opens the tag of a start mark, with its properties, and what closes it.
std::string open_markup(const doc::para::obj::Opaque& start);
std::string_view close_markup();

}  // namespace quirewell::docx::smart_tag

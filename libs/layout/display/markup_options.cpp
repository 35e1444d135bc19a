/*
 * Turns keyword names into insert and delete marks, through doc::from_keyword and the name tables
 * of the header.
 */
#include "layout/display/markup_options.hpp"

namespace quirewell::layout::display {

std::optional<InsertMark> insert_mark_parse(std::string_view name) { return doc::from_keyword<InsertMark>(name); }
std::optional<DeleteMark> delete_mark_parse(std::string_view name) { return doc::from_keyword<DeleteMark>(name); }

}  // namespace quirewell::layout::display

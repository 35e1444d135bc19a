#include "layout/display/markup_options.hpp"

namespace quirewell::layout::display {

std::optional<InsertMark> parse_insert_mark(std::string_view name) { return doc::from_keyword<InsertMark>(name); }
std::optional<DeleteMark> parse_delete_mark(std::string_view name) { return doc::from_keyword<DeleteMark>(name); }

}  // namespace quirewell::layout::display

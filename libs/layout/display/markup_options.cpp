#include "layout/display/markup_options.hpp"

namespace quirewell::layout::display {

namespace detail {

// The value named exactly `name` (case-sensitive, no trimming), or nothing.
std::optional<InsertMark> parse_insert_mark(std::string_view name) { return doc::from_keyword<InsertMark>(name); }
std::optional<DeleteMark> parse_delete_mark(std::string_view name) { return doc::from_keyword<DeleteMark>(name); }

}  // namespace detail

}  // namespace quirewell::layout::display

#pragma once
// Small pieces of the File view and the mail-merge dialogs: the template search filter of the
// New page and the recipient field chooser of Filter and Sort.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirewell::interface {

namespace backstage {
// A template of the New page: its English title and its short key ("Blank document", "blank").
using TemplateEntry = std::pair<std::string, std::string>;
// The entries whose key, lower-cased English title or lower-cased translated title holds the
// query (already trimmed and lower-cased), in their order; all of them for an empty query.
std::vector<TemplateEntry> matching_templates(std::string_view query, const std::vector<TemplateEntry>& entries);
}  // namespace backstage

namespace dialogs_merge {
// A combo box 130 points wide with the id `id` and the row index, listing "(none)" when
// `allow_none` and then the recipient list's field names; the choice is written into `chosen`
// ("(none)" empties it). An empty field shows "(none)" either way.
void field_combo(const char* id, std::size_t row, std::string& chosen, bool allow_none,
                 const std::vector<std::string>& fields);
}  // namespace dialogs_merge

}  // namespace quirewell::interface

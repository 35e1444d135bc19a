#pragma once
// Numbers as people type them in table cells, and computed numbers written back in the
// reader's convention. Tags are locale tags such as de, de-CH, de_DE.UTF-8 or pt-BR.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::doc::locale_number {

// The decimal separator of the tag's locale, '.' or ','.
char decimal_separator(std::optional<std::string_view> tag);

// The text without surrounding white space, currency signs, a trailing currency word of up
// to three letters ("12,50 EUR", "100 Kč") or a leading three-letter code ("USD 5").
std::string_view strip_currency(std::string_view text);

// The number a cell text holds, read with the tag's decimal separator and any of the usual
// grouping marks; nothing when the text is not a number.
std::optional<double> parse_number(std::string_view text, std::optional<std::string_view> tag);

// The number as text: whole numbers below 10^15 without decimals, others with two, using
// the tag's decimal separator.
std::string format_number(std::optional<std::string_view> tag, double x);

}  // namespace quirewell::doc::locale_number

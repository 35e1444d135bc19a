#pragma once
// The built-in documents: the sample handbook and the letter, report and résumé templates.
#include <cstdint>

#include "doc/model/document.hpp"

namespace quirewell::engine::sample {

doc::Document sample_document();
// The letter dated today (UTC).
doc::Document letter();
// The letter dated at a time given in seconds since 1970 (UTC).
doc::Document letter_at(int64_t seconds);
doc::Document report();
doc::Document resume();

// A date written with the picture "MMMM d, yyyy": full English month, day, four-digit year.
std::string long_date(int64_t seconds);

}  // namespace quirewell::engine::sample

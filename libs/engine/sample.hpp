#pragma once
// The built-in documents: the sample handbook and the letter, report and résumé templates.
#include <cstdint>

#include "doc/model/document.hpp"

namespace quirewell::engine::sample {

doc::Document sample_document();
// The letter dated today (UTC).
doc::Document letter();
doc::Document report();
doc::Document resume();

}  // namespace quirewell::engine::sample

#pragma once
// The suggestion tables of each affix-dictionary language, which the tests hand to the shared
// generator and whose sizes they check; the languages define them beside their entry points.
#include "proof/suggest.hpp"
#include "proof/suggest_internal.hpp"

namespace quirewell::proof::hr::suggest::detail {
const proof::suggest::LangData& data();
}
namespace quirewell::proof::it::suggest::detail {
const proof::suggest::LangData& data();
}
namespace quirewell::proof::pt::suggest::detail {
const proof::suggest::LangData& data();
}
namespace quirewell::proof::pl::suggest::detail {
const proof::suggest::LangData& data();
}
namespace quirewell::proof::ru::suggest::detail {
const proof::suggest::LangData& data();
}

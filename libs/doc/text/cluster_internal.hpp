#pragma once
// The stacker and dependent-sign tests that paragraph boundaries share with the cluster rules.
// Internal to the library.
#include "doc/text/cluster.hpp"

namespace quirewell::doc::cluster {

// The invisible viramas that join the next consonant into the current cluster.
bool is_stacker(char32_t c);

// Signs that join the cluster before them.
bool is_dependent_sign(char32_t c);

}  // namespace quirewell::doc::cluster

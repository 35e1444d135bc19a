#pragma once
// The stacker test that paragraph boundaries share with the cluster rules. Internal to the
// library.
#include "doc/text/cluster.hpp"

namespace quirewell::doc::cluster {

// The invisible viramas that join the next consonant into the current cluster.
bool is_stacker(char32_t c);

}  // namespace quirewell::doc::cluster

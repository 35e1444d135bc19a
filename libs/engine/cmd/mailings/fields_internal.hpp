#pragma once
// A step the merge-field refresh, the merge and the mailings commands share: the stories besides
// the body that merge fields are looked for in. Internal to the mailings commands.
#include <cstdint>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::mailings {

// The ids of the document's header and footer parts, in increasing id order.
std::vector<std::uint32_t> header_footer_ids(const doc::Document& d);

}  // namespace quirewell::engine::cmd::mailings

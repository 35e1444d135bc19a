#pragma once
// What the interface root asks of the citation manager's link beyond its commands.
#include "interface/zotero_link.hpp"

namespace quirewell::interface::zotero {

// Whether a citation command is under way (its worker has not handed back its outcome yet).
bool busy(const LinkContext& ctx);

}  // namespace quirewell::interface::zotero

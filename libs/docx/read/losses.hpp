#pragma once
// What the reader had to leave out of the document: the records every reader shares.
#include "doc/model/losses.hpp"

namespace quirewell::docx::read {

using doc::CutTable;
using doc::Losses;

}  // namespace quirewell::docx::read

#pragma once
// The DOCX reader: builds a document from a word-processing package (.docx, .docm, .dotx,
// .dotm). Reading is lenient: only a missing or unusable main part fails; every other part that
// cannot be read is skipped. What the model does not hold is carried in the document's
// pass-through map so that a later save can put it back.
#include <optional>
#include <string_view>

#include "doc/forward.hpp"
#include "docx/common/error.hpp"
#include "docx/common/forward.hpp"
#include "docx/read/losses.hpp"

namespace quirewell::docx::read {

// The document held in the bytes of a package file. An encrypted package without a password
// fails with "this document is protected with a password".
DocxResult<doc::Document> read(std::string_view bytes);
// As `read`, decrypting an encrypted package with the password first; a plain package ignores
// the password. The decrypted bytes live only inside the call and are overwritten with zeros
// once the package is released, on every path. What the model could not hold is added to
// `losses` when one is given: the file layer tells the user what the open dropped, which
// would otherwise go unsaid and be lost on the next save.
DocxResult<doc::Document> read_with_password(std::string_view bytes, std::optional<std::string_view> password,
                                             Losses* losses = nullptr);
// The document of an opened package; the package is only read.
DocxResult<doc::Document> read_opened(const Package& package, Losses* losses = nullptr);

}  // namespace quirewell::docx::read

#pragma once
// Reading back the instruction of an in-text citation: "CITATION tag", with " \p pages" when
// it names pages.
#include <optional>
#include <string_view>

namespace quirewell::engine::cmd::citations {

// The cited source and pages of a citation instruction, as slices of it.
struct CitationRef {
    std::string_view tag;
    std::string_view pages;  // empty when the instruction names none
};

// The tag (its second word) and the pages (the trimmed text after the first "\p", up to the
// next "\p") of an instruction whose first word is exactly CITATION; none otherwise.
std::optional<CitationRef> citation_field(std::string_view instr);

}  // namespace quirewell::engine::cmd::citations

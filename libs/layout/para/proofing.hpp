#pragma once
// What the proofing core checks of a paragraph: its language runs and a proofing text in
// which objects and deleted text cannot form words; findings in text that is not proofed are
// dropped.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/para/types.hpp"
#include "proof/proof.hpp"

namespace quirewell::layout::para {

struct ProofRun {
    std::size_t start = 0;
    std::size_t end = 0;
    proof::ProofLang lang = proof::ProofLang::None;
    bool skip = false;  // hidden, not to be proofed, or a hyperlink
};

// One run per paragraph run, in order, with `extra` as the extra character layer.
std::vector<ProofRun> proof_runs(const doc::Document& doc, const doc::para::Paragraph& para,
                                 const doc::props::CharProps* extra);
// The text with U+FFFC and tracked deletions masked by 0x01 bytes; same byte length.
std::string proof_text(const doc::para::Paragraph& para);
// The findings for a paragraph, those touching skipped runs dropped; none for blank text or
// text over 100,000 bytes.
std::vector<proof::Issue> paragraph_issues(const doc::para::Paragraph& para, std::span<const ProofRun> runs,
                                           proof::ProofOptions options, bool grammar);

}  // namespace quirewell::layout::para

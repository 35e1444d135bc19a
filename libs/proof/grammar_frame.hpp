#pragma once
// The grammar checks that Croatian, Portuguese and Russian share: repeated words, a space before
// punctuation, double spaces, sentence starts, repeated punctuation and (Russian) a missing comma
// before a subordinate clause. The languages differ in their messages and word lists.
#include <span>
#include <string_view>
#include <vector>

#include "proof/proof.hpp"

namespace quirewell::proof::grammar_frame {

struct Language {
    ProofLang lang;
    std::string_view repeated_open, repeated_close;  // around the repeated word in the message
    std::string_view repeated, space_before, double_space, sentence_start, repeated_punct;
    std::span<const std::string_view> repeat_ok;
    std::span<const std::string_view> abbreviations;
    std::u32string_view openers;
    bool russian = false;
};

std::vector<Issue> check(const Language& l, std::string_view text);

}  // namespace quirewell::proof::grammar_frame

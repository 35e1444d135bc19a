#pragma once
// The grammar rules that several languages share: repeated words, a space before punctuation,
// double spaces, sentence starts and repeated punctuation, and the frame that Croatian,
// Portuguese and Russian run them in (Russian adds a missing comma before a subordinate clause).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "proof/proof.hpp"

namespace quirewell::proof::grammar_frame {

bool listed(std::span<const std::string_view> list, std::string_view word);
bool all_alpha(std::string_view word);
Issue issue(ProofLang lang, std::string message, std::vector<std::string> suggestions, std::size_t start,
            std::size_t end);
// Sorts by (start, end), keeping the order of the rules at equal ranges.
void sort_issues(std::vector<Issue>& out);

// Two equal words with white space between them; the message is `prefix`, `open`, the second
// word, `close`.
void repeated_words(ProofLang lang, std::string_view text, std::span<const Token> ws, std::string_view prefix,
                    std::string_view open, std::string_view close, std::span<const std::string_view> repeat_ok,
                    std::vector<Issue>& out);
// A space before , . ; : ! ? (emoticons, decimals and ellipses aside); with `guillemet` a closing
// » after : ! ? counts as the end of the sentence too.
void space_before_punctuation(ProofLang lang, std::string_view text, std::string_view message, bool guillemet,
                              std::vector<Issue>& out);
// The first two spaces of every run of two or more.
void double_spaces(ProofLang lang, std::string_view text, std::string_view message, std::vector<Issue>& out);
// Runs of two or more commas or semicolons and of exactly two full stops; a comma run after white
// space before a letter suggests `quote` (an opening quotation mark) when it is not empty.
void repeated_punctuation(ProofLang lang, std::string_view text, std::string_view message, std::string_view quote,
                          std::vector<Issue>& out);

struct SentenceMarks {
    std::u32string_view closers;        // skipped before the sentence mark
    std::u32string_view closers_after;  // skipped after it
    std::u32string_view openers;        // allowed before the next sentence
    std::span<const std::string_view> abbreviations;
};
// Whether the gap after `prev` ends a sentence: closing marks, a mark that is no ellipsis and
// follows no abbreviation, number or Roman numeral, white space, opening marks.
bool gap_starts_sentence(const SentenceMarks& m, std::string_view gap, std::string_view prev);
// Whether the first word begins a sentence: the paragraph does not end in a comma or semicolon,
// and only white space and opening marks stand before the word.
bool first_word_starts(std::string_view text, const Token& first, std::u32string_view openers);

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

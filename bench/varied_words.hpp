#pragma once
// Text of words of many lengths in an order without a period, as a person's text is, for the
// benchmarks of long paragraphs: after an edit in a repeated sentence the line breaks fall into
// step with the old ones again only rarely, so that every line after the edit moves.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quirewell::bench {

// `chars` bytes of such words, the same for the same length.
inline std::string varied_words(std::size_t chars) {
    static const char* kWords[] = {"a",        "of",     "the",      "word",   "light", "gather", "quietly",
                                   "marrow",   "the",    "ordinary", "and",    "hills", "in",     "to",
                                   "remember", "stones", "river",    "across", "an",    "evening"};
    std::string text;
    text.reserve(chars + 16);
    std::uint32_t x = 12345;
    while (text.size() < chars) {
        x = x * 1664525u + 1013904223u;
        text += kWords[(x >> 16) % (sizeof kWords / sizeof *kWords)];
        text += (x >> 8) % 13 == 0 ? ", " : " ";
    }
    text.resize(chars);
    return text;
}

}  // namespace quirewell::bench

#pragma once
// The large documents the editing benchmarks work on: 10,000 paragraphs of about two lines each,
// some 500 pages, or ten times as many.
#include <string>

#include "doc/model/document.hpp"

namespace quirewell::bench {

// `count` generated paragraphs of about two lines each (10,000 make some 500 pages).
inline doc::Document generated_paragraphs(int count) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 130);
    for (int i = 0; i < count; ++i) {
        text += "Paragraph ";
        text += std::to_string(i);
        text += " of the generated document: the quick brown fox jumps over the lazy dog, and then the dog ";
        text += "sleeps in the sun.\n";
    }
    return doc::Document::from_text(text);
}

inline doc::Document five_hundred_pages() { return generated_paragraphs(10000); }
// The same text on some 5,000 pages: 100,000 paragraphs.
inline doc::Document five_thousand_pages() { return generated_paragraphs(100000); }

}  // namespace quirewell::bench

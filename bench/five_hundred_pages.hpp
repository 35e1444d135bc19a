#pragma once
// The large document the editing benchmarks work on: 10,000 paragraphs of about two lines each,
// some 500 pages.
#include <string>

#include "doc/model/document.hpp"

namespace quirewell::bench {

inline doc::Document five_hundred_pages() {
    std::string text;
    text.reserve(10000 * 130);
    for (int i = 0; i < 10000; ++i) {
        text += "Paragraph ";
        text += std::to_string(i);
        text += " of the generated document: the quick brown fox jumps over the lazy dog, and then the dog ";
        text += "sleeps in the sun.\n";
    }
    return doc::Document::from_text(text);
}

}  // namespace quirewell::bench

#pragma once
// The fixture that command tests share: a session over a document made from lines of text,
// the caret and selection set by block and offset, and commands run through Session::run.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::testing {

// The character that stands for an inline object in paragraph text (U+FFFC).
inline constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

class CommandTest : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("")};

    // One paragraph per line, the caret at the start.
    void load(std::string_view text) {
        s.set_document(doc::Document::from_text(text));
        s.selection = Selection::caret(doc::Pos::body(0, 0));
    }
    void caret(uint32_t block, uint64_t off = 0) { s.selection = Selection::caret(doc::Pos::body(block, off)); }
    void select(uint32_t b0, uint64_t a, uint32_t b1, uint64_t b) {
        s.selection = Selection{doc::Pos::body(b0, a), doc::Pos::body(b1, b)};
    }
    const doc::para::Paragraph& para(uint32_t block = 0) const {
        return *s.doc.para(doc::StoryRef::Body(), doc::Path::top(block));
    }
    doc::para::Paragraph& edit_para(uint32_t block) {
        return **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(block));
    }
    // The command's result; a failure fails the test.
    nlohmann::json run(std::string_view id, const nlohmann::json& args = nlohmann::json::object()) {
        auto r = s.run(id, args);
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : nlohmann::json();
    }
    // The command's error message, or "(succeeded)".
    std::string fails(std::string_view id, const nlohmann::json& args = nlohmann::json::object()) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
};

}  // namespace quirewell::engine::testing

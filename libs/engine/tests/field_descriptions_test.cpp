// The field descriptions "fields.selected" answers with: a simple field (one placeholder) and a
// field of start and end marks, found at the caret, just behind a placeholder, or not at all.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/fields/fields.hpp"

namespace quirewell::engine {
namespace {

namespace obj = doc::para::obj;
using nlohmann::json;

class FieldDescriptions : public testing::CommandTest {
protected:
    void SetUp() override {
        // "ab" [DATE, code shown, locked] "cd7" [start PAGE] "e" [end]
        load("abcd7e");
        auto& p = edit_para(0);
        ASSERT_TRUE(p.insert_object(6, obj::FieldEnd{}, {}));
        ASSERT_TRUE(p.insert_object(5, obj::FieldStart{"PAGE", false}, {}));
        ASSERT_TRUE(p.insert_object(2, obj::Field{"DATE", "today", true, true, ""}, {}));
    }
    static json at(uint64_t off) { return json{{"story", "body"}, {"path", json::array({0})}, {"off", off}}; }
};

TEST_F(FieldDescriptions, SimpleAndMarkedFields) {
    const json simple = {{"code", true}, {"instr", "DATE"}, {"locked", true}, {"pos", at(2)}, {"range", false}};
    const json marked = {{"code", false}, {"instr", "PAGE"}, {"locked", false}, {"pos", at(8)}, {"range", true}};
    struct Case {
        const char* what;
        uint64_t caret;
        json expected;
    };
    const Case cases[] = {
        {"on the placeholder", 2, json::array({simple})},
        {"just behind the placeholder", 5, json::array({simple})},
        {"on the start mark: no simple field there, none around", 8, json::array()},
        {"inside the marked field", 12, json::array({marked})},
        {"before any field", 1, json::array()},
    };
    for (const Case& c : cases) {
        caret(0, c.caret);
        EXPECT_EQ(run("fields.selected"), c.expected) << c.what;
    }
    // A selection lists every field starting in it, in order.
    select(0, 0, 0, para(0).text.size());
    EXPECT_EQ(run("fields.selected"), json::array({simple, marked}));
}

}  // namespace
}  // namespace quirewell::engine

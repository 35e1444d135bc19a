// The command error's display texts and its conversion from the model's error.
#include "engine/cmd_error.hpp"

#include <gtest/gtest.h>

#include "doc/error.hpp"

using namespace quirewell;
using namespace quirewell::engine;

// The first two factories build a prefix around their argument, with unknown_command adding the
// backticks itself. For not_available the command's id is part of the caller's text, and plain
// passes its text through bare.
TEST(CmdErrorTest, EachKindDisplaysItsText) {
    struct Case {
        CmdError e;
        const char* shown;
    };
    const Case cases[] = {
        {CmdError::unknown_command("x.y"), "unknown command `x.y`"},
        {CmdError::bad_params("no bookmark `b1`"), "bad parameters: no bookmark `b1`"},
        {CmdError::not_available("table.split: the cursor isn't in a table"),
         "not available: table.split: the cursor isn't in a table"},
        {CmdError::plain("lists go in the main text"), "lists go in the main text"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.e.message(), c.shown);
}

TEST(CmdErrorTest, AModelErrorKeepsItsOwnTextWithoutAPrefix) {
    const doc::DocError errors[] = {
        doc::DocError::bad_offset(7),
        doc::DocError::no_paragraph(doc::Path{0, 2}),
        doc::DocError::msg("the `heading` style is missing"),
    };
    for (const auto& d : errors) {
        // A converted model error takes the kind Message, whose display text equals its stored
        // text. Under a kind such as the one bad_params gives, message() would gain a prefix and
        // differ from text().
        const CmdError e = CmdError::from(d);
        EXPECT_EQ(e.kind(), CmdError::Kind::Message);
        EXPECT_EQ(e.text(), d.message());
        EXPECT_EQ(e.message(), d.message());
    }
}

// The real program and a stand-in for the reference manager: a citation command started
// through the control channel, its calls served against the open document, the manager's
// question shown and answered, and the busy state.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "zotero/tests/fake_peer.hpp"

namespace zotero_program_test {

using namespace quirewell::testing;
using quirewell::zotero::testing::FakePeer;

// Each call asks the program anew, so two calls in a row may see different states. The tests poll
// it with until() and read "last" once "busy" is null.
Json status(Program& p) { return p.call("ui.zotero.status")["result"]; }

// The script is fixed before the program runs, so it relies on the program numbering the document
// and its first field from 1: calls 3 and 4 name field 1 without having seen the reply to call 2.
TEST(ZoteroProgram, ACitationIsInsertedAndTheQuestionAnswered) {
    REQUIRE_DISPLAY();
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument", 3})),
                   FakePeer::call(2, Json::array({"Document_insertField", 1, "Field", 0})),
                   FakePeer::call(3, Json::array({"Field_setCode", 1, 1, "ITEM CSL_CITATION {}"})),
                   FakePeer::call(4, Json::array({"Field_setText", 1, 1, "(Doe 1999)", false})),
                   FakePeer::call(5, Json::array({"Document_displayAlert", 1, "Keep the change?", 0, 3})),
                   FakePeer::call(6, Json::array({"Document_complete", 1}))});
    // The peer must exist before the program, because its port reaches the program through the
    // environment at start.
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
    ASSERT_TRUE(p.started());
    Shots shots("zotero");
    ASSERT_EQ(run(p, "document.setText", {{"text", "See "}})["ok"], true);
    // "See " is four characters long, so offset 4 is the end of the text and the citation has to
    // land right after the space.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 4}}}})["ok"], true);

    EXPECT_EQ(status(p), Json::parse(R"({"busy":null,"last":null,"waitingForAnswer":null})"));
    // The odd spelling is deliberate: command names match without regard to case, and the reply
    // gives the usual spelling.
    Json started = p.call("ui.zotero.ADDEDITCITATION");
    ASSERT_EQ(started["ok"], true) << started.dump();
    EXPECT_EQ(started["result"], Json::parse(R"({"started":"addEditCitation"})"));
    // The first command cannot have ended by now, since its fifth call waits for an answer that is
    // given only further down. The refusal is therefore certain and no race.
    Json again = p.call("ui.zotero.refresh");
    EXPECT_EQ(again["error"], "Zotero is still working on addEditCitation; finish in Zotero's window first");
    // With a capital S this is no status query but is taken for a command name, and the error
    // quotes it as it was sent.
    EXPECT_EQ(p.call("ui.zotero.Status")["error"],
              "unknown Zotero command `Status`; use one of addEditCitation, addEditBibliography, addNote, refresh, "
              "removeCodes, setDocPrefs");

    // Four calls are served before the question shows, at a pace the test does not control, hence
    // the polling.
    ASSERT_TRUE(until([&] { return status(p)["waitingForAnswer"] == "Keep the change?"; })) << status(p).dump();
    auto pic = shots.take(p, "alert");
    ASSERT_TRUE(pic);
    // Button 3 is one past the last. A refused answer leaves the question open, or the valid
    // answer below would have nothing to answer.
    EXPECT_EQ(p.call("ui.zotero.answer", {{"button", 3}})["error"],
              "button must be 0–2 for this question: Keep the change?");
    // 1 would be in range, but 1.0 travels as a floating-point number and is refused: the button
    // has to be an integer.
    EXPECT_EQ(p.call("ui.zotero.answer", {{"button", 1.0}})["ok"], false);
    EXPECT_EQ(p.call("ui.zotero.answer", {{"button", 2}})["result"], Json::parse(R"({"answered":2})"));

    // The order matters: first the command ends, then finish() ends the peer, and only then are
    // the peer's replies read.
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); }));
    peer.finish();
    // The count covers every scripted call, the closing Document_complete included.
    EXPECT_EQ(status(p)["last"],
              Json::parse(R"({"calls":6,"command":"addEditCitation","completed":true,"errors":[]})"));
    // Replies are indexed from 0, so replies[n] answers call n + 1. This stops the test before an
    // index could run past the end.
    ASSERT_GE(peer.replies.size(), 6u);
    // The leading 1 is the number by which calls 3 and 4 address the new field.
    EXPECT_EQ(peer.replies[1], R"([1,"",0])");
    EXPECT_EQ(peer.replies[4], "2") << "the answer goes back to the manager";
    Json text = p.call("document.text");
    EXPECT_NE(text.dump().find("See (Doe 1999)"), std::string::npos) << text.dump();
    // One undo takes the whole command back.
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    // Inserting the field, setting its code and setting its text were three calls but make one
    // step. The "See " set before the command is a step of its own and stays.
    EXPECT_EQ(p.call("document.text")["result"]["text"], "See ");
}

TEST(ZoteroProgram, TheCitationButtonsAreGreyWhileACommandRuns) {
    REQUIRE_DISPLAY();
    // The manager asks a question and waits for the answer before it completes.
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument"})),
                   FakePeer::call(2, Json::array({"Document_displayAlert", 1, "Go on?", 0, 1})),
                   FakePeer::call(3, Json::array({"Document_complete", 1}))});
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
    ASSERT_TRUE(p.started());
    Shots shots("zotero-busy");
    // The buttons are looked up in the ribbon as it is shown, so their tab has to be opened first.
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Zotero"}})["ok"], true);
    // The tab's citation buttons, by command: whether each is drawn enabled.
    auto citation_buttons = [&] {
        // Keyed by control id, so two snapshots can be compared as a whole without regard to the
        // order of the controls.
        Json out = Json::object();
        const Json ui = inspect_after_frame(p);
        for (const Json& c : ui["ribbon"]["controls"])
            if (c["id"].get<std::string>().starts_with("ui.zotero.")) out[c["id"].get<std::string>()] = c["enabled"];
        return out;
    };
    // The tab draws its buttons once it has come in.
    Json idle;
    // Six is one button for each command that the error text below lists. The assignment keeps the
    // latest snapshot for the checks that follow and for the comparison at the end.
    ASSERT_TRUE(until([&] { return (idle = citation_buttons()).size() == 6; })) << idle.dump();
    for (const auto& [id, enabled] : idle.items()) EXPECT_EQ(enabled, true) << id;
    ASSERT_EQ(p.call("ui.zotero.refresh")["ok"], true);
    // Once the question shows, the command cannot end until it is answered, so the greyed state
    // holds still for the checks below.
    ASSERT_TRUE(until([&] { return status(p)["waitingForAnswer"] == "Go on?"; })) << status(p).dump();
    frames(p);
    // One citation command at a time: while it runs, every citation button is greyed.
    const Json busy = citation_buttons();
    // The size is checked again because the loop below would pass on an empty object without
    // testing anything.
    EXPECT_EQ(busy.size(), 6u) << busy.dump();
    for (const auto& [id, enabled] : busy.items()) EXPECT_EQ(enabled, false) << id;
    EXPECT_TRUE(shots.take(p, "waiting"));
    // There is no command that ends the conversation from this side.
    EXPECT_EQ(p.call("ui.zotero.cancel")["error"],
              "unknown Zotero command `cancel`; use one of addEditCitation, addEditBibliography, addNote, refresh, "
              "removeCodes, setDocPrefs");
    // The refused name has changed nothing: the command is still under way and its question can
    // still be answered.
    EXPECT_EQ(status(p)["busy"], "refresh");
    EXPECT_EQ(p.call("ui.zotero.answer", {{"button", 1}})["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); })) << status(p).dump();
    EXPECT_EQ(citation_buttons(), idle) << "the buttons come back once the command has ended";
    peer.finish();
    EXPECT_EQ(status(p)["last"], Json::parse(R"({"calls":3,"command":"refresh","completed":true,"errors":[]})"));
}

TEST(ZoteroProgram, NoManagerRunningIsToldPlainly) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(free_port())});
    ASSERT_TRUE(p.started());
    // Starting succeeds even though nobody listens. The failed connection is found afterwards and
    // told through "last".
    ASSERT_EQ(p.call("ui.zotero.addNote")["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); }));
    const Json last = status(p)["last"];
    EXPECT_EQ(last["command"], "addNote");
    // Just the fixed beginning is compared; the text after the colon is left open.
    EXPECT_TRUE(last["error"].get<std::string>().starts_with("Zotero isn't running (start Zotero and try again): "))
        << last.dump();
}

}  // namespace zotero_program_test

namespace zotero_program_test {

using namespace quirewell::testing;
using quirewell::zotero::testing::FakePeer;

TEST(ZoteroProgram, QuittingWhileTheManagerAsksEndsTheCommand) {
    REQUIRE_DISPLAY();
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument"})),
                   FakePeer::call(2, Json::array({"Document_displayAlert", 1, "Go on?", 0, 1}))});
    {
        Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.zotero.refresh")["ok"], true);
        // Quitting has to happen while the question is open, so the test waits for it before the
        // scope ends.
        ASSERT_TRUE(until([&] { return p.call("ui.zotero.status")["result"]["waitingForAnswer"] == "Go on?"; }));
        // Leaving the scope quits the program, which must end without waiting for the worker.
    }
    // Called after the program has gone, so the number of replies can no longer change.
    peer.finish();
    // The question was never answered: the worker's call failed as the program went, and it told
    // the manager so if it could before the program ended.
    ASSERT_GE(peer.replies.size(), 1u);
    ASSERT_LE(peer.replies.size(), 2u);
    // Both outcomes are valid, so the second reply is checked only when there is one.
    if (peer.replies.size() == 2) {
        EXPECT_EQ(peer.replies[1], "ERR:Velmarrow Dore closed the document");
    }
}

}  // namespace zotero_program_test

namespace zotero_program_test {

using namespace quirewell::testing;
using quirewell::zotero::testing::FakePeer;

// A manager that breaks the frame format mid-command: the command ends with a clear error and
// the document is as it was.
TEST(ZoteroProgram, APeerThatBreaksTheFramesLeavesTheDocumentAlone) {
    REQUIRE_DISPLAY();
    struct Case {
        // Sent as they are after two well-framed calls. They hold zero bytes, so the strings are
        // built with an explicit length; without it they would end at the first zero.
        std::string bytes;
        std::string error;
    };
    // A frame header is eight bytes, the last four being the body's length, high byte first. The
    // first case stops after five of them. The second announces 0x7fffffff = 2147483647 bytes,
    // which is refused on the header alone. The third announces 0x40 = 64 bytes but sends 27
    // before the connection closes.
    const Case cases[] = {
        {std::string("\0\0\0\2\0", 5), "unexpected data from Zotero: connection closed inside a frame header"},
        {std::string("\0\0\0\2\x7f\xff\xff\xff", 8),
         "unexpected data from Zotero: frame of 2147483647 bytes is over the 33554432-byte limit"},
        {std::string("\0\0\0\2\0\0\0\x40", 8) + "[\"Document_insertText\",1,\"x",
         "connection to Zotero failed: failed to fill whole buffer"},
    };
    // Each case gets a peer and a program of its own, so no error or text carries over from the
    // case before.
    for (const auto& c : cases) {
        // The close matters for the two cut-off cases: while the connection stayed open, the
        // program could still expect the remaining bytes.
        FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument"})),
                       FakePeer::call_text(3, "not json at all"), FakePeer::raw(c.bytes), FakePeer::close()});
        Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", "Unchanged text"}})["ok"], true);
        ASSERT_EQ(p.call("ui.zotero.addEditCitation")["ok"], true);
        ASSERT_TRUE(until([&] { return p.call("ui.zotero.status")["result"]["busy"].is_null(); }));
        peer.finish();
        EXPECT_EQ(p.call("ui.zotero.status")["result"]["last"]["error"], c.error);
        // The size is tested first so that the index is valid. Reply 1 belongs to the call whose
        // body is not JSON.
        EXPECT_TRUE(peer.replies.size() >= 2 && peer.replies[1].starts_with("ERR:not JSON: "))
            << "a call that does not parse is answered and the conversation goes on";
        // In the third case the cut-off body names an insertion, which must not be carried out in
        // part.
        EXPECT_EQ(p.call("document.text")["result"]["text"], "Unchanged text");
    }
}

// A command goes on when the user opens another document: it stays the command under way, and
// each of its later calls is refused without touching the new document.
TEST(ZoteroProgram, ReplacingTheDocumentRefusesTheCommandsLaterCalls) {
    REQUIRE_DISPLAY();
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument"})),
                   FakePeer::call(2, Json::array({"Document_displayAlert", 1, "Insert?", 0, 1})),
                   FakePeer::call(3, Json::array({"Document_insertText", 1, "from Zotero"})),
                   FakePeer::call(4, Json::array({"Document_complete", 1}))});
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.zotero.refresh")["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["waitingForAnswer"] == "Insert?"; })) << status(p).dump();
    // The document is replaced while the question is open, so calls 3 and 4 are sure to arrive
    // after the change.
    ASSERT_EQ(run(p, "file.new", {{"discard", true}})["ok"], true);
    // Gives the program a few frames in which it would drop the command if replacing the document
    // ended it.
    frames(p, 3);
    EXPECT_EQ(status(p)["busy"], "refresh") << "the command is still under way";
    EXPECT_EQ(p.call("ui.zotero.addNote")["error"],
              "Zotero is still working on refresh; finish in Zotero's window first");
    // The question was asked before the document changed, so its answer still goes through and is
    // no error.
    EXPECT_EQ(p.call("ui.zotero.answer", {{"button", 1}})["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); })) << status(p).dump();
    peer.finish();
    const std::string refused = "Velmarrow Dore replaced the document this command started in";
    // Refused calls count too, which makes four. The two errors are the insertion and
    // Document_complete, yet the command is recorded as completed.
    EXPECT_EQ(
        status(p)["last"],
        (Json{{"calls", 4}, {"command", "refresh"}, {"completed", true}, {"errors", Json::array({refused, refused})}}));
    ASSERT_EQ(peer.replies.size(), 4u);
    EXPECT_EQ(peer.replies[1], "1");
    EXPECT_EQ(peer.replies[2], "ERR:" + refused);
    EXPECT_EQ(p.call("document.text")["result"]["text"], "") << "the new document is left alone";
}

}  // namespace zotero_program_test

namespace zotero_program_test {

using namespace quirewell::testing;
using quirewell::zotero::testing::FakePeer;

// The manager inserts a citation and then breaks the frames: the error is told, and what it did
// stays in the document as one undo step, which takes it all back.
TEST(ZoteroProgram, ABrokenCommandLeavesItsChangesAsOneUndoStep) {
    REQUIRE_DISPLAY();
    // There is no Document_complete here: after three good calls the peer sends five of a header's
    // eight bytes and closes.
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument", 3})),
                   FakePeer::call(2, Json::array({"Document_insertField", 1, "Field", 0})),
                   FakePeer::call(3, Json::array({"Field_setText", 1, 1, "(Doe 1999)", false})),
                   FakePeer::raw(std::string("\0\0\0\4\0", 5)), FakePeer::close()});
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "See "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 4}}}})["ok"], true);
    // Taken after the text is set and before the command starts, so a later difference comes from
    // the command alone.
    const Json history = run(p, "edit.undoHistory")["result"];
    ASSERT_EQ(p.call("ui.zotero.addEditCitation")["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); })) << status(p).dump();
    peer.finish();
    // Exactly three: the broken frame gets no reply.
    ASSERT_EQ(peer.replies.size(), 3u);
    EXPECT_EQ(status(p)["last"]["error"], "unexpected data from Zotero: connection closed inside a frame header");
    // The same text is also shown to the user in the window's status.
    EXPECT_EQ(inspect_after_frame(p)["status"], "unexpected data from Zotero: connection closed inside a frame header");
    EXPECT_EQ(p.call("document.text")["result"]["text"], "See (Doe 1999)") << "the citation stays";
    EXPECT_NE(run(p, "edit.undoHistory")["result"], history);
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_EQ(p.call("document.text")["result"]["text"], "See ");
    // Only the undo list is compared, since the step just undone may still be listed as one to
    // redo.
    EXPECT_EQ(run(p, "edit.undoHistory")["result"]["undo"], history["undo"]);
}

// A method name from the manager that holds a line break cannot write a record of its own.
TEST(ZoteroProgram, TheManagersTextsReachTheLogEscaped) {
    REQUIRE_DISPLAY();
    // Shaped like the start of a log record, so a raw line break in front of it would make it look
    // like one.
    const std::string forged = "2024-02-29T00:00:00.000Z ERROR [main] quirewell_docx: forged";
    // The second call's name holds a line break, the forged record, a carriage return, an escape
    // sequence and a zero byte. The zero is added as a one-character string because a literal
    // would end at it.
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument", 3})),
                   FakePeer::call(2, Json::array({"Document_x\n" + forged + "\r\x1b[2K" + std::string(1, '\0')})),
                   FakePeer::call(3, Json::array({"Document_complete", 1}))});
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.zotero.refresh")["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); })) << status(p).dump();
    peer.finish();
    // The call with the unknown name is counted and does not end the command.
    EXPECT_EQ(status(p)["last"]["calls"], 3);
    const fs::path log = p.profile() / "logs" / "quirewell.log";
    std::vector<std::string> lines;
    // The record may reach the file later than the status changes, so the file is read again from
    // its start on each try. Clearing the lines first keeps earlier tries from adding duplicates.
    ASSERT_TRUE(until([&] {
        std::ifstream in(log);
        lines.clear();
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        for (const auto& l : lines)
            if (l.find("Zotero: refresh completed") != std::string::npos) return true;
        return false;
    }));
    bool escaped = false;
    for (const auto& l : lines) {
        // getline splits at line breaks only. An unescaped one would put the forged text at the
        // start of a line, while a raw carriage return or escape would stay inside a line for the
        // next check to find.
        EXPECT_FALSE(l.starts_with("2024-02-29")) << l;
        // The length 3 makes the zero byte one of the characters searched for.
        EXPECT_EQ(l.find_first_of(std::string("\r\x1b\0", 3)), std::string::npos) << l;
        // Each control appears as visible text, and the next call's name follows in the same line,
        // which shows that the record was not split.
        if (l.find("Document_x\\n" + forged + "\\r\\u{1b}[2K\\0, Document_complete") != std::string::npos)
            escaped = true;
    }
    EXPECT_TRUE(escaped) << "the call's name is logged with its controls escaped";
}

// The record of a finished command names the calls that failed with their texts.
TEST(ZoteroProgram, TheLogNamesTheErrorsOfAFinishedCommand) {
    REQUIRE_DISPLAY();
    // Field 999 was never inserted, so the second call fails while the other two succeed.
    FakePeer peer({FakePeer::call(1, Json::array({"Application_getActiveDocument", 3})),
                   FakePeer::call(2, Json::array({"Field_getText", 1, 999})),
                   FakePeer::call(3, Json::array({"Document_complete", 1}))});
    Program p({"QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.zotero.refresh")["ok"], true);
    ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); })) << status(p).dump();
    peer.finish();
    const Json errors = status(p)["last"]["errors"];
    ASSERT_EQ(errors.size(), 1u) << status(p).dump();
    // The error's text is taken from the status, so the test ties the log to the status and does
    // not depend on the wording.
    const std::string wanted = "; errors: " + errors[0].get<std::string>();
    const fs::path log = p.profile() / "logs" / "quirewell.log";
    std::string line;
    ASSERT_TRUE(until([&] {
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);)
            if (l.find("Zotero: refresh completed") != std::string::npos) line = l;
        return !line.empty();
    }));
    // The errors close the record, so nothing may follow them.
    EXPECT_TRUE(line.ends_with(wanted)) << line;
}

}  // namespace zotero_program_test

namespace zotero_program_test {

using namespace quirewell::testing;
using quirewell::zotero::testing::FakePeer;

// Outside its own tests the program talks to the manager on its fixed port, whatever the
// environment says; a stand-in listening elsewhere is never reached.
TEST(ZoteroProgram, TheManagerPortMovesOnlyUnderTheProgramsTests) {
    REQUIRE_DISPLAY();
    FakePeer peer({FakePeer::call(1, Json::array({"Document_complete", 1}))});
    {
        // With QUIREWELL_TESTING set to 0 the port variable must have no effect, although it names
        // a port where a peer does listen.
        Program p({"QUIREWELL_TESTING=0", "QUIREWELL_ZOTERO_PORT=" + std::to_string(peer.port())});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(p.call("ui.zotero.addNote")["ok"], true);
        ASSERT_TRUE(until([&] { return status(p)["busy"].is_null(); })) << status(p).dump();
        const Json last = status(p)["last"];
        // A command that could not talk to the manager records "error" and has no "completed". Had
        // it reached the peer, Document_complete would have completed it.
        EXPECT_FALSE(last.contains("completed")) << last.dump();
        EXPECT_TRUE(last.contains("error")) << last.dump();
    }
    // Nothing reached the stand-in; a connection of our own lets it end.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(peer.port());
    // The program has already quit here, and this connection is closed without sending anything,
    // so a command found in the peer could only have come from the program.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
    peer.finish();
    EXPECT_TRUE(peer.command.empty()) << peer.command;
}

}  // namespace zotero_program_test

// Restrict Editing: protecting and unprotecting a document, its password hash (checked against
// an independent implementation), locked styles, exceptions, the next editable region, and a
// protected package written by another program enforced once it is opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "doc/model/block.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/cmd/protect/restrict.hpp"
#include "engine/session.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Sends JSON arguments to the review.restrict command of a live session and compares its JSON
// answer, its error text and the settings and text it leaves in the document. gtest builds a new
// fixture for each test, so each starts from the same three unprotected paragraphs. Within a test
// the state carries over from call to call, so the order of the steps matters: a mode set early
// decides what a later call may do. Positions are a paragraph index and an offset that also counts
// the marks of an exception, so expected offsets shift once one is added. Two tests run Python to
// get a hash or a package made outside the engine.
class Restrict : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("first line\nsecond line\nthird")};

    // For calls that must succeed. EXPECT_TRUE doesn't end the test, so after a failure the caller
    // goes on with a null json, and the message printed here shows which arguments were refused.
    json run(const json& args) {
        auto r = s.run("review.restrict", args);
        EXPECT_TRUE(r) << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : json();
    }
    // For calls that must be refused. A call that succeeds gives a marker text that equals no
    // error message, so the comparison in the test fails; its effect on the document stays.
    std::string fails(const json& args) {
        auto r = s.run("review.restrict", args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
    // Offsets are passed on in the order given, so a selection drawn backwards is made by giving
    // the larger offset first.
    void select(uint32_t b0, uint64_t a, uint32_t b1, uint64_t b) {
        s.selection = Selection{doc::Pos::body(b0, a), doc::Pos::body(b1, b)};
    }
    // Writes the style straight into the document's list without running a command, so it exists
    // before the command under test looks for it.
    void add_style(const char* id, const char* name) {
        doc::styles::Style st;
        st.id = id;
        st.name = name;
        s.doc.styles.styles.mut().push_back(st);
    }
};

TEST_F(Restrict, WithoutArgumentsItReportsTheState) {
    // Null, a number and an array are taken just like an empty object: as no arguments, not as an
    // error.
    for (const json& args : {json::object(), json(nullptr), json(3), json::array()}) {
        const doc::Document before = s.doc;
        const json st = run(args);
        // The whole object is compared, so a key added to or dropped from the state shows up here.
        EXPECT_EQ(st, json({{"exceptions", 0},
                            {"formFields", 0},
                            {"formatting", false},
                            {"lockedStyles", json::array()},
                            {"password", false},
                            {"protection", nullptr},
                            {"regions", json::array()}}));
        EXPECT_EQ(s.doc, before);
    }
}

TEST_F(Restrict, ModesFormattingAndStopping) {
    json st = run({{"mode", "readOnly"}, {"formatting", true}});
    EXPECT_EQ(st["protection"], "readOnly");
    EXPECT_EQ(st["formatting"], true);
    // No password: another mode replaces it, and formatting not given switches the limit off.
    st = run({{"mode", "comments"}});
    EXPECT_EQ(st["protection"], "comments");
    EXPECT_EQ(st["formatting"], false);
    // An empty password is no password.
    st = run({{"mode", "comments"}, {"password", ""}});
    EXPECT_EQ(st["password"], false);
    EXPECT_TRUE(s.doc.settings.protectHash.empty());
    // A mode left out is not kept from the call before: it counts as none, and none without the
    // formatting limit is no protection at all.
    st = run({{"formatting", false}});
    EXPECT_EQ(st["protection"], nullptr);

    // The formatting limit on its own is still protection, stored under the mode "none". The next
    // call names that same mode but leaves the limit out, which ends the protection.
    st = run({{"formatting", true}});
    EXPECT_EQ(st["protection"], "none");
    EXPECT_EQ(st["formatting"], true);
    st = run({{"mode", "none"}});
    EXPECT_EQ(st["protection"], nullptr);

    // Set to false first, so that only the mode can have switched tracking on.
    s.doc.settings.trackChanges = false;
    st = run({{"mode", "trackedChanges"}});
    EXPECT_TRUE(s.doc.settings.trackChanges);

    // The mode is checked before stop is acted on: the call fails as a whole and the protection
    // set above stays.
    EXPECT_EQ(fails({{"mode", "secret"}, {"stop", true}}),
              "bad parameters: unknown `mode` \"secret\": none, readOnly, comments, trackedChanges or forms");
    EXPECT_EQ(s.doc.settings.protection, "trackedChanges");
    st = run({{"stop", true}});
    EXPECT_EQ(st["protection"], nullptr);
}

TEST_F(Restrict, APasswordGuardsTheProtection) {
    const char* secret = "open sesame";
    // Starts a macro recording with no steps, so that the protecting call below becomes its first
    // one.
    s.recording = std::pair{std::string("recorded"), Steps{}};
    const json st = run({{"mode", "readOnly"}, {"password", secret}});
    EXPECT_EQ(st["password"], true);
    // Searches the whole serialized answer, so the password may not turn up under any key.
    EXPECT_EQ(st.dump().find(secret), std::string::npos);
    // Neither the repeat step nor a macro being recorded keeps the password, nor the settings.
    ASSERT_TRUE(s.repeat);
    EXPECT_EQ(s.repeat->second.get().dump().find(secret), std::string::npos);
    ASSERT_EQ(s.recording->second.size(), 1u);
    EXPECT_EQ(s.recording->second[0].second.get().dump().find(secret), std::string::npos);
    for (const auto& [name, value] : s.doc.settings.protectHash) EXPECT_EQ(value.find(secret), std::string::npos);
    s.recording.reset();

    // Undo does not take the protection back.
    (void)s.run("edit.undo", json::object());
    EXPECT_EQ(s.doc.settings.protection, "readOnly");
    EXPECT_FALSE(s.doc.settings.protectHash.empty());
    EXPECT_EQ(fails({{"mode", "comments"}}),
              "not available: the document is protected with a password: stop protection first");
    EXPECT_EQ(fails({{"formatting", false}}),
              "not available: the document is protected with a password: stop protection first");
    EXPECT_EQ(fails({{"stop", true}}), "bad parameters: type the document's password to stop protection");
    // Differs from the right password only in the case of its last letter.
    EXPECT_EQ(fails({{"stop", true}, {"password", "open sesamE"}}), "bad parameters: the password is incorrect");
    // Mode "none" with a password is treated as a request to stop, so a wrong password is reported
    // as incorrect instead of the call being told to stop protection first.
    EXPECT_EQ(fails({{"mode", "none"}, {"password", "wrong"}}), "bad parameters: the password is incorrect");
    EXPECT_EQ(s.doc.settings.protection, "readOnly");

    const json off = run({{"stop", true}, {"password", secret}});
    EXPECT_EQ(off["protection"], nullptr);
    EXPECT_EQ(off["password"], false);

    // A stored hash this program can't test, on a protected document.
    s.doc.settings.protection = "readOnly";
    // Set directly, since the command itself stores SHA-512. The answer must be that the type
    // isn't supported, not that the password is incorrect, because no comparison was possible.
    s.doc.settings.protectHash = {{"w:algorithmName", "ROT-13"}, {"w:hashValue", "AAAA"}};
    EXPECT_EQ(fails({{"stop", true}, {"password", "x"}}), "not available: This password type isn't supported");
    // Not protected but carrying a hash: stopping clears it without a check.
    s.doc.settings.protection.reset();
    EXPECT_EQ(run({{"stop", true}})["password"], false);
    EXPECT_TRUE(s.doc.settings.protectHash.empty());

    // A password beyond the hashing limit.
    EXPECT_TRUE(fails({{"mode", "readOnly"}, {"password", std::string(300, 'p')}}).starts_with("bad parameters: "));
}

// The stored hash is ECMA-376's: SHA-512 over the salt and the UTF-16LE password, then spun
// 100,000 times with the iteration number appended; Python's hashlib computes the same.
TEST_F(Restrict, ThePasswordHashIsTheStandardOne) {
    QW_NEED_TOOL(quirewell::testing::have_program("/usr/bin/python3"), "/usr/bin/python3");
    // The accented letters take two bytes each in UTF-8 and the lock sign needs a surrogate pair
    // in UTF-16. The password is 15 bytes in UTF-8 but 9 UTF-16 units, so 18 bytes go into the
    // hash after the 16 of the salt; hashing the UTF-8 bytes would give another value.
    const std::string password = "Zażółć 🔒";
    run({{"mode", "forms"}, {"password", password}});
    // Copied into a map for lookup by name. The count below is taken from the stored list, because
    // a map would hide a repeated attribute.
    std::map<std::string, std::string> attrs(s.doc.settings.protectHash.begin(), s.doc.settings.protectHash.end());
    ASSERT_EQ(s.doc.settings.protectHash.size(), 4u);
    EXPECT_EQ(attrs["w:algorithmName"], "SHA-512");
    EXPECT_EQ(attrs["w:spinCount"], "100000");
    quirewell::testing::TempFolder folder{"qw_protect_hash_"};
    const fs::path script = folder.path() / "hash.py";
    // The stream is a temporary that closes at the end of the statement, so the script is complete
    // on disk before Python starts. The loop counts from 0 and hashes 68 bytes each round: the 64
    // of the last digest, then the counter as four little-endian bytes.
    std::ofstream(script) << "import base64,hashlib,sys\n"
                             "pw,salt,spin=sys.stdin.read().split('\\n')[:3]\n"
                             "salt=base64.b64decode(salt)\n"
                             "h=hashlib.sha512(salt+pw.encode('utf-16-le')).digest()\n"
                             "for i in range(int(spin)):\n"
                             "    h=hashlib.sha512(h+i.to_bytes(4,'little')).digest()\n"
                             "print(base64.b64encode(h).decode(),len(salt))\n";
    const fs::path input = folder.path() / "input.txt";
    // One value per line, in the order the script unpacks them: password, salt, spin count. The
    // password must not contain a line break.
    std::ofstream(input) << password << "\n" << attrs["w:saltValue"] << "\n" << attrs["w:spinCount"] << "\n";
    auto [status, out] =
        quirewell::testing::run("/usr/bin/python3 '" + script.string() + "' < '" + input.string() + "'");
    ASSERT_EQ(status, 0) << out;
    // The script prints the hash and then the length of the decoded salt, so one comparison checks
    // both the hash and the 16-byte salt.
    EXPECT_EQ(out, attrs["w:hashValue"] + " 16\n");

    // A new salt from the system's random source each time.
    const std::string salt = attrs["w:saltValue"];
    // Needed before protecting again: a document with a password refuses a new mode until it is
    // stopped.
    run({{"stop", true}, {"password", password}});
    run({{"mode", "forms"}, {"password", password}});
    for (const auto& [k, v] : s.doc.settings.protectHash) {
        if (k == "w:saltValue") {
            EXPECT_NE(v, salt);
        }
    }
}

TEST_F(Restrict, LockedStyles) {
    add_style("MemoQuote", "Memo Quote");
    add_style("Note", "Note");
    // The first entry matches a style's name regardless of case, the last one an id; the number is
    // skipped without an error. The state lists ids, whichever way a style was named.
    run({{"lockedStyles", {"memo QUOTE", 5, "Note"}}});
    EXPECT_EQ(cmd::protect::state(s)["lockedStyles"], json({"MemoQuote", "Note"}));
    run({{"lockedStyles", {"note"}}});  // an id in other letter case is not the id; the name matches
    EXPECT_EQ(cmd::protect::state(s)["lockedStyles"], json({"Note"}));
    // The list replaces the locks instead of adding to them, so a list with only an unknown name
    // leaves no style locked.
    run({{"lockedStyles", {"NOTE2"}}});
    EXPECT_EQ(cmd::protect::state(s)["lockedStyles"], json::array());
    EXPECT_EQ(fails({{"lockedStyles", "Quote"}}), "bad parameters: `lockedStyles` is a list of style ids or names");
    run({{"mode", "none"}, {"formatting", true}});
    EXPECT_EQ(fails({{"lockedStyles", {"Quote"}}}),
              "not available: stop protection before changing the formatting restrictions");
    // The type of the argument is checked before the protection, so a malformed list is a
    // parameter error even while changes are refused.
    EXPECT_EQ(fails({{"lockedStyles", 7}}), "bad parameters: `lockedStyles` is a list of style ids or names");
}

TEST_F(Restrict, ExceptionsAreAddedAndRemoved) {
    EXPECT_EQ(fails({{"exception", "add"}}), "bad parameters: select the text that stays editable");
    select(1, 0, 1, 6);  // "second"
    json st = run({{"exception", "add"}});
    EXPECT_EQ(st["exceptions"], 1);
    // The start mark takes three positions in the paragraph, so the selected word moves from 0-6
    // to 3-9. The region runs from behind the start mark to the front of the end mark.
    EXPECT_EQ(
        st["regions"],
        json::array({{{"end", cmd::pos_json(doc::Pos::body(1, 9))}, {"start", cmd::pos_json(doc::Pos::body(1, 3))}}}));
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(1, 3), doc::Pos::body(1, 9)}));
    const auto ranges = s.doc.perm_ranges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].id, 0u);
    EXPECT_EQ(ranges[0].group, "everyone");

    // Ids follow the largest; a range across paragraphs keeps the end where it was.
    auto& p = **s.doc.para_mut(doc::StoryRef::Body(), doc::Path::top(2));
    // The end mark goes in first, while 5 is still the end of the text; with the start mark in
    // place the end would be at 8.
    ASSERT_TRUE(p.insert_object(5, doc::para::obj::PermEnd{7}, {}));
    ASSERT_TRUE(p.insert_object(0, doc::para::obj::PermStart{7, "", "someone"}, {}));
    // Ends at the very start of the next paragraph. The new start mark shifts only offsets in its
    // own paragraph, so the start becomes 3 and the end stays 0.
    select(0, 0, 1, 0);
    st = run({{"exception", "add"}});
    // Ranges come in document order, so the new one in the first paragraph leads. The largest id
    // was 7, hence 8.
    EXPECT_EQ(s.doc.perm_ranges().front().id, 8u);
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(0, 3), doc::Pos::body(1, 0)}));
    // The document now holds three ranges, 8, 0 and 7. The count leaves out 7, which is for one
    // named editor and not for everyone.
    EXPECT_EQ(st["exceptions"], 2);

    // Made from a selection drawn backwards, the region is selected from its start all the same.
    const EditSnapshot before_backwards = s.edit_snapshot();
    select(2, 7, 2, 4);  // "ir"
    run({{"exception", "add"}});
    // The start mark goes in at 4, the smaller offset, and pushes the selected 4-7 to 7-10.
    EXPECT_EQ(s.selection, (Selection{doc::Pos::body(2, 7), doc::Pos::body(2, 10)}));
    s.restore(before_backwards);

    EXPECT_EQ(fails({{"exception", "everything"}}),
              "bad parameters: `exception` is \"add\", \"remove\" or \"removeAll\"");

    // The caret at a range's end removes that range, of whoever it is.
    s.selection = Selection::caret(doc::Pos::body(2, 8));
    st = run({{"exception", "remove"}});
    EXPECT_EQ(s.doc.perm_ranges().size(), 2u);
    // Two ranges are still there, yet the story text reads as before: it leaves the marks out.
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "first line\nsecond line\nthird");
    run({{"exception", "removeAll"}});
    EXPECT_TRUE(s.doc.perm_ranges().empty());
    // The paragraph's own text does include the marks' positions, so this shows that removeAll
    // took the marks out as well.
    EXPECT_EQ(s.doc.body[2]->para()->text, "third");

    run({{"mode", "readOnly"}});
    // Text is selected, so the refusal can only come from the protection, which needs no password
    // to block exceptions.
    select(1, 0, 1, 6);
    EXPECT_EQ(fails({{"exception", "add"}}), "not available: stop protection before changing the exceptions");
}

TEST_F(Restrict, NextRegionWrapsAround) {
    EXPECT_FALSE(cmd::protect::next_region(s, doc::Pos::body(0, 0)));
    select(0, 0, 0, 5);
    run({{"exception", "add"}});
    select(2, 0, 2, 5);
    run({{"exception", "add"}});
    const auto first = cmd::protect::next_region(s, doc::Pos::body(0, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, doc::Pos::body(0, 3));
    const auto second = cmd::protect::next_region(s, doc::Pos::body(0, 3));  // a start is not after itself
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first, doc::Pos::body(2, 3));
    // Offset 6 lies inside the last region but past its start at 3. No later region starts after
    // it, so the search begins again at the top.
    const auto wrapped = cmd::protect::next_region(s, doc::Pos::body(2, 6));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->first, doc::Pos::body(0, 3));
}

// Another program's package carries a protection element; with enforcement off it opens
// unprotected, and enforced (with a hash made by hashlib) it refuses edits until the right
// password stops it.
TEST_F(Restrict, AnotherProgramsProtectedPackageIsEnforced) {
    QW_NEED_TOOL(quirewell::testing::python_has("zipfile"), "/usr/bin/python3");
    const fs::path src = fs::path(quirewell::testing::testdata_dir()) / "docx/testWPSAttachment.docx";
    ASSERT_TRUE(s.run("file.open", json{{"path", src.string()}}));
    EXPECT_FALSE(s.doc.settings.protection);

    quirewell::testing::TempFolder folder{"qw_protect_open_"};
    const fs::path out = folder.path() / "enforced.docx";
    const fs::path script = folder.path() / "enforce.py";
    // Copies the package entry by entry and swaps one element in the settings. If that element
    // isn't there the assert ends the script with a non-zero status, which the check below
    // catches. The spin count of 1000 differs from the engine's own 100000, so the password can
    // match only if the count is read from the file.
    std::ofstream(script)
        << "import base64,hashlib,sys,zipfile\n"
           "src,dst=sys.argv[1],sys.argv[2]\n"
           "salt=bytes(range(16))\n"
           "h=hashlib.sha512(salt+'letmein'.encode('utf-16-le')).digest()\n"
           "for i in range(1000):\n"
           "    h=hashlib.sha512(h+i.to_bytes(4,'little')).digest()\n"
           "el=('<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\" w:algorithmName=\"SHA-512\" '\n"
           "    'w:hashValue=\"%s\" w:saltValue=\"%s\" w:spinCount=\"1000\"/>' % (base64.b64encode(h).decode(),\n"
           "    base64.b64encode(salt).decode()))\n"
           "zin=zipfile.ZipFile(src)\n"
           "zout=zipfile.ZipFile(dst,'w',zipfile.ZIP_DEFLATED)\n"
           "for item in zin.infolist():\n"
           "    data=zin.read(item.filename)\n"
           "    if item.filename=='word/settings.xml':\n"
           "        old=b'<w:documentProtection w:enforcement=\"0\"/>'\n"
           "        assert old in data\n"
           "        data=data.replace(old,el.encode())\n"
           "    zout.writestr(item,data)\n"
           "zout.close()\n";
    auto [status, text] = quirewell::testing::run("/usr/bin/python3 '" + script.string() + "' '" + src.string() +
                                                  "' '" + out.string() + "'");
    ASSERT_EQ(status, 0) << text;

    ASSERT_TRUE(s.run("file.open", json{{"path", out.string()}}));
    EXPECT_EQ(s.doc.settings.protection, "readOnly");
    // Taken after opening and compared once both the edit and the wrong password have been
    // refused, so neither may leave a trace.
    const doc::Document opened = s.doc;
    auto r = s.run("text.insert", json{{"text", "x"}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "not available: text.insert: the document is protected (read only)");
    EXPECT_EQ(fails({{"stop", true}, {"password", "letmeout"}}), "bad parameters: the password is incorrect");
    EXPECT_EQ(s.doc, opened);
    EXPECT_EQ(run({{"stop", true}, {"password", "letmein"}})["protection"], nullptr);
    // The same edit that was refused above now goes through, so stopping lifts the enforcement and
    // not just the reported state.
    EXPECT_TRUE(s.run("text.insert", json{{"text", "x"}}));
}

}  // namespace

// User font commands through Session::run: which argument form wins, the interface request
// without one, refusals and their texts, and the lenient Base64 of dropped files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/cmd/insert/base64.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/layout_entry.hpp"
#include "testing/testdata.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// A file that can't be opened gives an empty string, not a failure, because the iterators over a
// failed stream end at once. A wrong test path would therefore show up later, as a refusal from
// the command under test.
std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Encodes without the closing `=` signs: one byte left over gives two characters, two give three.
// "hello" becomes `aGVsbG8`, so font.add is also exercised with unpadded data whenever the length
// is no multiple of three.
std::string b64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise widen to a
        // negative number and overwrite its neighbours' bits. "hel" packs to 0x68656C, whose
        // six-bit groups 26, 6, 21 and 44 give `aGVs`.
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out += kAlphabet[(v >> k) & 63];
    }
    if (i < bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (i + 1 < bytes.size()) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

class FontCommands : public ::testing::Test {
protected:
    Session s{doc::Document::from_text("x")};
    // A command that unexpectedly succeeds comes back as a marker text, so the comparison fails
    // with something readable and no error is taken from a successful result.
    std::string fails(std::string_view id, const json& args) {
        auto r = s.run(id, args);
        return r ? std::string("(succeeded)") : r.error().message();
    }
};

TEST_F(FontCommands, AddWithoutAFileAsksTheInterface) {
    // No member, no object at all and a path that isn't a string all count as naming no file.
    for (const json& args : {json::object(), json(nullptr), json{{"path", 5}}}) {
        // Emptied on each turn, so that the count of one below belongs to this run alone.
        s.ui_requests.clear();
        auto r = s.run("font.add", args);
        ASSERT_TRUE(r) << args.dump();
        EXPECT_EQ(*r, (json{{"pending", true}}));
        ASSERT_EQ(s.ui_requests.size(), 1u);
        EXPECT_EQ(*s.ui_requests[0], (json{{"open", "addFont"}}));
    }
    EXPECT_TRUE(s.undo_stack.empty());
}

TEST_F(FontCommands, AddRefusals) {
    // The data beside the link is valid Base64, so the refusal shows that a link is turned down
    // even when usable data comes with it.
    EXPECT_EQ(fails("font.add", json{{"url", "https://example.org/a.ttf"}, {"data", "AAAA"}}),
              "adding a font from a link isn't available yet: download the font file and add it with {\"path\"} or "
              "{\"data\"}");
    EXPECT_EQ(fails("font.add", json{{"data", "AA*A"}}), "bad parameters: bad base64 data");
    const auto dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "fonts";
    EXPECT_EQ(fails("font.add", json{{"path", dir.string()}}), dir.string() + ": not a file");
    // A file that cannot be opened fails with the path and the system's text, as every file read
    // of the commands does.
    const std::string missing = (dir / "no such font.ttf").string();
    // The expected text is built from the error number, since the system's wording differs between
    // platforms.
    EXPECT_EQ(fails("font.add", json{{"path", missing}}), missing + ": " + engine::io::os_error(ENOENT));
}

// A script adds fonts only from inside its read root: a path outside it, or a link inside it that
// leads out, is refused before anything is read.
TEST_F(FontCommands, AddFromAPathKeepsToTheAutomationRoots) {
    namespace fs = std::filesystem;
    const fs::path fonts = fs::path(quirewell::testing::testdata_dir()) / "fonts";
    fs::path font;
    // Whichever font comes last will do. It has to exist, so that the refusals below come from
    // where it lies and not from its absence.
    for (const auto& e : fs::directory_iterator(fonts))
        if (e.path().extension() == ".otf" || e.path().extension() == ".ttf") font = e.path();
    ASSERT_FALSE(font.empty());
    std::string t = (fs::temp_directory_path() / "qw_fontroot_XXXXXX").string();
    // mkdtemp writes the final name into the buffer it is given, hence the mutable string. The
    // canonical form resolves links in the temporary directory's own path.
    const fs::path root = fs::canonical(::mkdtemp(t.data()));
    fs::create_symlink(font, root / "link.otf");
    auto roots = std::make_shared<engine::file_access::AutomationRoots>();
    roots->read = engine::file_access::Root{std::filesystem::canonical(root), root.string()};
    {
        engine::file_access::Scope scope(roots);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the word.
        EXPECT_EQ(fails("font.add", json{{"path", font.string()}}).rfind("automation", 0), 0u) << font.string();
        EXPECT_EQ(fails("font.add", json{{"path", (root / "link.otf").string()}}).rfind("automation", 0), 0u)
            << (root / "link.otf").string();
        // This path starts with the root's own text, so comparing prefixes without resolving `..`
        // would let it through.
        EXPECT_EQ(fails("font.add", json{{"path", (root / ".." / font.filename()).string()}}).rfind("automation", 0),
                  0u)
            << (root / ".." / font.filename()).string();
    }
    fs::remove_all(root);
    EXPECT_TRUE(s.undo_stack.empty());
}

// Adding, listing and removing go through the process-wide font database (each test runs in
// a process of its own).
TEST_F(FontCommands, AddListRemove) {
    const auto dir = std::filesystem::path(quirewell::testing::testdata_dir()) / "fonts";
    const std::string otf = file_bytes(dir / "SourceSans3VF-Upright.otf");
    // Data wins over a path, and the layout caches are dropped.
    s.cached_layout.emplace();
    // The path would fail if it were read, so success shows that the data was used.
    auto r = s.run("font.add", json{{"data", b64(otf)}, {"path", "/nonexistent"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["file"], "font.otf");
    EXPECT_TRUE((*r)["path"].is_null());
    ASSERT_FALSE((*r)["families"].empty());
    const std::string family = (*r)["families"][0];
    EXPECT_EQ(s.message, "Added " + family);
    EXPECT_FALSE(s.cached_layout.has_value());
    EXPECT_TRUE(s.undo_stack.empty());

    // The same faces again are refused and change nothing.
    s.cached_layout.emplace();
    // Another file name with the same bytes: the refusal goes by the faces, not by the name.
    auto msg = fails("font.add", json{{"data", b64(otf)}, {"name", "again.otf"}});
    EXPECT_EQ(msg.rfind("already available: ", 0), 0u) << msg;
    EXPECT_TRUE(s.cached_layout.has_value());

    auto listed = s.run("font.list", json::object());
    ASSERT_TRUE(listed);
    ASSERT_EQ((*listed)["fonts"].size(), 1u);
    EXPECT_EQ((*listed)["fonts"][0]["file"], "font.otf");

    auto removed = s.run("font.remove", json{{"family", "  " + family + " "}});
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ((*removed)["removed"].size(), 1u);
    EXPECT_EQ(s.message, "Removed " + family);
}

TEST_F(FontCommands, ListAndRemove) {
    // The number 1 isn't a boolean, so `all` counts as not given and the families are left out.
    auto r = s.run("font.list", json{{"all", 1}});
    ASSERT_TRUE(r);
    EXPECT_TRUE((*r)["fonts"].is_array());
    EXPECT_FALSE(r->contains("families"));
    r = s.run("font.list", json{{"all", true}});
    ASSERT_TRUE(r->contains("families"));
    EXPECT_FALSE((*r)["families"].empty());
    EXPECT_EQ(fails("font.remove", json{{"family", "   "}}), "bad parameters: family is required");
    EXPECT_EQ(fails("font.remove", json{{"family", " Not Added "}}), "\"Not Added\" isn't a font you added");
}

TEST(Base64, LenientDecoding) {
    using cmd::insert::base64_decode;
    auto as_text = [](const std::optional<std::vector<uint8_t>>& v) { return std::string(v->begin(), v->end()); };
    EXPECT_EQ(as_text(base64_decode("aGVs\nbG8=")), "hello");
    // The URL alphabet's `-` and `_` stand for `+` and `/`, and both spellings may be used.
    EXPECT_EQ(as_text(base64_decode("-_-_")), as_text(base64_decode("+/+/")));
    EXPECT_EQ(as_text(base64_decode("aGVsbG8")), "hello");
    EXPECT_FALSE(base64_decode("aGV*"));
}

}  // namespace

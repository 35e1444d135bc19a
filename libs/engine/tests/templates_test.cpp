// The attached template and its switch, template references resolved to local files, and
// the other files opened only as regular files within the readers' limits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/templates/references.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using cmd::templates::load_other;
using cmd::templates::local_path;

// Checks attaching through session commands, then calls the reference functions directly, with no
// session. `local_path` turns a reference into a local path or refuses it; `load_other` opens a
// file by such a reference, or decodes bytes passed along with it. Both take the path of the
// referring document to resolve relative names. Attaching alone only stores the path, so the first
// test can use files that don't exist.
class Templates : public testing::CommandTest {};

TEST_F(Templates, AttachDetachAndLink) {
    load("x");
    EXPECT_EQ(run("tools.templates"), (json{{"template", nullptr}, {"linkStyles", false}}));
    EXPECT_EQ(run("tools.attachTemplate", {{"path", "  /Users/me/Report.dotx  "}}),
              (json{{"template", "/Users/me/Report.dotx"}, {"linkStyles", false}}));
    // A string isn't read as true, so the switch stays off; only the boolean on the next call
    // turns it on.
    run("tools.attachTemplate", {{"path", "/a.dotx"}, {"linkStyles", "yes"}});
    EXPECT_FALSE(s.doc.settings.linkStyles);
    run("tools.attachTemplate", {{"path", "/a.dotx"}, {"linkStyles", true}});
    EXPECT_TRUE(s.doc.settings.linkStyles);
    EXPECT_EQ(fails("tools.attachTemplate", {{"path", "   "}}), "bad parameters: `path` is empty");
    EXPECT_EQ(fails("tools.attachTemplate", {{"path", 3}}), "bad parameters: `path` (string) is required");
    // The limit is inclusive: 32768 characters pass and 32769 are refused.
    EXPECT_EQ(run("tools.attachTemplate", {{"path", std::string(32768, 'a')}})["template"].get<std::string>().size(),
              32768u);
    EXPECT_EQ(fails("tools.attachTemplate", {{"path", std::string(32769, 'a')}}), "bad parameters: `path` is too long");
    run("tools.linkStyles", {{"value", 1}});
    EXPECT_FALSE(s.doc.settings.linkStyles) << "a value that is not a boolean toggles";
    // With no value the command toggles too. The switch has to be on again here, or the undo check
    // below would prove nothing.
    run("tools.linkStyles");
    EXPECT_TRUE(s.doc.settings.linkStyles);
    // Detaching clears the link switch along with the template, and a single undo restores it.
    EXPECT_EQ(run("tools.detachTemplate"), (json{{"template", nullptr}, {"linkStyles", false}}));
    EXPECT_TRUE(s.undo());
    EXPECT_TRUE(s.doc.settings.linkStyles) << "undo restores the switch";
}

TEST(TemplateReferences, LocalPaths) {
    struct Case {
        const char* reference;
        // The path of the referring document itself, not its folder: `T.dotx` against
        // `/docs/a.docx` gives `/docs/T.dotx`.
        std::optional<std::string_view> base;
        // Empty when the reference is not a local file and must be refused.
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"file:///Users/a%20b/T.dotx", std::nullopt, "/Users/a b/T.dotx"},
        {"FILE://LocalHost/T.dotx", std::nullopt, "/T.dotx"},
        {"file://server/T.dotx", std::nullopt, std::nullopt},
        {"file://", std::nullopt, std::nullopt},
        {"file:", std::nullopt, std::nullopt},
        {"file:50%zz.dotx", std::nullopt, "50%zz.dotx"},
        {"smb://server/T.dotx", std::nullopt, std::nullopt},
        {"//server/T.dotx", std::nullopt, std::nullopt},
        {"\\\\server\\T.dotx", std::nullopt, std::nullopt},
        {"T.dotx", "/docs/a.docx", "/docs/T.dotx"},
        {"T.dotx", std::nullopt, "T.dotx"},
        {"/abs/T.dotx", "/docs/a.docx", "/abs/T.dotx"},
        // A drive-letter path is absolute: returned as it is, never joined to the base.
        {"C:\\T.dotx", std::nullopt, "C:\\T.dotx"},
        {"C:/T.dotx", "/docs/a.docx", "C:/T.dotx"},
        {"file:///C:/T.dotx", std::nullopt, "C:/T.dotx"},
    };
    for (const auto& c : cases) {
        const auto got = local_path(c.reference, c.base);
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.want) << c.reference;
    }
}

TEST(TemplateReferences, OtherFilesOpenOnlyAsRegularFiles) {
    // The file doesn't exist, yet the error is about its type: the extension is checked before
    // anything is opened.
    EXPECT_EQ(load_other("notes.TXT", std::nullopt, std::nullopt).error().message(),
              "bad parameters: `notes.TXT` is not a document or template with styles");
    // Passing bytes doesn't get round the check on the reference; a remote one is still refused.
    EXPECT_EQ(load_other("smb://h/T.dotx", "AAAA", std::nullopt).error().message(),
              "`smb://h/T.dotx` is not a local file");
    EXPECT_EQ(load_other("T.dotx", "not base64!", std::nullopt).error().message(), "bad parameters: bad base64");
    // None of these has a usable extension: `.dotx` is a bare file name starting with a dot, and
    // `a.` ends in an empty extension.
    for (const char* name : {"README", ".dotx", "a.", "notes.text"})
        EXPECT_EQ(load_other(name, "AAAA", std::nullopt).error().message(),
                  "bad parameters: `" + std::string(name) + "` is not a document or template with styles");
    EXPECT_EQ(load_other(std::string(32769, 'a') + ".dotx", std::nullopt, std::nullopt).error().message(),
              "bad parameters: `path` is too long");

    const fs::path real = fs::path(quirewell::testing::testdata_dir()) / "docx/mailmerge.docx";
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("qw-templates-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(real, dir / "T.dotx", fs::copy_options::overwrite_existing);
    // Relative to the document's folder, a regular file opens.
    auto opened = load_other("T.dotx", std::nullopt, (dir / "letter.docx").string());
    // `letter.docx` is never created; only its folder matters for resolving the relative name.
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    // A link opens the file it names; a pipe is not read (it would block).
    fs::create_symlink(real, dir / "link.dotx");
    auto linked = load_other("link.dotx", std::nullopt, (dir / "letter.docx").string());
    EXPECT_TRUE(linked) << (linked ? "" : linked.error().message());
    ASSERT_EQ(::mkfifo((dir / "pipe.dotx").c_str(), 0600), 0);
    auto piped = load_other((dir / "pipe.dotx").string(), std::nullopt, std::nullopt);
    // ASSERT, because the next line reads the error, which exists only if the load failed.
    ASSERT_FALSE(piped);
    EXPECT_EQ(piped.error().message(), (dir / "pipe.dotx").string() + ": not a file");
    // With the file's bytes given, the path only names the file: it need not exist.
    std::ifstream in(real, std::ios::binary);
    // Read in binary mode, since the file must reach the encoder byte for byte.
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string data =
        cmd::insert::base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    auto given = load_other("absent/T.dotx", data, (dir / "letter.docx").string());
    EXPECT_TRUE(given) << (given ? "" : given.error().message());
    EXPECT_FALSE(fs::exists(dir / "absent"));
    // The bytes are decoded as given: a no-break space or a form feed is no base64.
    for (const char* lead : {"\u00A0", "\f"}) {
        // The data after the prefix is the same that just loaded, so the failure can come only
        // from the leading character, which is not trimmed away.
        auto led = load_other("absent/T.dotx", lead + data, std::nullopt);
        ASSERT_FALSE(led) << "decoded after " << lead;
        EXPECT_EQ(led.error().message(), "bad parameters: bad base64");
    }
    // Removes the link itself, not the test data file it points to.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::engine

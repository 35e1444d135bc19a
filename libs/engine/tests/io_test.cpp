// The file layer: opening by signature and extension, saving through a temporary file, the
// automation gate and renames, on real files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <tuple>

#include "crypto/crypt.hpp"
#include "doc/model/table.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/io.hpp"
#include "engine/io/io_internal.hpp"
#include "engine/io/safe_save.hpp"
#include "engine/io/save.hpp"
#include "safe_save_faults.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"

using namespace quirewell;
using namespace quirewell::engine;
namespace fs = std::filesystem;

namespace {

void put(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path fixture(const char* rel) { return fs::path(quirewell::testing::testdata_dir()) / rel; }

using TempDir = quirewell::testing::TempFolder;

std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(".quirewell-save-")) out.push_back(e.path().filename());
    return out;
}

TEST(IoOpen, ExtensionRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"Report.DOCX", "docx"}, {"a/b.c/d", ""},          {".docx", "docx"}, {"name.", ""},
        {"x\\y.Json", "json"},   {"dir.d/x.tar.GZ", "gz"}, {"noext", ""},     {"é.ÉXT", "Éxt"},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(io::extension(name), ext) << name;
}

TEST(IoOpen, PicksTheReaderByContentAndExtension) {
    TempDir dir;
    const std::string docx = quirewell::testing::file_bytes(fixture("docx/bug65649.docx"));
    const std::string doc = quirewell::testing::file_bytes(fixture("cfb/test_2006ml.doc"));
    const std::string flat = quirewell::testing::file_bytes(fixture("docx-flat/HelloWorldFlatOpc.xml"));
    const std::string wml = quirewell::testing::file_bytes(fixture("xml2003/test2003.xml"));
    const std::string rtf = quirewell::testing::file_bytes(fixture("rtf/testRTFTableCellSeparation.rtf"));
    const std::string odt = quirewell::testing::file_bytes(fixture("odt/mergedCells.odt"));
    const std::string text = "# Title\n\nSome \\emph{text}.\n";
    const std::string empty;
    const std::string blob("\x01\x02\x00\x03\xfe\xff\x00\x10", 8);
    struct Case {
        const char* name;
        const std::string* bytes;
        bool opens;
        const char* message;  // the failure, after "<name>: " unless it starts with "="
    };
    const Case cases[] = {
        {"Report.DOCX", &docx, true, ""},
        {"kept.doc", &docx, true, ""},  // a package under a .doc name opens as a package
        {"noext", &docx, true, ""},
        {"flat.xml", &flat, true, ""},
        {"old.XML", &wml, true, ""},
        // A legacy binary document opens by its signature under any name.
        {"renamed.docx", &doc, true, ""},
        {"plain.doc", &doc, true, ""},
        {"noext.bin", &doc, true, ""},
        {"old.dot", &doc, true, ""},
        {"page.html", &flat, true, ""},  // the HTML reader takes any text
        {"table.rtf", &rtf, true, ""},
        // RTF content under a package name is recognised by its signature.
        {"table.docx", &rtf, true, ""},
        {"table", &rtf, true, ""},
        {"table.txt", &rtf, true, ""},
        // The reader the extension chose words its own refusal.
        {"notes.rtf", &text, false, "=not an RTF document (it doesn't start with {\\rtf)"},
        {"notes.TXT", &text, true, ""},
        {"notes.text", &text, true, ""},
        {"cells.odt", &odt, true, ""},
        {"notes.md", &text, true, ""},
        {"paper.tex", &text, true, ""},
        {"paper.LTX", &text, true, ""},
        {"paper.latex", &text, true, ""},
        // Only a package, binary or RTF name is held against the content: a package under a text
        // name opens as text. Under a binary or package name the reader of the name refuses an
        // XML document, and under an XML name the XML reader refuses a binary one, each in its
        // own words.
        {"notes.txt", &docx, true, ""},
        {"old.doc", &wml, false, "*"},
        {"flat.dot", &flat, false, "*"},
        {"flat.docx", &flat, false, "*"},
        {"binary.xml", &doc, false, "*"},
        // Empty bytes are what their name's reader makes of them: no package, but empty text.
        {"empty.docx", &empty, false, "*"},
        {"empty", &empty, true, ""},
        {"empty.xyz", &empty, true, ""},
        // Text under a name no reader takes, or under none, opens as text, markup too.
        {"data.xyz", &text, true, ""},
        {"data", &text, true, ""},
        {"data.xyz", &wml, true, ""},
        {"data", &wml, true, ""},
        {"data.xyz", &blob, false, "unsupported format `.xyz` (not a document or text file)"},
        {"data", &blob, false, "not a document or text file Velmarrow Dore can open"},
    };
    for (const auto& c : cases) {
        auto r = io::open_bytes_in(c.name, *c.bytes, std::nullopt, geom::Region{});
        if (c.opens) {
            ASSERT_TRUE(r) << c.name << ": " << r.error().message();
            EXPECT_FALSE(r->encrypted);
            EXPECT_GT(r->document.paragraph_count(), 0u) << c.name;
        } else {
            ASSERT_FALSE(r) << c.name;
            if (std::string_view(c.message).starts_with('=')) {
                EXPECT_EQ(r.error().message(), c.message + 1) << c.name;
            } else if (std::string_view(c.message) != "*") {  // else the reader's own text
                EXPECT_EQ(r.error().message(), std::string(c.name) + ": " + c.message);
            }
        }
    }
    // Under a text name, a package's or an RTF file's bytes are the text: the first paragraph
    // begins with their signature.
    for (const auto& [name, bytes, head] :
         {std::tuple{"notes.txt", &docx, "PK"}, std::tuple{"table.text", &rtf, "{\\rtf"}}) {
        auto r = io::open_bytes_in(name, *bytes, std::nullopt, geom::Region{});
        ASSERT_TRUE(r) << name;
        ASSERT_FALSE(r->document.body.empty());
        const auto* first = r->document.body.front()->para();
        ASSERT_TRUE(first) << name;
        EXPECT_TRUE(first->text.starts_with(head)) << name << ": " << first->text.substr(0, 20);
    }
    // A damaged package reached by its signature names the file.
    std::string broken = docx.substr(0, 100);
    auto r = io::open_bytes_in("cut.doc", broken, std::nullopt, geom::Region{});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("cut.doc: not a document Velmarrow Dore can open ("))
        << r.error().message();
    // So does a damaged binary document under another name; under its own, the reader's text.
    const std::string cut_doc = doc.substr(0, 2048);
    r = io::open_bytes_in("cut.docx", cut_doc, std::nullopt, geom::Region{});
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("cut.docx: not a document Velmarrow Dore can open ("))
        << r.error().message();
    r = io::open_bytes_in("cut.doc", cut_doc, std::nullopt, geom::Region{});
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().message().starts_with("cut.doc:")) << r.error().message();
}

TEST(IoOpen, LegacyBinaryDocuments) {
    auto plain =
        io::open_bytes_in("old.doc", quirewell::testing::file_bytes(fixture("docbin/rc4cryptoapi_password_plain.doc")),
                          std::nullopt, geom::Region{});
    ASSERT_TRUE(plain) << plain.error().message();
    EXPECT_FALSE(plain->encrypted);
    EXPECT_EQ(plain->document.story_text(doc::StoryRef::Body(), false), "lorem ipsum");
    const std::string v95 = quirewell::testing::file_bytes(fixture("docbin/v95.doc"));
    auto old = io::open_bytes_in("old.doc", v95, std::nullopt, geom::Region{});
    ASSERT_FALSE(old);
    EXPECT_EQ(old.error().message(), "not a Dore 97-2003 document: Dore 6.0/95 format, only Dore 97-2003 is supported");
}

// The readers by extension answer for what they read and leave every other extension to the
// content.
TEST(IoOpen, ReadersByExtensionLeaveOtherExtensionsToTheContent) {
    const doc::section::SectionProps page;
    EXPECT_FALSE(io_ext::open("zzz", "hello", page));
    EXPECT_FALSE(io_ext::open("json", "{}", page));

    auto md = io_ext::open("md", "# Title\n\nSome *text*.\n", page);
    ASSERT_TRUE(md && *md) << (md ? md->error().message() : "not handled");
    EXPECT_EQ((*md)->document.story_text(doc::StoryRef::Body(), false), "Title\nSome text.");

    auto cut = io_ext::open("docx", "PK\x03\x04 not a package", page);
    ASSERT_TRUE(cut);
    ASSERT_FALSE(*cut);
    EXPECT_FALSE(cut->error().message().empty());

    auto old =
        io_ext::open("doc", quirewell::testing::file_bytes(fixture("docbin/rc4cryptoapi_password_plain.doc")), page);
    ASSERT_TRUE(old && *old) << (old ? old->error().message() : "not handled");
    EXPECT_FALSE((*old)->encrypted);
    auto direct = io::open_binary_doc(quirewell::testing::file_bytes(fixture("docbin/rc4cryptoapi_password_plain.doc")),
                                      std::nullopt);
    ASSERT_TRUE(direct) << direct.error().message();
    EXPECT_EQ(direct->document.story_text(doc::StoryRef::Body(), false), "lorem ipsum");
}

TEST(IoOpen, NativeJsonRoundTripsThroughTheFileLayer) {
    TempDir dir;
    auto d = io::open_path(fixture("docx/bug65649.docx"));
    ASSERT_TRUE(d) << d.error().message();
    ASSERT_TRUE(io::save_path_with(dir / "copy.json", *d, std::nullopt, {}));
    auto back = io::open_path(dir / "copy.json");
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(back->story_text(doc::StoryRef::Body(), false), d->story_text(doc::StoryRef::Body(), false));
    put(dir / "bad.json", "{\"body\": [");
    auto bad = io::open_path(dir / "bad.json");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().message().starts_with((dir / "bad.json").string() + ": ")) << bad.error().message();
}

TEST(IoOpen, EncryptedPackages) {
    // An encrypted package, and a legacy binary document encrypted with RC4 CryptoAPI.
    const std::string package = quirewell::testing::file_bytes(fixture("docx-encrypted/example_password.docx"));
    const std::string legacy = quirewell::testing::file_bytes(fixture("docbin/rc4cryptoapi_password.doc"));
    const std::pair<const char*, const std::string*> cases[] = {{"secret.docx", &package},
                                                                {"secret.doc", &package},
                                                                {"secret", &package},
                                                                {"secret.doc", &legacy},
                                                                {"secret", &legacy}};
    for (const auto& [name, given] : cases) {
        const std::string& bytes = *given;
        auto none = io::open_bytes_in(name, bytes, std::nullopt, geom::Region{});
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().message(), "this document is protected with a password") << name;
        auto wrong = io::open_bytes_in(name, bytes, "nope", geom::Region{});
        ASSERT_FALSE(wrong);
        EXPECT_EQ(wrong.error().message(), "the password is incorrect");
        auto right = io::open_bytes_in(name, bytes, "Password1234_", geom::Region{});
        ASSERT_TRUE(right) << right.error().message();
        EXPECT_TRUE(right->encrypted);
    }
}

// A package whose main part begins with `prolog` and holds `body`.
std::string docx_with(std::string_view prolog, std::string_view body) {
    using quirewell::testing::build_zip;
    return build_zip({
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Override PartName="/word/document.xml" )"
         R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" )"
         R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
         R"(Target="word/document.xml"/></Relationships>)"},
        {"word/document.xml",
         std::string(prolog) +
             R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
             std::string(body) + "</w:body></w:document>"},
    });
}

// The text that entity references stand for is never expanded (a file of a few hundred bytes
// would otherwise grow to gigabytes); the opening says that text was left out, whether the file
// declares the entities or not.
TEST(IoOpen, TheTextOfEntitiesIsLeftOutAndSaid) {
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE w:document [\n<!ENTITY lol \"lol\">\n"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n";
    struct Case {
        const char* what;
        std::string file;
        std::string text;
        std::size_t left_out;
        const char* name = "laughs.docx";
    };
    const std::string content =
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
        R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>)"
        "<text:p>one&nbsp;two</text:p></office:text></office:body></office:document-content>";
    const Case cases[] = {
        {"OpenDocument",
         quirewell::testing::build_zip(
             {{"mimetype", "application/vnd.oasis.opendocument.text", 0}, {"content.xml", content}}),
         "onetwo", 1, "laughs.odt"},
        {"declared", docx_with(laughs, "<w:p><w:r><w:t>Before &lol3; after</w:t></w:r></w:p>"), "Before  after", 1},
        {"undeclared",
         docx_with("", "<w:p><w:r><w:t>a&nbsp;b&amp;c</w:t></w:r></w:p><w:p><w:r><w:t>&x;</w:t></w:r></w:p>"), "ab&c\n",
         2},
        {"none", docx_with("", "<w:p><w:r><w:t>a&#233;&lt;</w:t></w:r></w:p>"), "a\u00e9<", 0},
    };
    for (const Case& c : cases) {
        auto opened = io::open_bytes_in(c.name, c.file, std::nullopt, geom::Region{});
        ASSERT_TRUE(opened) << c.what << ": " << opened.error().message();
        EXPECT_EQ(opened->document.story_text(doc::StoryRef::Body(), false), c.text) << c.what;
        std::size_t entities = 0;
        for (std::size_t k = 0; k < opened->losses.left_out.size(); ++k)
            if (doc::keyword(static_cast<doc::LeftOut>(k)) == "entity") entities += opened->losses.left_out[k];
        EXPECT_EQ(entities, c.left_out) << c.what;
    }
}

TEST(IoOpen, PathFailuresAndReaders) {
    TempDir dir;
    auto missing = io::open_path(dir / "none.docx");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), (dir / "none.docx").string() + ": No such file or directory (os error 2)");
    put(dir / "empty.docx", "");
    EXPECT_TRUE(io::is_empty_file(dir / "empty.docx"));
    EXPECT_FALSE(io::is_empty_file(dir.path()));
    EXPECT_FALSE(io::is_empty_file(dir / "none"));
    put(dir / "font.ttf", std::string(2 * 1048576 + 1, 'x'));
    auto big = io::read_file_capped(dir / "font.ttf", 2 * 1048576, "font file");
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message(), (dir / "font.ttf").string() + ": the font file is larger than 2 MB");
    EXPECT_TRUE(io::read_file_capped(dir / "font.ttf", 2 * 1048576 + 1, "font file"));
    auto folder = io::read_file_capped(dir.path(), 10, "font file");
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().message(), dir.path().string() + ": not a file");
    auto head = io::read_file_head(dir / "font.ttf", 5);
    ASSERT_TRUE(head);
    EXPECT_EQ(*head, "xxxxx");
}

TEST(IoSave, WritesTheFormatOfTheExtension) {
    TempDir dir;
    doc::Document d = doc::Document::from_text("Saved words\nSecond");
    struct Case {
        const char* name;
        std::string_view head;
    };
    const Case cases[] = {{"a.DOCX", std::string_view("PK\x03\x04", 4)},
                          {"a.dotm", std::string_view("PK\x03\x04", 4)},
                          {"a.json", "{"},
                          {"a.xml", "<?xml"},
                          {"a.pdf", "%PDF-"},
                          {"a.png", "\x89PNG"}};
    for (const auto& c : cases) {
        auto w = io::save_path_with(dir / c.name, d, std::nullopt, {});
        ASSERT_TRUE(w) << c.name << ": " << w.error().message();
        EXPECT_TRUE(quirewell::testing::file_bytes(dir / c.name).starts_with(c.head)) << c.name;
    }
    auto back = io::open_path(dir / "a.DOCX");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->story_text(doc::StoryRef::Body(), false), "Saved words\nSecond");
    auto flat = io::open_path(dir / "a.xml");
    ASSERT_TRUE(flat) << flat.error().message();
    SaveOptions w2003;
    w2003.wordml2003 = true;
    ASSERT_TRUE(io::save_path_with(dir / "b.xml", d, std::nullopt, w2003));
    EXPECT_NE(quirewell::testing::file_bytes(dir / "b.xml").find("wordDocument"), std::string::npos);
    auto unknown = io::save_path_with(dir / "noext", d, std::nullopt, {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), (dir / "noext").string() + ": can't save as `.`");
    // The lightweight formats write the main story; each opens again through its reader where
    // there is one.
    const Case exports[] = {{"x.md", "Saved words"},
                            {"x.html", "<!DOCTYPE html>"},
                            {"x.tex", "% Written by"},
                            {"x.odt", std::string_view("PK\x03\x04", 4)}};
    for (const auto& c : exports) {
        auto bytes = io::save_bytes_opts(c.name, d, {});
        ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().message();
        EXPECT_TRUE(bytes->starts_with(c.head)) << c.name;
        if (std::string_view(c.name).ends_with(".tex")) continue;
        auto again = io::open_bytes_in(c.name, *bytes, std::nullopt, geom::Region{});
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->document.story_text(doc::StoryRef::Body(), false), "Saved words\nSecond") << c.name;
    }
    EXPECT_FALSE(fs::exists(dir / "noext"));
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// Comments go into a text export only for a copy with markup that shows them: the comments
// switch alone (without markup) leaves them out, as the PDF and PNG copies do.
TEST(IoSave, TextExportsAppendCommentsOnlyWithMarkupAndComments) {
    doc::Document d;
    auto& p = *d.body[0].make_mut().para();
    p = doc::para::Paragraph::with_text("see here", {});
    ASSERT_TRUE(p.insert_object(4, doc::para::InlineObject(doc::para::obj::CommentStart{1}), {}));
    ASSERT_TRUE(p.insert_object(p.text.size(), doc::para::InlineObject(doc::para::obj::CommentEnd{1}), {}));
    doc::Comment c;
    c.author = "Bo";
    c.part = d.add_part(doc::PartKind::comment,
                        doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("Look again", {}))}));
    d.comments[1] = std::move(c);
    struct Case {
        bool markup, comments, shown;
    };
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const char* name : {"c.txt", "c.md", "c.html"})
        for (const auto& k : cases) {
            SaveOptions o;
            o.markup = k.markup;
            o.comments = k.comments;
            auto bytes = io::save_bytes_opts(name, d, o);
            ASSERT_TRUE(bytes) << name;
            EXPECT_EQ(bytes->find("Look again") != std::string::npos, k.shown)
                << name << " markup " << k.markup << " comments " << k.comments;
        }
}

TEST(IoSave, PasswordEncryptsOnlyPackages) {
    TempDir dir;
    doc::Document d = doc::Document::from_text("Secret text");
    ASSERT_TRUE(io::save_path_with(dir / "s.docm", d, "pw", {}));
    EXPECT_TRUE(crypto::is_encrypted(quirewell::testing::file_bytes(dir / "s.docm")));
    auto back = io::open_path_in(dir / "s.docm", "pw", geom::Region{});
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(back->encrypted);
    EXPECT_EQ(back->document.story_text(doc::StoryRef::Body(), false), "Secret text");
    ASSERT_TRUE(io::save_path_with(dir / "s.pdf", d, "pw", {}));
    EXPECT_TRUE(quirewell::testing::file_bytes(dir / "s.pdf").starts_with("%PDF-"));
    EXPECT_TRUE(io::can_encrypt("X.DOTX"));
    EXPECT_FALSE(io::can_encrypt("x.doc"));
    auto long_password = io::save_bytes_with("x.docx", d, std::string(256, 'p'), {});
    ASSERT_FALSE(long_password);
    EXPECT_EQ(long_password.error().message(), "encrypted document: passwords are at most 255 characters");
}

TEST(SafeSave, KeepsPermissionsAndNamesTemporaries) {
    TempDir dir;
    put(dir / "kept.docx", "old");
    ::chmod((dir / "kept.docx").c_str(), 0640);
    ASSERT_TRUE(io::safe_save::write(dir / "kept.docx", "new"));
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "kept.docx"), "new");
    EXPECT_EQ(fs::status(dir / "kept.docx").permissions(), fs::perms(0640));

    mode_t mask = ::umask(022);
    ASSERT_TRUE(io::safe_save::write(dir / "fresh.bin", "x"));
    ::umask(mask);
    EXPECT_EQ(fs::status(dir / "fresh.bin").permissions(), fs::perms(0644));

    // A link to a file is replaced by a file with the target's bits; the target stays.
    put(dir / "target", "target");
    ::chmod((dir / "target").c_str(), 0600);
    fs::create_symlink(dir / "target", dir / "link");
    ASSERT_TRUE(io::safe_save::write(dir / "link", "replaced"));
    EXPECT_FALSE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(fs::status(dir / "link").permissions(), fs::perms(0600));
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "target"), "target");

    for (const char* bad : {"/", "..", "x/.."}) {
        auto r = io::safe_save::write(dir.path() / bad, "x");
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message(), "save destination needs a file name");
    }
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// A file made of `piece` twice, each going to the file in a write call of its own.
std::expected<void, CmdError> save_twice(const fs::path& path, const std::string& piece,
                                         const io::safe_save::detail::Fault& fault) {
    return io::safe_save::detail::write_made(
        path,
        [&](const io::safe_save::Put& to) -> std::expected<void, CmdError> {
            to(piece);
            to(piece);
            return {};
        },
        fault);
}

TEST(SafeSave, FailureAtAnyStepLeavesTheOldFile) {
    TempDir dir;
    const std::string big(3u << 20, 'n');  // made in two pieces, each one write call
    for (auto step : {io::safe_save::detail::Step::create, io::safe_save::detail::Step::write,
                      io::safe_save::detail::Step::sync, io::safe_save::detail::Step::rename}) {
        put(dir / "doc.docx", "old contents");
        int writes = 0;
        auto fault = [&](io::safe_save::detail::Step s) {
            if (s != step) return 0;
            // The write fails midway: after a first piece went out.
            if (s == io::safe_save::detail::Step::write && writes++ == 0) return 0;
            return ENOSPC;
        };
        auto r = save_twice(dir / "doc.docx", big, fault);
        ASSERT_FALSE(r) << static_cast<int>(step);
        EXPECT_EQ(r.error().message(), "No space left on device (os error 28)");
        EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc.docx"), "old contents");
        EXPECT_TRUE(leftovers(dir.path()).empty());
    }
    // Through the document writer the text names the path.
    put(dir / "doc.docx", "old contents");
    auto r = io::save_path_with(dir / "missing" / "doc.docx", doc::Document::from_text("x"), std::nullopt, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(),
              (dir / "missing" / "doc.docx").string() + ": No such file or directory (os error 2)");
}

// A file made in pieces: written whole when every piece went out and the maker finished; else
// the old file stays, with no temporary left behind, and the error is the failed write's, or the
// maker's own when no write failed. After a failed write no piece reaches the file.
TEST(SafeSave, AFileMadeInPiecesIsWrittenWholeOrNotAtAll) {
    const std::string big(3u << 20, 'n');  // more than one write call
    struct Case {
        const char* name;
        int failing_write;  // the write call that fails (0: none)
        bool maker_fails;
        std::string file, error;
        std::vector<bool> taken;  // what put answered for each piece
    };
    const Case cases[] = {
        {"whole", 0, false, "ab" + big + "c", "", {true, true, true, true}},
        {"maker fails", 0, true, "old", "cannot make it", {true, true, true, true}},
        {"second write fails", 2, false, "old", "No space left on device (os error 28)", {true, false, false, false}},
        {"write fails, maker too",
         2,
         true,
         "old",
         "No space left on device (os error 28)",
         {true, false, false, false}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put(dir / "doc.pdf", "old");
        int writes = 0;
        auto fault = [&](io::safe_save::detail::Step s) {
            return s == io::safe_save::detail::Step::write && ++writes == c.failing_write ? ENOSPC : 0;
        };
        std::vector<bool> taken;
        auto r = io::safe_save::detail::write_made(
            dir / "doc.pdf",
            [&](const io::safe_save::Put& to) -> std::expected<void, CmdError> {
                for (std::string_view piece :
                     {std::string_view("a"), std::string_view("b"), std::string_view(big), std::string_view("c")})
                    taken.push_back(to(piece));
                if (c.maker_fails) return fail("cannot make it");
                return {};
            },
            fault);
        EXPECT_EQ(r ? std::string() : r.error().message(), c.error) << c.name;
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc.pdf"), c.file) << c.name;
        EXPECT_TRUE(leftovers(dir.path()).empty()) << c.name;
    }
}

// A PDF is written to its file as it is made: the file holds what the bytes made in memory are.
TEST(SafeSave, APdfWrittenAsItIsMadeIsTheFileMadeInMemory) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 30000; ++i) text += "paragraph " + std::to_string(i) + " of a document of several pages\n";
    doc::Document d = doc::Document::from_text(text);
    d.core.created = "2024-05-06T07:08:09Z";  // without it a PDF carries the time of its export
    put(dir / "doc.pdf", "old");
    ASSERT_TRUE(io::save_path_with(dir / "doc.pdf", d, std::nullopt, {}));
    const auto made = io::save_bytes_with("doc.pdf", d, std::nullopt, {});
    ASSERT_TRUE(made);
    EXPECT_GT(made->size(), 1u << 20);  // more than one piece
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc.pdf"), *made);
    EXPECT_TRUE(leftovers(dir.path()).empty());
}

// The number the next temporary name will carry, seen from the name of a save in progress.
uint64_t next_temporary_number(const fs::path& dir) {
    uint64_t seen = 0;
    auto fault = [&](io::safe_save::detail::Step s) {
        if (s == io::safe_save::detail::Step::sync)
            for (const auto& name : leftovers(dir)) seen = std::stoull(name.substr(name.rfind('-') + 1));
        return s == io::safe_save::detail::Step::sync ? EIO : 0;
    };
    (void)io::safe_save::detail::write(dir / "probe", "p", fault);
    return seen + 1;
}

fs::path temporary_name(const fs::path& dir, uint64_t n) {
    return dir / (".quirewell-save-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
}

TEST(SafeSave, LeftoverTemporaryNamesAreSkippedUpTo128) {
    TempDir dir;
    put(dir / "doc", "old");
    uint64_t next = next_temporary_number(dir.path());
    for (uint64_t n = next; n < next + 128; ++n) put(temporary_name(dir.path(), n), "leftover");
    auto full = io::safe_save::write(dir / "doc", "new");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().message(), "could not create a save temporary file");
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc"), "old");
    // One leftover in the way: the next name is taken.
    put(temporary_name(dir.path(), next + 128), "leftover");
    ASSERT_TRUE(io::safe_save::write(dir / "doc", "new"));
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc"), "new");
    // No save writes them, and none removes them either: they are another save's.
    EXPECT_EQ(leftovers(dir.path()).size(), 129u);
}

TEST(SafeSave, AChildKilledMidSaveLeavesTheOldFile) {
    for (auto stop :
         {io::safe_save::detail::Step::write, io::safe_save::detail::Step::sync, io::safe_save::detail::Step::rename}) {
        TempDir dir;
        put(dir / "doc.docx", "the old file");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Tell the parent when the save reaches the step, then wait there to be killed.
            int writes = 0;
            auto fault = [&](io::safe_save::detail::Step s) {
                if (s == stop && (s != io::safe_save::detail::Step::write || writes++ == 1)) {
                    char c = 'x';
                    (void)!::write(ready[1], &c, 1);
                    for (;;) ::pause();
                }
                return 0;
            };
            (void)save_twice(dir / "doc.docx", std::string(4u << 20, 'n'), fault);
            ::_exit(0);
        }
        ::close(ready[1]);
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc.docx"), "the old file");
        // The killed save leaves its temporary file; the next save into the folder goes through
        // beside it.
        const auto left = leftovers(dir.path());
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].starts_with(".quirewell-save-" + std::to_string(child) + "-")) << left[0];
        ASSERT_TRUE(io::safe_save::write(dir / "doc.docx", "new"));
        EXPECT_EQ(quirewell::testing::file_bytes(dir / "doc.docx"), "new");
        EXPECT_EQ(leftovers(dir.path()), left);
    }
}

TEST(IoRename, NeverReplacesAnotherFile) {
    TempDir dir;
    put(dir / "a.docx", "a");
    put(dir / "b.docx", "b");
    auto clash = io::rename_file(dir / "a.docx", dir / "b.docx");
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().message(), "Could not rename document: File exists (os error 17)");
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "a.docx"), "a");
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "b.docx"), "b");
    ASSERT_TRUE(io::rename_file(dir / "a.docx", dir / "c.docx"));
    EXPECT_FALSE(fs::exists(dir / "a.docx"));
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "c.docx"), "a");
    // On a case-sensitive file system a case change is a new name.
    ASSERT_TRUE(io::rename_file(dir / "c.docx", dir / "C.docx"));
    EXPECT_EQ(quirewell::testing::file_bytes(dir / "C.docx"), "a");
    EXPECT_FALSE(io::only_case_differs(dir / "C.docx", dir / "b.docx"));
}

}  // namespace

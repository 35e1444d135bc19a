// Files given to the real program that it cannot open, or can open only in part: the window
// tells the user in a message they dismiss, and a save over a file whose wide tables were cut
// asks first. Driven through the control channel under a display; QW_KEEP_SHOTS keeps the
// pictures for a look.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "testing/zip_builder.hpp"
#include "window_shots.hpp"

namespace file_notices_program_test {

using namespace quirewell::testing;

fs::path notice_fixture(const char* relative) { return fs::path(testdata_dir()) / relative; }

Json notice_state(Program& p) { return p.call("ui.inspect")["result"]; }

// A person's open, through the program's own browser, of a file it cannot open.
TEST(FileNoticesProgram, AFileThatCannotBeOpenedIsToldOfInAMessage) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_notices_");
    Shots shots("notices");
    const std::string damaged = "This file is damaged, or it is not a document Velmarrow Dore can open.";
    const std::string whole = file_bytes(notice_fixture("docx/equation.docx"));
    std::ofstream(folder / "Report.docx", std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(folder / "notes.docx") << "Shopping list: eggs, milk\n";
    std::ofstream(folder / "notes.rtf") << "Shopping list: eggs, milk\n";
    // Bytes that are neither a document nor text, under a name no reader takes.
    std::ofstream(folder / "flat.fodt", std::ios::binary) << std::string("\x01\x02\x00\x03\xfe\xff\x00\x10", 8);
    fs::copy_file(notice_fixture("docbin/v95.doc"), folder / "old.doc");
    struct Case {
        const char* name;
        std::string reason;
    };
    const Case cases[] = {
        {"Report.docx", damaged},
        {"notes.docx", damaged},
        {"notes.rtf", damaged},
        {"old.doc", damaged},  // a 6.0/95 document, which the legacy reader refuses
        {"flat.fodt", "Velmarrow Dore doesn't open .fodt files: that is not a format it can read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        Program p({"QUIREWELL_FILE_DIALOG=builtin"});
        ASSERT_TRUE(p.started());
        const Json state = open_in_browser(p, path);
        EXPECT_TRUE(shots.take(p, c.name));
        EXPECT_EQ(state["dialog"],
                  (Json{{"name", "notice"},
                        {"dialog", "notice"},
                        {"form",
                         {{"title", std::string("Couldn't open ") + c.name}, {"message", c.reason}, {"path", path}}}}));
        EXPECT_EQ(state["status"], nullptr) << "the library's text stays out of the status line";
        // Enter dismisses it; the window then takes typing as before.
        ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
        frames(p);
        EXPECT_EQ(notice_state(p)["dialog"], nullptr);
        ASSERT_EQ(p.call("ui.text", {{"text", "typed"}})["ok"], true);
        frames(p);
        const Json after = notice_state(p);
        EXPECT_EQ(after["status"], nullptr);
        EXPECT_EQ(p.call("document.text")["result"]["text"], "typed");
    }
}

// A file the program was started with (the desktop's open) that it cannot open: the status line
// says so with the reader's own words, no notice waits to be dismissed, and the log names the
// file under the target of the desktop's open requests. The empty document takes typing.
TEST(FileNoticesProgram, AFileTheDesktopAskedForIsToldOfInTheStatusLine) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_desktop_open_");
    Shots shots("desktop-open");
    const std::string whole = file_bytes(notice_fixture("docx/equation.docx"));
    std::ofstream(folder / "Report.docx", std::ios::binary) << whole.substr(0, whole.size() / 2);
    // A name that is not UTF-8 goes in by its bytes, under its readable name.
    std::ofstream(folder / "caf\xE9.docx") << "Shopping list: eggs, milk\n";
    struct Case {
        std::string file;   // as given to the program
        std::string shown;  // as the status line and the log name it
    };
    const Case cases[] = {
        {(folder / "Report.docx").string(), (folder / "Report.docx").string()},
        {(folder / "missing.docx").string(), (folder / "missing.docx").string()},
        {(folder / "caf\xE9.docx").string(), (folder / "caf\uFFFD.docx").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Program p({}, {c.file});
        ASSERT_TRUE(p.started());
        frames(p);
        EXPECT_TRUE(shots.take(p, fs::path(c.shown).filename().string()));
        const Json state = notice_state(p);
        EXPECT_EQ(state["dialog"], nullptr) << state["dialog"].dump();
        ASSERT_TRUE(state["status"].is_string()) << state.dump();
        const std::string status = state["status"].get<std::string>();
        const std::string head = "Couldn't open " + c.shown + ": ";
        ASSERT_TRUE(status.starts_with(head)) << status;
        const std::string error = status.substr(head.size());
        EXPECT_FALSE(error.empty());
        // The reader's own words: what the same open tells a script.
        if (c.file == c.shown) {
            const Json again = p.call("file.open", {{"path", c.file}});
            ASSERT_EQ(again["ok"], false) << again.dump();
            EXPECT_EQ(again["error"], error);
        }
        {
            std::ifstream logged(p.profile() / "logs" / "quirewell.log");
            const std::string log((std::istreambuf_iterator<char>(logged)), std::istreambuf_iterator<char>());
            EXPECT_NE(log.find("WARN  [main] quirewell::apple_events: " + c.shown + ": " + error), std::string::npos)
                << log;
        }
        ASSERT_EQ(p.call("ui.text", {{"text", "typed"}})["ok"], true);
        frames(p);
        EXPECT_EQ(p.call("document.text")["result"]["text"], "typed");
    }
}

TEST(FileNoticesProgram, AWideTableIsNamedAndSavingOverItsFileAsksFirst) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_wide_");
    Shots shots("wide-table");
    const fs::path file = folder / "wide.docx";
    const std::string bytes = wide_table_package(70);
    std::ofstream(file, std::ios::binary) << bytes;
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    EXPECT_TRUE(shots.take(p, "opened"));
    Json dialog = notice_state(p)["dialog"];
    EXPECT_EQ(dialog["name"], "notice");
    EXPECT_EQ(dialog["form"]["title"], "Part of wide.docx couldn't be read");
    EXPECT_NE(dialog["form"]["message"].get<std::string>().find("Table 1 (\u201cc1\u201d) has 70 columns"),
              std::string::npos)
        << dialog.dump();
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    EXPECT_EQ(notice_state(p)["dialog"], nullptr);

    // Ctrl+S asks before writing over the file; Escape leaves it as it was.
    ASSERT_EQ(p.call("document.setText", {{"text", "edited"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"ctrl", true}})["ok"], true);
    frames(p, 3);
    EXPECT_TRUE(shots.take(p, "save-asked"));
    dialog = notice_state(p)["dialog"];
    EXPECT_EQ(dialog["name"], "saveLoss") << dialog.dump();
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p);
    EXPECT_EQ(notice_state(p)["dialog"], nullptr);
    EXPECT_EQ(file_bytes(file), bytes);

    // A script is refused unless it says so.
    const Json refused = p.call("file.save");
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("pass {\"force\": true}"), std::string::npos) << refused.dump();
    EXPECT_EQ(file_bytes(file), bytes);
    EXPECT_EQ(p.call("file.save", {{"force", true}})["ok"], true);
    EXPECT_NE(file_bytes(file), bytes);
}

// Files the readers refuse or read in part by their content, opened through the program's own
// browser: a password-protected OpenDocument file and ones past the reading budget (Markdown, a
// package, plain text) are told of in a message naming why; a wide table of a
// lightweight format is named as a package's is; a 2003 XML document under a .doc name and an
// empty file open. The same answers come back to a script through file.open.
TEST(FileNoticesProgram, ReadersRefuseOrWarnByWhatTheFileHolds) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_readsafe_");
    Shots shots("readsafe");
    fs::copy_file(notice_fixture("odt/testODTEncrypted.odt"), folder / "locked.odt");
    std::ofstream(folder / "long.md", std::ios::binary) << std::string((4u << 20) + 1, 'a') << "\n";
    fs::copy_file(notice_fixture("xml2003/test2003.xml"), folder / "old.doc");
    std::ofstream(folder / "empty.docx").close();
    std::string empty_paragraphs;
    for (int i = 0; i <= 1'000'000; ++i) empty_paragraphs += "<w:p/>";
    std::ofstream(folder / "many.docx", std::ios::binary) << package_with_body(empty_paragraphs);
    std::ofstream(folder / "many.txt", std::ios::binary) << std::string(1'000'000, '\n');
    std::string row = "|", rule = "|";
    for (int i = 1; i <= 70; ++i) row += " c" + std::to_string(i) + " |", rule += "---|";
    std::ofstream(folder / "wide.md", std::ios::binary) << row << "\n" << rule << "\n";
    struct Case {
        const char* name;
        const char* title;    // of the notice; none when the file opens quietly
        std::string message;  // of the notice
        std::string error;    // a piece of file.open's error; empty when it opens
    };
    const Case cases[] = {
        {"locked.odt", "Couldn't open locked.odt",
         "This document is protected with a password, and Velmarrow Dore can't open password-protected "
         "OpenDocument files. Remove the password in the program that made it, then open it again.",
         "ODT: the document is encrypted with a password, and password-protected OpenDocument files can't be "
         "opened"},
        {"long.md", "Couldn't open long.md",
         "This document is too large to open (a paragraph of more than 4 MiB of text).",
         "too large to open: a paragraph of more than 4 MiB of text"},
        {"many.docx", "Couldn't open many.docx", "This document is too large to open (more than 1,000,000 paragraphs).",
         "too large to open: more than 1,000,000 paragraphs"},
        {"many.txt", "Couldn't open many.txt", "This document is too large to open (more than 1,000,000 paragraphs).",
         "too large to open: more than 1,000,000 paragraphs"},
        {"wide.md", "Part of wide.md couldn't be read", "Table 1 (\u201cc1\u201d) has 70 columns", ""},
        // An XML document under a binary document's name is the binary reader's to refuse.
        {"old.doc", "Couldn't open old.doc", "This file is damaged, or it is not a document Velmarrow Dore can open.",
         "not a Dore document (compound file)"},
        {"empty.docx", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        Program p({"QUIREWELL_FILE_DIALOG=builtin"});
        ASSERT_TRUE(p.started());
        const Json dialog = open_in_browser(p, path)["dialog"];
        EXPECT_TRUE(shots.take(p, c.name));
        if (c.title) {
            ASSERT_EQ(dialog["name"], "notice") << dialog.dump();
            EXPECT_EQ(dialog["form"]["title"], c.title);
            EXPECT_NE(dialog["form"]["message"].get<std::string>().find(c.message), std::string::npos) << dialog.dump();
        } else {
            EXPECT_EQ(dialog, nullptr);
        }
        const Json opened = p.call("file.open", {{"path", path}});
        if (c.error.empty()) {
            ASSERT_EQ(opened["ok"], true) << opened.dump();
        } else {
            ASSERT_EQ(opened["ok"], false) << opened.dump();
            EXPECT_NE(opened["error"].get<std::string>().find(c.error), std::string::npos) << opened.dump();
        }
    }
    // The wide table's file is guarded against a save over it, through the script's open too.
    Program p;
    ASSERT_TRUE(p.started());
    const std::string wide = (folder / "wide.md").string();
    const Json opened = p.call("file.open", {{"path", wide}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    // The reply is the open's own: the loss is told by the save it guards against.
    std::vector<std::string> members;
    for (const auto& [key, value] : opened["result"].items()) members.push_back(key);
    EXPECT_EQ(members, (std::vector<std::string>{"encrypted", "paragraphs", "path", "words"})) << opened.dump();
    const Json refused = p.call("file.save");
    ASSERT_EQ(refused["ok"], false) << refused.dump();
    EXPECT_NE(refused["error"].get<std::string>().find("table 1 (\u201cc1\u201d) had 70 columns; only the first 63 "
                                                       "were read"),
              std::string::npos)
        << refused.dump();
}

// An OpenDocument file whose reading leaves out the comment in its header and a picture's place: the notice names each kind with how many, and Ctrl+S asks
// before saving over the file with the same list.
TEST(FileNoticesProgram, WhatAnOpenedFileLacksIsNamedAndSavingOverItAsksFirst) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_left_out_");
    Shots shots("left-out");
    const fs::path file = folder / "HeaderFooter.odt";
    fs::copy_file(notice_fixture("odt/HeaderFooter.odt"), file);
    const std::string bytes = file_bytes(file);
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    EXPECT_TRUE(shots.take(p, "opened"));
    const std::string list =
        "\u2022 1 comment\n"
        "\u2022 The position and wrapping of 1 picture";
    Json dialog = notice_state(p)["dialog"];
    ASSERT_EQ(dialog["name"], "notice") << dialog.dump();
    EXPECT_EQ(dialog["form"]["title"], "Part of HeaderFooter.odt couldn't be read");
    EXPECT_EQ(dialog["form"]["message"],
              "Not brought in from HeaderFooter.odt:\n" + list +
                  "\n\nSaving over HeaderFooter.odt would lose these for good. To keep them, save your changes "
                  "under another name (Save As).");
    // The notice is the person's: no request of a script answers it, its OK does.
    EXPECT_EQ(p.call("ui.notice", {{"answer", "ok"}})["ok"], false);
    EXPECT_EQ(notice_state(p)["dialog"]["name"], "notice");
    ASSERT_NO_FATAL_FAILURE(click_dialog_item(p, "ok"));
    EXPECT_EQ(notice_state(p)["dialog"], nullptr);

    // Ctrl+S asks first, naming the same; Cancel leaves the file as it was.
    ASSERT_EQ(p.call("document.setText", {{"text", "edited"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"ctrl", true}})["ok"], true);
    frames(p, 3);
    EXPECT_TRUE(shots.take(p, "save-asked"));
    dialog = notice_state(p)["dialog"];
    ASSERT_EQ(dialog["name"], "saveLoss") << dialog.dump();
    EXPECT_EQ(dialog["form"]["name"], "HeaderFooter.odt");
    EXPECT_EQ(dialog["form"]["message"], "Not brought in from HeaderFooter.odt:\n" + list +
                                             "\n\nThese are still in HeaderFooter.odt. Saving over it loses them "
                                             "for good.");
    EXPECT_EQ(p.call("ui.saveLoss", {{"answer", "save"}})["ok"], false) << "a script does not answer it";
    EXPECT_EQ(notice_state(p)["dialog"]["name"], "saveLoss");
    EXPECT_EQ(file_bytes(file), bytes);
    ASSERT_NO_FATAL_FAILURE(click_dialog_item(p, "cancel"));
    EXPECT_EQ(notice_state(p)["dialog"], nullptr);
    EXPECT_EQ(file_bytes(file), bytes);

    // Save Anyway writes over it; the file then holds what the document holds.
    ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"ctrl", true}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(notice_state(p)["dialog"]["name"], "saveLoss");
    ASSERT_NO_FATAL_FAILURE(click_dialog_item(p, "save"));
    EXPECT_NE(file_bytes(file), bytes);
    EXPECT_EQ(p.call("file.save")["ok"], true) << "nothing more to lose";
}

// A damaged package (a "<" written as text in its main part) opens with the text before the
// damage and a notice saying the rest was not read; Ctrl+S asks before writing the part over the
// whole, and Cancel leaves the file as it was.
TEST(FileNoticesProgram, ADamagedFileOpensWithANoticeAndIsNotSavedOverUnasked) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_damaged_");
    Shots shots("damaged");
    const fs::path file = folder / "report.docx";
    std::string body;
    for (int i = 1; i <= 12; ++i)
        body += "<w:p><w:r><w:t>" + (i == 6 ? std::string("if a<b then") : "Paragraph " + std::to_string(i)) +
                "</w:t></w:r></w:p>";
    std::ofstream(file, std::ios::binary) << package_with_body(body);
    const std::string bytes = file_bytes(file);
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    EXPECT_TRUE(shots.take(p, "opened"));
    Json dialog = notice_state(p)["dialog"];
    ASSERT_EQ(dialog["name"], "notice") << dialog.dump();
    EXPECT_EQ(dialog["form"]["title"], "Part of report.docx couldn't be read");
    EXPECT_EQ(dialog["form"]["message"],
              "Not brought in from report.docx:\n\u2022 What follows the damage in the file (the file is damaged)"
              "\n\nSaving over report.docx would lose these for good. To keep them, save your changes under another "
              "name (Save As).");
    ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
    frames(p);
    EXPECT_EQ(notice_state(p)["dialog"], nullptr);
    const std::string text = p.call("document.text")["result"]["text"].get<std::string>();
    EXPECT_EQ(text.substr(0, 24), "Paragraph 1\nParagraph 2\n") << text;
    EXPECT_EQ(text.find("Paragraph 7"), std::string::npos) << text;

    // Ctrl+S asks first; Cancel leaves the file as it was. The script's save is refused.
    ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"ctrl", true}})["ok"], true);
    frames(p, 3);
    EXPECT_TRUE(shots.take(p, "save-asked"));
    dialog = notice_state(p)["dialog"];
    ASSERT_EQ(dialog["name"], "saveLoss") << dialog.dump();
    EXPECT_EQ(dialog["form"]["message"],
              "Not brought in from report.docx:\n\u2022 What follows the damage in the file (the file is damaged)"
              "\n\nThese are still in report.docx. Saving over it loses them for good.");
    ASSERT_NO_FATAL_FAILURE(click_dialog_item(p, "cancel"));
    const Json refused = p.call("file.save");
    EXPECT_EQ(refused["ok"], false) << refused.dump();
    EXPECT_EQ(file_bytes(file), bytes);
}

}  // namespace file_notices_program_test

namespace file_notices_program_test {

// A file named on the command line by bytes that are not UTF-8 opens (under its readable name).
TEST(FileNoticesProgram, AFileNamedInRawBytesOpens) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_raw_name_");
    const fs::path file = folder / "caf\xE9 notes.txt";
    std::ofstream(file, std::ios::binary) << "Words in a file with a raw name.\n";
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    const Json opened = p.call("document.inspect");
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_NE(opened["result"].dump().find("Words in a file with a raw name."), std::string::npos)
        << "the file's text is the document's";
    EXPECT_EQ(p.call("ui.inspect")["result"]["title"], "caf\uFFFD notes");
    p.call("app.quit", {{"force", true}});
}

}  // namespace file_notices_program_test

namespace file_notices_program_test {

// A file whose text uses entities (a billion laughs declared in it, or a name it never declares)
// opens with the rest of its text and a notice that the entities' text was left out.
TEST(FileNoticesProgram, TheTextOfEntitiesLeftOutIsNamed) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_entities_");
    const fs::path file = folder / "laughs.docx";
    const std::string body = R"(<w:p><w:r><w:t>Before &lol3; after</w:t></w:r></w:p>)";
    // A package whose main part declares the laughs before its root.
    const std::string document =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE w:document [\n<!ENTITY lol \"lol\">\n"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
        body + "</w:body></w:document>";
    std::ofstream(file, std::ios::binary) << build_zip({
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
        {"word/document.xml", document},
    });
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    frames(p);
    const Json dialog = notice_state(p)["dialog"];
    ASSERT_EQ(dialog["name"], "notice") << dialog.dump();
    EXPECT_EQ(dialog["form"]["title"], "Part of laughs.docx couldn't be read");
    EXPECT_EQ(dialog["form"]["message"],
              "Not brought in from laughs.docx:\n"
              "\u2022 The text of 1 entity reference (the file's own declarations are not read)\n\n"
              "Saving over laughs.docx would lose these for good. To keep them, save your changes under another "
              "name (Save As).");
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Before  after");
}

}  // namespace file_notices_program_test

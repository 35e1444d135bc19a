// The real program under a display: a DOCX file opened and saved again keeps the markup it read
// where other programs would read the markup the program would write in its place otherwise:
// paragraph frames whose anchors the file leaves out are saved without them.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace docx_resave_program_test {

using namespace quirewell::testing;

// One part of a DOCX file, as text.
std::string part_of(const fs::path& docx, const std::string& part) {
    const auto [status, out] = quirewell::testing::run(
        "/usr/bin/python3 -c \"import sys, zipfile; "
        "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
        ".decode())\" '" +
        docx.string() + "' '" + part + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    return out;
}

TEST(DocxResaveProgram, FramesWithoutAnchorsAreSavedWithoutThem) {
    REQUIRE_DISPLAY();
    Shots shots("docx-resave-frame");
    const fs::path file = shots.dir / "frame.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "FramesWithoutAnchors.docx", file);
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    frames(p, 3);
    ASSERT_TRUE(shots.take(p, "opened"));
    ASSERT_EQ(p.call("text.insert", {{"text", "Edited. "}})["ok"], true);
    ASSERT_EQ(p.call("file.save")["ok"], true);
    const std::string xml = part_of(file, "word/document.xml");
    std::vector<std::string> frames;
    for (std::size_t at = xml.find("<w:framePr "); at != std::string::npos; at = xml.find("<w:framePr ", at + 1))
        frames.push_back(xml.substr(at, xml.find("/>", at) + 2 - at));
    ASSERT_EQ(frames.size(), 3u) << xml;
    for (std::size_t i : {0u, 1u})
        EXPECT_EQ(frames[i], R"(<w:framePr w:w="2880" w:h="2880" w:hRule="exact" w:wrap="around" w:hAnchor="page")"
                             R"( w:x="4320" w:y="7200"/>)");
    EXPECT_EQ(frames[2], R"(<w:framePr w:w="2160" w:wrap="around" w:x="5760" w:y="1440"/>)");
    EXPECT_NE(xml.find("Edited. "), std::string::npos);
    shots.keep("docx-resave-", {"opened"});
}

// A style hidden through the program is saved hidden, with the mark that brings it back into the
// style lists once text uses it.
TEST(DocxResaveProgram, AStyleHiddenHereIsSavedHidden) {
    REQUIRE_DISPLAY();
    Shots shots("docx-resave-hidden-style");
    const fs::path file = shots.dir / "hidden.docx";
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("styles.setVisibility", {{"style", "Quote"}, {"hidden", true}})["ok"], true);
    ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    const std::string xml = part_of(file, "word/styles.xml");
    const std::size_t at = xml.find("w:styleId=\"Quote\"");
    ASSERT_NE(at, std::string::npos) << xml;
    const std::string quote = xml.substr(at, xml.find("</w:style>", at) - at);
    EXPECT_NE(quote.find("<w:semiHidden/><w:unhideWhenUsed/>"), std::string::npos) << quote;
}

}  // namespace docx_resave_program_test

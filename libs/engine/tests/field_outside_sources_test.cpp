// Field instructions typed by hand that name a file, a web address or another program
// (INCLUDETEXT, INCLUDEPICTURE, DDEAUTO): insert.field takes them as they are, and neither the
// update that follows the insertion, nor a later update of all fields, nor a save and reopen
// reads what they name. The saved package carries the instruction and nothing of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "python_script.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using nlohmann::json;
namespace obj = doc::para::obj;

namespace {

// Each test gets a document with the one paragraph "Here: " and a folder of its own, which
// TearDown removes with whatever the test wrote there.
class OutsideSourceFields : public engine::testing::CommandTest {
protected:
    // This only forms the name; SetUp creates the folder. The address of the fixture object keeps
    // the names of fixtures alive at the same time in one process apart.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qw-outside-fields-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    void SetUp() override {
        std::filesystem::create_directories(dir);
        load("Here: ");
        // "Here: " is six characters long, so offset 6 is the end of the text and the fields land
        // behind it.
        caret(0, 6);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The pointers lead into the objects of paragraph 0. A command may change that paragraph, so
    // the list is fetched again after each step instead of being kept.
    std::vector<const obj::Field*> fields() const {
        std::vector<const obj::Field*> out;
        for (const auto& o : para(0).objects)
            if (const auto* f = o.as<obj::Field>()) out.push_back(f);
        return out;
    }
};

TEST_F(OutsideSourceFields, AreInsertedAsTypedAndNeverReadWhatTheyName) {
    const auto text_file = dir / "secret.txt";
    // The unnamed stream closes at the end of the statement, so the contents are on disk before
    // any command runs.
    std::ofstream(text_file) << "SECRET-CONTENTS";
    // A one-pixel PNG that a reading update would embed as media.
    const auto picture = dir / "pixel.png";
    {
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
            0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
            0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
            0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    // The order matters: the script at the end prints the first word of codes 0 and 4, which are
    // the INCLUDETEXT and the DDEAUTO entered here first and last.
    const std::vector<std::string> instrs{
        "INCLUDETEXT \"" + text_file.string() + "\" \\* MERGEFORMAT", "INCLUDEPICTURE \"" + picture.string() + "\" \\d",
        "INCLUDEPICTURE \"file://" + picture.string() + "\"",         "INCLUDETEXT \"http://127.0.0.1:9/page.txt\"",
        "DDEAUTO Excel \"" + text_file.string() + "\" R1C1",
    };
    for (const std::string& instr : instrs) run("insert.field", {{"instr", instr}});
    auto placed = fields();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(placed.size(), instrs.size());
    for (std::size_t i = 0; i < instrs.size(); ++i) {
        EXPECT_EQ(placed[i]->instr, instrs[i]) << "taken as typed";
        // The text file and the picture exist by now, so the empty results of the fields naming
        // them can't be put down to a missing file.
        EXPECT_EQ(placed[i]->result, "") << instrs[i];
    }
    EXPECT_TRUE(s.doc.media.empty()) << "no picture was fetched";

    run("references.updateFields");
    placed = fields();
    for (const auto* f : placed) EXPECT_EQ(f->result, "") << f->instr;
    EXPECT_TRUE(s.doc.media.empty());

    // Saved and read back: the instructions travel, the named file's contents nowhere.
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    // Stops here on failure, because the bytes are dereferenced in the next step.
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_TRUE(back->media.empty());
    const std::string path = (dir / "fields.docx").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // The checks above need no Python; only the look into the package with the docx module does.
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    // The script reads every member of the zip unpacked, since compressed bytes would hide the
    // word. The search is for capitals: the file name "secret.txt" rightly travels in the
    // instructions and must not match, while the contents "SECRET-CONTENTS" would.
    const std::string out = engine::testing::run_python(dir,
                                                        "import docx,sys,zipfile\n"
                                                        "d=docx.Document(sys.argv[1])\n"
                                                        "ns={'w':'http://schemas.openxmlformats.org/"
                                                        "wordprocessingml/2006/main'}\n"
                                                        "codes=[e.text.strip() for e in "
                                                        "d.element.body.iter('{%s}instrText'%ns['w'])]\n"
                                                        "print(len(codes))\n"
                                                        "print(codes[0].split()[0], codes[4].split()[0])\n"
                                                        "z=zipfile.ZipFile(sys.argv[1])\n"
                                                        "print(any(b'SECRET' in z.read(n) for n in z.namelist()))\n",
                                                        path);
    // Five codes for five fields: an instruction split over several instrText elements would raise
    // the count.
    EXPECT_EQ(out, "5\nINCLUDETEXT DDEAUTO\nFalse\n");
}

}  // namespace

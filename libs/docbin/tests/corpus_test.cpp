// The reader on real documents other programs wrote, checked against peers: antiword's text,
// olefile's streams and msoffcrypto-tool's decryption.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cfb/cfb.hpp"
#include "docbin/tests/docbin_fixture.hpp"
#include "testing/tools.hpp"

namespace {

using namespace qw_docbin_test;
namespace testing = quirewell::testing;

// Compares antiword's text of a document with ours, word by word, and prints every
// difference that is not one of those we accept:
// - antiword writes list labels (bullets, "1.", "a)", "ii.", "1-") before numbered paragraphs;
//   we keep them as the paragraphs' list membership, so they are not in our text;
// - antiword writes "[pic]" for a picture; we hold an image object;
// - antiword writes note marks ("[1]", "[i]") after the reference and appends the notes after
//   a line of dashes; we hold note references and the notes as parts.
const char* kPeerDiff = R"PY(
import re, subprocess, sys, difflib
doc, ours = sys.argv[1], open(sys.argv[2], encoding='utf-8').read()
peer = subprocess.run(['antiword', '-w', '0', doc], capture_output=True, text=True).stdout
peer = peer.split('\n-----------------------\n')[0].replace('|', ' ')
a, o = peer.split(), ours.split()
label = re.compile(r'^([0-9]+|[A-Za-z]|[ivxlcdmIVXLCDM]+)[.)\-]$|^\W$|^\[pic\]$|^\[[0-9ivx]+\]$')
mark = re.compile(r'\[[0-9ivx]+\]$')
for tag, i1, i2, j1, j2 in difflib.SequenceMatcher(None, a, o, autojunk=False).get_opcodes():
    if tag == 'equal': continue
    if tag == 'delete' and all(label.match(w) for w in a[i1:i2]): continue
    if tag == 'replace' and i2 - i1 == j2 - j1 and all(mark.sub('', x) == y for x, y in zip(a[i1:i2], o[j1:j2])): continue
    print(tag, a[i1:i2][:20], '->', o[j1:j2][:20])
)PY";

TEST(DocbinCorpus, BodyTextEqualsAntiwords) {
    QW_NEED_TOOL(testing::have_program("antiword"), "antiword");
    const std::string script = testing::temp_file(kPeerDiff, ".py");
    for (const char* name :
         {"Lists.doc", "table-merges.doc", "test-fields.doc", "PageSpecificHeadFoot.doc", "equation.doc",
          "rc4cryptoapi_password_plain.doc", "test_numbered_list.doc", "WithArtShapes.doc", "MarkAuthorsTable.doc",
          "doc_with_embedded.doc"}) {
        SCOPED_TRACE(name);
        const auto d = read_doc(name);
        const std::string ours = testing::temp_file(blocks_text(d.body), ".txt");
        auto [status, out] = testing::run("/usr/bin/python3 '" + script + "' '" + fixture_path(name) + "' '" + ours + "'");
        std::filesystem::remove(ours);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, "");
    }
    std::filesystem::remove(script);
}

// The streams the reader reads are those olefile reads.
TEST(DocbinCorpus, StreamsEqualOlefiles) {
    QW_NEED_TOOL(testing::python_has("olefile"), "python3-olefile");
    const char* dump = R"PY(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for name in ('WordDocument', '0Table', '1Table', 'Data'):
    print(name, ole.openstream(name).read().hex() if ole.exists(name) else '-')
)PY";
    const std::string script = testing::temp_file(dump, ".py");
    for (const char* name : {"MarkAuthorsTable.doc", "Lists.doc", "doc_with_embedded.doc"}) {
        SCOPED_TRACE(name);
        auto bytes = fixture(name);
        auto file = quirewell::cfb::File::open(bytes);
        ASSERT_TRUE(file);
        std::string ours;
        for (const char* s : {"WordDocument", "0Table", "1Table", "Data"}) {
            ours += std::string(s) + " ";
            auto got = quirewell::docbin::stream(*file, s);
            if (!got) {
                ours += "-\n";
                continue;
            }
            static constexpr char hex[] = "0123456789abcdef";
            for (auto b : *got) ours += {hex[b >> 4], hex[b & 15]};
            ours += "\n";
        }
        auto [status, out] = testing::run("/usr/bin/python3 '" + script + "' '" + fixture_path(name) + "'");
        ASSERT_EQ(status, 0) << out;
        EXPECT_TRUE(out == ours) << "streams differ";
    }
    std::filesystem::remove(script);
}

// The RC4 CryptoAPI document reads, with its password, to the model of its plain twin and of
// what msoffcrypto-tool decrypts it to.
TEST(DocbinCorpus, DecryptedDocumentsEqualTheirPlainForms) {
    const auto plain = read_doc("rc4cryptoapi_password_plain.doc");
    const auto decrypted = read_doc("rc4cryptoapi_password.doc", "Password1234_");
    EXPECT_TRUE(decrypted == plain);
    EXPECT_EQ(blocks_text(decrypted.body), "lorem ipsum\n");
    EXPECT_EQ(blocks_text(read_doc("password_tika_binaryrc4.doc", "tika").body),
              "This is an encrypted Word 2007 File.\n");
    if (!testing::tool_present(testing::python_has("msoffcrypto"), "python3-msoffcrypto-tool")) return;
    testing::TempFolder dir;
    const auto out = (dir / "peer.doc").string();
    auto [status, text] = testing::run("/usr/bin/python3 -m msoffcrypto -p Password1234_ '" +
                                       fixture_path("rc4cryptoapi_password.doc") + "' '" + out + "'");
    ASSERT_EQ(status, 0) << text;
    const std::string peer = testing::file_bytes(out);
    auto d = quirewell::docbin::read_with_password(
        std::span(reinterpret_cast<const std::uint8_t*>(peer.data()), peer.size()), std::nullopt);
    ASSERT_TRUE(d) << d.error().message();
    EXPECT_TRUE(*d == decrypted);
}

}  // namespace

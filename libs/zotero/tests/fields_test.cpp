// The reference manager's fields found in a document, and its preferences kept in custom
// document properties.
#include <gtest/gtest.h>

#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "zotero/fields.hpp"

namespace quirewell::zotero::fields {
namespace {

namespace obj = doc::para::obj;

// zotero_code answers what follows the manager's prefix, and no value for a code of anyone else.
// Outer blanks are trimmed and the prefix is matched in either case, while the rest keeps its
// spelling.
TEST(ZoteroFields, CodesOfTheManager) {
    struct Case {
        std::string_view code;
        // An empty text and no value differ here: a bare "ADDIN ZOTERO_" belongs to the manager
        // with nothing after the prefix, but a second space before ZOTERO_ already makes the code
        // foreign.
        std::optional<std::string_view> want;
    } cases[] = {
        {"  addin zotero_ITEM CSL_CITATION {}  ", "ITEM CSL_CITATION {}"},
        {"ADDIN ZOTERO_", ""},
        {"ADDIN ZOTERO_BIBL {} CSL_BIBLIOGRAPHY", "BIBL {} CSL_BIBLIOGRAPHY"},
        {"ADDIN  ZOTERO_ITEM", std::nullopt},
        {"ADDIN ZOTERO ITEM", std::nullopt},
        {"ADDIN EN.CITE", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(zotero_code(c.code), c.want) << c.code;
    // The way back trims the blanks and the line end before the prefix is put in front.
    EXPECT_EQ(stored_code("  ITEM x \n"), "ADDIN ZOTERO_ITEM x");
}

// Appends a field with the code and result to the paragraph.
void add_field(doc::para::Paragraph& p, std::string code, std::string_view result) {
    (void)p.insert_object(p.text.size(), obj::FieldStart{std::move(code), false}, {});
    (void)p.insert_text(p.text.size(), result, {});
    (void)p.insert_object(p.text.size(), obj::FieldEnd{}, {});
}

// Builds a note of one paragraph with a field for each code and puts its reference at the end of
// body. The part is added first because the reference carries its id. That id is returned, not the
// number a reader sees.
std::uint32_t add_note(doc::Document& d, doc::para::Paragraph& body, doc::PartKind kind, std::vector<std::string> codes,
                       std::string custom = "") {
    doc::para::Paragraph np;
    for (auto& c : codes) add_field(np, "ADDIN ZOTERO_" + c, c);
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(std::move(np)));
    const auto id = d.add_part(kind, std::move(blocks));
    (void)body.insert_object(
        body.text.size(),
        obj::NoteRef{kind == doc::PartKind::footnote ? doc::para::NoteKind::footnote : doc::para::NoteKind::endnote, id,
                     std::move(custom)},
        {});
    return id;
}

std::vector<std::pair<std::string, std::uint32_t>> codes_and_notes(const doc::Document& d) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    // The listed code is without the "ADDIN ZOTERO_" that add_field was given.
    for (const auto& f : list(d)) out.emplace_back(f.code, f.note);
    return out;
}

TEST(ZoteroFields, NotesAppearWhereTheirReferenceStands) {
    doc::Document d;
    doc::para::Paragraph body;
    add_field(body, "ADDIN ZOTERO_A", "a");
    add_note(d, body, doc::PartKind::footnote, {"B", "C"});
    add_field(body, "ADDIN ZOTERO_D", "d");
    add_field(body, "PAGE", "1");
    add_note(d, body, doc::PartKind::endnote, {"E"});
    add_note(d, body, doc::PartKind::footnote, {"F"}, "*");
    add_note(d, body, doc::PartKind::footnote, {"G"});
    // The paragraph is moved in only now, after the last note has put its reference into it. The
    // fresh Blocks make it the only block.
    d.body = doc::Blocks();
    d.body.push_back(doc::para_block(std::move(body)));
    using V = std::vector<std::pair<std::string, std::uint32_t>>;
    // Body fields have note 0 and PAGE is left out. Footnotes and endnotes count separately, so E
    // is endnote 1. The footnote marked "*" does not advance the count: F still reports 1, and G
    // is 2.
    EXPECT_EQ(codes_and_notes(d), (V{{"A", 0}, {"B", 1}, {"C", 1}, {"D", 0}, {"E", 1}, {"F", 1}, {"G", 2}}));
}

TEST(ZoteroFields, InsideTest) {
    // The range leaves out its start and takes in its end: 3 is outside, content_start() and 12
    // are inside, after() is outside again.
    ZField f{doc::Pos::body(0, 3), doc::Pos::body(0, 12), "x", 0};
    EXPECT_FALSE(f.contains(doc::Pos::body(0, 3)));
    EXPECT_TRUE(f.contains(f.content_start()));
    EXPECT_TRUE(f.contains(doc::Pos::body(0, 12)));
    EXPECT_FALSE(f.contains(f.after()));
    // Offset 6 lies between 3 and 12, but in another story, so comparing offsets alone would give
    // the wrong answer.
    EXPECT_FALSE(f.contains(doc::Pos{doc::StoryRef::Part(1), doc::Path::top(0), 6}));
}

TEST(ZoteroPrefs, ChunksOf255Characters) {
    doc::Document d;
    d.set_custom_prop("Other", "keep");
    d.set_custom_prop("zotero_pref_007", "stray");
    d.set_custom_prop("ZOTERO_PREF_x", "not a chunk");
    // The two-byte character is the 255th, so a cut after 255 bytes would split it; counted in
    // characters, it ends the first chunk whole.
    std::string text = std::string(254, 'a') + "\xC3\xA9" + "b";  // 256 characters, 257 bytes
    set_prefs(d, text);
    // Two kept properties and two chunks. The stray went although it is in lower case and numbered
    // 007; ZOTERO_PREF_x stays because its ending is no number.
    ASSERT_EQ(d.customProps.size(), 4u);
    EXPECT_EQ(d.customProps[0].name, "Other");
    EXPECT_EQ(d.customProps[1].name, "ZOTERO_PREF_x");
    EXPECT_EQ(d.customProps[2].name, "ZOTERO_PREF_1");
    EXPECT_EQ(d.customProps[2].value, std::string(254, 'a') + "\xC3\xA9");
    EXPECT_EQ(d.customProps[3].value, "b");
    EXPECT_EQ(get_prefs(d), text);

    // An empty text removes the old chunks and writes none, not even an empty one.
    set_prefs(d, "");
    EXPECT_EQ(d.customProps.size(), 2u);
    EXPECT_EQ(get_prefs(d), "");
}

TEST(ZoteroPrefs, FieldTypeWordingAndGaps) {
    doc::Document d;
    set_prefs(d, R"(<pref name="fieldType" value="ReferenceMark"/>)");
    // The wording is changed in what is stored and changed back on reading, so the caller gets
    // what it set.
    EXPECT_EQ(d.customProps[0].value, R"(<pref name="fieldType" value="Field"/>)");
    EXPECT_EQ(get_prefs(d), R"(<pref name="fieldType" value="ReferenceMark"/>)");

    doc::Document gap;
    gap.set_custom_prop("ZOTERO_PREF_1", "one");
    gap.set_custom_prop("ZOTERO_PREF_3", "three");
    // Reading stops at the first missing number: without chunk 2, chunk 3 is not joined on.
    EXPECT_EQ(get_prefs(gap), "one");
    // A plus sign is accepted in the number. A minus sign, no digits, or a number too large for 64
    // bits gives no index.
    EXPECT_EQ(pref_index("ZOTERO_PREF_+5"), 5u);
    EXPECT_EQ(pref_index("ZOTERO_PREF_-5"), std::nullopt);
    EXPECT_EQ(pref_index("ZOTERO_PREF_"), std::nullopt);
    EXPECT_EQ(pref_index("ZOTERO_PREF_99999999999999999999"), std::nullopt);
}

}  // namespace
}  // namespace quirewell::zotero::fields

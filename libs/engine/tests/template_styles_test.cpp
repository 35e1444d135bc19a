// Styles copied from another document or template: the styles they depend on, names that clash,
// list definitions, the template update and the organizer's listing, and renaming a style.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "engine/io/save.hpp"
#include "engine/services.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace quirewell::engine {
namespace {

using doc::styles::Style;
using doc::styles::StyleKind;
using nlohmann::json;
namespace fs = std::filesystem;

// Saves a small source document to disk, gives the session a target document with a chosen style
// sheet, runs a style command and checks both the JSON report and the styles left behind. The
// source reaches the commands as a file path, so the copying tests go through saving and loading
// as well. Reports name styles by display name, while lookups and the references between styles
// use ids; many cases turn on the two differing. Each test sets its target before running a
// command, since that replaces the session's whole document.
Style style(std::string id, std::string name, StyleKind kind = StyleKind::paragraph) {
    Style st;
    st.id = std::move(id);
    st.name = std::move(name);
    st.kind = kind;
    return st;
}

// Starts from an empty sheet, so the document holds exactly the given styles in the given order.
// Checks such as ids_of() and the listing of added styles depend on no default styles being mixed
// in.
doc::Document with_styles(std::vector<Style> styles) {
    doc::Document d;
    d.styles = doc::styles::StyleSheet::empty();
    for (auto& st : styles) d.styles.styles.push_back(std::move(st));
    return d;
}

std::vector<std::string> ids_of(const doc::Document& d) {
    std::vector<std::string> out;
    for (const Style& st : d.styles.styles) out.push_back(st.id);
    return out;
}

class TemplateStyles : public testing::CommandTest {
protected:
    // GoogleTest builds a new fixture for each test, so each test gets its own folder and source
    // files don't carry over between tests.
    quirewell::testing::TempFolder folder{"qw_styles_"};

    // The source saved in the document's own form, which keeps its styles exactly.
    std::string source(const doc::Document& d, const char* name = "source.json") {
        // The default name is the same on each call, so a second source() in one test replaces the
        // first file. The linked-partner loop relies on that.
        const fs::path path = folder.path() / name;
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which doesn't compile
        // in a function returning a string.
        EXPECT_TRUE(io::save_path_with(path, d, std::nullopt, SaveOptions{}));
        return path.string();
    }
    // The new document starts with `dirty` false, which lets later checks tell whether a command
    // changed anything.
    void target(std::vector<Style> styles) { s.set_document(with_styles(std::move(styles))); }
    // Looks up by id, not by name. Call it afresh after target() or a command instead of keeping
    // the pointer, because target() replaces the document it leads into.
    const Style* got(std::string_view id) const { return s.doc.styles.get(id); }
    // `styles` may be one name as a plain string or an array of names; both forms go through here.
    json copy(const std::string& path, json styles) {
        return run("styles.copyFrom", {{"path", path}, {"styles", styles}});
    }
};

TEST_F(TemplateStyles, BasesAreCopiedUnlessTheDocumentHasThemByName) {
    Style heading = style("Heading1", "Heading 1");
    heading.basedOn = "Normal";
    heading.next = "Normal";
    heading.chr.bold = true;
    const std::string path = source(with_styles({style("Normal", "Normal"), heading}));

    // By name, in any letter case: the document's own "normal" becomes the base.
    target({style("Body", "normal")});
    // The heading's base is id `Normal` in the source. That style's name matches the target's
    // `normal`, whose id is `Body`, so both references become `Body` and no second Normal is
    // added.
    EXPECT_EQ(copy(path, "heading 1"),
              (json{{"added", {"Heading 1"}}, {"replaced", json::array()}, {"skipped", json::array()}}));
    EXPECT_EQ(ids_of(s.doc), (std::vector<std::string>{"Body", "Heading1"}));
    EXPECT_EQ(got("Heading1")->basedOn, "Body");
    EXPECT_EQ(got("Heading1")->next, "Body");
    EXPECT_EQ(got("Heading1")->chr.bold, true);
    EXPECT_TRUE(s.dirty);

    // By id, into a document without it: the base comes too, in source order.
    target({});
    // Only the heading is asked for, yet its base is reported under `added` too. The request gives
    // an id and the report answers with names.
    EXPECT_EQ(copy(path, json::array({"Heading1"}))["added"], json::array({"Normal", "Heading 1"}));
    EXPECT_EQ(got("Heading1")->basedOn, "Normal");
}

TEST_F(TemplateStyles, ClashesOfKindIdAndBuiltInFlag) {
    Style quote = style("Quote", "Quote");
    quote.chr.italic = true;
    Style self = style("X", "Alpha");
    self.basedOn = "Y";
    // `Alpha` and `alpha` are two source styles whose names differ only in case, and X is based on
    // Y. Both match the target's T by name, which sets up the self-reference checked at the end.
    const std::string path = source(
        with_styles({style("Emphasis", "Emphasis"), style("Title", "Report Title"), quote, style("Y", "alpha"), self}));
    Style builtin_quote = style("Quote", "quote");
    builtin_quote.builtin = true;
    Style emphasis = style("Emphasis", "Emphasis", StyleKind::character);
    emphasis.chr.bold = true;
    // Both ids that Report Title could take are in use here: its own, `Title`, and `ReportTitle`,
    // which belongs to a style named Taken. The copy therefore ends up as `ReportTitle1`.
    target({emphasis, style("Title", "Title"), style("ReportTitle", "Taken"), builtin_quote, style("T", "Alpha")});

    const json r = copy(path, json::array({"Emphasis", "Report Title", "Quote", "X"}));
    // The match is by name, then kind decides: Emphasis is a paragraph style in the source and a
    // character style here, so it is skipped, not replaced. Replaced styles are listed in the
    // source's spelling, `Quote` and not `quote`.
    EXPECT_EQ(r, (json{{"added", {"Report Title"}}, {"replaced", {"Quote", "Alpha"}}, {"skipped", {"Emphasis"}}}));
    EXPECT_EQ(*got("Emphasis"), emphasis) << "a style of another kind is left alone";
    EXPECT_EQ(got("ReportTitle1")->name, "Report Title") << "a taken id gets a fresh one";
    EXPECT_EQ(got("Title")->name, "Title");
    EXPECT_TRUE(got("Quote")->builtin) << "replacing a built-in style keeps it built in";
    // The name takes the source's spelling although the built-in flag comes from the target.
    EXPECT_EQ(got("Quote")->name, "Quote");
    EXPECT_EQ(got("Quote")->chr.italic, true);
    EXPECT_EQ(got("T")->name, "Alpha");
    // X replaces T and keeps the id T. Its base Y also maps to T by name, so the rewritten base
    // would be T itself and is cleared.
    EXPECT_FALSE(got("T")->basedOn) << "a style is never based on itself";
}

TEST_F(TemplateStyles, LinkedPartnersComeOnlyWhenTheyLinkBack) {
    for (bool back : {true, false}) {
        Style para = style("P", "Para");
        para.linked = "C";
        Style chr = style("C", "Para Char", StyleKind::character);
        // Without this line the character style doesn't point back at P, and it must then stay
        // behind.
        if (back) chr.linked = "P";
        const std::string path = source(with_styles({para, chr}));
        target({});
        EXPECT_EQ(copy(path, "P")["added"], back ? json::array({"Para", "Para Char"}) : json::array({"Para"}));
        // When the partner isn't copied the link is cleared, so P doesn't name a style the target
        // lacks.
        EXPECT_EQ(got("P")->linked, back ? std::optional<std::string>("C") : std::nullopt);
        if (back) {
            EXPECT_EQ(got("C")->linked, "P");
        }
    }
}

TEST_F(TemplateStyles, ListsTravelWithTheirStyles) {
    doc::Document src = with_styles({});
    doc::numbering::AbstractNum def;
    def.id = 9;
    def.name = "outline";
    def.nsid = "ABCD";
    def.levels.resize(2);
    def.levels[0].style = "L1";
    // No style with this id exists in the source or the target, so this level's link has nothing
    // to point to after the copy.
    def.levels[1].style = "Elsewhere";
    src.numbering.abstracts = {def};
    // List 5 uses definition 9. The copy renumbers both, to 1 and 0, so a reference kept from the
    // source would point at the wrong list or at none.
    src.numbering.nums = {doc::numbering::Num{5, 9, {{0, 3}}, {}}};
    std::vector<Style> styles;
    // L1 and L2 share list 5, None has number 0, and Lost refers to list 77, which the source
    // doesn't define.
    for (auto [id, num] :
         std::vector<std::pair<const char*, std::uint32_t>>{{"L1", 5}, {"L2", 5}, {"None", 0}, {"Lost", 77}}) {
        Style st = style(id, id);
        st.para.numbering = doc::props::NumRef{num, 1};
        styles.push_back(st);
    }
    for (auto& st : styles) src.styles.styles.push_back(st);
    const std::string path = source(src);

    target({});
    copy(path, json::array({"L1", "L2", "None", "Lost"}));
    // Two styles use the list, but it is copied once: one definition and one list, which both
    // styles then share.
    ASSERT_EQ(s.doc.numbering.abstracts.size(), 1u);
    ASSERT_EQ(s.doc.numbering.nums.size(), 1u);
    const auto& copied = s.doc.numbering.abstracts[0];
    EXPECT_EQ(copied.id, 0u);
    EXPECT_EQ(copied.name, "outline");
    // The definition's name travels with it, but its `nsid` does not.
    EXPECT_FALSE(copied.nsid);
    EXPECT_EQ(copied.levels[0].style, "L1");
    EXPECT_FALSE(copied.levels[1].style) << "a level's style the document lacks is dropped";
    EXPECT_EQ(s.doc.numbering.nums[0], (doc::numbering::Num{1, 0, {{0, 3}}, {}}));
    EXPECT_EQ(got("L1")->para.numbering, (doc::props::NumRef{1, 1}));
    EXPECT_EQ(got("L2")->para.numbering, (doc::props::NumRef{1, 1}));
    // Number 0 is kept as it is and looks up no list. It differs from 77 below, whose reference is
    // removed because no list stands behind it.
    EXPECT_EQ(got("None")->para.numbering, (doc::props::NumRef{0, 1}));
    EXPECT_FALSE(got("Lost")->para.numbering);
}

// From a document another program wrote: a style comes with its base, its linked partner that
// links back, and that partner's base, and keeps those references.
TEST_F(TemplateStyles, CopiesFromARealDocument) {
    const std::string path = std::string(quirewell::testing::testdata_dir()) + "/docx/Headers.docx";
    target({});
    // One requested style brings three more: Title leads to its base Normal and its partner Title
    // Char, and that partner leads to its base Default Paragraph Font.
    EXPECT_EQ(copy(path, "title"), (json{{"added", {"Normal", "Default Paragraph Font", "Title", "Title Char"}},
                                         {"replaced", json::array()},
                                         {"skipped", json::array()}}));
    EXPECT_EQ(got("Title")->basedOn, "Normal");
    EXPECT_EQ(got("Title")->next, "Normal");
    EXPECT_EQ(got("Title")->linked, "TitleChar");
    EXPECT_EQ(got("TitleChar")->linked, "Title");
    EXPECT_EQ(got("TitleChar")->basedOn, "DefaultParagraphFont");
    EXPECT_EQ(got("TitleChar")->kind, StyleKind::character);
}

TEST_F(TemplateStyles, CopyFromArgumentsAndErrors) {
    const std::string path = source(with_styles({style("A", "Alpha")}));
    target({});
    EXPECT_EQ(fails("styles.copyFrom", {{"styles", "A"}}), "bad parameters: `path` (string) is required");
    EXPECT_EQ(fails("styles.copyFrom", {{"path", path}}), "bad parameters: `styles` (list of style names) is required");
    EXPECT_EQ(fails("styles.copyFrom", {{"path", path}, {"styles", 4}}),
              "bad parameters: `styles` (list of style names) is required");
    // Entries that aren't strings are passed over, so a list of only a number and a null counts as
    // empty.
    EXPECT_EQ(fails("styles.copyFrom", {{"path", path}, {"styles", json::array({1, nullptr})}}),
              "bad parameters: `styles` is empty");
    // One unknown name refuses the whole request: `A` exists but isn't copied either, as the check
    // for an empty sheet below confirms.
    EXPECT_EQ(fails("styles.copyFrom", {{"path", path}, {"styles", json::array({"A", "nope"})}}),
              "bad parameters: `" + path + "` has no style `nope`");
    EXPECT_EQ(fails("styles.copyFrom", {{"path", "C:/Templates/A.dotx"}, {"styles", "A"}}),
              "C:/Templates/A.dotx: No such file or directory (os error 2)");
    EXPECT_TRUE(s.doc.styles.styles.empty());
    // Only the first 10000 names are taken: the unknown one after them is never looked up.
    json many = json::array();
    for (int i = 0; i < 10000; ++i) many.push_back("alpha");
    many.push_back("nope");
    // The 10000 repeats of one name give a single added style, not duplicates.
    EXPECT_EQ(copy(path, many)["added"], json::array({"Alpha"}));
}

TEST_F(TemplateStyles, UpdateFromTheAttachedTemplate) {
    doc::Document tpl = with_styles({style("A", "Alpha"), style("B", "Beta")});
    // The update takes over the template's default character properties as well as its styles,
    // checked below by this size.
    tpl.styles.defaultChr.size = 13;
    const std::string path = source(tpl, "report.json");
    target({style("B", "beta"), style("C", "Gamma")});
    EXPECT_EQ(fails("tools.updateStyles"), "bad parameters: no template is attached; give `path`");
    s.doc.settings.attachedTemplate = "C:/Templates/report.dotx";
    EXPECT_EQ(fails("tools.updateStyles"), "C:/Templates/report.dotx: No such file or directory (os error 2)");

    s.doc.settings.attachedTemplate = "file://" + path;
    // Gamma exists only in the document, so the update leaves it alone and doesn't report it.
    EXPECT_EQ(run("tools.updateStyles"),
              (json{{"added", {"Alpha"}}, {"replaced", {"Beta"}}, {"skipped", json::array()}}));
    EXPECT_EQ(s.doc.styles.defaultChr.size, 13);
    // A replaced style keeps its place, and new ones go to the end: Alpha comes first in the
    // template but last here.
    EXPECT_EQ(ids_of(s.doc), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(got("B")->name, "Beta");

    // A path given is used once; the attached template stays.
    target({});
    s.doc.settings.attachedTemplate = "/elsewhere.dotx";
    EXPECT_EQ(run("tools.updateStyles", {{"path", path}})["added"], json::array({"Alpha", "Beta"}));
    EXPECT_EQ(s.doc.settings.attachedTemplate, "/elsewhere.dotx");

    // Attaching with "update" brings the styles in; a failed update takes the attachment back.
    target({});
    EXPECT_EQ(run("tools.attachTemplate", {{"path", path}, {"update", true}})["updated"]["added"],
              json::array({"Alpha", "Beta"}));
    EXPECT_EQ(s.doc.settings.attachedTemplate, path);
    target({});
    EXPECT_EQ(fails("tools.attachTemplate", {{"path", "/missing/t.dotx"}, {"update", true}}).empty(), false);
    EXPECT_FALSE(s.doc.settings.attachedTemplate);
}

TEST_F(TemplateStyles, OrganizerListsBothSides) {
    Style gamma = style("g", "gamma", StyleKind::character);
    gamma.builtin = true;
    // Given out of order on purpose: the listing sorts by name ignoring case, so `alpha` precedes
    // `Beta`. A plain byte order would put the capital first.
    target({gamma, style("b", "Beta"), style("a", "alpha", StyleKind::table)});
    const json document = json::array({
        {{"id", "a"}, {"name", "alpha"}, {"type", "table"}, {"builtIn", false}},
        {{"id", "b"}, {"name", "Beta"}, {"type", "paragraph"}, {"builtIn", false}},
        {{"id", "g"}, {"name", "gamma"}, {"type", "character"}, {"builtIn", true}},
    });
    EXPECT_EQ(run("styles.organizer"), (json{{"document", document}}));
    const std::string path = source(with_styles({style("Z", "Zed", StyleKind::numbering)}));
    // The leading spaces are ignored when opening the file, but the answer repeats the path as it
    // was given.
    const json r = run("styles.organizer", {{"path", "  " + path}});
    EXPECT_EQ(r["file"],
              (json{{"path", "  " + path},
                    {"styles", {{{"id", "Z"}, {"name", "Zed"}, {"type", "numbering"}, {"builtIn", false}}}}}));
    EXPECT_FALSE(s.dirty);
}

TEST_F(TemplateStyles, Renaming) {
    Style builtin = style("Normal", "Normal");
    builtin.builtin = true;
    target({builtin, style("Mine", "My Style"), style("Other", "Other")});
    struct Case {
        json args;
        std::string error;
    };
    // The new name is trimmed before its length is checked, so three spaces count as none. The
    // style to rename isn't trimmed, so ` Mine` finds nothing.
    const std::vector<Case> cases = {
        {{{"name", "x"}}, "bad parameters: `style` (string) is required"},
        {{{"style", "Mine"}}, "bad parameters: `name` (string) is required"},
        {{{"style", "Mine"}, {"name", "   "}}, "bad parameters: a style name has 1 to 253 characters"},
        {{{"style", "Mine"}, {"name", std::string(254, 'n')}}, "bad parameters: a style name has 1 to 253 characters"},
        {{{"style", " Mine"}, {"name", "x"}}, "bad parameters: no style ` Mine`"},
        {{{"style", "normal"}, {"name", "Plain"}}, "`Normal` is a built-in style and can't be renamed"},
        {{{"style", "Mine"}, {"name", "OTHER"}}, "a style named `OTHER` already exists"},
    };
    for (const Case& c : cases) EXPECT_EQ(fails("styles.rename", c.args), c.error) << c.args.dump();
    EXPECT_FALSE(s.dirty);
    // A style doesn't clash with itself, so changing only the letter case is allowed. The id stays
    // `Mine`, which keeps references to it valid.
    EXPECT_EQ(run("styles.rename", {{"style", "my style"}, {"name", " MY STYLE "}}),
              (json{{"id", "Mine"}, {"name", "MY STYLE"}}));
    EXPECT_TRUE(s.dirty);
    std::string name;
    // This letter takes two bytes in UTF-8, so the name is 506 bytes long yet accepted: the limit
    // of 253 counts characters, not bytes.
    for (int i = 0; i < 253; ++i) name += "\u00E9";
    EXPECT_EQ(run("styles.rename", {{"style", "Mine"}, {"name", name}})["name"], name);
    EXPECT_EQ(got("Mine")->name, name);
}

}  // namespace
}  // namespace quirewell::engine

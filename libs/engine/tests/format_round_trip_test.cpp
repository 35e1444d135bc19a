// Formatting made by commands survives a DOCX save and reopen: each command family runs on a
// small document, the document goes through the DOCX writer and reader, and the effective
// paragraph and character properties of every character are compared. One saved file is also
// opened with python-docx, an independent reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "doc/drawing/shape_look.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/styles/resolve.hpp"
#include "docjson/value.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/session.hpp"
#include "testing/tools.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;

namespace {

// An args written as {} in the table below is a null json value, not an empty object, so the test
// loop turns it into an object before it runs the command.
struct Step {
    std::string id;
    json args;
    // The selection before the step: (block, offset) of anchor and focus.
    std::array<uint32_t, 4> sel;
};

// Commands run one after another on a single document made from text, where a newline starts a new
// block. A step works on what the earlier steps left, so the order of the steps is part of the
// test.
struct Family {
    const char* name;
    const char* text;
    std::vector<Step> steps;
};

// Failures are reported with EXPECT because gtest's ASSERT macros return without a value and do
// not compile in a function that returns one. After a failure the caller gets an empty document
// and carries on with its comparison.
doc::Document saved_and_read(const doc::Document& d) {
    auto bytes = docx::write::write_as(d, docx::Flavor::Document);
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
    if (!bytes) return {};
    auto back = docx::read::read(*bytes);
    EXPECT_TRUE(back) << (back ? "" : back.error().message());
    return back ? std::move(*back) : doc::Document{};
}

// One line per paragraph: its resolved properties (list ids replaced by their order of first
// appearance and the list level's format and text) and the resolved properties of each
// character that differs from the one before it.
std::vector<json> effective(const doc::Document& d) {
    std::vector<json> out;
    // Maps a list's id to the order in which the list was first met. It lives outside the lambda,
    // so the body and the text boxes share one count.
    std::map<uint32_t, std::size_t> lists;
    auto story_lines = [&](doc::StoryRef story) {
        for (const auto& path : d.para_paths(story)) {
            const auto* p = d.para(story, path);
            // Resolved values are compared, so a setting may move between a style and the
            // paragraph itself on its way through the file. What must stay the same is the effect.
            auto rp = d.styles.resolve_para_in(p->props);
            json line;
            line["text"] = p->text;
            // A num of 0 counts as no list, so such a paragraph gives the same line as one without
            // numbering.
            if (rp.numbering && rp.numbering->num != 0) {
                auto lvl = d.numbering.level(rp.numbering->num, rp.numbering->level);
                // emplace leaves an existing entry alone, so lists met with the ids 7, 3, 7 are
                // written as 0, 1, 0. The ids themselves may change in the file, but which
                // paragraphs share a list, the thing that restart and continue decide, still
                // shows.
                json list{{"list", lists.emplace(rp.numbering->num, lists.size()).first->second},
                          {"level", rp.numbering->level}};
                // A level that the numbering does not have leaves the label out, so losing the
                // level's definition on one side shows up as a difference.
                if (lvl) list["label"] = lvl->text;
                line["list"] = list;
            }
            // The raw list id has to go before the properties are turned into JSON, or it would
            // enter the comparison after all. The "list" entry stands for it.
            rp.numbering.reset();
            line["para"] = docjson::to_value(rp);
            std::string style = p->props->style.value_or("Normal");
            const auto* st = d.styles.find(style);
            // The style's name is compared rather than its id. If the document has no such style,
            // the id takes the name's place.
            line["styleName"] = st ? st->name : style;
            json chars = json::array();
            json last;
            for (std::size_t off = 0; off < p->text.size(); ++off) {
                // Offsets count UTF-8 bytes, so the ones inside a character are skipped: in
                // "straße" the ß takes bytes 4 and 5, and the loop looks at 4 and passes over 5.
                if (!p->is_boundary(off)) continue;
                const auto& own = p->props_at(off + 1);
                // The paragraph's style goes into the lookup, so a character's entry includes what
                // it inherits and not just the formatting set on it directly.
                json rc = docjson::to_value(d.styles.resolve_char_in(p->props->style, nullptr, own));
                // A solid text fill is the colour the text shows, its own automatic colour aside:
                // the file carries it as the run's colour too (as Word writes it), and it comes
                // back as that colour.
                if (const json* fx = rc.contains("textEffects") ? &rc["textEffects"] : nullptr;
                    fx && fx->contains("fill") && (*fx)["fill"].value("type", "") == "solid" && rc["color"] == "Auto")
                    rc["color"] = json{{"Rgb", (*fx)["fill"]["color"]}};
                // An entry is written where the properties change, so how the text is cut into
                // runs does not matter. With "abcd" and just "cd" bold there are two entries, at 0
                // and at 2. As last starts out null, the first character gets an entry too.
                if (rc != last) chars.push_back(json{{"at", off}, {"props", rc}});
                last = std::move(rc);
            }
            line["chars"] = std::move(chars);
            // Field instructions (enclosed characters are fields), in text order.
            json fields = json::array();
            // The field's instruction is what gets compared; its stored result is not looked at
            // here.
            for (const auto& o : p->objects)
                if (const auto* f = o.as<doc::para::obj::Field>()) fields.push_back(f->instr);
            if (!fields.empty()) line["fields"] = std::move(fields);
            out.push_back(std::move(line));
        }
    };
    story_lines(doc::StoryRef::Body());
    // Text boxes (ZuvaArt) in the order of their shapes, with the shapes' size and warp.
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* sh = o.as<doc::para::obj::Shape>(); sh && sh->story) {
                    // The shape gets an entry of its own ahead of the paragraphs of its text. This
                    // loop visits paragraphs that stand directly in the body and passes over
                    // shapes without a story.
                    out.push_back(json{{"w", sh->w},
                                       {"h", sh->h},
                                       {"warp", sh->extra.warp ? json(sh->extra.warp->preset) : json(nullptr)}});
                    story_lines(doc::StoryRef::Part(*sh->story));
                }
    // The page and theme settings the design commands change.
    const auto& set = d.settings;
    // Settings that are not set leave their key out, so a watermark, page colour or page border
    // that appears or vanishes in the file counts as a difference.
    json page;
    if (set.watermark)
        page["watermark"] = {{"text", set.watermark->text},
                             {"color", set.watermark->color.hex()},
                             {"diagonal", set.watermark->diagonal}};
    if (set.pageColor) page["pageColor"] = set.pageColor->hex();
    if (d.lastSection.pageBorders) page["pageBorders"] = docjson::to_value(*d.lastSection.pageBorders);
    page["fonts"] = {set.majorFont, set.minorFont};
    json accents = json::array();
    // Takes the theme colours at indexes 4 to 9, at most six of them; a shorter table gives fewer
    // entries instead of being read past its end.
    for (std::size_t i = 4; i < 10 && i < set.themeColors.size(); ++i) accents.push_back(set.themeColors[i].hex());
    page["accents"] = accents;
    // The settings come last, after the paragraphs and shapes. For a document of one paragraph and
    // no text box, entry 0 is the paragraph and entry 1 is this object.
    out.push_back(std::move(page));
    return out;
}

const std::vector<Family>& families() {
    // Built on the first call and kept. Offsets are bytes: in "straße and ΟΔΟΣ" the range 0 to 7
    // is "straße" and 12 to 20 is the Greek word, two bytes a letter. A range must fit the text as
    // the earlier steps left it, which is why the enclosures take 8 to 10 before 1 to 2: a change
    // further on cannot shift what stands before it. Many paragraph commands get a bare caret,
    // with anchor and focus at the same place.
    static const std::vector<Family> all = {
        {"effects",
         "plain bold words\nsecond",
         {{"format.bold", {}, {0, 6, 0, 10}},
          {"format.italic", {}, {0, 6, 0, 16}},
          {"format.underline", {{"style", "double"}}, {0, 0, 0, 5}},
          {"format.strikethrough", {}, {0, 11, 0, 16}},
          {"format.smallCaps", {}, {1, 0, 1, 6}},
          {"format.superscript", {}, {1, 0, 1, 2}},
          {"format.color", {{"color", "C00000"}}, {0, 0, 0, 5}},
          {"format.highlight", {{"color", "turquoise"}}, {0, 0, 0, 3}},
          {"format.shading", {{"color", "D9D9D9"}}, {1, 2, 1, 4}},
          {"format.border", {}, {1, 4, 1, 6}},
          {"format.spacing", {{"points", 1.5}}, {0, 6, 0, 10}},
          {"format.scale", {{"percent", 150}}, {1, 0, 1, 3}},
          {"format.position", {{"points", 3}}, {1, 3, 1, 6}}}},
        {"fonts and size steps",
         "small big\nmore",
         {{"format.font", {{"name", "Liberation Serif"}}, {0, 0, 0, 5}},
          {"format.size", {{"size", 9}}, {0, 0, 0, 5}},
          {"format.growFont", {}, {0, 6, 0, 9}},
          {"format.growFont", {}, {0, 6, 0, 9}},
          {"format.shrinkFont1", {}, {1, 0, 1, 4}},
          {"format.set", {{"props", {{"caps", true}, {"hidden", false}}}}, {1, 0, 1, 2}}}},
        {"styles created, modified and deleted",
         "title\nbody text\nquote\nlast",
         {{"para.heading1", {}, {0, 0, 0, 0}},
          {"styles.create", {{"name", "Fancy Body"}, {"fromSelection", false}}, {1, 0, 1, 0}},
          {"styles.modify",
           {{"style", "Fancy Body"}, {"chr", {{"italic", true}, {"size", 13}}}, {"para", {{"spaceAfter", 18}}}},
           {1, 0, 1, 0}},
          {"styles.create", {{"name", "Doomed"}}, {3, 0, 3, 0}},
          {"styles.delete", {{"style", "Doomed"}}, {3, 0, 3, 0}},
          {"para.style", {{"style", "Quote"}}, {2, 0, 2, 0}},
          {"format.charStyle", {{"style", "Strong"}}, {1, 0, 1, 4}}}},
        {"case changes",
         "hello world\nstraße and ΟΔΟΣ\nmixed Case",
         {{"format.changeCase", {}, {0, 0, 0, 11}},
          {"format.changeCase", {{"mode", "upper"}}, {1, 0, 1, 7}},
          {"format.changeCase", {{"mode", "lower"}}, {1, 12, 1, 20}},
          {"format.bold", {}, {2, 0, 2, 5}},
          {"format.changeCase", {{"mode", "toggle"}}, {2, 0, 2, 10}}}},
        {"enclosures",
         "a1b and 23",
         {{"format.enclose", {{"shape", "diamond"}, {"style", "enlarge"}}, {0, 8, 0, 10}},
          {"format.enclose", {{"shape", "circle"}}, {0, 1, 0, 2}},
          {"format.enclose", {{"shape", "square"}, {"style", "shrink"}}, {0, 1, 0, 4}}}},
        {"themes and style sets",
         "Title\nHeading\nbody",
         {{"para.style", {{"style", "Title"}}, {0, 0, 0, 0}},
          {"para.heading1", {}, {1, 0, 1, 0}},
          {"design.theme", {{"name", "Studio"}}, {2, 0, 2, 0}},
          {"design.styleSet", {{"name", "lines"}}, {2, 0, 2, 0}},
          {"design.paragraphSpacing", {{"value", "relaxed"}}, {2, 0, 2, 0}}}},
        {"watermark, page colour and page borders",
         "page",
         {{"design.watermark", {{"text", "CONFIDENTIAL"}, {"color", "FF0000"}}, {0, 0, 0, 0}},
          {"design.pageColor", {{"color", "FFF2CC"}}, {0, 0, 0, 0}},
          {"design.pageBorders", {{"style", "double"}, {"width", 3}, {"color", "1F4E79"}}, {0, 0, 0, 0}}}},
        {"ZuvaArt text effects",
         "art words\nmore art",
         {{"format.textEffects", {{"style", "gradient"}}, {0, 0, 0, 3}},
          {"format.textEffects", {{"style", "shadowed"}, {"glow", 6}}, {0, 4, 0, 9}},
          {"zuvaArt.textOutline", {{"color", "1F4E79"}, {"width", 1.5}}, {1, 0, 1, 4}},
          {"format.textEffects", {{"reflection", true}, {"fill", "C00000"}}, {1, 5, 1, 8}}}},
        {"ZuvaArt objects",
         "before after",
         {{"insert.zuvaArt", {{"text", "Big Art"}, {"style", "glowing"}, {"transform", "textArchUp"}}, {0, 7, 0, 7}}}},
        {"lists with restart and continue",
         "one\ntwo\nthree\nfour\nbullet\nbullet two\nfive\nsix",
         {{"para.numbering", {}, {0, 0, 3, 1}},
          {"para.listLevel", {{"level", 1}}, {1, 0, 1, 0}},
          {"para.restartNumbering", {}, {2, 0, 2, 0}},
          {"para.bullets", {}, {4, 0, 5, 1}},
          {"para.multilevel", {}, {3, 0, 3, 0}},
          // A new list after the bullets, then the paragraph after it continues that list.
          {"para.numbering", {}, {6, 0, 6, 0}},
          {"para.numbering", {}, {7, 0, 7, 0}}}},
        {"borders, shading, tabs and spacing presets",
         "boxed\nshaded\ntabbed\tcolumn\nspaced\nline",
         {{"para.borders",
           {{"kind", "outside"}, {"color", "1F4E79"}, {"width", 1.5}, {"style", "double"}},
           {0, 0, 0, 0}},
          {"para.borders", {{"kind", "horizontalLine"}}, {4, 0, 4, 0}},
          {"para.shading", {{"color", "FFF2CC"}}, {1, 0, 1, 0}},
          {"para.tabs",
           {{"set", {{{"pos", 144}, {"align", "right"}, {"leader", "dot"}}, {{"pos", 216}, {"align", "center"}}}}},
           {2, 0, 2, 0}},
          {"para.oneAndHalf", {}, {3, 0, 3, 0}},
          {"para.lineSpacing", {{"exactly", 20}}, {4, 0, 4, 0}},
          {"para.spacing", {{"before", 6}, {"after", 12}}, {3, 0, 3, 0}},
          {"para.alignCenter", {}, {1, 0, 1, 0}},
          {"para.justify", {}, {3, 0, 3, 0}},
          {"para.indents", {{"left", 36}, {"right", 18}, {"firstLine", -18}}, {2, 0, 2, 0}},
          {"para.keepNext", {}, {0, 0, 0, 0}}}},
    };
    return all;
}

// For every family, the description of the edited document is compared with the description of the
// same document after saving and reopening. The ASSERT checks end the whole test, so a step that
// fails also keeps the later families from running.
TEST(FormatRoundTrip, CommandFormattingSurvivesDocxSaveAndReopen) {
    for (const auto& f : families()) {
        Session s{doc::Document::from_text(f.text)};
        for (const auto& st : f.steps) {
            s.selection = Selection{doc::Pos::body(st.sel[0], st.sel[1]), doc::Pos::body(st.sel[2], st.sel[3])};
            auto r = s.run(st.id, st.args.is_null() ? json::object() : st.args);
            ASSERT_TRUE(r) << f.name << ": " << st.id << ": " << r.error().message();
        }
        auto want = effective(s.doc);
        // Guards against an empty success: if the commands did nothing, the document would survive
        // the file trivially and the comparison below would still pass.
        ASSERT_NE(want, effective(doc::Document::from_text(f.text))) << f.name << ": the commands changed nothing";
        auto got = effective(saved_and_read(s.doc));
        // The loop below indexes got with positions taken from want, so the sizes must agree
        // before it starts.
        ASSERT_EQ(got.size(), want.size()) << f.name;
        // EXPECT lets the loop go on, so one run lists all entries that differ. The index in the
        // message counts entries of effective, so it can also point at a text box or at the
        // settings at the end.
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(got[i], want[i]) << f.name << ", paragraph " << i << "\nwant " << want[i].dump() << "\ngot  "
                                       << got[i].dump();
    }
}

// python-docx sees the bold, the size, the style name and the list level that commands made.
TEST(FormatRoundTrip, AnIndependentReaderSeesTheFormatting) {
    QW_NEED_TOOL(quirewell::testing::python_has("docx"), "python3-docx");
    Session s{doc::Document::from_text("Heading text\nbold and big\nfirst item\nsecond item")};
    // Selects from offset o0 in block b0 to o1 in b1 and runs the command. The ASSERT inside
    // leaves just this lambda, so after a failed command the test still goes on.
    auto run = [&](const char* id, json args, uint32_t b0, uint32_t o0, uint32_t b1, uint32_t o1) {
        s.selection = Selection{doc::Pos::body(b0, o0), doc::Pos::body(b1, o1)};
        auto r = s.run(id, args);
        ASSERT_TRUE(r) << id << ": " << r.error().message();
    };
    run("para.heading1", json::object(), 0, 0, 0, 0);
    run("format.bold", json::object(), 1, 0, 1, 4);
    // The size covers all 12 characters of "bold and big" and the bold just the first 4, so the
    // paragraph needs at least two runs: "bold", and the rest at the same size without bold.
    run("format.size", json{{"size", 18}}, 1, 0, 1, 12);
    run("para.bullets", json::object(), 2, 0, 3, 1);
    // Moves the second item alone, so the two items are expected at levels 0 and 1.
    run("para.listLevel", json{{"level", 1}}, 3, 0, 3, 0);
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes);
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("qw_fmt_rt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "formatted.docx";
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before Python opens it.
    std::ofstream(path, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // The list level is read from the numPr element of the paragraph itself, so numbering that
    // came from a style alone would print None.
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "p=d.paragraphs\n"
        "print(p[0].style.name)\n"
        "r=p[1].runs[0]\n"
        "print(r.text, r.bold, r.font.size.pt)\n"
        "print(p[1].runs[-1].bold)\n"
        "for q in p[2:4]:\n"
        "    n=q._p.pPr.numPr\n"
        "    print(n.ilvl.val if n is not None else None)\n";
    const auto script_path = dir / "check.py";
    std::ofstream(script_path) << script;
    // Error output is joined to the normal output, so a Python traceback ends up in the failed
    // comparison below. The quotes keep a path with spaces in one piece.
    const std::string cmd = "/usr/bin/python3 '" + script_path.string() + "' '" + path.string() + "' 2>&1";
    std::string out;
    // If the process cannot be started, out stays empty and the comparison fails.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[1024];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    // Cleaning up before the check removes the files whether or not the output matches.
    std::filesystem::remove_all(dir);
    // The None after the bold line is the last run, where python-docx finds no bold setting at
    // all, as opposed to False for one switched off. The 0 and 1 are the levels of the two list
    // items.
    EXPECT_EQ(out, "Heading 1\nbold True 18.0\nNone\n0\n1\n");
}

}  // namespace

// ZuvaArt made by the command is a text box with the default body settings (its lines wrap at
// the box's width, the box keeps its size), and it goes through a saved file with its text and
// those settings.
TEST(FormatRoundTrip, ZuvaArtKeepsTheDefaultTextBoxBodyThroughAFile) {
    // A short and a longer text are tried, since neither the box's settings nor its text may
    // depend on how much there is to fit in.
    for (std::string text : {"Art words", "Quite a lot more art words"}) {
        Session s{doc::Document::from_text("before after")};
        s.selection = Selection{doc::Pos::body(0, 7), doc::Pos::body(0, 7)};
        auto r = s.run("insert.zuvaArt", json{{"text", text}});
        ASSERT_TRUE(r) << r.error().message();
        const uint32_t id = r->at("story").get<uint32_t>();
        // Before saving, the whole body setting must equal a default one; after reopening, the
        // wrap and size flags are checked one by one.
        EXPECT_EQ(s.doc.parts.at(id).body, doc::TextBody{}) << text;
        auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
        ASSERT_TRUE(bytes);
        auto back = docx::read::read(*bytes);
        ASSERT_TRUE(back);
        // The part is looked up under the id it had before saving, so the test also requires that
        // the id is the same in the reopened document. Using find turns a missing part into a test
        // failure rather than an exception.
        const auto box = back->parts.find(id);
        ASSERT_NE(box, back->parts.end());
        EXPECT_FALSE(box->second.body.noWrap) << text;
        EXPECT_FALSE(box->second.body.autoFit) << text;
        EXPECT_EQ(back->story_text(doc::StoryRef::Part(id), false), text);
    }
}

#include "xml/view.hpp"

#include <gtest/gtest.h>

#include "xml/limits.hpp"
#include "xml/reader.hpp"
#include "xml/tests/print.hpp"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace quirewell::xml;

namespace {

const std::string kWordMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

Tree view_of(std::string_view xml) {
    auto r = Tree::parse(xml);
    EXPECT_TRUE(r) << (r ? "" : r.error().message()) << " for " << xml;
    return r ? std::move(*r) : Tree::of(El());
}

// The views say what the owned tree says, whatever had to be resolved on the way: references
// joined to the text around them, CDATA, normalised and repaired attribute values, requirements,
// unknown namespaces (below extensions too), byte-order marks and UTF-16.
TEST(Tree, ViewsHoldWhatTheOwnedTreeHolds) {
    const std::string ns = " xmlns:w=\"" + kWordMain + "\"";
    const std::vector<std::string> cases = {
        "<w:p" + ns + "><w:r><w:t>plain</w:t></w:r></w:p>",
        "<w:t" + ns + ">a&amp;b&#x41;&#66;c&lt;<![CDATA[x<y]]>z</w:t>",
        "<w:t" + ns + ">&amp;</w:t>",
        "<w:t" + ns + ">one<w:br/>two&gt;<w:br/>&quot;three&apos;</w:t>",
        "<w:p" + ns + " w:a=\"x&#10;y\" w:b=\"t\tu\" w:c=\"caf\xC3\xA9\" w:d=\"bad\xFFvalue\" w:e=\"&bogus;\"/>",
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
        "<mc:Choice Requires=\"wps\"><x/></mc:Choice></mc:AlternateContent>",
        "\xEF\xBB\xBF<w:p" + ns + ">bom</w:p>",
        "<a:ext xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" uri=\"u\">"
        "<x:b xmlns:x=\"urn:x\" x:c=\"2\"><x:d/></x:b></a:ext>",
    };
    for (const std::string& xml : cases) {
        auto owned = parse_ns(xml);
        ASSERT_TRUE(owned) << xml;
        EXPECT_EQ(view_of(xml).to_el(), *owned) << xml;
    }
    // Text pieces joined across references come out as one text node.
    Tree t = view_of(cases[1]);
    ASSERT_EQ(t.nodes.size(), 1u);
    EXPECT_EQ(*t.nodes[0].text(), "a&bABc<x<yz");
    EXPECT_EQ(t.text(), "a&bABc<x<yz");
}

// Children are found by name alike in a parsed tree, in copies of it, and in the owned tree:
// the first of the name, every one of it, none for a name no child has (a descendant's, the text's).
TEST(Tree, ChildrenAreFoundByNameInParsedAndCopiedTrees) {
    const std::string xml = "<w:p xmlns:w=\"" + kWordMain +
                            "\"><w:pPr/>text<w:r><w:t>a</w:t></w:r><w:ins><w:r/></w:ins><w:r><w:b/></w:r>"
                            "<w:rr/><w:r/></w:p>";
    const El owned = parse_ns(xml).value();
    const Tree parsed = view_of(xml);
    const Tree copied = Tree::of(parsed.root());
    const Tree from_owned = Tree::of(owned);
    const std::vector<const Elem*> trees = {&parsed, &copied, &from_owned};
    for (std::string_view name : {"w:pPr", "w:r", "w:ins", "w:rr", "w:t", "w:b", "text", "w:", "r"}) {
        for (std::size_t i = 0; i < trees.size(); ++i) {
            const Elem& tree = *trees[i];
            const Elem* found = tree.child(name);
            const El* want = owned.child(name);
            ASSERT_EQ(found != nullptr, want != nullptr) << name << " in tree " << i;
            if (found) {
                EXPECT_EQ(found->to_el(), *want) << name << " in tree " << i;
            }
            std::vector<El> all, all_want;
            for (const Elem* c : tree.children(name)) all.push_back(c->to_el());
            for (const El* c : owned.children(name)) all_want.push_back(*c);
            EXPECT_EQ(all, all_want) << name << " in tree " << i;
        }
    }
    EXPECT_EQ(owned.children("w:r").size(), 3u);
}

// Every attribute of the element and below it that stands as written (none here holds "&" once
// resolved, none is a requirement) is a view into the element's own text.
void expect_values_in_place(const Elem& e) {
    for (const auto& [name, value] : e.attrs) {
        if (value.find('&') != std::string_view::npos || name == "Requires") continue;
        EXPECT_TRUE(value.data() >= e.source.data() && value.data() + value.size() <= e.source.data() + e.source.size())
            << e.name << " " << name;
    }
    for (const Elem* c : e.elements()) expect_values_in_place(*c);
}

// Two trees of texts alike but for what stands before their elements have elements of the same
// text lengths, with a parse state where the other has one.
void expect_same_sources(const Elem& a, const Elem& b) {
    EXPECT_EQ(a.source.size(), b.source.size()) << a.name;
    EXPECT_EQ(a.source_state == 0, b.source_state == 0) << a.name;
    std::vector<const Elem*> as = a.els(), bs = b.els();
    ASSERT_EQ(as.size(), bs.size());
    for (std::size_t i = 0; i < as.size(); ++i) expect_same_sources(*as[i], *bs[i]);
}

// A long text reads a tag met before again from what was read of it: tags the same byte for byte
// at their ends and length or in whole, in other namespace scopes, at and beyond the lengths and
// attribute counts kept, or holding ">", read as in a short text where nothing is kept.
TEST(Tree, TagsMetBeforeReadAsTheyStand) {
    const std::string ns =
        " xmlns:w=\"" + kWordMain +
        "\" xmlns:p=\"urn:p\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
    const std::string long_value(96 - std::string("<b x=\"\"/>").size(), 'v');
    const std::vector<std::string> bodies = {
        "<b x=\"1\" y=\"2\"/><b x=\"1\" y=\"2\"/><b x=\"1\" y=\"2\"/>",
        "<b x=\"1a2\"/><b x=\"1b2\"/><b x=\"1a2\"/>",
        "<b x=\"1234\" y=\"ab\" z=\"5678\"/><b x=\"1234\" yy=\"b\" z=\"5678\"/><b x=\"1234\" y=\"ab\" z=\"5678\"/>",
        "<b x=\"a>b\"/><b x=\"a>b\"/>",
        "<b x=\"" + long_value + "\"/><b x=\"" + long_value + "\"/>",
        "<b x=\"" + long_value + "v\"/><b x=\"" + long_value + "v\"/>",
        "<b a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\"/><b a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\"/>",
        "<b a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\"/><b a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" "
        "g=\"7\"/>",
        "<w:b w:x=\"1\">t</w:b><w:b w:x=\"1\"/><w:b w:x=\"1\">u</w:b>",
        "<p:b p:x=\"1\"/><c xmlns:p=\"" + kWordMain + "\"><p:b p:x=\"1\"/></c><p:b p:x=\"1\"/>",
        "<b xmlns=\"" + kWordMain + "\"/><b/><b xmlns=\"" + kWordMain + "\"/>",
        "<b x='1'/><b x=\"1\"/><b x='1' /><b\tx='1'/><b x='1'/>",
        "<b/><b/><bb/><b/>",
        "<b x=\"a&amp;b\" y=\"c\"/><b x=\"a&amp;b\" y=\"c\"/>",
        "<mc:Choice Requires=\"w p\"/><mc:Choice Requires=\"w p\"/><mc:Choice Requires=\"w\"/>",
        // Elements of character data alone, met again: with and without text, closed by another
        // name, or holding a reference, CDATA, an element, a comment or text past a block.
        "<w:t x=\"1\">ab</w:t><w:t x=\"1\">cd</w:t><w:t x=\"1\"></w:t><w:t x=\"1\">e</w:e ><w:t x=\"1\">f</w:t>",
        "<w:t>a</w:t><w:t>b&amp;c</w:t><w:t>d<![CDATA[e]]></w:t><w:t>f<u/>g</w:t><w:t>h<!--c--></w:t><w:t>i</w:t>",
        "<w:t>a</w:t><w:t>" + std::string(40, 'z') + "</w:t><w:t>caf\xC3\xA9</w:t><w:t>\n</w:t><w:t></w:t><w:t>j</w:t>",
        "<w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t><w:t>d</w:t></w:r><w:r><w:t>e</w:t>f</w:r>",
    };
    const std::string filler = "<!--" + std::string(5000, 'x') + "-->";
    for (const std::string& body : bodies) {
        const std::string short_text = "<r" + ns + ">" + body + "</r>";
        const std::string long_text = "<r" + ns + ">" + filler + body + "</r>";
        Tree t = view_of(long_text), want = view_of(short_text);
        EXPECT_EQ(t.to_el(), want.to_el()) << body;
        for (std::size_t i = 0; i < t.els().size() && i < want.els().size(); ++i)
            expect_same_sources(*t.els()[i], *want.els()[i]);
        expect_values_in_place(t);
    }
    // A fault in or after such an element is the one the short text has, where the filler moved it.
    for (const std::string body :
         {"<w:t>a</w:t><w:t>b\xFF</w:t></r>", "<w:t>a</w:t><w:t>b</w:t", "<w:t>a</w:t><w:t>b&c</w:t></r>"}) {
        const std::string short_text = "<r" + ns + ">" + body, long_text = "<r" + ns + ">" + filler + body;
        // Byte offsets into the body, as the long text has them.
        auto moved = [&](XmlError e) {
            std::string d;
            for (std::size_t i = 0; i < e.detail.size();) {
                std::size_t j = i;
                while (j < e.detail.size() && std::isdigit(static_cast<unsigned char>(e.detail[j]))) ++j;
                if (j == i) {
                    d += e.detail[i++];
                    continue;
                }
                const std::size_t at = std::stoul(e.detail.substr(i, j - i));
                d += std::to_string(at >= short_text.size() - body.size() ? at + filler.size() : at);
                i = j;
            }
            e.detail = d;
            return e;
        };
        auto want = Tree::parse(short_text), got = Tree::parse(long_text);
        ASSERT_FALSE(want) << body;
        ASSERT_FALSE(got) << body;
        EXPECT_EQ(got.error(), moved(want.error())) << body;
    }
}

// Elements alike in their text and in whether a parse state stands for them.
bool same_sources(const Elem& a, const Elem& b) {
    if (a.source != b.source || (a.source_state == 0) != (b.source_state == 0)) return false;
    const std::vector<const Elem*> as = a.els(), bs = b.els();
    if (as.size() != bs.size()) return false;
    for (std::size_t i = 0; i < as.size(); ++i)
        if (!same_sources(*as[i], *bs[i])) return false;
    return true;
}

// Bodies made at random of a few tags met again and again, text, references, CDATA, comments and
// end tags of other names (some left open) read after a long filler, where the tags met before
// are read from what was read of them, as they read alone: the same tree, texts and faults.
TEST(Tree, LongTextsReadAsShortOnesWhateverTheMix) {
    const std::string ns = " xmlns:w=\"" + kWordMain + "\"";
    const std::string filler = "<!--" + std::string(5000, 'x') + "-->";
    const std::vector<std::string> tags = {"w:t", "w:r", "w:t xml:space=\"preserve\"", "w:b", "w:p", "w:rPr w:x=\"1\""};
    const std::vector<std::string> chars = {"a",        "hello world ",       "caf\xC3\xA9", "x&amp;y", "<![CDATA[c]]>",
                                            "<!--k-->", std::string(37, 'q'), "\xFF"};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string body;
        std::vector<std::string> open;
        for (int n = 1 + int(random() % 40), i = 0; i < n; ++i) {
            const unsigned k = random() % 10;
            if (k < 3 && open.size() < 6) {
                const std::string& t = tags[random() % tags.size()];
                body += "<" + t + ">";
                open.push_back(t.substr(0, t.find(' ')));
            } else if (k < 5 && !open.empty()) {
                body += "</" + (random() % 8 ? open.back() : std::string("w:e")) + (random() % 5 ? ">" : " >");
                open.pop_back();
            } else if (k < 6) {
                body += "<" + tags[random() % tags.size()] + "/>";
            } else {
                body += chars[random() % (round % 2 ? chars.size() : chars.size() - 1)];
            }
        }
        if (random() % 4)
            while (!open.empty()) {
                body += "</" + open.back() + ">";
                open.pop_back();
            }
        body += "</r>";
        const std::string short_text = "<r" + ns + ">" + body, long_text = "<r" + ns + ">" + filler + body;
        auto want = Tree::parse(short_text), got = Tree::parse(long_text);
        ASSERT_EQ(bool(got), bool(want)) << body;
        if (!want) {
            EXPECT_EQ(got.error().kind, want.error().kind) << body;
            continue;
        }
        ASSERT_EQ(got->to_el(), want->to_el()) << body;
        const std::vector<const Elem*> gs = got->els(), ws = want->els();
        ASSERT_EQ(gs.size(), ws.size()) << body;
        for (std::size_t i = 0; i < gs.size(); ++i) EXPECT_TRUE(same_sources(*gs[i], *ws[i])) << body;
    }
}

// Views of a tree stay valid when the tree moves, also over a transcoded UTF-16 document as
// short as a string's own buffer.
TEST(Tree, ViewsSurviveMovingTheTree) {
    const std::string utf16("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 18);
    // The other documents' bytes outlive their views (only a UTF-16 document's are the tree's own).
    std::vector<std::string> sources;
    for (int i = 0; i < 20; ++i) sources.push_back("<b>" + std::to_string(i) + "</b>");
    std::vector<Tree> trees;
    trees.push_back(view_of(utf16));
    for (const std::string& s : sources) trees.push_back(view_of(s));
    Tree moved = std::move(trees[0]);
    EXPECT_EQ(moved.name, "a");
    EXPECT_EQ(moved.text(), "x");
    EXPECT_EQ(trees[20].text(), "19");
}

// A copy depends on nothing it was made from; an owned copy of a view is equal to the original.
TEST(Tree, CopiesStandAlone) {
    El original("w:p", {{"w:a", "1"}});
    original.nodes.emplace_back(El("w:r", {}, {std::string("text")}));
    push_text(original, "tail");
    Tree from_owned = Tree::of(original);
    Tree from_view = Tree::of(from_owned.root());
    original = El();
    from_owned = Tree::of(El("x"));
    EXPECT_EQ(from_view.name, "w:p");
    EXPECT_EQ(from_view.attr("w:a"), std::optional<std::string_view>("1"));
    EXPECT_EQ(from_view.child("w:r")->text(), "text");
    EXPECT_EQ(from_view.deep_text(), "texttail");
    EXPECT_EQ(from_view.to_xml(), R"(<w:p w:a="1"><w:r>text</w:r>tail</w:p>)");
}

// Each element read to its end carries its text as written and the state the parse began it in:
// equal texts met while no namespace declaration began or ended between them share a state, and
// one that other bindings are in scope for (a redeclared prefix, another document) does not;
// copies carry none.
TEST(Tree, ElementsCarryTheirTextAndTheStateTheyBeganIn) {
    const std::string a = "<w:b w:val=\"1\"/>", r = "<w:r><w:t>x &amp; y</w:t></w:r>";
    const std::string xml = "<w:p xmlns:w=\"" + kWordMain + "\">" + a + r + a + r + "<w:s xmlns:w=\"urn:other\">" + a +
                            "</w:s><w:e><a:ext xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + r +
                            "</a:ext></w:e>" + a + "</w:p>";
    Tree t = view_of(xml);
    const auto els = t.els();
    ASSERT_EQ(els.size(), 7u);
    EXPECT_EQ(t.source, xml);
    for (std::size_t i : {0, 2, 6}) EXPECT_EQ(els[i]->source, a) << i;
    for (std::size_t i : {1, 3}) EXPECT_EQ(els[i]->source, r) << i;
    EXPECT_EQ(els[1]->child("w:t")->source, "<w:t>x &amp; y</w:t>");
    EXPECT_NE(els[0]->source_state, 0u);
    EXPECT_EQ(els[2]->source_state, els[0]->source_state);
    EXPECT_NE(els[6]->source_state, 0u);  // a state of its own once the redeclaring element ended
    // Under the redeclared prefix the same text names another element.
    const Elem* redeclared = els[4]->els()[0];
    EXPECT_EQ(redeclared->source, a);
    EXPECT_NE(redeclared->source_state, 0u);
    EXPECT_NE(redeclared->source_state, els[0]->source_state);
    EXPECT_NE(redeclared->name, els[0]->name);
    // An extension and what is below it are elements like any other.
    EXPECT_NE(els[5]->source_state, 0u);
    EXPECT_NE(els[5]->els()[0]->source_state, 0u);
    EXPECT_EQ(els[5]->els()[0]->els()[0]->source, r);
    // Another parse of the same text begins in states of its own.
    Tree again = view_of(xml);
    EXPECT_EQ(again.els()[0]->source, a);
    EXPECT_NE(again.els()[0]->source_state, els[0]->source_state);
    EXPECT_TRUE(Tree::of(*els[1]).source.empty());
    EXPECT_TRUE(Tree::of(*els[1]).child("w:t")->source.empty());
    // A stream's element has its text once it is finished.
    ElemStream st(xml);
    ASSERT_TRUE(st.start());
    st.enter();
    ASSERT_TRUE(st.start());
    ASSERT_TRUE(st.finish());
    auto started = st.start();
    ASSERT_TRUE(started && *started);
    EXPECT_TRUE((*started)->source.empty());
    auto finished = st.finish();
    ASSERT_TRUE(finished);
    EXPECT_EQ((*finished)->source, r);
    EXPECT_NE((*finished)->source_state, 0u);
}

// Blocks read after storage was released come out as a whole parse gives them: released
// storage holds nothing of the blocks before.
TEST(ElemStream, ReleasedStorageLeavesNothingBehind) {
    std::string body;
    for (int i = 0; i < 60; ++i) {
        body += "<w:p w:a=\"" + std::to_string(i) + "\">";
        for (int k = 0; k < i % 25; ++k)
            body += "<w:r w:k=\"" + std::to_string(k) + "\"><w:t>t&amp;" + std::string(std::size_t(k * 40), 'x') +
                    "</w:t></w:r>";
        body += "</w:p>";
    }
    std::string xml = "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>" + body + "</w:body></w:document>";
    auto whole = parse_ns(xml);
    ASSERT_TRUE(whole);
    const El& want = *whole->child("w:body");
    ElemStream s(xml);
    ASSERT_TRUE(s.start());
    s.enter();
    auto b = s.start();
    ASSERT_TRUE(b && *b);
    EXPECT_EQ((*b)->name, "w:body");
    s.enter();
    const auto mark = s.mark();
    std::size_t i = 0;
    while (true) {
        auto c = s.start();
        ASSERT_TRUE(c);
        if (!*c) break;
        auto block = s.finish();
        ASSERT_TRUE(block);
        ASSERT_LT(i, want.els().size());
        EXPECT_EQ((*block)->to_el(), *want.els()[i]) << i;
        ++i;
        s.release(mark);
    }
    EXPECT_EQ(i, 60u);
    EXPECT_EQ(s.start().value_or(nullptr), nullptr);
}

// ---- streams read ahead -------------------------------------------------------------------

using Kind = BlockStream::Item::Kind;
using Threading = BlockStream::Options::Threading;
using Levels = std::vector<std::vector<std::string>>;

const Levels kDocxLevels = {{"w:body"}, {"w:tbl"}};

std::string described(const Elem& e, bool whole) {
    std::string out(e.name);
    for (const auto& [k, v] : e.attrs) out += " " + std::string(k) + "=" + std::string(v);
    if (whole) out += " " + e.to_el().to_xml() + " [" + std::string(e.source) + "]" + (e.source_state ? " s" : "");
    return out;
}

// What a synchronous stream gives when walked with the same rule.
std::vector<std::string> walked(std::string_view xml, const Levels& enter) {
    std::vector<std::string> out;
    ElemStream s(xml);
    std::size_t depth = 0;
    while (true) {
        auto c = s.start();
        if (!c) {
            out.push_back("fault " + c.error().message());
            return out;
        }
        const std::string at = " @" + std::to_string(s.read_so_far().size());
        if (!*c) {
            if (depth == 0) {
                out.push_back("done" + at);
                return out;
            }
            --depth;
            out.push_back("end" + at);
            continue;
        }
        const auto& names = depth == 0 || depth > enter.size() ? std::vector<std::string>() : enter[depth - 1];
        if (depth == 0 || std::find(names.begin(), names.end(), (*c)->name) != names.end()) {
            out.push_back("start " + described(**c, false) + at);
            s.enter();
            ++depth;
            continue;
        }
        auto w = s.finish();
        if (!w) {
            out.push_back("fault " + w.error().message());
            return out;
        }
        out.push_back("whole " + described(**w, true) + " @" + std::to_string(s.read_so_far().size()));
    }
}

std::string described(const XmlResult<BlockStream::Item>& r) {
    if (!r) return "fault " + r.error().message();
    const std::string at = " @" + std::to_string(r->read_to);
    switch (r->kind) {
    case Kind::start:
        return "start " + described(*r->element, false) + at;
    case Kind::whole:
        return "whole " + described(*r->element, true) + at;
    case Kind::end:
        return "end" + at;
    case Kind::done:
        return "done" + at;
    case Kind::text:
        return "text " + described(*r->element, false) + " [" + std::string(r->element->source) + "]" + at;
    }
    return "?";
}

std::vector<std::string> streamed(BlockStream& s) {
    std::vector<std::string> out;
    while (true) {
        auto r = s.next();
        out.push_back(described(r));
        if (!r || r->kind == Kind::done) {
            // The end and a fault stay.
            EXPECT_EQ(described(s.next()), out.back());
            return out;
        }
    }
}

BlockStream::Options options(Threading threading, std::size_t batch_bytes = 0, std::size_t ahead = 0) {
    BlockStream::Options o;
    o.enter = kDocxLevels;
    o.threading = threading;
    // A threaded parse stays on its thread even where this machine puts both on one processor,
    // or the processor it is on is busy.
    o.together_limit = 0;
    o.starved_limit = 0;
    if (batch_bytes) o.batch_bytes = batch_bytes;
    if (ahead) o.ahead = ahead;
    return o;
}

// Runs `f` with this thread (and the threads it starts) kept to the one processor it is on, so
// that a stream's parse and its reader take turns there.
void on_one_processor(const std::function<void()>& f) {
    cpu_set_t before, one;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    const int here = sched_getcpu();
    ASSERT_GE(here, 0);
    CPU_ZERO(&one);
    CPU_SET(here, &one);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
    f();
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof before, &before), 0);
}

std::string numbered_body(int blocks) {
    std::string body;
    for (int i = 0; i < blocks; ++i)
        body += "<w:p w:i=\"" + std::to_string(i) + "\"><w:r><w:t>" + std::string(std::size_t(i % 7) * 9, 'x') +
                "&amp;</w:t></w:r></w:p>";
    return body;
}

// Whether on a thread of its own or not, and wherever its batches end, the stream gives what
// the synchronous stream gives when walked with the same rule: the same elements (their text and
// whether they carry a state), the same offsets, the same faults after the same items.
TEST(BlockStream, GivesWhatTheSynchronousStreamGives) {
    const std::string w = " xmlns:w=\"" + kWordMain + "\"";
    const std::string doc = "<w:document" + w + " a=\"1\">";
    const std::string utf16_text =
        "<w:document" + w + "><w:body><w:p>caf\xC3\xA9</w:p><w:tbl><w:tr/></w:tbl></w:body></w:document>";
    std::string utf16("\xFF\xFE", 2);
    for (std::size_t i = 0; i < utf16_text.size();) {
        // Latin-1 range only: the text above is ASCII but for one two-byte character.
        unsigned char c = static_cast<unsigned char>(utf16_text[i]);
        char32_t cp = c;
        if (c >= 0x80) {
            cp = (char32_t(c & 0x1F) << 6) | (static_cast<unsigned char>(utf16_text[i + 1]) & 0x3F);
            ++i;
        }
        ++i;
        utf16.push_back(static_cast<char>(cp & 0xFF));
        utf16.push_back(static_cast<char>(cp >> 8));
    }
    const std::vector<std::string> cases = {
        // Nested tables: only those directly in the body are entered.
        doc +
            "<w:background/><w:body><w:p/><w:tbl><w:tblPr/><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr>"
            "</w:tbl></w:tc></w:tr><w:tr/></w:tbl><w:tbl/><w:sectPr/></w:body><w:tail>t</w:tail></w:document>",
        // Namespaces declared on inner elements, a prefix redeclared, unknown names below an
        // extension.
        doc +
            "<w:body xmlns:x=\"urn:x\"><w:tbl xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">"
            "<w:tr><m:oMath/><x:y/></w:tr></w:tbl><w:p xmlns:w=\"urn:other\"><w:r/></w:p><w:p><w:r/></w:p>"
            "<w:p><a:ext xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><x:b x:c=\"2\"/></a:ext>"
            "</w:p></w:body></w:document>",
        // References in text and attributes, CDATA, character data directly in entered elements.
        doc +
            " x <w:body> y <w:p w:v=\"a&amp;b&#10;c\">1&lt;2&#x41;<![CDATA[<z>]]></w:p> <w:tbl> "
            "<w:tr>&#66;</w:tr></w:tbl></w:body></w:document>",
        // Faults early (before any element, before the body), in the middle (in a row) and at the
        // end; a wrong end tag, which is no fault.
        doc + "\xFF<w:body/></w:document>",
        "  ",
        doc + "<w:body>" + numbered_body(5) + "<w:tbl><w:tr/><w:tr>1 & 2</w:tr><w:tr/></w:tbl></w:body></w:document>",
        doc + "<w:body>" + numbered_body(5) + "</w:body>1 & 2</w:document>",
        doc + "<w:body>" + numbered_body(5) + "</w:body></w:doc>",
        doc + "<w:body><w:p/>\xFF<w:p/></w:body></w:document>",
        // Empty bodies, a document without one, an empty root, an unclosed document.
        doc + "<w:body/></w:document>",
        doc + "<w:body></w:body></w:document>",
        doc + "<w:p/></w:document>",
        "<w:document" + w + "/>",
        doc + "<w:body><w:p><w:r>",
        // A byte-order mark, UTF-16.
        "\xEF\xBB\xBF" + doc + "<w:body><w:p/></w:body></w:document>",
        utf16,
        // Many blocks, for batches of more than one item.
        doc + "<w:body>" + numbered_body(300) + "<w:tbl>" + numbered_body(40) + "</w:tbl></w:body></w:document>",
    };
    // Also with the parse's thread sharing the reader's processor, so that the parse comes back
    // to the reader's thread after the first batches, wherever that falls.
    struct Way {
        Threading threading;
        std::size_t batch_bytes, ahead;
        std::size_t together_limit = 0;
    };
    const std::vector<Way> ways = {{Threading::never, 0, 0},     {Threading::always, 1, 1},
                                   {Threading::always, 1, 3},    {Threading::always, 1, 8},
                                   {Threading::always, 1, 5},    {Threading::always, 200, 2},
                                   {Threading::always, 1, 1, 1}, {Threading::always, 1, 8, 2},
                                   {Threading::always, 1, 5, 3}, {Threading::always, 200, 2, 1}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<std::string> want = walked(cases[i], kDocxLevels);
        for (const Way& way : ways) {
            auto check = [&] {
                BlockStream::Options o = options(way.threading, way.batch_bytes, way.ahead);
                o.together_limit = way.together_limit;
                BlockStream s(cases[i], o);
                EXPECT_EQ(s.threaded(), way.threading == Threading::always);
                EXPECT_EQ(streamed(s), want)
                    << "case " << i << ", batches of " << way.batch_bytes << ", limit " << way.together_limit;
            };
            if (way.together_limit)
                on_one_processor(check);
            else
                check();
        }
    }
    // The cases cover what they say.
    for (std::size_t i : {3, 4, 5, 6, 8}) EXPECT_EQ(walked(cases[i], kDocxLevels).back().substr(0, 5), "fault") << i;
    EXPECT_EQ(walked(cases[3], kDocxLevels).size(), 2u);
    EXPECT_EQ(walked(cases[15], kDocxLevels)[1].substr(0, 5), "start");
}

// A large text goes to a thread of its own unless told otherwise; a small one does not.
// A damaged body read block by block counts what it leaves unread once, as a parse does, whether
// the parse has a thread of its own or not and whether its paragraphs are given as text.
TEST(BlockStream, CountsWhatADamagedTextLeavesUnread) {
    const std::string doc = "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>";
    const std::string paras = numbered_body(40);
    struct Case {
        std::string xml;
        bool unread;
    } cases[] = {
        {doc + paras + "</w:body></w:document>", false},
        {doc + paras, true},
        {doc + "<w:p><w:r><w:t>if a<b then</w:t></w:r></w:p>" + paras + "</w:body></w:document>", true},
        {doc + "<w:p/></w:p>" + paras + "</w:body></w:document>", true},
    };
    for (Threading threading : {Threading::never, Threading::always})
        for (bool as_text : {false, true})
            for (const Case& c : cases) {
                SCOPED_TRACE(c.xml.substr(c.xml.find("<w:body>"), 60));
                BlockStream::Options o = options(threading, 256);
                if (as_text) {
                    o.as_text = {"w:p"};
                    o.text_names = {"w:r", "w:t"};
                }
                const std::uint64_t before = texts_left_unread();
                {
                    BlockStream stream(c.xml, std::move(o));
                    for (auto item = stream.next(); item && item->kind != Kind::done; item = stream.next()) {}
                }
                EXPECT_EQ(texts_left_unread() - before, c.unread ? 1u : 0u);
            }
}

TEST(BlockStream, ThreadsOnlyForLargeTexts) {
    const std::string big = "<a>" + std::string(std::size_t(1) << 20, ' ') + "</a>";
    EXPECT_FALSE(BlockStream("<a/>").threaded());
    EXPECT_FALSE(BlockStream(big, options(Threading::never)).threaded());
    EXPECT_TRUE(BlockStream("<a/>", options(Threading::always)).threaded());
    BlockStream::Options o;
    o.threaded_from = 100;
    BlockStream s(big, o);
    auto root = s.next();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->kind, Kind::start);
    EXPECT_EQ(s.text(), big);
}

// A text read from a source: the source runs once, on the parse's thread when there is one, and
// its fault is the stream's first. Text given back is given back by the parse's thread, in order,
// before the parse goes past the batch it was asked with.
TEST(BlockStream, TextFromASourceAndGivenBack) {
    const std::string xml =
        "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>" + numbered_body(3000) + "</w:body></w:document>";
    for (Threading threading : {Threading::never, Threading::always}) {
        std::thread::id source_thread, forget_thread;
        int sourced = 0;
        std::vector<std::pair<std::size_t, std::size_t>> forgotten, asked;
        BlockStream::Options o = options(threading, 512, 2);
        o.forget = [&](std::size_t from, std::size_t to) {
            forget_thread = std::this_thread::get_id();
            forgotten.emplace_back(from, to);
        };
        {
            BlockStream s(
                [&]() -> XmlResult<std::string_view> {
                    ++sourced;
                    source_thread = std::this_thread::get_id();
                    return std::string_view(xml);
                },
                xml.size(), o);
            EXPECT_EQ(s.threaded(), threading == Threading::always);
            std::size_t last = 0;
            while (true) {
                auto item = s.next();
                ASSERT_TRUE(item);
                if (item->kind == Kind::done) break;
                if (item->read_to > last + 4096) {
                    s.forget(last, item->read_to);
                    asked.emplace_back(last, item->read_to);
                    last = item->read_to;
                }
            }
            EXPECT_EQ(s.text(), xml);
        }
        EXPECT_EQ(sourced, 1);
        EXPECT_EQ(source_thread != std::this_thread::get_id(), threading == Threading::always);
        ASSERT_GT(asked.size(), 10u);
        // The ranges asked while the last batch was read go with the stream.
        if (threading == Threading::always) {
            ASSERT_LE(forgotten.size(), asked.size());
            EXPECT_GE(forgotten.size() + 3, asked.size());
            asked.resize(forgotten.size());
        }
        EXPECT_EQ(forgotten, asked);
        EXPECT_EQ(forget_thread != std::this_thread::get_id(), threading == Threading::always);
    }
    for (Threading threading : {Threading::never, Threading::always}) {
        BlockStream s([]() -> XmlResult<std::string_view> { return std::unexpected(XmlError::malformed("gone")); }, 100,
                      options(threading));
        auto first = s.next();
        ASSERT_FALSE(first);
        EXPECT_EQ(first.error(), XmlError::malformed("gone"));
        EXPECT_EQ(s.next().error(), first.error());
    }
}

// A parse whose thread takes turns with the reader on one processor comes back to the reader's
// thread after the batches in a row the options allow, never when they allow none: the items are
// those of a synchronous stream, and every range asked to be given back is given back once, in
// order, those asked after the parse came back at once on the reader's thread.
TEST(BlockStream, ComesBackToTheReadersThreadFromASharedProcessor) {
    const std::string xml = "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>" + numbered_body(3000) + "<w:tbl>" +
                            numbered_body(200) + "</w:tbl></w:body></w:document>";
    const std::vector<std::string> want = walked(xml, kDocxLevels);
    struct Case {
        std::size_t ahead, limit;
        bool comes_back;
    };
    for (const Case c : {Case{2, 3, true}, Case{8, 8, true}, Case{1, 1, true}, Case{8, 0, false}}) {
        on_one_processor([&] {
            BlockStream::Options o = options(Threading::always, 512, c.ahead);
            std::vector<std::pair<std::size_t, std::size_t>> forgotten, asked;
            std::vector<bool> given_here;
            const std::thread::id reader = std::this_thread::get_id();
            o.forget = [&](std::size_t from, std::size_t to) {
                forgotten.emplace_back(from, to);
                given_here.push_back(std::this_thread::get_id() == reader);
            };
            o.together_limit = c.limit;
            BlockStream s(xml, o);
            ASSERT_TRUE(s.threaded());
            std::vector<std::string> got;
            std::size_t last = 0;
            bool asked_after_coming_back = false;
            while (true) {
                auto item = s.next();
                got.push_back(described(item));
                ASSERT_TRUE(item);
                if (item->kind == Kind::done) break;
                if (item->read_to > last + 2048) {
                    const std::size_t before = forgotten.size();
                    const bool came_back = !s.threaded();
                    s.forget(last, item->read_to);
                    asked.emplace_back(last, item->read_to);
                    last = item->read_to;
                    if (came_back) {
                        // Given at once.
                        asked_after_coming_back = true;
                        ASSERT_EQ(forgotten.size(), before + 1);
                        EXPECT_TRUE(given_here.back());
                    }
                }
            }
            EXPECT_EQ(got, want) << "limit " << c.limit;
            EXPECT_EQ(s.threaded(), !c.comes_back) << "limit " << c.limit;
            EXPECT_EQ(asked_after_coming_back, c.comes_back);
            if (c.comes_back) {
                EXPECT_EQ(forgotten, asked) << "limit " << c.limit;
            }
        });
    }
    // Dropped anywhere around the parse's coming back, the stream stops and returns.
    on_one_processor([&] {
        for (std::size_t read : {0, 1, 2, 3, 4, 6, 9, 40, 3100}) {
            BlockStream::Options o = options(Threading::always, 512, 2);
            o.together_limit = 1;
            BlockStream s(xml, o);
            for (std::size_t i = 0; i < read; ++i) ASSERT_TRUE(s.next()) << i;
        }
    });
}

// A parse whose thread mostly waits to run while it fills its batches (its processor busy with
// others; here a digest that sleeps) comes back to the reader's thread after a few such batches,
// and the stream gives what one without a thread gives; told never to, it stays on its thread.
TEST(BlockStream, ComesBackFromAParseThatWaitsToRun) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    const std::string xml = "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>" + body + "</w:body></w:document>";
    auto read = [&](Threading threading, std::size_t limit, bool& threaded_at_end) {
        BlockStream::Options o = options(threading, 512, 2);
        o.starved_limit = limit;
        o.as_text = {"w:p"};
        o.text_names = {"w:r", "w:t"};
        std::size_t digested = 0;
        o.digest = [&digested](const Elem&, BlockStreamRoom&) -> const void* {
            if (++digested <= 100) std::this_thread::sleep_for(std::chrono::microseconds(200));
            return nullptr;
        };
        BlockStream s(xml, o);
        std::vector<std::string> got;
        while (true) {
            auto item = s.next();
            got.push_back(described(item));
            if (!item || item->kind == Kind::done) break;
        }
        threaded_at_end = s.threaded();
        return got;
    };
    bool threaded = false;
    const std::vector<std::string> want = read(Threading::never, 0, threaded);
    ASSERT_GT(want.size(), 3000u);
    for (const std::size_t limit : {3, 1, 0}) {
        EXPECT_EQ(read(Threading::always, limit, threaded), want) << "limit " << limit;
        EXPECT_EQ(threaded, limit == 0) << "limit " << limit;
    }
}

// A stream dropped anywhere (before its first item, while the parse waits for room, in the
// middle of a table, after a fault, after skipping) stops its parse and returns.
TEST(BlockStream, StopsWhenDroppedEarly) {
    const std::string xml = "<w:document xmlns:w=\"" + kWordMain + "\"><w:body>" + numbered_body(1000) + "<w:tbl>" +
                            numbered_body(1000) + "</w:tbl>" + numbered_body(1000) + "</w:body></w:document>";
    for (std::size_t read : {0, 1, 2, 5, 1004, 1500}) {
        BlockStream s(xml, options(Threading::always, 512, 2));
        for (std::size_t i = 0; i < read; ++i) ASSERT_TRUE(s.next()) << i;
    }
    // Skipping reads past the rest of the entered element.
    BlockStream s(xml, options(Threading::always, 64, 1));
    ASSERT_TRUE(s.next());
    auto body = s.next();
    ASSERT_TRUE(body);
    ASSERT_EQ(body->kind, Kind::start);
    ASSERT_TRUE(s.next());
    ASSERT_TRUE(s.skip());
    auto end = s.next();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->kind, Kind::end);  // the root's
    EXPECT_EQ(s.next().value().kind, Kind::done);
    // A fault met while skipping is the skip's.
    std::string broken = xml;
    broken.insert(broken.rfind("</w:body>"), "1 & 2");
    BlockStream bad(broken, options(Threading::always));
    ASSERT_TRUE(bad.next());
    auto skipped = bad.skip();
    ASSERT_FALSE(skipped);
    EXPECT_EQ(skipped.error(), bad.next().error());
}

// Children given as their text alone: only those every rule lets through, each as the stream
// would have given it whole (its tree made again from its text, its text, its offset), every
// other item and every fault as without the rules.
TEST(BlockStream, GivesPlainChildrenAsTheirText) {
    const std::string w = " xmlns:w=\"" + kWordMain + "\" xmlns:v=\"" + kWordMain + "\"";
    const std::string deep = [] {
        std::string d;
        for (int i = 0; i < 300; ++i) d += "<w:r>";
        return "<w:p>" + d + "</w:p>";
    }();
    const std::string rpr = "<w:p><w:r><w:rPr><w:b/><w:sz w:val=\"2\">t</w:sz></w:rPr><w:t>x</w:t></w:r></w:p>";
    // Children read again from tags met before in them.
    const std::string plain = "<w:p><w:r><w:t>hello</w:t></w:r></w:p>";
    const std::string bold = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>";
    // A paragraph whose run starts with a tag of `size` bytes.
    auto sized = [](std::size_t size) {
        const std::string tag = "<w:r w:a=\"" + std::string(size - 11, '0') + "\">";
        return "<w:p>" + tag + "<w:t>x</w:t></w:r>" + tag + "</w:r></w:p>";
    };
    // A paragraph with `runs` runs nested in each other, and text in the innermost.
    auto nested = [](std::size_t runs) {
        std::string d = "<w:p>";
        for (std::size_t i = 0; i < runs; ++i) d += "<w:r>";
        d += "<w:t>x</w:t>";
        for (std::size_t i = 0; i < runs; ++i) d += "</w:r>";
        return d + "</w:p>";
    };
    struct Case {
        std::string body;
        std::vector<bool> text;  // per child of the body: given as its text
    } cases[] = {
        {"<w:p a=\"1\"><w:r><w:t>hi</w:t><w:t/></w:r>\n<w:r/></w:p><w:p/>", {true, false}},
        // Properties met for the first time: whole once, then as text.
        {rpr + rpr + "<w:p><w:r><w:rPr/></w:r></w:p><w:p><w:r><w:rPr/></w:r></w:p>", {false, true, false, true}},
        {"<w:p><w:r><w:t>a&amp;b</w:t></w:r></w:p>", {false}},
        {"<w:p><w:r><![CDATA[x]]></w:r></w:p><w:p><!--c--><w:r/></w:p><w:p><?pi?></w:p>", {false, false, false}},
        // Names refused anywhere, even below an element that takes any name, seen before or not.
        {"<w:p><w:hyperlink/></w:p><w:p><w:r><w:rPr><w:del/></w:rPr></w:r></w:p>" +
             std::string("<w:p><w:r><w:rPr><w:del/></w:rPr></w:r></w:p>"),
         {false, false, false}},
        {"<w:p><w:r><w:rPr><w:i><w:del/></w:i></w:rPr></w:r></w:p><w:p><w:r><w:rPr><w:i><w:del/></w:i></w:rPr></w:r></w:p>",
         {false, false}},
        {"<w:p><w:r xmlns:q=\"urn:q\"/></w:p><w:p><v:r/></w:p><w:p><w:r q:a=\"1\"/></w:p>", {false, false, false}},
        {"<w:p><w:r><w:t a=\"&lt;\">x</w:t></w:r></w:p><w:p><w:r w:a=\"1\tb\"/></w:p>", {false, false}},
        // An end tag closes the innermost element open, whatever its name.
        {"<w:p><w:r><w:t>x</w:r></w:p></w:p><w:tbl><w:tr><w:p/></w:tr></w:tbl>", {true}},
        {"<w:p><w:r><w:t>caf\xC3\xA9</w:t>\xC3\xA9</w:r></w:p>", {true}},
        {"<w:p><w:r><w:t>\xFF</w:t></w:r></w:p>", {}},
        {"<w:p><w:r>\xFF</w:r></w:p>", {}},
        {"<w:p><w:r><w:t>1 & 2</w:t></w:r></w:p>", {}},
        {deep, {}},
        // Tags met before are read again as the first time, and faults met where they were.
        {plain + plain + plain, {true, true, true}},
        {plain + "<w:p><w:r><w:t>caf\xC3\xA9 au lait, s'il vous pla\xC3\xAEt</w:t></w:r></w:p>", {true, true}},
        {plain + "<w:p><w:r><w:t>a &amp; b</w:t></w:r></w:p>" + plain, {true, false, true}},
        {plain + "<w:p><w:r><w:t>x</w:t><!-- c --></w:r></w:p>" + plain, {true, false, true}},
        {plain + "<w:p><w:r><w:t>twenty bytes of text \xFF</w:t></w:r></w:p>", {}},
        {plain + "<w:p><w:r><w:t>bad \xC3</w:t></w:r></w:p>", {}},
        {plain + "<w:p><w:r><w:t>1 & 2</w:t></w:r></w:p>" + plain, {}},
        {plain + "<w:p><w:r><w:t>x</w:t></w:r>", {}},
        // Children whose tags are those of the child before around other character data, or
        // begin as its tags do and go on otherwise (the first child is read as a whole).
        {plain + plain + "<w:p><w:r><w:t>0123456789abcdef0123456789abcdef01234</w:t></w:r></w:p>" + plain,
         {true, true, true, true}},
        {plain + plain + "<w:p><w:r><w:t></w:t></w:r></w:p>" + plain, {true, true, true, true}},
        {plain + plain + "<w:p><w:r><w:t>a\r\nb</w:t></w:r></w:p>" + plain, {true, true, false, true}},
        {plain + plain + "<w:p><w:r><w:t>a &amp; b</w:t></w:r></w:p>" + plain, {true, true, false, true}},
        {plain + plain + "<w:p><w:r><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p>" + plain, {true, true, true, true}},
        {plain + plain + "<w:p><w:r><w:t>x<w:t>y</w:t></w:t></w:r></w:p>" + plain, {true, true, true, true}},
        {plain + plain + "<w:p><w:r><w:t>x</w:r></w:t></w:p>" + plain, {true, true, true, true}},
        {plain + plain + "<w:p><w:r><w:t>caf\xC3\xA9</w:t></w:r></w:p>" + plain, {true, true, true, true}},
        {plain + plain + "<w:p><w:r><w:t>bad \xC3</w:t></w:r></w:p>", {}},
        // A name met below w:rPr, where any is taken, and then outside it.
        {bold + bold + "<w:p><w:r><w:b/></w:r></w:p>" + bold, {false, true, false, true}},
        {bold + bold + "<w:p><w:r><w:rPr><w:b/><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>" + bold,
         {false, true, false, true}},
        {bold + bold + "<w:p><w:r><w:rPr><w:s/></w:rPr><w:t>x</w:t></w:r></w:p>" +
             "<w:p><w:r><w:rPr><w:s/></w:rPr><w:t>x</w:t></w:r></w:p>",
         {false, true, false, true}},
        // A child declaring a namespace, and those after it.
        {plain + "<w:p xmlns:x=\"urn:x\"><w:r><w:t>a</w:t></w:r></w:p>" + plain, {true, false, true}},
        {sized(16) + sized(16) + sized(17) + sized(31) + sized(32) + sized(32) + sized(33) + sized(33),
         {true, true, true, true, true, true, true, true}},
        // Tags the same at both ends, one with a value not as written.
        {"<w:p><w:r w:a=\"0000000000000000\"/></w:p><w:p><w:r w:a=\"000\t000000000000\"/></w:p>" +
             std::string("<w:p><w:r w:a=\"00000000\t0000000\"/></w:p>"),
         {true, false, false}},
        // Nesting up to the limit, and past it.
        {nested(250) + nested(250), {true, true}},
        {nested(251) + nested(251) + nested(252), {false, false, false}},
        {nested(252) + nested(253), {}},
        {plain + nested(251) + plain + nested(250), {true, false, true, true}},
        // Children passed over after some in a row that broke the rules.
        {plain + "<w:p><w:r><w:t>a &amp; b</w:t></w:r></w:p><w:p><w:r><w:t>a &amp; b</w:t></w:r></w:p>" + plain + plain,
         {true, false, false, false, true}},
    };
    // Plain paragraphs after each case make the text long enough for the reader to keep the tags
    // it meets, and a child to be read at once as the one before it was.
    std::string filler;
    for (int i = 0; i < 120; ++i) filler += plain;
    for (Threading threading : {Threading::never, Threading::always}) {
        for (const auto& c : cases)
            for (const bool long_text : {false, true}) {
                const std::string xml =
                    "<w:document" + w + "><w:body>" + c.body + (long_text ? filler : "") + "</w:body></w:document>";
                BlockStream plain(xml, options(threading, 256));
                const auto expected = streamed(plain);
                BlockStream::Options o = options(threading, 256);
                o.as_text = {"w:p"};
                o.text_names = {"w:r", "w:t"};
                o.text_any_below = {"w:rPr"};
                o.text_refused = {"w:del"};
                BlockStream s(xml, o);
                std::vector<std::string> got;
                std::vector<bool> text;
                std::size_t depth = 0;
                while (true) {
                    auto r = s.next();
                    if (r && r->kind == Kind::text) {
                        if (depth == 2) text.push_back(true);
                        auto tree = s.tree_of(r->element->source);
                        ASSERT_TRUE(tree) << c.body.substr(0, 160);
                        // As the whole element's: its name and attributes, its tree, its text.
                        Elem as_whole = tree->root();
                        as_whole.source = r->element->source;
                        as_whole.source_state = r->element->source_state;
                        EXPECT_EQ(described(*r->element, false), described(as_whole, false));
                        got.push_back("whole " + described(as_whole, true) + " @" + std::to_string(r->read_to));
                        continue;
                    }
                    if (r && r->kind == Kind::whole && depth == 2) text.push_back(false);
                    if (r && r->kind == Kind::start) ++depth;
                    if (r && r->kind == Kind::end) --depth;
                    got.push_back(described(r));
                    if (!r || r->kind == Kind::done) break;
                }
                EXPECT_EQ(got, expected) << c.body.substr(0, 160);
                if (!c.text.empty()) {
                    // The case's own children.
                    if (long_text) text.resize(std::min(text.size(), c.text.size()));
                    EXPECT_EQ(text, c.text) << c.body.substr(0, 160);
                }
            }
    }
}

// What a reader makes of each child given as its text, where the parse gives it: once for each
// such child and for no other item, in document order, made from that child, and kept intact
// while the parse goes on ahead (small batches, several ahead) until the reader has the item.
TEST(BlockStream, DigestsChildrenGivenAsText) {
    const std::string w = " xmlns:w=\"" + kWordMain + "\"";
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += i % 7 == 3 ? "<w:p><w:r><w:t>a &amp; b</w:t></w:r></w:p>"
                           : "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    body += "<w:tbl><w:tr><w:p><w:r><w:t>in a row</w:t></w:r></w:p></w:tr></w:tbl>";
    const std::string xml = "<w:document" + w + "><w:body>" + body + "</w:body></w:document>";
    struct Digest {
        std::size_t order;
        std::size_t size;
        char text[1];  // `size` bytes: the child's text
    };
    for (Threading threading : {Threading::never, Threading::always}) {
        BlockStream::Options o = options(threading, 256, 4);
        o.as_text = {"w:p"};
        o.text_names = {"w:r", "w:t"};
        std::size_t made = 0;
        o.digest = [&made](const Elem& child, BlockStreamRoom& room) -> const void* {
            void* at = room.alloc(offsetof(Digest, text) + child.source.size(), alignof(Digest));
            auto* d = static_cast<Digest*>(at);
            d->order = made++;
            d->size = child.source.size();
            std::memcpy(d->text, child.source.data(), child.source.size());
            return d;
        };
        BlockStream s(xml, o);
        std::size_t texts = 0;
        while (true) {
            auto r = s.next();
            ASSERT_TRUE(r);
            if (r->kind == Kind::done) break;
            if (r->kind != Kind::text) {
                EXPECT_EQ(r->digest, nullptr);
                continue;
            }
            ASSERT_NE(r->digest, nullptr);
            const auto* d = static_cast<const Digest*>(r->digest);
            EXPECT_EQ(d->order, texts);
            EXPECT_EQ(std::string_view(d->text, d->size), r->element->source);
            ++texts;
        }
        // All but the first paragraph (its tags not met before) and those holding a reference.
        EXPECT_EQ(texts, made);
        EXPECT_GT(texts, 150u);
    }
}

// The reader keeps nothing of a child once read: the elements are counted for each child, not
// for the document, so a body of more elements in all than a document parsed whole may hold is
// read, children given whole and as their text alike; a whole parse of it is refused.
TEST(BlockStream, CountsTheElementsOfEachChildApart) {
    const std::string w = " xmlns:w=\"" + kWordMain + "\"";
    std::string child = "<w:p>";
    for (int i = 0; i < 4000; ++i) child += "<w:r/>";
    child += "</w:p>";
    const std::size_t children = limits::kMaxElements / 4000 + 2;
    std::string body;
    body.reserve(children * child.size());
    for (std::size_t i = 0; i < children; ++i) body += child;
    const std::string xml = "<w:document" + w + "><w:body>" + body + "</w:body></w:document>";
    EXPECT_EQ(Tree::parse(xml).error(), XmlError::limit("too many XML elements"));
    for (bool as_text : {false, true}) {
        SCOPED_TRACE(as_text ? "as text" : "whole");
        BlockStream::Options o = options(Threading::never);
        if (as_text) {
            o.as_text = {"w:p"};
            o.text_names = {"w:r"};
        }
        BlockStream s(xml, o);
        std::size_t read = 0;
        while (true) {
            auto r = s.next();
            ASSERT_TRUE(r) << r.error().message();
            if (r->kind == Kind::done) break;
            if (r->kind == Kind::text || r->kind == Kind::whole) {
                ++read;
                if (read == children && as_text) {
                    auto tree = s.tree_of(r->element->source);
                    ASSERT_TRUE(tree) << tree.error().message();
                    EXPECT_EQ(tree->els().size(), 4000u);
                }
            }
        }
        EXPECT_EQ(read, children);
    }
}

// The parse's thread is sent off the reader's processor to start, and runs wherever the process
// may once it runs: from its first item on, its processors are the reader's, on one processor or
// on several, and the reader's stay as they were.
TEST(BlockStream, ParseThreadRunsWhereverTheReaderMay) {
    const std::string w = " xmlns:w=\"" + kWordMain + "\"";
    std::string body;
    for (int i = 0; i < 300; ++i) body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
    const std::string xml = "<w:document" + w + "><w:body>" + body + "</w:body></w:document>";
    auto read = [&] {
        cpu_set_t reader;
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof reader, &reader), 0);
        BlockStream::Options o = options(Threading::always, 256, 4);
        o.as_text = {"w:p"};
        o.text_names = {"w:r", "w:t"};
        std::size_t seen = 0, elsewhere = 0;
        o.digest = [&](const Elem&, BlockStreamRoom&) -> const void* {
            cpu_set_t parse;
            if (sched_getaffinity(0, sizeof parse, &parse) != 0 || !CPU_EQUAL(&parse, &reader)) ++elsewhere;
            ++seen;
            return nullptr;
        };
        {
            BlockStream s(xml, o);
            ASSERT_TRUE(s.threaded());
            std::size_t items = 0;
            while (true) {
                auto r = s.next();
                ASSERT_TRUE(r);
                if (r->kind == Kind::done) break;
                ++items;
            }
            EXPECT_GT(items, 300u);
        }
        EXPECT_GT(seen, 250u);
        EXPECT_EQ(elsewhere, 0u) << "of " << seen;
        cpu_set_t after;
        ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
        EXPECT_TRUE(CPU_EQUAL(&after, &reader));
    };
    {
        SCOPED_TRACE("the process's processors");
        read();
    }
    {
        SCOPED_TRACE("one processor");
        on_one_processor(read);
    }
}

}  // namespace

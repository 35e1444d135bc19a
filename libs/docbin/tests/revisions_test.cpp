// Tracked changes of real documents: the inserted and deleted text and paragraph marks, with
// their authors and dates, as the office suite reads them from the same files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/model/table.hpp"
#include "docbin/revisions.hpp"
#include "docbin/tests/docbin_fixture.hpp"

namespace {

using namespace qw_docbin_test;
namespace doc = quirewell::doc;

// One stretch of tracked text: "+" inserted or "-" deleted, the author, the date and the text
// (a paragraph mark written as "¶").
struct Change {
    std::string kind, author, date, text;
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << c.kind << " [" << c.author << "] " << c.date << " \"" << c.text << "\"";
}

class Collect {
public:
    explicit Collect(const doc::Document& d) : d_(d) {}

    void blocks(const doc::Blocks& bs) {
        for (const auto& b : bs) {
            if (const auto* p = b->para()) para(*p);
            if (const auto* t = b->table())
                for (const auto& row : t->rows)
                    for (const auto& cell : row.cells) blocks(cell.blocks);
        }
    }

    std::vector<Change> changes;

private:
    void piece(const doc::props::CharProps& props, std::string_view text) {
        for (const auto& rev : {props.ins, props.del}) {
            if (!rev) continue;
            ASSERT_LT(*rev, d_.revisions.size());
            const doc::Revision& r = d_.revisions[*rev];
            const std::string kind = r.kind == doc::RevisionKind::insert ? "+" : "-";
            if (kind != (rev == props.ins ? "+" : "-")) ADD_FAILURE() << "revision of the wrong kind";
            if (!changes.empty() && changes.back().kind == kind && changes.back().author == r.author &&
                changes.back().date == r.date && last_ == *rev)
                changes.back().text.append(text);
            else
                changes.push_back(Change{kind, r.author, r.date, std::string(text)});
            last_ = *rev;
            return;
        }
        last_ = ~0u;
    }

    void para(const doc::para::Paragraph& p) {
        std::size_t at = 0;
        for (const auto& run : p.runs) {
            piece(*run.props, std::string_view(p.text).substr(at, run.len));
            at += run.len;
        }
        piece(*p.mark, "¶");
    }

    const doc::Document& d_;
    std::uint32_t last_ = ~0u;
};

// The office suite's reading of the tracked changes (its conversion to the XML format), in
// the order of the text.
TEST(DocbinRevisions, TrackedChangesAreThoseTheOfficeSuiteReads) {
    struct Case {
        const char* file;
        std::vector<Change> changes;
    };
    const std::string bs = "BSanders", rl = "Ryan Lauck", ta = "Allison, Timothy B.";
    const Case cases[] = {
        {"MarkAuthorsTable.doc",
         {{"-", bs, "2010-03-08T15:57:00Z", " inserted from the Project Workflow Overview document."},
          {"+", " ", "2010-05-26T09:51:00Z", " "},
          {"+", rl, "2010-05-26T09:14:00Z", " my insert"},
          {"+", " ", "2010-05-26T09:52:00Z", ", other than unforeseen catastrophes"},
          {"-", bs, "2010-03-08T15:58:00Z", "The two top level models making up the framework are:"},
          {"+", " ", "2010-05-26T09:55:00Z", "I"},
          {"-", " ", "2010-05-26T09:55:00Z", "The"},
          {"+", " ", "2010-05-26T09:55:00Z", "en"},
          // The suite gives all three letters the later minute.
          {"-", " ", "2010-05-26T09:55:00Z", "i"},
          {"-", " ", "2010-05-26T09:54:00Z", "le"},
          {"+", bs, "2010-03-08T15:57:00Z", "Adding something here for tracked changes"},
          {"+", " ", "2010-05-26T09:52:00Z", "¶Adding something else for tracked changes"},
          {"+", bs, "2010-03-08T15:57:00Z", "inserted from the Project Workflow Overview document."}}},
        {"test_2006ml.doc",
         {{"+", ta, "2016-11-22T13:45:00Z", "dog"},
          {"-", ta, "2016-11-22T13:45:00Z", "frog"},
          {"+", ta, "2016-11-29T12:51:00Z", "Second paragraph here¶"},
          {"-", ta, "2016-11-29T12:51:00Z", "Second paragraph here¶"},
          // The suite keeps "Deleted paragraph1", before the deleted table, as ordinary text.
          {"-", ta, "2016-11-23T06:48:00Z",
           "Deleted paragraph1¶Del r1c1¶Del r1c2¶Del r2c1¶Del r2c2¶¶Deleted paragraph2¶"},
          {"-", ta, "2016-11-29T12:52:00Z", "R2c1¶R2c2¶"},
          {"+", ta, "2016-11-29T12:52:00Z", "R4c1"},
          {"-", ta, "2016-11-29T12:52:00Z", "R3c1"},
          {"-", ta, "2016-11-29T12:52:00Z", "R4c1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto d = read_doc(c.file);
        Collect got(d);
        got.blocks(d.body);
        EXPECT_EQ(got.changes, c.changes);
    }
}

// The marks a modifier list sets, and the packed dates they carry.
TEST(DocbinRevisions, MarksAndDatesOfModifiers) {
    namespace rv = quirewell::docbin::revisions;
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        Bytes grpprl;
        bool ins, del;
        std::uint16_t ins_author, del_author;
        std::string ins_date, del_date;
    };
    // 2010-03-08 15:57: minute 57, hour 15, day 8, month 3, year 110 (weekday 1).
    const Bytes date = {0xF9, 0x43, 0xE3, 0x26};
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& b : parts) out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    const Case cases[] = {
        {{}, false, false, 0, 0, "", ""},
        {cat({{0x01, 0x08, 0x01}, {0x04, 0x48, 0x02, 0x00}, {0x05, 0x68}, date}), true, false, 2, 0,
         "2010-03-08T15:57:00Z", ""},
        {cat({{0x00, 0x08, 0x01}, {0x63, 0x48, 0x03, 0x00}, {0x64, 0x68}, date}), false, true, 0, 3, "",
         "2010-03-08T15:57:00Z"},
        // Set, then cleared again; "the opposite of the style" sets it; "as the style" does not.
        {{0x01, 0x08, 0x01, 0x01, 0x08, 0x00}, false, false, 0, 0, "", ""},
        {{0x00, 0x08, 0x81}, false, true, 0, 0, "", ""},
        {{0x00, 0x08, 0x80}, false, false, 0, 0, "", ""},
        // A date with month 13 is no date.
        {{0x05, 0x68, 0xF9, 0x43, 0xED, 0x26, 0x01, 0x08, 0x01}, true, false, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.grpprl));
        rv::Marks m;
        quirewell::docbin::for_each_sprm(c.grpprl, [&](const quirewell::docbin::Sprm& s) { m.apply(s); });
        EXPECT_EQ(m.ins, c.ins);
        EXPECT_EQ(m.del, c.del);
        EXPECT_EQ(m.ins_author, c.ins_author);
        EXPECT_EQ(m.del_author, c.del_author);
        EXPECT_EQ(rv::date_of(m.ins_date), c.ins_date);
        EXPECT_EQ(rv::date_of(m.del_date), c.del_date);
    }
}

}  // namespace

// Date pictures, and dates, times and fields put in at the caret: shown dates are those of the
// local time zone.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "command_fixture.hpp"
#include "doc/model/document.hpp"
#include "engine/cmd/insert/date_format.hpp"
#include "engine/cmd/insert/date_format_internal.hpp"
#include "engine/cmd/target.hpp"

using namespace quirewell;
using namespace quirewell::engine;
using nlohmann::json;
namespace obj = doc::para::obj;
namespace insert = quirewell::engine::cmd::insert;

namespace {

using engine::testing::kObjectChar;

// The time zone of the process for the life of the object, put back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = ::getenv("TZ")) before_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (before_)
            ::setenv("TZ", before_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> before_;
};

// 2026-03-05 14:07:09 UTC, a Thursday.
constexpr int64_t kMarch5 = 1772719629;

int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A zone whose date differs from the UTC date at this moment: 14 hours ahead in the afternoon
// (UTC), 12 hours behind in the morning.
const char* zone_off_the_utc_date() {
    const int64_t hour = now_seconds() % 86400 / 3600;
    return hour >= 10 ? "QWT-14" : "QWT12";
}

TEST(DatePictures, TokensByLengthAndCase) {
    const int64_t days = insert::detail::days_from_civil(2026, 3, 5);
    const struct {
        const char* picture;
        int hour, minute, second;
        const char* text;
    } cases[] = {
        {"M/d/yyyy", 14, 7, 9, "3/5/2026"},
        {"yyyy-MM-dd", 14, 7, 9, "2026-03-05"},
        {"dddd, MMMM d, yyyy", 14, 7, 9, "Thursday, March 5, 2026"},
        {"MMM-yy", 14, 7, 9, "Mar-26"},
        {"d-MMM-yy", 14, 7, 9, "5-Mar-26"},
        {"h:mm am/pm", 14, 7, 9, "2:07 PM"},
        {"h:mm:ss am/pm", 14, 7, 9, "2:07:09 PM"},
        {"HH:mm", 14, 7, 9, "14:07"},
        {"HH:mm:ss", 14, 7, 9, "14:07:09"},
        {"h:mm am/pm", 9, 5, 0, "9:05 AM"},
        {"HH:mm", 9, 5, 0, "09:05"},
        {"hh:mm AM/PM", 9, 5, 0, "9:05 AM"},  // the 12-hour clock's hour ignores how many h letters
        {"hh", 0, 0, 0, "12"},
        {"hhh h", 21, 0, 0, "9 9"},
        {"Q mmm s", 9, 5, 3, "Q 05 3"},
        {"ddd yyyyy", 9, 5, 3, "Thu 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insert::format_date_parts(c.picture, 2026, 3, 5, c.hour, c.minute, c.second, days), c.text)
            << c.picture;
    // A month outside 1 to 12 is named January.
    EXPECT_EQ(insert::format_date_parts("MMMM MMM M", 2026, 13, 1, 0, 0, 0, 0), "January Jan 13");
    EXPECT_EQ(insert::format_date_parts("MMMM", 2026, 0, 1, 0, 0, 0, 0), "January");
}

TEST(DatePictures, TheMomentIsShownInTheLocalTimeZone) {
    {
        const TimeZone ahead("QWT-10");
        EXPECT_EQ(insert::format_date_at("yyyy-MM-dd HH:mm:ss dddd", kMarch5), "2026-03-06 00:07:09 Friday");
    }
    {
        const TimeZone behind("QWT5");
        EXPECT_EQ(insert::format_date_at("yyyy-MM-dd h:mm am/pm dddd", kMarch5), "2026-03-05 9:07 AM Thursday");
    }
    const TimeZone utc("UTC0");
    EXPECT_EQ(insert::format_date_at("M/d/yyyy HH:mm:ss", kMarch5), "3/5/2026 14:07:09");
    // A moment before 1970 keeps its own weekday.
    EXPECT_EQ(insert::format_date_at("dddd, MMMM d, yyyy", -86400), "Wednesday, December 31, 1969");
}

class FieldInsert : public engine::testing::CommandTest {};

TEST_F(FieldInsert, DateAndTimeAsTextOrAsADateField) {
    const TimeZone zone(zone_off_the_utc_date());
    // Either side of the command, in case the clock passes midnight during it.
    const auto local = [](const char* picture, int64_t at) { return insert::format_date_at(picture, at); };
    load("ab");
    caret(0, 1);
    const int64_t t0 = now_seconds();
    const json r = run("insert.dateTime");
    const int64_t t1 = now_seconds();
    const std::string text = para(0).text.substr(1, para(0).text.size() - 2);
    EXPECT_TRUE(text == local("M/d/yyyy", t0) || text == local("M/d/yyyy", t1)) << text;
    {
        const TimeZone utc("UTC0");
        EXPECT_NE(text, local("M/d/yyyy", t0)) << "the UTC date is not the user's";
    }
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 1 + text.size())));
    EXPECT_EQ(r, cmd::sel_result(s));

    // With "update" the date is a DATE field holding its picture; a selection is replaced.
    load("replace me");
    select(0, 0, 0, 7);
    run("insert.dateTime", {{"format", "dddd \"d\" HH"}, {"update", true}});
    EXPECT_EQ(para(0).text, std::string(kObjectChar) + " me");
    const auto* f = para(0).objects.at(0).as<obj::Field>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->instr, "DATE \\@ \"dddd \"d\" HH\"");
    EXPECT_TRUE(f->result == local("dddd \"d\" HH", t0) || f->result == local("dddd \"d\" HH", now_seconds()))
        << f->result;
    EXPECT_FALSE(f->locked);
    EXPECT_FALSE(f->code);
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 3)));

    // "update" must be the boolean true.
    load("");
    run("insert.dateTime", {{"format", "yyyy"}, {"update", "true"}});
    EXPECT_TRUE(para(0).objects.empty());
    EXPECT_EQ(para(0).text.size(), 4u);
}

TEST_F(FieldInsert, FieldsAreTrimmedAndReplaceTheSelection) {
    load("one two");
    ASSERT_TRUE(edit_para(0).format(4, 7, [](doc::props::CharProps& p) { p.italic = true; }));
    const struct {
        json args;
        std::string error;
    } refused[] = {
        {json::object(), "bad parameters: `instr` (string) is required"},
        {json{{"instr", 1}}, "bad parameters: `instr` (string) is required"},
        {json{{"instr", "   "}}, "bad parameters: bad field code"},
        {json{{"instr", std::string(4097, 'x')}}, "bad parameters: bad field code"},
    };
    select(0, 4, 0, 7);
    for (const auto& c : refused) EXPECT_EQ(fails("insert.field", c.args), c.error) << c.args.dump();
    EXPECT_EQ(para(0).text, "one two") << "nothing changed";

    run("insert.field", {{"instr", "  MERGEFIELD Name \t"}, {"result", "«Name»"}});
    EXPECT_EQ(para(0).text, "one " + std::string(kObjectChar));
    const auto* f = para(0).objects.at(0).as<obj::Field>();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->instr, "MERGEFIELD Name");
    EXPECT_EQ(f->result, "«Name»");
    EXPECT_EQ(para(0).props_at(7).italic, true) << "the typing properties of the replaced text";
    EXPECT_EQ(s.selection, Selection::caret(doc::Pos::body(0, 7)));

    const std::string longest(4096, 'x');
    run("insert.field", {{"instr", longest}});
    EXPECT_EQ(para(0).objects.at(1).as<obj::Field>()->instr, longest);
    EXPECT_EQ(para(0).objects.at(1).as<obj::Field>()->result, "");

    // The three quick fields.
    for (const auto& [id, instr] : {std::pair{"insert.dateField", "DATE"}, std::pair{"insert.timeField", "TIME"},
                                    std::pair{"insert.pageField", "PAGE"}}) {
        load("pick");
        select(0, 0, 0, 4);
        run(id);
        EXPECT_EQ(para(0).text, kObjectChar) << id;
        ASSERT_EQ(para(0).objects.size(), 1u) << id;
        EXPECT_EQ(para(0).objects[0].as<obj::Field>()->instr, instr);
    }
}

}  // namespace

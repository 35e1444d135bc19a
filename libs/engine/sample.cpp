#include "engine/sample.hpp"

#include <chrono>
#include <initializer_list>
#include <utility>

#include "doc/model/block.hpp"
#include "doc/styles/numbering.hpp"
#include "engine/cmd/clock_internal.hpp"
#include "engine/cmd/insert/date_format.hpp"

namespace quirewell::engine::sample {
namespace {

using doc::para::Paragraph;
using doc::props::CharProps;

struct RunText {
    std::string_view text;
    CharProps props;
};

CharProps bold() {
    CharProps p;
    p.bold = true;
    return p;
}
CharProps italic() {
    CharProps p;
    p.italic = true;
    return p;
}

Paragraph para(std::string_view style, std::initializer_list<RunText> runs) {
    Paragraph p;
    if (!style.empty()) p.props.mut().style = std::string(style);
    for (const auto& r : runs) (void)p.insert_text(p.text.size(), r.text, r.props);
    return p;
}

Paragraph para(std::string_view style, std::string_view text) { return para(style, {{text, {}}}); }

void append(doc::Document& d, Paragraph p) { d.body.push_back(doc::para_block(std::move(p))); }

// Starts from a new document whose body is empty, so that the blocks are appended in order.
doc::Document empty_body() {
    doc::Document d;
    d.body.clear();
    return d;
}

Paragraph list_item(uint32_t num, std::initializer_list<RunText> runs) {
    Paragraph p = para("ListParagraph", runs);
    p.props.mut().numbering = doc::props::NumRef{num, 0};
    return p;
}

doc::table::Table equipment_table() {
    doc::table::Table t(5, 4, 468);
    static const char* const kCells[5][4] = {
        {"Equipment", "Location", "Steward", "Booking"},
        {"Etching press", "Back room", "Ines K.", "Sign-up sheet"},
        {"Kiln (cone 10)", "Yard shed", "Tomas R.", "48 h notice"},
        {"Large-format printer", "Office", "Maya L.", "Calendar"},
        {"Light table", "North windows", "Anyone", "First come"},
    };
    for (std::size_t r = 0; r < 5; ++r)
        for (std::size_t c = 0; c < 4; ++c) t.rows[r].cells[c].blocks[0] = doc::para_block(para("", kCells[r][c]));
    t.props.mut().style = "GridTable4AccentBlue";
    t.props.mut().look = doc::props::TableLook{true, false, true, true, false, false};
    t.rows[0].props.mut().header = true;
    return t;
}

}  // namespace

namespace detail {

// A date written with the picture "MMMM d, yyyy": full English month, day, four-digit year.
std::string long_date(int64_t seconds) {
    const std::string iso = cmd::iso_utc(seconds);  // yyyy-mm-ddT…, in UTC
    const int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    return cmd::insert::format_date_parts("MMMM d, yyyy", std::stoll(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)),
                                          std::stoi(iso.substr(8, 2)), 0, 0, 0, days);
}

}  // namespace detail

doc::Document sample_document() {
    doc::Document d = empty_body();
    d.core.title = "The Open Studio Handbook";
    d.core.creator = "Velmarrow Dore";
    using doc::numbering::ListKind;
    uint32_t bullets =
        d.numbering.try_add_levels(doc::numbering::levels_for(ListKind{ListKind::bullet, 0}), std::nullopt).value_or(0);
    uint32_t numbers =
        d.numbering.try_add_levels(doc::numbering::levels_for(ListKind{ListKind::number, 0}), std::nullopt).value_or(0);

    append(d, para("Title", "The Open Studio Handbook"));
    append(d, para("Subtitle", "How a small community of makers shares space, tools and time"));
    append(
        d,
        para("", {{"Every Thursday evening the old print shop on Alder Street fills with people who make things. ", {}},
                  {"Painters", bold()},
                  {" set up by the north windows, ", {}},
                  {"letterpress", italic()},
                  {" regulars claim the back room, and somebody always brings bread. This handbook collects the "
                   "habits, rules and small courtesies that keep the place running smoothly for everyone who walks "
                   "in, from first-time visitors to the founding members of this studio, too.",
                   {}}}));
    append(d, para("Heading1", "Why share a studio?"));
    append(d, para("",
                   "Rent is the obvious reason, but it is not the best one. A shared room puts a kiln, a press and a "
                   "dozen opinions within reach of every project. People teach each other without planning to, and "
                   "unfinished work gets a second look. Above all, deadlines feel lighter in company too."));
    Paragraph quote = para("Quote", "A studio is a place where unfinished things are welcome.");
    quote.props.mut().spaceBefore = 12;
    append(d, std::move(quote));
    append(d, para("Heading2", "What we agree on"));
    append(d, list_item(bullets,
                        {{"Clean as you go. ", bold()}, {"Leave a table the way you would like to find it.", {}}}));
    append(d, list_item(bullets, {{"Label what is yours. ", bold()},
                                  {"Unlabelled supplies on the commons shelf are fair game.", {}}}));
    append(d, list_item(bullets, {{"Ask before you borrow. ", bold()},
                                  {"Even from the shelf, a quick note helps everyone keep track.", {}}}));
    append(d, list_item(bullets, {{"Quiet hours ", bold()}, {"run from 9 to 11 on weekday mornings.", {}}}));
    append(d, para("Heading2", "Shared equipment"));
    append(d, para("",
                   "The table below lists what the membership owns together and who keeps each item in working "
                   "order."));
    d.body.push_back(doc::SharedBlock(doc::Block(equipment_table())));
    append(d, para("Heading2", "Opening the studio"));
    append(d, list_item(numbers, {{"Switch on the main breaker by the door.", {}}}));
    append(d, list_item(numbers, {{"Open both skylights unless it is raining.", {}}}));
    append(d, list_item(numbers, {{"Start the kettle. This step is not optional.", {}}}));
    append(d, list_item(numbers, {{"Check the booking sheet for the kiln and press.", {}}}));
    append(d, para("Heading1", "Membership"));
    CharProps accent = bold();
    accent.color = doc::props::TextColor::of(doc::props::Rgb{21, 96, 130});
    append(d,
           para("", {{"Membership is ", {}},
                     {"pay what you can", accent},
                     {", reviewed every season. Dues cover rent, power and the upkeep of shared tools, and nobody is "
                      "turned away for lack of money. Members who can give more keep the doors open for those who "
                      "can give less, this season.",
                      {}}}));
    CharProps link;
    link.style = "Hyperlink";
    link.link = "https://example.org/open-studio";
    append(d, para("", {{"Questions go to the front desk, or to the notice board by the sink. ", {}},
                        {"Visit the community board", link},
                        {" for events.", {}}}));

    Paragraph footer;
    footer.props.mut().style = "Footer";
    footer.props.mut().align = doc::props::Align::center;
    doc::para::obj::Field page;
    page.instr = "PAGE";
    page.result = "1";
    (void)footer.insert_object(0, doc::para::InlineObject(std::move(page)), {});
    Paragraph header = para("Header", "The Open Studio Handbook\t\tSpring edition");
    doc::props::Borders borders;
    borders.bottom = doc::props::Border{doc::props::BorderStyle::single, 0.5f, doc::props::Rgb{191, 191, 191}, 4};
    header.props.mut().borders = borders;
    auto footer_id = d.try_add_part(doc::PartKind::footer, {doc::para_block(std::move(footer))});
    auto header_id = d.try_add_part(doc::PartKind::header, {doc::para_block(std::move(header))});
    if (footer_id) d.lastSection.footers.default_ = *footer_id;
    if (header_id) d.lastSection.headers.default_ = *header_id;
    return d;
}

namespace detail {

// The letter dated at a time given in seconds since 1970 (UTC).
doc::Document letter_at(int64_t seconds) {
    doc::Document d = empty_body();
    for (auto [style, text] : std::initializer_list<std::pair<std::string_view, std::string>>{
             {"Title", "Your Name"},
             {"", "123 Your Street \u00B7 City, ST 00000 \u00B7 you@example.com"},
             {"", ""},
             {"", detail::long_date(seconds)},
             {"", ""},
             {"", "Recipient Name"},
             {"", "Title, Company"},
             {"", "Street Address"},
             {"", ""},
             {"", "Dear Recipient,"},
             {"",
              "Start with a sentence that says why you are writing. Then add a short paragraph or two with all "
              "the details your reader needs to act on it."},
             {"", "Thank you for your time."},
             {"", "Sincerely,"},
             {"", ""},
             {"", "Your Name"}})
        append(d, para(style, text));
    return d;
}

}  // namespace detail

doc::Document letter() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return detail::letter_at(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

doc::Document report() {
    doc::Document d = empty_body();
    for (auto [style, text] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"Title", "Report Title"},
             {"Subtitle", "Subtitle or date"},
             {"Heading1", "Summary"},
             {"", "Summarise the findings in two or three sentences."},
             {"Heading1", "Background"},
             {"", "Describe the context and the question the report answers."},
             {"Heading1", "Findings"},
             {"Heading2", "First finding"},
             {"", "Explain the evidence."},
             {"Heading1", "Recommendations"},
             {"", "List what should happen next."}})
        append(d, para(style, text));
    return d;
}

doc::Document resume() {
    doc::Document d = empty_body();
    auto entry = [](std::string_view title, std::string_view dates) {
        Paragraph p;
        p.props.mut().tabs = std::vector<doc::props::TabStop>{
            doc::props::TabStop{468, doc::props::TabAlign::right, doc::props::TabLeader::none}};
        (void)p.insert_text(0, title, {});
        if (!dates.empty()) (void)p.insert_text(p.text.size(), "\t" + std::string(dates), italic());
        return p;
    };
    append(d, para("Title", "Robin Vale"));
    append(d, para("", "Illustrator \u00B7 robin@example.com \u00B7 robinvale.example.com"));
    append(d, para("Heading1", "Experience"));
    append(d, entry("Lead Illustrator, Harbor Books", "2021 \u2013 present"));
    append(d, entry("Freelance Illustrator", "2016 \u2013 2021"));
    append(d, para("Heading1", "Education"));
    append(d, entry("BFA Illustration, Coastal College of Art", "2016"));
    append(d, para("Heading1", "Skills"));
    append(d, entry("Ink, gouache, digital painting, book layout, lettering", ""));
    return d;
}

}  // namespace quirewell::engine::sample

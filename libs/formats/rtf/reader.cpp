// The RTF reader: a tolerant tokenizer over the raw bytes with a bounded group stack, the
// destinations that route words and text, the head tables, code pages (single-byte Windows
// pages and the double-byte East Asian ones through ICU), fields, bookmarks, pictures, tables,
// sections with their headers and footers, and paragraph finishing into an interchange flow.
#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/eq/ruby_field.hpp"
#include "doc/model/block.hpp"
#include "doc/model/budget.hpp"
#include "doc/model/document.hpp"
#include "doc/model/form_field.hpp"
#include "doc/text/encoding.hpp"
#include "formats/hub/codecs.hpp"
#include "formats/hub/codecs_internal.hpp"
#include "formats/hub/flow.hpp"
#include "formats/hub/to_doc.hpp"
#include "formats/rtf/common.hpp"
#include "formats/rtf/rtf.hpp"

namespace quirewell::formats::rtf {

namespace {

using model::Cell;
using model::FBlock;
using model::Fmt;
using model::Para;
using model::ParaKind;
using model::Rgb;
namespace props = doc::props;

constexpr std::size_t kMaxStack = 512;
constexpr std::size_t kMaxPicture = 67108864;
constexpr std::size_t kMaxTable = 4096;
constexpr std::size_t kMaxAuthors = 10000;
constexpr std::size_t kMaxFields = 100000;
constexpr std::size_t kMaxCells = 63;
constexpr std::size_t kMaxRows = 32767;
constexpr std::size_t kMaxSections = 9999;

enum class Dest : std::uint8_t {
    Text,
    Skip,
    FontTable,
    ColorTable,
    StyleSheet,
    InfoField,
    ListTable,
    ListOverrideTable,
    FieldInst,
    Picture,
    BookmarkName,
    RevisionTable,
    FormField,  // a field's form data (\formfield) and the name it gives (\ffname)
    FormName
};
enum class InfoKind : std::uint8_t { None, Title, Author, Subject, Keywords, Description };
enum class Merge : std::uint8_t { none, first, continue_ };

struct St {
    std::optional<std::size_t> field_index;
    Fmt fmt;
    std::uint8_t unicode_skip = 1;
    std::optional<std::uint16_t> code_page;
    Dest dest = Dest::Text;
    InfoKind info_kind = InfoKind::None;
    bool hidden = false;
    bool in_table = false;
    bool rev_inserted = false, rev_deleted = false;
    std::int32_t rev_author = 0, rev_author_del = 0, rev_time = 0, rev_time_del = 0;
    // paragraph part ("pard")
    std::optional<std::int32_t> list_override, space_before, space_after, left_indent, right_indent, first_indent;
    std::optional<std::uint8_t> outline_level;
    props::Borders borders;
    char border_side = 0;  // 0, 't', 'l', 'b' or 'r'
    std::int32_t style_index = 0;
    std::int32_t line = 0;
    bool line_multiple = false;
    bool page_break_before = false;
    bool contextual = false;  // no space between it and a paragraph of its style (\contextualspace)
    bool shaded = false;      // a background colour of its own (\cbpat), which the flow has no place for
    std::optional<props::Align> align;
    std::uint8_t list_level = 0;
    // The tab stops set so far, and the alignment and leader of the next one (\tqr, \tldot…).
    std::vector<props::TabStop> tabs;
    props::TabAlign tab_align = props::TabAlign::left;
    props::TabLeader tab_leader = props::TabLeader::none;

    void pard() {
        tabs.clear();
        tab_align = props::TabAlign::left;
        tab_leader = props::TabLeader::none;
        list_override.reset();
        space_before.reset();
        space_after.reset();
        left_indent.reset();
        right_indent.reset();
        first_indent.reset();
        outline_level.reset();
        align.reset();
        borders = {};
        border_side = 0;
        style_index = 0;
        line = 0;
        line_multiple = in_table = page_break_before = contextual = shaded = false;
        list_level = 0;
        code_page.reset();
    }
};

struct CellDef {
    std::optional<Rgb> shading;
    props::Borders borders;
    std::int32_t right = 0;
    Merge vmerge = Merge::none;
    Merge hmerge = Merge::none;
};

// The table being read: its row definition, the cell and row being read, and the rows read so far.
struct TableLevel {
    CellDef pending_cell;
    std::vector<CellDef> cell_defs;
    bool header_row = false;
    // The row definition's height (\trrh): at least, or exactly where negative.
    std::optional<model::RowHeight> row_height;
    std::vector<std::optional<model::RowHeight>> row_heights;  // of the rows kept
    std::vector<FBlock> cell_blocks;
    std::vector<Cell> row_cells;
    std::size_t row_cells_read = 0;   // the cells of the row being read, those past the limit too
    std::size_t widest_row_read = 0;  // the most cells a row of the table being read had
    std::vector<std::vector<Cell>> table_rows;
    std::vector<std::vector<std::int32_t>> row_edges;
};

struct Output {
    std::vector<FBlock> blocks;
    Para para;
    bool para_has_text = false;
    bool rule_flag = false;
    TableLevel table;
};

struct HeaderFooter {
    bool footer = false;
    std::uint8_t variant = 0;  // 0 default, 1 first page, 2 even pages
    bool operator==(const HeaderFooter&) const = default;
};
using SectionParts = std::vector<std::pair<HeaderFooter, std::vector<FBlock>>>;

struct SecFmt {
    std::optional<std::int32_t> paper_w, paper_h, margin_left, margin_right, margin_top, margin_bottom, header_y,
        footer_y, cols, col_space, page_start;
    bool landscape = false, line_between = false, restart_pages = false, title_page = false;
    doc::section::SectionStart break_kind = doc::section::SectionStart::nextPage;
    doc::NumFormat page_format{doc::NumFormat::decimal};

    static doc::section::SectionProps props(const SecFmt& s, const SecFmt& d) {
        doc::section::SectionProps p;
        auto pick = [](const std::optional<std::int32_t>& a, const std::optional<std::int32_t>& b) {
            return a ? a : b;
        };
        auto held = [](std::optional<std::int32_t> v, float lo, float hi, float fallback) {
            if (!v) return fallback;
            const float pt = static_cast<float>(*v) / 20;
            return pt >= lo && pt <= hi ? pt : fallback;
        };
        float w = held(pick(s.paper_w, d.paper_w), 72, 1584, 612);
        float h = held(pick(s.paper_h, d.paper_h), 72, 1584, 792);
        const bool landscape = (s.paper_w || s.paper_h) ? s.landscape : (s.landscape || d.landscape);
        if (landscape && h > w) std::swap(w, h);
        p.pageW = w;
        p.pageH = h;
        p.landscape = w > h;
        p.marginLeft = held(pick(s.margin_left, d.margin_left), 0, 720, 72);
        p.marginRight = held(pick(s.margin_right, d.margin_right), 0, 720, 72);
        p.marginTop = held(pick(s.margin_top, d.margin_top), 0, 720, 72);
        p.marginBottom = held(pick(s.margin_bottom, d.margin_bottom), 0, 720, 72);
        if (p.pageW - p.marginLeft - p.marginRight < 72) p.marginLeft = p.marginRight = 72;
        if (p.pageH - p.marginTop - p.marginBottom < 72) p.marginTop = p.marginBottom = 72;
        p.header = held(pick(s.header_y, d.header_y), 0, 720, 36);
        p.footer = held(pick(s.footer_y, d.footer_y), 0, 720, 36);
        p.gutter = 0;
        p.columns.count = s.cols ? static_cast<std::uint32_t>(std::clamp<std::int32_t>(*s.cols, 1, 45)) : 1;
        p.columns.space = s.col_space ? std::clamp(static_cast<float>(*s.col_space) / 20, 0.0f, 1584.0f) : 36;
        p.columns.separator = s.line_between;
        if (s.restart_pages)
            p.pageNumStart =
                s.page_start ? static_cast<std::uint32_t>(std::clamp<std::int32_t>(*s.page_start, 0, 32767)) : 1u;
        p.titlePage = s.title_page;
        p.start = s.break_kind;
        p.pageNumFormat = s.page_format;
        return p;
    }
};

// The key of a character (or other non-paragraph) style's number among the style sheet's
// entries: below zero, apart from the paragraph styles'.
std::int32_t char_style_key(std::int32_t number) {
    return -static_cast<std::int32_t>(std::min<std::int64_t>(std::abs(std::int64_t{number}), INT32_MAX - 1)) - 1;
}

// How a heading style of the file's style sheet looks: its text's formatting and its spacing,
// which the document's heading style of that level takes.
struct HeadingLook {
    model::Fmt fmt;
    std::optional<float> space_before, space_after;
};

// The line spacing of \sl and \slmult: none for single spacing (0).
std::optional<props::LineSpacing> line_spacing_of(std::int32_t line, bool multiple) {
    using Rule = props::LineSpacing::Rule;
    if (line < 0)
        return props::LineSpacing{Rule::exactly,
                                  std::clamp(static_cast<float>(-static_cast<std::int64_t>(line)) / 20, 1.0f, 1584.0f)};
    if (line > 0 && multiple)
        return props::LineSpacing{Rule::multiple, std::clamp(static_cast<float>(line) / 240, 0.06f, 132.0f)};
    if (line > 0) return props::LineSpacing{Rule::atLeast, std::min(static_cast<float>(line) / 20, 1584.0f)};
    return std::nullopt;
}

struct Outcome {
    std::string over_budget;  // the limit of the reading budget the document passed, as a message
    std::array<std::optional<HeadingLook>, 6> headings;
    model::Flow flow;
    doc::section::SectionProps last_section;
    std::vector<SectionParts> sections;
    std::optional<std::string> default_font;
    bool facing_pages = false;
    std::optional<float> default_size;  // of the text of Normal, as its entry gives it
    doc::Losses left_out;               // notes, comments, text boxes and placed pictures passed over
};

// The East Asian double-byte pages are read too: without them testRTF-ms932.rtf's Japanese title
// and text come out as pairs of Western characters.
bool is_double_byte(std::uint16_t cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

// Windows pages from our own tables, the East Asian ones through ICU's converters.
std::optional<std::uint16_t> supported_code_page(std::int32_t cp) {
    if (cp == 874 || (cp >= 1250 && cp <= 1258) || is_double_byte(static_cast<std::uint16_t>(cp)))
        return static_cast<std::uint16_t>(cp);
    return std::nullopt;
}

bool is_lead_byte(std::uint16_t cp, std::uint8_t b) {
    if (cp == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}

std::optional<std::uint16_t> charset_code_page(std::int32_t charset) {
    switch (charset) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 0:
        // The Western set: Word writes its Latin fonts so in Japanese, Chinese and Cyrillic
        // documents too, and their bytes are Windows-1252 whatever \ansicpg says.
        return 1252;
    default:
        return std::nullopt;
    }
}

// A table entry's name, trimmed. A literal ";" ends an entry and never gets into its name; one
// written as an escape (\'3b, \u59) is part of the name, trailing or not.
std::string entry_name(std::string_view s) { return trim(s); }

bool toggle(bool has_param, std::int32_t param) { return !has_param || param != 0; }

// The control words of the text destination, looked up once per word.
enum class W : std::uint8_t {
    unknown,
    plain,
    b,
    i,
    ul,
    ulnone,
    strike,
    scaps,
    caps,
    super_,
    sub,
    nosupersub,
    v,
    fs,
    f,
    cf,
    cb,
    cbpat,
    special,
    pard,
    s,
    ql,
    qc,
    qr,
    qj,
    li,
    ri,
    fi,
    sb,
    sa,
    sl,
    slmult,
    pagebb,
    contextualspace,
    tx,
    tb,
    tq,
    tl,
    intbl,
    outlinelevel,
    ls,
    ilvl,
    brdrside,
    brdrb,
    brdrstyle,
    brdrnone,
    brdrw,
    brdrcf,
    revised,
    deleted,
    revauth,
    revauthdel,
    revdttm,
    revdttmdel,
    par,
    nestcell,
    cell,
    row,
    sect,
    trowd,
    trhdr,
    trrh,
    clmgf,
    clmrg,
    clvmgf,
    clvmrg,
    clcbpat,
    clbrdr,
    paperw,
    paperh,
    margl,
    margr,
    margt,
    margb,
    landscape,
    u,
    uc,
    ansicpg,
    deff,
    fldrslt,
    cellx,
    field,
};

struct WordInfo {
    W w = W::unknown;
    char32_t ch = 0;                                        // special characters
    props::BorderStyle style = props::BorderStyle::single;  // border styles
    char side = 0;                                          // border sides
};

const std::unordered_map<std::string_view, WordInfo>& words() {
    static const auto* table = [] {
        auto* m = new std::unordered_map<std::string_view, WordInfo>;
        auto add = [&](std::string_view n, W w) { (*m)[n] = WordInfo{w}; };
        add("plain", W::plain);
        add("b", W::b);
        add("i", W::i);
        for (auto n : {"ul", "uld", "ulw", "uldb", "ulth", "ulthd", "uldash", "ulwave", "uldashd", "ulhwave", "ulldash",
                       "uldashdd"})
            add(n, W::ul);
        add("ulnone", W::ulnone);
        add("strike", W::strike);
        add("striked", W::strike);
        add("scaps", W::scaps);
        add("caps", W::caps);
        add("super", W::super_);
        add("up", W::super_);
        add("sub", W::sub);
        add("dn", W::sub);
        add("nosupersub", W::nosupersub);
        add("v", W::v);
        add("fs", W::fs);
        add("f", W::f);
        add("cf", W::cf);
        add("cb", W::cb);
        add("highlight", W::cb);
        add("chcbpat", W::cb);
        add("cbpat", W::cbpat);
        const std::pair<std::string_view, char32_t> specials[] = {
            {"tab", 0x09},       {"line", 0x0A},      {"page", 0x0C},      {"emdash", 0x2014},    {"endash", 0x2013},
            {"bullet", 0x2022},  {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
            {"emspace", 0x2003}, {"enspace", 0x2002}, {"qmspace", 0x2005}, {"zwj", 0x200D},       {"zwnj", 0x200C}};
        for (auto [n, c] : specials) (*m)[n] = WordInfo{W::special, c};
        add("pard", W::pard);
        add("s", W::s);
        add("ql", W::ql);
        add("qc", W::qc);
        add("qr", W::qr);
        add("qj", W::qj);
        add("qd", W::qj);
        add("li", W::li);
        add("lin", W::li);
        add("ri", W::ri);
        add("rin", W::ri);
        add("fi", W::fi);
        add("sb", W::sb);
        add("sa", W::sa);
        add("sl", W::sl);
        add("slmult", W::slmult);
        add("pagebb", W::pagebb);
        add("contextualspace", W::contextualspace);
        add("tx", W::tx);
        add("tb", W::tb);
        for (auto n : {"tqc", "tqr", "tqdec"}) add(n, W::tq);
        for (auto n : {"tldot", "tlhyph", "tlul", "tlth", "tlmdot", "tleq"}) add(n, W::tl);
        add("intbl", W::intbl);
        add("outlinelevel", W::outlinelevel);
        add("ls", W::ls);
        add("ilvl", W::ilvl);
        (*m)["brdrt"] = WordInfo{W::brdrside, 0, {}, 't'};
        (*m)["brdrl"] = WordInfo{W::brdrside, 0, {}, 'l'};
        (*m)["brdrr"] = WordInfo{W::brdrside, 0, {}, 'r'};
        add("brdrb", W::brdrb);
        using BS = props::BorderStyle;
        const std::pair<std::string_view, BS> styles[] = {
            {"brdrs", BS::single},       {"brdrhair", BS::single},    {"brdrsh", BS::single},
            {"brdrdb", BS::double_},     {"brdrthtnsg", BS::double_}, {"brdrtnthsg", BS::double_},
            {"brdrthtnmg", BS::double_}, {"brdrtnthmg", BS::double_}, {"brdrwavydb", BS::double_},
            {"brdrdot", BS::dotted},     {"brdrdash", BS::dashed},    {"brdrdashsm", BS::dashed},
            {"brdrth", BS::thick},       {"brdrtriple", BS::triple},  {"brdrdashd", BS::dotDash},
            {"brdrdashdd", BS::dotDash}, {"brdrwavy", BS::wave}};
        for (auto [n, st] : styles) (*m)[n] = WordInfo{W::brdrstyle, 0, st};
        add("brdrnone", W::brdrnone);
        add("brdrnil", W::brdrnone);
        add("brdrtbl", W::brdrnone);
        add("brdrw", W::brdrw);
        add("brdrcf", W::brdrcf);
        add("revised", W::revised);
        add("deleted", W::deleted);
        add("revauth", W::revauth);
        add("revauthdel", W::revauthdel);
        add("revdttm", W::revdttm);
        add("revdttmdel", W::revdttmdel);
        add("par", W::par);
        add("nestcell", W::nestcell);
        add("cell", W::cell);
        add("row", W::row);
        add("sect", W::sect);
        add("trowd", W::trowd);
        add("trhdr", W::trhdr);
        add("trrh", W::trrh);
        add("clmgf", W::clmgf);
        add("clmrg", W::clmrg);
        add("clvmgf", W::clvmgf);
        add("clvmrg", W::clvmrg);
        add("clcbpat", W::clcbpat);
        (*m)["clbrdrt"] = WordInfo{W::clbrdr, 0, {}, 't'};
        (*m)["clbrdrl"] = WordInfo{W::clbrdr, 0, {}, 'l'};
        (*m)["clbrdrb"] = WordInfo{W::clbrdr, 0, {}, 'b'};
        (*m)["clbrdrr"] = WordInfo{W::clbrdr, 0, {}, 'r'};
        add("paperw", W::paperw);
        add("paperh", W::paperh);
        add("margl", W::margl);
        add("margr", W::margr);
        add("margt", W::margt);
        add("margb", W::margb);
        add("landscape", W::landscape);
        add("u", W::u);
        add("uc", W::uc);
        add("ansicpg", W::ansicpg);
        add("deff", W::deff);
        add("fldrslt", W::fldrslt);
        add("cellx", W::cellx);
        add("field", W::field);
        return m;
    }();
    return *table;
}

bool is_skipped_destination(std::string_view n) {
    static const auto* set = new std::unordered_map<std::string_view, bool>{
        {"xe", 1},          {"tc", 1},           {"do", 1},
        {"sp", 1},          {"pn", 1},           {"txe", 1},
        {"vern", 1},        {"falt", 1},         {"atnid", 1},
        {"pntext", 1},      {"object", 1},       {"buptim", 1},
        {"edmins", 1},      {"docvar", 1},       {"panose", 1},
        {"pgptbl", 1},      {"private", 1},      {"bkmkend", 1},
        {"comment", 1},     {"shpinst", 1},      {"company", 1},
        {"manager", 1},     {"printim", 1},      {"version", 1},
        {"rsidtbl", 1},     {"mmathPr", 1},      {"filetbl", 1},
        {"objdata", 1},     {"fontemb", 1},      {"htmltag", 1},
        {"footnote", 1},    {"listtext", 1},     {"operator", 1},
        {"category", 1},    {"nofpages", 1},     {"nofwords", 1},
        {"nofchars", 1},    {"xmlnstbl", 1},     {"pgdsctbl", 1},
        {"fontfile", 1},    {"mhtmltag", 1},     {"pnseclvl", 1},
        {"atnauthor", 1},   {"hlinkbase", 1},    {"themedata", 1},
        {"datastore", 1},   {"generator", 1},    {"userprops", 1},
        {"annotation", 1},  {"nonshppict", 1},   {"background", 1},
        {"listpicture", 1}, {"latentstyles", 1}, {"colorschememapping", 1}};
    return set->contains(n);
}

struct Converter {
    std::uint16_t cp = 0;
    std::unique_ptr<UConverter, void (*)(UConverter*)> conv{nullptr, ucnv_close};
};

class Reader {
public:
    Outcome parse(std::string_view in, std::size_t at);

private:
    // ---- lexer ----
    void word(std::string_view name, bool has_param, std::int32_t param, bool star, bool group_start);
    void text(std::string_view s);
    void ch(char32_t c);
    void feed_byte(std::uint8_t b);
    void flush_lead();
    char32_t single_byte(std::uint16_t cp, std::uint8_t b);
    // The character of one byte under the page in force (Windows-1252 where none is).
    char32_t byte_char(std::uint8_t b) { return single_byte(active_code_page().value_or(1252), b); }
    std::optional<std::uint16_t> active_code_page() const;
    std::string decode_pair(std::uint16_t cp, std::uint8_t lead, std::uint8_t trail);
    void open_group();
    void close_group();
    std::size_t depth() const { return stack_.size(); }
    bool in_info() const { return info_depth_ && depth() > *info_depth_; }

    // ---- destinations ----
    bool destination_step(std::string_view name, bool star, bool group_start);
    void text_word(std::string_view name, bool has_param, std::int32_t param);
    bool section_zuva(std::string_view name, bool has_param, std::int32_t param);
    bool unicode_word(std::string_view name, bool has_param, std::int32_t param);
    void list_word(std::string_view name, std::int32_t param);

    // ---- tables ----
    void commit_font();
    void commit_style();
    void commit_author();
    void commit_info();
    std::optional<Rgb> color_at(std::int32_t p) const;
    model::RevMark rev_mark(std::int32_t author, std::int32_t dttm) const;

    // ---- structure ----
    // Exchanges the current output with `other`; gives the one that was current.
    Output swap_output(Output other);
    void start_header_footer(bool footer, std::uint8_t variant);
    void end_header_footer();
    void end_para(bool in_cell);
    void end_cell();
    void end_row();
    void close_table();
    void end_section();
    void end_picture();
    void end_bookmark();
    // A field begins (\field): its instruction, empty so far, is the group's.
    void start_field();
    void end_field(std::size_t index, const Fmt& fmt);
    // A note's text goes to an output of its own until its group closes; then the note stands
    // in the paragraph at its mark (an endnote when it said \ftnalt). A note passed over is
    // counted instead.
    void start_note();
    void end_note();

    St state_;
    std::vector<St> stack_;
    std::size_t overflow_ = 0;
    std::size_t skip_ = 0;
    std::optional<std::uint16_t> high_surrogate_;
    std::optional<std::pair<std::uint16_t, std::uint8_t>> lead_;  // a pending double-byte lead
    bool escaped_ = false;  // the text being given comes from an escape, not from the source as is
    Converter converter_;

    Output out_;
    // Paragraphs counted as they end; once it is over, the reader stops.
    doc::budget::Budget budget_;
    // While a header or footer is read: the depth its group started at, its kind, and the body's
    // output set aside.
    struct OpenHeaderFooter {
        std::size_t depth = 0;
        HeaderFooter kind;
        std::unique_ptr<Output> body;
    };
    std::optional<OpenHeaderFooter> header_footer_;
    bool facing_pages_ = false;
    SectionParts section_parts_;
    std::vector<SectionParts> done_sections_;
    std::size_t sections_recorded_ = 0;
    SecFmt doc_page_, section_page_, scratch_page_;
    char cell_side_ = 0;

    // The lists of the list table: each level's number format, label and start.
    std::vector<doc::numbering::Level> list_levels_;
    std::int32_t list_id_ = 0;
    std::map<std::int32_t, std::vector<doc::numbering::Level>> lists_;
    // The list overrides (\ls numbers): the list each names.
    std::int32_t override_list_id_ = 0;
    std::map<std::int32_t, std::int32_t> overrides_;
    // The open \leveltext group (its depth) and the characters read in it.
    std::optional<std::size_t> level_text_depth_;
    std::u32string level_text_;
    void end_level_text();
    // The flow's list instance for an override, made on its first paragraph: 0 when the override
    // or its list is unknown.
    std::uint32_t list_instance(std::int32_t override_number);
    doc::numbering::Numbering flow_lists_;
    std::map<std::int32_t, std::uint32_t> instances_;       // by override number
    std::map<std::int32_t, std::uint32_t> list_abstracts_;  // by list id

    std::string font_name_;
    std::int32_t font_number_ = 0;
    std::optional<std::uint16_t> font_code_page_;
    std::map<std::int32_t, std::string> fonts_;
    std::map<std::int32_t, std::uint16_t> font_code_pages_;
    std::int32_t default_font_ = 0;
    std::uint16_t doc_code_page_ = 0;
    std::array<std::uint8_t, 3> color_{};
    bool color_set_ = false;
    std::vector<std::optional<Rgb>> colors_;
    std::string style_name_;
    std::int32_t style_number_ = 0;
    std::map<std::int32_t, std::string> styles_;
    std::array<std::optional<HeadingLook>, 6> headings_;
    HeadingLook style_look_;            // the style entry's look read so far
    std::optional<float> normal_size_;  // the size Normal's entry gives its text
    std::string author_name_;
    std::vector<std::string> authors_;

    std::optional<std::size_t> info_depth_;
    std::string info_text_;
    model::Meta meta_;
    std::optional<std::array<std::uint32_t, 5>> created_;
    std::optional<std::size_t> creatim_;  // the depth of the open \creatim group

    std::vector<std::string> field_insts_;
    // The field whose shown text the paragraph's last inline holds (`kNoFieldIndex` for a page
    // number control word), so that the text of the next field starts an inline of its own.
    static constexpr std::size_t kNoFieldIndex = static_cast<std::size_t>(-1);
    std::optional<std::size_t> field_text_of_;
    std::set<std::size_t> locked_fields_;  // by index into `field_insts_`
    std::set<std::size_t> shown_fields_;   // those whose result showed some text
    // The form data of fields, by index into `field_insts_`: the kind (1 a check box), the
    // state and the default state (25: the default), and the name.
    struct FormData {
        std::int32_t type = 0, result = 25, default_result = 0;
        std::string name;
    };
    std::map<std::size_t, FormData> field_forms_;
    std::optional<std::pair<std::size_t, std::string>> bookmark_;

    std::optional<std::size_t> pict_depth_;
    std::vector<std::uint8_t> pict_bytes_;
    // The blip kind its words declare; the metafiles are kept as other programs show them.
    enum class PictKind : std::uint8_t { none, png, jpeg, emf, wmf };
    PictKind pict_kind_ = PictKind::none;
    std::optional<float> pict_width_, pict_height_;
    float pict_scale_x_ = 0, pict_scale_y_ = 0;
    std::array<float, 4> pict_crop_{};  // points cut at left, top, right, bottom (\piccropl, …)
    std::optional<std::uint8_t> hex_nibble_;

    // What is passed over, by kind; the open \footnote group (its depth, and whether \ftnalt made
    // it an endnote), read or passed over, and the open shape instructions (their depth, and whether their picture or
    // text box was counted).
    doc::Losses left_out_;
    std::optional<std::pair<std::size_t, bool>> note_;
    std::unique_ptr<Output> note_body_;  // the body's output while a note's text is read
    std::optional<std::size_t> shape_depth_;
    bool shape_counted_ = false;
    // The open \object group, whose data is passed over: its depth. Its \result, what the object
    // last showed (a picture, or text), is read in the object's place.
    std::optional<std::size_t> object_depth_;
};

// ---------------------------------------------------------------- lexer

using base::hex_digit;
using base::is_ascii_digit;
using base::is_ascii_letter;

Outcome Reader::parse(std::string_view in, std::size_t pos) {
    bool star = false;
    bool group_start = false;
    const std::size_t n = in.size();
    while (pos < n) {
        if (budget_.over()) {
            Outcome refused;
            refused.over_budget = budget_.message();
            return refused;
        }
        const char c = in[pos];
        if (c == '\0' || c == '\n' || c == '\r') {
            ++pos;
            continue;
        }
        if (c == '\\') {
            if (pos + 1 >= n) break;
            const char d = in[pos + 1];
            if (is_ascii_letter(d)) {
                std::size_t e = pos + 1;
                while (e < n && e - (pos + 1) < 32 && is_ascii_letter(in[e])) ++e;
                const std::string_view name = in.substr(pos + 1, e - (pos + 1));
                bool has_param = false;
                std::int64_t value = 0;
                if (e < n) {
                    std::size_t q = e;
                    const bool negative = in[q] == '-' && q + 1 < n && is_ascii_digit(in[q + 1]);
                    if (negative) ++q;
                    std::size_t digits = 0;
                    while (q < n && digits < 10 && is_ascii_digit(in[q])) {
                        value = value * 10 + (in[q] - '0');
                        ++q;
                        ++digits;
                    }
                    if (digits > 0) {
                        has_param = true;
                        if (negative) value = -value;
                        e = q;
                    }
                }
                if ((name == "revdttm" || name == "revdttmdel") && value >= (std::int64_t{1} << 31) &&
                    value < (std::int64_t{1} << 32))
                    value -= std::int64_t{1} << 32;
                value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
                if (e < n && in[e] == ' ') ++e;
                pos = e;
                const auto param = static_cast<std::int32_t>(value);
                if (name == "bin") {
                    const std::size_t count =
                        std::min<std::size_t>(param > 0 ? static_cast<std::size_t>(param) : 0, n - pos);
                    if (state_.dest == Dest::Picture && pict_bytes_.size() + count <= kMaxPicture)
                        pict_bytes_.insert(pict_bytes_.end(), in.begin() + static_cast<std::ptrdiff_t>(pos),
                                           in.begin() + static_cast<std::ptrdiff_t>(pos + count));
                    pos += count;
                    star = group_start = false;
                    continue;
                }
                if (name == "info") info_depth_ = depth();
                const Dest dest = state_.dest;
                const bool counts = dest == Dest::Text || dest == Dest::FontTable || dest == Dest::InfoField ||
                                    dest == Dest::FieldInst || dest == Dest::BookmarkName || dest == Dest::FormName;
                if (skip_ > 0 && counts && name != "par" && name != "pard" && name != "cell" && name != "row") {
                    --skip_;
                } else {
                    flush_lead();
                    word(name, has_param, param, star, group_start);
                }
                star = group_start = false;
                continue;
            }
            // control symbols
            pos += 2;
            switch (d) {
            case '\\':
            case '{':
            case '}':
                if (lead_)  // the trail byte of a double-byte character, escaped
                    feed_byte(static_cast<std::uint8_t>(d));
                else if (skip_ > 0)
                    --skip_;
                else
                    text(std::string_view(&in[pos - 1], 1));
                break;
            case '~':
            case '_':
            case '-':
                flush_lead();
                if (skip_ > 0)
                    --skip_;
                else
                    text(d == '~' ? "\u00A0" : d == '_' ? "\u2011" : "\u00AD");
                break;
            case '\n':
            case '\r':
                flush_lead();
                word("par", false, 0, false, false);
                break;
            case '\'': {
                if (pos + 2 > n) break;  // only "\'" consumed; the rest is read afresh
                const char h1 = in[pos], h2 = in[pos + 1];
                int hi, lo;
                if (h1 == '+') {
                    hi = 0;
                    lo = hex_digit(h2);
                } else {
                    hi = hex_digit(h1);
                    lo = hex_digit(h2);
                }
                if (hi < 0 || lo < 0) break;
                pos += 2;
                const auto byte = static_cast<std::uint8_t>(hi * 16 + lo);
                if (state_.dest == Dest::Picture) {
                    static constexpr char hex[] = "0123456789abcdef";
                    const char pair[2] = {hex[byte >> 4], hex[byte & 15]};
                    text(std::string_view(pair, 2));
                } else {
                    escaped_ = true;
                    feed_byte(byte);
                    escaped_ = false;
                }
                break;
            }
            case '*':
                star = true;
                continue;  // `group_start` stays
            default:
                break;
            }
            group_start = false;
            continue;
        }
        if (c == '{') {
            ++pos;
            flush_lead();
            open_group();
            group_start = true;
            star = false;
            continue;
        }
        if (c == '}') {
            ++pos;
            flush_lead();
            close_group();
            star = group_start = false;
            continue;
        }
        std::size_t e = pos;
        bool high = false;
        while (e < n) {
            const char x = in[e];
            if (x == '\0' || x == '\n' || x == '\r' || x == '\\' || x == '{' || x == '}') break;
            if (static_cast<unsigned char>(x) >= 0x80) high = true;
            ++e;
        }
        const std::string_view run = in.substr(pos, e - pos);
        pos = e;
        if (skip_ == 0 && !high && !lead_) {
            text(run);
        } else {
            for (char x : run) feed_byte(static_cast<std::uint8_t>(x));
        }
        group_start = false;
    }

    // End of input: open groups are abandoned.
    flush_lead();
    end_header_footer();
    end_note();
    if (out_.para_has_text || !out_.para.inlines.empty()) end_para(false);
    close_table();
    if (created_ && (*created_)[0] != 0) {
        const auto& c = *created_;
        meta_.date =
            utc_minute_text(c[0], std::clamp<std::uint32_t>(c[1], 1, 12), std::clamp<std::uint32_t>(c[2], 1, 31),
                            std::min<std::uint32_t>(c[3], 23), std::min<std::uint32_t>(c[4], 59));
    }
    Outcome o;
    if (budget_.over()) {
        o.over_budget = budget_.message();
        return o;
    }
    o.last_section = SecFmt::props(section_page_, doc_page_);
    Para* last = out_.blocks.empty() ? nullptr : out_.blocks.back().para();
    if (last && last->section) {
        o.last_section = *last->section;
        last->section.reset();
    } else {
        done_sections_.push_back(std::move(section_parts_));
    }
    if (out_.blocks.empty()) out_.blocks.emplace_back(Para{});
    if (auto f = fonts_.find(default_font_); f != fonts_.end() && !model::is_mono(f->second))
        o.default_font = f->second;
    o.default_size = normal_size_;
    o.flow.blocks = std::move(out_.blocks);
    o.flow.meta = std::move(meta_);
    o.flow.lists = std::move(flow_lists_);
    o.sections = std::move(done_sections_);
    model::settle_bookmarks(o.flow.blocks);
    for (auto& section : o.sections)
        for (auto& part : section) model::settle_bookmarks(part.second);
    o.facing_pages = facing_pages_;
    o.left_out = left_out_;
    o.headings = headings_;
    return o;
}

void Reader::open_group() {
    skip_ = 0;
    if (stack_.size() >= kMaxStack) {
        ++overflow_;
        return;
    }
    stack_.push_back(state_);
}

void Reader::close_group() {
    skip_ = 0;
    if (overflow_ > 0) {
        --overflow_;
    } else {
        switch (state_.dest) {
        case Dest::FontTable:
            if (!font_name_.empty()) commit_font();
            break;
        case Dest::StyleSheet:
            if (!style_name_.empty()) commit_style();
            break;
        case Dest::InfoField:
            // Only the field's own group ends it: a group inside it, such as a word in italics in
            // the title, adds its text, and taking the text at its end would leave the field
            // with what follows that group only ("Hello {\i World}" would lose its title).
            if (stack_.empty() || stack_.back().dest != Dest::InfoField) commit_info();
            break;
        case Dest::RevisionTable:
            if (!trim(author_name_).empty()) commit_author();
            break;
        default:
            break;
        }
        if (!stack_.empty()) {
            St popped = std::move(stack_.back());
            stack_.pop_back();
            // The group of a field closes: the field ends.
            if (state_.field_index && popped.field_index != state_.field_index && state_.dest == Dest::Text &&
                !state_.hidden)
                end_field(*state_.field_index, state_.fmt);
            if (pict_depth_ && depth() < *pict_depth_) end_picture();
            if (bookmark_ && depth() < bookmark_->first) end_bookmark();
            if (level_text_depth_ && depth() < *level_text_depth_) end_level_text();
            state_ = std::move(popped);
            if (header_footer_ && depth() < header_footer_->depth) end_header_footer();
            if (note_ && depth() < note_->first) end_note();
            if (shape_depth_ && depth() < *shape_depth_) shape_depth_.reset();
            if (object_depth_ && depth() < *object_depth_) object_depth_.reset();
            // The date words of the revision and print times that follow belong to those times.
            if (creatim_ && depth() < *creatim_) creatim_.reset();
        }
    }
    if (info_depth_ && depth() < *info_depth_) info_depth_.reset();
}

std::optional<std::uint16_t> Reader::active_code_page() const {
    if (state_.code_page) return state_.code_page;
    // A font entry's name is in that font's own set; text outside the body (the document's
    // information, style and author names) in the file's page: Word writes the Japanese title of
    // a document whose default font is Western in \ansicpg932. The default font decides only for
    // body text and field instructions.
    if (state_.dest == Dest::FontTable && font_code_page_) return font_code_page_;
    if (state_.dest == Dest::Text || state_.dest == Dest::FieldInst)
        if (auto it = font_code_pages_.find(default_font_); it != font_code_pages_.end()) return it->second;
    if (doc_code_page_ != 0) return doc_code_page_;
    return std::nullopt;
}

char32_t Reader::single_byte(std::uint16_t cp, std::uint8_t b) {
    if (b < 0x80) return b;
    if (cp == 874 || (cp >= 1250 && cp <= 1258 && cp != 1252)) return doc::encoding::windows_byte(cp, b);
    if (is_double_byte(cp)) {
        std::string s = decode_pair(cp, b, 0);
        const auto d = base::utf8::decode(s, 0);
        return s.empty() ? U'\uFFFD' : d.cp;
    }
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return b;
    return doc::encoding::windows_byte(1252, b);
}

// One double-byte character of an East Asian code page (`trail` 0: the lead byte alone).
std::string Reader::decode_pair(std::uint16_t cp, std::uint8_t lead, std::uint8_t trail) {
    if (converter_.cp != cp || !converter_.conv) {
        const char* name = cp == 932   ? "windows-932"
                           : cp == 936 ? "windows-936"
                           : cp == 949 ? "windows-949"
                                       : "windows-950";
        UErrorCode err = U_ZERO_ERROR;
        converter_.conv.reset(ucnv_open(name, &err));
        converter_.cp = cp;
        if (U_FAILURE(err)) converter_.conv.reset();
    }
    if (!converter_.conv) return "\uFFFD";
    ucnv_reset(converter_.conv.get());
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    UChar buf[4];
    UErrorCode err = U_ZERO_ERROR;
    const int32_t len = ucnv_toUChars(converter_.conv.get(), buf, 4, bytes, trail ? 2 : 1, &err);
    if (U_FAILURE(err) || len <= 0) return "\uFFFD";
    std::string out;
    for (int32_t i = 0; i < len; ++i) {
        char32_t c = buf[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < len) {
            c = 0x10000 + ((c - 0xD800) << 10) + (buf[i + 1] - 0xDC00);
            ++i;
        }
        base::utf8::append(out, c);
    }
    return out;
}

void Reader::flush_lead() {
    if (!lead_) return;
    lead_.reset();
    text("\uFFFD");
}

void Reader::feed_byte(std::uint8_t b) {
    if (skip_ > 0) {
        --skip_;
        lead_.reset();
        return;
    }
    if (lead_) {
        const auto [cp, first] = *lead_;
        lead_.reset();
        text(decode_pair(cp, first, b));
        return;
    }
    const auto cp = active_code_page();
    if (cp && is_double_byte(*cp) && is_lead_byte(*cp, b)) {
        lead_ = std::make_pair(*cp, b);
        return;
    }
    std::string s;
    base::utf8::append(s, byte_char(b));
    text(s);
}

void Reader::ch(char32_t c) {
    if (skip_ > 0) {
        --skip_;
        return;
    }
    std::string s;
    base::utf8::append(s, c);
    escaped_ = true;
    text(s);
    escaped_ = false;
}

// ---------------------------------------------------------------- destinations

void Reader::word(std::string_view name, bool has_param, std::int32_t param, bool star, bool group_start) {
    if (note_ && name == "ftnalt") note_->second = true;
    if (state_.dest == Dest::Skip) {
        // The result group directly inside an embedded object is read as body text. Read for
        // testRTFEmbeddedLink.rtf: passed over with its object, all of that file's text is lost.
        if (object_depth_ && name == "result" && group_start && depth() == *object_depth_ + 1) {
            state_.dest = Dest::Text;
            return;
        }
        // Inside a note passed over: \ftnalt makes it an endnote. Inside a shape's instructions:
        // a picture or the text of a text box, which are passed over with them.
        if (shape_depth_ && !shape_counted_ && (name == "pict" || name == "shptxt")) {
            left_out_.leave_out(name == "pict" ? doc::LeftOut::floatingPicture : doc::LeftOut::textBox);
            shape_counted_ = true;
        }
        const bool info_word = in_info() && (name == "title" || name == "author" || name == "subject" ||
                                             name == "doccomm" || name == "creatim" || name == "keywords");
        if (!info_word) {
            if (creatim_) {
                auto clamp = [&] { return static_cast<std::uint32_t>(std::clamp<std::int32_t>(param, 0, 9999)); };
                const int field = name == "yr"    ? 0
                                  : name == "mo"  ? 1
                                  : name == "dy"  ? 2
                                  : name == "hr"  ? 3
                                  : name == "min" ? 4
                                                  : -1;
                if (field >= 0) {
                    if (!created_) created_ = std::array<std::uint32_t, 5>{0, 1, 1, 0, 0};
                    (*created_)[static_cast<std::size_t>(field)] = clamp();
                }
            }
            return;
        }
    }
    if (destination_step(name, star, group_start)) return;
    switch (state_.dest) {
    case Dest::Text:
        text_word(name, has_param, param);
        break;
    case Dest::FontTable:
        if (name == "f") {
            font_number_ = param;
            font_name_.clear();
            font_code_page_.reset();
        } else if (name == "fcharset") {
            font_code_page_ = charset_code_page(param);
        } else if (name == "cpg") {
            if (auto cp = supported_code_page(param)) font_code_page_ = cp;
        } else {
            unicode_word(name, has_param, param);
        }
        break;
    case Dest::ColorTable: {
        const auto v = static_cast<std::uint8_t>(std::clamp<std::int32_t>(param, 0, 255));
        if (name == "red")
            color_[0] = v, color_set_ = true;
        else if (name == "green")
            color_[1] = v, color_set_ = true;
        else if (name == "blue")
            color_[2] = v, color_set_ = true;
        break;
    }
    case Dest::StyleSheet:
        if (name == "s") {
            style_number_ = param;
            style_name_.clear();
            style_look_ = {};
        } else if (name == "cs" || name == "ds" || name == "ts") {
            style_number_ = char_style_key(param);
            style_name_.clear();
            style_look_ = {};
        } else if (name == "b") {
            style_look_.fmt.bold = toggle(has_param, param);
        } else if (name == "i") {
            style_look_.fmt.italic = toggle(has_param, param);
        } else if (name == "fs" && has_param && param > 0) {
            style_look_.fmt.size = static_cast<float>(std::min(param, 3276)) / 2;
        } else if (name == "f" && has_param) {
            if (auto f = fonts_.find(param); f != fonts_.end()) style_look_.fmt.font = f->second;
        } else if (name == "cf" && has_param) {
            style_look_.fmt.color = color_at(param);
        } else if ((name == "sb" || name == "sa") && has_param) {
            (name == "sb" ? style_look_.space_before : style_look_.space_after) =
                static_cast<float>(std::clamp(param, 0, 31680)) / 20;
        } else {
            // A name's characters outside the file's page come as \u with a fallback, as in the
            // font table: without them the name would hold the fallback's "?" in their place.
            unicode_word(name, has_param, param);
        }
        break;
    case Dest::ListTable:
    case Dest::ListOverrideTable:
        list_word(name, param);
        break;
    case Dest::InfoField:
    case Dest::FieldInst:
    case Dest::BookmarkName:
    case Dest::RevisionTable:
    case Dest::FormName:
        unicode_word(name, has_param, param);
        break;
    case Dest::FormField:
        if (state_.field_index)
            if (auto it = field_forms_.find(*state_.field_index); it != field_forms_.end()) {
                if (name == "fftype") it->second.type = param;
                if (name == "ffres") it->second.result = param;
                if (name == "ffdefres") it->second.default_result = param;
            }
        break;
    case Dest::Picture:
        if (name == "pngblip")
            pict_kind_ = PictKind::png;
        else if (name == "jpegblip")
            pict_kind_ = PictKind::jpeg;
        else if (name == "emfblip")
            pict_kind_ = PictKind::emf;
        else if (name == "wmetafile")
            pict_kind_ = PictKind::wmf;
        else if (name == "picwgoal")
            pict_width_ = static_cast<float>(std::clamp<std::int32_t>(param, 1, 31680)) / 20;
        else if (name == "pichgoal")
            pict_height_ = static_cast<float>(std::clamp<std::int32_t>(param, 1, 31680)) / 20;
        else if (name == "picscalex")
            pict_scale_x_ = static_cast<float>(std::clamp<std::int32_t>(param, 1, 1000));
        else if (name == "picscaley")
            pict_scale_y_ = static_cast<float>(std::clamp<std::int32_t>(param, 1, 1000));
        else if (name == "piccropl" || name == "piccropt" || name == "piccropr" || name == "piccropb")
            pict_crop_[name == "piccropl"   ? 0
                       : name == "piccropt" ? 1
                       : name == "piccropr" ? 2
                                            : 3] = static_cast<float>(std::clamp<std::int32_t>(param, 0, 31680)) / 20;
        break;
    case Dest::Skip:
        break;
    }
}

bool Reader::destination_step(std::string_view name, bool star, bool group_start) {
    auto set = [&](Dest d) {
        state_.dest = d;
        return true;
    };
    if (name == "fonttbl") return set(Dest::FontTable);
    if (name == "colortbl") return set(Dest::ColorTable);
    if (name == "stylesheet") return set(Dest::StyleSheet);
    if (name == "listtable") return set(Dest::ListTable);
    // A list definition outside its table (some writers leave the table's group out) is read as
    // one of the table's, not as text of the body; the word itself goes on to the table's reading.
    if (name == "list" && group_start && state_.dest == Dest::Text) {
        state_.dest = Dest::ListTable;
        return false;
    }
    if (name == "listoverridetable") return set(Dest::ListOverrideTable);
    if (name == "revtbl") return set(Dest::RevisionTable);
    if (name == "info") return set(Dest::Skip);
    auto info_field = [&](InfoKind k) {
        state_.info_kind = k;
        info_text_.clear();
        return set(Dest::InfoField);
    };
    if (name == "title" && state_.dest == Dest::Skip && in_info()) return info_field(InfoKind::Title);
    if (in_info()) {
        if (name == "author") return info_field(InfoKind::Author);
        if (name == "subject") return info_field(InfoKind::Subject);
        if (name == "keywords") return info_field(InfoKind::Keywords);
        if (name == "doccomm") return info_field(InfoKind::Description);
        if (name == "creatim") {
            creatim_ = depth();
            return set(Dest::Skip);
        }
    }
    if (name == "pict") {
        pict_depth_ = depth();
        pict_bytes_.clear();
        pict_kind_ = PictKind::none;
        pict_width_.reset();
        pict_height_.reset();
        pict_scale_x_ = pict_scale_y_ = 0;
        pict_crop_ = {};
        hex_nibble_.reset();
        return set(Dest::Picture);
    }
    if (name == "shppict") return true;
    if (name == "fldinst") {
        if (!state_.field_index && field_insts_.size() < kMaxFields) {
            field_insts_.emplace_back();
            state_.field_index = field_insts_.size() - 1;
        }
        return set(Dest::FieldInst);
    }
    if (name == "bkmkstart") {
        bookmark_ = std::make_pair(depth(), std::string());
        return set(Dest::BookmarkName);
    }
    if (name == "formfield" && state_.dest == Dest::FieldInst && state_.field_index &&
        field_forms_.size() < kMaxFields) {
        field_forms_[*state_.field_index];
        return set(Dest::FormField);
    }
    if (name == "ffname" && state_.dest == Dest::FormField) return set(Dest::FormName);
    if (name.starts_with("header") || name.starts_with("footer")) {
        const bool footer = name[0] == 'f';
        const std::string_view rest = name.substr(6);
        if (rest.empty() || rest == "r" || rest == "l" || rest == "f") {
            if (header_footer_ || state_.dest != Dest::Text || state_.in_table) {
                left_out_.leave_out(footer ? doc::LeftOut::footer : doc::LeftOut::header);
                return set(Dest::Skip);
            }
            start_header_footer(footer, rest == "f" ? 1 : rest == "l" ? 2 : 0);
            return true;
        }
    }
    if (name == "footnote" && note_ && note_body_) left_out_.leave_out(doc::LeftOut::footnote);  // a note in a note
    // Read for testRTFVarious.rtf: passed over, its footnote's text would be lost.
    if (name == "footnote" && !note_) {
        note_ = std::make_pair(depth(), false);
        // A note of the body or of a table cell is read; one in a header or footer, or inside
        // another destination, is passed over.
        if (!header_footer_ && state_.dest == Dest::Text) {
            start_note();
            return true;
        }
    }
    if (name == "annotation") left_out_.leave_out(doc::LeftOut::comment);
    if (name == "shpinst" && !shape_depth_) {
        shape_depth_ = depth();
        shape_counted_ = false;
    }
    if (name == "object" && state_.dest == Dest::Text && !object_depth_) object_depth_ = depth();
    if (is_skipped_destination(name)) return set(Dest::Skip);
    if (star && group_start) return set(Dest::Skip);
    return false;
}

bool Reader::unicode_word(std::string_view name, bool has_param, std::int32_t param) {
    (void)has_param;
    if (name == "uc") {
        state_.unicode_skip = static_cast<std::uint8_t>(std::clamp<std::int32_t>(param, 0, 8));
        return true;
    }
    if (name != "u") return false;
    std::int32_t unit = param % 65536;
    if (unit < 0) unit += 65536;
    const auto u = static_cast<char32_t>(unit);
    if (u >= 0xD800 && u <= 0xDBFF) {
        high_surrogate_ = static_cast<std::uint16_t>(u);
    } else {
        char32_t c = u;
        if (u >= 0xDC00 && u <= 0xDFFF)
            c = high_surrogate_ ? 0x10000 + ((char32_t(*high_surrogate_) - 0xD800) << 10) + (u - 0xDC00) : 0xFFFD;
        high_surrogate_.reset();
        ch(c);
    }
    skip_ = state_.unicode_skip;
    return true;
}

void Reader::list_word(std::string_view name, std::int32_t p) {
    if (state_.dest == Dest::ListTable) {
        if (level_text_depth_ && depth() >= *level_text_depth_) {
            if (name == "u" || name == "uc") unicode_word(name, true, p);
            return;
        }
        if (name == "list") {
            list_levels_.clear();
            list_id_ = 0;
        } else if (name == "listlevel") {
            if (list_levels_.size() < 9) {
                const auto i = static_cast<std::uint8_t>(list_levels_.size());
                static const auto numbered =
                    doc::numbering::levels_for(doc::numbering::ListKind{doc::numbering::ListKind::number});
                doc::numbering::Level lv = numbered[i];
                lv.format = doc::NumFormat::decimal;
                lv.text = "%" + std::to_string(i + 1) + ".";
                list_levels_.push_back(std::move(lv));
            }
        } else if (name == "listid") {
            list_id_ = p;
            if (lists_.size() < kMaxTable) lists_[p] = list_levels_;
        } else if (!list_levels_.empty()) {
            doc::numbering::Level& lv = list_levels_.back();
            using NF = doc::NumFormat;
            if (name == "levelnfc" || name == "levelnfcn") {
                // The format itself, not only numbered or bulleted. Read for our own files:
                // feature_bullets_numbering.odt saved as RTF and opened again would number its
                // lettered items "1.", "2." where the office suite draws "a.", "b.".
                lv.format = p >= 0 && p <= 7 ? NF(static_cast<NF::Value>(p))
                            : p == 22        ? NF(NF::decimalZero)
                            : p == 23        ? NF(NF::bullet)
                            : p == 255       ? NF(NF::none)
                                             : NF(NF::decimal);
            } else if (name == "levelstartat") {
                // Read for our own files: feature_bullets_numbering.odt saved as RTF and opened again
                // would number its list that starts at 5 from 1, and testRTFListDesktop.rtf saved again
                // would count its nested items after the list between them from 1 again.
                lv.start = static_cast<std::uint32_t>(std::max(p, 0));
            } else if (name == "leveltext") {
                // Read for testRTFListDesktop.rtf and testRTFVarious.rtf: without the label the file
                // gives, the en dash and hyphen bullets show as round ones and "1)" shows as "1.".
                level_text_depth_ = depth();
                level_text_.clear();
            }
        }
        return;
    }
    if (name == "listid") {
        override_list_id_ = p;
    } else if (name == "ls") {
        if (overrides_.size() < kMaxTable) overrides_[p] = override_list_id_;
    }
}

// A level's label as the file writes it: a count, then that many characters, the characters
// below 9 standing for the numbers of those levels.
void Reader::end_level_text() {
    level_text_depth_.reset();
    if (list_levels_.empty() || level_text_.empty()) return;
    const std::u32string t = std::exchange(level_text_, {});
    std::u32string_view chars = std::u32string_view(t).substr(1);
    // A count beyond the characters given stops at the group's closing semicolon.
    if (!chars.empty() && chars.back() == U';' && t[0] >= chars.size()) chars.remove_suffix(1);
    chars = chars.substr(0, std::min<std::size_t>(t[0], chars.size()));
    std::string label;
    for (char32_t c : chars) {
        if (c < 9) {
            label += "%" + std::to_string(c + 1);
            continue;
        }
        // Symbol and Wingdings bullets, which the file gives in the fonts' private range.
        if (c >= 0xF020 && c <= 0xF0FF) {
            switch (c) {
            case 0xF0B7:
                c = U'\u2022';
                break;
            case 0xF0A7:
                c = U'\u25AA';
                break;
            case 0xF0D8:
                c = U'\u27A2';
                break;
            case 0xF0FC:
                c = U'\u2713';
                break;
            case 0xF076:
                c = U'\u2756';
                break;
            default:
                c -= 0xF000;
                break;
            }
        }
        base::utf8::append(label, c);
    }
    list_levels_.back().text = std::move(label);
}

std::uint32_t Reader::list_instance(std::int32_t override_number) {
    if (auto it = instances_.find(override_number); it != instances_.end()) return it->second;
    const auto o = overrides_.find(override_number);
    if (o == overrides_.end()) return 0;
    const auto l = lists_.find(o->second);
    if (l == lists_.end() || l->second.empty()) return 0;
    auto a = list_abstracts_.find(l->first);
    if (a == list_abstracts_.end()) {
        doc::numbering::AbstractNum def;
        def.id = static_cast<std::uint32_t>(flow_lists_.abstracts.size());
        def.levels = l->second;
        a = list_abstracts_.emplace(l->first, def.id).first;
        flow_lists_.abstracts.mut().push_back(std::move(def));
    }
    doc::numbering::Num n;
    n.id = static_cast<std::uint32_t>(flow_lists_.nums.size() + 1);
    n.abstractId = a->second;
    flow_lists_.nums.mut().push_back(n);
    instances_.emplace(override_number, n.id);
    return n.id;
}

std::optional<Rgb> Reader::color_at(std::int32_t p) const {
    const auto i = static_cast<std::size_t>(std::max(p, 0));
    return i < colors_.size() ? colors_[i] : std::nullopt;
}

void Reader::text_word(std::string_view name, bool has_param, std::int32_t param) {
    const auto& table = words();
    const auto it = table.find(name);
    const WordInfo info = it == table.end() ? WordInfo{} : it->second;
    const std::int32_t p = param;
    const bool on = toggle(has_param, param);
    Fmt& f = state_.fmt;
    auto border_side = [&]() -> std::optional<props::Border>* {
        props::Borders& b = cell_side_ ? out_.table.pending_cell.borders : state_.borders;
        switch (cell_side_ ? cell_side_ : state_.border_side) {
        case 't':
            return &b.top;
        case 'l':
            return &b.left;
        case 'b':
            return &b.bottom;
        case 'r':
            return &b.right;
        default:
            return nullptr;
        }
    };
    switch (info.w) {
    case W::plain: {
        auto link = std::move(f.link);
        const auto field = f.field;
        const auto num = f.field_num;
        const bool locked = f.field_locked;
        auto code = std::move(f.field_code);
        f = Fmt{};
        f.link = std::move(link);
        f.field = field;
        f.field_num = num;
        f.field_locked = locked;
        f.field_code = std::move(code);
        state_.code_page.reset();  // back to the default font's
        state_.hidden = state_.rev_inserted = state_.rev_deleted = false;
        state_.rev_author = state_.rev_author_del = state_.rev_time = state_.rev_time_del = 0;
        return;
    }
    case W::b:
        f.bold = on;
        return;
    case W::i:
        f.italic = on;
        return;
    case W::ul:
        f.underline = on;
        return;
    case W::ulnone:
        f.underline = false;
        return;
    case W::strike:
        f.strike = on;
        return;
    // Read for AllCapsOffice.rtf and SmallCapsOffice.rtf: without them the words these set in
    // capitals or small capitals show in the lower case the files hold them in.
    case W::scaps:
        f.small_caps = on;
        return;
    case W::caps:
        f.caps = on;
        return;
    case W::super_:
        f.superscript = on;
        f.subscript = false;
        return;
    case W::sub:
        f.subscript = on;
        f.superscript = false;
        return;
    case W::nosupersub:
        f.superscript = f.subscript = false;
        return;
    case W::v:
        state_.hidden = on;
        return;
    case W::fs:
        if (p > 0)
            f.size = std::clamp(static_cast<float>(p) / 2, 1.0f, 1638.0f);
        else
            f.size.reset();
        return;
    case W::f: {
        auto cp = font_code_pages_.find(p);
        state_.code_page = cp == font_code_pages_.end() ? std::nullopt : std::optional<std::uint16_t>(cp->second);
        if (auto n = fonts_.find(p); n != fonts_.end()) {
            if (model::is_mono(n->second)) {
                f.code = true;
                f.font.reset();
            } else {
                f.code = false;
                f.font = n->second;
            }
        }
        return;
    }
    case W::cf:
        f.color = color_at(p);
        return;
    case W::cb:
        f.background = color_at(p);
        return;
    case W::special: {
        std::string s;
        base::utf8::append(s, info.ch);
        text(s);
        return;
    }
    case W::pard:
        state_.pard();
        return;
    case W::s:
        state_.style_index = p;
        return;
    case W::ql:
        state_.align = props::Align::left;
        return;
    case W::qc:
        state_.align = props::Align::center;
        return;
    case W::qr:
        state_.align = props::Align::right;
        return;
    case W::qj:
        state_.align = props::Align::justify;
        return;
    case W::li:
        state_.left_indent = p;
        return;
    case W::ri:
        state_.right_indent = p;
        return;
    case W::fi:
        state_.first_indent = p;
        return;
    case W::sb:
        state_.space_before = p;
        return;
    case W::sa:
        state_.space_after = p;
        return;
    case W::sl:
        state_.line = p;
        return;
    case W::slmult:
        state_.line_multiple = on;
        return;
    case W::pagebb:
        state_.page_break_before = on;
        return;
    case W::cbpat: {
        // The page's white shows nothing.
        const auto c = color_at(p);
        state_.shaded = c && *c != Rgb{0xFF, 0xFF, 0xFF};
        return;
    }
    case W::contextualspace:
        state_.contextual = on;
        return;
    case W::tq:
        state_.tab_align = name == "tqc"   ? props::TabAlign::center
                           : name == "tqr" ? props::TabAlign::right
                                           : props::TabAlign::decimal;
        return;
    case W::tl:
        state_.tab_leader = name == "tldot"    ? props::TabLeader::dot
                            : name == "tlhyph" ? props::TabLeader::hyphen
                            : name == "tlmdot" ? props::TabLeader::middleDot
                            : name == "tleq"   ? props::TabLeader::none
                                               : props::TabLeader::underscore;
        return;
    case W::tx:
    case W::tb:
        // Read for TocOffice.rtf: without its stops the contents lose their dotted leaders and
        // their page numbers stand next to the titles. At most as many stops as a paragraph can
        // hold, each within the widest page.
        if (state_.tabs.size() < 64 && p >= 0 && p <= 31680)
            state_.tabs.push_back({static_cast<float>(p) / 20,
                                   info.w == W::tb ? props::TabAlign::bar : state_.tab_align, state_.tab_leader});
        state_.tab_align = props::TabAlign::left;
        state_.tab_leader = props::TabLeader::none;
        return;
    case W::intbl:
        state_.in_table = true;
        return;
    case W::outlinelevel:
        state_.outline_level = static_cast<std::uint8_t>(std::clamp<std::int32_t>(p, 0, 9));
        return;
    case W::ls:
        state_.list_override = p;
        return;
    case W::ilvl:
        state_.list_level = static_cast<std::uint8_t>(std::clamp<std::int32_t>(p, 0, 8));
        return;
    case W::brdrside:
        if (!cell_side_) state_.border_side = info.side;
        return;
    case W::brdrb:
        if (!cell_side_) {
            state_.border_side = 'b';
            out_.rule_flag = true;
        }
        return;
    case W::brdrstyle:
    case W::brdrnone:
    case W::brdrw:
    case W::brdrcf: {
        auto* slot = border_side();
        if (!slot) break;  // no slot addressed: an unknown word
        if (info.w == W::brdrstyle) {
            props::Border b;
            b.style = info.style;
            b.width = 0.5f;
            *slot = b;
        } else if (info.w == W::brdrnone) {
            slot->reset();
        } else if (*slot && info.w == W::brdrw) {
            (*slot)->width = std::clamp(static_cast<float>(p) / 20, 0.25f, 6.0f);
        } else if (*slot) {
            (*slot)->color = color_at(p);
        }
        return;
    }
    case W::revised:
        state_.rev_inserted = on;
        return;
    case W::deleted:
        state_.rev_deleted = on;
        return;
    case W::revauth:
        state_.rev_author = p;
        return;
    case W::revauthdel:
        state_.rev_author_del = p;
        return;
    case W::revdttm:
        state_.rev_time = p;
        return;
    case W::revdttmdel:
        state_.rev_time_del = p;
        return;
    case W::par:
        end_para(false);
        return;
    // A table in a cell is not built: its cells' paragraphs join the cell that holds it.
    case W::nestcell:
        end_para(true);
        return;
    case W::cell:
        end_cell();
        return;
    case W::row:
        end_row();
        return;
    case W::sect:
        end_section();
        return;
    case W::trowd: {
        TableLevel& t = out_.table;
        t.cell_defs.clear();
        t.pending_cell = {};
        t.header_row = false;
        t.row_height.reset();
        return;
    }
    case W::trhdr:
        out_.table.header_row = true;
        return;
    // Read for RowHeightsOffice.rtf: without it its exact and at-least rows are drawn only as
    // tall as their text.
    case W::trrh: {
        auto& height = out_.table.row_height;
        height.reset();
        if (p != 0 && p > -31680 && p < 31680)
            height = model::RowHeight{static_cast<float>(p < 0 ? -p : p) / 20.0f, p < 0};
        return;
    }
    case W::clmgf:
        out_.table.pending_cell.hmerge = Merge::first;
        return;
    case W::clmrg:
        out_.table.pending_cell.hmerge = Merge::continue_;
        return;
    case W::clvmgf:
        out_.table.pending_cell.vmerge = Merge::first;
        return;
    case W::clvmrg:
        out_.table.pending_cell.vmerge = Merge::continue_;
        return;
    case W::clcbpat:
        out_.table.pending_cell.shading = color_at(p);
        return;
    case W::clbrdr:
        cell_side_ = info.side;
        return;
    case W::paperw:
        doc_page_.paper_w = p;
        return;
    case W::paperh:
        doc_page_.paper_h = p;
        return;
    case W::margl:
        doc_page_.margin_left = p;
        return;
    case W::margr:
        doc_page_.margin_right = p;
        return;
    case W::margt:
        doc_page_.margin_top = p;
        return;
    case W::margb:
        doc_page_.margin_bottom = p;
        return;
    case W::landscape:
        doc_page_.landscape = on;
        return;
    case W::u:
    case W::uc:
        unicode_word(name, has_param, param);
        return;
    case W::ansicpg:
        if (auto cp = supported_code_page(p)) doc_code_page_ = *cp;
        return;
    case W::deff:
        default_font_ = p;
        return;
    default:
        break;
    }
    if (name == "fldlock" && state_.field_index) {
        // The field keeps the text it shows. Read for ChapterDateOffice.rtf: without it, updating
        // the fields replaces the header's locked date (05 March 2024) with today's.
        if (locked_fields_.size() < kMaxFields) locked_fields_.insert(*state_.field_index);
        return;
    }
    if (name == "facingp") {
        // Odd and even pages have headers and footers of their own. Read for our own files: the
        // even pages of test_2006ml.docx saved as RTF and opened again would lose their header.
        facing_pages_ = toggle(has_param, param);
        return;
    }
    if (section_zuva(name, has_param, param)) return;
    if (info.w == W::fldrslt) {
        if (state_.field_index && *state_.field_index < field_insts_.size()) {
            // A table of contents: its result is the entries, the paragraph it starts in the first.
            if (model::is_contents_instr(field_insts_[*state_.field_index]) && !out_.para.toc &&
                state_.dest == Dest::Text && !header_footer_ && !state_.in_table)
                out_.para.toc = std::string(base::trim_white_space(field_insts_[*state_.field_index]));
            if (auto target = hyperlink(field_insts_[*state_.field_index]))
                f.link = std::move(*target);
            else {
                const std::string& instr = field_insts_[*state_.field_index];
                f.field = model::field_kind(instr);
                f.field_num = model::field_num(instr);
                f.field_locked = locked_fields_.contains(*state_.field_index);
                if (f.field == model::FieldKind::date || f.field == model::FieldKind::chapter)
                    f.field_code = std::string(base::trim_white_space(instr));
            }
        }
    } else if (info.w == W::cellx) {
        cell_side_ = 0;
        TableLevel& t = out_.table;
        CellDef def = std::exchange(t.pending_cell, {});
        def.right = p;
        if (t.cell_defs.size() < kMaxCells) t.cell_defs.push_back(std::move(def));
    } else if (info.w == W::field) {
        start_field();
    }
}

void Reader::start_field() {
    if (field_insts_.size() < kMaxFields) {
        field_insts_.emplace_back();
        state_.field_index = field_insts_.size() - 1;
    }
}

bool Reader::section_zuva(std::string_view name, bool has_param, std::int32_t p) {
    SecFmt& s = header_footer_ ? scratch_page_ : section_page_;
    const bool on = toggle(has_param, p);
    using SS = doc::section::SectionStart;
    if (name == "sectd")
        s = SecFmt{};
    else if (name == "pgwsxn")
        s.paper_w = p;
    else if (name == "pghsxn")
        s.paper_h = p;
    else if (name == "marglsxn")
        s.margin_left = p;
    else if (name == "margrsxn")
        s.margin_right = p;
    else if (name == "margtsxn")
        s.margin_top = p;
    else if (name == "margbsxn")
        s.margin_bottom = p;
    else if (name == "headery")
        s.header_y = p;
    else if (name == "footery")
        s.footer_y = p;
    else if (name == "lndscpsxn")
        s.landscape = on;
    else if (name == "cols")
        s.cols = p;
    else if (name == "colsx")
        s.col_space = p;
    else if (name == "linebetcol")
        s.line_between = on;
    else if (name == "titlepg")
        s.title_page = on;
    else if (name == "pgnstarts")
        s.page_start = p;
    else if (name == "pgnrestart")
        s.restart_pages = true;
    else if (name == "pgncont")
        s.restart_pages = false;
    else if (name == "sbkpage")
        s.break_kind = SS::nextPage;
    else if (name == "sbknone")
        s.break_kind = SS::continuous;
    else if (name == "sbkeven")
        s.break_kind = SS::evenPage;
    else if (name == "sbkodd")
        s.break_kind = SS::oddPage;
    else if (name == "sbkcol")
        s.break_kind = SS::nextColumn;
    else if (name == "pgndec")
        s.page_format = doc::NumFormat::decimal;
    else if (name == "pgnucrm")
        s.page_format = doc::NumFormat::upperRoman;
    else if (name == "pgnlcrm")
        s.page_format = doc::NumFormat::lowerRoman;
    else if (name == "pgnucltr")
        s.page_format = doc::NumFormat::upperLetter;
    else if (name == "pgnlcltr")
        s.page_format = doc::NumFormat::lowerLetter;
    else
        return false;
    if (header_footer_) scratch_page_ = SecFmt{};
    return true;
}

void Reader::text(std::string_view s) {
    switch (state_.dest) {
    case Dest::Text: {
        if (state_.hidden) return;
        Fmt f = state_.fmt;
        if (state_.rev_inserted) f.ins = rev_mark(state_.rev_author, state_.rev_time);
        if (state_.rev_deleted) f.del = rev_mark(state_.rev_author_del, state_.rev_time_del);
        if (state_.field_index && !s.empty() && shown_fields_.size() < kMaxFields)
            shown_fields_.insert(*state_.field_index);
        if (f.field != model::FieldKind::none && !s.empty()) {
            // Each field's shown text is an inline of its own, even next to an equal one.
            const std::size_t key = state_.field_index.value_or(kNoFieldIndex);
            if (field_text_of_ != key || key == kNoFieldIndex) {
                out_.para.inlines.emplace_back(model::Text{std::string(s), f});
                field_text_of_ = key;
                out_.para_has_text = true;
                return;
            }
        }
        out_.para.push_text(s, f);
        out_.para_has_text = true;
        return;
    }
    case Dest::FontTable:
        for (char c : s) {
            if (c == ';' && !escaped_)
                commit_font();
            else
                font_name_ += c;
        }
        return;
    case Dest::ColorTable:
        for (char c : s) {
            if (c != ';') continue;
            if (colors_.size() < kMaxTable)
                colors_.push_back(color_set_ ? std::optional<Rgb>(Rgb{color_[0], color_[1], color_[2]}) : std::nullopt);
            color_ = {};
            color_set_ = false;
        }
        return;
    case Dest::StyleSheet:
        for (char c : s) {
            if (c == ';' && !escaped_)
                commit_style();
            else
                style_name_ += c;
        }
        return;
    case Dest::RevisionTable:
        for (char c : s) {
            if (c == ';' && !escaped_)
                commit_author();
            else if (author_name_.size() < 256)
                author_name_ += c;
        }
        return;
    case Dest::InfoField:
        info_text_ += s;
        return;
    case Dest::FieldInst:
        if (state_.field_index && *state_.field_index < field_insts_.size() &&
            field_insts_[*state_.field_index].size() <= 4095)
            field_insts_[*state_.field_index] += s;
        return;
    case Dest::Picture:
        for (char c : s) {
            const int v = hex_digit(c);
            if (v < 0) continue;
            if (!hex_nibble_) {
                hex_nibble_ = static_cast<std::uint8_t>(v);
            } else {
                if (pict_bytes_.size() < kMaxPicture)
                    pict_bytes_.push_back(static_cast<std::uint8_t>(*hex_nibble_ * 16 + v));
                hex_nibble_.reset();
            }
        }
        return;
    case Dest::BookmarkName:
        if (bookmark_ && bookmark_->second.size() <= 255) bookmark_->second += s;
        return;
    case Dest::FormName:
        if (state_.field_index)
            if (auto it = field_forms_.find(*state_.field_index);
                it != field_forms_.end() && it->second.name.size() <= 255)
                it->second.name += s;
        return;
    case Dest::FormField:
        return;
    case Dest::ListTable:
        if (level_text_depth_ && depth() >= *level_text_depth_ && level_text_.size() < 256)
            for (std::size_t i = 0; i < s.size();) {
                const auto d = base::utf8::decode(s, i);
                level_text_ += d.cp;
                i += d.len;
            }
        return;
    case Dest::Skip:
    case Dest::ListOverrideTable:
        return;
    }
}

// ---------------------------------------------------------------- tables

void Reader::commit_font() {
    std::string name = entry_name(std::exchange(font_name_, {}));
    // A full table stores nothing more, not even a new name for a number it holds.
    if (!name.empty() && fonts_.size() < kMaxTable) {
        fonts_[font_number_] = std::move(name);
        if (font_code_page_) {
            font_code_pages_[font_number_] = *font_code_page_;
            font_code_page_.reset();
        }
    }
}

void Reader::commit_style() {
    std::string name = entry_name(std::exchange(style_name_, {}));
    // A full table stores nothing more, not even a new name for a number it holds.
    if (styles_.size() >= kMaxTable) return;
    // A heading style's entry gives the document's heading style of its level its look. Read for
    // TocOffice.rtf: without it its small italic article headings are drawn large, in our own
    // heading look, and its four pages become five.
    if (const std::string lower = base::ascii_lower(trim(name));
        style_number_ >= 0 && lower.size() == 9 && lower.starts_with("heading ") && lower[8] >= '1' && lower[8] <= '6')
        headings_[static_cast<std::size_t>(lower[8] - '1')] = style_look_;
    // Read for CustomPropsOffice.rtf and ListGoogle.rtf: their runs leave the size to Normal's
    // entry (11 points), and without it all their text is drawn at 12 points, on more lines than
    // the office suite draws.
    if (style_number_ == 0 && style_look_.fmt.size) normal_size_ = style_look_.fmt.size;
    styles_[style_number_] = std::move(name);
}

void Reader::commit_author() {
    std::string name = trim(std::exchange(author_name_, {}));
    if (authors_.size() < kMaxAuthors) authors_.push_back(std::move(name));
}

void Reader::commit_info() {
    std::string t = trim(std::exchange(info_text_, {}));
    switch (state_.info_kind) {
    case InfoKind::Title:
        meta_.title = std::move(t);
        break;
    case InfoKind::Author:
        meta_.author = std::move(t);
        break;
    case InfoKind::Subject:
        meta_.subject = std::move(t);
        break;
    case InfoKind::Keywords:
        meta_.keywords = std::move(t);
        break;
    case InfoKind::Description:
        meta_.description = std::move(t);
        break;
    case InfoKind::None:
        break;
    }
    creatim_.reset();
}

model::RevMark Reader::rev_mark(std::int32_t author, std::int32_t dttm) const {
    model::RevMark m;
    m.author = author >= 0 && static_cast<std::size_t>(author) < authors_.size()
                   ? authors_[static_cast<std::size_t>(author)]
                   : "Unknown";
    m.date = dttm_to_iso(static_cast<std::uint32_t>(dttm)).value_or("");
    return m;
}

// ---------------------------------------------------------------- structure

void Reader::start_note() {
    note_body_ = std::make_unique<Output>(std::exchange(out_, Output{}));
    state_.in_table = false;
}

void Reader::end_note() {
    if (!note_) return;
    const bool endnote = note_->second;
    note_.reset();
    if (!note_body_) {
        left_out_.leave_out(endnote ? doc::LeftOut::endnote : doc::LeftOut::footnote);
        return;
    }
    if (out_.para_has_text || !out_.para.inlines.empty()) end_para(false);
    close_table();
    Output text = std::exchange(out_, std::move(*note_body_));
    note_body_.reset();
    // A note holds paragraphs only: those of a table in it follow one another.
    model::Note note;
    note.endnote = endnote;
    auto take = [&](auto& self, std::vector<FBlock>& blocks) -> void {
        for (FBlock& b : blocks) {
            if (Para* p = b.para()) {
                note.paras.push_back(std::move(*p));
            } else if (model::FTable* t = b.table()) {
                for (auto& row : t->rows)
                    for (Cell& c : row) self(self, c.blocks);
            }
        }
    };
    take(take, text.blocks);
    out_.para.inlines.emplace_back(std::move(note));
    out_.para_has_text = true;
}

Output Reader::swap_output(Output other) { return std::exchange(out_, std::move(other)); }

void Reader::start_header_footer(bool footer, std::uint8_t variant) {
    auto body = std::make_unique<Output>(swap_output(Output{}));
    header_footer_ = OpenHeaderFooter{depth(), HeaderFooter{footer, variant}, std::move(body)};
    state_.in_table = false;
}

void Reader::end_header_footer() {
    if (!header_footer_) return;
    OpenHeaderFooter open = std::move(*header_footer_);
    header_footer_.reset();
    const HeaderFooter kind = open.kind;
    if (out_.para_has_text || !out_.para.inlines.empty()) end_para(false);
    close_table();
    Output header = swap_output(std::move(*open.body));
    std::erase_if(section_parts_, [&](const auto& e) { return e.first == kind; });
    if (section_parts_.size() < 16) section_parts_.emplace_back(kind, std::move(header.blocks));
}

void Reader::end_para(bool in_cell) {
    Para p = std::exchange(out_.para, Para{});
    std::optional<ParaKind> kind;
    std::uint8_t level = 0;
    if (auto it = styles_.find(state_.style_index); it != styles_.end()) {
        const std::string name = base::ascii_lower(it->second);
        if (name.size() >= 7 && name.starts_with("heading")) {
            const std::string rest = trim(std::string_view(name).substr(7));
            if (rest.empty()) {
                kind = ParaKind::Heading;
                level = 1;
            } else {
                std::string_view digits = rest;
                if (digits.starts_with('+')) digits.remove_prefix(1);
                bool ok = !digits.empty();
                unsigned v = 0;
                for (char c : digits) {
                    if (c < '0' || c > '9') ok = false;
                    // Leading zeros are digits like any other; past 255 the number no longer counts.
                    v = std::min(v * 10 + static_cast<unsigned>(c - '0'), 256u);
                }
                if (ok && v <= 255) {
                    kind = ParaKind::Heading;
                    level = v == 0 ? 1 : static_cast<std::uint8_t>(std::min(v, 6u));
                }
            }
        }
        if (!kind && state_.style_index != 0) {
            if (name == "code" || name == "plain text" || name == "html preformatted")
                kind = ParaKind::Code;
            else if (name == "title")
                kind = ParaKind::Title;
            else if (name == "quote" || name == "intense quote")
                kind = ParaKind::Quote;
        }
    }
    if (!kind && state_.outline_level && *state_.outline_level < 9) {
        kind = ParaKind::Heading;
        level = static_cast<std::uint8_t>(std::min<int>(*state_.outline_level, 5) + 1);
    }
    if (!kind) kind = p.inlines.empty() && out_.rule_flag ? ParaKind::Rule : ParaKind::Normal;
    out_.rule_flag = false;
    p.kind = *kind;
    p.level = level;
    // An entry of a table of contents, by its level's style: "toc 1" … "toc 9" as Word names
    // them, "Contents 1" … as the office suite does.
    if (auto it = styles_.find(state_.style_index); it != styles_.end() && p.kind == ParaKind::Normal) {
        const std::string name = base::ascii_lower(trim(it->second));
        for (std::string_view prefix : {"toc ", "contents "})
            if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '1' &&
                name.back() <= '9')
                p.toc_level = static_cast<std::uint8_t>(name.back() - '0');
    }
    auto pts = [](std::optional<std::int32_t> v, float lo, float hi) -> std::optional<float> {
        if (!v) return std::nullopt;
        return std::clamp(static_cast<float>(*v) / 20, lo, hi);
    };
    p.space_before = pts(state_.space_before, 0, 1584);
    p.space_after = pts(state_.space_after, 0, 1584);
    p.indent_left = pts(state_.left_indent, -1584, 1584);
    p.indent_right = pts(state_.right_indent, -1584, 1584);
    p.indent_first = pts(state_.first_indent, -1584, 1584);
    p.line_spacing = line_spacing_of(state_.line, state_.line_multiple);
    if (state_.borders.any_visible()) p.borders = state_.borders;
    if (state_.list_override) {
        const std::uint8_t lv = std::min<std::uint8_t>(state_.list_level, 8);
        const doc::numbering::Level* level = nullptr;
        if (auto o = overrides_.find(*state_.list_override); o != overrides_.end())
            if (auto l = lists_.find(o->second); l != lists_.end() && lv < l->second.size()) level = &l->second[lv];
        // A level that shows no label (as headings' outline numbering often has) makes no list item.
        const bool unlabelled = level && level->format == doc::NumFormat::none && base::is_blank(level->text);
        if (!unlabelled) {
            const bool numbered =
                level && level->format != doc::NumFormat::bullet && level->format != doc::NumFormat::none;
            p.list = model::ListMark{numbered, lv, 0, level ? list_instance(*state_.list_override) : 0};
        }
    }
    p.align = state_.align;
    p.page_break_before = state_.page_break_before;
    // Its shading is not read.
    if (state_.shaded) left_out_.leave_out(doc::LeftOut::paragraphShading);
    // Read for CustomPropsOffice.rtf: without it its list items stand apart, where the office suite
    // draws them close. \pard sets it off: a paragraph without \contextualspace keeps the space to its neighbours,
    // whatever the style it comes to (a list item's) leaves out.
    p.contextual = state_.contextual;
    if (!state_.tabs.empty()) p.tabs = state_.tabs;
    // A heading's text leaves to its level's heading style what it shows alike.
    const std::optional<HeadingLook>* look =
        p.kind == ParaKind::Heading && p.level >= 1 && p.level <= 6 ? &headings_[p.level - 1] : nullptr;
    for (auto& in : p.inlines) {
        auto* t = std::get_if<model::Text>(&in);
        if (!t) continue;
        switch (p.kind) {
        case ParaKind::Heading:
            t->fmt.size.reset();
            if (look && *look) {
                const model::Fmt& f = (*look)->fmt;
                // Text set in normal weight against a bold heading style stays so.
                t->fmt.not_bold = f.bold && !t->fmt.bold;
                if (t->fmt.italic == f.italic) t->fmt.italic = false;
                if (t->fmt.font == f.font) t->fmt.font.reset();
                if (t->fmt.color == f.color) t->fmt.color.reset();
            }
            t->fmt.bold = false;
            break;
        case ParaKind::Title:
            t->fmt.size.reset();
            break;
        case ParaKind::Code:
            t->fmt.size.reset();
            t->fmt.bold = t->fmt.code = false;
            t->fmt.font.reset();
            break;
        case ParaKind::Quote:
            t->fmt.italic = false;
            break;
        default:
            break;
        }
    }
    out_.para_has_text = false;
    std::size_t text = 0;
    for (const auto& in : p.inlines)
        if (const auto* t = std::get_if<model::Text>(&in)) text += t->text.size();
    if (!budget_.paragraph(text)) return;
    if (!in_cell && !state_.in_table) {
        close_table();
        out_.blocks.emplace_back(std::move(p));
    } else {
        out_.table.cell_blocks.emplace_back(std::move(p));
    }
}

void Reader::end_cell() {
    end_para(true);
    TableLevel& t = out_.table;
    std::vector<FBlock> blocks = std::exchange(t.cell_blocks, {});
    ++t.row_cells_read;
    if (t.row_cells.size() >= kMaxCells) return;
    Cell c;
    c.blocks = std::move(blocks);
    t.row_cells.push_back(std::move(c));
}

void Reader::end_row() {
    if (out_.para_has_text) end_cell();
    TableLevel& t = out_.table;
    std::vector<Cell> cells = std::exchange(t.row_cells, {});
    t.widest_row_read = std::max(t.widest_row_read, std::exchange(t.row_cells_read, 0));
    const std::vector<CellDef> defs = t.cell_defs;
    std::vector<Cell> row;
    std::vector<std::int32_t> edges;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellDef def = i < defs.size() ? defs[i] : CellDef{};
        if (def.hmerge == Merge::continue_ && !row.empty()) {
            edges.back() = def.right;
            row.back().col_span = std::min<std::uint32_t>(row.back().col_span + 1, 63);
            continue;
        }
        edges.push_back(def.right);
        Cell c = std::move(cells[i]);
        if (def.borders.any_visible()) c.borders = def.borders;
        c.shading = def.shading;
        c.header = t.header_row;
        if (def.vmerge == Merge::first) c.row_span = 2;
        c.covered = def.vmerge == Merge::continue_;
        row.push_back(std::move(c));
    }
    if (row.empty() || t.table_rows.size() >= kMaxRows) return;
    t.table_rows.push_back(std::move(row));
    t.row_heights.resize(t.table_rows.size() - 1);
    t.row_heights.push_back(t.row_height);
    t.row_edges.push_back(std::move(edges));
}

void Reader::close_table() {
    TableLevel& level = out_.table;
    bool appended = false;
    if (!level.cell_blocks.empty()) {
        Cell c;
        c.blocks = std::exchange(level.cell_blocks, {});
        level.row_cells.push_back(std::move(c));
        appended = true;
    }
    if (!level.row_cells.empty() || appended) end_row();
    const std::size_t widest = std::exchange(level.widest_row_read, 0);
    if (level.table_rows.empty()) return;
    model::FTable t;
    if (widest > kMaxCells) t.columns_read = static_cast<std::uint32_t>(std::min<std::size_t>(widest, UINT32_MAX));
    t.rows = std::exchange(level.table_rows, {});
    auto heights = std::exchange(level.row_heights, {});
    if (std::any_of(heights.begin(), heights.end(), [](const auto& h) { return h.has_value(); })) {
        t.heights = std::move(heights);
        t.heights.resize(t.rows.size());
    }
    const auto edges = std::exchange(level.row_edges, {});
    std::vector<std::int32_t> column_grid;
    for (const auto& row : edges)
        for (std::int32_t e : row)
            if (e > 0) column_grid.push_back(e);
    std::sort(column_grid.begin(), column_grid.end());
    column_grid.erase(std::unique(column_grid.begin(), column_grid.end()), column_grid.end());
    bool consistent = edges.size() == t.rows.size();
    for (std::size_t r = 0; consistent && r < edges.size(); ++r) {
        const auto& e = edges[r];
        if (e.size() != t.rows[r].size() || e.empty() || e[0] <= 0) consistent = false;
        for (std::size_t k = 1; consistent && k < e.size(); ++k)
            if (e[k] <= e[k - 1]) consistent = false;
    }
    if (consistent && !column_grid.empty() && column_grid.size() <= 63) {
        for (std::size_t r = 0; r < edges.size(); ++r) {
            std::int32_t previous = 0;
            for (std::size_t k = 0; k < edges[r].size(); ++k) {
                const std::int32_t own = edges[r][k];
                const auto span = static_cast<std::uint32_t>(std::count_if(
                    column_grid.begin(), column_grid.end(), [&](std::int32_t g) { return g > previous && g <= own; }));
                t.rows[r][k].col_span = std::max<std::uint32_t>(span, 1);
                previous = own;
            }
        }
        std::int32_t previous = 0;
        for (std::int32_t g : column_grid) {
            t.widths.push_back(static_cast<float>(g - previous) / 20);
            previous = g;
        }
    }
    t.borderless = true;
    out_.blocks.emplace_back(std::move(t));
}

void Reader::end_section() {
    end_para(false);
    if (header_footer_ || state_.in_table || sections_recorded_ >= kMaxSections) return;
    if (!out_.blocks.empty())
        if (Para* last = out_.blocks.back().para()) {
            last->section = SecFmt::props(section_page_, doc_page_);
            done_sections_.push_back(std::exchange(section_parts_, {}));
            ++sections_recorded_;
        }
}

void Reader::end_picture() {
    pict_depth_.reset();
    std::vector<std::uint8_t> bytes = std::exchange(pict_bytes_, {});
    if (bytes.empty()) return;
    // A picture in a form not read here, or whose data cannot be read, is named in the losses.
    if (pict_kind_ == PictKind::none) {
        left_out_.leave_out(doc::LeftOut::picture);
        return;
    }
    auto scaled = [](std::optional<float> goal, float scale) -> std::optional<float> {
        if (!goal) return std::nullopt;
        return *goal * (scale > 0 ? scale / 100 : 1.0f);
    };
    const bool cropped = pict_crop_ != std::array<float, 4>{};
    // With a goal size the crop words cut from it what is not shown, and the size the document
    // shows is what is left, scaled: the limits of a picture's size apply to it, not to the
    // whole picture, which a strong crop makes far larger.
    if (cropped && pict_width_ && pict_height_) {
        const std::array<float, 4> crop =
            model::kept_crop({pict_crop_[0] / *pict_width_, pict_crop_[1] / *pict_height_, pict_crop_[2] / *pict_width_,
                              pict_crop_[3] / *pict_height_});
        auto img = model::make_picture(std::move(bytes), *scaled(pict_width_, pict_scale_x_) * (1 - crop[0] - crop[2]),
                                       *scaled(pict_height_, pict_scale_y_) * (1 - crop[1] - crop[3]), "");
        if (!img) {
            left_out_.leave_out(doc::LeftOut::picture);
            return;
        }
        img->crop = crop;
        out_.para.inlines.emplace_back(std::move(*img));
        out_.para_has_text = true;
        return;
    }
    auto img = model::make_picture(std::move(bytes), scaled(pict_width_, pict_scale_x_),
                                   scaled(pict_height_, pict_scale_y_), "");
    if (!img) {
        left_out_.leave_out(doc::LeftOut::picture);
        return;
    }
    // Without a goal size the crop words cut from the picture's own size what is not shown; the
    // scaling applies to what is left.
    if (cropped) {
        const float whole_w = pict_width_ ? *pict_width_ : img->width;
        const float whole_h = pict_height_ ? *pict_height_ : img->height;
        img->crop = model::kept_crop(
            {pict_crop_[0] / whole_w, pict_crop_[1] / whole_h, pict_crop_[2] / whole_w, pict_crop_[3] / whole_h});
        img->width *= 1 - img->crop[0] - img->crop[2];
        img->height *= 1 - img->crop[1] - img->crop[3];
    }
    out_.para.inlines.emplace_back(std::move(*img));
    out_.para_has_text = true;
}

// A field that showed no text leaves nothing, but for a form's check box, which shows its box,
// and a phonetic guide kept as an EQ field, whose base text and guide are in its instruction
// alone.
void Reader::end_field(std::size_t index, const Fmt& fmt) {
    if (index >= field_insts_.size() || shown_fields_.contains(index)) return;
    if (auto form = field_forms_.find(index); form != field_forms_.end() && form->second.type == 1) {
        const std::string_view instr = base::trim_white_space(field_insts_[index]);
        if (base::ascii_iequal(instr.substr(0, instr.find_first_of(" \t\\")), "FORMCHECKBOX")) {
            const FormData& data = form->second;
            const bool checked = (data.result == 25 ? data.default_result : data.result) == 1;
            Fmt f = fmt;
            f.field = model::FieldKind::check_box;
            f.field_num = model::FieldNum::none;
            f.field_locked = false;
            f.field_code = std::nullopt;
            f.form = doc::form::check_box_markup(base::trim_white_space(data.name), checked);
            out_.para.inlines.emplace_back(model::Text{checked ? "\u2612" : "\u2610", std::move(f)});
            out_.para_has_text = true;
            return;
        }
    }
    // PhoneticGuideOffice.rtf: its guide's field has an empty result, so without this the base
    // text and its guide are lost.
    auto guide = doc::eq::ruby_field(field_insts_[index]);
    if (!guide || guide->base.empty()) return;
    out_.para.inlines.emplace_back(model::Ruby{std::move(*guide), fmt});
    out_.para_has_text = true;
}

void Reader::end_bookmark() {
    std::string name = trim(bookmark_->second);
    bookmark_.reset();
    if (name.empty()) return;
    // A bookmark marks the place where it starts.
    out_.para.inlines.emplace_back(model::Bookmark{std::move(name), model::Bookmark::Edge::start});
    out_.para_has_text = true;
}

// The reading of a whole RTF file after the white space it may start with, or why it is none.
std::expected<Outcome, std::string> parse_full(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size() &&
           (bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\f' || bytes[at] == '\r' || bytes[at] == ' '))
        ++at;
    if (at == bytes.size()) at = 0;
    if (!bytes.substr(at).starts_with("{\\rtf"))
        return std::unexpected("not an RTF document (it doesn't start with {\\rtf)");
    Reader reader;
    Outcome o = reader.parse(bytes, at);
    if (!o.over_budget.empty()) return std::unexpected(std::move(o.over_budget));
    return o;
}

}  // namespace

std::expected<doc::Document, std::string> import(std::string_view bytes, doc::Losses* losses) {
    auto parsed = parse_full(bytes);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    Outcome& o = *parsed;
    doc::Document d = model::to_doc_in(o.last_section, std::move(o.flow), losses);
    if (losses)
        for (std::size_t k = 0; k < o.left_out.left_out.size(); ++k) losses->left_out[k] += o.left_out.left_out[k];
    std::vector<std::pair<doc::section::HeaderSet, doc::section::HeaderSet>> sets;
    for (auto& section : o.sections) {
        doc::section::HeaderSet headers, footers;
        for (auto& [kind, blocks] : section) {
            auto converted = model::part_blocks(d, blocks, losses);
            const auto id = d.try_add_part(kind.footer ? doc::PartKind::footer : doc::PartKind::header,
                                           doc::Blocks(std::move(converted)))
                                .value_or(0);
            auto& set = kind.footer ? footers : headers;
            (kind.variant == 1 ? set.first : kind.variant == 2 ? set.even : set.default_) = id;
        }
        sets.emplace_back(headers, footers);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < d.body.size() && next < sets.size(); ++i) {
        const doc::Block& b = *d.body[i];
        const auto* p = b.para();
        if (!p || !p->section) continue;
        auto* mp = d.body[i].make_mut().para();
        mp->section->headers = sets[next].first;
        mp->section->footers = sets[next].second;
        ++next;
    }
    if (next < sets.size()) {
        d.lastSection.headers = sets[next].first;
        d.lastSection.footers = sets[next].second;
    }
    // RTF's own defaults: no paragraph spacing, single line spacing.
    auto& defaults = d.styles.defaultPara;
    defaults.spaceBefore = 0;
    defaults.spaceAfter = 0;
    defaults.lineSpacing = props::LineSpacing{props::LineSpacing::Rule::multiple, 1.0f};
    if (o.default_font) d.styles.defaultChr.font = o.default_font;
    if (o.default_size) d.styles.defaultChr.size = o.default_size;
    d.settings.evenOddHeaders = o.facing_pages;
    for (std::size_t level = 1; level <= o.headings.size(); ++level) {
        const auto& look = o.headings[level - 1];
        if (!look) continue;
        const std::string id = "Heading" + std::to_string(level);
        for (auto& st : d.styles.styles.mut()) {
            if (st.id != id) continue;
            const model::Fmt& f = look->fmt;
            st.chr.size = f.size.value_or(d.styles.defaultChr.size.value_or(12));
            st.chr.bold = f.bold;
            st.chr.italic = f.italic;
            if (f.font) st.chr.font = *f.font;
            st.chr.color = f.color ? std::optional(props::TextColor::of(*f.color)) : std::nullopt;
            if (look->space_before) st.para.spaceBefore = *look->space_before;
            if (look->space_after) st.para.spaceAfter = *look->space_after;
            break;
        }
    }
    return d;
}

}  // namespace quirewell::formats::rtf

#include "docbin/walk.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/cow_pool.hpp"
#include "doc/eq/ruby_field.hpp"
#include "docbin/fmt.hpp"
#include "docbin/media.hpp"

namespace quirewell::docbin {

namespace p = doc::props;
namespace obj = doc::para::obj;

void ParaBuild::push(char32_t c, const doc::Cow<p::CharProps>& props) {
    ++serial;
    const std::size_t before = text.size();
    base::utf8::append(text, c);
    const std::size_t n = text.size() - before;
    if (last && *last == props) {
        runs.back().len += n;
        return;
    }
    runs.push_back(doc::para::Run{n, props});
    last = props;
}

namespace detail {

// Pushes the placeholder of an object with the empty properties (or `props`) and appends the
// object.
void push_object(ParaBuild& para, doc::para::InlineObject object, const doc::Cow<p::CharProps>& props = {}) {
    ++para.serial;
    para.push(U'\uFFFC', props);
    para.objects.push_back(std::move(object));
}

// The "w:ffData" markup of the form-field data (FFData) at the start of `bytes`; empty when they
// hold none.
std::string form_field_markup(ByteView bytes);

}  // namespace detail

using detail::form_field_markup;
using detail::push_object;

namespace {

// Appends a character with the properties of the one pushed last (there must be one).
void push_same(ParaBuild& para, char32_t c) {
    ++para.serial;
    const std::size_t before = para.text.size();
    base::utf8::append(para.text, c);
    para.runs.back().len += para.text.size() - before;
}

}  // namespace

p::CharProps char_props(ByteView chpx, const std::vector<std::string>& fonts, const p::CharProps& base) {
    p::CharProps out = base;
    for_each_sprm(chpx, [&](const Sprm& s) {
        if (s.sgc() == 2) fmt::apply_char(out, s, base, fonts);
    });
    return out;
}

doc::Blocks art_words(std::string_view words, std::string_view font,
                      const std::optional<std::array<std::uint8_t, 3>>& color, float w, float h) {
    p::CharProps chr;
    if (!font.empty()) chr.font = std::string(font);
    if (color) chr.color = p::TextColor::of(p::Rgb{(*color)[0], (*color)[1], (*color)[2]});
    // The words' lines (a carriage return or line feed ends one; other controls are left out),
    // each as tall as the box allows them, narrowed where the longest would be too long for it.
    std::string text;
    std::size_t lines = 1, longest = 0, line = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const char c = words[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < words.size() && words[i + 1] == '\n') ++i;
            text += '\n';
            ++lines;
            line = 0;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20) continue;
        text += c;
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) longest = std::max(longest, ++line);
    }
    const float across = static_cast<float>(std::max<std::size_t>(longest, 1));
    chr.size = std::clamp(std::min(h * 0.7f / static_cast<float>(lines), w / (0.6f * across)), 1.0f, 1638.0f);
    auto para = doc::para::Paragraph::with_text(text, chr);
    p::ParaProps pp;
    pp.align = p::Align::center;
    pp.spaceAfter = 0.0f;
    para.props = doc::Cow<p::ParaProps>(std::move(pp));
    doc::Blocks blocks;
    blocks.push_back(doc::para_block(std::move(para)));
    return blocks;
}

std::optional<std::uint32_t> art_part(doc::Document& d, doc::Blocks blocks, std::size_t max_parts) {
    if (d.parts.size() >= max_parts) return std::nullopt;
    auto id = d.try_add_part(doc::PartKind::textBox, std::move(blocks));
    if (!id) return std::nullopt;
    auto& body = d.parts.at(*id).body;
    body.inset = std::array<std::uint32_t, 4>{0, 0, 0, 0};
    body.noWrap = true;
    return *id;
}

obj::Shape art_box(std::uint32_t part, float w, float h) {
    obj::Shape s;
    s.kind = doc::para::ShapeKind::textBox;
    s.w = w;
    s.h = h;
    s.story = part;
    return s;
}

namespace {

bool is_quote(char32_t c) { return c == U'"'; }

std::string unquoted(std::string_view w) { return std::string(base::trim_if(w, is_quote)); }

}  // namespace

void finish_field(FieldBuild field, ParaBuild& para) {
    const std::string instr(base::trim_white_space(field.instr));
    std::string result;
    if (field.result)
        for (const auto& [c, props] : *field.result) base::utf8::append(result, c);
    const std::string_view iv = instr;
    if (iv.size() > 9 && (iv.starts_with("HYPERLINK") || iv.starts_with("hyperlink"))) {
        std::string_view rest = iv.substr(9);
        if (rest.starts_with(' ')) rest.remove_prefix(1);
        const auto words = base::white_space_words(rest);
        std::optional<std::string> anchor, url;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string_view w = words[i];
            if (w == "\\l") {
                anchor = i + 1 < words.size() ? unquoted(words[i + 1]) : std::string();
                ++i;
            } else if (w == "\\o" || w == "\\m" || w == "\\n" || w == "\\t") {
                ++i;
            } else if (!url) {
                url = unquoted(w);
            }
        }
        const std::string target = anchor && !anchor->empty() ? "#" + *anchor : url.value_or(std::string());
        if (field.result)
            for (auto& [c, props] : *field.result) {
                props.link = target;
                para.push(c, std::move(props));
            }
        return;
    }
    // A phonetic guide kept as an EQ field becomes the guide over its base text: its result is
    // empty, so as a field it would leave the guided words off the page (test_phonetic.doc).
    if (result.empty())
        if (auto ruby = doc::eq::ruby_field(instr)) {
            push_object(para, std::move(*ruby), doc::Cow<p::CharProps>(field.instr_props.value_or(p::CharProps{})));
            return;
        }
    obj::Field f;
    f.instr = instr;
    f.result = std::move(result);
    f.form = std::move(field.form);
    push_object(para, std::move(f));
}

namespace {

std::string escaped(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Reads the form-field data's counted strings in turn; each read past the end fails the reader.
struct FormReader {
    ByteView b;
    std::size_t at = 0;
    bool ok = true;

    std::uint16_t u16() {
        if (at + 2 > b.size()) {
            ok = false;
            return 0;
        }
        const std::uint16_t v = le16(b, at);
        at += 2;
        return v;
    }
    // `n` UTF-16 units as UTF-8, unpaired surrogates and controls left out.
    std::string chars(std::size_t n) {
        std::string out;
        if (at + 2 * n > b.size()) {
            ok = false;
            return out;
        }
        for (std::size_t i = 0; i < n; ++i) {
            char32_t c = le16(b, at + 2 * i);
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
                const char32_t lo = le16(b, at + 2 * i + 2);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) continue;
            base::utf8::append(out, c);
        }
        at += 2 * n;
        return out;
    }
    // A count, its characters and a terminating zero.
    std::string xstz() {
        const std::uint16_t n = u16();
        std::string s = chars(n);
        u16();
        return s;
    }
};

}  // namespace

std::string detail::form_field_markup(ByteView b) {
    FormReader r{b};
    if (b.size() < 10 || le32(b, 0) != 0xFFFFFFFF) return {};
    r.at = 4;
    const std::uint16_t bits = r.u16();
    const unsigned type = bits & 3, res = (bits >> 2) & 31;
    const bool exact_size = (bits >> 10) & 1;
    const std::uint16_t max_chars = r.u16(), half_points = r.u16();
    const std::string name = r.xstz();
    std::string text_default;
    std::uint16_t def = 0;
    if (type == 0)
        text_default = r.xstz();
    else
        def = r.u16();
    if (!r.ok) return {};
    for (int i = 0; i < 5; ++i) r.xstz();  // format, help, status, entry and exit macros
    std::vector<std::string> entries;
    if (type == 2 && r.ok) {
        const std::uint16_t extend = r.u16(), count = r.u16(), extra = r.u16();
        if (extend == 0xFFFF)
            for (std::uint16_t i = 0; i < count && r.ok && i < 1024; ++i) {
                entries.push_back(r.chars(r.u16()));
                r.at += extra;
            }
    }
    if (type > 2 || (type == 2 && entries.empty())) return {};
    std::string out = "<w:ffData>";
    if (!name.empty()) out += "<w:name w:val=\"" + escaped(name) + "\"/>";
    out += "<w:enabled/>";
    if (type == 1) {
        out += "<w:checkBox>";
        out += exact_size && half_points > 0 ? "<w:size w:val=\"" + std::to_string(half_points) + "\"/>"
                                             : std::string("<w:sizeAuto/>");
        out += "<w:default w:val=\"" + std::string(def ? "1" : "0") + "\"/>";
        // The state: 25 stands for the default.
        if (res != 25) out += res ? "<w:checked/>" : "<w:checked w:val=\"0\"/>";
        out += "</w:checkBox>";
    } else if (type == 2) {
        out += "<w:ddList>";
        if (res != 25 && res < entries.size()) out += "<w:result w:val=\"" + std::to_string(res) + "\"/>";
        if (def < entries.size()) out += "<w:default w:val=\"" + std::to_string(def) + "\"/>";
        for (const std::string& e : entries) out += "<w:listEntry w:val=\"" + escaped(e) + "\"/>";
        out += "</w:ddList>";
    } else {
        out += "<w:textInput>";
        if (!text_default.empty()) out += "<w:default w:val=\"" + escaped(text_default) + "\"/>";
        if (max_chars > 0) out += "<w:maxLength w:val=\"" + std::to_string(max_chars) + "\"/>";
        out += "</w:textInput>";
    }
    return out + "</w:ffData>";
}

namespace {

class Walker {
public:
    Walker(const StoryContext& ctx, Pictures& pictures) : ctx_(ctx), pictures_(pictures) {}

    std::vector<ParaOut> run(std::uint32_t from, std::uint32_t to);

private:
    p::CharProps text_props(std::uint32_t cp, std::uint32_t fc);
    // `text_props` for a CHPX and piece modifier (and none for a character outside the pieces),
    // made once for the runs and paragraph marks that have the same.
    const doc::Cow<p::CharProps>& shared_props(ByteView chpx, std::uint16_t prm, bool in_piece, std::uint32_t cp,
                                               std::uint32_t fc);
    // The CHPX of a stream position, remembering the run it lies in for the positions after it.
    // Looked up anew for every position, test_2006ml.doc reads 6 % slower (356 µs against 336 µs).
    ByteView chpx(std::uint32_t fc) {
        if (!chpx_run_.holds(fc)) chpx_run_ = ctx_.char_bins->chpx_run(*ctx_.zuva_document, fc);
        return chpx_run_.bytes;
    }
    void text_char(char32_t c, std::uint32_t cp, std::uint32_t fc);
    std::uint32_t more_of_the_run(std::uint32_t cp, std::uint32_t end);
    void end_paragraph(std::uint32_t cp, std::uint32_t fc, bool cell);
    void picture(std::uint32_t cp, std::uint32_t fc);
    void art(const Inline& pic, std::uint32_t cp);
    void form_data(std::uint32_t fc);
    std::optional<std::uint32_t> data_location(std::uint32_t fc) const;
    void note_ref(std::uint32_t cp);
    void floats(std::uint32_t cp);

    const StoryContext& ctx_;
    Pictures& pictures_;
    struct Key {
        const std::uint8_t* chpx = nullptr;
        std::size_t size = 0;
        std::uint16_t prm = 0;
        bool in_piece = false;
        bool operator==(const Key&) const = default;
    };

    ParaBuild para_;
    // What the properties of the last character pushed into `para_` were computed from; reset
    // whenever anything else is pushed.
    std::optional<Key> last_key_;
    // The piece of the character being read, and the CHPX run of the last position looked up.
    std::optional<std::size_t> piece_;
    Bins::Run chpx_run_;
    std::uint64_t last_serial_ = 0;
    // Makes the open field a range over the content that follows: its start mark and the
    // result read so far go into the paragraph, and its result goes on as the story's own text.
    void open_range();

    std::optional<FieldBuild> field_;
    // Fields whose results are kept as ranges between start and end marks, still open.
    std::uint32_t open_ranges_ = 0;
    std::vector<ParaOut> out_;
    // The properties of the runs and marks of alike CHPX and piece modifier, made once and shared:
    // made anew for every run, the document read from MarkAuthorsTable.doc holds 653 KiB against
    // 328 KiB and Bug33519.doc's 378 KiB against 73 KiB, and the reads take 17 % and 24 % longer.
    std::unordered_map<std::string, doc::Cow<p::CharProps>> shared_props_;
    // The paragraphs of alike properties share one record: each with its own, MarkAuthorsTable.doc's
    // document holds 411 KiB against 328 KiB and Bug33519.doc's 155 KiB against 73 KiB.
    doc::SharePool<doc::Cow<p::ParaProps>> para_props_;
};

const doc::Cow<p::CharProps>& Walker::shared_props(ByteView chpx, std::uint16_t prm, bool in_piece, std::uint32_t cp,
                                                   std::uint32_t fc) {
    std::string key(reinterpret_cast<const char*>(chpx.data()), chpx.size());
    key.push_back(static_cast<char>(prm & 0xFF));
    key.push_back(static_cast<char>(prm >> 8));
    key.push_back(in_piece ? '\1' : '\0');
    if (auto it = shared_props_.find(key); it != shared_props_.end()) return it->second;
    // A document of very many different formattings is not kept whole here.
    if (shared_props_.size() >= 4096) shared_props_.clear();
    p::CharProps props;
    if (in_piece) {
        props = text_props(cp, fc);
    } else {
        props = char_props(chpx, *ctx_.fonts, {});
    }
    return shared_props_.emplace(std::move(key), doc::Cow<p::CharProps>(std::move(props))).first->second;
}

p::CharProps Walker::text_props(std::uint32_t, std::uint32_t fc) {
    const auto& fonts = *ctx_.fonts;
    const p::CharProps none;
    const ByteView own = chpx(fc);
    p::CharProps props = char_props(own, fonts, none);
    const auto j = piece_;
    if (!j) return props;
    const std::uint16_t prm = ctx_.pieces->pcds[*j].prm;
    if (prm & 1) {
        const std::size_t index = prm >> 1;
        ByteView prc;
        if (index < ctx_.pieces->prcs.size()) {
            prc = ctx_.pieces->prcs[index];
            for_each_sprm(prc, [&](const Sprm& s) {
                if (s.sgc() == 2) fmt::apply_char(props, s, none, fonts);
            });
        }
        return props;
    }
    const std::uint8_t isprm = (prm >> 1) & 0x7F;
    struct Map {
        std::uint8_t isprm;
        std::uint16_t sprm;
    };
    static constexpr Map map[] = {{0x4D, 0x2A0C}, {0x55, 0x0835}, {0x56, 0x0836}, {0x57, 0x0837}, {0x58, 0x0838},
                                  {0x59, 0x0839}, {0x5A, 0x083A}, {0x5B, 0x083B}, {0x5C, 0x083C}, {0x5E, 0x2A3E},
                                  {0x62, 0x2A42}, {0x74, 0x0854}, {0x75, 0x0855}};
    for (const auto& m : map)
        if (m.isprm == isprm) {
            const std::uint8_t value[1] = {static_cast<std::uint8_t>(prm >> 8)};
            fmt::apply_char(props, Sprm{ByteView(value, 1), m.sprm}, none, fonts);
            break;
        }
    return props;
}

void Walker::text_char(char32_t c, std::uint32_t cp, std::uint32_t fc) {
    // The properties depend on the character's CHPX and its piece alone: a character with the
    // same two as the one pushed just before joins its run without computing them again.
    // Computed for every character, a document of long paragraphs reads 6 times slower (0.25 ms
    // against 1.53 ms for MarkAuthorsTable.doc) and one of tables 2.5 times (Bug33519.doc).
    const ByteView run = chpx(fc);
    const auto piece = piece_;
    const std::uint16_t prm = piece ? ctx_.pieces->pcds[*piece].prm : 0;
    const Key key{run.data(), run.size(), prm, piece.has_value()};
    if (!field_ && para_.last && last_key_ == key && last_serial_ == para_.serial) {
        push_same(para_, c);
        last_serial_ = para_.serial;
        return;
    }
    if (field_) {
        if (field_->result) {
            if (std::find(field_->inner_instr.begin(), field_->inner_instr.end(), true) == field_->inner_instr.end())
                field_->result->emplace_back(c, text_props(cp, fc));
        } else {
            if (!field_->instr_props) field_->instr_props = text_props(cp, fc);
            base::utf8::append(field_->instr, c);
        }
        return;
    }
    para_.push(c, shared_props(run, prm, piece.has_value(), cp, fc));
    last_key_ = key;
    last_serial_ = para_.serial;
}

// After a character that joined or began a run of text: the plain characters that follow it in
// its piece and CHPX run (no control character, object or surrogate), before `end`, appended to
// the run at once; gives the CP after them. This is what reading text a character at a time
// spends nearly all its time on: read a character at a time, MarkAuthorsTable.doc takes twice as
// long (488 µs against 241 µs) and Bug33519.doc 24 % longer.
std::uint32_t Walker::more_of_the_run(std::uint32_t cp, std::uint32_t end) {
    if (field_ || !piece_ || !para_.last || !last_key_ || last_serial_ != para_.serial) return cp;
    const PieceTable& pieces = *ctx_.pieces;
    const std::size_t j = *piece_;
    const Pcd& pcd = pieces.pcds[j];
    const std::uint32_t stop = std::min(end, pieces.cps[j + 1]);
    if (cp >= stop) return cp;
    // The run's end as a CP of this piece.
    const std::uint32_t fc = pieces.fc_in(j, cp);
    if (fc == 0 || !chpx_run_.holds(fc)) return cp;
    const std::uint64_t unit = pcd.compressed ? 1 : 2;
    const std::uint64_t in_run = (std::uint64_t{chpx_run_.hi} - fc) / unit;
    const std::uint32_t limit = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({stop, std::uint64_t{cp} + in_run, std::uint64_t{cp} + *ctx_.char_budget}));
    if (limit <= cp) return cp;
    const std::uint64_t at = pcd.compressed ? std::uint64_t{pcd.fc} / 2 + (cp - pieces.cps[j])
                                            : std::uint64_t{pcd.fc} + 2 * std::uint64_t{cp - pieces.cps[j]};
    const ByteView bytes = ctx_.zuva_document->range(at, unit * (limit - cp));
    const std::size_t before = para_.text.size();
    std::size_t n = 0;
    const std::size_t count = bytes.size() / unit;
    while (n < count) {
        // Printable ASCII stands for itself: appended a stretch at a time.
        std::size_t k = n;
        if (pcd.compressed) {
            while (k < count && bytes[k] >= 0x20 && bytes[k] < 0x7F) ++k;
            if (k > n) para_.text.append(reinterpret_cast<const char*>(bytes.data()) + n, k - n);
        } else {
            while (k < count && bytes[2 * k + 1] == 0 && bytes[2 * k] >= 0x20 && bytes[2 * k] < 0x7F) ++k;
            if (k > n) {
                const std::size_t from = para_.text.size();
                para_.text.resize(from + (k - n));
                char* out = para_.text.data() + from;
                for (std::size_t i = n; i < k; ++i) out[i - n] = static_cast<char>(bytes[2 * i]);
            }
        }
        if (k > n) {
            n = k;
            continue;
        }
        const char32_t c = pcd.compressed ? cp1252(bytes[n]) : char32_t(le16(bytes.data() + 2 * n));
        if (c < 0x20 || c == 0xFFFC || (c >= 0xD800 && c <= 0xDFFF)) break;
        base::utf8::append(para_.text, c);
        ++n;
    }
    if (n == 0) return cp;
    para_.runs.back().len += para_.text.size() - before;
    *ctx_.char_budget -= n;
    ++para_.serial;
    last_serial_ = para_.serial;
    return cp + static_cast<std::uint32_t>(n);
}

// A contents or add-in field lists whole paragraphs as its result. Held as one field object, all
// its entries would land in the paragraph that holds its end, as one line of text, and the
// paragraphs before it would come out empty: the result stays in its paragraphs instead, between
// the field's start and end marks.
bool is_range_instr(std::string_view instr) {
    const auto words = base::white_space_words(instr);
    if (words.empty()) return false;
    const std::string first = base::ascii_lower(words[0]);
    return first == "toc" || first.starts_with("addin");
}

void Walker::open_range() {
    FieldBuild f = std::move(*field_);
    field_.reset();
    push_object(para_, obj::FieldStart{std::string(base::trim_white_space(f.instr))});
    if (f.result)
        for (auto& [c, props] : *f.result) para_.push(c, doc::Cow<p::CharProps>(std::move(props)));
    last_key_.reset();
    if (open_ranges_ != 0xFFFFFFFF) ++open_ranges_;
}

void Walker::end_paragraph(std::uint32_t cp, std::uint32_t fc, bool cell) {
    // A result that goes on past the paragraph mark keeps the marks as the paragraphs' own: held
    // open to the field's end, the whole result would land in the last of its paragraphs as one
    // line and the paragraphs before it would come out empty, as for a contents field.
    if (field_ && field_->result && field_->nesting == 1) open_range();
    const auto [istd, grpprl] = ctx_.para_bins->papx(*ctx_.zuva_document, fc);
    p::ParaProps props = std::move(para_.props);
    const auto& raw = *ctx_.raw_styles;
    if (istd < raw.size() && !raw[istd].name.empty()) props.style = fmt::style_id(raw[istd].name);
    RowInfo row = table::decode(grpprl);
    row.cell_end = cell;
    std::optional<std::uint8_t> level;
    std::optional<std::int16_t> ilfo;
    const auto apply = [&](const Sprm& s) {
        if (s.opcode == 0x260A)
            level = std::min<std::uint8_t>(s.operand[0], 8);
        else if (s.opcode == 0x460B)
            ilfo = les16(s.operand, 0);
        else if (s.sgc() == 1)
            fmt::apply_para(props, s);
    };
    for_each_sprm(grpprl, apply);
    if (ilfo && *ilfo != 0 && *ilfo >= -2046 && *ilfo <= 2046)
        props.numbering = p::NumRef{static_cast<std::uint32_t>(*ilfo < 0 ? -*ilfo : *ilfo), level.value_or(0)};
    ParaOut po;
    po.para.text = std::move(para_.text);
    po.para.runs = std::move(para_.runs);
    po.para.objects = std::move(para_.objects);
    po.para.props = para_props_.share_value(std::move(props));
    po.para.mark = shared_props(chpx(fc), 0, false, cp, fc);
    po.row = std::move(row);
    po.end = sat_add(cp, 1);
    if (ctx_.budget) ctx_.budget->paragraph(po.para.text.size());
    out_.push_back(std::move(po));
    const std::uint64_t serial = para_.serial;
    para_ = ParaBuild();
    para_.serial = serial + 1;
}

// Where in the Data stream the character at `fc` keeps its object (a picture, a form field's
// data): the location its character properties give, if any.
std::optional<std::uint32_t> Walker::data_location(std::uint32_t fc) const {
    SprmWalk w(ctx_.char_bins->chpx(*ctx_.zuva_document, fc));
    while (auto s = w.next())
        if (s->opcode == 0x6A03) return s->operand.size() >= 4 ? std::optional(le32(s->operand, 0)) : std::nullopt;
    return std::nullopt;
}

void Walker::picture(std::uint32_t cp, std::uint32_t fc) {
    const std::optional<std::uint32_t> location = data_location(fc);
    std::optional<Inline> pic;
    if (location) pic = pictures_.get(ctx_.data ? *ctx_.data : Source(), *location);
    if (!pic) {
        pictures_.dropped(cp);
        return;
    }
    if (!pic->art_text.empty()) {
        art(*pic, cp);
        return;
    }
    obj::Image img;
    img.media = pic->name;
    img.alt = pic->description;
    img.crop = pic->crop;
    img.w = pic->width;
    img.h = pic->height;
    push_object(para_, std::move(img));
}

// A ZuvaArt shape held in line: its words in a text box of the shape's size.
void Walker::art(const Inline& pic, std::uint32_t cp) {
    const auto id =
        ctx_.add_text_box
            ? (*ctx_.add_text_box)(art_words(pic.art_text, pic.art_font, pic.art_color, pic.width, pic.height))
            : std::nullopt;
    if (!id) {
        pictures_.dropped(cp);
        return;
    }
    push_object(para_, art_box(*id, pic.width, pic.height));
}

// The data of a form field (a header of 68 bytes, then the field's data) at the location the
// character's properties give in the Data stream.
void Walker::form_data(std::uint32_t fc) {
    const std::optional<std::uint32_t> location = data_location(fc);
    if (!location || !ctx_.data) return;
    const ByteView head = ctx_.data->range(*location, 6);
    if (head.size() < 6) return;
    const std::uint32_t lcb = le32(head, 0);
    const std::uint16_t header = le16(head, 4);
    if (header != 0x44 || lcb <= header || lcb > 1u << 20) return;
    const ByteView data = ctx_.data->range(std::uint64_t(*location) + header, lcb - header);
    field_->form = form_field_markup(data);
}

void Walker::note_ref(std::uint32_t cp) {
    const auto& refs = ctx_.note_refs;
    auto it =
        std::lower_bound(refs.begin(), refs.end(), cp, [](const NoteRefAt& r, std::uint32_t c) { return r.cp < c; });
    if (it == refs.end() || it->cp != cp) {
        if (ctx_.own_note) push_object(para_, obj::NoteRef{*ctx_.own_note, 0, {}});
        return;
    }
    push_object(para_, obj::NoteRef{it->kind, it->id, {}});
}

void Walker::floats(std::uint32_t cp) {
    const auto& fl = ctx_.floats;
    auto it = std::lower_bound(fl.begin(), fl.end(), cp, [](const auto& e, std::uint32_t c) { return e.first < c; });
    for (; it != fl.end() && it->first == cp; ++it) push_object(para_, it->second);
}

std::vector<ParaOut> Walker::run(std::uint32_t from, std::uint32_t to) {
    const PieceTable& pieces = *ctx_.pieces;
    const std::uint32_t end = std::min(to, pieces.last_cp());
    if (from >= end) return {};
    std::size_t mark = 0;
    std::uint32_t cp = from;
    while (cp < end) {
        while (mark < ctx_.bookmarks.size() && ctx_.bookmarks[mark].first <= cp) {
            const Mark& m = ctx_.bookmarks[mark].second;
            if (m.start)
                push_object(para_, obj::BookmarkStart{m.name});
            else
                push_object(para_, obj::BookmarkEnd{m.name});
            ++mark;
        }
        piece_ = pieces.piece_of(cp);
        const auto [code, step] =
            piece_ ? pieces.char_in(*ctx_.zuva_document, *piece_, cp) : pieces.char_at(*ctx_.zuva_document, cp);
        if (code == kNone) {
            if (step == kNone || step <= cp) break;
            cp = step;
            continue;
        }
        if (*ctx_.char_budget == 0 || (ctx_.budget && ctx_.budget->over())) break;
        --*ctx_.char_budget;
        const std::uint32_t fc = piece_ ? pieces.fc_in(*piece_, cp) : 0;
        switch (code) {
        case 0x01:
            // In a form field's instruction the character holds the field's data: a check box's
            // tick and a drop-down's choice are there alone (FormFieldsOffice.doc's results are
            // empty), so without it they would not show.
            if (field_ && !field_->result && field_->nesting == 1)
                form_data(fc);
            else
                picture(cp, fc);
            break;
        case 0x02:
            note_ref(cp);
            break;
        case 0x07:
            end_paragraph(cp, fc, true);
            break;
        case 0x08:
            floats(cp);
            break;
        case 0x09:
        case 0x0E:
            text_char(code, cp, fc);
            break;
        case 0x0B:
            text_char(U'\n', cp, fc);
            break;
        case 0x0C:
            if (std::binary_search(ctx_.section_ends.begin(), ctx_.section_ends.end(), sat_add(cp, 1)))
                end_paragraph(cp, fc, false);
            else
                text_char(U'\f', cp, fc);
            break;
        case 0x0D:
            end_paragraph(cp, fc, false);
            break;
        case 0x13:
            if (!field_) {
                field_.emplace();
            } else if (field_->nesting != 0xFFFFFFFF) {
                ++field_->nesting;
                if (field_->result && field_->inner_instr.size() < 64) field_->inner_instr.push_back(true);
            }
            break;
        case 0x14:
            if (field_ && field_->nesting == 1 && !field_->result) {
                field_->result.emplace();
                if (is_range_instr(field_->instr)) open_range();
            } else if (field_ && field_->result && !field_->inner_instr.empty()) {
                field_->inner_instr.back() = false;
            }
            break;
        case 0x15:
            if (!field_ && open_ranges_ > 0) {
                --open_ranges_;
                push_object(para_, obj::FieldEnd{});
                last_key_.reset();
            } else if (field_) {
                if (field_->nesting > 1) {
                    --field_->nesting;
                    if (field_->result && field_->inner_instr.size() >= field_->nesting) field_->inner_instr.pop_back();
                } else {
                    FieldBuild f = std::move(*field_);
                    field_.reset();
                    finish_field(std::move(f), para_);
                }
            }
            break;
        case 0x1E:
            text_char(U'\u2011', cp, fc);
            break;
        case 0x1F:
            text_char(U'\u00AD', cp, fc);
            break;
        case 0xFFFC:
            // The text's own object replacement character would stand for an object the
            // paragraph does not have: it is kept out.
            break;
        default:
            if (code >= 0x20) {
                text_char(code, cp, fc);
                // The plain text after it, up to the next bookmark.
                std::uint32_t until = end;
                if (mark < ctx_.bookmarks.size()) until = std::min(until, ctx_.bookmarks[mark].first);
                const std::uint32_t next = more_of_the_run(sat_add(cp, step), until);
                if (next != sat_add(cp, step)) {
                    cp = next;
                    continue;
                }
            }
            break;
        }
        cp = sat_add(cp, code >= 0x13 && code <= 0x15 ? 1 : step);
        if (cp == 0xFFFFFFFF) break;
    }
    if (!para_.text.empty()) {
        ParaOut po;
        po.para.text = std::move(para_.text);
        po.para.runs = std::move(para_.runs);
        po.para.objects = std::move(para_.objects);
        po.end = end;
        out_.push_back(std::move(po));
    }
    return std::move(out_);
}

}  // namespace

std::vector<ParaOut> walk(const StoryContext& ctx, std::uint32_t from, std::uint32_t to, Pictures& pictures) {
    return Walker(ctx, pictures).run(from, to);
}

}  // namespace quirewell::docbin

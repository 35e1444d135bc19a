#include "docbin/docbin.hpp"

#include <algorithm>

#include "cfb/cfb.hpp"
#include "doc/model/block.hpp"
#include "docbin/crypt.hpp"
#include "docbin/drawing.hpp"
#include "docbin/fib.hpp"
#include "docbin/fkp.hpp"
#include "docbin/fmt.hpp"
#include "docbin/list.hpp"
#include "docbin/media.hpp"
#include "docbin/notes.hpp"
#include "docbin/piece.hpp"
#include "docbin/sections.hpp"
#include "docbin/stsh.hpp"
#include "docbin/table.hpp"
#include "docbin/walk.hpp"

namespace quirewell::docbin {

namespace {

// Streams longer than this are refused; one byte more is the most ever read of one.
constexpr std::uint64_t kStreamLimit = 0x40000000;
constexpr std::size_t kMaxParts = 50'000;
constexpr std::uint64_t kCharBudgetCap = 0x4000000;

struct Raw {
    std::uint16_t flags = 0;
    std::uint32_t lkey = 0;
    bool encrypted = false;
};

Raw raw_fields(ByteView s) {
    Raw r;
    if (s.size() < 68 || le16(s, 0) != 0xA5EC) return r;
    r.flags = le16(s, 10);
    r.lkey = le32(s, 14);
    r.encrypted = (s[11] & 0x01) != 0;
    return r;
}

using Bytes = std::vector<std::uint8_t>;

// The stream `name` read whole, none when the file has none or it cannot be read. A stream over
// the size limit is refused as `stream` would find it, one byte past the limit, once its sector
// chain is known to reach that far, without copying it: read to refuse it, the gigabyte past
// which it is refused would be held in memory beside the file first. Its chain cut short, it
// cannot be read and counts as missing, as for `stream`.
std::expected<std::optional<Bytes>, DocbinError> open_stream(const cfb::File& file, std::string_view name,
                                                             const char* label) {
    const std::string path = "/" + std::string(name);
    auto size = file.stream_size(path);
    if (!size) return std::nullopt;
    if (*size <= kStreamLimit) return stream(file, name);
    if (!file.reader(path)) return std::nullopt;
    return std::unexpected(
        DocbinError::limit_exceeded(std::string(label) + " stream is " + std::to_string(kStreamLimit + 1) + " bytes"));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> stream(const cfb::File& file, std::string_view name) {
    const std::string path = "/" + std::string(name);
    auto size = file.stream_size(path);
    if (!size) return std::nullopt;
    if (*size <= kStreamLimit) {
        auto bytes = file.read(path);
        if (!bytes) return std::nullopt;
        return std::move(*bytes);
    }
    // Of a stream over the limit no more than one byte past it is read.
    auto chain = file.reader(path);
    if (!chain) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kStreamLimit + 1));
    if (!chain->read(0, bytes)) return std::nullopt;
    return bytes;
}

bool is_encrypted(ByteView bytes) {
    auto file = cfb::File::open(bytes);
    if (!file) return false;
    const auto main = stream(*file, "WordDocument");
    return main && raw_fields(*main).encrypted;
}

namespace {

struct Reader {
    Bytes main, table, data;
    Source main_source, data_source;
    Fib fib;
    PieceTable pieces;
    std::vector<std::string> fonts;
    std::vector<RawStyle> raw_styles;
    Bins char_bins, para_bins;
    doc::styles::StyleSheet styles_copy;
    std::uint64_t budget = 0;
    doc::budget::Budget paragraphs;
    Pictures pictures;
    doc::Document d;

    StoryContext context() const {
        StoryContext c;
        c.zuva_document = &main_source;
        c.data = &data_source;
        c.pieces = &pieces;
        c.char_bins = &char_bins;
        c.para_bins = &para_bins;
        c.fonts = &fonts;
        c.raw_styles = &raw_styles;
        c.styles = &styles_copy;
        c.char_budget = const_cast<std::uint64_t*>(&budget);
        c.budget = const_cast<doc::budget::Budget*>(&paragraphs);
        return c;
    }

    // The blocks of a stretch [start, end) of the story that begins at `story`, `length` long.
    doc::Blocks secondary(const StoryContext& ctx, std::uint32_t story, std::uint32_t length, std::uint32_t start,
                          std::uint32_t end) {
        end = std::min(end, length);
        if (start >= end) return {};
        if (start > 0xFFFFFFFFu - story || end > 0xFFFFFFFFu - story) return {};
        return table::assemble(walk(ctx, story + start, story + end, pictures));
    }
};

// Gives the note's own number marks (references with part id 0) the note's part id.
void name_own_marks(doc::Blocks& blocks, std::uint32_t id) {
    auto fix = [&](doc::para::Paragraph& p) {
        for (auto& o : p.objects)
            if (auto* n = o.as<doc::para::obj::NoteRef>(); n && n->id == 0) n->id = id;
    };
    auto has = [](const doc::para::Paragraph& p) {
        return std::any_of(p.objects.begin(), p.objects.end(), [](const doc::para::InlineObject& o) {
            const auto* n = o.as<doc::para::obj::NoteRef>();
            return n && n->id == 0;
        });
    };
    for (auto& b : blocks) {
        if (const auto* p = b->para()) {
            if (has(*p)) fix(*doc::unshare(b).para());
        } else if (b->table()) {
            for (auto& row : doc::unshare(b).table()->rows)
                for (auto& cell : row.cells)
                    for (auto& cb : cell.blocks)
                        if (const auto* p = cb->para(); p && has(*p)) fix(*doc::unshare(cb).para());
        }
    }
}

}  // namespace

std::expected<doc::Document, DocbinError> read_with_password(ByteView bytes, std::optional<std::string_view> password,
                                                             doc::Losses* losses) {
    auto file = cfb::File::open(bytes);
    if (!file) return std::unexpected(DocbinError::not_compound_file(file.error().message()));
    Reader r;
    {
        auto s = open_stream(*file, "WordDocument", "WordDocument");
        if (!s) return std::unexpected(s.error());
        if (!*s) return std::unexpected(DocbinError::not_zuva97("no WordDocument stream"));
        r.main = std::move(**s);
    }
    const Raw raw = raw_fields(r.main);
    bool which = (raw.flags & 0x0200) != 0;
    if (!raw.encrypted) {
        auto f = Fib::parse(r.main);
        if (!f) return std::unexpected(f.error());
        which = f->which_table;
    }
    {
        auto t = open_stream(*file, which ? "1Table" : "0Table", "Table");
        if (t && !*t) t = open_stream(*file, which ? "0Table" : "1Table", "Table");
        if (!t) return std::unexpected(t.error());
        if (*t) r.table = std::move(**t);
        auto dd = open_stream(*file, "Data", "Data");
        if (!dd) return std::unexpected(dd.error());
        if (*dd) r.data = std::move(**dd);
    }
    if (raw.encrypted) {
        if (!password) return std::unexpected(DocbinError::password_required());
        // Nothing is decrypted until the password checks out.
        auto c = crypt::Cipher::open(raw.flags, raw.lkey, r.table, *password);
        if (!c) return std::unexpected(c.error());
        c->decrypt(r.main, 68);
        c->decrypt(r.table, c->xor_form ? 0 : c->header_len);
        c->decrypt(r.data, 0);
    }
    r.main_source = Source(r.main);
    r.data_source = Source(r.data);
    {
        auto f = Fib::parse(r.main);
        if (!f) return std::unexpected(f.error());
        r.fib = std::move(*f);
    }
    const Fib& fib = r.fib;
    if (!fib.holds(68) || fib.fc_lcb[67] == 0)
        return std::unexpected(DocbinError::malformed("the FIB has no piece table (Clx)"));
    {
        auto p = PieceTable::parse(r.table, fib.fc_lcb[66], fib.fc_lcb[67]);
        if (!p) return std::unexpected(p.error());
        r.pieces = std::move(*p);
    }
    r.fonts = stsh::fonts(r.table, fib.pair(15).first, fib.pair(15).second);
    {
        auto s = stsh::parse(r.table, fib.pair(1).first, fib.pair(1).second);
        if (!s) return std::unexpected(s.error());
        r.raw_styles = std::move(*s);
        auto c = Bins::parse(r.table, fib.pair(12).first, fib.pair(12).second);
        if (!c) return std::unexpected(c.error());
        r.char_bins = std::move(*c);
        auto pp = Bins::parse(r.table, fib.pair(13).first, fib.pair(13).second);
        if (!pp) return std::unexpected(pp.error());
        r.para_bins = std::move(*pp);
    }
    doc::Document& d = r.d;
    d.body = doc::Blocks();
    d.styles = fmt::stylesheet(r.raw_styles, r.fonts);
    // The style sheet names the document's default font; the first of the font table is only
    // the fallback. Taken from the font table, Lists.doc's text (Calibri, as the office suite
    // draws it) would show in Times New Roman.
    if (const auto ftc = stsh::default_font(r.table, fib.pair(1).first, fib.pair(1).second);
        ftc && *ftc < r.fonts.size() && !r.fonts[*ftc].empty())
        d.styles.defaultChr.font = r.fonts[*ftc];
    d.numbering = list::parse(r.table, fib, r.fonts);
    // Of the document properties only the first flag is taken: whether even pages show the even
    // headers and footers read below (without it those would never show).
    if (const auto [fc_dop, lcb_dop] = fib.pair(31); lcb_dop >= 1 && fits(r.table, fc_dop, 1))
        d.settings.evenOddHeaders = (r.table[fc_dop] & 0x01) != 0;
    r.styles_copy = d.styles;
    const std::vector<Section> secs = sections::parse(r.main_source, r.table, fib);
    const auto hdd = sections::header_stories(r.table, fib);

    const std::uint32_t ftn_start = fib.ccp_text;
    const std::uint32_t hdd_start = sat_add(ftn_start, fib.ccp_ftn);
    const std::uint32_t edn_start = sat_add(sat_add(hdd_start, fib.ccp_hdd), fib.ccp_atn);
    const std::uint32_t txbx_start = sat_add(edn_start, fib.ccp_edn);
    const std::uint32_t hdr_txbx_start = sat_add(txbx_start, fib.ccp_txbx);
    r.budget = std::min<std::uint64_t>(2 * r.main_source.size(), kCharBudgetCap);

    const StoryContext textbox_ctx = r.context();
    drawing::Stories boxes{txbx_start, fib.ccp_txbx, hdr_txbx_start, fib.ccp_hdr_txbx};
    auto drawings = drawing::read(
        r.table, r.main_source, fib, d, textbox_ctx, boxes,
        [&](const StoryContext& ctx, std::uint32_t story, std::uint32_t length, std::uint32_t start,
            std::uint32_t end) { return r.secondary(ctx, story, length, start, end); },
        r.pictures);
    // The text boxes that the stories make as they are read (ZuvaArt shapes held in line).
    const std::function<std::optional<std::uint32_t>(doc::Blocks)> add_text_box = [&d](doc::Blocks blocks) {
        return art_part(d, std::move(blocks), kMaxParts);
    };
    StoryContext second = r.context();
    second.add_text_box = &add_text_box;
    second.floats = drawings.floats;

    // Headers and footers.
    std::vector<std::array<std::optional<std::uint32_t>, 6>> placed(secs.size());
    for (std::size_t sidx = 0; sidx < secs.size(); ++sidx)
        for (std::size_t k = 0; k < 6; ++k) {
            const std::size_t e = 6 + 6 * sidx + k;
            if (e >= hdd.size()) break;
            if (d.parts.size() >= kMaxParts) continue;
            // A story ends with a paragraph mark that only guards it from the next one: the
            // story's own last paragraph ends with a mark of its own before it (read as a paragraph,
            // the guard made every header and footer one empty line taller).
            std::uint32_t end = std::min(hdd[e].second, fib.ccp_hdd);
            if (end > hdd[e].first + 1 && end <= 0xFFFFFFFFu - hdd_start &&
                r.pieces.char_at(r.main_source, hdd_start + end - 1).first == 0x0D)
                --end;
            auto blocks = r.secondary(second, hdd_start, fib.ccp_hdd, hdd[e].first, end);
            if (blocks.empty()) continue;
            const auto kind = (k == 0 || k == 1 || k == 4) ? doc::PartKind::header : doc::PartKind::footer;
            if (auto id = d.try_add_part(kind, std::move(blocks))) placed[sidx][k] = *id;
        }

    // Footnotes, then endnotes.
    std::vector<NoteRefAt> refs;
    auto notes_of = [&](std::size_t ref_pair, std::size_t text_pair, std::uint32_t story, std::uint32_t length,
                        doc::para::NoteKind kind) {
        StoryContext own = second;
        own.own_note = kind;
        for (const auto& [ref, start, end] : notes::parse_notes(r.table, fib, ref_pair, text_pair)) {
            auto blocks = r.secondary(own, story, length, start, end);
            if (blocks.empty() || d.parts.size() >= kMaxParts) continue;
            const auto id =
                d.add_part(kind == doc::para::NoteKind::footnote ? doc::PartKind::footnote : doc::PartKind::endnote,
                           std::move(blocks));
            if (id == 0) continue;
            refs.push_back(NoteRefAt{ref, kind, id});
            name_own_marks(d.parts[id].blocks, id);
        }
    };
    notes_of(2, 3, ftn_start, fib.ccp_ftn, doc::para::NoteKind::footnote);
    notes_of(46, 47, edn_start, fib.ccp_edn, doc::para::NoteKind::endnote);
    std::stable_sort(refs.begin(), refs.end(), [](const NoteRefAt& a, const NoteRefAt& b) { return a.cp < b.cp; });

    StoryContext main_ctx = r.context();
    main_ctx.add_text_box = &add_text_box;
    main_ctx.floats = drawings.floats;
    main_ctx.note_refs = std::move(refs);
    main_ctx.bookmarks = notes::parse_bookmarks(r.table, fib);
    for (const auto& s : secs) main_ctx.section_ends.push_back(s.end);
    std::sort(main_ctx.section_ends.begin(), main_ctx.section_ends.end());
    std::vector<ParaOut> paras = walk(main_ctx, 0, fib.ccp_text, r.pictures);
    // Past the reading budget the walk stopped: the document is refused before it is built (a
    // document of paragraphs past it would take some 1 KiB of memory for each byte of its text).
    if (r.paragraphs.over()) return std::unexpected(DocbinError::limit_exceeded(r.paragraphs.message()));

    // Section breaks and the last section.
    auto filled = [&](std::size_t i) {
        doc::section::SectionProps p = secs[i].props;
        const auto& slots = placed[i];
        p.headers.even = slots[0];
        p.headers.default_ = slots[1];
        p.footers.even = slots[2];
        p.footers.default_ = slots[3];
        p.headers.first = slots[4];
        p.footers.first = slots[5];
        return p;
    };
    for (std::size_t i = 0; i + 1 < secs.size(); ++i) {
        if (paras.empty() || secs[i].end >= fib.ccp_text) continue;
        auto it = std::find_if(paras.begin(), paras.end(), [&](const ParaOut& po) { return po.end == secs[i].end; });
        if (it != paras.end()) it->para.section = filled(i);
    }
    if (!secs.empty()) d.lastSection = filled(secs.size() - 1);

    for (auto& [name, bytes] : r.pictures.media) d.media[name] = std::move(bytes);
    d.body = table::assemble(std::move(paras));
    if (std::string limit = doc::budget::over_budget(d); !limit.empty())
        return std::unexpected(DocbinError::limit_exceeded(std::move(limit)));
    d.ensure_nonempty();
    // Comments are not read: their story is passed over.
    if (losses) losses->leave_out(doc::LeftOut::comment, notes::comment_count(r.table, fib));
    return std::move(r.d);
}

}  // namespace quirewell::docbin

/*
 * Reads the length-prefixed, nested drawing records of a document into shape properties, shape
 * trees and picture bytes. children() cuts a byte range into records; shape(), group() and
 * content() descend through it, handing on one record count by reference, so that a single total
 * bounds the whole nested read. Pictures take a second path: fbse_blip() finds a store entry's
 * record, inside the entry or in the delay stream, and blip() turns it into image bytes under a
 * separate byte budget. inline_shape() joins both paths. Rec bodies and Content::blips are views,
 * so the bytes they were read from must outlive them.
 */
#include "docbin/officeart.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "picture/picture.hpp"
#include "picture/raster.hpp"

namespace quirewell::docbin {

namespace officeart {

namespace detail {

// The records of a byte range, at most `budget` of them (the budget shrinks by each one read).
std::vector<Rec> children(ByteView bytes, std::uint32_t& budget) {
    std::vector<Rec> out;
    std::size_t pos = 0;
    while (budget > 0 && fits(bytes, pos, 8)) {
        // The 8-byte header holds a 16-bit word, the type and the body length. The word's low 4
        // bits are dropped and the upper 12 are the instance: 0x00A3 gives instance 10.
        const std::uint16_t ver_inst = le16(bytes, pos);
        const std::uint16_t type = le16(bytes, pos + 2);
        const std::uint32_t len = le32(bytes, pos + 4);
        const std::size_t avail = bytes.size() - pos - 8;
        // A length running past the range is cut to what is there, so a truncated last record
        // still yields its partial body. `pos` therefore never passes the end, and even an empty
        // record moves it on by 8.
        const std::size_t n = std::min<std::size_t>(len, avail);
        out.push_back(Rec{bytes.subspan(pos + 8, n), static_cast<std::uint16_t>(ver_inst >> 4), type});
        --budget;
        pos += 8 + n;
    }
    return out;
}

}  // namespace detail

using detail::children;

// Folds the child records of one shape container into one Props. Property tables are applied in
// record order, so a later table overwrites what an earlier one set, except that `arrows` is only
// ever turned on. A spent budget gives default properties, not a failure.
Props shape(ByteView body, std::uint32_t& budget) {
    Props p;
    if (budget == 0) return p;
    for (const Rec& r : children(body, budget)) {
        auto quad = [&]() {
            return std::array<std::int32_t, 4>{les32(r.body, 0), les32(r.body, 4), les32(r.body, 8), les32(r.body, 12)};
        };
        switch (r.rec_type) {
        case 0xF009:
            // A rectangle is four signed 32-bit values. A shorter body leaves the optional unset,
            // which callers can tell apart from a rectangle of zeros.
            if (r.body.size() >= 16) p.group_rect = quad();
            break;
        case 0xF00F:
            if (r.body.size() >= 16) p.child_anchor = quad();
            break;
        case 0xF00A:
            p.shape_type = r.instance;
            // A short body gives id 0 and no flags instead of dropping the shape.
            p.spid = r.body.size() >= 4 ? le32(r.body, 0) : 0;
            p.flags = r.body.size() >= 8 ? le32(r.body, 4) : 0;
            break;
        case 0xF00D:
            p.has_text = true;
            break;
        case 0xF00B:
        case 0xF121:
        case 0xF122:
            p.apply(r);
            break;
        default:
            break;
        }
    }
    return p;
}

// Builds a tree node from a group container. Its first 0xF004 child describes the group itself and
// supplies the node's own properties; the shapes and groups after it become the children, in
// record order. Without such a child there is no group.
std::optional<Node> group(ByteView body, std::uint32_t depth, std::uint32_t& budget) {
    const auto kids = children(body, budget);
    std::size_t i = 0;
    while (i < kids.size() && kids[i].rec_type != 0xF004) ++i;
    if (i == kids.size()) return std::nullopt;
    Node g;
    g.group = true;
    g.props = shape(kids[i].body, budget);
    for (++i; i < kids.size(); ++i) {
        if (kids[i].rec_type == 0xF003) {
            // Bounds the recursion: content() starts at depth 0, so the deepest group read is at
            // depth 11 and those nested further are left out with all they hold.
            if (depth + 1 < 12)
                if (auto sub = group(kids[i].body, depth + 1, budget)) g.children.push_back(std::move(*sub));
        } else if (kids[i].rec_type == 0xF004) {
            Node n;
            n.props = shape(kids[i].body, budget);
            // Shapes with flag bit 3 set, the mark of a deleted shape, do not enter the tree.
            if (!(n.props.flags & 8)) g.children.push_back(std::move(n));
        }
    }
    return g;
}

// Reads the drawing group record at the front, which may hold the blip store, then the drawings
// that follow it. All of this draws on one budget of 200'000 records, so once it is spent the
// later drawings are skipped and what was gathered so far is returned.
Content content(ByteView bytes) {
    Content c;
    if (bytes.size() < 8) return c;
    std::uint32_t budget = 200'000;
    const std::uint32_t len = le32(bytes, 4);
    const std::size_t first_len = std::min<std::size_t>(len, bytes.size() - 8);
    if (le16(bytes, 2) == 0xF000) {
        for (const Rec& r : children(bytes.subspan(8, first_len), budget)) {
            if (r.rec_type != 0xF001) continue;
            // Each store replaces the one before, because `pib` indexes count from the start of a
            // single store.
            c.blips.clear();
            for (const Rec& b : children(r.body, budget))
                if (b.rec_type == 0xF007 && c.blips.size() < 10'000) c.blips.push_back(b.body);
        }
    }
    // The drawings start after the first record whatever its type, so a front record that is no
    // drawing group costs only the blips.
    std::size_t pos = 8 + first_len;
    for (int entry = 0; entry < 8; ++entry) {
        // One label byte stands before each drawing's 8-byte header, hence the extra 1. The test
        // of `pos` comes first, since the subtraction would wrap with `pos` at the end.
        if (pos >= bytes.size() || bytes.size() - pos - 1 < 8) break;
        const std::uint8_t dgglbl = bytes[pos];
        const std::size_t hdr = pos + 1;
        const std::uint16_t type = le16(bytes, hdr + 2);
        const std::size_t n = std::min<std::size_t>(le32(bytes, hdr + 4), bytes.size() - hdr - 8);
        const ByteView body = bytes.subspan(hdr + 8, n);
        // Moved on before the checks below, so that a skipped entry still leads to the next one.
        pos = hdr + 8 + n;
        if (type != 0xF002 || budget == 0 || body.size() < 8) continue;
        auto& target = dgglbl == 0 ? c.main : c.headers;
        for (const Rec& r : children(body, budget)) {
            if (r.rec_type != 0xF003) continue;
            if (auto g = group(r.body, 0, budget))
                for (auto& child : g->children) {
                    // The outermost group is only a holder: its direct children become the map's
                    // entries, keyed by shape id. The id is copied out before the node is moved.
                    const std::uint32_t id = child.props.spid;
                    // The order is the map's size before the insertion, so it runs 0, 1, 2 in
                    // record order. A repeated id leaves the first shape in place and uses up no
                    // number.
                    child.props.order = static_cast<std::uint32_t>(target.size());
                    target.try_emplace(id, std::move(child));
                }
        }
    }
    return c;
}

namespace {

// Bounds a metafile's bytes even where more of the media budget is left, since a small deflated
// body can expand enormously.
constexpr std::uint64_t kMetafileLimit = 67'108'864;

// Inflates a zlib stream through a fixed buffer, checking the total before each append, so the
// result never grows past `max_out`. It is all or nothing: output over the cap, corrupt data,
// input that ends before the stream does and an empty result all give nullopt.
std::optional<std::vector<std::uint8_t>> inflate_capped(ByteView in, std::uint64_t max_out) {
    std::vector<std::uint8_t> out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    std::uint8_t buf[65536];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const std::size_t got = sizeof buf - zs.avail_out;
        if (out.size() + got > max_out) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.insert(out.end(), buf, buf + got);
        if (got == 0 && rc == Z_OK && zs.avail_in == 0) {
            rc = Z_DATA_ERROR;
            break;
        }
    }
    // Every exit from the loop comes through here, because zlib's state must be released on
    // failure too.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END || out.empty()) return std::nullopt;
    return out;
}

// The decoded bitmap in the colours it was stored in: with its alpha channel when its header
// has one, else red, green and blue alone.
picture::Raster own_colours(picture::Image image, bool alpha) {
    if (alpha) return picture::from_rgba8(std::move(image));
    std::vector<std::uint8_t>& px = image.px;
    const std::size_t count = std::size_t{image.w} * image.h;
    // Packs four-byte pixels to three in place. Going forward matters: pixel 2 moves from offset 8
    // to offset 6, and a write never reaches a pixel still to be read.
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c) px[3 * i + c] = px[4 * i + c];
    px.resize(3 * count);
    px.shrink_to_fit();
    picture::Raster r;
    r.w = image.w;
    r.h = image.h;
    r.channels = picture::Channels::rgb;
    r.samples = std::move(px);
    return r;
}

// Turns a bare device-independent bitmap into a PNG by putting the missing 14-byte file header in
// front and decoding the result as a BMP file. If decoding or encoding fails, the BMP itself is
// returned, marked undrawable, so the picture's bytes are kept.
std::optional<Blip> dib_to_png(ByteView dib, std::uint64_t budget) {
    if (dib.size() < 4) return std::nullopt;
    const std::uint32_t bi_size = le32(dib, 0);
    if (bi_size < 12 || bi_size > 124) return std::nullopt;
    std::uint64_t entries = 0, entry_size;
    std::uint32_t compression = 0;
    // The 12-byte core header has its bit count at offset 10 and 3-byte palette entries; the
    // longer headers have it at 14, with 4-byte entries and a count of used colours.
    if (bi_size == 12) {
        if (dib.size() < 12) return std::nullopt;
        const std::uint16_t bits = le16(dib, 10);
        entry_size = 3;
        entries = bits < 9 ? (std::uint64_t{1} << bits) : 0;
    } else {
        if (dib.size() < 36) return std::nullopt;
        compression = le32(dib, 16);
        const std::uint32_t used = le32(dib, 32);
        const std::uint16_t bits = le16(dib, 14);
        entry_size = 4;
        entries = used != 0 ? std::min<std::uint32_t>(used, 256) : bits < 9 ? (std::uint64_t{1} << bits) : 0;
    }
    // The pixels follow the file header, the bitmap header and the palette. A 40-byte header with
    // 8 bits a pixel and no used count has 256 entries: 14 + 40 + 1024 = 1078.
    std::uint64_t offset = 14 + std::uint64_t{bi_size} + entries * entry_size;
    // With a 40-byte header the channel masks come after it, three or four of 4 bytes each, and
    // push the pixels back.
    if (bi_size == 40 && compression == 3) offset += 12;
    if (bi_size == 40 && compression == 6) offset += 16;
    const std::uint64_t file_size = std::uint64_t{dib.size()} + 14;
    if (file_size > budget || file_size > UINT32_MAX || offset > UINT32_MAX) return std::nullopt;
    std::vector<std::uint8_t> bmp;
    bmp.reserve(static_cast<std::size_t>(file_size));
    auto put32 = [&](std::uint64_t v) {
        for (int i = 0; i < 4; ++i) bmp.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    bmp.push_back('B');
    bmp.push_back('M');
    put32(file_size);
    put32(0);
    put32(offset);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    picture::Limits limits;
    limits.max_side = 16384;
    limits.max_bytes = std::min<std::uint64_t>(budget, 268'435'456);
    if (auto image = picture::decode(bmp, limits)) {
        const auto header = picture::info(bmp);
        PictureWriter out;
        // The PNG gets the same budget. One that outgrows it makes the encoder fail, which leads
        // to the BMP below, already known to fit.
        out.limit = budget;
        const std::string failed =
            picture::encode_png_into(own_colours(std::move(*image), header && header->alpha),
                                     [&out](std::span<const std::uint8_t> run) { return out.write(run); });
        if (failed.empty()) return Blip{std::move(out.bytes), "png", false};
    }
    return Blip{std::move(bmp), "bmp", true};
}

}  // namespace

// Extracts the image from one blip record. Raster formats are copied as stored, except the bare
// bitmap, which dib_to_png() converts; metafiles are inflated when compressed. An unknown type, a
// body too short for its header or an image over the budget gives nullopt.
std::optional<Blip> blip(const Rec& rec, std::uint64_t budget) {
    // The body opens with one 16-byte identifier, or two when the instance is odd. A raster then
    // has one tag byte, so its image starts at 17 or 33.
    const std::size_t uids = (rec.instance & 1) ? 32 : 16;
    const ByteView b = rec.body;
    switch (rec.rec_type) {
    case 0xF01D:
    case 0xF02A:
    case 0xF01E:
    case 0xF01F:
    case 0xF029: {
        if (b.size() <= uids + 1) return std::nullopt;
        const ByteView image = b.subspan(uids + 1);
        if (image.size() > budget) return std::nullopt;
        if (rec.rec_type == 0xF01F) return dib_to_png(image, budget);
        const char* ext = rec.rec_type == 0xF01E ? "png" : rec.rec_type == 0xF029 ? "tiff" : "jpeg";
        return Blip{std::vector<std::uint8_t>(image.begin(), image.end()), ext, false};
    }
    case 0xF01A:
    case 0xF01B:
    case 0xF01C: {
        if (b.size() < uids + 34) return std::nullopt;
        const ByteView hdr = b.subspan(uids, 34);
        const std::uint32_t cb_size = le32(hdr, 0), cb_save = le32(hdr, 28);
        const std::uint8_t compression = hdr[32];
        const ByteView rest = b.subspan(uids + 34);
        // A saved size larger than the body is cut to the bytes present; a deflated stream that is
        // really incomplete then fails in inflate_capped().
        const ByteView stored = rest.first(std::min<std::size_t>(cb_save, rest.size()));
        const std::uint64_t limit = std::min(budget, kMetafileLimit);
        std::vector<std::uint8_t> bytes;
        if (compression == 0) {
            // The declared size serves as a cap, not as an exact length: a shorter result is
            // accepted, a longer one fails. Zero means that no size was declared.
            auto out = inflate_capped(stored, cb_size == 0 ? limit : std::min<std::uint64_t>(limit, cb_size));
            if (!out) return std::nullopt;
            bytes = std::move(*out);
        } else {
            if (stored.empty() || stored.size() > limit) return std::nullopt;
            bytes.assign(stored.begin(), stored.end());
        }
        const char* ext = rec.rec_type == 0xF01A ? "emf" : rec.rec_type == 0xF01B ? "wmf" : "pict";
        return Blip{std::move(bytes), ext, rec.rec_type == 0xF01C};
    }
    default:
        return std::nullopt;
    }
}

}  // namespace officeart

std::expected<std::size_t, std::string> PictureWriter::write(std::span<const std::uint8_t> run) {
    // The first test keeps the subtraction in the second from wrapping.
    if (bytes.size() > limit || run.size() > limit - bytes.size())
        return std::unexpected(std::string("picture exceeds remaining media budget"));
    const std::size_t need = bytes.size() + run.size();
    // Capacity doubles so that many small runs do not each reallocate, but it is reserved only up
    // to the limit: with 60 bytes held, a limit of 100 and 10 more to write, it grows to 100, not
    // 120.
    if (need > bytes.capacity())
        bytes.reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::uint64_t>(2 * std::uint64_t{bytes.capacity()}, need), limit)));
    bytes.insert(bytes.end(), run.begin(), run.end());
    return run.size();
}

// Applies one property table: 6-byte entries, each a 16-bit id and a 32-bit value, followed by the
// data of the complex entries in the same order. The instance gives the number of entries, cut to
// what the body can hold. Properties not named in the table keep their values.
void Props::apply(const Rec& opt) {
    const ByteView b = opt.body;
    const std::size_t n = std::min<std::size_t>(opt.instance, b.size() / 6);
    std::uint64_t complex = 6 * n;
    // Signed 16.16 fixed point: 0x00008000 is 0.5 and 0xFFFF0000 is -1.
    auto fixed = [](std::uint32_t op) { return static_cast<float>(static_cast<std::int32_t>(op)) / 65536.0f; };
    auto color = [](std::uint32_t op) -> std::optional<std::array<std::uint8_t, 3>> {
        // These bits mark a palette, scheme or system index instead of a direct colour, so no RGB
        // can be given. Otherwise red is the lowest byte.
        if (op & ((1u << 24) | (1u << 27) | (1u << 28))) return std::nullopt;
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(op), static_cast<std::uint8_t>(op >> 8),
                                           static_cast<std::uint8_t>(op >> 16)};
    };
    // A text held among the complex data, `op` bytes at `data_at`, up to its first null unit.
    auto complex_text = [&b](std::uint64_t data_at, std::uint32_t op) -> std::string {
        if (data_at > b.size()) return {};
        const std::size_t avail = std::min<std::uint64_t>(op, b.size() - data_at) & ~std::uint64_t{1};
        const ByteView units = b.subspan(static_cast<std::size_t>(data_at), avail);
        std::size_t count = 0;
        while (count < 4096 && 2 * count + 2 <= units.size() && le16(units, 2 * count) != 0) ++count;
        return utf16_text(units, count);
    };
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t opid = le16(b, 6 * i);
        const std::uint32_t op = le32(b, 6 * i + 2);
        const std::uint16_t id = opid & 0x3FFF;
        const bool is_complex = (opid & 0x8000) != 0;
        std::uint64_t data_at = complex;
        // For a complex entry the value is its data's length, so every one must move the cursor,
        // handled below or not, or later texts would be read from the wrong place. With two
        // complex entries of 10 and 6 bytes, the data starts at 12 and 22. An overflow sticks at
        // the maximum, which lies past any body.
        if (is_complex) complex = complex + op < complex ? UINT64_MAX : complex + op;
        switch (id) {
        case 0x0004:
            rotation = fixed(op);
            break;
        case 0x0100:
            // The ids run top, bottom, left, right, while `crop` is left, top, right, bottom. The
            // clamp turns negative crops into 0 and keeps any single side from cutting away
            // everything.
            crop[1] = std::clamp(fixed(op), 0.0f, 0.99f);
            break;
        case 0x0101:
            crop[3] = std::clamp(fixed(op), 0.0f, 0.99f);
            break;
        case 0x0102:
            crop[0] = std::clamp(fixed(op), 0.0f, 0.99f);
            break;
        case 0x0103:
            crop[2] = std::clamp(fixed(op), 0.0f, 0.99f);
            break;
        case 0x0104:
            pib = op;
            break;
        case 0x0085:
            no_wrap = op == 2;
            break;
        case 0x00BF:
            // Flag words pair each value bit with a bit 16 places higher that says whether it is
            // set. When that one is clear the earlier value stands, so `filled` and `line` can
            // remain unset.
            if (op & (1u << 17)) fit_text = (op & (1u << 1)) != 0;
            break;
        case 0x0181:
            fill_color = color(op);
            break;
        case 0x01BF:
            if (op & (1u << 20)) filled = (op & (1u << 4)) != 0;
            break;
        case 0x01C0:
            line_color = color(op);
            break;
        case 0x01CB:
            line_width = op;
            break;
        case 0x01D0:
        case 0x01D1:
            if (op != 0) arrows = true;
            break;
        case 0x01FF:
            if (op & (1u << 19)) line = (op & (1u << 3)) != 0;
            break;
        case 0x0381:
            if (is_complex && data_at <= b.size()) description = complex_text(data_at, op);
            break;
        case 0x00C0:
            if (is_complex && data_at <= b.size()) art_text = complex_text(data_at, op);
            break;
        case 0x00C5:
            if (is_complex && data_at <= b.size()) art_font = complex_text(data_at, op);
            break;
        case 0x0384:
        case 0x0385:
        case 0x0386:
        case 0x0387:
            wrap_dist[id - 0x0384] = static_cast<std::int32_t>(op);
            break;
        case 0x038F:
            pos_h = op;
            break;
        case 0x0390:
            pos_rel_h = op;
            break;
        case 0x0391:
            pos_v = op;
            break;
        case 0x0392:
            pos_rel_v = op;
            break;
        case 0x053F:
            // The diagram flags: the low bit held in line, bit 16 saying that it is set.
            if (op & (1u << 16)) pseudo_inline = (op & 1u) != 0;
            break;
        default:
            break;
        }
    }
}

// Finds the blip record of a store entry. The entry has a 36-byte head and a name whose length is
// at offset 33; a record embedded after the name is preferred, and only when fewer than 8 bytes
// remain there is the delay stream read at the entry's offset.
std::optional<Blip> officeart::fbse_blip(ByteView b, const Source& delay, std::uint64_t budget) {
    if (b.size() < 34) return std::nullopt;
    const std::uint32_t size = le32(b, 20), fo_delay = le32(b, 28);
    const std::size_t embedded = 36 + std::size_t{b[33]};
    ByteView rec_bytes;
    if (embedded <= b.size() && b.size() - embedded >= 8) {
        rec_bytes = b.subspan(embedded);
    } else {
        if (fo_delay > delay.size()) return std::nullopt;
        const std::size_t want = size < 9 ? 8 : size;
        rec_bytes = delay.range(fo_delay, want);
        if (rec_bytes.size() < 8) return std::nullopt;
    }
    // A budget of one stops after the first record, the only one wanted.
    std::uint32_t one = 1;
    auto recs = officeart::children(rec_bytes, one);
    if (recs.empty()) return std::nullopt;
    return officeart::blip(recs[0], budget);
}

// Takes the first shape container and all store entries from the top level, then resolves the
// shape's picture. It gives nullopt without a shape, when the chosen entry's picture cannot be
// had, or when there are neither entries nor art text.
std::optional<InlineShape> inline_shape(ByteView bytes, const Source& data, std::uint64_t budget) {
    if (bytes.size() < 8) return std::nullopt;
    std::uint32_t records = 10'000;
    const auto top = officeart::children(bytes, records);
    const Rec* sp = nullptr;
    std::vector<ByteView> entries;
    for (const Rec& r : top) {
        if (r.rec_type == 0xF004 && !sp) sp = &r;
        if (r.rec_type == 0xF007) entries.push_back(r.body);
    }
    if (!sp) return std::nullopt;
    InlineShape out;
    out.props = officeart::shape(sp->body, records);
    if (entries.empty()) {
        // A ZuvaArt shape has no picture: its words are what it shows.
        if (out.props.art_text.empty()) return std::nullopt;
        out.art = true;
        return out;
    }
    const auto pib = out.props.pib;
    // `pib` counts from 1. When it is absent, 0 or past the end, the first entry is used.
    const ByteView e = pib && *pib >= 1 && *pib <= entries.size() ? entries[*pib - 1] : entries.front();
    auto b = officeart::fbse_blip(e, data, budget);
    if (!b) return std::nullopt;
    out.blip = std::move(*b);
    return out;
}

}  // namespace quirewell::docbin

// Legacy Excel 97-2003 workbooks: the BIFF8 records of the Workbook stream in a compound file,
// read for their sheet list, shared strings, date formats and the cached values of one sheet.
#include <bit>
#include <cstring>
#include <map>

#include "base/utf8.hpp"
#include "cfb/cfb.hpp"
#include "formats/sheet/readers.hpp"

namespace quirewell::formats::sheet::xls {

namespace {

// Turns the bytes of a legacy workbook into the display texts of one sheet. workbook_stream takes
// the Workbook stream out of the compound file, globals walks its first run of records for sheets,
// strings and date kinds, and read_rows then jumps to the chosen sheet's offset and walks its
// records. Cells refer to shared strings and formats by index, so globals must run first and keep
// those tables in file order. Texts collect in XlsCells by row and column, since records may
// replace earlier cells, and go to a Grid at the end.
constexpr std::uint64_t kMaxStream = 67'108'864;
constexpr std::size_t kMaxXlsSheets = 4'096;
constexpr std::size_t kMaxXf = 65'536;
constexpr std::size_t kMaxCustomFormats = 65'536;
constexpr std::uint32_t kMaxStrings = 2'000'000;
constexpr std::size_t kMaxUnits = 32'767;
// Columns 0 to 999 are kept, which also bounds the width of the rows built in read_rows.
constexpr std::uint16_t kMaxXlsColumns = 1'000;

constexpr std::uint16_t kBof = 0x0809, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F, kBoundSheet = 0x0085,
                        kXf = 0x00E0, kFormat = 0x041E, kSst = 0x00FC, kContinue = 0x003C, kNumber = 0x0203,
                        kRk = 0x027E, kMulRk = 0x00BD, kLabel = 0x0204, kRString = 0x00D6, kLabelSst = 0x00FD,
                        kBoolErr = 0x0205, kFormula = 0x0006, kString = 0x0207;

// These readers are little-endian and don't check the length: the caller must have made sure that
// the bytes are there.
std::uint8_t u8_at(std::string_view d, std::size_t i) { return static_cast<std::uint8_t>(d[i]); }
std::uint16_t u16_at(std::string_view d, std::size_t i) {
    return static_cast<std::uint16_t>(u8_at(d, i) | (u8_at(d, i + 1) << 8));
}
std::uint32_t u32_at(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(u16_at(d, i)) | (static_cast<std::uint32_t>(u16_at(d, i + 2)) << 16);
}
double f64_at(std::string_view d, std::size_t i) {
    const std::uint64_t bits = u32_at(d, i) | (static_cast<std::uint64_t>(u32_at(d, i + 4)) << 32);
    return std::bit_cast<double>(bits);
}

// One record of the stream; its data is cut at the stream's end.
struct XlsRecord {
    std::uint16_t type = 0;
    std::string_view data;
    std::size_t next = 0;
};

// A record is a two-byte type, a two-byte length and the data. With `at` 0 and length 16, the data
// starts at 4 and `next` is 20. A cut record can put `next` past the end, where the following call
// returns nothing; `next` always grows by at least 4, so loops over records end.
std::optional<XlsRecord> record_at(std::string_view s, std::size_t at) {
    if (at > s.size() || s.size() - at < 4) return std::nullopt;
    const std::uint16_t len = u16_at(s, at + 2);
    return XlsRecord{u16_at(s, at), s.substr(at + 4, len), at + 4 + len};
}

// The data of a record and its CONTINUE records, read with a cursor across them.
struct Pieces {
    std::vector<std::string_view> parts;
    std::size_t idx = 0;
    std::size_t pos = 0;

    // Crosses into the next piece without treating its first byte specially. That suits headers
    // and skipped data; characters have a flags byte at such a break and go through `chars`.
    std::optional<std::uint8_t> byte() {
        while (idx < parts.size() && pos >= parts[idx].size()) ++idx, pos = 0;
        if (idx >= parts.size()) return std::nullopt;
        return u8_at(parts[idx], pos++);
    }
    bool skip(std::uint64_t n) {
        while (n > 0) {
            while (idx < parts.size() && pos >= parts[idx].size()) ++idx, pos = 0;
            if (idx >= parts.size()) return false;
            const std::uint64_t here = std::min<std::uint64_t>(n, parts[idx].size() - pos);
            pos += static_cast<std::size_t>(here);
            n -= here;
        }
        return true;
    }
    // The least significant byte comes first, and `bytes` may be at most 8.
    std::optional<std::uint64_t> number(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto b = byte();
            if (!b) return std::nullopt;
            v |= static_cast<std::uint64_t>(*b) << (8 * i);
        }
        return v;
    }
    // Moves to the next non-empty piece: false when there is none.
    bool next_piece() {
        ++idx;
        pos = 0;
        while (idx < parts.size() && parts[idx].empty()) ++idx;
        return idx < parts.size();
    }

    // Reads `count` UTF-16 units, stored in one byte each or, when `wide`, in two, and converts
    // them to UTF-8. If the data runs out between units, the text read so far is returned.
    std::optional<std::string> chars(std::uint64_t count, bool wide) {
        std::u16string units;
        for (std::uint64_t k = 0; k < count; ++k) {
            // A used-up piece: the next one begins with a flags byte that sets the width.
            bool ended = false;
            while (idx >= parts.size() || pos >= parts[idx].size()) {
                if (idx >= parts.size() || !next_piece()) {
                    ended = true;
                    break;
                }
                // The width can change within one text: a piece ending after "A" in one-byte form
                // and a next piece 01 42 00 give "AB", the 01 switching to two bytes.
                wide = (u8_at(parts[idx], 0) & 1) != 0;
                pos = 1;
            }
            if (ended) break;
            char16_t unit = u8_at(parts[idx], pos++);
            if (wide) {
                if (pos >= parts[idx].size() && !next_piece()) return std::nullopt;
                unit = static_cast<char16_t>(unit | (u8_at(parts[idx], pos++) << 8));
            }
            // Units over the cap are still consumed, so the cursor ends behind the text and the
            // next one is read from the right place.
            if (units.size() < kMaxUnits) units.push_back(unit);
        }
        std::string out;
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF) {
                // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. A surrogate without its partner becomes U+FFFD.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD;
            }
            base::utf8::append(out, cp);
        }
        return out;
    }
};

std::string error_text(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        // Unknown codes get the same text as the real code of "#N/A", 0x2A.
        return "#N/A";
    }
}

// Sets `next` behind the CONTINUE records used here, so that the caller's loop goes on after them.
// When the data ends early, the strings read so far stay in `out`, at their right indexes.
void read_sst(std::string_view stream, const XlsRecord& sst, std::size_t& next, std::vector<std::string>& out) {
    Pieces p;
    p.parts.push_back(sst.data.size() >= 8 ? sst.data.substr(8) : std::string_view());
    next = sst.next;
    while (auto c = record_at(stream, next)) {
        if (c->type != kContinue) break;
        p.parts.push_back(c->data);
        next = c->next;
    }
    // The count comes from the file and isn't trusted for an allocation: it is capped, and the
    // loop also ends as soon as the data runs out.
    const std::uint32_t want = sst.data.size() >= 8 ? std::min(u32_at(sst.data, 4), kMaxStrings) : 0;
    while (out.size() < want) {
        const auto count = p.number(2);
        const auto flags = count ? p.byte() : std::nullopt;
        if (!flags) return;
        std::uint64_t runs = 0, phonetic = 0;
        // The optional sizes stand before the characters and in this order, but what they measure
        // lies after the characters.
        if (*flags & 0x08) {
            const auto n = p.number(2);
            if (!n) return;
            runs = *n;
        }
        if (*flags & 0x04) {
            const auto n = p.number(4);
            if (!n) return;
            phonetic = *n;
        }
        auto text = p.chars(*count, (*flags & 1) != 0);
        // Formatting runs take 4 bytes each: 2 runs and 10 phonetic bytes skip 18. Without the
        // skip the next string would start in the middle of this data.
        if (!text || !p.skip(runs * 4 + phonetic)) return;
        // Empty strings are stored too, since cells refer to strings by position.
        out.push_back(std::move(*text));
    }
}

// The texts of one sheet's cells, by row and column.
struct XlsCells {
    std::map<std::uint16_t, std::map<std::uint16_t, std::string>> rows;
    std::size_t count = 0;
    std::size_t bytes = 0;

    void put(std::uint16_t row, std::uint16_t col, std::string text) {
        // An empty text is ignored, so it doesn't clear a cell that is already there.
        if (col >= kMaxXlsColumns || text.empty()) return;
        auto& line = rows[row];
        const auto it = line.find(col);
        const std::size_t old = it != line.end() ? it->second.size() : 0;
        // The text being replaced is taken off first: with 100 bytes held, a 10-byte text replaced
        // by one of 15 leaves 105. `bytes` never exceeds kMaxTextBytes and includes `old`, so
        // neither subtraction can wrap.
        if (text.size() > kMaxTextBytes - (bytes - old)) {
            // The lookup above may have just created this row; without the removal an empty row
            // would stay in the map.
            if (line.empty()) rows.erase(row);
            return;
        }
        bytes = bytes - old + text.size();
        if (it != line.end()) {
            it->second = std::move(text);
            return;
        }
        // The cell cap applies to new cells only; replacing a text is still possible when it is
        // reached.
        if (count >= kMaxCells) {
            bytes -= text.size();
            if (line.empty()) rows.erase(row);
            return;
        }
        line.emplace(col, std::move(text));
        ++count;
    }
};

}  // namespace

namespace detail {
double rk_number(std::uint32_t r);
}  // namespace detail

// Unpacks a number stored in 32 bits. Bit 1 chooses between a signed 30-bit integer and the top 30
// bits of a double; bit 0 divides by 100. For example, 0xC0E7 has both bits set: 49,383 >> 2 is
// 12,345, so the result is 123.45. 0x3FF00000 has neither and gives 1.
double detail::rk_number(std::uint32_t r) {
    double v = 0;
    if (r & 0x02)
        v = static_cast<double>(static_cast<std::int32_t>(r) >> 2);
    else
        v = std::bit_cast<double>(static_cast<std::uint64_t>(r & 0xFFFFFFFCu) << 32);
    if (r & 0x01) v /= 100;
    return v;
}

// Reads a two-byte character count, a flags byte and the characters. The data is a single piece,
// so a text longer than the data comes back shortened, or as nothing when the cut splits a
// two-byte character.
std::optional<std::string> unicode_string(std::string_view data, std::size_t pos) {
    if (pos > data.size() || data.size() - pos < 3) return std::nullopt;
    Pieces p;
    p.parts.push_back(data.substr(pos + 3));
    return p.chars(u16_at(data, pos), (u8_at(data, pos + 2) & 1) != 0);
}

bool is_xls(std::string_view bytes) {
    if (bytes.size() < 8 || !cfb::has_signature(cfb::as_bytes(bytes))) return false;
    auto file = cfb::File::open(bytes);
    if (!file) return false;
    // A "/Book" stream counts as xls as well, so that workbook_stream can explain that the format
    // is too old.
    return file->is_stream("/Workbook") || file->is_stream("/Book");
}

std::expected<std::string, std::string> workbook_stream(std::string_view bytes) {
    auto file = cfb::File::open(bytes);
    if (!file) return std::unexpected("not a valid Excel 97\u20132003 workbook (" + file.error().text + ")");
    if (file->is_stream("/Workbook")) {
        const auto size = file->stream_size("/Workbook");
        if (!size) return std::unexpected("the Workbook stream can't be read (" + size.error().text + ")");
        // Checking the declared size first avoids loading a stream that would be refused anyway;
        // the data is measured again once it is read.
        if (*size > kMaxStream) return std::unexpected(std::string("the workbook is too large"));
        auto data = file->read("/Workbook");
        if (!data) return std::unexpected("the Workbook stream can't be read (" + data.error().text + ")");
        if (data->size() > kMaxStream) return std::unexpected(std::string("the workbook is too large"));
        return std::string(data->begin(), data->end());
    }
    if (file->is_stream("/Book"))
        return std::unexpected(
            std::string("this is an Excel 5.0/95 workbook, which isn't supported; save it as .xlsx "
                        "(Excel Workbook) and select it again"));
    return std::unexpected(std::string("not an Excel workbook (no Workbook stream)"));
}

std::expected<Globals, std::string> globals(std::string_view stream) {
    const auto bof = record_at(stream, 0);
    if (!bof || bof->type != kBof)
        return std::unexpected(std::string("not an Excel 97\u20132003 workbook (no BIFF8 BOF record)"));
    if (bof->data.size() < 2 || u16_at(bof->data, 0) != 0x0600)
        return std::unexpected(std::string(
            "this Excel workbook is older than Excel 97 and isn't supported; save it as .xlsx and select it again"));
    Globals g;
    std::vector<std::uint16_t> xf_formats;
    FormatKinds custom;
    std::size_t at = bof->next;
    while (auto r = record_at(stream, at)) {
        at = r->next;
        const std::string_view d = r->data;
        switch (r->type) {
        case kEof:
            // The first EOF ends the global records; the sheets' own records follow. A plain
            // `break` would leave only the switch.
            goto done;
        case kDateMode:
            g.date1904 = d.size() >= 2 && u16_at(d, 0) == 1;
            break;
        case kFilePass:
            // The records after this one are encrypted, so reading on would yield garbage.
            return std::unexpected(
                std::string("the workbook is password-protected; remove the password in Excel (or "
                            "save it as .xlsx) and select it again"));
        case kBoundSheet: {
            // Byte 5 is the sheet type, and only worksheets, type 0, are kept. Charts and macro
            // sheets therefore have no name or position in the list.
            if (g.sheets.size() >= kMaxXlsSheets || d.size() < 6 || u8_at(d, 5) != 0) break;
            std::string name;
            if (d.size() >= 8) {
                Pieces p;
                p.parts.push_back(d.substr(8));
                name = p.chars(u8_at(d, 6), (u8_at(d, 7) & 1) != 0).value_or("");
            }
            // The offset is where the sheet's BOF record lies in the stream; read_rows starts
            // there.
            g.sheets.emplace_back(std::move(name), u32_at(d, 0));
            break;
        }
        case kXf:
            // A record that is too short still takes a place, with format 0, because cells name
            // their format by its position in this list.
            if (xf_formats.size() < kMaxXf) xf_formats.push_back(d.size() >= 4 ? u16_at(d, 2) : 0);
            break;
        case kFormat:
            if (custom.size() < kMaxCustomFormats && d.size() >= 2)
                if (auto code = unicode_string(d, 2)) custom[u16_at(d, 0)] = custom_date(*code);
            break;
        case kSst:
            // Passing `at` lets read_sst move the loop past the CONTINUE records it has used.
            read_sst(stream, *r, at, g.strings);
            break;
        default:
            break;
        }
    }
done:
    g.kinds.reserve(xf_formats.size());
    // Kinds are worked out after the walk, so a format code is found even if its record came after
    // the XF that uses it.
    for (std::uint16_t id : xf_formats) g.kinds.push_back(date_kind_of_format(id, custom));
    return g;
}

std::expected<std::vector<std::string>, std::string> sheet_names(std::string_view bytes) {
    auto stream = workbook_stream(bytes);
    if (!stream) return std::unexpected(std::move(stream.error()));
    auto g = globals(*stream);
    if (!g) return std::unexpected(std::move(g.error()));
    std::vector<std::string> names;
    for (auto& [name, offset] : g->sheets) names.push_back(std::move(name));
    return names;
}

std::expected<SheetRows, std::string> read_rows(std::string_view bytes, const SheetSel& sel) {
    auto stream_read = workbook_stream(bytes);
    if (!stream_read) return std::unexpected(std::move(stream_read.error()));
    const std::string_view stream = *stream_read;
    auto g = globals(stream);
    if (!g) return std::unexpected(std::move(g.error()));
    SheetRows out;
    for (const auto& s : g->sheets) out.names.push_back(s.first);
    // `out.names` runs parallel to `g->sheets`, so the position found here is valid for both.
    const auto i = resolve(out.names, sel);
    if (!i) return std::unexpected(std::move(i.error()));
    if (*i >= g->sheets.size()) return std::unexpected(std::string("no such sheet"));
    const auto bof = record_at(stream, g->sheets[*i].second);
    if (!bof || bof->type != kBof) return std::unexpected(std::string("the sheet can't be found in the workbook"));

    XlsCells cells;
    // Row << 16 | column of a formula awaiting its string; the column 65,535 is never kept anyway.
    constexpr std::uint32_t kNoPending = UINT32_MAX;
    std::uint32_t pending = kNoPending;
    // A number becomes a date if its format is a date format and serial_date accepts the value;
    // otherwise it is shown as a plain number.
    const auto shown = [&](std::uint16_t xf, double v) {
        if (xf < g->kinds.size() && g->kinds[xf])
            if (auto d = serial_date(g->date1904, *g->kinds[xf], v)) return std::move(*d);
        return sheet::number(v);
    };
    std::size_t at = bof->next;
    while (auto r = record_at(stream, at)) {
        at = r->next;
        // A BOF also ends the sheet, so that one without an EOF record doesn't run on into the
        // next.
        if (r->type == kEof || r->type == kBof) break;
        const std::string_view d = r->data;
        // A STRING record has no row or column of its own, so it must be handled before those
        // fields are read below. It holds the result of the formula noted in `pending`.
        if (r->type == kString) {
            if (d.size() < 3) continue;
            auto text = unicode_string(d, 0);
            if (pending != kNoPending && text)
                cells.put(static_cast<std::uint16_t>(pending >> 16), static_cast<std::uint16_t>(pending & 0xFFFF),
                          std::move(*text));
            pending = kNoPending;
            continue;
        }
        if (d.size() < 6) continue;
        const std::uint16_t row = u16_at(d, 0), col = u16_at(d, 2), xf = u16_at(d, 4);
        switch (r->type) {
        case kNumber:
            if (d.size() >= 14) cells.put(row, col, shown(xf, f64_at(d, 6)));
            break;
        case kRk:
            if (d.size() >= 10) cells.put(row, col, shown(xf, detail::rk_number(u32_at(d, 6))));
            break;
        case kMulRk:
            if (d.size() >= 12) {
                // After row and first column come 6 bytes per cell, then a two-byte last column:
                // 24 bytes of data hold 3 cells, at offsets 4, 10 and 16.
                const std::size_t n = (d.size() - 6) / 6;
                for (std::size_t k = 0; k < n; ++k) {
                    const std::size_t o = 4 + 6 * k;
                    // The clamp keeps a large column from wrapping round to a low one; `put` then
                    // drops it as too far right.
                    const auto c = static_cast<std::uint16_t>(std::min<std::size_t>(col + k, 65'535));
                    cells.put(row, c, shown(u16_at(d, o), detail::rk_number(u32_at(d, o + 2))));
                }
            }
            break;
        case kLabel:
        case kRString:
            if (d.size() >= 9)
                if (auto text = unicode_string(d, 6)) cells.put(row, col, std::move(*text));
            break;
        case kLabelSst:
            if (d.size() >= 10) {
                const std::uint32_t index = u32_at(d, 6);
                // An index past the table, as when the table was cut short, leaves the cell out.
                if (index < g->strings.size()) cells.put(row, col, g->strings[index]);
            }
            break;
        case kBoolErr:
            // Byte 6 holds the value and byte 7 tells whether it is an error code: 07 01 shows
            // "#DIV/0!" and 01 00 shows "TRUE".
            if (d.size() == 6)
                cells.put(row, col, "FALSE");
            else if (d.size() >= 8 && u8_at(d, 7) != 0)
                cells.put(row, col, error_text(u8_at(d, 6)));
            else
                cells.put(row, col, u8_at(d, 6) != 0 ? "TRUE" : "FALSE");
            break;
        case kFormula:
            if (d.size() < 14) break;
            // The cached result takes the 8 bytes from offset 6. When its last two are 0xFFFF it
            // isn't a number: byte 6 gives the kind and byte 8 a truth value or error code. As a
            // double that pattern would be a NaN, so it hides no ordinary number.
            if (u16_at(d, 12) == 0xFFFF) {
                switch (u8_at(d, 6)) {
                case 0:
                    // The text follows in a STRING record, so the cell is only noted: row 2,
                    // column 3 is kept as 0x00020003.
                    pending = static_cast<std::uint32_t>(row) << 16 | col;
                    break;
                case 1:
                    cells.put(row, col, u8_at(d, 8) != 0 ? "TRUE" : "FALSE");
                    break;
                case 2:
                    cells.put(row, col, error_text(u8_at(d, 8)));
                    break;
                default:
                    break;
                }
            } else {
                cells.put(row, col, shown(xf, f64_at(d, 6)));
            }
            break;
        default:
            break;
        }
    }
    Grid grid;
    // The map yields rows in ascending order, whatever the order of the records. Row numbers
    // aren't carried over, so gaps between rows close up.
    for (auto& [n, line] : cells.rows) {
        if (line.empty()) continue;
        // Columns do keep their positions: cells in columns 0 and 3 make a row of 4 texts with two
        // blank ones between. The check for an empty line above is what makes rbegin valid.
        Row row(static_cast<std::size_t>(line.rbegin()->first) + 1);
        for (auto& [c, text] : line) row[c] = std::move(text);
        grid.push(std::move(row), 1);
    }
    out.rows = std::move(grid.rows);
    return out;
}

}  // namespace quirewell::formats::sheet::xls

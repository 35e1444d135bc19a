#pragma once
// Hand-built ZIP archives for tests of package readers: every field of an entry can be set to
// what a broken or hostile archive would hold.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::testing {

inline std::string raw_deflate(std::string_view data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// A raw DEFLATE stream of `n` zero bytes, made without holding them all.
inline std::string deflated_zeros(uint64_t n, uint32_t* crc_out = nullptr) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(1 << 20, '\0');
    std::string out;
    std::string buf(1 << 16, '\0');
    uLong crc = crc32(0L, Z_NULL, 0);
    while (true) {
        uint64_t chunk = std::min<uint64_t>(n, zeros.size());
        n -= chunk;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(zeros.data()), chunk);
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(chunk);
        int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf.data());
            z.avail_out = static_cast<uInt>(buf.size());
            rc = deflate(&z, flush);
            out.append(buf.data(), buf.size() - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (n == 0) break;
    }
    deflateEnd(&z);
    if (crc_out) *crc_out = static_cast<uint32_t>(crc);
    return out;
}

// One entry of a hand-built archive.
struct ZipItem {
    ZipItem(std::string n, std::string d, uint16_t m = 8, uint16_t f = 0)
        : name(std::move(n)), data(std::move(d)), method(m), flags(f) {}
    std::string name;
    std::string data;     // uncompressed content
    uint16_t method = 8;  // 8: deflated here; 0: stored; others: data written as is
    uint16_t flags = 0;
    std::optional<uint64_t> declared_size;    // default: data.size()
    std::optional<uint32_t> crc;              // default: the real CRC-32
    std::string extra;                        // central-directory extra field
    std::optional<std::string> payload;       // the bytes written as entry data (default: from data)
    std::optional<uint64_t> compressed_size;  // default: the payload's size
};

inline void put16(std::string& o, uint16_t v) { o.push_back(char(v & 0xFF)), o.push_back(char(v >> 8)); }
inline void put32(std::string& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(char((v >> (8 * i)) & 0xFF));
}

inline std::string build_zip(const std::vector<ZipItem>& items) {
    std::string out;
    std::string cd;
    for (const auto& it : items) {
        std::string payload = it.payload ? *it.payload : (it.method == 8 ? raw_deflate(it.data) : it.data);
        uint32_t crc =
            it.crc ? *it.crc
                   : static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(it.data.data()), it.data.size()));
        uint64_t size = it.declared_size ? *it.declared_size : it.data.size();
        uint64_t csize = it.compressed_size ? *it.compressed_size : payload.size();
        uint32_t offset = static_cast<uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, it.flags), put16(out, it.method), put16(out, 0), put16(out, 0x21);
        put32(out, crc), put32(out, static_cast<uint32_t>(csize)), put32(out, static_cast<uint32_t>(size));
        put16(out, static_cast<uint16_t>(it.name.size())), put16(out, 0);
        out += it.name;
        out += payload;
        put32(cd, 0x02014b50);
        put16(cd, 20), put16(cd, 20), put16(cd, it.flags), put16(cd, it.method), put16(cd, 0), put16(cd, 0x21);
        put32(cd, crc), put32(cd, static_cast<uint32_t>(csize)), put32(cd, static_cast<uint32_t>(size));
        put16(cd, static_cast<uint16_t>(it.name.size())), put16(cd, static_cast<uint16_t>(it.extra.size()));
        put16(cd, 0), put16(cd, 0), put16(cd, 0), put32(cd, 0), put32(cd, offset);
        cd += it.name;
        cd += it.extra;
    }
    uint32_t cd_start = static_cast<uint32_t>(out.size());
    out += cd;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<uint16_t>(items.size())), put16(out, static_cast<uint16_t>(items.size()));
    put32(out, static_cast<uint32_t>(cd.size())), put32(out, cd_start), put16(out, 0);
    return out;
}

// A word-processing package of the main part `document` (its whole text) and the parts `more`,
// its content types naming `defaults` too (elements "<Default Extension=… ContentType=…/>").
inline std::string word_package(const std::string& document, std::vector<ZipItem> more = {},
                                std::string_view defaults = {}) {
    std::vector<ZipItem> items = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)" +
             std::string(defaults) +
             R"(<Override PartName="/word/document.xml" )"
             R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
             R"(</Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" )"
         R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
         R"(Target="word/document.xml"/></Relationships>)"},
        {"word/document.xml", document},
    };
    for (ZipItem& item : more) items.push_back(std::move(item));
    return build_zip(items);
}

// The smallest word-processing package: a main part whose body holds `body` (XML with the
// main namespace's "w:" prefix).
inline std::string package_with_body(std::string_view body) {
    return word_package(
        R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
        "<w:body>" +
        std::string(body) + "</w:body></w:document>");
}

// A package with bookmarks: "Chapter" around the first paragraph "One Two Three" and "apple"
// around its "Two", "Bravo" around the second paragraph "Four" and the hidden "_Later" around
// the third, "Five".
inline std::string bookmarks_package() {
    return package_with_body(
        R"(<w:p><w:bookmarkStart w:id="0" w:name="Chapter"/><w:r><w:t xml:space="preserve">One </w:t></w:r>)"
        R"(<w:bookmarkStart w:id="1" w:name="apple"/><w:r><w:t>Two</w:t></w:r><w:bookmarkEnd w:id="1"/>)"
        R"(<w:r><w:t xml:space="preserve"> Three</w:t></w:r><w:bookmarkEnd w:id="0"/></w:p>)"
        R"(<w:p><w:bookmarkStart w:id="2" w:name="Bravo"/><w:r><w:t>Four</w:t></w:r><w:bookmarkEnd w:id="2"/></w:p>)"
        R"(<w:p><w:bookmarkStart w:id="3" w:name="_Later"/><w:r><w:t>Five</w:t></w:r><w:bookmarkEnd w:id="3"/></w:p>)");
}

// A package of a paragraph "Before" and a table of one row of `columns` cells "c1", "c2", … with
// as many grid columns: wider than 63, a table the model cannot hold whole.
inline std::string wide_table_package(int columns) {
    std::string row, grid;
    for (int i = 1; i <= columns; ++i) {
        grid += "<w:gridCol w:w=\"200\"/>";
        row += "<w:tc><w:p><w:r><w:t>c" + std::to_string(i) + "</w:t></w:r></w:p></w:tc>";
    }
    return package_with_body("<w:p><w:r><w:t>Before</w:t></w:r></w:p><w:tbl><w:tblGrid>" + grid + "</w:tblGrid><w:tr>" +
                             row + "</w:tr></w:tbl><w:p/>");
}

}  // namespace quirewell::testing

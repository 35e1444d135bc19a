/*
 * Checks the zip writer from both sides: a test builds a part list, hands it to zip_entries, then
 * reads header fields at fixed byte offsets or opens the result again through Archive and Package.
 * For several archives unzip serves as an independent reader. Tests of refused input compare exact
 * messages, so a change of wording in the library shows up here. The last test drives openable,
 * which judges a part list before zipping, and compares its error with the one Package::open
 * gives.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/core.h>

#include "testing/files.hpp"
#include "testing/log_capture.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "xml/tree.hpp"
#include "zip/archive.hpp"
#include "zip/package.hpp"

using namespace quirewell::zip;
using namespace quirewell::testing;

namespace {

// Zip fields are little-endian, so the byte at the lower offset is the low half: 21 00 reads as
// 0x0021. The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the
// other half. Nothing checks the range; the caller must know that both bytes exist.
uint16_t u16_at(const std::string& s, std::size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}
// The low half comes first, so the bytes P K 05 06 read as 0x06054b50. The high half is widened to
// unsigned before the shift, which keeps its top bit out of a signed int.
uint32_t u32_at(const std::string& s, std::size_t at) { return u16_at(s, at) | uint32_t(u16_at(s, at + 2)) << 16; }

std::string zip_ok(const PartList& parts) {
    auto z = zip_entries(parts);
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void. A failure is recorded and the caller goes on with an empty string.
    EXPECT_TRUE(z) << (z ? "" : z.error().message());
    return z ? *z : std::string();
}

// unzip's own integrity test of an archive we wrote.
void expect_unzip_accepts(const std::string& zip) {
    QW_NEED_TOOL(have_program("unzip"), "unzip");
    std::string path = temp_file(zip, ".zip");
    // The quotes keep the path one word for the shell. The check on the status is not fatal, so
    // the file is removed even when unzip complains.
    auto [status, output] = run("unzip -t '" + path + "'");
    EXPECT_EQ(status, 0) << output;
    std::filesystem::remove(path);
}

TEST(ZipEntries, EmptyListIsAnEndRecordAlone) {
    std::string z = zip_ok({});
    // An end-of-central-directory record without a comment is 22 bytes long, and the field at
    // offset 10 holds the total number of entries.
    ASSERT_EQ(z.size(), 22u);
    EXPECT_EQ(u32_at(z, 0), 0x06054b50u);
    EXPECT_EQ(u16_at(z, 10), 0);
    EXPECT_TRUE(Package::open(z));
}

TEST(ZipEntries, PicturesAreStoredEverythingElseDeflated) {
    // Method 0 is stored and 8 is deflated. The table pins that the ending is compared without
    // regard to case, that a bare ".png" counts as a picture, and that ".png" inside a folder name
    // does not.
    struct Case {
        const char* name;
        uint16_t method;
    } cases[] = {
        {"word/media/a.png", 0},
        {"word/media/B.PNG", 0},
        {"x.jpg", 0},
        {"x.JPEG", 0},
        {"x.gif", 0},
        {"x.webp", 0},
        {".png", 0},
        {"x.bmp", 8},
        {"x.jpe", 8},
        {"word/a.png/x.xml", 8},
        {"word/document.xml", 8},
        {"mimetype", 8},
    };
    PartList parts;
    // A run of 300 equal bytes deflates well, so a stored entry shows that the name decided and
    // not the gain in size.
    for (const auto& c : cases) parts.emplace_back(c.name, std::string(300, 'a'));
    std::string z = zip_ok(parts);
    auto archive = quirewell::zip::Archive::open(z, 100);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(archive->entries()[i].name, cases[i].name);  // list order kept
        EXPECT_EQ(archive->entries()[i].method, cases[i].method) << cases[i].name;
    }
    expect_unzip_accepts(z);
}

// The OpenDocument writer's options: parts stored by the start of their names, and entries
// without file permissions.
TEST(ZipEntries, OptionsStoreNamedPartsAndLeaveOutPermissions) {
    PartList parts{{"mimetype", std::string(300, 'm')},
                   {"Pictures/a.svg", std::string(300, 'p')},
                   {"content.xml", std::string(300, 'c')}};
    // "mimetype" matches as a whole name and "Pictures/" as a folder prefix; content.xml starts
    // with neither and is deflated.
    auto z = zip_entries(parts, ZipOptions{{"mimetype", "Pictures/"}, false});
    ASSERT_TRUE(z);
    auto archive = quirewell::zip::Archive::open(*z, 100);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 3u);
    const uint16_t methods[] = {0, 0, 8};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(archive->entries()[i].method, methods[i]) << parts[i].first;
    const std::size_t central = z->find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Offset 38 of a central header holds the external attributes, where the Unix mode would sit.
    EXPECT_EQ(u32_at(*z, central + 38), 0u);
}

TEST(ZipEntries, FixedTimeStampsModesAndVersions) {
    std::string z = zip_ok({{"[Content_Types].xml", "<Types/>"}, {"m.png", "png"}});
    // First local header: version 2.0, deflated, 00:00 on 1980-01-01.
    EXPECT_EQ(u16_at(z, 4), 20);
    EXPECT_EQ(u16_at(z, 8), 8);
    EXPECT_EQ(u16_at(z, 10), 0x0000);
    // A DOS date packs years since 1980, month and day as year << 9 | month << 5 | day, so 1
    // January 1980 is 0 | 32 | 1 = 0x0021.
    EXPECT_EQ(u16_at(z, 12), 0x0021);
    // Searching from offset 4 steps over the signature of the first header, so the hit is the next
    // entry.
    std::size_t second = z.find("PK\x03\x04", 4);
    EXPECT_EQ(u16_at(z, second + 4), 10);  // stored: version 1.0
    std::size_t central = z.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // The upper 16 bits carry the Unix mode: a regular file with permissions 0644.
    EXPECT_EQ(u32_at(z, central + 38), 0100644u << 16);
    EXPECT_EQ(u16_at(z, central + 14), 0x0021);
    // Saving the same list twice gives the same bytes.
    EXPECT_EQ(zip_ok({{"[Content_Types].xml", "<Types/>"}, {"m.png", "png"}}), z);
}

TEST(ZipEntries, NonAsciiNamesCarryTheLanguageEncodingFlag) {
    std::string z = zip_ok({{"ascii.xml", "a"}, {"word/\xC3\xA9t\xC3\xA9.xml", "b"}});
    EXPECT_EQ(u16_at(z, 6), 0);
    std::size_t second = z.find("PK\x03\x04", 4);
    // Bit 11 of the flags marks the name as UTF-8; the plain ASCII entry above leaves it clear.
    EXPECT_EQ(u16_at(z, second + 6), 0x0800);
    auto p = Package::open(z);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parts.count("word/\xC3\xA9t\xC3\xA9.xml"), 1u);
}

TEST(ZipEntries, RepeatedNameFailsTheWholeCall) {
    auto z = zip_entries({{"a.xml", "1"}, {"b.xml", "2"}, {"a.xml", "3"}});
    ASSERT_FALSE(z);
    EXPECT_EQ(z.error().message(), "not a valid zip package: invalid Zip archive: Duplicate filename: a.xml");
}

// A name whose length does not fit the archive's 16-bit field fails the call rather than give
// an archive whose records run into each other.
TEST(ZipEntries, NameTooLongForTheArchiveFailsTheWholeCall) {
    // 5 bytes of "word/", 65526 of 'n' and 4 of ".xml" add up to 65535, the largest value a 16-bit
    // length holds. One more byte below must fail.
    const std::string longest = "word/" + std::string(0xFFFF - 9, 'n') + ".xml";
    ASSERT_EQ(longest.size(), 0xFFFFu);
    auto fits = zip_entries({{longest, "1"}, {"b.xml", "2"}});
    ASSERT_TRUE(fits);
    auto p = Package::open(*fits);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parts.count(longest), 1u);
    auto z = zip_entries({{"a.xml", "1"}, {longest + "x", "2"}});
    ASSERT_FALSE(z);
    EXPECT_EQ(z.error().message(), "not a valid zip package: invalid Zip archive: File name too long");
}

TEST(ZipEntries, UnsafeNamesAreNeverWritten) {
    // Capture has to begin before zip_ok runs, since the warnings arise while the archive is
    // written.
    watch_warnings();
    std::string z = zip_ok({{"word/document.xml", "d"},
                            {"../evil.xml", "x"},
                            {"word\\media\\a.png", "x"},
                            {"/abs.xml", "x"},
                            {"word/../../up.xml", "x"}});
    auto p = Package::open(z);
    ASSERT_TRUE(p);
    // A refused name drops its own part with one warning and leaves the call a success, unlike a
    // repeated or overlong name.
    EXPECT_EQ(p->parts, (PartMap{{"word/document.xml", "d"}}));
    auto w = warnings();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], "quirewell_docx::package docx: leaving out part with an unsafe name \"../evil.xml\"");
}

TEST(ZipEntries, RoundTripsThroughTheReader) {
    PartList parts;
    std::string binary;
    // 70000 bytes exceed 65535, the most a single stored deflate block can hold, and they go in
    // under both a picture name and another name.
    for (int i = 0; i < 70000; ++i) binary.push_back(static_cast<char>((i * 7919) >> 3));
    parts.emplace_back("[Content_Types].xml", "<Types/>");
    parts.emplace_back("word/document.xml", std::string(50000, 'w'));
    parts.emplace_back("word/media/image1.png", binary);
    parts.emplace_back("word/embeddings/x.bin", binary);
    parts.emplace_back("empty.xml", "");
    std::string z = zip_ok(parts);
    auto p = Package::open(z);
    ASSERT_TRUE(p);
    PartMap want(parts.begin(), parts.end());
    EXPECT_EQ(p->parts, want);
    expect_unzip_accepts(z);
}

TEST(ZipEntries, ManyEntriesGetZip64EndRecords) {
    PartList parts;
    // 65536 entries are one more than the 16-bit count of the plain end record can express, so the
    // Zip64 record and its locator must appear.
    for (int i = 0; i < 65536; ++i) parts.emplace_back(fmt::format("p/{}.png", i), "");
    std::string z = zip_ok(parts);
    EXPECT_NE(z.find("PK\x06\x06"), std::string::npos);
    EXPECT_NE(z.find("PK\x06\x07"), std::string::npos);
    auto archive = quirewell::zip::Archive::open(z, 70000);
    ASSERT_TRUE(archive) << archive.error().message();
    EXPECT_EQ(archive->count(), 65536u);
    expect_unzip_accepts(z);

    // Back at 65535 entries, the plain end record is expected to do alone.
    parts.pop_back();
    std::string smaller = zip_ok(parts);
    EXPECT_EQ(smaller.find("PK\x06\x06"), std::string::npos);
}

// Real packages open and survive a round trip at the package level; unzip accepts what we write.
TEST(ZipEntries, RealPackagesRoundTrip) {
    for (const char* name : {"docx/equation.docx", "docx/test_various.docx", "docx/VariousPictures.docx"}) {
        SCOPED_TRACE(name);
        std::string bytes = file_bytes(std::filesystem::path(testdata_dir()) / name);
        ASSERT_FALSE(bytes.empty());
        auto p = Package::open(bytes);
        ASSERT_TRUE(p) << p.error().message();
        EXPECT_GE(p->parts.size(), 10u);
        EXPECT_NE(p->get("word/document.xml"), nullptr);
        PartList list(p->parts.begin(), p->parts.end());
        std::string z = zip_ok(list);
        auto again = Package::open(z);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->parts, p->parts);
        expect_unzip_accepts(z);
        // Every XML part parses and lints.
        for (const auto& [part, data] : p->parts) {
            if (!part.ends_with(".xml") && !part.ends_with(".rels")) continue;
            EXPECT_TRUE(quirewell::xml::parse_ns(data)) << part;
        }
    }
}

}  // namespace

// What the writer of a document zips opens again: parts past a limit opening keeps are named as
// opening names them, and parts within every limit pass.
TEST(ZipOpenable, PartsPastTheLimitsOpeningKeepsAreRefusedWithItsMessage) {
    PartList parts{{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", std::string(256u << 20, 'w')}};
    EXPECT_TRUE(openable(parts));
    // 256 << 20 is 268435456 bytes, which still passes; this one byte makes the 268435457 named in
    // the message.
    parts[1].second.push_back('w');
    auto over = openable(parts);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), ZipError::limit("part word/document.xml declares 268435457 bytes"));
    parts[1].second.clear();
    // clear() alone keeps the capacity, so this asks for the quarter gigabyte back before the
    // many-entry half of the test.
    parts[1].second.shrink_to_fit();

    // As many entries as a package may hold, and one more, which opening the zipped parts refuses
    // alike; a part with a name never written is not counted.
    for (int i = 2; i < 20000; ++i) parts.emplace_back(fmt::format("p/{}.xml", i), "");
    // The two parts at the start and the 19998 from the loop make 20000. This name would be left
    // out on writing, so the list may hold 20001 items and still pass.
    parts.emplace_back("../never.xml", "");
    EXPECT_TRUE(openable(parts));
    EXPECT_TRUE(Package::open(zip_ok(parts)));
    parts.emplace_back("p/last.xml", "");
    ASSERT_FALSE(openable(parts));
    EXPECT_EQ(openable(parts).error(), ZipError::limit("20001 zip entries"));
    auto opened = Package::open(zip_ok(parts));
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), openable(parts).error());
}

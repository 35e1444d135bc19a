// Real documents other programs wrote (packages and single-file XML forms), exported and checked
// by other programs: qpdf checks the file, pdftoppm and mutool draw it without a complaint,
// pdffonts finds every font embedded as a subset with a character map, pdftotext gives the body
// text back, bookmarks and internal links land on pages of the file, and a tagged export has a
// structure tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>

#include <unicode/normalizer2.h>

#include "base/utf8.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "layout/page/entry.hpp"
#include "pdf/tests/peers.hpp"
#include "pdf/write.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::pdf {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// An equation's letters and digits stand in a PDF's text as the mathematical letters they are
// drawn with (italic x as U+1D465, italic alpha as U+1D6FC, double-struck R as U+211D); they count
// as the plain letters the document holds.
char32_t plain_letter(char32_t c) {
    const bool mathematical = (c >= 0x1D400 && c <= 0x1D7FF) || (c >= 0x2102 && c <= 0x2134);
    if (!mathematical) return c;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString plain;
    if (U_FAILURE(status) || !nfkc->getDecomposition(static_cast<UChar32>(c), plain) || plain.countChar32() != 1)
        return c;
    return static_cast<char32_t>(plain.char32At(0));
}

// Lower-cased words of letters and digits. Invisible format characters (soft hyphens, the
// direction marks and embeddings a text extractor puts around right-to-left runs, zero-width
// spaces and joiners) are not part of the text; a word ends where right-to-left letters meet
// left-to-right ones, as the two directions may stand in either order once laid out.
std::vector<std::string> words(std::string_view text) {
    auto invisible = [](char32_t c) {
        return c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
               (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
    };
    auto right_to_left = [](char32_t c) {
        return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC);
    };
    std::vector<std::string> out;
    std::string cur;
    bool cur_rtl = false;
    for (std::size_t i = 0; i <= text.size();) {
        char32_t c = 0;
        std::size_t len = 1;
        if (i < text.size()) {
            auto d = base::utf8::decode(text, i);
            c = d.cp, len = d.len ? d.len : 1;
        }
        i += len;
        if (i <= text.size() && invisible(c)) continue;
        c = plain_letter(c);
        bool letter = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0;
        bool ideograph = c >= 0x2E80 && c <= 0xFFEF && !(c >= 0xFE00 && c <= 0xFE0F) && !right_to_left(c);
        if (ideograph) {  // East Asian text has no spaces: each character counts as a word
            if (!cur.empty()) out.push_back(cur), cur.clear();
            base::utf8::append(cur, c);
            out.push_back(cur);
            cur.clear();
        } else if (letter && c != 0xFFFC) {
            const bool rtl = right_to_left(c);
            if (!cur.empty() && rtl != cur_rtl) out.push_back(cur), cur.clear();
            cur_rtl = rtl;
            base::utf8::append(cur, c >= 'A' && c <= 'Z' ? c + 32 : c);
        } else if (!cur.empty()) {
            out.push_back(cur);
            cur.clear();
        }
    }
    return out;
}

// A name for a file of the kept results: the folder joined to the file name.
std::string flat_name(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// The length of the longest common subsequence of two word lists (Myers' greedy difference
// search: fast when the lists are alike; gives up with 0 past `most_edits` insertions and
// deletions).
std::size_t common_in_order(const std::vector<std::string>& a, const std::vector<std::string>& b,
                            std::size_t most_edits) {
    const long n = long(a.size()), m = long(b.size()), max = long(std::min<std::size_t>(most_edits, n + m));
    std::vector<long> v(2 * max + 3, 0);
    const long off = max + 1;
    for (long d = 0; d <= max; ++d)
        for (long k = -d; k <= d; k += 2) {
            long x = k == -d || (k != d && v[off + k - 1] < v[off + k + 1]) ? v[off + k + 1] : v[off + k - 1] + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y]) ++x, ++y;
            v[off + k] = x;
            if (x >= n && y >= m) return std::size_t((n + m - d) / 2);
        }
    return 0;
}

std::string without_icc_notice(std::string out) {
    const std::string notice = "warning: ICC support is not available\n";
    for (auto at = out.find(notice); at != std::string::npos; at = out.find(notice)) out.erase(at, notice.size());
    return out;
}

// Documents whose body words are not all found in the PDF's text, with the share accepted and why.
const std::map<std::string, std::pair<double, const char*>> kTextDiffers = {
    {"Tika-792.docx",
     {0.0,
      "its only letters are two tracked deletions and a tracked insertion that was moved away, all "
      "left out when markup is not printed"}},
    {"delins.docx", {0.8, "tracked deletions are left out when markup is not printed"}},
    {"ftEdNote.docx", {0.8, "note reference marks run into the word beside them in the extracted text"}},
};

// Documents whose body words come out of the PDF in another order, or not at all: the shares in
// order accepted for the drawing order (pdftotext -raw) and for pdftotext's own reading order,
// and why. Where the office suite's PDF of the same document reads out of order too, its
// shares are given.
struct OrderShare {
    double drawn = 0.95, read = 0.9;
    const char* why = "";
};
const std::map<std::string, OrderShare> kOrderDiffers = {
    {"Tika-792.docx", {0.0, 0.0, "its only letters are tracked deletions (see above)"}},
    {"FramesWithoutAnchors.docx",
     {0.95, 0.8, "pdftotext reads the text of its frames beside the body text across the lines"}},
    {"NoteHeaderChangesOffice.docx",
     {0.8, 0.8,
      "of its 11 body words, a tracked deletion is left out when markup is not printed and the note "
      "mark runs into the word before it"}},
    {"bug65649.docx",
     {0.95, 0.7,
      "pdftotext reads its many side-by-side table cells across the rows (the reference: 0.74 read, "
      "1.00 drawn)"}},
    {"delins.docx", {0.65, 0.65, "tracked deletions are left out when markup is not printed"}},
    {"equation.docx",
     {0.75, 0.7,
      "the limits, scripts and fraction parts of its equations stand above and below their line, and "
      "pdftotext reads them as lines of their own"}},
    {"ftEdNote.docx",
     {0.85, 0.8, "note reference marks run into the word beside them in the extracted text (the reference too)"}},
    {"test_2006ml.docx",
     {0.8, 0.8,
      "tracked deletions in its tables are left out when markup is not printed; a repeated "
      "paragraph of a content control shows once"}},
    {"docx-flat/test_2006ml.xml", {0.8, 0.8, "the same document as test_2006ml.docx, in one XML file"}},
    {"xml2003/test2003.xml",
     {0.9, 0.9,
      "of its 24 words, a tracked deletion is left out and an endnote mark runs into the word before "
      "it"}},
    {"test_various.docx",
     {0.95, 0.8, "pdftotext reads its side-by-side text box and body text across (the reference: 0.83 read)"}},
    {"text_direction_tbRl.docx",
     {0.95, 0.3, "pdftotext reads vertical lines across the page (the reference: 0.42 read, 0.99 drawn)"}},
};

// Strict01's "CONFIDENTIAL" is drawn by the default header of its first section alone: the
// first page of the PDF holds the watermark, the ninth (a later section, whose header has none)
// does not. The pages' content streams are read uncompressed, as qpdf writes them with the page
// each belongs to.
TEST(PdfCorpus, AFileWatermarkIsDrawnOnlyWithTheHeadersThatCarryIt) {
    auto doc = docx::read::read(slurp(std::string(testing::testdata_dir()) + "/docx/Strict01.docx"));
    ASSERT_TRUE(doc && doc->settings.watermark);
    // Whether the watermark is on the first and on the ninth page of the document's PDF.
    auto marked = [&]() -> std::pair<bool, bool> {
        PdfOptions o;
        o.tagged = true;
        auto pdf = export_(*doc, o);
        EXPECT_TRUE(pdf);
        if (!pdf) return {};
        peers::TempPdf f(*pdf);
        auto qdf = peers::run("qpdf --qdf --object-streams=disable " + f.path() + " " + f.dir() + "/q.pdf");
        EXPECT_EQ(qdf.code, 0) << qdf.out;
        const std::string q = slurp(f.dir() + "/q.pdf");
        auto on = [&](int page) {
            const std::string mark = "%% Contents for page " + std::to_string(page) + "\n";
            const auto at = q.find(mark);
            EXPECT_NE(at, std::string::npos) << page;
            if (at == std::string::npos) return false;
            const std::string contents = q.substr(at, q.find("endstream", at) - at);
            return contents.find("/Subtype /Watermark") != std::string::npos;
        };
        return {on(1), on(9)};
    };
    EXPECT_EQ(marked(), std::make_pair(true, false));
    // The same watermark with no parts known, as one made in the program is, is on every page.
    doc->settings.watermark->parts.clear();
    EXPECT_EQ(marked(), std::make_pair(true, true));
}

TEST(PdfCorpus, EveryDocumentExportsToAFileThePeersAccept) {
    // The packages, then the single-file XML forms (named with their folder).
    const std::string data = std::string(testing::testdata_dir()) + "/";
    std::vector<std::string> files;
    for (const char* folder : {"docx", "docx-flat", "xml2003"}) {
        std::vector<std::string> here;
        for (const auto& e : std::filesystem::directory_iterator(data + folder))
            if (e.path().extension() == (std::string_view(folder) == "docx" ? ".docx" : ".xml"))
                here.push_back((std::string_view(folder) == "docx" ? "" : std::string(folder) + "/") +
                               e.path().filename().string());
        std::sort(here.begin(), here.end());
        files.insert(files.end(), here.begin(), here.end());
    }
    ASSERT_FALSE(files.empty());
    // The office suite's PDFs of the same documents, from the shared corpus beside the checkout.
    const bool have_reference = testing::shared_present("corpus/reference", "the reference pages and bytes");
    const std::string reference = std::string(testing::shared_dir()) + "/corpus/reference/";
    std::string table =
        "document\tpages\tqpdf\ttext\tdrawn in order\tread in order\tdestinations\tbytes\treference pages\treference bytes\n";
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        const bool package = file.ends_with(".docx");
        auto doc = package ? docx::read::read(slurp(data + "docx/" + file)) : docx::read_xml(slurp(data + file));
        if (!doc) continue;  // documents the reader refuses are the reader's tests' business
        PdfOptions o;
        o.tagged = true;
        auto pdf = export_(*doc, o);
        ASSERT_TRUE(pdf) << pdf.error().message();
        peers::TempPdf f(*pdf);
        // QW_PDF_CORPUS_OUT=<folder> keeps the files (and the body text of each) for a look.
        if (const char* keep = std::getenv("QW_PDF_CORPUS_OUT"))
            std::ofstream(std::string(keep) + "/" + flat_name(file) + ".pdf", std::ios::binary) << *pdf;

        auto check = peers::run("qpdf --check " + f.path());
        EXPECT_EQ(check.code, 0) << check.out;
        auto ppm = peers::run("pdftoppm -r 10 -png " + f.path() + " " + f.dir() + "/p");
        EXPECT_EQ(ppm.out, "") << ppm.out;
        auto draw = peers::run("mutool draw -q -r 10 -o " + f.dir() + "/m%d.png " + f.path());
        EXPECT_EQ(without_icc_notice(draw.out), "") << draw.out;

        auto fonts = peers::run("pdffonts " + f.path());
        std::istringstream lines(fonts.out);
        std::string line;
        std::getline(lines, line), std::getline(lines, line);
        while (std::getline(lines, line))
            EXPECT_TRUE(std::regex_search(line, std::regex("\\+\\S+\\s+CID .*Identity-H\\s+yes\\s+yes\\s+yes")))
                << line;

        // Every destination (bookmarks and internal links) lands on a page of the file.
        auto objects = peers::run("mutool show " + f.path() + " grep").out;
        auto page_list = peers::run("mutool show " + f.path() + " pages").out;
        std::set<std::string> page_refs;
        const std::regex page_line("page \\d+ = (\\d+) 0 R");
        for (std::sregex_iterator it(page_list.begin(), page_list.end(), page_line), end; it != end; ++it)
            page_refs.insert((*it)[1].str());
        const std::regex dest("/Dest\\[(\\d+) 0 R");
        std::size_t dests = 0;
        for (std::sregex_iterator it(objects.begin(), objects.end(), dest), end; it != end; ++it, ++dests)
            EXPECT_TRUE(page_refs.contains((*it)[1].str())) << "destination to object " << (*it)[1].str();

        auto struct_text = peers::run("pdfinfo -struct " + f.path());
        EXPECT_NE(struct_text.out.find("Document"), std::string::npos) << struct_text.out.substr(0, 300);

        // Body words found in the extracted text (a word hyphenated at the end of a line comes out
        // in two pieces and counts as missing: bib-chernigovka loses 1 % so).
        auto text = peers::run("pdftotext " + f.path() + " -");
        auto found = words(text.out);
        std::set<std::string> have(found.begin(), found.end());
        const std::string body = doc->story_text(doc::StoryRef::Body(), true);
        if (const char* keep = std::getenv("QW_PDF_CORPUS_OUT"))
            std::ofstream(std::string(keep) + "/" + flat_name(file) + ".txt", std::ios::binary) << body;
        auto model = words(body);
        std::size_t hits = 0;
        for (const auto& w : model) hits += have.contains(w);
        double share = model.empty() ? 1.0 : double(hits) / double(model.size());
        auto known = kTextDiffers.find(file);
        EXPECT_GE(share, known == kTextDiffers.end() ? 0.9 : known->second.first) << file;
        // The same words in the document's order: the share of body words that the extracted
        // text holds in that order (headers, footers, notes and text boxes between them do not
        // count against it; pages, columns or lines read out of order do). -raw reads the
        // content in the order the file draws it; plain pdftotext puts its own reading order
        // on what it finds on the page.
        auto in_order = [&](const std::vector<std::string>& extracted) {
            return model.empty() ? 1.0 : double(common_in_order(model, extracted, 400000)) / double(model.size());
        };
        const double drawn_order = in_order(words(peers::run("pdftotext -raw " + f.path() + " -").out));
        const double read_order = in_order(found);
        auto order_known = kOrderDiffers.find(file);
        const OrderShare expected =
            order_known == kOrderDiffers.end() ? OrderShare{0.95, 0.9, ""} : order_known->second;
        EXPECT_GE(drawn_order, expected.drawn) << file << " " << expected.why;
        EXPECT_GE(read_order, expected.read) << file << " " << expected.why;
        auto info = peers::run("pdfinfo " + f.path());
        std::smatch m;
        std::string pages = std::regex_search(info.out, m, std::regex("Pages:\\s+(\\d+)")) ? m[1].str() : "?";
        char share_text[16];
        std::snprintf(share_text, sizeof share_text, "%.2f", share);
        char order_text[32];
        std::snprintf(order_text, sizeof order_text, "%.2f\t%.2f", drawn_order, read_order);
        table += file + "\t" + pages + "\t" + (check.code == 0 ? "ok" : "fail") + "\t" + share_text + "\t" +
                 order_text + "\t" + std::to_string(dests) + "\t" + std::to_string(pdf->size());
        const std::string stem = std::filesystem::path(file).stem().string();
        const std::string ref = reference + stem + ".pdf";
        if (have_reference && std::filesystem::exists(ref)) {
            auto ref_info = peers::run("pdfinfo " + ref);
            std::string ref_pages =
                std::regex_search(ref_info.out, m, std::regex("Pages:\\s+(\\d+)")) ? m[1].str() : "?";
            table += "\t" + ref_pages + "\t" + std::to_string(std::filesystem::file_size(ref));
        }
        table += "\n";
    }
    std::cout << table;
}

}  // namespace
}  // namespace quirewell::pdf

// Reading RTF, OpenDocument text and plain text: a generated 100-page document (headings,
// formatted runs, lists and tables), written as DOCX and converted to RTF and ODT by pandoc, read
// by our readers and by pandoc in the same run (pandoc's time includes starting its process, as a
// user who picks it pays that too). Without pandoc the files come from our own writers and only
// our readers are timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/numbering.hpp"
#include "docx/write/write.hpp"
#include "formats/odt/odt.hpp"
#include "formats/rtf/rtf.hpp"
#include "formats/text/txt.hpp"

namespace {

using namespace quirewell;
namespace fs = std::filesystem;

// Each of the 100 sections adds a heading, eight paragraphs and a table, ten blocks, and one empty
// paragraph ends the body: 1,001 blocks. Nothing in it varies between calls, so the reading
// fixture and the RTF writing benchmark work on the same content.
doc::Document hundred_pages() {
    doc::Document d;
    // The list is added before any paragraph is built because the numbered ones refer to it
    // through *list. All of them share this one list.
    auto list = d.numbering.try_add_levels(doc::numbering::levels_for({doc::numbering::ListKind::number}), {});
    std::vector<doc::SharedBlock> blocks;
    doc::props::CharProps bold;
    bold.bold = true;
    for (int section = 0; section < 100; ++section) {
        auto h = doc::para::Paragraph::with_text("Section " + std::to_string(section), {});
        h.props.mut().style = "Heading1";
        blocks.push_back(doc::para_block(std::move(h)));
        for (int i = 0; i < 8; ++i) {
            auto p = doc::para::Paragraph::with_text(
                "Bold words begin this paragraph, then plain text with caf\u00E9 and \u20AC signs runs on "
                "long enough to fill two or three lines of a page in the usual size of body text.",
                {});
            // The run lengths must add up to the text's length in bytes. The first covers the 10
            // bytes of "Bold words"; the second takes the rest, where the accented letter counts
            // as two bytes and the euro sign as three.
            p.runs = {{10, bold}, {p.text.size() - 10, {}}};
            // True for i = 3 and i = 7, so two paragraphs in each section are numbered, 200 in
            // all.
            if (i % 4 == 3) p.props.mut().numbering = doc::props::NumRef{*list, 0};
            blocks.push_back(doc::para_block(std::move(p)));
        }
        doc::table::Table t(3, 3, 400);
        for (auto& row : t.rows)
            for (auto& c : row.cells)
                c.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text("cell", {}))});
        blocks.push_back(doc::SharedBlock::make(std::move(t)));
    }
    // Every other table is followed by the next section's heading; this paragraph keeps the body
    // from ending in a table.
    blocks.push_back(doc::para_block(doc::para::Paragraph()));
    d.body = doc::Blocks(std::move(blocks));
    return d;
}

struct Fixture {
    fs::path dir = fs::temp_directory_path() / "qw_formats_bench";
    std::string rtf, odt;
    bool pandoc = false;
    Fixture() {
        fs::create_directories(dir);
        const doc::Document d = hundred_pages();
        auto docx = docx::write::write_as(d, docx::Flavor::Document);
        // Written before either conversion, since both pandoc commands take in.docx as their
        // input.
        std::ofstream((dir / "in.docx").string(), std::ios::binary) << *docx;
        const std::string cmd = "pandoc -s -f docx -t rtf -o '" + (dir / "in.rtf").string() + "' '" +
                                (dir / "in.docx").string() + "' 2>/dev/null";
        // The result is 0 only if the command ran and succeeded, so a missing pandoc and a failed
        // conversion both leave the flag false, and pandoc_reads then skips its benchmarks.
        pandoc = std::system(cmd.c_str()) == 0;
        if (pandoc) {
            std::ifstream in((dir / "in.rtf").string(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            rtf = ss.str();
        } else {
            rtf = formats::rtf::export_(d);
            std::ofstream((dir / "in.rtf").string(), std::ios::binary) << rtf;
        }
        const std::string to_odt = "pandoc -s -f docx -t odt -o '" + (dir / "in.odt").string() + "' '" +
                                   (dir / "in.docx").string() + "' 2>/dev/null";
        // Without a successful RTF conversion the second command is not even started.
        if (pandoc && std::system(to_odt.c_str()) == 0) {
            std::ifstream in((dir / "in.odt").string(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            odt = ss.str();
        } else {
            odt = formats::odt::export_(d).value_or(std::string());
            // If only the ODT conversion failed, the flag is still true, and pandoc is then timed
            // on this file from our own writer.
            std::ofstream((dir / "in.odt").string(), std::ios::binary) << odt;
        }
    }
};

// Built on the first call and kept until exit. The library may call a benchmark function several
// times to settle its iteration count, and the static keeps the conversions from being repeated
// each time. Callers fetch it before their loops, so it is never timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadRtf100Pages(benchmark::State& state) {
    const std::string& rtf = fixture().rtf;
    for (auto _ : state) {
        auto d = formats::rtf::import(rtf);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadRtf100Pages)->Unit(benchmark::kMillisecond);

// pandoc reading one of the fixture's files, its process included.
void pandoc_reads(benchmark::State& state, const char* format, const char* file) {
    if (!fixture().pandoc) {
        state.SkipWithError("pandoc is not installed");
        return;
    }
    // The output is thrown away, but pandoc still produces its native form, so that work is in the
    // time as well as the reading.
    const std::string cmd =
        std::string("pandoc -f ") + format + " -t native -o /dev/null '" + (fixture().dir / file).string() + "'";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("pandoc failed");
        // The work happens in a child process, whose CPU time is not counted as this one's, so the
        // wall time of each pass is reported by hand. This needs UseManualTime at the
        // registration.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_PandocReadsRtf100Pages(benchmark::State& state) { pandoc_reads(state, "rtf", "in.rtf"); }
BENCHMARK(BM_PandocReadsRtf100Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadOdt100Pages(benchmark::State& state) {
    const std::string& odt = fixture().odt;
    for (auto _ : state) {
        auto d = formats::odt::import(odt);
        if (!d) state.SkipWithError("the ODT did not read");
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * odt.size()));
}
BENCHMARK(BM_ReadOdt100Pages)->Unit(benchmark::kMillisecond);

void BM_PandocReadsOdt100Pages(benchmark::State& state) { pandoc_reads(state, "odt", "in.odt"); }
BENCHMARK(BM_PandocReadsOdt100Pages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteRtf100Pages(benchmark::State& state) {
    // Built before the loop, so only the export is timed.
    const doc::Document d = hundred_pages();
    for (auto _ : state) benchmark::DoNotOptimize(formats::rtf::export_(d));
}
BENCHMARK(BM_WriteRtf100Pages)->Unit(benchmark::kMillisecond);

// RTF in a DOS code page (\\ansicpg437), whose bytes go through a table of the page made for
// each reading: a pasted snippet, where making the table weighs most, and 100 pages of text.
std::string dos_page_rtf(int paragraphs) {
    // Bytes above 127 are written as hex escapes, so their meaning depends on the code page named
    // here: 82 is an accented e in page 437 but a quotation mark in Windows-1252. The outer group
    // opened here is closed only by the brace added at the return.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg437{\\fonttbl{\\f0 Courier;}}\\f0 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "Caf\\'82 na\\'8bve, \\'84pfel und Stra\\'e1e: words of a DOS file, long enough for a line.\\par ";
    return rtf + "}";
}

void BM_ReadRtfDosPageSnippet(benchmark::State& state) {
    const std::string rtf = dos_page_rtf(1);
    for (auto _ : state) benchmark::DoNotOptimize(formats::rtf::import(rtf));
}
BENCHMARK(BM_ReadRtfDosPageSnippet)->Unit(benchmark::kMicrosecond);

void BM_ReadRtfDosPage100Pages(benchmark::State& state) {
    // 4,000 paragraphs for 100 pages, or 40 to a page.
    const std::string rtf = dos_page_rtf(4000);
    for (auto _ : state) benchmark::DoNotOptimize(formats::rtf::import(rtf));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadRtfDosPage100Pages)->Unit(benchmark::kMillisecond);

void BM_DecodeLegacyText(benchmark::State& state) {
    std::string bytes;
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the next letter is an e. That byte followed by a plain letter is not valid UTF-8, so the
    // text cannot be read as such. A line is 29 bytes, which makes 580,000 in all.
    for (int i = 0; i < 20000; ++i)
        bytes +=
            "Stra\xDF"
            "e und Pl\xE4tze, caf\xE9 \x80 20\n";
    for (auto _ : state) benchmark::DoNotOptimize(formats::txt::import(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeLegacyText)->Unit(benchmark::kMillisecond);

}  // namespace

// Effective properties for every paragraph of a 100,000-paragraph document on the built-in
// style sheet: paragraph resolution alone, paragraph and run resolution, and a list-label pass;
// and copying a large style sheet, whole and with one style changed.
#include <benchmark/benchmark.h>

#include <string>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/styles/numbering.hpp"
#include "doc/styles/resolve.hpp"
#include "doc/styles/style_sheet.hpp"

namespace {

using namespace quirewell::doc;

constexpr std::size_t kParagraphs = 100'000;

// A body that mixes body text, headings, list items, quotes and direct formatting (tabs,
// indents in characters, bold runs) the way a long report does.
Document long_document() {
    Document doc;
    auto list = doc.numbering.try_add_levels(numbering::levels_for({numbering::ListKind::number, 0}), std::nullopt);
    doc.body.clear();
    doc.body.reserve(kParagraphs);
    static const char* const kStyles[] = {nullptr,         nullptr, nullptr, "Heading1", "Heading2",
                                          "ListParagraph", "Quote", nullptr, "Heading3", "NoSpacing"};
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        props::CharProps plain;
        props::CharProps strong;
        strong.style = "Strong";
        strong.bold = true;
        auto p = para::Paragraph::with_text("Some paragraph text of ordinary length. ", plain);
        (void)p.insert_text(p.text.size(), "An emphasised part.", strong);
        if (const char* s = kStyles[i % 10]) p.props.mut().style = s;
        if (i % 10 == 5 && list) p.props.mut().numbering = props::NumRef{*list, static_cast<std::uint8_t>(i % 3)};
        if (i % 7 == 0)
            p.props.mut().tabs = std::vector<props::TabStop>{{72, props::TabAlign::left, props::TabLeader::none},
                                                             {234, props::TabAlign::center, props::TabLeader::dot}};
        if (i % 13 == 0) p.props.mut().indentFirstChars = 2;
        if (i % 4 == 0) p.props.mut().spaceAfter = 6;
        doc.body.push_back(para_block(std::move(p)));
    }
    return doc;
}

const Document& document() {
    static const Document doc = long_document();
    return doc;
}

void BM_ResolveParagraphs(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        for (const auto& b : doc.body)
            if (const auto* p = b->para()) benchmark::DoNotOptimize(doc.styles.resolve_para_in(p->props));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParagraphs));
}
BENCHMARK(BM_ResolveParagraphs)->Unit(benchmark::kMillisecond);

void BM_ResolveParagraphsAndRuns(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        for (const auto& b : doc.body) {
            const auto* p = b->para();
            if (!p) continue;
            const auto para = doc.styles.resolve_para_in(p->props);
            for (const auto& run : p->runs)
                benchmark::DoNotOptimize(doc.styles.resolve_char_in(para.style, nullptr, run.props));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParagraphs));
}
BENCHMARK(BM_ResolveParagraphsAndRuns)->Unit(benchmark::kMillisecond);

void BM_ListLabels(benchmark::State& state) {
    const Document& doc = document();
    for (auto _ : state) {
        numbering::Counters counters;
        for (const auto& b : doc.body) {
            const auto* p = b->para();
            if (p && p->props->numbering)
                benchmark::DoNotOptimize(
                    counters.next_label(doc.numbering, p->props->numbering->num, p->props->numbering->level));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kParagraphs / 10));
}
BENCHMARK(BM_ListLabels)->Unit(benchmark::kMillisecond);

// A sheet the size of a large file's (2,672 styles, a tenth of them table styles): copying
// the sheet (each undo step and each layout pass keeps one) and the first change to one style
// of a copy, with the size of one style and of the whole list in the counters.
styles::StyleSheet large_sheet() {
    styles::StyleSheet sheet = styles::StyleSheet::builtin();
    std::vector<styles::Style> list = sheet.styles;
    const styles::Style* grid = sheet.find("GridTable4AccentBlue");
    for (int i = 0; list.size() < 2672; ++i) {
        styles::Style s;
        s.id = "Custom" + std::to_string(i);
        s.name = "Custom " + std::to_string(i);
        s.basedOn = "Normal";
        s.para.spaceAfter = float(i % 12);
        if (i % 10 == 0) {
            s.kind = styles::StyleKind::table;
            s.basedOn = "TableNormal";
            s.table = *grid->table;
        }
        list.push_back(std::move(s));
    }
    sheet.styles = std::move(list);
    return sheet;
}

void set_sheet_counters(benchmark::State& state, const styles::StyleSheet& sheet) {
    std::size_t parts = 0;
    for (const auto& s : sheet.styles)
        if (s.table) parts += sizeof(styles::TableStyleParts);
    state.counters["style_bytes"] = double(sizeof(styles::Style));
    state.counters["list_bytes"] = double(sheet.styles.size() * sizeof(styles::Style) + parts);
}

void BM_CopyLargeStyleSheet(benchmark::State& state) {
    const styles::StyleSheet sheet = large_sheet();
    for (auto _ : state) {
        styles::StyleSheet copy = sheet;
        benchmark::DoNotOptimize(copy);
    }
    set_sheet_counters(state, sheet);
}
BENCHMARK(BM_CopyLargeStyleSheet)->Unit(benchmark::kMicrosecond);

void BM_ChangeOneStyleOfACopy(benchmark::State& state) {
    const styles::StyleSheet sheet = large_sheet();
    for (auto _ : state) {
        styles::StyleSheet copy = sheet;
        copy.get_mut("Custom7")->para.spaceAfter = 3;
        benchmark::DoNotOptimize(copy);
    }
    set_sheet_counters(state, sheet);
}
BENCHMARK(BM_ChangeOneStyleOfACopy)->Unit(benchmark::kMicrosecond);

}  // namespace

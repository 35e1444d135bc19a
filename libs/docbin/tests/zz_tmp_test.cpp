/*
 * Prints what successive stages of the binary document reader make of a few fixture files, for
 * reading by eye; nothing is compared with expected values. The lower-level tests open the
 * container, read the main stream and parse its header. That header then picks the table stream
 * and supplies the offset and length pairs by which the parsers find their structures. Other
 * output comes from the finished document that read_doc gives, so raw records and final result can
 * be set side by side. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <iostream>
#include "docbin/tests/docbin_fixture.hpp"
#include "docbin/fmt.hpp"
#include "docbin/fib.hpp"
#include "docbin/stsh.hpp"
#include "cfb/cfb.hpp"
TEST(ZzTmp, Styles) {
    auto bytes = qw_docbin_test::fixture("Lists.doc");
    auto f = quirewell::cfb::File::open(bytes);
    auto main = *f->read("/WordDocument");
    auto fib = *quirewell::docbin::Fib::parse(main);
    // The header must be parsed first, since its flag decides which of the two table streams the
    // offsets below refer to.
    auto table = *f->read(fib.which_table ? "/1Table" : "/0Table");
    auto raw = *quirewell::docbin::stsh::parse(table, fib.pair(1).first, fib.pair(1).second);
    auto fonts = quirewell::docbin::stsh::fonts(table, fib.pair(15).first, fib.pair(15).second);
    for (auto& fn : fonts) std::cout << "font " << fn << "\n";
    for (auto& r : raw) {
        // Paragraphs refer to a style by its index in this list, unnamed entries included, so
        // counting the printed lines does not give that index.
        if (r.name.empty()) continue;
        std::cout << r.name << " kind " << int(r.kind) << " base " << r.base << " chpx:";
        // std::hex stays in force on the stream, so std::dec has to come before the size. An
        // opcode 0x2A42 with a one-byte operand prints as 2a42(1).
        quirewell::docbin::for_each_sprm(r.chpx, [&](const quirewell::docbin::Sprm& s) { std::cout << " " << std::hex << s.opcode << "(" << std::dec << s.operand.size() << ")"; });
        std::cout << " papx:";
        quirewell::docbin::for_each_sprm(r.papx, [&](const quirewell::docbin::Sprm& s) { std::cout << " " << std::hex << s.opcode << "(" << std::dec << s.operand.size() << ")"; });
        std::cout << "\n";
    }
}
TEST(ZzTmp, Table) {
    auto d = qw_docbin_test::read_doc("table-merges.doc");
    for (const auto& b : d.body) {
        const auto* t = b->table();
        if (!t) continue;
        std::cout << "grid:"; for (float g : t->grid) std::cout << " " << g; std::cout << " borders " << bool(t->props.borders) << "\n";
        // A cell without a width shows -1: span 2, no width and vmerge 0 give [2 -1 0].
        for (const auto& r : t->rows) { std::cout << "row:"; for (const auto& c : r.cells) std::cout << " [" << c.props.span << " " << c.props.width.value_or(-1) << " " << int(c.props.vmerge) << "]"; std::cout << "\n"; }
    }
}
#include "docbin/walk.hpp"
#include "docbin/table.hpp"
TEST(ZzTmp, RowInfos) {
    auto bytes = qw_docbin_test::fixture("table-merges.doc");
    auto f = quirewell::cfb::File::open(bytes);
    auto main = *f->read("/WordDocument");
    auto fib = *quirewell::docbin::Fib::parse(main);
    auto table = *f->read(fib.which_table ? "/1Table" : "/0Table");
    auto pbins = *quirewell::docbin::Bins::parse(table, fib.pair(13).first, fib.pair(13).second);
    // Entries 66 and 67 are an offset and its length, taken straight from the flat array.
    auto pieces = *quirewell::docbin::PieceTable::parse(table, fib.fc_lcb[66], fib.fc_lcb[67]);
    for (std::uint32_t cp = 0; cp < fib.ccp_text; ++cp) {
        auto [c, st] = pieces.char_at(main, cp);
        // Character 7 ends a cell as well as a row, so the row_end flag decoded from the
        // paragraph's properties has to tell them apart.
        if (c != 7) continue;
        // Paragraph properties are looked up by stream position, not character position, hence the
        // conversion through the piece table.
        auto [istd, g] = pbins.papx(main, pieces.fc_of(cp));
        auto r = quirewell::docbin::table::decode(g);
        if (!r.row_end) continue;
        std::cout << "row vm:"; for (auto [c2, v] : r.vmerges) std::cout << " " << int(c2) << "=" << int(v);
        std::cout << " tc:"; for (auto& t : r.tcs) std::cout << " " << int(t.vmerge) << (t.borders ? "b" : "-");
        std::cout << " ops:"; quirewell::docbin::for_each_sprm(g, [&](const quirewell::docbin::Sprm& s) { std::cout << " " << std::hex << s.opcode << std::dec; });
        std::cout << "\n";
    }
}
#include "docbin/sections.hpp"
TEST(ZzTmp, Sections) {
    auto bytes = qw_docbin_test::fixture("PageSpecificHeadFoot.doc");
    auto f = quirewell::cfb::File::open(bytes);
    auto main = *f->read("/WordDocument");
    auto fib = *quirewell::docbin::Fib::parse(main);
    auto table = *f->read(fib.which_table ? "/1Table" : "/0Table");
    auto secs = quirewell::docbin::sections::parse(main, table, fib);
    for (auto& s : secs) std::cout << "sec end " << s.end << " title " << s.props.titlePage << " w " << s.props.pageW << "\n";
    auto h = quirewell::docbin::sections::header_stories(table, fib);
    for (auto [a, b] : h) std::cout << a << "-" << b << " ";
    std::cout << "\n";
    auto d = qw_docbin_test::read_doc("PageSpecificHeadFoot.doc");
    auto& s = d.lastSection;
    // The six values run together, headers before footers, each as default, first, even. An absent
    // one prints 0, so a lone default header 3 gives 300000.
    std::cout << s.headers.default_.value_or(0) << s.headers.first.value_or(0) << s.headers.even.value_or(0) << s.footers.default_.value_or(0) << s.footers.first.value_or(0) << s.footers.even.value_or(0) << "\n";
    for (auto& [id, p] : d.parts) std::cout << id << " " << int(p.kind) << " " << qw_docbin_test::blocks_text(p.blocks) << "|\n";
}

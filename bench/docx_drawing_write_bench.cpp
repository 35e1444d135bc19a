// The DOCX writer on drawings: a document of many pictures, shapes, linked text boxes, groups
// and long ink strokes turned into package entries.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "doc/drawing/freeform.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docx/write/write.hpp"

namespace {

namespace para = quirewell::doc::para;
namespace obj = quirewell::doc::para::obj;
using quirewell::doc::Document;

// Keeps text, objects and runs in step: each object adds one U+FFFC placeholder to the text, one
// entry to `objects` and one run of length 3, the placeholder's size in UTF-8 bytes. Five objects
// after the 10-byte lead text give 25 bytes. Adding to one of the three without the others would
// break the match.
para::Paragraph para_of(const std::vector<para::InlineObject>& objects) {
    para::Paragraph p = para::Paragraph::with_text("Drawings: ", {});
    for (const auto& o : objects) {
        p.text += "\xEF\xBF\xBC";
        p.objects.push_back(o);
        p.runs.push_back({3, {}});
    }
    return p;
}

// `n` paragraphs, each with a floating picture, two linked text boxes, a group of 20 shapes
// and an ink stroke of 2,000 points.
Document drawings(std::size_t n) {
    Document d;
    // Drops whatever body a new Document starts with, so that only the n generated paragraphs
    // remain.
    d.body.clear();
    // Added once; every picture below refers to this same media entry, so the number of pictures
    // grows with n but the media doesn't.
    std::string png = d.add_media(std::vector<std::uint8_t>(4096, 7), "png");
    quirewell::doc::freeform::Freeform stroke;
    stroke.w = 200;
    stroke.h = 100;
    stroke.ink = quirewell::doc::freeform::InkTool::pen;
    quirewell::doc::freeform::FreePath path;
    // The points stay inside the 200 by 100 box set above: x runs from 0 to 199.9 and y swings
    // between 10 and 90, over about three waves.
    for (int i = 0; i < 2000; ++i) path.pts.push_back({i * 0.1f, 50 + 40 * std::sin(i * 0.01f)});
    stroke.paths.push_back(path);
    for (std::size_t i = 0; i < n; ++i) {
        obj::Image pic;
        pic.media = png;
        pic.w = 100;
        pic.h = 80;
        pic.float_.wrap = para::Wrap::square;
        pic.alt = "Picture " + std::to_string(i);
        // The second box's story is added first because its id is needed for the link set on the
        // first one.
        std::uint32_t second = d.add_part(quirewell::doc::PartKind::textBox,
                                          {quirewell::doc::para_block(para::Paragraph::with_text("", {}))});
        std::uint32_t first = d.add_part(quirewell::doc::PartKind::textBox,
                                         {quirewell::doc::para_block(para::Paragraph::with_text("Text in a box", {}))});
        d.parts[first].body.next = second;
        obj::Shape box;
        box.kind = para::ShapeKind::textBox;
        box.w = 150;
        box.h = 60;
        box.stroke = quirewell::doc::props::Rgb{0, 0, 0};
        box.story = first;
        // Copied once the first box is complete, so the two differ only in the story they point
        // to.
        obj::Shape next = box;
        next.story = second;
        obj::Group group;
        // The group's own size and its ch_w and ch_h are set equal. The last member, at k = 19,
        // starts at 228, 152 and is 10 wide and high, so all 20 fit within 300 by 200.
        group.w = group.ch_w = 300;
        group.h = group.ch_h = 200;
        for (int k = 0; k < 20; ++k) {
            obj::Shape member;
            member.kind = para::ShapeKind::ellipse;
            member.w = member.h = 10;
            member.fill = quirewell::doc::props::Rgb{0x44, 0x72, 0xC4};
            group.children.push_back({k * 12.0f, k * 8.0f, member});
        }
        obj::Shape ink;
        ink.kind = para::ShapeKind::freeform;
        ink.w = 200;
        ink.h = 100;
        ink.stroke = quirewell::doc::props::Rgb{0, 0, 0xFF};
        // Each paragraph constructs its own Shared from the one stroke, so the 2,000 points are
        // generated just once.
        ink.freeform = quirewell::base::Shared<quirewell::doc::freeform::Freeform>(stroke);
        d.body.push_back(quirewell::doc::para_block(para_of({pic, box, next, group, ink})));
    }
    return d;
}

void WriteDrawings(benchmark::State& state) {
    // The document is built before the loop, so only the writing is timed.
    Document d = drawings(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto entries = quirewell::docx::write::write_parts(d, quirewell::docx::Flavor::Document);
        // Reset in every iteration so that parts_kb reports the size of one written document, not
        // the sum over all of them.
        bytes = 0;
        for (const auto& [name, data] : *entries) bytes += data.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["parts_kb"] = static_cast<double>(bytes) / 1024.0;
}
// Two sizes ten times apart show whether the writing time grows in proportion to the number of
// paragraphs.
BENCHMARK(WriteDrawings)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

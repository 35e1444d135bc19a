#pragma once
// Declarations of the document model's records, for headers that name them without needing
// their members: references, pointers, Shared holders, parameters and results of functions.
// A story's blocks are held in a BlockList of shared handles, usable with `Block` declared only.
#include <cstdint>
#include <vector>

#include "base/shared.hpp"
#include "doc/model/block_list.hpp"

namespace quirewell::doc {
class Document;
class DocError;
struct Block;
using Blocks = BlockList;
struct Part;
struct StoryRef;
struct Path;
struct Pos;
class WordCountMemo;
}  // namespace quirewell::doc

namespace quirewell::doc::para {
struct Paragraph;
struct Run;
struct InlineObject;
}  // namespace quirewell::doc::para

namespace quirewell::doc::table {
struct Table;
struct Row;
struct Cell;
}  // namespace quirewell::doc::table

namespace quirewell::doc::props {
struct CharProps;
struct ParaProps;
struct TableProps;
struct Rgb;
}  // namespace quirewell::doc::props

namespace quirewell::doc::section {
struct SectionProps;
}
namespace quirewell::doc::styles {
struct StyleSheet;
}
namespace quirewell::doc::resolve {
struct ResolvedChar;
struct ResolvedPara;
}  // namespace quirewell::doc::resolve
namespace quirewell::doc::numbering {
struct Numbering;
}
namespace quirewell::doc::edit {
struct Fragment;
}
namespace quirewell::doc::fields {
struct FieldRange;
}
namespace quirewell::doc::control {
struct ContentControl;
struct ControlRange;
}  // namespace quirewell::doc::control
namespace quirewell::doc::math {
struct Math;
}

namespace quirewell::doc::graphic {
enum class GraphicKind : std::uint8_t;
struct Graphic;
struct Embedded;
}  // namespace quirewell::doc::graphic
namespace quirewell::doc::chart {
struct ChartSpec;
}
namespace quirewell::doc::smart_art {
struct SmartArtSpec;
}
namespace quirewell::doc::freeform {
struct Freeform;
}
namespace quirewell::doc::fill {
struct Gradient;
}
namespace quirewell::doc::wrap {
struct WrapPolygon;
}
namespace quirewell::doc::effects {
struct ShapeEffects;
}
namespace quirewell::doc::wordart {
struct TextEffects;
struct TextWarp;
}  // namespace quirewell::doc::wordart
namespace quirewell::doc::connector {
struct ConnEnd;
struct ShapeExtra;
}  // namespace quirewell::doc::connector
namespace quirewell::doc::para {
enum class Wrap : std::uint8_t;
using connector::ShapeExtra;
}  // namespace quirewell::doc::para

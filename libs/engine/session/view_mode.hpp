#pragma once
// The view modes and the numeral modes, which the layout options and the view settings share.
#include <cstdint>
#include <string_view>

namespace quirewell::engine {

enum class ViewMode : uint8_t { print, web, draft, read, outline };
enum class NumeralMode : uint8_t { arabic, hindi, context, system };
std::string_view view_mode_name(ViewMode m);
std::string_view numeral_mode_name(NumeralMode m);

}  // namespace quirewell::engine

#include "doc/props/border.hpp"

namespace quirewell::doc::props {

BorderStyle border_style_from_ooxml(std::string_view k) {
    if (k == "nil" || k == "none") return BorderStyle::none;
    if (k == "double") return BorderStyle::double_;
    if (k == "dotted") return BorderStyle::dotted;
    if (k == "dashed" || k == "dashSmallGap") return BorderStyle::dashed;
    if (k == "thick") return BorderStyle::thick;
    if (k == "triple") return BorderStyle::triple;
    if (k == "dotDash" || k == "dotDotDash") return BorderStyle::dotDash;
    if (k == "wave" || k == "doubleWave") return BorderStyle::wave;
    return BorderStyle::single;
}

}  // namespace quirewell::doc::props

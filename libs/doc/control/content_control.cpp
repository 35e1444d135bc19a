#include "doc/control/content_control.hpp"

namespace quirewell::doc::control {

ContentControl::ContentControl(ControlKind k) : kind(k) {
    switch (k) {
    case ControlKind::richText:
    case ControlKind::text:
    case ControlKind::Type::gallery:
        placeholderText = "Type here.";
        break;
    case ControlKind::comboBox:
    case ControlKind::dropDown:
        placeholderText = "Pick an option.";
        break;
    case ControlKind::date:
        placeholderText = "Pick a date.";
        break;
    case ControlKind::checkBox:
    case ControlKind::picture:
    case ControlKind::repeatingSection:
    case ControlKind::repeatingSectionItem:
        break;
    }
}

}  // namespace quirewell::doc::control

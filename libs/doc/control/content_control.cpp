#include "doc/control/content_control.hpp"

namespace quirewell::doc::control {

namespace {
template <std::size_t... I>
ControlKind::Settings settings_of(ControlKind::Type t, std::index_sequence<I...>) {
    ControlKind::Settings v;
    ((static_cast<std::size_t>(t) == I ? (v.emplace<I>(), 0) : 0), ...);
    return v;
}
}  // namespace

ControlKind::ControlKind(Type t) : v(settings_of(t, std::make_index_sequence<std::variant_size_v<Settings>>{})) {}

ControlKind::Entries* ControlKind::entries() {
    if (auto* c = as<ComboBox>()) return c;
    return as<DropDown>();
}

const ControlKind::Entries* ControlKind::entries() const {
    if (const auto* c = as<ComboBox>()) return c;
    return as<DropDown>();
}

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

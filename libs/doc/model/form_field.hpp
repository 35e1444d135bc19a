#pragma once
// Legacy form fields: the check boxes, drop-downs and text boxes of a field whose begin mark
// carried form-field data (kept as its markup in `Field::form`). What the data says and the text
// such a field shows.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::doc::para::obj {
struct Field;
}

namespace quirewell::doc::form {

enum class FormKind { text, checkBox, dropDown };

struct FormData {
    FormKind kind = FormKind::text;
    std::string name;
    bool enabled = true;
    // Check box: the side of its box in points; none when it takes the size of its text.
    std::optional<float> boxSize;
    bool checked = false;
    // Drop-down: its entries and the one shown (an index into them).
    std::vector<std::string> entries;
    std::size_t chosen = 0;
    // Text box: the text it starts with and the most characters it takes (0: no limit).
    std::string defaultText;
    std::uint32_t maxLength = 0;
};

// The form-field data of a field; none when the field is no form field. The kind comes from
// the data's check box, drop-down or text-input element, else from the instruction.
std::optional<FormData> read(const para::obj::Field& f);
std::optional<FormData> read(std::string_view form, std::string_view instr);

// What the field shows on the page: the chosen entry of a drop-down, the box of a check box
// (U+2612 ticked, U+2610 not), the result of a text box.
std::string shown(const para::obj::Field& f, const FormData& data);

// The kept markup of a check box named `name`, ticked or not, the size of its text: the data of
// a box read from a format that keeps no such markup of its own (OpenDocument, RTF).
std::string check_box_markup(std::string_view name, bool checked);
}  // namespace quirewell::doc::form

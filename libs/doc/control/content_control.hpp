#pragma once
// The settings of a content control and the block-level controls around a table, row or cell.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "doc/alternatives.hpp"
#include "doc/keywords.hpp"

namespace quirewell::doc::control {

enum class ControlLock : std::uint8_t { unlocked, sdtLocked, contentLocked, sdtContentLocked };

// One entry of a combo box or drop-down list: the text shown and the value stored.
struct ListItem {
    std::string display;
    std::string value;
    bool operator==(const ListItem&) const = default;
};

// The kind of a control, each kind a record of its own settings. It converts to and from its
// `Type`, so that `kind == ControlKind::date` and `switch (kind)` read as for a plain enumeration.
struct ControlKind : Alternatives<ControlKind> {
    enum class Type : std::uint8_t {
        richText,
        text,
        checkBox,
        comboBox,
        dropDown,
        date,
        picture,
        gallery,
        repeatingSection,
        repeatingSectionItem
    };
    static constexpr Type richText = Type::richText;
    static constexpr Type text = Type::text;
    static constexpr Type checkBox = Type::checkBox;
    static constexpr Type comboBox = Type::comboBox;
    static constexpr Type dropDown = Type::dropDown;
    static constexpr Type date = Type::date;
    static constexpr Type picture = Type::picture;
    static constexpr Type repeatingSection = Type::repeatingSection;
    static constexpr Type repeatingSectionItem = Type::repeatingSectionItem;

    struct RichText {
        bool operator==(const RichText&) const = default;
    };
    struct Text {
        bool multiLine = false;
        bool operator==(const Text&) const = default;
    };
    // The state and the symbol (character and font) of each state. The two characters are those a
    // new check box shows (the insert command makes one from these); the JSON form requires all five.
    struct CheckBox {
        bool checked = false;
        char32_t checkedChar = 0x2612;
        std::string checkedFont;
        char32_t uncheckedChar = 0x2610;
        std::string uncheckedFont;
        bool operator==(const CheckBox&) const = default;
    };
    // The entries of a combo box or drop-down list and the value last chosen.
    struct Entries {
        std::vector<ListItem> items;
        std::string lastValue;
        bool operator==(const Entries&) const = default;
    };
    struct ComboBox : Entries {};
    struct DropDown : Entries {};
    // The stored date, its display pattern, language, calendar and stored form.
    struct Date {
        std::string fullDate;
        std::string format;
        std::string lid;
        std::string calendar;
        std::string storeAs;
        bool operator==(const Date&) const = default;
    };
    struct Picture {
        bool operator==(const Picture&) const = default;
    };
    // A document-part list rather than one part, its gallery, category and uniqueness.
    struct Gallery {
        bool list = false;
        std::string gallery;
        std::string category;
        bool unique = false;
        bool operator==(const Gallery&) const = default;
    };
    struct RepeatingSection {
        std::string title;
        bool noInsertDelete = false;
        bool operator==(const RepeatingSection&) const = default;
    };
    struct RepeatingSectionItem {
        bool operator==(const RepeatingSectionItem&) const = default;
    };

    // The alternatives in the order of `Type`.
    using Settings = std::variant<RichText, Text, CheckBox, ComboBox, DropDown, Date, Picture, Gallery,
                                  RepeatingSection, RepeatingSectionItem>;
    Settings v;

    ControlKind() = default;
    ControlKind(Type t);  // NOLINT: implicit by design
    template <class K>
    requires(!std::is_same_v<std::remove_cvref_t<K>, Type> && std::is_constructible_v<Settings, K&&>) ControlKind(K&& k)
        : v(std::forward<K>(k)) {}  // NOLINT: implicit by design
    Type type() const { return static_cast<Type>(v.index()); }
    operator Type() const { return type(); }  // NOLINT: implicit by design
    bool operator==(Type t) const { return type() == t; }
    bool operator==(const ControlKind&) const = default;

    // The entries of a combo box or drop-down list, or null for the other kinds.
    Entries* entries();
    const Entries* entries() const;
};

struct ContentControl {
    std::optional<std::int64_t> id;
    std::string tag;
    std::string title;
    ControlLock lock = ControlLock::unlocked;
    std::string placeholder;
    bool showingPlaceholder = false;
    bool temporary = false;
    ControlKind kind = ControlKind::richText;
    std::string placeholderText;
    bool block = false;
    std::string rprXml;
    std::vector<std::string> extra;
    std::string endPrXml;

    ContentControl() = default;
    // A new control of that kind, with the kind's placeholder text.
    explicit ContentControl(ControlKind kind);

    // Whether the contents may be edited ("unlocked" or "sdtLocked").
    bool contents_editable() const { return lock == ControlLock::unlocked || lock == ControlLock::sdtLocked; }

    bool operator==(const ContentControl&) const = default;
};

// Block-level controls: those that open before the element (outermost first) and the number
// that close after it.
struct ControlWrap {
    std::vector<ContentControl> open;
    std::uint32_t close = 0;

    bool is_empty() const { return open.empty() && close == 0; }
    // The closing counts first, then the opening controls in order, up to the first difference.
    bool operator==(const ControlWrap& o) const {
        if (close != o.close || open.size() != o.open.size()) return false;
        return std::equal(open.begin(), open.end(), o.open.begin());
    }
};

}  // namespace quirewell::doc::control

namespace quirewell::doc {
template <>
struct Keywords<control::ControlLock> {
    static constexpr std::array<std::string_view, 4> names{"unlocked", "sdtLocked", "contentLocked",
                                                           "sdtContentLocked"};
};
template <>
struct Keywords<control::ControlKind::Type> {
    static constexpr std::array<std::string_view, 10> names{
        "richText", "text",    "checkBox", "comboBox",         "dropDown",
        "date",     "picture", "gallery",  "repeatingSection", "repeatingSectionItem"};
};
}  // namespace quirewell::doc

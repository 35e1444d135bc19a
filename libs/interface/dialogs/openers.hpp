#pragma once
// The openers of the dialogs that open by kind name through the framework's table: each reads
// what its dialog shows from the application's state and gives the filled dialog, or none when
// it cannot open here. Only the table and the dialogs' own files include this.
#include <optional>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

// The family openers, asked in this order before the other dialogs: each gives its family's
// dialog for the name as the open dialog.
std::optional<Dialog> open_refs_family(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_layout_family(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_review_family(DialogContext& ctx, const OpenContext& c);

// The boxed forms drawn by other modules: Define New List, Track Changes Options, the three
// Customize dialogs (customizeKeyboard, customizeRibbon, customizeQuickAccess), Control Properties.
std::optional<Dialog> open_define_list(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_track_options(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_customize(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_control(DialogContext& ctx, const OpenContext& c);

// Font.
std::optional<Dialog> open_font(DialogContext& ctx, const OpenContext& c);

// Borders and Shading: borders, pageBorders and shading are the same form on its first, second
// or third page.
std::optional<Dialog> open_borders(DialogContext& ctx, const OpenContext& c);

// Find and Replace (find, replace, goto).
std::optional<Dialog> open_find(DialogContext& ctx, const OpenContext& c);

// Link and Bookmark.
std::optional<Dialog> open_link(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_bookmark(DialogContext& ctx, const OpenContext& c);

// Mail merge.
std::optional<Dialog> open_recipient_list(DialogContext& ctx, const OpenContext& c);  // also newRecipientList
std::optional<Dialog> open_merge_field(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_field_code(DialogContext& ctx, const OpenContext& c);  // fieldCode, editFieldCode
std::optional<Dialog> open_find_recipient(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_merge_rule(DialogContext& ctx, const OpenContext& c);   // ruleIf, ruleSkipIf
std::optional<Dialog> open_merge_check(DialogContext& ctx, const OpenContext& c);  // matchFields, checkErrors

// Footnote and Endnote.
std::optional<Dialog> open_note_options(DialogContext& ctx, const OpenContext& c);

// Organizer.
std::optional<Dialog> open_organizer(DialogContext& ctx, const OpenContext& c);

// Page Setup.
std::optional<Dialog> open_page_setup(DialogContext& ctx, const OpenContext& c);

// Paragraph (also asianTypography).
std::optional<Dialog> open_paragraph(DialogContext& ctx, const OpenContext& c);

// Phonetic Guide and Enclose Characters.
std::optional<Dialog> open_phonetic(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_enclose(DialogContext& ctx, const OpenContext& c);

// Search Commands, Icons, Paste Special.
std::optional<Dialog> open_commands(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_icons(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_paste_special(DialogContext& ctx, const OpenContext& c);

// Rename and Encrypt.
std::optional<Dialog> open_rename(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_encrypt(DialogContext& ctx, const OpenContext& c);

// Zoom, Watermark, About (also contributors, models), Word Count.
std::optional<Dialog> open_zoom(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_watermark(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_about(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_count(DialogContext& ctx, const OpenContext& c);

// Styles.
std::optional<Dialog> open_new_style(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_manage_styles(DialogContext& ctx, const OpenContext& c);

// Table styles (newTableStyle, modifyTableStyle).
std::optional<Dialog> open_table_style(DialogContext& ctx, const OpenContext& c);

// Insert Table and Table Properties.
std::optional<Dialog> open_insert_table(DialogContext& ctx, const OpenContext& c);
std::optional<Dialog> open_table_properties(DialogContext& ctx, const OpenContext& c);

// Tabs.
std::optional<Dialog> open_tabs(DialogContext& ctx, const OpenContext& c);

// Templates.
std::optional<Dialog> open_templates(DialogContext& ctx, const OpenContext& c);
}  // namespace quirewell::interface::dialogs

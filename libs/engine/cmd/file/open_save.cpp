// file.new, file.open, file.save, file.saveAs, file.rename and file.encrypt: the session's
// document and its save state (file path, document name, password, unsaved changes) bound to
// the file layer.
#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/numeric.hpp"
#include "base/siphash.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "docjson/docjson.hpp"
#include "docx/forms/flat.hpp"
#include "engine/cmd/file/handlers.hpp"
#include "engine/cmd/file/open_read.hpp"
#include "engine/cmd/insert/base64.hpp"
#include "engine/cmd/insert/headers.hpp"
#include "engine/cmd/target.hpp"
#include "engine/cmd/view/view.hpp"
#include "engine/cmd_error_internal.hpp"
#include "engine/io/file_access.hpp"
#include "engine/io/file_access_internal.hpp"
#include "engine/io/io.hpp"
#include "engine/io/page_image.hpp"
#include "engine/io/save.hpp"
#include "engine/p_internal.hpp"
#include "engine/sample.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "engine/settings/prefs.hpp"
#include "layout/page/records.hpp"

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

namespace quirewell::engine::cmd::file {
namespace fs = std::filesystem;

namespace {

const char* const kTooLong = "encrypted document: passwords are at most 255 characters";

bool valid_document_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.') return false;
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size();) {
        auto d = base::utf8::decode(name, i);
        i += d.len;
        ++count;
        char32_t c = d.cp;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        if (std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos) return false;
    }
    return count <= 200;
}

void with_editing_language(const Session& s, doc::Document& d) {
    if (s.editing_language) d.styles.defaultChr.lang = *s.editing_language;
}

// The extension as the file commands take it: none for a name without a dot or with only a
// leading one.
std::optional<std::string> path_extension(const std::string& path) {
    fs::path name = fs::path(path).filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const std::string& n = name.native();
    std::size_t dot = n.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    std::string ext = n.substr(dot + 1);
    if (!base::utf8::valid(ext)) return std::nullopt;
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

bool adopts_path(const std::optional<std::string>& ext) { return ext && keeps_whole_document(*ext); }

bool force_given(const Json& args) { return args.is_object() && args.contains("force") && args["force"] == Json(true); }

// Both paths name one file that exists (through links too).
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The save target: the given path, or the document's own.
std::optional<std::string> save_target(const Session& s, const Json& args) {
    if (auto given = p::str(args, "path")) return std::string(*given);
    return s.path;
}

std::string loss_refusal(const Session& s) {
    std::string what;
    for (const std::string& line : loss_texts(s.open_losses->losses)) what += (what.empty() ? "" : "; ") + line;
    return "saving over " + base::utf8::sanitize(s.open_losses->path) +
           " would lose for good what could not be read from it (" + what +
           "): pass {\"force\": true} to save anyway, or save under another name";
}

// A hash of the bytes of the file at `path`, when it holds at most `limit` of them and can be read.
std::optional<std::uint64_t> content_hash(const std::string& path, std::uint64_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    base::SipHasher13 hasher;
    char buf[1 << 16];
    std::uint64_t total = 0;
    while (in) {
        in.read(buf, sizeof buf);
        const auto got = static_cast<std::size_t>(in.gcount());
        total += got;
        if (total > limit) return std::nullopt;
        hasher.write(buf, got);
    }
    if (in.bad()) return std::nullopt;
    return hasher.finish();
}

constexpr std::uint64_t kHashedFileLimit = 64ull << 20;

// The file at `path` as it stands now, with the hash of its bytes when `hashed` and it is small
// enough; none when it cannot be looked at.
std::optional<Session::DiskStamp> disk_stamp_of(const std::string& path, bool hashed = true) {
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    Session::DiskStamp stamp{path,
                             static_cast<std::uint64_t>(st.st_dev),
                             static_cast<std::uint64_t>(st.st_ino),
                             static_cast<std::uint64_t>(st.st_size),
                             std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
                             std::nullopt};
    if (hashed && S_ISREG(st.st_mode) && stamp.size <= kHashedFileLimit)
        stamp.content = content_hash(path, kHashedFileLimit);
    return stamp;
}

// Both paths name one place, whether or not one file stands there now (a save by another
// program through a new file and a rename leaves another file under the same name).
bool same_place(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

std::string changed_refusal(const std::string& path) {
    return base::utf8::sanitize(path) +
           " has changed on disk since it was opened or last saved here (another window or program wrote it): "
           "saving over it would lose those changes; save under another name, or pass {\"force\": true} to "
           "replace it";
}

SaveOptions save_options(const Session& s, const Json& args) {
    SaveOptions o;
    o.markup = p::bool_(args, "markup").value_or(s.prefs.printMarkup);
    o.comments = o.markup && s.prefs.markup.comments;
    return o;
}

}  // namespace

// A save to another format (RTF and OpenDocument keep the main story, its headers and notes,
// not its comments, text boxes or everything of its formatting) is an export: the document
// keeps its own file and stays unsaved. Taken for the document's file, an RTF save would mark
// the document saved, and closing it would lose its comments and text boxes without a question.
bool keeps_whole_document(std::string_view ext) {
    static constexpr std::string_view kinds[] = {"docx", "docm", "dotx", "dotm", "json", "xml"};
    return std::find(std::begin(kinds), std::end(kinds), ext) != std::end(kinds);
}

std::string cut_table_text(const doc::CutTable& cut) {
    std::string name = cut.ordinal ? "table " + std::to_string(cut.ordinal) : std::string("a table");
    if (!cut.text.empty()) name += " (\u201c" + cut.text + "\u201d)";
    return name + " had " + std::to_string(cut.columns) + " columns; only the first 63 were read";
}

std::string left_out_text(doc::LeftOut kind, std::size_t count) {
    const bool one = count == 1;
    const std::string n = std::to_string(count);
    switch (kind) {
    case doc::LeftOut::textBox:
        return "the text of " + n + (one ? " text box was" : " text boxes were") + " not read";
    case doc::LeftOut::floatingPicture:
        return n + (one ? " picture placed apart from the text is" : " pictures placed apart from the text are") +
               " in line with it: " + (one ? "its" : "their") + " position and wrapping were not read";
    case doc::LeftOut::picture:
        return n + (one ? " picture" : " pictures") + " could not be read";
    case doc::LeftOut::entity:
        return "the text of " + n + (one ? " entity reference was" : " entity references were") +
               " left out (the file's own declarations are not read)";
    case doc::LeftOut::damagedText:
        return "the file is damaged: what follows the damage was not read";
    case doc::LeftOut::body:
        return n + (one ? " further document body was" : " further document bodies were") +
               " not read (a document has one; the first was read)";
    case doc::LeftOut::paragraphShading:
        return "the shading of " + n + (one ? " paragraph was" : " paragraphs were") + " not read";
    default:
        return n + " " + std::string(doc::keyword(kind)) + (one ? " was" : "s were") + " not read";
    }
}

std::vector<std::string> loss_texts(const doc::Losses& losses) {
    std::vector<std::string> out;
    for (const auto& cut : losses.tables) out.push_back(cut_table_text(cut));
    for (std::size_t k = 0; k < losses.left_out.size(); ++k)
        if (losses.left_out[k]) out.push_back(left_out_text(static_cast<doc::LeftOut>(k), losses.left_out[k]));
    return out;
}

bool save_loses(const Session& s, const Json& args) {
    if (!s.open_losses) return false;
    auto target = save_target(s, args);
    return target && same_file(*target, s.open_losses->path);
}

bool save_over_changed_file(const Session& s, const Json& args) {
    if (!s.disk_stamp) return false;
    auto target = save_target(s, args);
    if (!target || !same_place(*target, s.disk_stamp->path)) return false;
    const auto now = disk_stamp_of(*target, false);
    // A file that is gone holds nothing a save could lose.
    if (!now) return false;
    const Session::DiskStamp& was = *s.disk_stamp;
    if (now->device != was.device || now->inode != was.inode || now->size != was.size) return true;
    if (now->modified_ns == was.modified_ns) return false;
    // Only its time moved (touched, or copied over with the same bytes): it changed only when
    // its bytes did.
    return !was.content || content_hash(*target, kHashedFileLimit) != was.content;
}

doc::Document normal_document(const Session& s) {
    doc::Document d = s.blank_document();
    with_editing_language(s, d);
    return d;
}

CmdResult new_(Session& s, const Json& args) {
    auto name = p::str(args, "template");
    doc::Document d;
    if (name == std::optional<std::string_view>("sample"))
        d = sample::sample_document();
    else if (name == std::optional<std::string_view>("letter"))
        d = sample::letter();
    else if (name == std::optional<std::string_view>("resume"))
        d = sample::resume();
    else if (name == std::optional<std::string_view>("report"))
        d = sample::report();
    else
        d = normal_document(s);
    s.set_document(std::move(d));
    s.path.reset();
    return sel_result(s);
}

std::optional<OpenInputs> open_inputs(const Session& s, const Json& args) {
    if (!p::str(args, "path")) return std::nullopt;
    OpenInputs in{args, s.region(), normal_document(s), s.prefs.countNotes, std::nullopt, {}, s.view.numeral};
    if (s.services.layout.lay_out_first) {
        in.layout = s.services.layout;
        in.layout_options = s.layout_options();
    }
    return in;
}

std::shared_ptr<OpenRead> read_for_open(OpenInputs in) {
    auto read = std::make_shared<OpenRead>(OpenRead{std::move(in.args), std::unexpected(CmdError::plain(""))});
    const Json& args = read->args;
    const std::string path(*p::str(args, "path"));
    auto password = p::str(args, "password");
    io::Result opened = io::Opened{std::move(in.blank), false, {}};
    std::optional<Session::DiskStamp> stamp;
    if (auto data = p::str(args, "data")) {
        const auto bytes = insert::base64_decode(*data);
        if (!bytes) {
            read->result = std::unexpected(CmdError::bad_params("bad base64"));
            return read;
        }
        const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (!view.empty()) opened = io::open_bytes_in(path, view, password, in.region);
    } else {
        // Taken before the file is read: a change while it is read shows as a change afterwards.
        stamp = disk_stamp_of(path);
        if (!io::is_empty_file(path)) opened = io::open_path_in(path, password, in.region);
    }
    if (!opened) {
        read->result = std::unexpected(std::move(opened.error()));
        return read;
    }
    // What the session does to a document it takes in, done here rather than on the window's thread.
    docjson::keep_floats_finite(opened->document);
    opened->document.ensure_nonempty();
    const auto counting = std::chrono::steady_clock::now();
    // The body first, then the notes and text boxes it reaches: the total and the body's own
    // count in one walk, neither of them left for the window's thread.
    const doc::Document& d = opened->document;
    const uint64_t body_words = d.story_zuva_count(doc::StoryRef::Body());
    uint64_t words = body_words;
    if (in.count_notes)
        for (const doc::StoryRef& story : d.counted_stories())
            if (!(story == doc::StoryRef::Body())) words = base::sat_add(words, d.story_zuva_count(story));
    const auto counted = std::chrono::steady_clock::now() - counting;
    const uint64_t paragraphs = opened->document.paragraph_count();
    std::shared_ptr<FirstPages> first;
    if (in.layout) first = first_pages_of(opened->document, *in.layout, in.layout_options, in.numeral);
    // What the first edit checks against the limits (a walk of every block), counted here rather
    // than in the window's frame of that edit.
    doc::budget::EditCounts edit_counts;
    edit_counts.count(d);
    read->result =
        ReadFile{std::move(*opened), std::move(stamp),      paragraphs, words, in.count_notes, body_words, counted,
                 std::move(first),   std::move(edit_counts)};
    return read;
}

CmdResult open(Session& s, const Json& args) {
    auto given = p::str(args, "path");
    if (!given) {
        s.ui_requests.push_back(Json{{"open", "openFile"}});
        return sel_result(s);
    }
    const std::string path(*given);
    // The document read beside the window for these arguments, or read now.
    std::shared_ptr<OpenRead> read = std::exchange(s.read_open, nullptr);
    if (!read || read->args != args) read = read_for_open(*open_inputs(s, args));
    wipe_passwords(read->args);
    if (!read->result) return std::unexpected(std::move(read->result.error()));
    ReadFile& r = *read->result;
    io::Opened& opened = r.opened;
    auto ext = path_extension(path);
    if (s.editing_language && ext && (*ext == "md" || *ext == "markdown" || *ext == "txt" || *ext == "text")) {
        opened.document.styles.defaultChr.lang = *s.editing_language;
        r.first_pages.reset();  // laid out in the file's own language
    }
    // The editing language is no number and empties nothing: the document stays as the read prepared it.
    s.set_document(std::move(opened.document), true);
    s.edit_counts = std::move(r.edit_counts);
    if (const auto& zoom = s.doc.settings.zoom) view::restore_zoom(s, zoom->percent, zoom->fit);
    if (r.first_pages) {
        r.first_pages->document = s.document_generation;
        s.first_pages = std::move(r.first_pages);
    }
    s.path = path;
    s.disk_stamp = std::move(r.stamp);
    if (auto password = p::str(args, "password"); opened.encrypted && password) s.password = Password(*password);
    if (r.count_notes != s.prefs.countNotes) {
        const auto counting = std::chrono::steady_clock::now();
        r.words =
            s.prefs.countNotes ? s.doc.zuva_count_including_notes() : s.doc.story_zuva_count(doc::StoryRef::Body());
        r.counting = std::chrono::steady_clock::now() - counting;
    }
    s.word_total = Session::WordTotal{s.edit_generation, s.prefs.countNotes, r.words, r.counting};
    // The reply counts the body's words; the status line's total counts the notes too when asked.
    Json out{{"encrypted", opened.encrypted}, {"paragraphs", r.paragraphs}, {"path", path}, {"words", r.body_words}};
    // What the reading left out guards the file against a save over it. Bytes given with the
    // request stand for no file on disk: nothing there to lose.
    if (!opened.losses.empty() && !p::str(args, "data"))
        s.open_losses = Session::OpenLosses{path, std::move(opened.losses)};
    return out;
}

CmdResult save(Session& s, const Json& args) {
    std::optional<std::string> target = save_target(s, args);
    if (!target) {
        s.ui_requests.push_back(Json{{"open", "saveAs"}});
        return Json{{"saved", false}};
    }
    const std::string& T = *target;
    // A password given with the save is the document's from here on, whatever the later steps
    // do: this save and the later ones encrypt with it.
    if (args.is_object() && args.contains("password") && !args["password"].is_null()) {
        const Json& given = args["password"];
        if (!given.is_string() || given.get_ref<const std::string&>().empty())
            return std::unexpected(
                CmdError::bad_params("`password` must be a non-empty string (file.encrypt removes a password)"));
        const std::string& text = given.get_ref<const std::string&>();
        if (!io::can_encrypt(T))
            return std::unexpected(
                CmdError::bad_params("only Dore documents (.docx, .docm, .dotx, .dotm) can be saved with a password"));
        if (base::utf8::count_chars(text) > Password::kMaxChars) return std::unexpected(CmdError::bad_params(kTooLong));
        QW_TRY(s.clear_recovery_before_password());
        s.password = Password(text);
    }
    // Unasked, writing over the file the document came from would lose for good what its reading
    // left out and the user never saw (the text of a text box of an RTF file, a comment of a .doc).
    const bool over_losses = save_loses(s, args);
    if (over_losses && !force_given(args)) return fail(loss_refusal(s));
    // Another window or program wrote the file since this document last read or wrote it: saved
    // over unasked, its changes would be lost while its own save had answered "saved".
    if (!force_given(args) && save_over_changed_file(s, args)) return fail(changed_refusal(T));
    const auto ext = path_extension(T);
    SaveOptions options = save_options(s, args);
    const Json* format = args.is_object() && args.contains("format") ? &args["format"] : nullptr;
    if (format && !format->is_null()) {
        const char* bad = "`format` is \"wordml2003\" or \"flatopc\", and only for an .xml file";
        if (!format->is_string() || ext != std::optional<std::string>("xml"))
            return std::unexpected(CmdError::bad_params(bad));
        const std::string& f = format->get_ref<const std::string&>();
        if (f != "wordml2003" && f != "flatopc") return std::unexpected(CmdError::bad_params(bad));
        options.wordml2003 = f == "wordml2003";
    } else if (ext == std::optional<std::string>("xml")) {
        auto head = io::read_file_head(T, 65536);
        options.wordml2003 = head && docx::flat::sniff_xml(*head) == docx::flat::XmlKind::Zuva2003;
    }
    s.stamp_save();
    std::optional<std::string_view> password;
    if (s.password) password = s.password->view();
    // Headers and footers made while editing and still empty stay out of the file.
    const std::optional<doc::Document> copy = insert::saved_copy(s);
    const doc::Document& saved = copy ? *copy : s.doc;
    QW_TRY(file_access::checked(T, true));
    const std::string bytes = QW_TRY(io::save_bytes_with(file_access::path_text(T), saved, password, options));
    // Another window or program saving this file at the same moment waits here until this save
    // has renamed its file and looked at it again (below), or this one waits for it and then sees
    // that the file changed. Unlocked, both saves would answer "saved" while the later one's
    // rename threw the other's changes away.
    const io::SaveLock lock = QW_TRY(io::lock_for_save(T));
    if (!force_given(args) && save_over_changed_file(s, args)) return fail(changed_refusal(T));
    QW_TRY(io::write_file(T, bytes));
    // The file now holds what the document holds: nothing more is there to lose.
    if (over_losses) s.open_losses.reset();
    bool encrypted = s.password.has_value() && io::can_encrypt(T);
    if (adopts_path(ext)) {
        s.path = T;
        s.dirty = false;
    }
    // The document's own file is now as this save left it.
    if (s.path && same_place(*s.path, T)) s.disk_stamp = disk_stamp_of(T);
    return Json{{"encrypted", encrypted}, {"path", base::utf8::sanitize(T)}, {"saved", true}};
}

CmdResult save_as(Session& s, const Json& args) {
    if (p::str(args, "path")) return save(s, args);
    s.ui_requests.push_back(Json{{"open", "saveAs"}});
    return Json{{"saved", false}};
}

CmdResult rename(Session& s, const Json& args) {
    auto given = QW_TRY(p::req_str(args, "name"));
    const std::string name(base::trim_white_space(given));
    if (!valid_document_name(name))
        return std::unexpected(
            CmdError::bad_params("Enter a valid document name (up to 200 characters, without path separators)."));
    if (!s.path) {
        s.display_name = name;
        return Json{{"name", name}, {"path", nullptr}};
    }
    fs::path from(*s.path);
    std::string next = name;
    std::string file = from.filename().native();
    if (std::size_t dot = file.rfind('.'); dot != std::string::npos && dot != 0) next += file.substr(dot);
    fs::path to = from.parent_path() / next;
    // The reply's path is the file's path as text; a path that is no UTF-8 has none, and is
    // refused before the file is renamed, so that a renamed file is never answered with a failure.
    if (!base::utf8::valid(to.native()))
        return std::unexpected(CmdError::plain("path contains invalid UTF-8 characters"));
    if (to != from) {
        QW_TRY(io::rename_file(from, to));
        // The file whose tables were cut goes by its new name now.
        if (s.open_losses && s.open_losses->path == *s.path) s.open_losses->path = to.string();
        if (s.disk_stamp && s.disk_stamp->path == *s.path) s.disk_stamp->path = to.string();
        s.path = to.string();
    }
    return Json{{"name", name}, {"path", *s.path}};
}

CmdResult encrypt(Session& s, const Json& args) {
    if (!args.is_object() || !args.contains("password") ||
        !(args["password"].is_null() || args["password"].is_string()))
        return std::unexpected(CmdError::bad_params("`password` must be a string, or null to remove the password"));
    const Json& given = args["password"];
    if (given.is_null() || given.get_ref<const std::string&>().empty()) {
        if (s.password) {
            s.password.reset();
            s.dirty = true;
        }
    } else {
        const std::string& text = given.get_ref<const std::string&>();
        if (base::utf8::count_chars(text) > Password::kMaxChars) return std::unexpected(CmdError::bad_params(kTooLong));
        if (!(s.password && s.password->view() == text)) {
            QW_TRY(s.clear_recovery_before_password());
            s.password = Password(text);
            s.dirty = true;
        }
    }
    return Json{{"encrypted", s.password.has_value()}};
}

CmdResult export_pdf(Session& s, const Json& args) {
    auto given = QW_TRY(p::req_str(args, "path"));
    std::string path(given);
    if (!(path.size() >= 4 && base::ascii_lower(path).ends_with(".pdf"))) path += ".pdf";
    SaveOptions options = save_options(s, args);
    options.wordml2003 = p::str(args, "format") == std::optional<std::string_view>("wordml2003");
    // The layout the Print page or the window already holds serves when it prints as a fresh one
    // would: a long document is then not held laid out twice while it is written.
    options.laid = io::export_layout_at_hand(s, options);
    QW_TRY(io::save_path_with(path, s.doc, std::nullopt, options));
    return Json{{"markup", options.markup}, {"path", path}};
}

CmdResult export_png(Session& s, const Json& args) {
    auto given = QW_TRY(p::req_str(args, "path"));
    const std::string path(given);
    uint64_t page = 1;
    if (args.is_object() && args.contains("page") && args["page"].is_number()) {
        double v = args["page"].get<double>();
        if (std::isfinite(v) && v >= 0)
            page = v >= 18446744073709551615.0 ? UINT64_MAX : std::max<uint64_t>(1, static_cast<uint64_t>(v));
    }
    float scale = 2.0f;
    if (auto v = p::f32(args, "scale"); v && std::isfinite(*v)) scale = std::clamp(*v, 0.1f, 8.0f);
    const ExportOptions options = export_options(s, args);
    // The markup choice sets only the comment balloons beside the page: the page itself shows
    // its tracked changes either way, in the default markup colours.
    layout::DocLayout laid = io::export_layout(s.doc, options.comments, true);
    if (page > laid.pages.size()) return std::unexpected(CmdError::bad_params("no page " + std::to_string(page)));
    io::PageImage image = io::page_image(s.doc, laid.pages[page - 1], scale, false, true);
    QW_TRY(io::write_file(path, image.png));
    return Json{{"bytes", image.png.size()}, {"height", image.height}, {"path", path}, {"width", image.width}};
}

}  // namespace quirewell::engine::cmd::file

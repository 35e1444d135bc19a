#include "layout/page/sections.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <set>

#include "base/siphash.hpp"
#include "layout/fields_internal.hpp"
#include "layout/outline/outline.hpp"
#include "layout/outline/outline_internal.hpp"
#include "layout/page/borders.hpp"
#include "layout/page/floats.hpp"
#include "layout/page/header_memo.hpp"
#include "layout/page/pass_internal.hpp"
#include "layout/page/reuse.hpp"
#include "layout/vertical/vertical.hpp"

namespace quirewell::layout {
namespace {

using doc::props::TextDirection;
using doc::section::NotePos;
using doc::section::NoteRestart;
using doc::section::SectionStart;

}  // namespace

BodyOutline BodyOutline::of(const doc::Document& d, const BodyOutline* before) {
    BodyOutline out;
    out.body = d.body;
    const std::size_t n = d.body.size();
    doc::BoxBudget budget;
    // Text boxes shown by deleted objects: what they hold is deleted with them.
    std::set<std::uint32_t> deleted_boxes;
    const doc::para::Paragraph* last_para = nullptr;
    std::vector<bool> deleted;
    auto walk = [&](std::size_t i) {
        const doc::Block& block = *d.body[i];
        bool boxed = false;
        d.walk_objects(block, budget, [&](const doc::para::Paragraph& p, std::size_t j) {
            const auto& o = p.objects[j];
            if (&p != last_para) {
                deleted = left_out_objects(d, p, nullptr, true, true);
                last_para = &p;
            }
            const bool gone = (j < deleted.size() && deleted[j]) ||
                              std::any_of(budget.open.begin(), budget.open.end(),
                                          [&](std::uint32_t id) { return deleted_boxes.contains(id); });
            if (const auto* nr = o.as<doc::para::obj::NoteRef>()) {
                out.notes.push_back({i, nr->id, nr->kind == doc::para::NoteKind::endnote, gone});
            } else if (!o.text_boxes().empty()) {
                boxed = true;
                if (gone)
                    for (std::uint32_t id : o.text_boxes()) deleted_boxes.insert(id);
            }
            return true;
        });
        if (boxed) out.boxed.push_back(i);
        if (const auto* p = block.para(); p && p->section) out.sections.emplace_back(i, p->section.get());
    };
    // Blocks before `first` and from `tail` on are the very objects of the earlier outline.
    BodyDiff diff{0, n, 0};
    if (before) diff = diff_body(before->body, d.body);
    const std::size_t old_sections = before ? before->sections.size() - 1 : 0;  // the last is the document's
    std::size_t si = 0, ni = 0, bi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!before || (i >= diff.first && i < diff.tail)) {
            walk(i);
            continue;
        }
        const std::size_t old = i < diff.first ? i : std::size_t(std::ptrdiff_t(i) - diff.delta);
        while (si < old_sections && before->sections[si].first < old) ++si;
        while (ni < before->notes.size() && before->notes[ni].block < old) ++ni;
        while (bi < before->boxed.size() && before->boxed[bi] < old) ++bi;
        if (bi < before->boxed.size() && before->boxed[bi] == old) {
            walk(i);
            continue;
        }
        for (; ni < before->notes.size() && before->notes[ni].block == old; ++ni) {
            out.notes.push_back(before->notes[ni]);
            out.notes.back().block = i;
        }
        if (si < old_sections && before->sections[si].first == old)
            out.sections.emplace_back(i, before->sections[si].second);
    }
    out.sections.emplace_back(n == 0 ? 0 : n - 1, &d.lastSection);
    return out;
}

std::map<std::uint32_t, NoteNum> note_info(Ctx& ctx, const BodyOutline& body,
                                           const std::map<std::uint32_t, std::size_t>& note_pages) {
    const SectionList& sections = body.sections;
    std::map<std::uint32_t, NoteNum> out;
    struct State {
        bool any = false;
        std::size_t section = 0;
        std::uint32_t number = 0;
        std::optional<std::size_t> page;
        std::uint32_t ordinal = 0;
    } st[2];
    std::vector<std::array<doc::NoteOptions, 2>> opts;
    for (const auto& [last, s] : sections)
        opts.push_back({ctx.doc.note_options(*s, false), ctx.doc.note_options(*s, true)});
    std::size_t cur = 0;
    for (const BodyNote& nr : body.notes) {
        // A reference deleted with tracked changes gets no number while deletions are hidden.
        if (nr.deleted && ctx.deleted_hidden) continue;
        const std::size_t b = nr.block;
        while (cur + 1 < sections.size() && sections[cur].first < b) ++cur;
        if (cur >= sections.size()) continue;
        int kind = nr.endnote ? 1 : 0;
        std::optional<std::size_t> page;
        if (kind == 0)
            if (auto it = note_pages.find(nr.id); it != note_pages.end()) page = it->second;
        const auto& O = opts[cur][kind];
        State& S = st[kind];
        auto inc = [](std::uint32_t v) { return v == 0xFFFFFFFFu ? v : v + 1; };
        std::uint32_t n;
        if (!S.any)
            n = O.start;
        else if (O.restart == NoteRestart::continuous)
            n = inc(S.number);
        else if (O.restart == NoteRestart::eachSect)
            n = S.section != cur ? O.start : inc(S.number);
        else
            n = page && (!S.page || *S.page != *page) ? O.start : inc(S.number);
        S = {true, cur, n, page, inc(S.ordinal)};
        out[nr.id] = NoteNum{cur, n, S.ordinal, O.format};
    }
    return out;
}

float body_top_for(Ctx& ctx, const SectionProps& s, std::optional<std::uint32_t> header) {
    if (!header) return s.marginTop;
    auto it = ctx.doc.parts.find(*header);
    if (it == ctx.doc.parts.end()) return s.marginTop;
    bool saved = std::exchange(ctx.body_text, false);
    // The list counters are put back: a numbered list in a header measured here would otherwise
    // shift the numbers of the body's lists.
    auto counters = ctx.counters;
    // Laid out as on the page, so that objects anchored to the page wrap the header's text as
    // they will there.
    const PageFrame frame{&s, s.marginLeft + s.gutter, s.header, 1, ctx.mirror};
    Boxed box = layout_box(ctx, doc::StoryRef::Part(*header), it->second.blocks, {}, text_width(s), 0, nullptr, &frame);
    ctx.counters = std::move(counters);
    ctx.body_text = saved;
    float v = s.header + box.height;
    return std::isnan(v) ? s.marginTop : std::max(s.marginTop, v);
}

float foot_top_for(Ctx& ctx, const SectionProps& s, std::optional<std::uint32_t> footer) {
    if (!footer) return kMaxF;
    auto it = ctx.doc.parts.find(*footer);
    if (it == ctx.doc.parts.end()) return kMaxF;
    bool saved = std::exchange(ctx.body_text, false);
    auto counters = ctx.counters;
    Boxed box = layout_box(ctx, doc::StoryRef::Part(*footer), it->second.blocks, {}, text_width(s), 0);
    ctx.counters = std::move(counters);
    ctx.body_text = saved;
    return s.pageH - s.footer - box.height;
}

SectionWalk::~SectionWalk() = default;

std::vector<Checkpoint>& SectionWalk::checkpoints() { return *checkpoints_; }

SectionWalk::SectionWalk(Ctx& ctx, const SectionList& sections)
    : ctx_(ctx),
      sections_(sections),
      b_(sections.front().second, continuous_view(ctx.opt)),
      checkpoints_(std::make_unique<std::vector<Checkpoint>>()) {
    const auto& o = ctx.opt;
    if (screen_view(o)) {
        screen_ = *sections.front().second;
        auto clamp_view = [](float v, float dflt) { return std::isfinite(v) ? std::clamp(v, 144.0f, 20000.0f) : dflt; };
        screen_.pageW = clamp_view(o.width, 300);
        if (o.mode == ViewMode::read) {
            screen_.pageH = clamp_view(o.height, 500);
            screen_.marginBottom = 18;
            screen_.pageBorders.reset();
            screen_.lineNumbers.reset();
        }
        screen_.marginTop = screen_.marginLeft = screen_.marginRight = 18;
        screen_.gutter = 0;
        screen_.columns = doc::section::Columns{};
        screen_.valign = doc::section::PageVAlign::top;
        b_.sect = &screen_;
    }
    unturned_.resize(sections.size());
    if (o.mode == ViewMode::print || o.mode == ViewMode::read)
        for (std::size_t i = 0; i < sections.size(); ++i) {
            SectionProps upright = screen_view(o) ? screen_ : *sections[i].second;
            upright.textDirection = sections[i].second->textDirection;
            if (upright.textDirection == TextDirection::horizontal) continue;
            float top = body_top(i, upright, effective(i, false).default_);
            unturned_[i] = vertical::unturned_sect(upright, top);
        }
    // The sections of the notes matter only where a section places its endnotes at its end:
    // without one, every note is taken as of the first section, so that an edit that moves a
    // section break leaves the notes still to place as they were.
    const bool at_section_ends = std::any_of(sections.begin(), sections.end(), [&](const auto& sec) {
        return ctx.doc.note_options(*sec.second, true).pos == NotePos::sectEnd;
    });
    EndnotesLeft::List endnotes;
    for (const auto& [id, n] : *ctx.fields.notes) {
        auto part = ctx.doc.parts.find(id);
        if (part != ctx.doc.parts.end() && part->second.kind == doc::PartKind::endnote)
            endnotes.emplace_back(id, at_section_ends ? n.section_index : 0);
    }
    std::stable_sort(endnotes.begin(), endnotes.end(), [&](const auto& a, const auto& b) {
        const auto& na = ctx.fields.notes->at(a.first);
        const auto& nb = ctx.fields.notes->at(b.first);
        return std::tie(na.ordinal, a.first, a.second) < std::tie(nb.ordinal, b.first, b.second);
    });
    if (!endnotes.empty()) endnotes_.list = std::make_shared<const EndnotesLeft::List>(std::move(endnotes));
}

const SectionProps& SectionWalk::geometry(std::size_t s) const {
    if (s < unturned_.size() && unturned_[s]) return *unturned_[s];
    if (screen_view(ctx_.opt)) return screen_;
    return *sections_[s].second;
}

SectionWalk::HeaderSet SectionWalk::effective(std::size_t s, bool footers) const {
    HeaderSet out;
    for (std::size_t i = s + 1; i-- > 0;) {
        const auto& set = footers ? sections_[i].second->footers : sections_[i].second->headers;
        if (!out.default_) out.default_ = set.default_;
        if (!out.first) out.first = set.first;
        if (!out.even) out.even = set.even;
        if (out.default_ && out.first && out.even) break;
    }
    return out;
}

std::optional<float> SectionWalk::inherited_width(std::size_t s, std::uint32_t id, bool footers) const {
    if (screen_view(ctx_.opt) || s >= sections_.size()) return std::nullopt;
    auto names = [&](std::size_t i) {
        const auto& set = footers ? sections_[i].second->footers : sections_[i].second->headers;
        return set.default_ == id || set.first == id || set.even == id;
    };
    if (names(s)) return std::nullopt;
    for (std::size_t i = s; i-- > 0;)
        if (names(i)) {
            float w = text_width(*sections_[i].second);
            if (std::fabs(w - text_width(*sections_[s].second)) > 0.01f) return w;
            return std::nullopt;
        }
    return std::nullopt;
}

// Headers and footers are measured for the body's limits and later drawn on their pages with the
// same inputs: the section's document grid and the width they inherit. (With the grid of whichever
// section the walk stands in, a header would be measured and drawn on another section's grid.)
float SectionWalk::body_top(std::size_t s, const SectionProps& geometry, std::optional<std::uint32_t> header) {
    auto saved = std::exchange(ctx_.inherited_width, header ? inherited_width(s, *header, false) : std::nullopt);
    auto grid = std::exchange(ctx_.grid, para::Grid::of(ctx_.doc, geometry));
    float v = body_top_for(ctx_, geometry, header);
    ctx_.grid = grid;
    ctx_.inherited_width = saved;
    return v;
}

float SectionWalk::foot_top(std::size_t s, const SectionProps& geometry, std::optional<std::uint32_t> footer) {
    auto saved = std::exchange(ctx_.inherited_width, footer ? inherited_width(s, *footer, true) : std::nullopt);
    auto grid = std::exchange(ctx_.grid, para::Grid::of(ctx_.doc, geometry));
    float v = foot_top_for(ctx_, geometry, footer);
    ctx_.grid = grid;
    ctx_.inherited_width = saved;
    return v;
}

void SectionWalk::note_separators(const SectionProps& s) {
    const auto& seps = ctx_.doc.footnoteSeparators;
    if (continuous_view(ctx_.opt) || seps.is_empty()) return;
    auto lay = [&](const std::optional<doc::Blocks>& blocks) -> std::optional<Boxed> {
        if (!blocks) return std::nullopt;
        return sep_box(ctx_, *blocks, text_width(s));
    };
    b_.seps = std::make_shared<const NoteSeps>(
        NoteSeps{lay(seps.separator), lay(seps.continuationSeparator), lay(seps.continuationNotice)});
}

void SectionWalk::place_endnotes(const std::vector<std::uint32_t>& ids, std::size_t index, float top) {
    if (ids.empty() || b_.continuous) return;
    float x0 = b_.column_x();
    const auto& sep = ctx_.doc.endnoteSeparators.separator;
    if (!sep) {
        b_.y += 12;
        if (!b_.pages.empty()) b_.page().items.push_back(placed::Rule{x0, b_.y, x0 + 144, b_.y, hairline()});
        b_.y += 8;
    } else {
        Boxed box = sep_box(ctx_, *sep, b_.column_width());
        for (auto& it : box.items) {
            it.translate(x0, b_.y);
            if (!b_.pages.empty()) b_.page().items.push_back(std::move(it));
        }
        b_.y += box.height;
    }
    if (ctx_.doc.parts.empty()) return;
    std::size_t steps = 0;
    auto put = [&](const NoteBox& n) {
        float x = b_.column_x();
        for (auto it : n.items) {
            it.translate(x, b_.y);
            if (!b_.pages.empty()) b_.page().items.push_back(std::move(it));
        }
        b_.y += n.height;
    };
    for (std::uint32_t id : ids) {
        auto part = ctx_.doc.parts.find(id);
        if (part == ctx_.doc.parts.end()) continue;
        Boxed box = layout_box(ctx_, doc::StoryRef::Part(id), part->second.blocks, {}, b_.column_width(), 0);
        NoteBox n{std::move(box.items), id, box.height, 0};
        while (true) {
            float space = b_.content_limit - b_.y + 0.01f;
            // Every try counts a step, the one that places the note whole too.
            const bool whole = n.height <= space || steps >= 10000;
            ++steps;
            if (whole) {
                put(n);
                break;
            }
            auto cuts = n.cuts();
            std::optional<float> cut;
            for (float c : cuts)
                if (c <= space) cut = c;
            if (!cut && b_.at_column_top() && !cuts.empty()) cut = cuts.front();
            // A new page begins at the section's later-page top: at the column top, the rest of a
            // note would begin part-way down the next page where a continuous section began on this.
            if (cut) {
                auto [head, tail] = n.split(*cut);
                put(head);
                b_.next_column(top, index);
                n = std::move(tail);
            } else if (!b_.at_column_top()) {
                b_.next_column(top, index);
            } else {
                put(n);
                break;
            }
        }
    }
}

Snap Snap::take(PageBuilder& builder, const Ctx& context) {
    return Snap{builder.without_pages(),
                builder.pages.size(),
                builder.pages.empty() ? 0 : builder.pages.back().items.size(),
                builder.appended.empty() ? 0 : builder.appended.back(),
                context.counters,
                context.boxes,
                context.eq,
                context.fields.page};
}

bool SectionWalk::balance_columns(const Snap& snap, std::size_t from, std::size_t end, std::size_t page, float S,
                                  float top, float h) {
    auto pages = std::move(b_.pages);
    auto appended = std::move(b_.appended);
    pages.resize(std::min(pages.size(), snap.pages));
    appended.resize(std::min(appended.size(), snap.pages));
    if (!pages.empty() && !appended.empty()) {
        // Items put in front since the snapshot are the first ones of the list.
        auto& items = pages.back().items;
        std::size_t added =
            std::min(appended.back() > snap.appended ? appended.back() - snap.appended : 0, items.size());
        if (added > 0) items.erase(items.begin(), items.begin() + std::ptrdiff_t(added));
        appended.back() = snap.appended;
    }
    if (!pages.empty() && pages.back().items.size() > snap.items) pages.back().items.resize(snap.items);
    b_ = snap.state;
    b_.pages = std::move(pages);
    b_.appended = std::move(appended);
    ctx_.counters = snap.counters;
    ctx_.boxes = snap.boxes;
    ctx_.eq = snap.eq;
    ctx_.fields.page = snap.field_page;
    b_.cap = std::pair(page, h);
    b_.content_limit = b_.body_bottom - b_.note_area();
    if (b_.pages.size() == page + 1 && !std::isnan(h)) b_.content_limit = std::min(b_.content_limit, b_.col_top + h);
    const auto& body = ctx_.doc.body;
    for (std::size_t k = from; k < end && k < body.size(); ++k) {
        if (const auto* t = body[k]->table())
            place_table(ctx_, b_, *t, k, top);
        else if (const auto* p = body[k]->para())
            place_para(ctx_, b_, *p, k, top);
        if (b_.pages.size() > page + 1) break;
    }
    b_.cap.reset();
    b_.content_limit = b_.body_bottom - b_.note_area();
    return b_.pages.size() == page + 1 && b_.lowest <= S + h + 0.5f;
}

void SectionWalk::balance(const Snap& snap, std::size_t from, std::size_t end, float top) {
    if (b_.pages.empty()) return;
    std::size_t last = b_.pages.size() - 1;
    if (b_.forced_column_page == last) return;
    if (snap.pages == 0 || last + 1 - snap.pages > 16) return;
    drop_checkpoints(snap.pages);
    float S = b_.col_top;
    float notes = b_.page_notes.empty() ? 0.0f : b_.note_area();
    float avail_bottom = b_.body_bottom - notes;
    float content = std::isnan(avail_bottom) ? b_.lowest : std::min(b_.lowest, avail_bottom);
    float avail = avail_bottom - S, used = content - S;
    float columns = float(std::max<std::size_t>(b_.columns.size(), 1));
    if (!(used > 1) || !(avail > 1) || columns < 2) return;
    float lo = std::max(used / columns - 1, 0.0f), hi;
    std::optional<std::pair<float, bool>> last_trial;
    auto run = [&](float h) {
        const std::uint64_t made = ctx_.cache.misses;
        bool ok = balance_columns(snap, from, end, last, S, top, h);
        balancing_share_ += ctx_.cache.misses - made;
        last_trial = std::pair(h, ok);
        return ok;
    };
    if (avail - 0.5f > used)
        hi = run(used) ? used : avail;
    else
        hi = avail;
    for (int n = 0; n < 12 && hi - lo > 1; ++n) {
        float mid = (lo + hi) * 0.5f;
        if (run(mid))
            hi = mid;
        else
            lo = mid;
    }
    if (last_trial && last_trial->first == hi && last_trial->second) return;
    if (!run(hi) && hi < avail) run(avail);
}

Checkpoint SectionWalk::checkpoint(std::size_t k, std::size_t i) {
    Checkpoint c;
    c.block = k;
    c.section = i;
    c.pages = b_.pages.size();
    c.state = KeptBuilder::of(b_);
    c.open = b_.pages.back();
    c.front = b_.appended.empty() ? 0 : b_.appended.back();
    c.bottom = b_.text_bottom();
    c.counters = KeptCounters::of(ctx_.counters);
    c.eq = ctx_.eq;
    c.field_page = ctx_.fields.page;
    c.section_field_page = section_field_page_;
    c.count_fields = ctx_.count_fields;
    c.boxes = ctx_.boxes;
    c.endnotes = endnotes_;
    return c;
}

Checkpoint* SectionWalk::last_checkpoint() {
    auto& cps = *checkpoints_;
    return !cps.empty() ? &cps.back() : kept_ > 0 ? &(*old_)[kept_ - 1] : nullptr;
}

void SectionWalk::close_stretch() {
    if (ctx_.segment_keys != &stretch_) return;
    if (Checkpoint* last = last_checkpoint()) last->keys = KeptKeys::of(stretch_);
    stretch_.clear();
    ctx_.segment_keys = nullptr;
}

void SectionWalk::drop_checkpoints(std::size_t pages) {
    auto& cps = *checkpoints_;
    const std::size_t had = cps.size(), had_kept = kept_;
    while (!cps.empty() && cps.back().pages >= pages) cps.pop_back();
    settled_ = std::min(settled_, cps.size());
    // Then the record's own ones before the resumed stretch.
    while (cps.empty() && kept_ > 0 && (*old_)[kept_ - 1].pages >= pages) --kept_;
    Checkpoint* last = last_checkpoint();
    checkpoint_pages_ = last ? last->pages : 0;
    if (cps.size() == had && kept_ == had_kept) return;
    // The open stretch went with its checkpoint: the keys go on after those of the last one left.
    stretch_ = last ? last->keys.get() : std::vector<KeyUse>{};
    ctx_.segment_keys = last ? &stretch_ : nullptr;
}

void SectionWalk::join_checkpoints(std::size_t end) {
    if (!old_) return;
    // The record's checkpoints kept..end give way to those this pass took; the record's list,
    // moved as a whole, becomes the pass's.
    auto& old = *old_;
    auto& cps = *checkpoints_;
    end = std::clamp(end, kept_, old.size());
    if (kept_ == 0 && end == old.size()) {
        // None of the record's stays: the pass's own are the list.
        old.clear();
        old_ = nullptr;
        ctx_.segment_keys = nullptr;
        return;
    }
    // Those of the pass go in place of as many of the record's, so that the record's rest (a
    // checkpoint for every page of a long document) stays where it is when the edit made as many
    // checkpoints as it replaced.
    const std::size_t gone = end - kept_, made = cps.size(), both = std::min(gone, made);
    for (std::size_t q = 0; q < both; ++q) old[kept_ + q] = std::move(cps[q]);
    if (made > gone)
        old.insert(old.begin() + std::ptrdiff_t(end), std::make_move_iterator(cps.begin() + std::ptrdiff_t(both)),
                   std::make_move_iterator(cps.end()));
    else if (gone > made)
        old.erase(old.begin() + std::ptrdiff_t(kept_ + made), old.begin() + std::ptrdiff_t(end));
    cps = std::move(old);
    old.clear();
    old_ = nullptr;
    ctx_.segment_keys = nullptr;
}

namespace {

// Blocks after a checkpoint that the placement of the blocks before it may look at (keeping
// with the next paragraphs, spacing against the next one).
constexpr std::size_t kLookahead = 10;

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> SectionWalk::resume(FlowRecord& before, const BodyDiff& diff) {
    auto& old = before.checkpoints;
    std::size_t j = old.size();
    while (j > 0 && old[j - 1].block + kLookahead > diff.first) --j;
    if (j == 0) return std::nullopt;
    Checkpoint& c = old[--j];
    std::size_t i = c.section;
    if (i >= sections_.size() || i >= before.sections.size() || c.pages == 0 || c.pages > before.pages.size())
        return std::nullopt;
    if (!(*sections_[i].second == before.sections[i])) return std::nullopt;
    bool next_now = i + 1 < sections_.size(), next_then = i + 1 < before.sections.size();
    if (next_now != next_then || (next_now && sections_[i + 1].second->start != before.sections[i + 1].start))
        return std::nullopt;
    if (!c.open && before.pages[c.pages - 1].items.size() < std::size_t(c.open_at) + c.open_items) return std::nullopt;
    // The builder and the pass as they stood.
    c.state.put(b_);
    b_.sect = &geometry(i);
    for (std::size_t p = 0; p + 1 < c.pages; ++p) {
        b_.pages.push_back(std::move(before.pages[p]));
        b_.appended.push_back(before.appended[p]);
    }
    // The checkpoint goes on as this pass's own, with a copy of the page as any it takes.
    if (!c.open) c.open = c.open_page(before.pages);
    b_.pages.push_back(*c.open);
    b_.appended.push_back(c.front);
    ctx_.counters = c.counters.get();
    ctx_.eq = c.eq;
    ctx_.fields.page = c.section_field_page;
    ctx_.count_fields = c.count_fields;
    ctx_.page_counts_used = c.count_fields > 0;
    ctx_.boxes = c.boxes;
    // This pass's endnotes, as many of them placed: those of the sections before the checkpoint,
    // which the edit left as they were. (The record's list may give a later note another
    // section, where the edit moved a section break.)
    endnotes_.placed = c.endnotes.placed;
    // The checkpoints before it stay where they are in the record's list (`join_checkpoints`);
    // its own stretch is laid out again.
    auto& cps = *checkpoints_;
    for (std::size_t q = 0; q < j; ++q) reused_keys_ += old[q].keys.size();
    kept_ = j;
    cps.push_back(std::move(c));
    cps.back().keys = {};
    checkpoint_pages_ = cps.back().pages;
    stretch_.clear();
    ctx_.segment_keys = &stretch_;
    resumed_at_ = j;
    return std::pair(cps.back().block, i);
}

bool SectionWalk::splice(FlowRecord& before, const BodyDiff& diff, std::size_t k, std::size_t i) {
    if (k < diff.tail) return false;
    std::ptrdiff_t at = std::ptrdiff_t(k) - diff.delta;
    auto& old = before.checkpoints;
    auto it = std::lower_bound(old.begin() + std::ptrdiff_t(std::min(resumed_at_ + 1, old.size())), old.end(), at,
                               [](const Checkpoint& c, std::ptrdiff_t b) { return std::ptrdiff_t(c.block) < b; });
    if (it == old.end() || std::ptrdiff_t(it->block) != at) return false;
    Checkpoint& c = *it;
    std::size_t n = b_.pages.size();
    if (c.section != i || c.pages != n || n == 0 || n > before.pages.size() ||
        b_.sect->valign != doc::section::PageVAlign::top)
        return false;
    if (!same_flow_state(c.state, b_) || c.bottom != b_.text_bottom() || !c.counters.same(ctx_.counters) ||
        c.eq != ctx_.eq || c.field_page != ctx_.fields.page || c.endnotes != endnotes_)
        return false;
    // The old open page: items put in front after the checkpoint, the items it had then, and
    // the items placed after it.
    Page& was = before.pages[n - 1];
    std::size_t fronted = before.appended[n - 1], had = c.open_count();
    if (fronted < c.front || was.items.size() < fronted - c.front + had) return false;
    std::size_t lead = fronted - c.front;
    Checkpoint here = checkpoint(k, i);
    here.keys = std::move(c.keys);
    Page& open = b_.page();
    std::vector<Placed> items;
    items.reserve(was.items.size() - had + open.items.size());
    for (std::size_t q = 0; q < lead; ++q) items.push_back(std::move(was.items[q]));
    for (auto& item : open.items) items.push_back(std::move(item));
    for (std::size_t q = lead + had; q < was.items.size(); ++q) items.push_back(std::move(was.items[q]));
    for (std::size_t q = 0; q < items.size(); ++q)
        if (q < lead || q >= lead + open.items.size()) shift_body(items[q], diff.delta);
    open.items = std::move(items);
    b_.appended.back() += lead;
    for (std::size_t p = n; p < before.pages.size(); ++p) {
        shift_body(before.pages[p], diff.delta);
        b_.pages.push_back(std::move(before.pages[p]));
        b_.appended.push_back(before.appended[p]);
    }
    ctx_.count_fields += before.count_fields - c.count_fields;
    ctx_.page_counts_used = ctx_.count_fields > 0;
    ctx_.boxes += before.boxes - c.boxes;
    // The flow from here on is the recorded one, so it ends where the recorded one ended.
    ctx_.counters = before.counters;
    ctx_.eq = before.eq;
    // The checkpoints from here on are the old ones, moved with their blocks.
    auto& cps = *checkpoints_;
    reused_keys_ += here.keys.size();
    close_stretch();
    cps.push_back(std::move(here));
    for (auto rest = it + 1; rest != old.end(); ++rest) {
        rest->block = std::size_t(std::ptrdiff_t(rest->block) + diff.delta);
        if (rest->open) shift_body(*rest->open, diff.delta);
        reused_keys_ += rest->keys.size();
    }
    join_checkpoints(std::size_t(it - old.begin()) + 1);
    return true;
}

void SectionWalk::run(FlowRecord* before, const BodyDiff* diff) {
    const auto& d = ctx_.doc;
    const auto& o = ctx_.opt;
    bool cont = continuous_view(o);
    std::size_t first_block = 0, start = 0;
    TextDirection prev_dir = TextDirection::horizontal;
    std::optional<std::pair<std::size_t, std::size_t>> resumed;
    if (before && diff) {
        old_ = &before->checkpoints;
        kept_ = 0;
        resumed = resume(*before, *diff);
    }
    std::optional<outline::OutlinePass> outline;
    if (o.mode == ViewMode::outline) outline.emplace(d.body, d, o.outline.value_or(OutlineView{}));
    std::uint8_t heading_before = 0;  // the level of the last heading the walk met
    if (resumed) {
        start = resumed->second;
        if (start > 0) {
            first_block = sections_[start - 1].first + 1;
            prev_dir = unturned_[start - 1] && !screen_view(o) ? sections_[start - 1].second->textDirection
                                                               : TextDirection::horizontal;
        }
    }
    // The body top of the later pages of the section walked last: where the pages that the
    // document's endnotes and its last footnotes go on to begin, also when its section began
    // part-way down a page.
    float later_top = geometry(0).marginTop;
    for (std::size_t i = start; i < sections_.size(); ++i) {
        bool again = resumed && i == start;  // the section the walk resumes in
        section_field_page_ = ctx_.fields.page;
        ctx_.fields.section = std::uint32_t(i + 1);
        if (counts && i < counts->sections.size()) ctx_.fields.section_pages = counts->sections[i];
        const SectionProps& own = *sections_[i].second;
        const SectionProps& s = geometry(i);
        std::size_t last = std::min(sections_[i].first, d.body.empty() ? 0 : d.body.size() - 1);
        b_.sect = &s;
        b_.section = i;
        auto fn = d.note_options(own, false);
        b_.next_beneath = fn.pos == NotePos::beneathText;
        auto en = d.note_options(own, true);
        note_separators(s);
        float top_later = s.marginTop, top_first = s.marginTop, foot_later = kMaxF, foot_first = kMaxF;
        if (!cont && unturned_[i]) {
            // A vertical section's header and footer stand beside its turned text: the body top of
            // its unturned geometry took the header in already, and a footer measured against the
            // unturned page height would cut the lines short at a side margin.
            top_later = top_first = s.marginTop;
        } else if (!cont) {
            auto hs = effective(i, false), fs = effective(i, true);
            top_later = body_top(i, s, hs.default_);
            foot_later = foot_top(i, s, fs.default_);
            top_first = own.titlePage ? body_top(i, s, hs.first) : top_later;
            foot_first = own.titlePage ? foot_top(i, s, fs.first) : foot_later;
        }
        later_top = top_later;
        ctx_.grid = para::Grid::of(d, s);
        SectionStart kind = i == 0 ? SectionStart::nextPage : own.start;
        // Screen views do not part sections by their text direction.
        TextDirection dir = unturned_[i] && !screen_view(o) ? own.textDirection : TextDirection::horizontal;
        if (again) ctx_.fields.page = (*checkpoints_).back().field_page;
        if (!again) {
            if (own.lineNumbers && own.lineNumbers->restart == doc::section::LineNumberRestart::section) b_.line_no = 0;
            bool started = false;
            if (cont && i > 0) {
                started = true;
            } else if (kind == SectionStart::continuous && dir == prev_dir && !b_.pages.empty()) {
                b_.columns = s.column_boxes();
                b_.column = 0;
                float v = std::isnan(b_.y) ? b_.lowest_col : std::max(b_.y, b_.lowest_col);
                b_.col_top = b_.y = b_.lowest_col = v;
                started = true;
            }
            if (!started) {
                if (!cont && b_.page_break_flag && b_.at_column_top() && b_.page_notes.empty() &&
                    b_.pages.size() >= 2 && b_.page().items.size() <= b_.first_item) {
                    b_.pages.pop_back();
                    b_.appended.pop_back();
                    drop_checkpoints(b_.pages.size() + 1);
                    b_.number = b_.number > 0 ? b_.number - 1 : 0;
                    b_.page_break_flag = false;
                    b_.first_item = b_.page().items.size();
                }
                std::size_t n = b_.pages.size();
                std::uint32_t p = b_.number;
                std::optional<std::uint32_t> r = own.pageNumStart;
                bool blank = false;
                if (!cont) {
                    if (kind == SectionStart::nextPage) {
                        blank = i > 0 && n > 0 && r && d.settings.evenOddHeaders && (n + 1) % 2 != *r % 2;
                    } else if (kind == SectionStart::evenPage || kind == SectionStart::oddPage) {
                        std::uint32_t q = p == 0xFFFFFFFFu ? p : p + 1;
                        bool wrong = kind == SectionStart::oddPage ? q % 2 == 0 : q % 2 == 1;
                        blank =
                            i > 0 && n > 0 && (!r || d.settings.evenOddHeaders || d.settings.mirrorMargins) && wrong;
                        if (r && (kind == SectionStart::oddPage ? *r % 2 == 0 : *r % 2 == 1) && *r < 0xFFFFFFFFu) ++*r;
                    }
                }
                if (blank) {
                    const SectionProps& ps = geometry(i - 1);
                    b_.sect = &ps;
                    b_.section = i - 1;
                    float t = unturned_[i - 1] ? ps.marginTop : body_top(i - 1, ps, effective(i - 1, false).default_);
                    b_.foot_top = unturned_[i - 1] ? kMaxF : foot_top(i - 1, ps, effective(i - 1, true).default_);
                    b_.new_page(t, first_block);
                    b_.sect = &s;
                    b_.section = i;
                }
                if (r) b_.restart = *r;
                b_.foot_top = foot_first;
                b_.new_page(top_first, first_block);
            }
            b_.foot_top = foot_later;
            b_.next_starts_page =
                !cont && i + 1 < sections_.size() && sections_[i + 1].second->start != SectionStart::continuous;
            b_.forced_column_page.reset();
        }
        bool balancing = !cont && b_.columns.size() >= 2 && s.valign == doc::section::PageVAlign::top &&
                         i + 1 < sections_.size() && sections_[i + 1].second->start == SectionStart::continuous;
        // The restore point of the balancing and the block it was taken before.
        std::optional<std::pair<Snap, std::size_t>> held;
        if (balancing) held.emplace(Snap::take(b_, ctx_), first_block);
        for (std::size_t k = again ? resumed->first : first_block; k <= last && k < d.body.size(); ++k) {
            if (const LayoutWatch* w = ctx_.cache.watch) {
                if (w->pages) w->pages->store(b_.pages.size(), std::memory_order_relaxed);
                if (w->blocks) w->blocks->store(k, std::memory_order_relaxed);
                const bool enough =
                    w->page_limit > 0 && (cont ? k >= 64 * w->page_limit : b_.pages.size() > w->page_limit);
                if (enough || (w->stop && w->stop->load(std::memory_order_relaxed))) {
                    cut_ = true;
                    close_stretch();
                    return;
                }
            }
            if (before && diff && splice(*before, *diff, k, i)) return;
            if (record && !balancing && !cont && b_.pages.size() > checkpoint_pages_) {
                // The keys of the stretch before are complete.
                close_stretch();
                auto& cps = *checkpoints_;
                cps.push_back(checkpoint(k, i));
                checkpoint_pages_ = b_.pages.size();
                ctx_.segment_keys = &stretch_;
                // A page two before the last one is done: only the last page takes items, and
                // the one before it its alignment and notes again when an empty last page gives
                // way to a section's own. Its checkpoint's copy goes now, while the pass still
                // makes records of that size to take its room (freed at the end, it stays a gap).
                while (settled_ < cps.size() && cps[settled_].pages + 2 <= b_.pages.size())
                    cps[settled_++].settle(b_.pages, b_.appended);
            }
            std::optional<std::pair<Snap, std::size_t>> fresh;
            if (balancing) fresh.emplace(Snap::take(b_, ctx_), k);
            const auto& blk = *d.body[k];
            if (const auto* t = blk.table()) {
                if (!outline || k >= outline->hidden.size() || !outline->hidden[k])
                    place_table(ctx_, b_, *t, k, top_later);
            } else if (const auto* p = blk.para()) {
                if (outline) {
                    const std::uint8_t level = k < outline->levels.size() ? outline->levels[k] : outline::kBody;
                    const std::uint8_t depth = level < outline::kBody ? std::uint8_t(level - 1) : heading_before;
                    if (level < outline::kBody) heading_before = level;
                    place_outline_para(ctx_, b_, *p, k, *outline, depth);
                } else
                    place_para(ctx_, b_, *p, k, top_later);
            }
            if (fresh && b_.pages.size() != fresh->first.pages) held = std::move(fresh);
        }
        if (held) balance(held->first, held->second, std::min(last + 1, d.body.size()), top_later);
        if (en.pos == NotePos::sectEnd && !b_.pages.empty()) {
            std::vector<std::uint32_t> ids;
            for (; !endnotes_.empty() && endnotes_.front().second <= i; ++endnotes_.placed)
                ids.push_back(endnotes_.front().first);
            place_endnotes(ids, last + 1, top_later);
        }
        first_block = sections_[i].first + 1;
        prev_dir = dir;
    }
    // End of the body.
    if (b_.pages.empty()) b_.new_page(geometry(0).marginTop, 0);
    std::vector<std::uint32_t> ids;
    for (const auto& e : endnotes_.left()) ids.push_back(e.first);
    endnotes_.placed = endnotes_.list ? endnotes_.list->size() : 0;
    place_endnotes(ids, d.body.empty() ? 0 : d.body.size() - 1, later_top);
    b_.apply_valign();
    b_.flush_notes();
    for (int n = 0; n < 10000 && !b_.carried.empty(); ++n) {
        b_.new_page(later_top, d.body.empty() ? 0 : d.body.size() - 1);
        b_.apply_valign();
        b_.flush_notes();
    }
    b_.carried.clear();
    close_stretch();
    join_checkpoints(old_ ? old_->size() : 0);
    if (const LayoutWatch* w = ctx_.cache.watch) {
        if (w->pages) w->pages->store(b_.pages.size(), std::memory_order_relaxed);
        if (w->blocks) w->blocks->store(d.body.size(), std::memory_order_relaxed);
    }
}

namespace {

bool parts_use_pageref(const doc::Document& d) {
    for (const auto& [id, part] : d.parts) {
        if (part.kind != doc::PartKind::header && part.kind != doc::PartKind::footer &&
            part.kind != doc::PartKind::textBox)
            continue;
        std::vector<doc::Path> paths;
        doc::Path prefix;
        doc::walk(part.blocks, prefix, paths, 0);
        for (const auto& path : paths)
            if (const auto* p = d.para(doc::StoryRef::Part(id), path))
                for (const auto& o : p->objects)
                    if (const auto* f = o.as<doc::para::obj::Field>(); f && field_name(f->instr) == "PAGEREF")
                        return true;
    }
    return false;
}

// The page of every bookmark of the body, by the page piece holding its offset; of two bookmarks
// of one name, the one placed last.
BookmarkPages bookmark_pages(const doc::Document& d, const std::vector<Page>& pages, const SectionList& sections) {
    BookmarkPages out;
    // A pending bookmark: its name, its offset, and the line found for it in a paragraph layout
    // (that layout's identity and the line index), so that the other pieces of the same layout
    // look its line up once.
    struct Pending {
        std::string name;
        std::size_t off = 0;
        std::optional<std::pair<const para::ParaLayout*, std::size_t>> line;
    };
    std::map<doc::Path, std::vector<Pending>> pending;
    std::vector<doc::Path> paths;
    doc::Path prefix;
    doc::walk(d.body, prefix, paths, 0);
    for (const auto& path : paths) {
        const auto* p = d.para(doc::StoryRef::Body(), path);
        if (!p) continue;
        std::size_t obj = 0;
        for (std::size_t off = 0; off + 3 <= p->text.size(); ++off) {
            if (p->text.compare(off, 3, "\xEF\xBF\xBC") != 0) continue;
            if (obj < p->objects.size())
                if (const auto* b = p->objects[obj].as<doc::para::obj::BookmarkStart>())
                    pending[path].push_back({b->name, off, std::nullopt});
            ++obj;
            off += 2;
        }
    }
    for (const auto& pg : pages) {
        if (pending.empty()) break;
        NumFormat fmt = pg.section < sections.size() ? sections[pg.section].second->pageNumFormat : NumFormat();
        for (const auto& it : pg.items) {
            const auto* l = it.get<placed::Lines>();
            if (!l || !l->story.body) continue;
            auto pe = pending.find(l->path);
            if (pe == pending.end()) continue;
            auto& list = pe->second;
            const para::ParaLayout* layout = &*l->para;
            std::erase_if(list, [&](Pending& bm) {
                if (!bm.line || bm.line->first != layout) {
                    std::size_t line = 0;
                    const auto& lines = layout->lines;
                    for (std::size_t n = 0; n < lines.size(); ++n) {
                        line = n;
                        if (n + 1 == lines.size() || bm.off < lines[n + 1].start) break;
                        auto e = lines[n].end;
                        if ((e == para::LineEnd::LineBreak || e == para::LineEnd::PageBreak ||
                             e == para::LineEnd::ColumnBreak) &&
                            bm.off < lines[n].stop)
                            break;
                    }
                    bm.line = std::pair(layout, line);
                }
                const std::size_t line = bm.line->second;
                if (line < l->l0 || line >= l->l1) return false;
                out[bm.name] = {pg.number, fmt};
                return true;
            });
            if (list.empty()) pending.erase(pe);
        }
    }
    return out;
}

}  // namespace

namespace {

// What frames of the page read of a section: its page size and margins, and mirrored margins.
std::uint64_t sheet_hash(const SectionProps& s, bool mirror) {
    base::SipHasher13 h;
    for (float v : {s.pageW, s.pageH, s.marginTop, s.marginBottom, s.marginLeft, s.marginRight, s.gutter}) {
        const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
        h.write(&b, sizeof b);
    }
    const unsigned char m = mirror ? 1 : 0;
    h.write(&m, 1);
    return h.finish();
}

}  // namespace

void SectionWalk::headers_and_footers(std::vector<Page>& pages, const std::vector<std::size_t>& appended) {
    ctx_.body_text = false;
    const auto& d = ctx_.doc;
    if (parts_use_pageref(d)) {
        ctx_.fields.bookmarks = bookmark_pages(d, pages, sections_);
        ctx_.fields.bookmarks_hash = marks_key(*ctx_.fields.bookmarks);
    }
    // The body's style index, when some header or footer asks it.
    std::shared_ptr<const StyleIndex> style_index;
    if (headers_use_styleref(d)) {
        auto& c = ctx_.cache;
        bool same = c.style_index && c.style_index_fingerprint == c.fingerprint &&
                    c.style_index_body.size() == d.body.size() &&
                    std::equal(d.body.begin(), d.body.end(), c.style_index_body.begin(),
                               [](const auto& a, const auto& b) { return doc::SharedBlock::ptr_eq(a, b); });
        if (!same) {
            c.style_index = std::make_shared<const StyleIndex>(StyleIndex::build(d));
            c.style_index_body = d.body;
            c.style_index_fingerprint = c.fingerprint;
        }
        style_index = c.style_index;
    }
    std::map<std::size_t, std::uint32_t> section_pages;
    for (const auto& pg : pages) ++section_pages[pg.section];
    // Stories laid out alike on earlier pages or in the last pass are taken over. Linked text
    // boxes keep state across stories, so documents with chains lay every story out.
    HeaderMemo* memo = nullptr;
    if (std::none_of(d.parts.begin(), d.parts.end(), [](const auto& e) { return e.second.body.next; })) {
        if (!ctx_.cache.headers) ctx_.cache.headers = std::make_unique<HeaderMemo>();
        memo = ctx_.cache.headers.get();
        memo->begin(d, ctx_.cache.fingerprint);
    } else {
        ctx_.cache.headers.reset();
    }
    std::optional<std::uint64_t> counters;  // the hash of the list counters, the same for every story
    // A section's first page is the page it begins on. A continuous section that begins part way
    // down a page shares that page, whose header and footer are the ones of the section the page
    // began in; the section's next page is not its first, so its title-page header never shows.
    // Counting the next page as its first would put a title-page header where the file's own
    // program shows the section's ordinary one.
    auto begins_on = [&](std::size_t j) {
        const std::size_t s = pages[j].section;
        const std::size_t block = s == 0 ? 0 : sections_[s - 1].first + 1;
        if (pages[j].first_block > block) return false;
        if (j == 0) return true;
        for (const auto& it : pages[j - 1].items.get())
            if (const auto* l = it.get<placed::Lines>();
                l && l->story.body && !l->path.empty() && l->path.ix[0] >= block)
                return false;
        return true;
    };
    std::vector<bool> seen(sections_.size(), false);
    for (auto& pg : pages) {
        if (pg.section >= sections_.size()) continue;
        const SectionProps& s = *sections_[pg.section].second;
        bool first = !seen[pg.section] && begins_on(std::size_t(&pg - pages.data()));
        seen[pg.section] = true;
        // With even and odd headers on, an even page without an even header shows none: the
        // file format leaves it blank rather than taking the default one.
        pg.header_variant = s.titlePage && first                              ? HfSlot::first
                            : d.settings.evenOddHeaders && pg.number % 2 == 0 ? HfSlot::even
                                                                              : HfSlot::default_;
        auto pick = [&](const HeaderSet& set) -> std::optional<std::uint32_t> {
            switch (pg.header_variant) {
            case HfSlot::first:
                return set.first;
            case HfSlot::even:
                return set.even;
            case HfSlot::default_:
                break;
            }
            return set.default_;
        };
        ctx_.fields.page = pg.number;
        ctx_.fields.page_format = s.pageNumFormat;
        ctx_.fields.page_count = std::uint32_t(std::min<std::size_t>(pages.size(), 0xFFFFFFFFu));
        ctx_.fields.section_pages = section_pages[pg.section];
        ctx_.fields.section = std::uint32_t(pg.section + 1);
        if (style_index) ctx_.fields.styleref = std::pair(style_index, style_index->page_at(pg.items, pg.first_block));
        float x = s.marginLeft + s.gutter;
        // The story's items in page coordinates: a header hangs from `y`, a footer stands on it.
        // Objects anchored to the page or its margins are placed through a frame of the page
        // whose origin is where the box will stand; a footer's origin comes from its height,
        // known from a first layout without the frame.
        auto lay = [&](std::uint32_t id, bool footer, float y) -> std::optional<ItemList> {
            auto part = d.parts.find(id);
            if (part == d.parts.end()) return std::nullopt;
            const auto inherited = inherited_width(pg.section, id, footer);
            const auto grid = para::Grid::of(d, geometry(pg.section));
            const float width = text_width(s);
            std::optional<StoryInputs> in;
            if (const StoryNeeds* needs = memo ? memo->needs(d, id) : nullptr) {
                if (needs->numbered && !counters) counters = counters_hash(ctx_.counters);
                in = memo->inputs(id, ctx_.fields, counters.value_or(0), ctx_.eq, width, inherited, grid, x, y);
                in->sheet = sheet_hash(s, ctx_.mirror);
                in->odd = pg.number % 2 == 1;
                if (auto* laid = memo->find(id, *in)) {
                    ctx_.boxes += laid->boxes;
                    ctx_.eq = laid->eq_after;
                    return laid->items;
                }
            }
            const std::uint64_t boxes = ctx_.boxes;
            // Each page's story is laid out from the same list counters: counted on from page to
            // page, a numbered header would show another number on every page.
            auto box_at = [&](const PageFrame* frame) {
                auto saved_counters = ctx_.counters;
                auto saved = std::exchange(ctx_.inherited_width, inherited);
                auto saved_grid = std::exchange(ctx_.grid, grid);
                Boxed box =
                    layout_box(ctx_, doc::StoryRef::Part(id), part->second.blocks, {}, width, 0, nullptr, frame);
                ctx_.grid = saved_grid;
                ctx_.inherited_width = saved;
                ctx_.counters = std::move(saved_counters);
                return box;
            };
            const float top = footer ? y - box_at(nullptr).height : y;
            const PageFrame frame{&s, x, top, pg.number, ctx_.mirror};
            Boxed box = box_at(&frame);
            for (auto& it : box.items) it.translate(x, top);
            ItemList items(std::move(box.items));
            if (in) memo->put(id, *in, HeaderMemo::Laid{items, ctx_.boxes - boxes, ctx_.eq});
            return items;
        };
        if (auto h = pick(effective(pg.section, false)))
            if (auto items = lay(*h, false, s.header)) {
                pg.header_items = std::move(*items);
                pg.header = *h;
            }
        if (auto f = pick(effective(pg.section, true)))
            if (auto items = lay(*f, true, s.pageH - s.footer)) {
                pg.footer_items = std::move(*items);
                pg.footer = *f;
            }
    }
    if (memo) memo->end();
    ctx_.fields.styleref.reset();
    if (ctx_.mirror)
        for (auto& pg : pages) {
            if (pg.section >= sections_.size() || pg.number % 2 != 0) continue;
            const SectionProps& s = *sections_[pg.section].second;
            float dx = s.marginRight - s.marginLeft - s.gutter;
            if (!std::isfinite(dx) || std::fabs(dx) < 0.001f) continue;
            // The page's rule items follow the items put in front of its list.
            std::size_t lead = std::size_t(&pg - pages.data()) < appended.size() ? appended[&pg - pages.data()] : 0;
            std::size_t rules = page_border_rules(s).size();
            for (auto& it : pg.header_items) it.translate(dx, 0);
            for (auto& it : pg.footer_items) it.translate(dx, 0);
            for (std::size_t k = 0; k < pg.items.size(); ++k)
                if (k < lead || k >= lead + rules) pg.items[k].translate(dx, 0);
            pg.body.x += dx;
        }
}

void SectionWalk::turn_pages(std::vector<Page>& pages) const {
    for (auto& pg : pages) {
        if (pg.section >= unturned_.size() || !unturned_[pg.section]) continue;
        SectionProps upright = screen_view(ctx_.opt) ? screen_ : *sections_[pg.section].second;
        vertical::turn_page(pg, sections_[pg.section].second->textDirection, upright);
    }
}

}  // namespace quirewell::layout

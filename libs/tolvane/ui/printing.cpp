/*
 * Draws the print options and moves finished background work from two channels into the state the
 * widgets read. Drawing starts a discovery if none was started before, then polls, so a frame's
 * widgets already show a list or result that came in before it. A held channel pointer is itself
 * the pending flag: it greys out controls, blocks a second discovery and keeps readiness false
 * until polling drops it.
 */
#include "tolvane/ui/printing.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

namespace tolvane::ui::printing {

// Replaces the held channel, so callers first check that nothing is pending. `started` stays set
// even if the discovery fails, which keeps show() from retrying every frame.
void State::start_discovery(const Discover& discover) {
    discovery = discover ? discover() : nullptr;
    if (!discovery) {
        // A host without discovery behaves as one whose discovery closed at once.
        discovery = std::make_shared<DiscoveryChannel>();
        discovery->close();
    }
    started = true;
    status = status::FindingPrinters{};
}

bool State::refresh(const Discover& discover) {
    if (discovery || job) return false;
    start_discovery(discover);
    return true;
}

// A name kept through a failed discovery does not count, since the list is then empty.
bool State::ready() const {
    if (discovery || job || printer.empty()) return false;
    return std::any_of(printers.begin(), printers.end(), [&](const Printer& p) { return p.name == printer; });
}

void State::poll(const Repaint& repaint) {
    if (discovery) {
        if (auto list = discovery->try_recv()) {
            printers = std::move(*list);
            const bool kept =
                std::any_of(printers.begin(), printers.end(), [&](const Printer& p) { return p.name == printer; });
            // The selection survives by name. With "Gone" selected, a list of Office and the
            // default Lab selects Lab; without a default it selects Office, the first.
            if (!kept) {
                auto def =
                    std::find_if(printers.begin(), printers.end(), [](const Printer& p) { return p.is_default; });
                printer = def != printers.end() ? def->name : printers.empty() ? std::string() : printers.front().name;
            }
            status = printers.empty() ? std::optional<Status>(status::NoPrinters{}) : std::nullopt;
            discovery.reset();
        } else if (discovery->is_closed() && !discovery->size()) {
            // Reached only once the channel is closed and its queue is empty, so a list queued
            // just before closing is still taken. The selection stays for a later list to match.
            printers.clear();
            status = status::DiscoveryFailed{};
            discovery.reset();
        }
    }
    // Handled after the list, so that when both finish in one poll the job's outcome is the status
    // that remains.
    if (job) {
        if (auto result = job->try_recv()) {
            // The optional tells that something arrived, the expected inside it whether the job
            // succeeded; hence the double dereference for the receipt.
            if (*result)
                status = status::Submitted{std::move(**result)};
            else
                status = status::Failed{result->error().message()};
            job.reset();
        } else if (job->is_closed() && !job->size()) {
            status = status::WorkerStopped{};
            job.reset();
        }
    }
    // Tested after the resets, so the poll that takes the last result asks for no further frame.
    if ((discovery || job) && repaint) repaint(100);
}

namespace {

const char* duplex_label(const std::optional<Duplex>& d, const Labels& l) {
    if (!d) return l.printer_default.c_str();
    switch (*d) {
    case Duplex::Off:
        return l.one_sided.c_str();
    case Duplex::LongEdge:
        return l.long_edge.c_str();
    case Duplex::ShortEdge:
        return l.short_edge.c_str();
    }
    return l.printer_default.c_str();
}

}  // namespace

namespace {

// Opens a combo box and tells the note of it; once the list is open the toolkit's last item is
// the list's window, so the box is made the last item again first.
bool noted_combo(const char* id, const char* shown, std::string_view name, const Note& note) {
    const bool open = ImGui::BeginCombo(id, shown);
    if (open) GImGui->LastItemData = GImGui->CurrentWindowStack.back().ParentLastItemDataBackup;
    if (note) note({Control::combo_box, name, shown});
    return open;
}

}  // namespace

void State::show(const char* id_salt, const Discover& discover, const Labels& labels, const Repaint& repaint,
                 const Note& note) {
    if (!started && !discovery && !job) start_discovery(discover);
    poll(repaint);
    ImGui::PushID(id_salt);
    const bool locked = job != nullptr;
    if (locked) ImGui::BeginDisabled();
    const float width = std::clamp(ImGui::GetContentRegionAvail().x, 32.0f, 230.0f);

    ImGui::TextUnformatted(labels.printer.c_str());
    ImGui::SetNextItemWidth(width);
    if (noted_combo("##printer", printer.empty() ? labels.select_printer.c_str() : printer.c_str(), labels.printer,
                    note)) {
        for (std::size_t i = 0; i < printers.size(); ++i) {
            // The index keeps the IDs of two printers with the same name apart.
            ImGui::PushID(static_cast<int>(i));
            const bool selected = printers[i].name == printer;
            if (ImGui::Selectable(printers[i].name.c_str(), selected)) printer = printers[i].name;
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    // Kept in a local because a click below may start a discovery; testing `discovery` again would
    // then call EndDisabled without its BeginDisabled.
    const bool discovering = discovery != nullptr;
    if (discovering) ImGui::BeginDisabled();
    const bool refresh_clicked = ImGui::Button((labels.refresh + "##refresh").c_str());
    if (note) note({Control::button, labels.refresh, {}});
    if (refresh_clicked && !discovery && !job) start_discovery(discover);
    if (discovering) ImGui::EndDisabled();

    ImGui::TextUnformatted(labels.copies.c_str());
    ImGui::SameLine();
    const uint32_t lo = 1, hi = 999;
    ImGui::DragScalar("##copies", ImGuiDataType_U32, &copies, 0.2f, &lo, &hi, "%u", ImGuiSliderFlags_AlwaysClamp);
    // The drag clamps only what the user edits; a value set from outside, such as 0, becomes 1
    // here.
    copies = std::clamp(copies, lo, hi);
    // The number's text is a temporary, so a note must copy what it wants to keep.
    if (note) note({Control::number, labels.copies, std::to_string(copies)});

    ImGui::TextUnformatted(labels.two_sided.c_str());
    ImGui::SetNextItemWidth(width);
    if (noted_combo("##duplex", duplex_label(duplex, labels), labels.two_sided, note)) {
        const std::optional<Duplex> choices[] = {std::nullopt, Duplex::Off, Duplex::LongEdge, Duplex::ShortEdge};
        for (std::size_t i = 0; i < 4; ++i) {
            ImGui::PushID(static_cast<int>(i));
            const bool selected = choices[i] == duplex;
            if (ImGui::Selectable(duplex_label(choices[i], labels), selected)) duplex = choices[i];
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::Checkbox((labels.grayscale + "##grayscale").c_str(), &grayscale);
    if (note) note({Control::check_box, labels.grayscale, {}, grayscale});
    if (locked) ImGui::EndDisabled();
    ImGui::PopID();
}

}  // namespace tolvane::ui::printing

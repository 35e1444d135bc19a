#pragma once
// The fixed texts crash recovery reports, on the status line or as a command's error; the interface
// translates them, a text made of several joined by ": " piece by piece.
#include <array>
#include <string_view>

#include "docjson/docjson.hpp"
#include "engine/cmd_error.hpp"
#include "engine/cmd_error_internal.hpp"

namespace quirewell::engine::recovery::messages {

// A failure with one of these texts (or another), as the engine's error.
inline std::unexpected<CmdError> fail(std::string_view text) {
    return std::unexpected(CmdError::plain(std::string(text)));
}

inline constexpr std::string_view kCancelled = "Recovery cancelled: the document changed while the copy was loading.";
inline constexpr std::string_view kUnavailable = "recovery worker is unavailable";
inline constexpr std::string_view kBusy = "recovery is busy; try again when it finishes";
inline constexpr std::string_view kNoSuchCopy = "no such recovery copy";
inline constexpr std::string_view kProtectAfterRecovery = "finish recovery before protecting this document";
inline constexpr std::string_view kLocked = "recovery copy is in use or cannot be locked";
inline constexpr std::string_view kLockWouldBlock = "lock acquisition failed because the operation would block";
inline constexpr std::string_view kLockIoError = "lock acquisition failed due to I/O error";
inline constexpr std::string_view kNotRegularOrLarge = "not a regular recovery file, or it exceeds 256 MiB";
inline constexpr std::string_view kNotRegular = "not a regular recovery file";
inline constexpr std::string_view kUnsupported = "unsupported recovery file";
inline constexpr std::string_view kInvalidId = "invalid recovery id";
inline constexpr std::string_view kTooManyRecords = "recovery folder has too many records";
inline constexpr std::string_view kTooManyGenerations = "recovery record has too many generations";
inline constexpr std::string_view kFolderFull = "recovery folder is full; discard an older copy";
inline constexpr std::string_view kNotPruned =
    "older recovery generations could not be pruned; keeping the last valid copy";
inline constexpr std::string_view kGenerationOverflow = "recovery generation overflow";
inline constexpr std::string_view kNotPreserved = "recovery format did not preserve the full document";
inline constexpr std::string_view kUnexpectedEntry = "recovery folder contains an unexpected entry";
inline constexpr std::string_view kUnreadable =
    "Some recovery files could not be read. Earlier valid copies are listed when available.";

// Every text above, and the snapshot writer's size limit.
inline constexpr std::array kAll = {kCancelled,       kUnavailable,          kBusy,
                                    kNoSuchCopy,      kProtectAfterRecovery, kLocked,
                                    kLockWouldBlock,  kLockIoError,          kNotRegularOrLarge,
                                    kNotRegular,      kUnsupported,          kInvalidId,
                                    kTooManyRecords,  kTooManyGenerations,   kFolderFull,
                                    kNotPruned,       kGenerationOverflow,   kNotPreserved,
                                    kUnexpectedEntry, kUnreadable,           docjson::kOverBudget};

}  // namespace quirewell::engine::recovery::messages

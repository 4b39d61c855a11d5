#pragma once
// Files the player takes out of the game or brings into it. On a desktop they are ordinary files
// at a path the game shows; in the browser build a file leaves as a download and comes in from
// the page's file picker.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sky {

/// True in the browser build: files go and come through the page, not through paths.
bool userFilesThroughPage();
/// Hands `file` to the player as a download called `name`, of the MIME type `type`. False where
/// there is no page.
bool offerDownload(const std::filesystem::path& file, const std::string& name,
                   const std::string& type = "application/json");
/// Opens the page's file picker for files of `accept` (a file input's accept list); the chosen
/// file's bytes are written to `into` (no more than `maxBytes` + 1 of them, so that a huge file
/// is never held whole) and takePickedFile() hands it over once. False where there is no page.
bool askForFile(const std::filesystem::path& into, const std::string& accept,
                std::uint64_t maxBytes);
/// The file the player picked since the last call, once; nullopt while none is.
std::optional<std::filesystem::path> takePickedFile();

/// Hands the replay in `file` to the page, which makes a link to itself with the replay in the
/// address's fragment and copies it for the player (or shows it, where it cannot copy). False
/// where there is no page.
bool offerShareLink(const std::filesystem::path& file);
enum class SharedLink { None, Pending, Copied, Shown };
/// What became of the last link offered.
SharedLink sharedLinkState();

/// What the page's address brought (a link made by offerShareLink), handed over once.
enum class ArrivedReplay { None, File, Damaged, TooLarge };
/// When the address held a replay: File with its bytes written to `into`, or why it was not.
ArrivedReplay takeArrivedReplay(const std::filesystem::path& into);

}  // namespace sky

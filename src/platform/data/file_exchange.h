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
/// Hands `file` to the player as a download called `name`. False where there is no page.
bool offerDownload(const std::filesystem::path& file, const std::string& name);
/// Opens the page's file picker for files of `accept` (a file input's accept list); the chosen
/// file's bytes are written to `into` (no more than `maxBytes` + 1 of them, so that a huge file
/// is never held whole) and takePickedFile() hands it over once. False where there is no page.
bool askForFile(const std::filesystem::path& into, const std::string& accept,
                std::uint64_t maxBytes);
/// The file the player picked since the last call, once; nullopt while none is.
std::optional<std::filesystem::path> takePickedFile();

}  // namespace sky

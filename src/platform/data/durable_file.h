#pragma once
// Whole-file writes that a crash cannot tear: write a temporary file, sync it, rename it over the
// old one, sync the folder. Every step passes through the injected storage faults.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sky {

/// Creates or truncates `path`, writes `bytes` and syncs them. False with `error` set on failure.
bool writeSynced(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                 std::string& error);
/// Renames `from` over `to`. False with `error` set on failure.
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error);
/// Makes a rename inside `folder` itself durable.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace sky

// The app's data folder: where the save files and the preference store live.
// The app host resolves it once at start (ResolveDataFolder), prepares it (EnsureDataFolder) and hands
// the path to the runtime context, which owns the preference store built on it. Nothing here caches
// the result; resolution reads the environment at the moment of the call.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kest {

// Name of the app's folder inside the user's data home.
inline constexpr std::string_view kDataFolderName = "kest-paint";
// Environment variable that overrides the data folder (after an explicit path).
inline constexpr std::string_view kDataFolderVariable = "KEST_DATA_DIR";

// Chooses the data folder, first match wins:
//   1. `explicitFolder` when not empty (the command line's --data-dir);
//   2. $KEST_DATA_DIR when set and not empty;
//   3. $XDG_DATA_HOME/kest-paint when XDG_DATA_HOME is an absolute path (a relative value is
//      ignored, as the XDG base-directory rules require);
//   4. $HOME/.local/share/kest-paint, HOME falling back to the account's home from the user database.
// Returns an empty path, after logging an error, when there is no home to fall back on.
std::filesystem::path ResolveDataFolder(const std::filesystem::path& explicitFolder = {});

// Creates the folder (and its parents) when missing and checks that a file can be created in it.
// An unusable folder is logged as an error naming the path and the reason, and false is returned;
// the caller decides whether to go on (the game does, keeping its state in memory).
bool EnsureDataFolder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace kest

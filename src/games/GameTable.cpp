#include "games/GameTable.h"

#include <vector>

namespace {

std::vector<const GameEntry*>& Table() {
    static std::vector<const GameEntry*> table;
    return table;
}

struct Listed {
    explicit Listed(const GameEntry& (*entry)()) { Table().push_back(&entry()); }
};

}  // namespace

// KEST_GAME(Fn): Fn, defined in the game's own folder, answers the game's entry.
#define KEST_GAME(Fn)      \
    const GameEntry& Fn(); \
    static const Listed Fn##Listed(&Fn)

// The games of this build, one line each, in the order --game lists them; the first is the default.
KEST_GAME(PaintGameEntry);
KEST_GAME(RunnerGameEntry);

std::span<const GameEntry* const> Games() {
    return Table();
}

const GameEntry* FindGame(std::string_view name) {
    for (const GameEntry* game : Table())
        if (game->name == name) return game;
    return nullptr;
}

std::string GameNames() {
    std::string names;
    for (const GameEntry* game : Table()) {
        if (!names.empty()) names += ", ";
        names += game->name;
    }
    return names;
}

std::filesystem::path GameAssetFolder(const std::filesystem::path& assetRoot, const GameEntry& game) {
    return assetRoot / "games" / std::string(game.name);
}

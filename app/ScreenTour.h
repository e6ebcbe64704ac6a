// ScreenTour: boots the paint game with the GL renderer offscreen at a given size and walks it
// through every screen a player meets (main menu, settings, shop, gallery, play, level completed,
// level failed, bonus reward), the way a player gets there where that is quick (taps on the real
// buttons) and through the level flow's own calls where it is not (a win, a loss). After each screen
// has settled the visitor gets the engine and the backend, to read the picture or the draw data.
// Used by the contact sheet (--contact-sheet FILE: every screen at 540x960 and 1080x1920 in one PNG)
// and by the text contrast test. Each tour runs in its own temporary data folder, so a player's
// saves are never touched, and with a fixed step, so a tour repeats exactly.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "runtime/engine/Engine.h"
#include "runtime/render/gl/GlRenderBackend.h"

namespace kest {

using ScreenVisitor = std::function<void(const std::string& screen, Engine& rt, GlRenderBackend& backend)>;

// The screens in tour order, by the names the visitor gets.
const std::vector<std::string>& TourScreenNames();

// False with `error` set when the game cannot start offscreen or a screen cannot be reached.
bool TourScreens(const AppOptions& options, int width, int height, const ScreenVisitor& visit,
                 std::string* error);

// Every screen at 540x960 and at 1080x1920, scaled into one sheet (a row per size, screens in tour
// order), written as a PNG. Answers the process exit code.
int WriteContactSheet(const AppOptions& options, const std::filesystem::path& file);

}  // namespace kest

// The command line of kest-paint: what the user asked for, parsed once in main and handed to the
// host. Parsing never exits the process itself; it answers what to do and with which exit code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kest {

struct AppOptions {
    bool headless = false;
    int frames = -1;  // -1: run until quit (windowed) or one level set (headless bot); headless default 600
    // The window: its size in window units, desktop fullscreen, or GL without a window (SDL's
    // offscreen driver) for screenshots in CI.
    int windowWidth = 540;
    int windowHeight = 960;
    bool fullscreen = false;
    bool offscreen = false;
    std::filesystem::path screenshot;  // written from the last frame; needs GL (a window or --offscreen)
    bool mute = false;                 // start with the silent audio backend
    std::filesystem::path fontFile;    // the UI font; empty: DejaVu Sans Bold from its system path
    std::filesystem::path dataDir;
    std::filesystem::path assetDir;
    uint64_t seed = 12345;
    bool seedGiven = false;
    // Headless batch play: the bot plays the player's side, `levels` levels one after another (-1: run
    // `frames` frames as usual).
    bool bot = false;
    int levels = -1;
    // Which game the run plays: "paint" (scene 0) or "runner" (the kit's runner, scene "Runner", with
    // its saves and preferences in the data folder's runner/ sub-folder).
    std::string game = "paint";

    // The save-file tool: `save dump FILE` and `save write shop|gallery JSON OUT`.
    bool saveDump = false;
    bool saveWrite = false;
    std::string saveKind;
    std::filesystem::path saveInput;
    std::filesystem::path saveOutput;
};

struct ParseOutcome {
    bool run = false;  // false: exit at once with exitCode (help, version, or an error already printed)
    int exitCode = 0;
};

ParseOutcome ParseCommandLine(int argc, char** argv, AppOptions& options);

// Reads "WIDTHxHEIGHT" (each 64..16384); false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

}  // namespace kest

// The game's side of the browser page (web/kest-paint-page.js), for the window host. In the page's
// build (KEST_WEB_PAGE) a quit request (Esc, the window's close) pauses the run behind the page's
// "tap to continue" screen instead of ending it, since a page has nowhere to quit to; the screen's
// sleep setting and each won level go to the page (a wake lock; a request for persistent storage);
// and the part of the page's safe-area insets that covers the canvas becomes the screen's safe area,
// which the HUD's notch compensation lays out around. In other builds every call does nothing and
// Paused() is false, so the host calls them unconditionally.
// Main thread only; Attach once the runtime has booted, SyncScreen each frame after the screen's size.
#pragma once

#include <string>

namespace kest {

class Runtime;

namespace BrowserPage {

// True in the page's build: quitting there means pausing.
bool PausesInsteadOfQuitting();
// A kept-alive listener that tells the page of each won level.
void Attach(Runtime& rt);
// The browser gave no WebGL 2 context: the page shows its message instead of a black canvas.
void GraphicsUnavailable(const std::string& reason);
// Shows the pause screen; the page keeps the run paused until the player taps it.
void Pause();
bool Paused();
// The safe area from the page's insets (scaled from CSS pixels to the screen's), and the screen's
// sleep setting when it changed. Notch compensators that already laid out are refreshed when the
// safe area changes (they only ever move panels inwards).
void SyncScreen(Runtime& rt);

}  // namespace BrowserPage
}  // namespace kest

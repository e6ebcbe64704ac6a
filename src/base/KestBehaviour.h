// KestBehaviour: the base component of everything that wants to hear about the phases of a level
// (initialised, started, finished, closed). Every live KestBehaviour is in one static list, in order
// of registration; the static Trigger* calls walk that list by index, re-reading its length before
// every step, so a listener registered during a pass is called in the same pass.
// Registration happens in Awake and removal in OnDestroy; derived classes that override Awake or
// OnDestroy call the base first. A listener whose component is being destroyed is skipped. One
// destroyed at once during a pass (DestroyImmediate from inside a listener) leaves an empty slot
// rather than shifting the list, so every remaining listener is still called; the slots are
// compacted when the outermost pass ends.
#pragma once

#include <vector>

#include "runtime/core/Component.h"

class KestBehaviour : public kest::Component {
public:
    virtual void OnLevelInitialized() {}
    virtual void OnLevelStarted() {}
    virtual void OnLevelFinished(bool /*success*/) {}
    virtual void OnLevelClosed() {}

    void Awake() override;
    void OnDestroy() override;

    static void TriggerLevelInitialized();
    static void TriggerLevelStarted();
    static void TriggerLevelFinished(bool success);
    static void TriggerLevelClosed();

    // The registered listeners, for tests and diagnostics (outside a pass: no empty slots).
    static const std::vector<KestBehaviour*>& Behaviours() { return behaviours; }

protected:
    // Adds this component to the list (once); SingletonBehaviour calls it only for its first instance.
    void Register();

private:
    template <typename F>
    static void Walk(const char* what, F&& call);

    static std::vector<KestBehaviour*> behaviours;
    static int passDepth;  // passes in progress (a listener may trigger another phase)
    static bool hasHoles;  // a listener left during a pass; compact when the outermost pass ends
    bool registered = false;
};

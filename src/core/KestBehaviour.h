// KestBehaviour: the base component of everything that wants to hear about the phases of a level
// (initialised, started, finished, closed). Every live KestBehaviour is in one static list, in order
// of registration; the static Trigger* calls walk that list by index, re-reading its length before
// every step, so a listener registered during a pass is called in the same pass.
// Registration happens in Awake and removal in OnDestroy; derived classes that override Awake or
// OnDestroy call the base first. Destruction is deferred to the end of the frame, so no listener
// leaves the list in the middle of a pass; a listener whose component is being destroyed is skipped.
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

    // The registered listeners, for tests and diagnostics.
    static const std::vector<KestBehaviour*>& Behaviours() { return behaviours; }

protected:
    // Adds this component to the list (once); SingletonBehaviour calls it only for its first instance.
    void Register();

private:
    static std::vector<KestBehaviour*> behaviours;
    bool registered = false;
};

#include "games/runner/RunnerCrowd.h"

#include <algorithm>
#include <cstdio>

#include "runtime/ui/Text.h"

void RunnerCrowd::Awake() {
    SetSize(startSize);
}

void RunnerCrowd::ApplyMultiplier(const Multiplier& multiplier) {
    lastGate = multiplier.Text();
    // This game's crowd never counts below nobody, whatever a gate takes away.
    SetSize(std::max(0, multiplier.GetValue(Size())));
}

void RunnerCrowd::OnCrowdUpdate() {
    kest::Text* t = label.Get();
    if (!t) return;
    char text[64];
    if (lastGate.empty())
        std::snprintf(text, sizeof text, "CROWD %d", static_cast<int>(size));
    else
        std::snprintf(text, sizeof text, "CROWD %d  (%s)", static_cast<int>(size), lastGate.c_str());
    t->SetText(text);
}

// The runner kit's crowd: a counter of members (CrowdController, never below 0 on Remove) with a
// formation hook for derived classes (CrowdFormationStrategy) and the marker of a member
// (ICrowdMember). The kit fills no member list; a game that shows a crowd derives from both.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/assets/Asset.h"
#include "runtime/core/Component.h"

class ICrowdMember {
public:
    virtual ~ICrowdMember() = default;
};
class CrowdFormationStrategy : public kest::Asset {
public:
    virtual void HandleFormation(std::vector<ICrowdMember*>& members) { (void)members; }
};

class CrowdController : public kest::Component {
public:
    kest::Ref<CrowdFormationStrategy> formationStrategy;
    std::vector<ICrowdMember*> members;

    int32_t Size() const { return size; }
    // Takes the value as it is; only Remove stops at 0. Each change calls OnCrowdUpdate.
    void SetSize(int32_t value);
    void Add(int32_t amount);
    void Remove(int32_t amount);

protected:
    virtual void OnCrowdUpdate() {}
    int32_t size = 0;
};

// AnimJson: reading animation clips and animator controllers from JSON files, and the resource-store
// loaders that serve them by name:
//   "clips/NAME"      -> assets/clips/NAME.json      an AnimationClip
//   "animators/NAME"  -> assets/animators/NAME.json  an AnimatorController (its states name clips)
// Clip file:
//   {"name": "MenuShow", "length": 0.3, "loop": false,
//    "tracks": [{"path": "Panel", "property": "LocalScale", "interpolation": "Linear",
//                "keys": [{"time": 0, "value": [0.8, 0.8, 1]}, {"time": 0.3, "value": [1, 1, 1]}]}]}
//   "name" defaults to the file's last name segment, "length" to the latest key's time; a value is a
//   number or an array of up to four numbers (missing components are 0).
// Controller file:
//   {"parameters": [{"name": "Open", "type": "Bool", "default": false}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "clips/UI/Idle", "speed": 1}],
//                "transitions": [{"from": "Idle", "to": "Open", "conditions": [{"parameter": "Open",
//                                 "mode": "If"}], "hasExitTime": false, "duration": 0.1}]}]}
//   "from" absent or null means any state.
// Errors name the file, the JSON path and what was expected, as the asset layer's other readers do,
// and the load answers none. Registered by the animation layer's list (RegisterAnimTypes).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "runtime/anim/AnimationClip.h"
#include "runtime/anim/AnimatorController.h"

namespace kest {

class ResourceStore;

// Each answers none after logging "Malformed file 'FILE' at /path: expected ...".
std::unique_ptr<AnimationClip> ReadAnimationClip(const nlohmann::json& doc, const std::string& file,
                                                 const std::string& defaultName);
std::unique_ptr<AnimatorController> ReadAnimatorController(const nlohmann::json& doc, const std::string& file,
                                                           ResourceStore& store);

// Adds the "clips/" and "animators/" loaders to the store.
void AddAnimationLoaders(ResourceStore& store);

}  // namespace kest

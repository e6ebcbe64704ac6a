#include "game/GameTypes.h"

#include "gallery/GalleryModule.h"
#include "game/AIController.h"
#include "game/AimGuide.h"
#include "game/ArenaLook.h"
#include "game/BlobCharacter.h"
#include "game/CameraController.h"
#include "game/GridFloor.h"
#include "game/InputController.h"
#include "game/LandingShake.h"
#include "game/Level.h"
#include "game/LevelManager.h"
#include "game/PaintArea.h"
#include "game/Painter.h"
#include "game/Percent.h"
#include "game/PlayerController.h"
#include "game/PlayerControllerSoftbody.h"
#include "game/SoftBodySkin.h"
#include "game/ThrowTutorial.h"
#include "game/ThrowerLook.h"
#include "game/UIManager.h"
#include "game/WornItems.h"
#include "runtime/assets/ResourceStore.h"

void RegisterGameTypes(kest::ResourceStore& store) {
    kest::FieldRegistry& r = store.Registry();
    PaintArea::RegisterFields(r);
    Painter::RegisterFields(r);
    GridFloor::RegisterFields(r);
    WornItems::RegisterFields(r);
    SoftBodySkin::RegisterFields(r);
    ThrowerLook::RegisterFields(r);
    AimGuide::RegisterFields(r);
    ThrowTutorial::RegisterFields(r);
    ArenaLook::RegisterFields(r);
    BlobCharacter::RegisterFields(r);
    LandingShake::RegisterFields(r);
    LevelManager::RegisterFields(r);
    Level::RegisterFields(r);
    UIManager::RegisterFields(r);
    Percent::RegisterFields(r);
    InputController::RegisterFields(r);
    PlayerControllerSoftbody::RegisterFields(r);
    PlayerController::RegisterFields(r);
    AIController::RegisterFields(r);
    CameraController::RegisterFields(r);
    // The gallery's levels are this game's level templates, in list order: a configuration naming
    // more levels than there are templates is refused when it is installed.
    KestTemplateNamespace::GalleryModule::LevelResourceName = [](int position) {
        return LevelManager::TemplateName(position + 1);
    };
}

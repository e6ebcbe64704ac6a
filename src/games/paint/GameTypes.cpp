#include "games/paint/GameTypes.h"

#include "gallery/GalleryModule.h"
#include "games/paint/AIController.h"
#include "games/paint/AimGuide.h"
#include "games/paint/ArenaLook.h"
#include "games/paint/BlobCharacter.h"
#include "games/paint/CameraController.h"
#include "games/paint/GridFloor.h"
#include "games/paint/InputController.h"
#include "games/paint/LandingShake.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "games/paint/PaintArea.h"
#include "games/paint/Painter.h"
#include "games/paint/Percent.h"
#include "games/paint/PlayerController.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "games/paint/SoftBodySkin.h"
#include "games/paint/ThrowTutorial.h"
#include "games/paint/ThrowerLook.h"
#include "games/paint/UIManager.h"
#include "games/paint/WornItems.h"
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

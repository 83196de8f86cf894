// The dynamic cameras of the content's first pack (type 148, uids 1-3):
//   1 "Orbit"     follows the agent, free look within ±45 degrees, zoom,
//                 a spring on the distance and the orientation
//   2 "LowHealth" a close state while health is under 30 %, else a wide one
//                 that blends in over half a second; the field of view
//                 follows the health by a curve
//   3 "Facing"    turns behind the agent's facing once it is 10 degrees off

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "tools/DataGen/DataGen.h"

namespace {

using Builder = CContentPackBuilder;

uint32_t CameraWord(float value) { return Builder::FloatWord(value); }

Builder::CameraBlueprint CameraBlueprintOf(uint32_t type, std::vector<uint32_t> words = {}) {
    Builder::CameraBlueprint blueprint;
    blueprint.type = type;
    blueprint.words = std::move(words);
    return blueprint;
}

}  // namespace

void DataGenFillCameras(CContentPackBuilder* pack) {
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_DYNAMIC_CAMERA);

    Builder::CameraDef orbit;
    orbit.name = u"Orbit";
    orbit.behaviors = {CameraBlueprintOf(0), CameraBlueprintOf(4, {1, CameraWord(90), CameraWord(80), CameraWord(-80), CameraWord(90)}), CameraBlueprintOf(5, {CameraWord(10)})};
    orbit.states = {Builder::CameraStateDef{}};
    orbit.modifiers = {{0, 1.0f, 120.0f, 1.0f, {}, 0x6}};
    orbit.hasFinalizer = true;
    pack->AddDynamicCamera(0, 1, orbit);

    Builder::CameraDef health;
    health.name = u"LowHealth";
    health.behaviors = {CameraBlueprintOf(0)};
    Builder::CameraStateDef close, wide;
    close.conditions = {CameraBlueprintOf(3, {3, 0, CameraWord(30)})};
    close.behaviors = {CameraBlueprintOf(6, {1, CameraWord(150), CameraWord(-2), CameraWord(-3)})};
    close.deactivationDelay = 1000;
    wide.activationTime = 500;
    Builder::CameraBlueprint curve = CameraBlueprintOf(8, {0, 1u << 3});
    curve.curves = {{0, 0, 1, 0, 0, 0, 0, 1, 1}};
    wide.behaviors = {curve};
    health.states = {close, wide};
    health.modifiers = {{0, 0.8f, 80.0f, 1.0f, {0, 1}, 0x2 | (1u << 3)}};
    pack->AddDynamicCamera(0, 2, health);

    Builder::CameraDef facing;
    facing.name = u"Facing";
    facing.behaviors = {CameraBlueprintOf(0), CameraBlueprintOf(3, {CameraWord(0), CameraWord(20), CameraWord(10), CameraWord(5)})};
    facing.orientation = 1;
    pack->AddDynamicCamera(0, 3, facing);
}

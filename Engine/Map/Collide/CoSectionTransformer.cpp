/*
 * Converts points, rotations, directions and poses between a moving platform's section frame and
 * the world. Points and directions are handed to the current map's collision scene, while
 * rotations are composed here from the platform's own transform. The scene is looked up on every
 * call and nothing is cached, so with no scene the input comes back unchanged.
 */
#include "Engine/Map/Collide/CoSectionTransformer.h"

#include "Core/Basics/SectionTransform.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Collide/CoTransform.h"
#include "Engine/Map/Collide/CoTypes.h"

namespace {

// Game axes and physics axes differ in the sign of z: a rotation turns
// the other way about x and y.
Quaternion RotationToPhysics(const Quaternion& q) { return {-q.x, -q.y, q.z, q.w}; }
// The sign flips undo themselves: (0.6, 0, 0, 0.8) becomes (-0.6, 0, 0, 0.8) and then itself
// again.
Quaternion RotationFromPhysics(const Quaternion& q) { return {-q.x, -q.y, q.z, q.w}; }

// The platform of a section word's id, or null (no scene, no platform).
const ICollidePlatform* Platform(uint32_t section) {
    const CCollideScene* scene = CollideGetScene();
    // Platforms are registered under the bare id, so the word's other bits are masked off first.
    return scene ? scene->FindPlatformBySection(section & SECTION_WORD_ID_MASK) : nullptr;
}

CollidePlatformFrame Frame(bool interpolated) {
    return interpolated ? COLLIDE_FRAME_INTERPOLATED : COLLIDE_FRAME_CURRENT;
}

class CSectionTransformer final : public ISectionTransformer {
public:
    Coord3f PointToWorld(const Coord3f& point, uint32_t section, bool interpolated) override {
        const CCollideScene* scene = CollideGetScene();
        if (!scene || !SectionWordIsLocal(section))
            return point;
        // The whole word goes along, not just the id, because the scene tests its top bits itself.
        const CollidePoint local = {point.x, point.y, point.z, section};
        const CollidePoint world =
            interpolated ? scene->SectionPointToWorldInterpolated(local) : scene->SectionPointToWorld(local);
        return {world.x, world.y, world.z};
    }
    Quaternion RotationToWorld(const Quaternion& rotation, uint32_t section, bool interpolated) override {
        // Platform() ignores the local bits, so they are tested here; otherwise a world rotation
        // could be turned by a platform whose id happens to match.
        const ICollidePlatform* platform = SectionWordIsLocal(section) ? Platform(section) : nullptr;
        if (!platform)
            return rotation;
        const CoTransform frame = platform->GetPlatformTransform(Frame(interpolated));
        // The product is formed in physics axes, the platform's rotation on the left; an identity
        // input gives the platform's own rotation in game axes.
        return RotationFromPhysics(CoQuaternionMultiply(frame.rotation, RotationToPhysics(rotation)));
    }
    SectionPose PoseToWorld(const SectionPose& pose, uint32_t section, bool interpolated) override {
        return {PointToWorld(pose.position, section, interpolated), RotationToWorld(pose.rotation, section, interpolated)};
    }
    Coord3f DirectionToWorld(const Coord3f& direction, uint32_t section, bool interpolated) override {
        const CCollideScene* scene = CollideGetScene();
        if (!scene || !SectionWordIsLocal(section))
            return direction;
        return scene->LocalToWorldDirection(section & SECTION_WORD_ID_MASK, direction, interpolated);
    }
    Coord3f PointToLocal(const Coord3f& point, uint32_t section) override {
        const CCollideScene* scene = CollideGetScene();
        return scene ? scene->WorldToLocalPoint(section & SECTION_WORD_ID_MASK, point) : point;
    }
    // The section names the target frame, so only its id counts. Undoing RotationToWorld takes the
    // same interpolated choice.
    Quaternion RotationToLocal(const Quaternion& rotation, uint32_t section, bool interpolated) override {
        const ICollidePlatform* platform = Platform(section);
        if (!platform)
            return rotation;
        const CoTransform frame = platform->GetPlatformTransform(Frame(interpolated));
        return RotationFromPhysics(CoQuaternionMultiplyConjugate(frame.rotation, RotationToPhysics(rotation)));
    }
    Coord3f DirectionToLocal(const Coord3f& direction, uint32_t section, bool interpolated) override {
        const CCollideScene* scene = CollideGetScene();
        return scene ? scene->WorldToLocalDirection(section & SECTION_WORD_ID_MASK, direction, interpolated)
                     : direction;
    }
};

// Constant-initialised, so its address is usable from other static initialisers whatever their
// order.
constinit CSectionTransformer s_transformer;

}  // namespace

ISectionTransformer* CollideSectionTransformer() { return &s_transformer; }

// Can run before a map is loaded, since the scene is only sought when a conversion is asked for.
void CollideInstallSectionTransformer() { SetGlobalSectionTransformer(&s_transformer); }

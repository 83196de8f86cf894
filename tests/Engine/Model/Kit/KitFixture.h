/*
 * Builds skeletons and animations in memory, so a test can state bones, keys and tracks inline.
 * Bones go in parent first; curves feed tracks, and tracks feed an animation with one track group.
 * The structs link to one another by raw pointer into storage the fixture owns, so it must outlive
 * their use. Add the last bone before handing the skeleton out, since a later one can move the
 * bone array.
 */
#pragma once
// A small skeleton and hand-made animations for the skeletal layer's tests.

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

class CKitFixture {
public:
    // Bones: names, parents (-1 root), rest positions; rest rotations identity,
    // inverse world from the rest positions, errors falling by bone.
    void AddBone(const char* name, int parent, float x, float y, float z, float lodError = 0.0f) {
        ModelBoneData bone{};
        bone.Name = Keep(name);
        bone.ParentIndex = parent < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(parent);
        ModelTransformData t{};
        t.Flags = KIT_TRANSFORM_POSITION;
        t.Position[0] = x;
        t.Position[1] = y;
        t.Position[2] = z;
        t.Orientation[3] = 1.0f;
        t.ScaleShear[0][0] = t.ScaleShear[1][1] = t.ScaleShear[2][2] = 1.0f;
        bone.LocalTransform = t;
        // With identity rest rotations the world position is the plain sum of offsets up the
        // parent chain. A hand at x 1 under an arm at x 1 under a root at 0 gives 2, so the
        // inverse's last row is (-2, 0, 0, 1). Parents must already be in m_bones.
        float world[3] = {x, y, z};
        for (int p = parent; p >= 0; p = m_bones[p].ParentIndex == 0xFFFFFFFFu ? -1 : int(m_bones[p].ParentIndex))
            for (int i = 0; i < 3; ++i)
                world[i] += m_bones[p].LocalTransform.Position[i];
        float inverse[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-world[0], -world[1], -world[2], 1}};
        std::memcpy(bone.InverseWorld4x4, inverse, sizeof(inverse));
        bone.LODError = lodError;
        m_bones.push_back(bone);
        m_skeleton.Name = "Test";
        m_skeleton.BonesCount = static_cast<uint32_t>(m_bones.size());
        // push_back may have moved the array, so the pointer is taken afresh for every bone.
        m_skeleton.Bones = m_bones.data();
    }
    CKitSkeleton Skeleton() const { return CKitSkeleton(&m_skeleton); }

    KitCurve* Curve(uint32_t dimension, std::vector<float> knots, std::vector<float> values) {
        // Growing a deque at its end leaves its elements in place, so k survives the next
        // emplace_back and the curve's pointers last.
        auto& k = m_floats.emplace_back(std::move(knots));
        auto& v = m_floats.emplace_back(std::move(values));
        KitCurve& c = m_curves.emplace_back();
        c.kind = k.empty() ? KIT_CURVE_CONSTANT : KIT_CURVE_KEYED;
        c.dimension = dimension;
        c.knotCount = static_cast<uint32_t>(k.size());
        c.knots = k.data();
        c.valueCount = static_cast<uint32_t>(v.size());
        c.values = v.data();
        return &c;
    }
    KitTransformTrack Track(const char* bone, KitCurve* position, KitCurve* orientation = nullptr) {
        return {Keep(bone), position, orientation, nullptr};
    }
    const KitAnimation* Animation(float duration, std::vector<KitTransformTrack> tracks) {
        auto& keptTracks = m_tracks.emplace_back(std::move(tracks));
        KitTrackGroup& group = m_groups.emplace_back();
        group = {Keep("Test"), 0, nullptr, static_cast<uint32_t>(keptTracks.size()), keptTracks.data()};
        KitTrackGroup*& groupPointer = m_groupPointers.emplace_back(&group);
        KitAnimation& animation = m_animations.emplace_back();
        animation = {Keep("anim"), duration, 1.0f / 30, 1, &groupPointer};
        return &animation;
    }

private:
    // Copies the text, so callers may pass the c_str() of a temporary.
    const char* Keep(const char* text) { return m_strings.emplace_back(text).c_str(); }
    std::deque<std::string> m_strings;
    std::deque<std::vector<float>> m_floats;
    std::deque<KitCurve> m_curves;
    std::deque<std::vector<KitTransformTrack>> m_tracks;
    std::deque<KitTrackGroup> m_groups;
    std::deque<KitTrackGroup*> m_groupPointers;
    std::deque<KitAnimation> m_animations;
    std::vector<ModelBoneData> m_bones;
    ModelGrannySkeletonV1 m_skeleton{};
};

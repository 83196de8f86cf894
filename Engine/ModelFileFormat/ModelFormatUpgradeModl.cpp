// The model data chunk's version table and the steps of its entries: what
// matching members by name cannot carry (tokens and bone indices, values
// that changed form, records that moved between parts of the chunk or out
// of it into chunks of their own).
//
// The steps read and write members by the names the layouts give them
// (ModelFormatModlLayouts.h); counts that old and new data share come from
// the same matching, and where they differ anyway the smaller one is used.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatModlLayouts.h"
#include "Engine/ModelFileFormat/ModelFormatRecord.h"
#include "Engine/ModelFileFormat/ModelFormatUpgrade.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeInt.h"
#include "Services/Token/Token.h"

namespace modl_steps {

using namespace modl_layouts;
using Float2 = std::array<float, 2>;
using Float3 = std::array<float, 3>;

// Everything a step gets to work with. Matching by name has already run when a step is called, so
// the step only writes what matching could not carry, and reads old values from the side that
// still has them.
struct ModlStep {
    CModelRecord from;  // the layout of the last version reached
    CModelRecord to;    // the entry's layout, filled by matching
    // New arrays, records and texts are allocated here, because the new data keeps pointers to
    // them after the step's own locals are gone.
    CTempHeap* heap;
    // Gives the steps that split off chunks the pack to write to, and gives the kit mesh loader
    // the pointer width of the stored data.
    ModelUpgradeContext* context;
};
using ModlStepFunc = void (*)(const ModlStep&);

// Adapts a step to the plain function signature the version table stores. VERSION picks both
// layouts, entry VERSION - 1 for the old data and entry VERSION for the new, so it must be at
// least 1 and must equal the entry the function is put in.
template <unsigned VERSION, ModlStepFunc STEP>
void RunStep(void* context, const void* oldData, void* newData, CTempHeap* heap) {
    if (!oldData || !newData)
        return;
    // The const is cast away only because one record class serves both sides. Steps write through
    // "to" and treat "from" as read-only.
    const ModlStep step = {CModelRecord(MODEL_MODL_TABLE.entries[VERSION - 1].rootType, const_cast<void*>(oldData)),
                           CModelRecord(MODEL_MODL_TABLE.entries[VERSION].rootType, newData), heap,
                           static_cast<ModelUpgradeContext*>(context)};
    STEP(step);
}

// f(old element, new element) for the elements both arrays have.
template <class F>
void Pair(const CModelRecord& from, const CModelRecord& to, const char* name, F&& f) {
    if (!from || !to)
        return;
    // The smaller count bounds the walk, so with 5 old and 3 new elements f runs for 0, 1 and 2.
    // New elements beyond the old ones keep what matching gave them.
    const uint32_t count = std::min(from.Count(name), to.Count(name));
    for (uint32_t i = 0; i < count; ++i) {
        const CModelRecord a = from.Element(name, i);
        const CModelRecord b = to.Element(name, i);
        // An element that is missing on either side is passed over, so the callbacks can use both
        // records without testing them.
        if (a && b)
            f(a, b);
    }
}

template <class T>
T* HeapArray(CTempHeap* heap, uint32_t count) {
    return ModelUpgradeHeapArray<T>(heap, count);
}

// Null data or zero bytes give null, so callers can pass the result on with a count of 0 without a
// special case. The 8-byte alignment suits the 64-bit tokens, ids and pointers in the copied
// records.
void* HeapCopy(CTempHeap* heap, const void* data, size_t bytes) {
    if (!data || !bytes)
        return nullptr;
    void* copy = heap->AllocAligned(bytes, 8);
    std::memcpy(copy, data, bytes);
    return copy;
}

const char* HeapText(CTempHeap* heap, const char* text) {
    // The length plus one takes the terminator along, so "12345" needs 6 bytes. A null text stays
    // null instead of becoming an empty one.
    return text ? static_cast<const char*>(HeapCopy(heap, text, std::strlen(text) + 1)) : nullptr;
}

// The kit skeleton of the model that old data carries (until 62).
const ModelGrannySkeletonV1* ModelSkeleton(const CModelRecord& data) {
    // Null when the data has no model or the model has no skeleton. The bone lookups below accept
    // that null and fall back to 0.
    const CModelRecord model = data.Child("model");
    return model ? model.Get<const ModelGrannySkeletonV1*>("Skeleton") : nullptr;
}

// A missing name gives token 0, which the steps also store where no bone applies.
uint64_t FullToken(const char* name) { return name ? Token64(name).Bits() : 0; }

// The first bone whose full token is the token; 0 when none is.
uint32_t BoneIndexOf(const ModelGrannySkeletonV1* skeleton, uint64_t token) {
    // Testing the skeleton inside the loop condition lets a null skeleton fall through to the
    // result 0. Each bone name is hashed again on every call, so a lookup costs one pass over the
    // bones.
    for (uint32_t b = 0; skeleton && b < skeleton->BonesCount; ++b)
        if (FullToken(skeleton->Bones[b].Name) == token)
            return b;
    // A miss looks the same as a match on bone 0; callers that must tell them apart need another
    // test.
    return 0;
}

CModelRecord Clouds(const CModelRecord& data) { return data.Child("cloudData"); }

// ---- 6 to 26 --------------------------------------------------------------------

void Step6(const ModlStep& s) {
    // The skeleton comes from the old data, whose bone order is what the new indices refer to. The
    // same one serves meshes, visibility tracks, emitters and obstacles below.
    const ModelGrannySkeletonV1* skeleton = ModelSkeleton(s.from);
    Pair(s.from, s.to, "meshes", [&](const CModelRecord& from, const CModelRecord& to) {
        const uint32_t count = from.Count("visTokens");
        const auto* tokens = static_cast<const uint8_t*>(from.Pointer("visTokens"));
        auto* indices = HeapArray<uint32_t>(s.heap, count);
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t token;
            // The tokens are copied out byte by byte because the array need not start on an 8-byte
            // boundary. Token 2, for example, is bytes 16 to 23.
            std::memcpy(&token, tokens + 8 * size_t{i}, 8);
            indices[i] = BoneIndexOf(skeleton, token);
        }
        to.SetArray("visBoneIndices", count, indices);
    });
    Pair(s.from, s.to, "animations", [&](const CModelRecord& from, const CModelRecord& to) {
        Pair(from, to, "visTrackData", [&](const CModelRecord& a, const CModelRecord& b) {
            b.Set<uint32_t>("boneIndex", BoneIndexOf(skeleton, a.Get<uint64_t>("token")));
        });
    });
    const CModelRecord from = Clouds(s.from);
    const CModelRecord to = Clouds(s.to);
    // Both lists hold a full token in "bone" and need an index in "visBoneIndex", so one loop
    // handles them by name.
    for (const char* list : {"emitters", "obstacles"})
        Pair(from, to, list, [&](const CModelRecord& a, const CModelRecord& b) {
            b.Set<uint32_t>("visBoneIndex", BoneIndexOf(skeleton, a.Get<uint64_t>("bone")));
        });
}

// Animations and collision become chunks of their own, at version 0: the
// animation chain and the collision chain bring them forward in their turn.
void Step8(const ModlStep& s) {
    IPackFile* pack = s.context->pack;
    const uint32_t count = s.from.Count("animations");
    // The bank holds an array of pointers to animations, not the animations themselves, so the
    // pointers and each record are allocated separately.
    auto** animations = HeapArray<ModelAnimationDataV0*>(s.heap, count);
    uint32_t used = 0;
    s.from.ForEach("animations", [&](const CModelRecord& from, uint32_t) {
        auto* animation = HeapArray<ModelAnimationDataV0>(s.heap, 1);
        animation->token = from.Get<uint64_t>("token");
        // Two levels share one name: the outer "animation" is the blob record, the inner one is
        // its byte array with a count.
        const CModelRecord blob = from.Child("animation");
        animation->data.animationCount = blob.Count("animation");
        // The bytes are not copied. The new record points into the old data, which therefore has
        // to stay alive until WriteChunk below has been called.
        animation->data.animation = static_cast<uint8_t*>(blob.Pointer("animation"));
        animation->moveSpeed = from.Get<float>("moveSpeed");
        animation->visTrackDataCount = from.Count("visTrackData");
        animation->visTrackData = from.Pointer("visTrackData");
        animations[used++] = animation;
    });
    ModelFileAnimationBankV0 bank{};
    bank.animationsCount = used;
    // Without animations the pointer is null to go with the count of 0.
    bank.animations = used ? animations : nullptr;
    bank.fallbacksCount = s.from.Count("animationFallbacks");
    bank.fallbacks = static_cast<uint64_t*>(s.from.Pointer("animationFallbacks"));
    bank.importsCount = s.from.Count("animationImports");
    bank.imports = s.from.Pointer("animationImports");
    // The chunk is written even when all three lists are empty, so the pack gets an animation
    // chunk from this step in every case.
    pack->WriteChunk(MODEL_CHUNK_ANIM, 0, ModelFileChunkSchema(MODEL_CHUNK_ANIM, 0), &bank);

    // Starts zeroed, so data without a collision record still yields a valid empty one. The copy
    // takes the old bytes as they are, which requires the old record to have the layout of
    // ModelFileCollisionV0.
    ModelFileCollisionV0 collision{};
    if (const void* old = s.from.Pointer("collisionData"))
        std::memcpy(&collision, old, sizeof(collision));
    pack->WriteChunk(MODEL_CHUNK_COLL, 0, MODEL_FILE_COLLISION_V0, &collision);
}

// Moves one curve from a cloud to an emitter. The three names select the curve: the record to make
// on the emitter, and the type and key members to read from the cloud.
void CopyCurve(const ModlStep& s, const CModelRecord& cloud, const CModelRecord& emitter, const char* curve,
               const char* type, const char* keys) {
    const uint32_t count = cloud.Count(keys);
    // A cloud without keys makes no curve record, so the emitter's curve member stays as matching
    // left it.
    if (!count)
        return;
    const CModelRecord made = emitter.Make(s.heap, curve);
    made.Set<uint8_t>("curveType", cloud.Get<uint8_t>(type));
    // A key is 8 bytes in both layouts, so the keys are copied as a block: 3 keys make 24 bytes.
    // Each emitter gets its own copy, even when several are named by the same cloud.
    made.SetArray("keys", count, HeapCopy(s.heap, cloud.Pointer(keys), 8 * size_t{count}));
}

// Curves and flipbooks move from the clouds to the emitters they name.
void Step11(const ModlStep& s) {
    const CModelRecord from = Clouds(s.from);
    const CModelRecord to = Clouds(s.to);
    if (!from || !to)
        return;
    // The limit comes from the new list, since that is the one the indices are used on below.
    const uint32_t emitters = to.Count("emitters");
    Pair(from, to, "clouds", [&](const CModelRecord& oldCloud, const CModelRecord& newCloud) {
        const uint32_t count = newCloud.Count("emitterIndices");
        const auto* indices = static_cast<const uint8_t*>(newCloud.Pointer("emitterIndices"));
        // One cloud may name several emitters, and each receives the cloud's curves and flipbook.
        // If two clouds name the same emitter, the later cloud overwrites whatever it has values
        // for.
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t index;
            std::memcpy(&index, indices + 4 * size_t{k}, 4);
            // An index outside the list is reported and skipped; the cloud's remaining indices are
            // still handled.
            if (!DATA_CHECK_OK(index < emitters, "model upgrade: a cloud names emitter %u of %u", index, emitters))
                continue;
            const CModelRecord emitter = to.Element("emitters", index);
            CopyCurve(s, oldCloud, emitter, "opacityCurve", "opacityCurveType", "opacityKeys");
            emitter.Set<uint32_t>("opacityCurvePreset", 0);
            CopyCurve(s, oldCloud, emitter, "scaleCurve", "scaleCurveType", "scaleKeys");
            emitter.Set<uint32_t>("scaleCurvePreset", 0);
            // Only the first flipbook moves, because an emitter holds a single one. A cloud
            // without flipbooks leaves the emitter's member alone.
            if (const CModelRecord flipbook = oldCloud.Element("flipbooks", 0)) {
                const CModelRecord made = emitter.Make(s.heap, "flipbook");
                // The size is that of the new record, so the old flipbook must be at least as long
                // and begin with the same members.
                std::memcpy(made.Data(), flipbook.Data(), made.Size());
            }
            // The values from here on have no source in the old clouds and get fixed defaults.
            // Only emitters named by a cloud receive them.
            emitter.Set<Float2>("accelerationDistRange", {0, 0});
            emitter.Set<Float2>("accelerationDistSpeed", {0, 0});
            emitter.Set<float>("colorFalloff", 1.0f);
            emitter.Set<float>("drag", 0.0f);
            emitter.Set<float>("rotationDrag", 0.0f);
            emitter.Set<Float2>("spawnWindEmit", {1, 1});
            emitter.Set<Float2>("spawnWindSpeed", {0, 0});
            emitter.Set<std::array<float, 4>>("texCoordRect", {0, 0, 1, 1});
            // Clears bit 3 and keeps the others: 0x0F becomes 0x07.
            emitter.Set<uint32_t>("flags", emitter.Get<uint32_t>("flags") & ~0x8u);
        }
    });
}

// Cloth weights name their bone by full token instead of index.
void Step20(const ModlStep& s) {
    const ModelGrannySkeletonV1* skeleton = ModelSkeleton(s.from);
    Pair(s.from, s.to, "clothData", [&](const CModelRecord& fromCloth, const CModelRecord& toCloth) {
        Pair(fromCloth, toCloth, "groups", [&](const CModelRecord& fromGroup, const CModelRecord& toGroup) {
            Pair(fromGroup, toGroup, "weights", [&](const CModelRecord& a, const CModelRecord& b) {
                const uint32_t index = a.Get<uint32_t>("index");
                // Without a skeleton the range check is not reached and the token becomes 0. With
                // 40 bones, index 39 is the last one accepted; 40 is reported and also gives 0.
                const bool bone = skeleton && DATA_CHECK_OK(index < skeleton->BonesCount,
                                                            "model upgrade: a cloth weight names bone %u", index);
                b.Set<uint64_t>("token", bone ? FullToken(skeleton->Bones[index].Name) : 0);
            });
        });
    });
}

void Step21(const ModlStep& s) {
    Pair(Clouds(s.from), Clouds(s.to), "emitters", [](const CModelRecord& a, const CModelRecord& b) {
        // The old flags are read once and everything below is derived from them, so the order of
        // the writes does not matter.
        const uint32_t flags = a.Get<uint32_t>("flags");
        // The old member is a pair and the new one a single float; the first number is kept.
        b.Set<float>("colorPeriod", a.Get<Float2>("colorPeriod")[0]);
        b.Set<Float2>("colorFalloff", {0, 1});
        // Bits 0, 1 and 6 leave the flags because the two members below take over their meaning.
        b.Set<uint32_t>("flags", flags & ~0x43u);
        b.Set<uint8_t>("windInfluence", (flags & 0x40) ? 255 : 0);
        // Bit 0 wins over bit 1, and 1 is the value when neither is set. Old flags of 0x41 give
        // alignment 4 and wind influence 255 with no flags left; 0x42 gives alignment 5.
        b.Set<uint8_t>("alignmentType", (flags & 0x1) ? 4 : (flags & 0x2) ? 5 : 1);
    });
}

void Step23(const ModlStep& s) {
    const CModelRecord from = Clouds(s.from);
    const uint32_t count = from ? from.Count("obstacles") : 0;
    // The obstacles move from the cloud data to the top level of the data. The two sit under
    // different parents, so matching cannot pair them and the list is built here.
    s.to.Make(s.heap, "obstacles", count);
    for (uint32_t i = 0; i < count; ++i) {
        const CModelRecord target = s.to.Element("obstacles", i);
        // Copies the new record's size in bytes, which works only while old and new obstacle begin
        // with the same members. The flag is set after the copy, since the copy would overwrite
        // it.
        std::memcpy(target.Data(), from.Element("obstacles", i).Data(), target.Size());
        target.Set<uint32_t>("flags", target.Get<uint32_t>("flags") | 0x1u);
    }
    Clouds(s.to).ForEach("emitters", [](const CModelRecord& emitter, uint32_t) {
        emitter.Set<uint32_t>("flags", emitter.Get<uint32_t>("flags") | 0x10000u);
    });
}

void Step24(const ModlStep& s) {
    Clouds(s.to).ForEach("emitters", [](const CModelRecord& emitter, uint32_t) {
        const uint32_t flags = emitter.Get<uint32_t>("flags");
        // Bits 14 and 15 become the values 2 and 4 of a member of their own. Flags of 0xC001 give
        // emitterFlags 6, and the line below leaves 0x1.
        emitter.Set<uint32_t>("emitterFlags", ((flags & 0x4000) ? 2u : 0u) + ((flags & 0x8000) ? 4u : 0u));
        emitter.Set<uint32_t>("flags", flags & ~0xC000u);
    });
}

void Step25(const ModlStep& s) {
    Pair(Clouds(s.from), Clouds(s.to), "emitters", [](const CModelRecord& a, const CModelRecord& b) {
        const CModelRecord from = a.Child("flipbook");
        const CModelRecord to = b.Child("flipbook");
        // The number itself is converted, not its bits: 30 becomes 30.0f. Both sides must have a
        // flipbook, as it is optional for an emitter.
        if (from && to)
            to.Set<float>("fps", static_cast<float>(from.Get<uint32_t>("fps")));
    });
    // The member was renamed from "noise" to "jitter", so matching by name does not find it.
    Pair(s.from.Child("streakData"), s.to.Child("streakData"), "streaks",
         [](const CModelRecord& a, const CModelRecord& b) { b.Set<float>("jitter", a.Get<float>("noise")); });
}

// Bool tokens and float values become one property list sorted by id.
void Step26(const ModlStep& s) {
    const CModelRecord from = s.from.Child("properties");
    if (!from)
        return;
    std::vector<ModelPropertyData> properties;
    from.ForEach("boolTokens", [&](const CModelRecord& token, uint32_t) {
        // A token that is present means true, so the value is 1. The second field tells the two
        // kinds apart: 0 for these, 1 for the floats below.
        properties.push_back({token.Get<uint64_t>(""), 0, 0, 0.0f, 1, nullptr});
    });
    from.ForEach("floatValues", [&](const CModelRecord& value, uint32_t) {
        uint32_t bits;
        const float f = value.Get<float>("value");
        // The property stores the float's bit pattern in an integer, not a rounded number: 1.0f is
        // kept as 0x3F800000.
        std::memcpy(&bits, &f, 4);
        properties.push_back({value.Get<uint64_t>("token"), 1, 0, 0.0f, bits, nullptr});
    });
    // Being stable, the sort keeps a bool before a float when both carry the same id, because the
    // bools were added first.
    std::stable_sort(properties.begin(), properties.end(),
                     [](const ModelPropertyData& a, const ModelPropertyData& b) { return a.id < b.id; });
    const uint32_t count = static_cast<uint32_t>(properties.size());
    // The vector ends with this function, so its content is copied to the heap. An empty list
    // gives a null pointer with count 0.
    s.to.SetArray("properties", count, HeapCopy(s.heap, properties.data(), sizeof(ModelPropertyData) * count));
}

// ---- 29 to 47 -------------------------------------------------------------------

void Step29(const ModlStep& s) {
    Pair(s.from, s.to, "materials", [](const CModelRecord& from, const CModelRecord& to) {
        Pair(from, to, "textures", [](const CModelRecord& a, const CModelRecord& b) {
            // The id grew from one byte to four under the same name, so the value is widened here.
            b.Set<uint32_t>("uvAnimId", a.Get<uint8_t>("uvAnimId"));
        });
    });
}

void Step34(const ModlStep& s) {
    const ModelGrannySkeletonV1* skeleton = ModelSkeleton(s.from);
    Pair(s.from, s.to, "meshes", [&](const CModelRecord& from, const CModelRecord& to) {
        // Only the first of a mesh's visibility bones survives, turned from an index back into a
        // token. A mesh without such bones, or data without a skeleton, gets 0.
        uint64_t token = 0;
        if (const CModelRecord first = from.Element("visBoneIndices", 0); first && skeleton)
            token = ModelUtilBoneToken(*skeleton, first.Get<uint32_t>(""));
        to.Set<uint64_t>("visBone", token);
    });
    Pair(s.from.Child("streakData"), s.to.Child("streakData"), "streaks",
         [](const CModelRecord& a, const CModelRecord& b) {
             // The number once stored as acceleration is used as velocity from here on.
             // Acceleration must be cleared explicitly, because matching by name would otherwise
             // leave the old value in it.
             b.Set<Float3>("velocity", a.Get<Float3>("acceleration"));
             b.Set<Float3>("acceleration", {0, 0, 0});
         });
}

void Step35(const ModlStep& s) {
    const CModelRecord from = s.from.Child("lightningData");
    const CModelRecord to = s.to.Child("lightningData");
    Pair(from, to, "bolts", [](const CModelRecord& a, const CModelRecord& b) {
        const uint32_t begin = a.Get<uint32_t>("colorBegin");
        const uint32_t end = a.Get<uint32_t>("colorEnd");
        // One colour becomes three under the same name. Repeating the old value for all three
        // keeps the bolt a single colour.
        b.Set<std::array<uint32_t, 3>>("colorBegin", {begin, begin, begin});
        b.Set<std::array<uint32_t, 3>>("colorEnd", {end, end, end});
        b.Set<Float2>("opacity", {1, 1});
        b.Set<uint8_t>("opacityPreset", 0);
    });
    to.ForEach("nodes", [](const CModelRecord& node, uint32_t) { node.Set<float>("updatePos", 1.0f); });
}

void Step36(const ModlStep& s) {
    // A member that was one byte and is now a float, with the float value that a full byte of 255
    // stands for.
    struct Scale {
        const char* name;
        float factor;
    };
    static constexpr Scale SCALES[] = {
        {"animBlend", 1},     {"drag", 20},           {"gravity", 1},
        {"wind", 1},          {"angleStrength", 10},  {"distanceInnerStrength", 255},
        {"distanceOuterStrength", 255},               {"twistStrength", 10},
    };
    Pair(s.from, s.to, "boneConstraints", [](const CModelRecord& a, const CModelRecord& b) {
        // The byte is taken as a fraction of 255 and scaled: a drag of 51 becomes 51 / 255 * 20 =
        // 4. A factor of 255 gives the old number back, so a distance strength of 100 stays 100.
        for (const Scale& scale : SCALES)
            b.Set<float>(scale.name, static_cast<float>(a.Get<uint8_t>(scale.name)) / 255.0f * scale.factor);
    });
}

void Step38(const ModlStep& s) {
    const CModelRecord model = s.to.Child("model");
    // Returning early keeps the sort away from a null array. The step reads and writes only the
    // new data, as its in-place entry in the table requires.
    if (!model || !model.Count("trackMasks"))
        return;
    auto* masks = static_cast<ModelTrackMaskV63*>(model.Pointer("trackMasks"));
    // Orders the masks by token. The array is sorted as ModelTrackMaskV63 records, so the layout
    // at this version must match that struct; masks with equal tokens keep their order.
    std::stable_sort(masks, masks + model.Count("trackMasks"),
                     [](const ModelTrackMaskV63& a, const ModelTrackMaskV63& b) { return a.token < b.token; });
}

void Step39(const ModlStep& s) {
    Pair(s.from.Child("streakData"), s.to.Child("streakData"), "anchors",
         [](const CModelRecord& a, const CModelRecord& b) {
             // The old single colour goes to both ends, so the anchor shows no gradient after the
             // upgrade.
             b.Set<uint32_t>("colorStart", a.Get<uint32_t>("color"));
             b.Set<uint32_t>("colorEnd", a.Get<uint32_t>("color"));
         });
}

void Step40(const ModlStep& s) {
    Clouds(s.to).ForEach("clouds", [](const CModelRecord& cloud, uint32_t) {
        // The vertex format follows from bit 2 of the cloud's flags; the two formats differ only
        // in bit 3.
        cloud.Set<uint32_t>("fvf", (cloud.Get<uint32_t>("flags") & 0x4) ? 0x119u : 0x111u);
    });
}

// Default distances for the levels of detail the data leaves at 1 or below.
void Step44(const ModlStep& s) {
    Float2 lods = s.to.Get<Float2>("lodOverride");
    // The box starts inside out, so the first mesh sets every side of it. Without meshes it stays
    // infinite, which is harmless because the radius is not used then.
    float low[3] = {INFINITY, INFINITY, INFINITY};
    float high[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool seams = false;
    const uint32_t meshes = s.to.Count("meshes");
    s.to.ForEach("meshes", [&](const CModelRecord& mesh, uint32_t) {
        const Float3 min = mesh.Get<Float3>("minBound");
        const Float3 max = mesh.Get<Float3>("maxBound");
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], min[k]);
            high[k] = std::max(high[k], max[k]);
        }
        // One mesh with seam vertices is enough to switch the whole model to the smaller fractions
        // below.
        seams = seams || mesh.Count("seamVertIndices") != 0;
    });
    const float dx = high[0] - low[0], dy = high[1] - low[1], dz = high[2] - low[2];
    // Half the diagonal of the box around all meshes. A box of 2 by 4 by 4 has the diagonal 6 and
    // so the radius 3.
    const float radius = 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz);
    const float fractions[2] = {seams ? 0.07f : 0.16f, seams ? 0.03f : 0.09f};
    const float empty[2] = {800.0f, 1800.0f};
    for (int level = 0; level < 2; ++level)
        if (lods[level] <= 1.0f)
            lods[level] = meshes ? radius / (fractions[level] * 0.767327f) : empty[level];
    s.to.Set<Float2>("lodOverride", lods);
}

// The skeleton is named by the hash of its bone names.
void Step46(const ModlStep& s) {
    const CModelRecord model = s.to.Child("model");
    const CModelRecord skeleton = model ? model.Child("Skeleton") : CModelRecord();
    if (!skeleton)
        return;
    const auto* kit = reinterpret_cast<const ModelGrannySkeletonV1*>(skeleton.Data());
    // A 32-bit number has at most 10 digits, so 16 characters hold it with its terminator. The
    // buffer is local, which is why the name stored below is a heap copy.
    char text[16];
    std::snprintf(text, sizeof(text), "%u", ModelSkeletonNameHash(*kit));
    skeleton.Set<const char*>("Name", HeapText(s.heap, text));
}

// The token of a morph's mesh: the name after its last ':', without a final
// "shape" (any case) when something precedes it.
uint64_t MorphMeshToken(const char* name) {
    if (!name)
        return 0;
    std::string part = ModelNameAfterColon(name);
    // Six characters are needed so that at least one remains: "rig:HeadShape" gives the token of
    // "Head", while "rig:Shape" keeps "Shape".
    if (part.size() >= 6 && ModelNameCompareNoCase(part.c_str() + part.size() - 5, "shape") == 0)
        part.resize(part.size() - 5);
    return Token64(part.c_str()).Bits();
}

// Index and vector arrays joined into one list of morph vertices.
ModelMeshMorphVertV66* JoinMorph(const ModlStep& s, const CModelRecord& morph, const char* indicesName,
                                 const char* vectorsName, uint32_t* outCount) {
    const uint32_t indices = morph.Count(indicesName);
    const uint32_t vectors = morph.Count(vectorsName);
    (void)DATA_CHECK_OK(indices == vectors, "model upgrade: a morph target has %u indices for %u vectors", indices,
                        vectors);
    // With 10 indices and 8 vectors the mismatch is reported and 8 entries are made, so neither
    // array is read past its end.
    const uint32_t count = std::min(indices, vectors);
    auto* joined = HeapArray<ModelMeshMorphVertV66>(s.heap, count);
    const auto* index = static_cast<const uint8_t*>(morph.Pointer(indicesName));
    const auto* vector = static_cast<const uint8_t*>(morph.Pointer(vectorsName));
    for (uint32_t i = 0; i < count; ++i) {
        // Indices take 2 bytes and vectors 12, each packed without gaps. Entry 3 is read from
        // bytes 6 to 7 of the one and bytes 36 to 47 of the other.
        std::memcpy(&joined[i].index, index + 2 * size_t{i}, 2);
        std::memcpy(joined[i].vector, vector + 12 * size_t{i}, 12);
    }
    *outCount = count;
    return joined;
}

void Step47(const ModlStep& s) {
    Pair(s.from, s.to, "meshes", [&](const CModelRecord& fromMesh, const CModelRecord& toMesh) {
        Pair(fromMesh, toMesh, "morphTargets", [&](const CModelRecord& a, const CModelRecord& b) {
            // Each JoinMorph call sets the count anew, so it must be stored with SetArray before
            // the next call.
            uint32_t count = 0;
            ModelMeshMorphVertV66* positions = JoinMorph(s, a, "positionIndices", "positions", &count);
            b.SetArray("positions", count, positions);
            ModelMeshMorphVertV66* normals = JoinMorph(s, a, "normalIndices", "normals", &count);
            b.SetArray("normals", count, normals);
            // The token is made from the old record's name, which is where the name of the
            // target's mesh can still be read.
            b.Set<uint64_t>("mesh", MorphMeshToken(a.Get<const char*>("name")));
        });
    });
}

// ---- 48 to 65 -------------------------------------------------------------------

const KitStoredMesh* MeshOf(const ModlStep& s, const CModelRecord& mesh) {
    // The kit bytes and their pointer table are regrouped into the struct the loader takes. The
    // record's byte array is called "animation" although it holds a mesh here.
    const CModelRecord blob = mesh.Child("grannyMesh");
    ModelKitBlob kit{};
    kit.animationCount = blob.Count("animation");
    kit.animation = static_cast<uint8_t*>(blob.Pointer("animation"));
    kit.pointersCount = blob.Count("pointers");
    kit.pointers = static_cast<uint32_t*>(blob.Pointer("pointers"));
    // Null for an empty or damaged blob, so every caller tests the result. Each call loads the
    // blob again into new heap memory.
    return ModelKitMeshLoad(kit, ModelUpgradePointerSize(s.context), s.heap);
}

// The sphere passes through the corners of the box. From (0,0,0) to (2,4,4) the centre is (1,2,2),
// the half sizes are 1, 2 and 2, and the radius is the root of 9, so 3.
GrBoundData BoundOfBox(const float min[3], const float max[3]) {
    GrBoundData bound{};
    float squares = 0;
    for (int k = 0; k < 3; ++k) {
        bound.center[k] = 0.5f * (min[k] + max[k]);
        bound.boxExtent[k] = 0.5f * (max[k] - min[k]);
        squares += bound.boxExtent[k] * bound.boxExtent[k];
    }
    bound.sphereRadius = std::sqrt(squares);
    return bound;
}

// Starts inside out, so the first point sets both corners and a box that never grew can be
// recognised by its first axis alone.
struct Box {
    float min[3] = {INFINITY, INFINITY, INFINITY};
    float max[3] = {-INFINITY, -INFINITY, -INFINITY};
    bool Empty() const { return min[0] > max[0]; }
    void Grow(const float p[3]) {
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
    // An empty box gives a zero bound, as its infinite corners would otherwise end up in the file.
    GrBoundData Bound() const { return Empty() ? GrBoundData{} : BoundOfBox(min, max); }
};

// The graphics layer's bound of points: their box, and the sphere through
// the farthest of them.
GrBoundData BoundOfPoints(const std::vector<float>& points) {
    GrBound bound;
    // The points are a flat list of x, y, z, so 12 is the distance in bytes from one to the next
    // and a third of the floats is the number of points.
    GrBoundSetPoints(&bound, static_cast<uint32_t>(points.size() / 3), points.data(), 12);
    GrBoundData out{};
    std::memcpy(out.center, &bound.m_center, 12);
    std::memcpy(out.boxExtent, &bound.m_boxExtent, 12);
    out.sphereRadius = bound.m_sphereRadius;
    return out;
}

// One bound per bone binding: by the influences' bones when vertices carry
// weights, by each vertex's first bone otherwise, all vertices in one bound
// without either.
void MeshBounds(const KitStoredMesh& mesh, uint32_t fvf, uint32_t bindings, GrBoundData* bounds) {
    // The caller supplies an array of "bindings" bounds, at least one. When the vertices or their
    // positions are missing, the array is left untouched.
    const KitVertexData* data = mesh.primaryVertexData;
    if (!data || !data->vertexType || !data->vertices || !(fvf & GR_FVF_POSITION))
        return;
    const uint32_t stride = GrFvfCalcStride(fvf);
    const uint32_t group = GrFvfGroupOffset(fvf);
    auto vertex = [&](uint32_t v) { return data->vertices + size_t{stride} * v; };
    // The position is read from the first 12 bytes of a vertex, copied out because packed vertices
    // need not be aligned.
    auto position = [&](uint32_t v, float out[3]) { std::memcpy(out, vertex(v), 12); };
    if ((fvf & GR_FVF_WEIGHTS) && (fvf & GR_FVF_GROUP)) {
        std::vector<Box> boxes(bindings);
        for (uint32_t v = 0; v < data->vertexCount; ++v) {
            float p[3];
            position(v, p);
            for (uint32_t k = 0; k < 4; ++k) {
                // The four weights sit in the 4 bytes right before the four binding indices. With
                // a group offset of 16, weights are bytes 12 to 15 and indices 16 to 19.
                const uint8_t weight = vertex(v)[group - 4 + k];
                const uint8_t bone = vertex(v)[group + k];
                // A weight of 0 marks an unused slot, whose index is not even checked. A vertex
                // with several weights grows the box of each binding it names.
                if (weight && DATA_CHECK_OK(bone < bindings, "model upgrade: a vertex names binding %u of %u", bone,
                                            bindings))
                    boxes[bone].Grow(p);
            }
        }
        for (uint32_t i = 0; i < bindings; ++i) {
            (void)DATA_CHECK_OK(!boxes[i].Empty(), "model upgrade: bone binding %u bounds no vertex", i);
            // A binding without vertices is reported but still gets an entry, so bounds and
            // bindings stay in step by index.
            bounds[i] = boxes[i].Bound();
        }
        return;
    }
    if (fvf & GR_FVF_GROUP) {
        // First pass: how many vertices each binding has. The second pass below hands out that
        // many vertices to each binding in turn.
        std::vector<uint32_t> counts(bindings);
        for (uint32_t v = 0; v < data->vertexCount; ++v) {
            const uint8_t bone = vertex(v)[group];
            if (DATA_CHECK_OK(bone < bindings, "model upgrade: a vertex names binding %u of %u", bone, bindings))
                ++counts[bone];
        }
        uint32_t next = 0;
        for (uint32_t i = 0; i < bindings; ++i) {
            std::vector<float> points;
            // Vertices are taken in stored order, not looked up by their index. Counts of 3 and 2
            // give vertices 0 to 2 to binding 0 and 3 to 4 to binding 1, which are their own
            // vertices when the mesh stores them in binding order.
            for (uint32_t n = 0; n < counts[i] && next < data->vertexCount; ++n, ++next) {
                points.resize(points.size() + 3);
                position(next, points.data() + points.size() - 3);
            }
            bounds[i] = BoundOfPoints(points);
        }
        return;
    }
    std::vector<float> points(3 * size_t{data->vertexCount});
    for (uint32_t v = 0; v < data->vertexCount; ++v)
        position(v, points.data() + 3 * size_t{v});
    // Without bone data the first bound covers the whole mesh; it exists because the caller
    // allocates at least one.
    bounds[0] = BoundOfPoints(points);
}

void Step48(const ModlStep& s) {
    s.to.ForEach("meshes", [&](const CModelRecord& mesh, uint32_t) {
        const KitStoredMesh* kit = MeshOf(s, mesh);
        // At least one bound is made, even for a mesh whose kit data is missing or has no bone
        // bindings.
        const uint32_t bindings = std::max<uint32_t>(kit ? kit->boneBindingCount : 0, 1);
        auto* bounds = HeapArray<GrBoundData>(s.heap, bindings);
        uint32_t fvf = 0;
        if (kit && ModelKitMeshFormat(*kit, &fvf))
            MeshBounds(*kit, fvf, bindings, bounds);
        mesh.SetArray("bounds", bindings, bounds);
    });
}

void Step50(const ModlStep& s) {
    s.to.Child("lightningData").ForEach("systems", [](const CModelRecord& system, uint32_t) {
        system.Set<uint32_t>("fvf", 0x111);
    });
}

// The engine material index a kit material names in its extended data.
bool MaterialIndexOf(const KitMaterial& material, int32_t* index) {
    const KitMemberDef* type = material.extendedDataType;
    // Accepts only a type made of exactly one 32-bit integer with the expected name. The order of
    // the tests matters: the second entry is looked at only once the first is known not to be the
    // end of the list.
    if (!type || !material.extendedDataObject || type[0].kind != KIT_MEMBER_INT32 || !type[0].name ||
        std::strcmp(type[0].name, KIT_INT32_TYPE[0].name) != 0 || type[0].arrayWidth > 1 ||
        type[1].kind != KIT_MEMBER_END)
        return false;
    std::memcpy(index, material.extendedDataObject, 4);
    return true;
}

void Step51(const ModlStep& s) {
    const uint32_t materials = s.from.Count("materials");
    // The old material list becomes the single permutation with token 0. Data without materials
    // gets no permutation at all.
    if (materials) {
        const CModelRecord permutation = s.to.Make(s.heap, "permutations");
        permutation.Set<uint64_t>("token", 0);
        permutation.Make(s.heap, "materials", materials);
        for (uint32_t i = 0; i < materials; ++i) {
            const CModelRecord material = permutation.Element("materials", i);
            // The block copy needs old and new material to begin alike. materialId is set
            // afterwards and records the position in the old list.
            std::memcpy(material.Data(), s.from.Element("materials", i).Data(), material.Size());
            material.Set<uint32_t>("materialId", i);
        }
    }
    s.to.ForEach("meshes", [&](const CModelRecord& mesh, uint32_t) {
        const KitStoredMesh* kit = MeshOf(s, mesh);
        // Only the mesh's first material binding counts; a mesh without bindings has neither index
        // nor name.
        const KitMaterial* material =
            kit && kit->materialBindingCount && kit->materialBindings ? kit->materialBindings[0].material : nullptr;
        int32_t index = -1;
        if (material && !MaterialIndexOf(*material, &index))
            index = -1;
        // A mesh without a usable index stores -1 as an unsigned number, that is 0xFFFFFFFF.
        mesh.Set<uint32_t>("materialIndex", static_cast<uint32_t>(index));
        mesh.Set<const char*>("materialName", material ? HeapText(s.heap, material->name) : nullptr);
    });
    Pair(s.from.Child("lightningData"), s.to.Child("lightningData"), "nodes",
         [](const CModelRecord& a, const CModelRecord& b) {
             const float radius = a.Get<float>("radius");
             // A single radius becomes a range whose two ends are equal, so the size does not
             // change.
             b.Set<Float2>("radius", {radius, radius});
         });
    s.to.ForEach("clothData", [](const CModelRecord& cloth, uint32_t) {
        cloth.ForEach("obstacles", [](const CModelRecord& obstacle, uint32_t) {
            for (const char* name : {"depth", "height", "radius", "width"})
                obstacle.Set<float>(name, 1.0f);
        });
    });
}

// Distance constraints as halves between ascending vertex pairs, those
// anchored on a hard-locked vertex first. A constraint between two locked
// vertices ties nothing and is left out.
void ConvertConstraints(const ModlStep& s, const CModelRecord& from, const CModelRecord& to, const char* list,
                        uint32_t hardLocks) {
    const uint32_t count = from.Count(list);
    auto* converted = HeapArray<ModelClothConstraintV65>(s.heap, count);
    uint32_t kept = 0;
    from.ForEach(list, [&](const CModelRecord& old, uint32_t) {
        const uint16_t a = old.Get<uint16_t>("vertIndexA");
        const uint16_t b = old.Get<uint16_t>("vertIndexB");
        // With 4 locked vertices, (2, 9) is anchored and gets relationship 0, (7, 5) gets 1 and is
        // stored as 5, 7, and (1, 3) is reported and dropped.
        const bool anchored = a < hardLocks;
        if (anchored && !DATA_CHECK_OK(b >= hardLocks, "model upgrade: a cloth constraint joins locked vertices %u and %u",
                                       a, b))
            return;
        ModelClothConstraintV65& c = converted[kept++];
        c.distance = MathFloatToHalf(old.Get<float>("distance"));
        c.relationship = anchored ? 0 : 1;
        c.vertIndexA = std::min(a, b);
        c.vertIndexB = std::max(a, b);
    });
    // Puts the anchored constraints first while both groups keep their old inner order.
    std::stable_sort(converted, converted + kept, [](const ModelClothConstraintV65& x, const ModelClothConstraintV65& y) {
        return x.relationship < y.relationship;
    });
    // The array was sized for all old constraints; the count stored is only that of the ones kept.
    to.SetArray(list, kept, converted);
}

void Step52(const ModlStep& s) {
    Pair(s.from, s.to, "clothData", [&](const CModelRecord& from, const CModelRecord& to) {
        for (const char* name : {"drag", "compressibility", "stretchiness"})
            to.Set<float>(name, 0.0f);
        const uint16_t locks = to.Get<uint16_t>("lockCount");
        ConvertConstraints(s, from, to, "lod0Constraints", locks);
        ConvertConstraints(s, from, to, "lod1Constraints", locks);
        const uint32_t soft = from.Count("softLocks");
        const auto* weights = static_cast<const uint8_t*>(from.Pointer("softLocks"));
        auto* softLocks = HeapArray<ModelClothSoftLockV65>(s.heap, soft);
        // The old list holds bare weights whose vertices follow the hard-locked ones. With 4 hard
        // locks, weights 0, 1 and 2 belong to vertices 4, 5 and 6, and the new record names the
        // vertex itself.
        for (uint32_t i = 0; i < soft; ++i)
            softLocks[i] = {weights[i], static_cast<uint16_t>(locks + i)};
        to.SetArray("softLocks", soft, softLocks);
    });
}

// The model's obstacles and every cloth's own become one list.
void Step53(const ModlStep& s) {
    // Everything is counted first because the joined list is allocated once, at its full size.
    uint32_t total = s.from.Count("obstacles");
    s.from.ForEach("clothData", [&](const CModelRecord& cloth, uint32_t) { total += cloth.Count("obstacles"); });
    s.to.Make(s.heap, "obstacles", total);
    // Runs on through both passes, so the model's own obstacles come first and each cloth's
    // follow. With 2 of the model and cloths of 3 and 1, the cloths get the indices 2, 3, 4 and 5.
    uint32_t next = 0;
    s.from.ForEach("obstacles", [&](const CModelRecord& old, uint32_t) {
        const CModelRecord obstacle = s.to.Element("obstacles", next++);
        obstacle.Set<uint64_t>("bone", old.Get<uint64_t>("bone"));
        obstacle.Set<uint8_t>("type", old.Get<uint8_t>("type"));
        obstacle.Set<uint8_t>("response", old.Get<uint8_t>("response"));
        obstacle.Set<uint32_t>("flags", old.Get<uint32_t>("flags"));
        obstacle.Set<float>("dragCoef", old.Get<float>("dragCoef"));
        obstacle.Set<float>("gravityCoef", old.Get<float>("gravityCoef"));
        // The old triple has no names for its numbers. The first one fills both length and radius,
        // since which of them applies depends on the obstacle.
        const Float3 geo = old.Get<Float3>("geoData");
        obstacle.Set<float>("length", geo[0]);
        obstacle.Set<float>("width", geo[1]);
        obstacle.Set<float>("height", geo[2]);
        obstacle.Set<float>("radius", geo[0]);
    });
    Pair(s.from, s.to, "clothData", [&](const CModelRecord& fromCloth, const CModelRecord& toCloth) {
        const uint32_t count = fromCloth.Count("obstacles");
        auto* indices = HeapArray<uint32_t>(s.heap, count);
        fromCloth.ForEach("obstacles", [&](const CModelRecord& old, uint32_t i) {
            // The index is noted before the counter moves on, so it names the very element filled
            // below.
            indices[i] = next;
            const CModelRecord obstacle = s.to.Element("obstacles", next++);
            obstacle.Set<uint64_t>("bone", old.Get<uint64_t>("bone"));
            obstacle.Set<uint8_t>("type", old.Get<uint8_t>("type"));
            obstacle.Set<uint8_t>("response", 3);
            // The cloth's obstacle calls the same measure "depth", so it is carried by hand.
            obstacle.Set<float>("length", old.Get<float>("depth"));
            for (const char* name : {"width", "height", "radius"})
                obstacle.Set<float>(name, old.Get<float>(name));
        });
        toCloth.SetArray("obstacleIndices", count, indices);
    });
}

void Step55(const ModlStep& s) {
    s.to.ForEach("boneOffsetData", [](const CModelRecord& offset, uint32_t) {
        // A 3 by 4 identity matrix: no rotation, no scale and no offset.
        offset.Set<std::array<float, 12>>("boneInverseOffset", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    });
}

void Step58(const ModlStep& s) {
    Pair(s.from.Child("lightningData"), s.to.Child("lightningData"), "bolts",
         [](const CModelRecord& a, const CModelRecord& b) {
             const float thickness = a.Get<float>("thickness");
             b.Set<Float2>("thicknessRange", {thickness, thickness});
             // The period becomes its reciprocal: 0.5 gives 2. The lower limit of 0.001 keeps a
             // period of 0 from dividing by zero and caps the frequency at 1000.
             b.Set<float>("frequency", 1.0f / std::max(a.Get<float>("period"), 0.001f));
             b.Set<uint32_t>("groupMax", 1);
             b.Set<uint32_t>("groupMin", 1);
         });
}

void Step59(const ModlStep& s) {
    s.to.Child("lightningData").ForEach("bolts", [](const CModelRecord& bolt, uint32_t) {
        bolt.Set<Float2>("texRange", {0, 1});
    });
}

void Step60(const ModlStep& s) {
    s.to.ForEach("clothData", [](const CModelRecord& cloth, uint32_t) {
        // Clears bit 5 together with the group bindings, which are emptied in the next line. Both
        // edits touch only the new data, as the step runs in place.
        cloth.Set<uint8_t>("flags", cloth.Get<uint8_t>("flags") & ~0x20);
        cloth.SetArray("groupBindings", 0, nullptr);
    });
}

void Step61(const ModlStep& s) {
    s.to.ForEach("obstacles", [](const CModelRecord& obstacle, uint32_t) { obstacle.Set<uint32_t>("affinity", 16); });
    Clouds(s.to).ForEach("emitters", [](const CModelRecord& emitter, uint32_t) {
        emitter.Set<uint32_t>("affinity", 16);
    });
}

// The skeleton and the properties become chunks of their own, at version 0.
void Step62(const ModlStep& s) {
    IPackFile* pack = s.context->pack;
    const CModelRecord model = s.from.Child("model");
    // The sphere record is made even without a model, so the new data has one in every case; only
    // its values depend on the model.
    const CModelRecord sphere = s.to.Make(s.heap, "boundingSphere");
    if (model) {
        sphere.Set<Float3>("center", model.Get<Float3>("center"));
        sphere.Set<float>("radius", model.Get<float>("radius"));
    }

    ModelFileSkeletonV0 skeleton{};
    skeleton.fileReference = s.from.Get<const char16_t*>("modelReference");
    // A model that refers to another file for its skeleton stores just that reference. The
    // skeleton's own data are gathered only when there is no reference.
    if (!skeleton.fileReference && model) {
        auto* data = HeapArray<ModelSkeletonDataV0>(s.heap, 1);
        // The old model record is used as it is rather than copied, so its layout has to be that
        // of ModelGrannyModelV1. The arrays below likewise still belong to the old data.
        data->grannyModel = reinterpret_cast<ModelGrannyModelV1*>(model.Data());
        data->boneConstraintsCount = s.from.Count("boneConstraints");
        data->boneConstraints = static_cast<ModelBoneConstraintV63*>(s.from.Pointer("boneConstraints"));
        data->boneFlagsCount = model.Count("boneFlags");
        data->boneFlags = static_cast<uint32_t*>(model.Pointer("boneFlags"));
        data->emitterBonesCount = model.Count("emitterBones");
        data->emitterBones = static_cast<uint32_t*>(model.Pointer("emitterBones"));
        data->trackMasksCount = model.Count("trackMasks");
        data->trackMasks = static_cast<ModelTrackMaskV63*>(model.Pointer("trackMasks"));
        // The symmetries hang on the skeleton record inside the model, not on the model, and are
        // left out when it is missing.
        if (const CModelRecord bones = model.Child("Skeleton")) {
            data->boneSymmetriesCount = bones.Count("boneSymmetries");
            data->boneSymmetries = static_cast<ModelBoneSymmetryV0*>(bones.Pointer("boneSymmetries"));
        }
        skeleton.skeletonData = data;
    }
    // Written in every case, also when there is neither a reference nor a model and the record is
    // empty.
    pack->WriteChunk(MODEL_CHUNK_SKEL, 0, ModelFileChunkSchema(MODEL_CHUNK_SKEL, 0), &skeleton);

    ModelFileProperties properties{};
    properties.fixedOffsetDataCount = s.from.Count("fixedOffsetData");
    properties.fixedOffsetData = static_cast<ModelFixedOffsetData*>(s.from.Pointer("fixedOffsetData"));
    properties.propertiesCount = s.from.Count("properties");
    properties.properties = static_cast<ModelPropertyData*>(s.from.Pointer("properties"));
    pack->WriteChunk(MODEL_CHUNK_PRPS, 0, MODEL_FILE_PROPERTIES, &properties);
}

void Step63(const ModlStep& s) {
    Pair(s.from, s.to, "permutations", [](const CModelRecord& fromPermutation, const CModelRecord& toPermutation) {
        Pair(fromPermutation, toPermutation, "materials", [](const CModelRecord& from, const CModelRecord& to) {
            Pair(from, to, "texTransforms", [](const CModelRecord& a, const CModelRecord& b) {
                // The one-byte switch becomes bit 0 of a flags member; any value other than 0 sets
                // it.
                b.Set<uint32_t>("flags", a.Get<uint8_t>("random") ? 1u : 0u);
            });
        });
    });
}

// The geometry of one old mesh from its kit mesh.
ModelMeshGeometryV0* GeometryOf(const ModlStep& s, const CModelRecord& mesh, const KitStoredMesh* kit) {
    auto* geometry = HeapArray<ModelMeshGeometryV0>(s.heap, 1);
    // The levels of detail come from the old record, not from the kit, so they are set before the
    // kit is tested and survive a damaged one.
    geometry->lodsCount = mesh.Count("lods");
    geometry->lods = static_cast<ModelMeshIndexDataV1*>(mesh.Pointer("lods"));
    uint32_t fvf = 0;
    if (!kit || !ModelKitMeshFormat(*kit, &fvf))
        return geometry;
    if (const KitVertexData* data = kit->primaryVertexData; data && data->vertices && data->vertexType) {
        geometry->verts.vertexCount = data->vertexCount;
        geometry->verts.mesh.fvf = fvf;
        // Counted in bytes, not vertices: 100 vertices of 32 bytes give 3200.
        geometry->verts.mesh.verticesCount = data->vertexCount * GrFvfCalcStride(fvf);
        geometry->verts.mesh.vertices = data->vertices;
    }
    if (const KitMeshTopology* topology = kit->primaryTopology) {
        geometry->indices.indicesCount = topology->indexCount;
        // Vertices and indices are not copied; they point into the kit tree, which lives on the
        // same heap as the geometry.
        geometry->indices.indices = topology->indices;
    }
    return geometry;
}

// The meshes become the geometry chunk, at version 0.
void Step65(const ModlStep& s) {
    const uint32_t count = s.from.Count("meshes");
    auto** meshes = HeapArray<ModelMeshDataV0*>(s.heap, count);
    s.from.ForEach("meshes", [&](const CModelRecord& old, uint32_t i) {
        auto* mesh = HeapArray<ModelMeshDataV0>(s.heap, 1);
        mesh->visBone = old.Get<uint64_t>("visBone");
        mesh->morphTargetsCount = old.Count("morphTargets");
        mesh->morphTargets = static_cast<ModelMeshMorphTargetV66*>(old.Pointer("morphTargets"));
        mesh->flags = old.Get<uint32_t>("flags");
        mesh->seamVertIndicesCount = old.Count("seamVertIndices");
        mesh->seamVertIndices = static_cast<uint32_t*>(old.Pointer("seamVertIndices"));
        mesh->meshName = old.Get<uint64_t>("meshName");
        const Float3 min = old.Get<Float3>("minBound");
        const Float3 max = old.Get<Float3>("maxBound");
        std::memcpy(mesh->minBound, min.data(), 12);
        std::memcpy(mesh->maxBound, max.data(), 12);
        mesh->boundsCount = old.Count("bounds");
        mesh->bounds = static_cast<GrBoundData*>(old.Pointer("bounds"));
        mesh->materialIndex = old.Get<uint32_t>("materialIndex");
        mesh->materialName = old.Get<const char*>("materialName");
        // Loaded once per mesh and used for both the bone names and the geometry below.
        const KitStoredMesh* kit = MeshOf(s, old);
        if (kit && kit->boneBindingCount && kit->boneBindings) {
            mesh->boneNamesCount = kit->boneBindingCount;
            // The names themselves stay in the kit tree; only the array of pointers to them is
            // new.
            mesh->boneNames = HeapArray<const char*>(s.heap, kit->boneBindingCount);
            for (uint32_t b = 0; b < kit->boneBindingCount; ++b)
                mesh->boneNames[b] = kit->boneBindings[b].boneName;
        }
        mesh->geometry = GeometryOf(s, old, kit);
        meshes[i] = mesh;
    });
    ModelFileGeometryV0 geometry{count, meshes};
    // The geometry record is local, so the chunk is written before the function returns and the
    // record goes away.
    s.context->pack->WriteChunk(MODEL_CHUNK_GEOM, 0, ModelFileChunkSchema(MODEL_CHUNK_GEOM, 0), &geometry);
}

// ---- The table ------------------------------------------------------------------

constexpr ModelModlVersionTable ModlVersions() {
    ModelModlVersionTable t{};
    struct Range {
        unsigned first;
        const PackFieldDef* layout;
    };
    // Must be listed by ascending version. Each row names the first version of a layout, which
    // holds until the next row: entries 0 to 5 use the first, 6 and 7 the second, 8 to 10 the
    // third.
    constexpr Range LAYOUTS[] = {
        {0, DATA_V0.fields},   {6, DATA_V6.fields},   {8, DATA_V8.fields},   {11, DATA_V11.fields},
        {20, DATA_V20.fields}, {21, DATA_V21.fields}, {23, DATA_V23.fields}, {24, DATA_V24.fields},
        {25, DATA_V25.fields}, {26, DATA_V26.fields}, {29, DATA_V29.fields}, {34, DATA_V34.fields},
        {35, DATA_V35.fields}, {36, DATA_V36.fields}, {39, DATA_V39.fields}, {40, DATA_V40.fields},
        {47, DATA_V47.fields}, {48, DATA_V48.fields}, {50, DATA_V50.fields}, {51, DATA_V51.fields},
        {52, DATA_V52.fields}, {53, DATA_V53.fields}, {55, DATA_V55.fields}, {58, DATA_V58.fields},
        {59, DATA_V59.fields}, {61, DATA_V61.fields}, {62, DATA_V62.fields}, {63, DATA_V63.fields},
        {65, MODEL_FILE_DATA_V65},
    };
    // Each row fills the table to its end and the next one overwrites the rest, so the last layout
    // also covers the highest version.
    for (const Range& range : LAYOUTS)
        for (unsigned v = range.first; v <= MODEL_VERSION_MODL; ++v)
            t.entries[v].rootType = range.layout;
    struct StepAt {
        unsigned version;
        PackFilterProc step;
    };
    // The two numbers in a row have to agree. The first selects the entry, while the one given to
    // RunStep selects the layouts the step sees.
    constexpr StepAt STEPS[] = {
        {6, RunStep<6, Step6>},    {8, RunStep<8, Step8>},    {11, RunStep<11, Step11>}, {20, RunStep<20, Step20>},
        {21, RunStep<21, Step21>}, {23, RunStep<23, Step23>}, {24, RunStep<24, Step24>}, {25, RunStep<25, Step25>},
        {26, RunStep<26, Step26>}, {29, RunStep<29, Step29>}, {34, RunStep<34, Step34>}, {35, RunStep<35, Step35>},
        {36, RunStep<36, Step36>}, {38, RunStep<38, Step38>}, {39, RunStep<39, Step39>}, {40, RunStep<40, Step40>},
        {44, RunStep<44, Step44>}, {46, RunStep<46, Step46>}, {47, RunStep<47, Step47>}, {48, RunStep<48, Step48>},
        {50, RunStep<50, Step50>}, {51, RunStep<51, Step51>}, {52, RunStep<52, Step52>}, {53, RunStep<53, Step53>},
        {55, RunStep<55, Step55>}, {58, RunStep<58, Step58>}, {59, RunStep<59, Step59>}, {60, RunStep<60, Step60>},
        {61, RunStep<61, Step61>}, {62, RunStep<62, Step62>}, {63, RunStep<63, Step63>}, {65, RunStep<65, Step65>},
    };
    for (const StepAt& step : STEPS)
        t.entries[step.version].filterFunc = step.step;
    // Steps that only edit the new data: where the layout stays they work
    // on the chunk in place.
    for (unsigned v : {38u, 44u, 46u, 60u})
        t.entries[v].inPlace = 1;
    // A version listed here must have no step and no layout of its own; the check below stops the
    // build otherwise.
    for (unsigned v : {30u, 31u, 32u, 33u, 41u, 42u, 45u, 49u, 54u, 56u, 57u, 64u})
        t.entries[v].skip = 1;
    return t;
}

constexpr ModelModlVersionTable MODL_VERSIONS = ModlVersions();

// A skipped entry shares the layout of the one before it: the step after it
// receives the data in that layout.
constexpr bool SkippedEntriesShareLayouts() {
    // Begins at 1 because every entry is compared with the one before it.
    for (unsigned v = 1; v < MODEL_VERSION_MODL; ++v)
        if (MODL_VERSIONS.entries[v].skip &&
            (MODL_VERSIONS.entries[v].rootType != MODL_VERSIONS.entries[v - 1].rootType ||
             MODL_VERSIONS.entries[v].filterFunc))
            return false;
    return true;
}
static_assert(SkippedEntriesShareLayouts());

// An in-place step keeps the layout of the entry before it. (Whether it has a
// step function is not asked here: with the sanitizers a function's address is
// not a constant the compiler may compare with null.)
constexpr bool InPlaceStepsKeepTheirLayouts() {
    for (unsigned v = 1; v <= MODEL_VERSION_MODL; ++v)
        if (MODL_VERSIONS.entries[v].inPlace &&
            MODL_VERSIONS.entries[v].rootType != MODL_VERSIONS.entries[v - 1].rootType)
            return false;
    return true;
}
static_assert(InPlaceStepsKeepTheirLayouts());

}  // namespace modl_steps

// The table holds RunStep functions that themselves read this table for their layouts. That works
// because they read it only when they run, while the table is already complete at compile time.
constexpr ModelModlVersionTable MODEL_MODL_TABLE = modl_steps::MODL_VERSIONS;

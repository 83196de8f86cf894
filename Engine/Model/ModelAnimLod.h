#pragma once
// Animation level-of-detail streaming: animations whose full-detail data
// lives in a file of its own play their low-detail data until that file has
// been loaded on demand. One record per file name is shared by every user;
// records without users stay cached for a while before they are freed.
//
// Everything here runs on the client thread. The per-frame update starts the
// queued loads (at most ANIM_LOD_MAX_LOADS at once, high-priority requests
// excepted), polls the running ones and ages the cached ones.

#include <cstdint>

class CModelFile;
struct KitAnimation;
struct ModelAnimationDataV33;
struct ModelAnimEntry;
struct AnimLod;

enum AnimLodState : int32_t {
    ANIM_LOD_QUEUED = 0,
    ANIM_LOD_LOADING = 1,
    ANIM_LOD_CACHED = 2,
    ANIM_LOD_READY = 3,
    ANIM_LOD_FAILED = 4,
    ANIM_LOD_FREED = 5,
    ANIM_LOD_NEW = 6,
};

constexpr uint32_t ANIM_LOD_MAX_LOADS = 8;
constexpr float ANIM_LOD_CACHE_SECONDS = 30.0f;
constexpr float ANIM_LOD_PRIORITY_HIGH = 0.0f;
constexpr float ANIM_LOD_PRIORITY_NORMAL = 100.0f;

// The record of the file name with one more reference, or a new one (owner
// and parent are kept: the owner referenced, the parent receives the loaded
// animation in its data blob). A high-priority request starts loading at
// once; a normal one waits for the next update.
AnimLod* AnimLodRequest(const char16_t* fileName, CModelFile* owner, ModelAnimationDataV33* parent,
                        bool highPriority);
// One more reference; a cached record becomes ready again.
void AnimLodAddRef(AnimLod* lod);
// Drops a reference (null is ignored). The last reference frees a queued or
// failed record and caches a ready one.
void AnimLodRelease(AnimLod* lod);
// The per-frame step, with the frame's elapsed real time.
void AnimLodUpdate(float elapsedSeconds);
// Cancels the running loads and frees them and the cached records.
void AnimLodShutdown();

AnimLodState AnimLodGetState(const AnimLod* lod);
uint32_t AnimLodGetRefCount(const AnimLod* lod);
// Records in a state (0 to 5).
uint32_t AnimLodCountInState(AnimLodState state);

// 0: full-detail files are requested; 1: the owner's tool chunk supplies a
// high-detail animation where it lists one, else the file is requested;
// 2: nothing is requested and the low-detail animations play.
void AnimLodSetStreamingMode(uint32_t mode);
uint32_t AnimLodGetStreamingMode();

// The animation to play for a record: its own data when it has any (loaded
// or streamed in), else its low-detail one; in mode 2 always the low-detail
// one when the record has it.
const KitAnimation* ModelUtilGetGrannyAnim(const ModelAnimationDataV33* data);
// Requests the full-detail files of the entry's animations (from the owner
// model file) into the entry's handle slots; releases them again.
void ModelUtilRequestAnimLods(CModelFile* owner, ModelAnimEntry* entry, bool highPriority);
void ModelUtilReleaseAnimLods(ModelAnimEntry* entry);

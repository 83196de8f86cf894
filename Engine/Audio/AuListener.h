#pragma once
// What only the game thread knows, brought to the audio thread without
// locking the game's data: the bone positions of sub-emitters and the rays
// the audio thread asks the game to cast (for occlusion and reverb).
//
// Bones: the audio side registers a bone of an owner (an emitter's unique
// id) and the registration travels to the game side, which asks the owner's
// bone notify for every registered bone once per game frame and sends the
// positions back. Positions travel in audio units.
//
// Scans: each audio frame hands up to 8 requests to the game side (the
// reverb's and the emitters' in turn), which keeps at most 7 waiting and
// casts 1 to 4 a frame by quality through the game's scanner; the answers
// go back to their requester.

#include <cstdint>

#include "Engine/Audio/AuUtil.h"
#include "Services/Token/Token.h"

// The game's source of bone positions for one owner.
class IAuBoneNotify {
public:
    // The bone's world position in game units; false when it has none.
    virtual bool GetBonePosition(uint32_t a, uint32_t b, float out[3]) = 0;

protected:
    ~IAuBoneNotify() = default;
};

// A ray to cast: kind 1 is the reverb's, anything else the emitters'.
struct AuScanRequest {
    uint32_t kind;
    uint32_t id;
    float start[3];
    float end[3];
};
static_assert(sizeof(AuScanRequest) == 32);

namespace Audio {

// The game's ray caster.
class IAuScanner {
public:
    // Casts one ray (game units). The answer's words: 0 the hit word, 2 and 3
    // and 8 and 9 copied to the requester, 4 to 6 the hit position (game
    // units); 1 and 7 are not read.
    virtual void CastRay(const AuScanRequest& request, uint32_t answer[10]) = 0;
    // The game's word about where the listener is (position in game units).
    virtual uint64_t QueryListener(const float position[3]) = 0;

protected:
    ~IAuScanner() = default;
};

}  // namespace Audio

// Notification payload of an owner registered on the audio side.
struct AuBoneOwnerPayload {
    uint32_t owner = 0;
    IAuBoneNotify* notify = nullptr;
};

// Rays cast per game frame by audio quality (0 to 4; higher counts as 4).
unsigned AuScanBudget(int quality);

// ---- Audio thread ----

struct AuBoneEntry {
    uint32_t a;
    uint32_t b;
    AuVec3 position;
};
// Starts tracking a bone of an owner at a first position; once per bone.
void AuBoneRegister(uint32_t owner, Token64 bone, const AuVec3& position);
// Stops tracking every bone of an owner.
void AuBoneUnregisterOwner(uint32_t owner);
// A position the game sent.
void AuBonePositionSet(uint32_t a, uint32_t b, uint32_t owner, const float position[3]);
// The owner's bones with their last positions; null (count 0) when none.
const AuBoneEntry* AuBonePositions(uint32_t owner, unsigned* count);
// The requests of this frame, handed to the game side.
void AuScanHandOff();
// Audio shutdown: the bone table is cleared.
void AuBonesClear();

// ---- Game thread ----

// An owner with a bone notify; replaces any record it had. From the audio
// thread the record is made on the game side through a notification.
void AuBoneOwnerAdd(uint32_t owner, IAuBoneNotify* notify);
// The game stops asking the owner's bones; the audio side keeps their last positions.
void AuBoneDetach(uint32_t owner);
bool AuBoneOwnerIsAsked(uint32_t owner);
// Once per game frame: every asked bone's position goes to the audio side.
void AuBonePositionsGameUpdate();
// The notifications of the audio side.
void AuBoneOwnerNotified(uint32_t owner, IAuBoneNotify* notify);
void AuBoneAddNotified(uint32_t owner, uint32_t a, uint32_t b);
void AuBoneOwnerRemoveNotified(uint32_t owner);
void AuScanQueued(const AuScanRequest& request);
// End of the game-side frame: the listener query and this frame's rays.
void AuScanRequestsGameUpdate();
unsigned AuScanWaitingCount();
// Game-side shutdown: bone records and waiting rays are dropped.
void AuListenerGameClear();

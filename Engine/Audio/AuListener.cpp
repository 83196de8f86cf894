/*
 * Keeps bone positions for sounds and carries ray scans between the audio thread and the game
 * thread. The audio side holds each owner's bones and their last positions; the game side holds
 * which bones to ask for and a small ring of waiting rays. Registering a bone sends a message to
 * the game side, whose update asks the owner's notify object and posts scaled positions back as
 * commands. Rays are handed over only as far as the ring has room, judged by two counters, handed
 * and taken, so every path by which a ray leaves the game side must count it.
 */
#include "Engine/Audio/AuListener.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuHooks.h"
#include "Engine/Audio/AuMessage.h"
#include "Engine/Audio/AuThreads.h"

namespace {

using Audio::ContextGet;

// Must stay a power of two, since the indices wrap with a mask of size - 1.
constexpr unsigned LISTENER_SCAN_RING = 8;  // one slot stays empty: at most 7 wait
constexpr unsigned LISTENER_HAND_OFF_MAX = 8;
// Rays cast per game update, indexed by the quality setting.
constexpr unsigned LISTENER_SCAN_BUDGETS[] = {1, 1, 2, 3, 4};

// ---- Audio side ----

struct ListenerAudioState {
    TDictionary<uint64_t, TArray<AuBoneEntry>> bones{8};
    uint32_t scanCounter = 0;
};

ListenerAudioState& ListenerAudio() {
    static ListenerAudioState s_state;
    return s_state;
}

// ---- Game side ----

struct ListenerBonePair {
    uint32_t a;
    uint32_t b;
};

struct ListenerBoneRecord {
    // Null once the owner is detached; the record and its pairs then stay, but nobody is asked.
    IAuBoneNotify* notify = nullptr;
    TArray<ListenerBonePair> pairs;
};

struct ListenerGameState {
    TDictionary<uint64_t, ListenerBoneRecord> records{8};
    AuScanRequest ring[LISTENER_SCAN_RING] = {};
    // Equal indices mean an empty ring; write one slot behind read means a full one.
    unsigned read = 0;
    unsigned write = 0;
};

ListenerGameState& ListenerGame() {
    static ListenerGameState s_state;
    return s_state;
}

// The result tells whether the queue took the message; the scan hand-off counts on it.
bool ListenerNotify(uint32_t type, AuMessageData* data, uint64_t value) {
    return ContextGet().m_audioToGame.Push(type, data, &value);
}

// Game thread: a ray left the ring, cast, dropped or cleared.
void ListenerScansTaken(unsigned count) {
    // Release pairs with the acquire load in AuScanHandOff, which works out the free room from
    // this counter.
    ContextGet().m_scansTaken.fetch_add(count, std::memory_order_release);
}

bool ListenerFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

void ListenerMakeRecord(uint32_t owner, IAuBoneNotify* notify) {
    ASSERTMSG(notify, "bonePosData->notify");
    ListenerGameState& g = ListenerGame();
    // Removing first drops the pairs of an earlier record, so a new notify object starts without
    // bones.
    g.records.Remove(owner);
    g.records[owner].notify = notify;
}

// One ray of the ring; one whose coordinates are not numbers is dropped
// (and still counts against the frame's budget).
void ListenerCastOne(Audio::IAuScanner* scanner, const AuScanRequest& waiting, float scale) {
    // The ray arrives in audio units and is cast in game units, so only this copy is divided. With
    // a scale of 2, a start at 10 is cast from 5 and a hit at 4 goes back as 8.
    AuScanRequest request = waiting;
    for (unsigned k = 0; k < 3; ++k) {
        request.start[k] /= scale;
        request.end[k] /= scale;
    }
    // Tested after the division, so a scale of zero is caught here too.
    if (!ListenerFinite3(request.start)) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Start coordinate of audio scan request is NaN or Inf.");
        return;
    }
    if (!ListenerFinite3(request.end)) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "End coordinate of audio scan request is NaN or Inf.");
        return;
    }
    uint32_t answer[10] = {};
    scanner->CastRay(request, answer);
    AuScanResult result{};
    result.hit = answer[0];
    result.answer[0] = answer[2];
    result.answer[1] = answer[3];
    for (unsigned k = 0; k < 3; ++k) {
        float position;
        // The scanner answers in raw words; 4 to 6 hold the bits of floats, hence the copy instead
        // of a conversion.
        std::memcpy(&position, &answer[4 + k], 4);
        result.point[k] = position * scale;
        // Taken from the untouched request, so the requester gets back exactly the ray it sent,
        // with no rounding from scaling.
        result.start[k] = waiting.start[k];
        result.end[k] = waiting.end[k];
    }
    result.answer2[0] = answer[8];
    result.answer2[1] = answer[9];
    result.requestKind = waiting.kind;
    result.requestId = waiting.id;
    AudioContext().PostAudioCommand(Audio::AUDIO_CMD_SCAN_RESULT, AuMessageDataCreate(result), 0);
}

}  // namespace

// Clamps at both ends: quality -1 gives 1 ray, 2 gives 2, and 9 gives 4 like the last step.
unsigned AuScanBudget(int quality) {
    const int last = static_cast<int>(sizeof LISTENER_SCAN_BUDGETS / sizeof LISTENER_SCAN_BUDGETS[0]) - 1;
    return LISTENER_SCAN_BUDGETS[quality < 0 ? 0 : quality > last ? last : quality];
}

// ---- Audio thread ----

void AuBoneRegister(uint32_t owner, Token64 bone, const AuVec3& position) {
    AU_ASSERT_AUDIO_THREAD();
    TArray<AuBoneEntry>& entries = ListenerAudio().bones[owner];
    const uint32_t a = bone.Low();
    const uint32_t b = bone.High();
    // A bone already known keeps its stored position and sends no second message; later positions
    // come through AuBonePositionSet.
    for (const AuBoneEntry& e : entries)
        if (e.a == a && e.b == b)
            return;
    entries.Add(AuBoneEntry{a, b, position});
    Audio::AuBonePayload p;
    p.a = a;
    p.b = b;
    p.owner = owner;
    p.position[0] = position.x;
    p.position[1] = position.y;
    p.position[2] = position.z;
    ListenerNotify(Audio::VARA_NOTIFY_BONE_ADD, AuMessageDataCreate(p), 0);
}

void AuBoneUnregisterOwner(uint32_t owner) {
    AU_ASSERT_AUDIO_THREAD();
    // An owner without an entry here sends nothing. The owner id travels as the message value, so
    // no payload is needed.
    if (ListenerAudio().bones.Remove(owner))
        ListenerNotify(Audio::VARA_NOTIFY_BONE_OWNER_REMOVE, nullptr, owner);
}

// Overwrites the bone's position, or adds the bone when it is not listed yet. Unlike
// AuBoneRegister it sends no message to the game side.
void AuBonePositionSet(uint32_t a, uint32_t b, uint32_t owner, const float position[3]) {
    TArray<AuBoneEntry>& entries = ListenerAudio().bones[owner];
    const AuVec3 at{position[0], position[1], position[2]};
    for (AuBoneEntry& e : entries)
        if (e.a == a && e.b == b) {
            e.position = at;
            return;
        }
    entries.Add(AuBoneEntry{a, b, at});
}

// The pointer leads into the owner's array, so it holds only until that owner's bones are added to
// or removed. Without bones it is null and the count is 0.
const AuBoneEntry* AuBonePositions(uint32_t owner, unsigned* count) {
    const TArray<AuBoneEntry>* entries = ListenerAudio().bones.Get(owner);
    *count = entries ? entries->Count() : 0;
    return *count ? entries->Data() : nullptr;
}

void AuBonesClear() { ListenerAudio().bones.Clear(); }

void AuScanHandOff() {
    IAuEngineHooks& hooks = AuHooks();
    ListenerAudioState& s = ListenerAudio();
    // The game's ring takes what it has room for and drops the rest: while
    // it casts fewer rays a frame than are asked (slow game frames), the
    // rays asked first in every round would fill it and those asked later
    // never be cast. Only as many are handed as it has room for; the others
    // wait in their requesters' rings, whose round robin goes on from there.
    Audio::CContext& context = ContextGet();
    // Rays an earlier run left in the game's ring count as taken when they
    // leave it: until they have, the difference can be below zero, and the
    // room is the whole ring.
    const int32_t waiting = static_cast<int32_t>(context.m_scansHanded.load(std::memory_order_relaxed) -
                                                 context.m_scansTaken.load(std::memory_order_acquire));
    constexpr int32_t HOLDS = LISTENER_SCAN_RING - 1;
    // With 12 handed and 9 taken, 3 wait and 4 more fit; with 7 waiting the room is 0.
    const unsigned room = static_cast<unsigned>(waiting <= 0 ? HOLDS : waiting < HOLDS ? HOLDS - waiting : 0);
    for (unsigned n = 0; n < LISTENER_HAND_OFF_MAX && n < room; ++n) {
        // Even turns ask the reverb first, odd ones only the emitters.
        const bool reverbTurn = (s.scanCounter++ & 1) == 0;
        AuScanRequest request{};
        // A reverb turn without a reverb ray falls through to the emitters. The counter lives on
        // between calls, so the alternation continues across frames.
        const bool found = (reverbTurn && hooks.ReverbTakeScanRequest(&request)) || hooks.EmittersTakeScanRequest(&request);
        if (!found)
            return;
        // Only a ray the queue accepted is counted: one that never reaches the game side would
        // never be counted as taken, and would use up room for good.
        if (ListenerNotify(Audio::VARA_NOTIFY_SCAN_REQUEST, AuMessageDataCreate(request), 0))
            context.m_scansHanded.fetch_add(1, std::memory_order_relaxed);
    }
}

// ---- Game thread ----

void AuBoneOwnerAdd(uint32_t owner, IAuBoneNotify* notify) {
    // The records belong to the game thread, so a call from the audio thread sends a message
    // instead of touching them.
    if (AuIsAudioThread()) {
        ListenerNotify(Audio::VARA_NOTIFY_BONE_OWNER, AuMessageDataCreate(AuBoneOwnerPayload{owner, notify}), 0);
        return;
    }
    AU_ASSERT_VARA_THREAD();
    ListenerMakeRecord(owner, notify);
}

void AuBoneOwnerNotified(uint32_t owner, IAuBoneNotify* notify) { ListenerMakeRecord(owner, notify); }

void AuBoneAddNotified(uint32_t owner, uint32_t a, uint32_t b) {
    ListenerBoneRecord* record = ListenerGame().records.Get(owner);
    // Bones count only for an owner whose record exists, so the owner has to be added before its
    // bones.
    if (!record)
        return;
    for (const ListenerBonePair& pair : record->pairs)
        if (pair.a == a && pair.b == b)
            return;
    record->pairs.Add(ListenerBonePair{a, b});
}

void AuBoneOwnerRemoveNotified(uint32_t owner) { ListenerGame().records.Remove(owner); }

// Call before the notify object goes away: the position update then skips this owner, while its
// record waits for removal.
void AuBoneDetach(uint32_t owner) {
    AU_ASSERT_VARA_THREAD();
    if (ListenerBoneRecord* record = ListenerGame().records.Get(owner))
        record->notify = nullptr;
}

bool AuBoneOwnerIsAsked(uint32_t owner) {
    const ListenerBoneRecord* record = ListenerGame().records.Get(owner);
    return record && record->notify;
}

void AuBonePositionsGameUpdate() {
    const float scale = AuHooks().GetDistanceScale();
    for (auto& entry : ListenerGame().records) {
        ListenerBoneRecord& record = entry.value;
        if (!record.notify)
            continue;
        for (const ListenerBonePair& pair : record.pairs) {
            float at[3] = {};
            // A bone without an answer posts nothing, so the audio side keeps its last known
            // position.
            if (!record.notify->GetBonePosition(pair.a, pair.b, at))
                continue;
            Audio::AuBonePayload p;
            p.a = pair.a;
            p.b = pair.b;
            // The narrowing loses nothing, as keys are made from 32-bit owner ids.
            p.owner = static_cast<uint32_t>(entry.key);
            for (unsigned k = 0; k < 3; ++k)
                p.position[k] = at[k] * scale;
            AudioContext().PostAudioCommand(Audio::AUDIO_CMD_BONE_POSITION, AuMessageDataCreate(p), 0);
        }
    }
}

void AuScanQueued(const AuScanRequest& request) {
    ListenerGameState& g = ListenerGame();
    const unsigned next = (g.write + 1) & (LISTENER_SCAN_RING - 1);
    // The ring is full, as with write 6 and read 7. The dropped ray still counts as taken, or the
    // audio side would believe it waits here forever.
    if (next == g.read) {
        ListenerScansTaken(1);
        return;
    }
    g.ring[g.write] = request;
    g.write = next;
}

unsigned AuScanWaitingCount() {
    const ListenerGameState& g = ListenerGame();
    // The mask handles the wrap: write 1 and read 6 give -5 & 7 = 3, the slots 6, 7 and 0.
    return (g.write - g.read) & (LISTENER_SCAN_RING - 1);
}

void AuScanRequestsGameUpdate() {
    Audio::CContextVaraThread& vara = AudioContext();
    Audio::IAuScanner* scanner = vara.GetScanner();
    const float scale = AuHooks().GetDistanceScale();
    // Without a scanner the rays stay in the ring uncounted, so the hand-off stops once it is
    // full.
    if (!scanner)
        return;
    float focus[3];
    // The listener's position is in audio units, and the scanner is asked in game units.
    vara.GetListenerPosition(focus);
    for (float& v : focus)
        v /= scale;
    ContextGet().m_scanResult.store(scanner->QueryListener(focus), std::memory_order_relaxed);
    const unsigned budget = AuScanBudget(ContextGet().m_quality.load(std::memory_order_relaxed));
    ListenerGameState& g = ListenerGame();
    for (unsigned taken = 0; taken < budget && g.read != g.write; ++taken) {
        const AuScanRequest request = g.ring[g.read];
        g.read = (g.read + 1) & (LISTENER_SCAN_RING - 1);
        ListenerCastOne(scanner, request, scale);
        // Counted whether the ray was cast or rejected, because its slot is free either way.
        ListenerScansTaken(1);
    }
}

void AuListenerGameClear() {
    ListenerGameState& g = ListenerGame();
    g.records.Clear();
    // The waiting rays are counted before the indices are reset; afterwards the count would read
    // 0, and the audio side would keep those slots as occupied.
    ListenerScansTaken(AuScanWaitingCount());
    g.read = g.write = 0;
}

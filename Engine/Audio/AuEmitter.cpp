/*
 * Keeps the sound emitters and the sub-emitters through which their sounds are placed, measured
 * and scanned. Setters write to a block guarded by a shared lock, and the audio thread copies it
 * into its own members at the start of an emitter's update, then places the sub-emitters from that
 * copy. AuEmittersUpdate drives this once per pass: it fetches bone positions, updates the
 * emitters, drops those nobody needs and finally issues the scans. Lifetime is by reference count,
 * with one reference held by the list, and sub-emitters must be gone before the last reference is.
 */
#include "Engine/Audio/AuEmitter.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuObjectPool.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuThreads.h"

namespace Audio {

namespace {

// Each lock in a cell of its own, so emitters on neighbouring locks do not
// share a cache line.
struct alignas(64) LockCell {
    CCriticalSection lock;
};
// Emitters share these locks by index instead of owning one; two emitters on the same cell merely
// wait for each other.
LockCell s_locks[EMITTER_LOCKS];

constinit TAuObjectPool<CEmitter, 256> s_emitterPool;
constinit TAuObjectPool<CSubEmitter, 256> s_subEmitterPool;
constinit std::atomic<uint32_t> s_emitterCounter{0};
constinit std::atomic<uint32_t> s_uniqueIds{1};
// Needs no atomic: sub-emitters are made on the audio thread, as FindOrCreateSubEmitter asserts.
uint32_t s_subEmitterSerial = 1;
constinit std::atomic<float> s_unitScale{1.0f};

float Distance(const AuVec3& a, const AuVec3& b) {
    const float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

bool IsZero(const AuVec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

AuVec3 ListenerPosition() {
    float frame[9];
    AudioContextAudioThread().GetListenerFrame(frame, frame + 3, frame + 6);
    return AuVec3{frame[0], frame[1], frame[2]};
}

AuVec3 FocusPosition() { return AudioContextAudioThread().GetListenerFocus().position; }

// The emitters' pass holds the listener lock once for all its sub-emitters;
// a sub-emitter made outside the pass takes it itself. Audio thread only.
bool s_passHoldsListeners = false;

// A null position reports a removal, anything else an update. Listeners are called with the
// listener lock held.
void NotifyListeners(uint32_t id, const SubEmitterKey& key, const AuVec3* position, float occlusion, bool inUse) {
    CContext& context = ContextGet();
    if (!s_passHoldsListeners)
        context.m_listenerLock.Enter();
    for (ISubEmitterNotify* listener : context.m_subEmitterListeners) {
        if (position)
            listener->OnSubEmitterUpdate(id, key, *position, occlusion, inUse);
        else
            listener->OnSubEmitterRemoved(id, key);
    }
    if (!s_passHoldsListeners)
        context.m_listenerLock.Leave();
}

// The list owns one reference to each emitter in it. The pass and removed arrays borrow that
// reference, so it must not be released while they are in use.
struct EmitterList {
    CCriticalSection lock;  // the game thread adds, the audio thread removes
    TArray<CEmitter*> emitters{256};
    TArray<CEmitter*> pass{256};  // the audio thread's copy for one frame
    TArray<CEmitter*> removed{256};  // the pass's emitters that leave the list
};

EmitterList& List() {
    static EmitterList s_list;
    return s_list;
}

}  // namespace

float AudioUnitScale() { return s_unitScale.load(std::memory_order_relaxed); }

void AudioSetUnitScale(float scale) {
    // Zero, negative and non-finite scales are ignored and the old one stays, because
    // CSubEmitter::Update divides by it.
    if (std::isfinite(scale) && scale > 0.0f)
        s_unitScale.store(scale, std::memory_order_relaxed);
}

// ---- Sub-emitters ----

void CSubEmitter::Update() {
    m_focusDistance = Distance(FocusPosition(), m_position);
    m_tracker.Update(m_position);
    const float scale = AudioUnitScale();
    // Positions are kept in audio units; listeners get game units. With scale 2, a game x of 5 is
    // stored as 10 and reported as 5 again.
    const AuVec3 game{m_position.x / scale, m_position.y / scale, m_position.z / scale};
    NotifyListeners(m_serial, m_key, &game, GetOcclusion(), IsInUse());
    // The scanner is bound to its sub-emitter on the first update, before its first tick.
    if (!m_scanner.m_subEmitter)
        m_scanner.Attach(this);
    m_scanner.Tick();
}

// A sound anywhere on the owner marks its sub-emitters as in use, not just the one it plays on.
bool CSubEmitter::IsInUse() const { return m_useCount > 0 || (m_owner && m_owner->GetSoundCount() > 0); }

// ---- Emitters ----

CEmitter* CEmitter::Create() { return s_emitterPool.New(); }

unsigned CEmitter::GetLiveCount() { return s_emitterPool.InUse(); }

// Locks are dealt out in turn. The mask stands in for a modulo, so EMITTER_LOCKS must be a power
// of two; emitter number EMITTER_LOCKS shares the cell of number 0.
CEmitter::CEmitter()
    : m_uniqueId(s_uniqueIds.fetch_add(1, std::memory_order_relaxed)),
      m_lock(s_emitterCounter.fetch_add(1, std::memory_order_relaxed) & (EMITTER_LOCKS - 1)) {
    m_fader.SetValue(1.0f);
}

// The destructor does not free sub-emitters, so ReleaseSubEmitters has to run before the last
// Release.
CEmitter::~CEmitter() { ASSERTMSG(!m_subEmitters.Count(), "!m_subEmitterTable.Head()"); }

// The last release hands the object back to the pool, where a new emitter may reuse its memory;
// the caller must not touch it afterwards.
void CEmitter::Release() {
    ASSERTMSG(m_refCount.Count() > 0, "m_refCount.count");
    if (m_refCount.Release())
        s_emitterPool.Delete(this);
}

void CEmitter::Initialize(IAuBoneNotify* notify, bool active) {
    m_notify = notify;
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    m_vara.active = active ? 1 : 0;
}

// While audio runs, the bone side is detached first and the pointer cleared after it. Once audio
// has stopped, clearing the pointer is enough.
void CEmitter::Detach() {
    if (AudioIsRunning()) {
        AU_ASSERT_VARA_THREAD();
        ASSERTMSG(m_notify, "notify");
        AuBoneDetach(m_uniqueId);
    }
    m_notify = nullptr;
}

void CEmitter::Remove() { AuBoneUnregisterOwner(m_uniqueId); }

// Takes game units and stores audio units, like SetPosition. The audio thread sees the new values
// at its next SyncFromVara.
void CEmitter::SetBounds(float x, float y, float z, float size) {
    const float scale = AudioUnitScale();
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    m_vara.boundsCentre[0] = x * scale;
    m_vara.boundsCentre[1] = y * scale;
    m_vara.boundsCentre[2] = z * scale;
    m_vara.boundsSize = size * scale;
}

void CEmitter::SetActive(bool active) {
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    m_vara.active = active ? 1 : 0;
}

void CEmitter::SetImportant(bool important) {
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    m_vara.important = important ? 1 : 0;
}

void CEmitter::SetVector(const uint32_t words[3]) {
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    for (int i = 0; i < 3; ++i)
        m_vara.vector[i] = words[i];
}

void CEmitter::SetPosition(const AuVec3& position) {
    const float scale = AudioUnitScale();
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    m_vara.position[0] = position.x * scale;
    m_vara.position[1] = position.y * scale;
    m_vara.position[2] = position.z * scale;
}

// The position is already in audio units here, so no scale is applied.
void CEmitter::SetAudioUnitPosition(const AuVec3& position) {
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    m_vara.position[0] = position.x;
    m_vara.position[1] = position.y;
    m_vara.position[2] = position.z;
}

// The audio thread reads its own copy without a lock. Other threads read the shared block, which
// may already hold a position the audio thread has not taken over yet.
AuVec3 CEmitter::GetEmitterPosition() {
    if (AuIsAudioThread())
        return m_position;
    CCriticalSectionScope scope(s_locks[m_lock].lock);
    return AuVec3{m_vara.position[0], m_vara.position[1], m_vara.position[2]};
}

// Each part of the block is read under its own hold of the lock.
void CEmitter::SyncFromVara() {
    // Because the lock is let go between the parts, a setter may get in between: position and
    // bounds can come from different moments, but the three values of one vector belong together.
    CCriticalSection& lock = s_locks[m_lock].lock;
    lock.Enter();
    const uint32_t active = m_vara.active;
    const bool important = m_vara.important != 0;
    lock.Leave();
    // The atomic is written only when the flag has changed, so an unchanged emitter causes no
    // store.
    if (important != m_important.load(std::memory_order_relaxed))
        m_important.store(important, std::memory_order_relaxed);
    if (active != m_active) {
        m_active = active;
        m_fader.SetValue(active ? 1.0f : 0.0f);
        m_faderPending = true;
    }
    lock.Enter();
    m_position = AuVec3{m_vara.position[0], m_vara.position[1], m_vara.position[2]};
    lock.Leave();
    if (m_focusDistance == 0.0f)
        m_focusDistance = Distance(FocusPosition(), m_position);
    lock.Enter();
    m_boundsCentre = AuVec3{m_vara.boundsCentre[0], m_vara.boundsCentre[1], m_vara.boundsCentre[2]};
    m_boundsSize = m_vara.boundsSize;
    lock.Leave();
    lock.Enter();
    for (int i = 0; i < 3; ++i)
        m_vector[i] = m_vara.vector[i];
    lock.Leave();
}

// The order matters: the shared block is copied first, then distances are taken from the fresh
// position, and each sub-emitter is placed before its own update measures and reports it.
void CEmitter::Update() {
    AU_ASSERT_AUDIO_THREAD();
    SyncFromVara();
    m_fader.AdvanceFrame();
    if (m_faderPending) {
        m_fader.Start(m_active ? 1.0f : 0.0f, 0.5f);
        m_faderPending = false;
    }
    m_listenerDistance = Distance(ListenerPosition(), m_position);
    m_focusDistance = Distance(FocusPosition(), m_position);
    const unsigned count = m_subEmitters.Count();
    for (CSubEmitter* sub : m_subEmitters) {
        PlaceSubEmitter(sub);
        sub->Update();
    }
    // An emitter without sub-emitters gets a default one, with neither sound nor bone. Once a
    // second exists the default is dropped: after a sound adds its own, the count is 2 and this
    // update leaves 1.
    if (count == 0) {
        FindOrCreateSubEmitter(TOKEN64_INVALID, TOKEN64_INVALID);
    } else if (count >= 2) {
        for (unsigned i = 0; i < m_subEmitters.Count(); ++i) {
            const SubEmitterKey& key = m_subEmitters[i]->m_key;
            if (!key.soundId.IsValid() && !key.boneId.IsValid()) {
                DestroySubEmitter(i);
                // Leaves the loop at once, since the array has changed and key refers to a
                // destroyed sub-emitter.
                break;
            }
        }
    }
}

// Sets where a sub-emitter is heard from and what its scan aims at. Without a bone it sits at the
// emitter and aims at the bounds centre. With a known bone position both are the bone and the size
// is 0. A bone whose position is missing or exactly zero falls back to the emitter's position and
// bounds.
void CEmitter::PlaceSubEmitter(CSubEmitter* sub) {
    AuVec3 position = m_position;
    AuVec3 centre = m_boundsCentre;
    float size = m_boundsSize;
    if (!sub->m_key.boneId.IsValid()) {
        // A centre of exactly zero counts as not set, so the scan aims at the emitter itself.
        if (IsZero(centre))
            centre = position;
    } else if (const AuVec3* bone = m_bones.Get(sub->m_key.boneId.Bits()); bone && !IsZero(*bone)) {
        position = centre = *bone;
        size = 0.0f;
    }
    sub->m_position = position;
    sub->m_scanTarget = centre;
    sub->m_scanSize = size;
    // Repeated on each placement until the sub-emitter is in a scan cell.
    if (!sub->InScanCell())
        EmitterScanPlaced(sub);
}

// Sound and bone must both match; two sounds on one bone have a sub-emitter each.
CSubEmitter* CEmitter::FindSubEmitter(Token64 soundId, Token64 boneId) {
    const SubEmitterKey key{soundId, boneId};
    for (CSubEmitter* sub : m_subEmitters)
        if (sub->m_key == key)
            return sub;
    return nullptr;
}

CSubEmitter* CEmitter::FindOrCreateSubEmitter(Token64 soundId, Token64 boneId) {
    AU_ASSERT_AUDIO_THREAD();
    if (CSubEmitter* found = FindSubEmitter(soundId, boneId))
        return found;
    // The bone is registered with the emitter's position as its starting value. The flag then
    // makes AuEmittersUpdate fetch bone positions for this emitter, which it skips otherwise.
    if (boneId.IsValid()) {
        AuBoneRegister(m_uniqueId, boneId, m_position);
        m_tracksBones = true;
    }
    CSubEmitter* sub = s_subEmitterPool.New();
    sub->m_serial = s_subEmitterSerial++;
    sub->m_key = SubEmitterKey{soundId, boneId};
    sub->m_owner = this;
    sub->m_position = m_position;
    // Placed and updated before it is returned, so a caller can read its distance and position at
    // once instead of waiting for the next pass.
    PlaceSubEmitter(sub);
    sub->Update();
    m_subEmitters.Add(sub);
    return sub;
}

// Listeners are told while the sub-emitter still exists, because its serial and key are read for
// the call; only then does it go back to the pool.
void CEmitter::DestroySubEmitter(unsigned index) {
    CSubEmitter* sub = m_subEmitters[index];
    m_subEmitters.RemoveAt(index);
    NotifyListeners(sub->m_serial, sub->m_key, nullptr, 0.0f, false);
    s_subEmitterPool.Delete(sub);
}

// True when at most the given number of references remain, no sounds are left and no sub-emitter
// is acquired.
bool CEmitter::IsHeldOnlyBy(unsigned held) const {
    if (GetRefCount() > held || m_sounds)
        return false;
    for (const CSubEmitter* sub : m_subEmitters)
        if (sub->m_useCount >= 1)
            return false;
    return true;
}

// One remaining reference is the list's own. An emitter fresh from AudioCreateEmitter has 2 and
// stays; once the caller releases its one, and with no sounds or acquired sub-emitters, it may go.
bool CEmitter::CanRemove() const {
    if (GetRefCount() >= 2 || m_sounds)
        return false;
    for (const CSubEmitter* sub : m_subEmitters)
        if (sub->m_useCount >= 1)
            return false;
    return true;
}

void CEmitter::ReleaseSubEmitters() {
    AU_ASSERT_AUDIO_THREAD();
    AuBoneUnregisterOwner(m_uniqueId);
    m_tracksBones = false;
    // Taken from the end, so the remaining ones need not move up.
    while (m_subEmitters.Count())
        DestroySubEmitter(m_subEmitters.Count() - 1);
    m_bones.Clear();
}

// Stored under the token's bits, the same key PlaceSubEmitter looks up.
void CEmitter::SetBonePosition(Token64 boneId, const AuVec3& position) { m_bones.Add(boneId.Bits(), position); }

// An acquired sub-emitter keeps its emitter in the list, because CanRemove refuses while a use
// count is above 0.
void CEmitter::AcquireSubEmitter(Token64 soundId, Token64 boneId) { ++FindOrCreateSubEmitter(soundId, boneId)->m_useCount; }

void CEmitter::ReleaseSubEmitter(Token64 soundId, Token64 boneId) {
    CSubEmitter* sub = FindOrCreateSubEmitter(soundId, boneId);
    // The count stops at 0, so a surplus release cannot make it wrap or go negative.
    if (sub->m_useCount > 0)
        --sub->m_useCount;
}

// This getter and the next two create the sub-emitter when it is missing, so they belong on the
// audio thread and can change the emitter.
float CEmitter::GetSubEmitterDistance(Token64 soundId, Token64 boneId) {
    return FindOrCreateSubEmitter(soundId, boneId)->m_focusDistance;
}

float CEmitter::GetSubEmitterOcclusion(Token64 soundId, Token64 boneId) {
    return FindOrCreateSubEmitter(soundId, boneId)->GetOcclusion();
}

AuVec3 CEmitter::GetSubEmitterPosition(Token64 soundId, Token64 boneId) {
    return FindOrCreateSubEmitter(soundId, boneId)->m_position;
}

// Takes the first sub-emitter on the bone whatever its sound, and creates none. The three getters
// below then fall back to no occlusion or to the emitter's own distance and position.
CSubEmitter* CEmitter::BoneSubEmitter(Token64 bone) {
    for (CSubEmitter* sub : m_subEmitters)
        if (sub->m_key.boneId == bone)
            return sub;
    return nullptr;
}

float CEmitter::GetOcclusion(Token64 bone) {
    const CSubEmitter* sub = BoneSubEmitter(bone);
    return sub ? sub->GetOcclusion() : 0.0f;
}

float CEmitter::GetDistance(Token64 bone) {
    const CSubEmitter* sub = BoneSubEmitter(bone);
    return sub ? sub->m_focusDistance : m_focusDistance;
}

AuVec3 CEmitter::GetPosition(Token64 bone) {
    const CSubEmitter* sub = BoneSubEmitter(bone);
    return sub ? sub->m_position : m_position;
}

// ---- The list the audio thread drives ----

CEmitter* AudioCreateEmitter(IAuBoneNotify* notify, bool active) {
    CEmitter* emitter = CEmitter::Create();
    emitter->AddRef();  // the caller's
    emitter->AddRef();  // the list's
    emitter->Initialize(notify, active);
    if (notify)
        AuBoneOwnerAdd(emitter->GetUniqueId(), notify);
    // Joins the list last: as soon as the lock is free the audio thread may update the emitter, so
    // it must be fully set up and hold the list's reference by then.
    EmitterList& list = List();
    CCriticalSectionScope scope(list.lock);
    list.emitters.Add(emitter);
    return emitter;
}

void AuEmittersUpdate() {
    AU_ASSERT_AUDIO_THREAD();
    EmitterList& list = List();
    // New emitters join between frames; the pass works on its own copy,
    // whose block is kept from frame to frame.
    {
        CCriticalSectionScope scope(list.lock);
        list.pass.Assign(list.emitters.Data(), list.emitters.Count());
    }
    CCriticalSection& listeners = ContextGet().m_listenerLock;
    listeners.Enter();
    // Tells NotifyListeners that the lock is already held. It is cleared again before the lock is
    // released, so later calls take the lock themselves.
    s_passHoldsListeners = true;
    for (CEmitter* emitter : list.pass) {
        // Only emitters with a sound on a bone have positions to take.
        unsigned bones = 0;
        const AuBoneEntry* bone = emitter->TracksBones() ? AuBonePositions(emitter->GetUniqueId(), &bones) : nullptr;
        // The token is rebuilt from two 32-bit halves, b above a: a = 1 and b = 2 give
        // 0x0000000200000001. This runs before Update so that placement uses this frame's bones.
        for (unsigned i = 0; i < bones; ++i)
            emitter->SetBonePosition(Token64((uint64_t{bone[i].b} << 32) | bone[i].a), bone[i].position);
        emitter->Update();
        if (!emitter->CanRemove())
            continue;
        // Done now, while the emitter is alive; it stays in the list until the pass is over.
        emitter->ReleaseSubEmitters();
        list.removed.Add(emitter);
    }
    // The emitters that left go from the list in one pass, which keeps the
    // order of the rest (a crowd released at once costs what it holds), and
    // are released only then: an emitter the game makes meanwhile may take
    // a released one's place in memory.
    if (list.removed.Count()) {
        // Sorted by address for the binary search below.
        std::sort(list.removed.begin(), list.removed.end());
        {
            CCriticalSectionScope scope(list.lock);
            // Moves the survivors forward in place: A B C D without B becomes A C D, and kept ends
            // at 3. It walks the list and not the pass copy, so emitters added since the copy are
            // kept as well.
            unsigned kept = 0;
            for (CEmitter* emitter : list.emitters)
                if (!std::binary_search(list.removed.begin(), list.removed.end(), emitter))
                    list.emitters[kept++] = emitter;
            list.emitters.SetCount(kept);
        }
        for (CEmitter* emitter : list.removed)
            emitter->Release();
        list.removed.SetCount(0);
    }
    s_passHoldsListeners = false;
    listeners.Leave();
    // Runs after the loop, when the sub-emitters have been placed for this frame, and without the
    // listener lock.
    EmitterScanIssueAll();
}

unsigned AuEmittersCount() {
    EmitterList& list = List();
    CCriticalSectionScope scope(list.lock);
    return list.emitters.Count();
}

void AuEmittersShutdown() {
    AU_ASSERT_AUDIO_THREAD();
    EmitterList& list = List();
    // The list is emptied under its lock and the emitters are released outside it. This gives up
    // the list's references; an emitter the game still holds lives on without sub-emitters.
    TArray<CEmitter*> emitters;
    {
        CCriticalSectionScope scope(list.lock);
        emitters = list.emitters;
        list.emitters.Clear();
    }
    for (CEmitter* emitter : emitters) {
        // Must come before Release, whose last call would otherwise destroy an emitter that still
        // has sub-emitters and trip the destructor's assert.
        emitter->ReleaseSubEmitters();
        emitter->Release();
    }
    EmitterScanClearRings();
}

}  // namespace Audio

// Occlusion scanning: round robin over every sub-emitter, a scanner asks the
// game to cast a ray from near the focus to near its sub-emitter along one of
// eleven directions, and estimates from the answers how much the sound is
// blocked (0 to 1, gliding to a new value over 0.2 s). Audio thread only.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuEmitter.h"
#include "Engine/Audio/AuTrace.h"

namespace Audio {

namespace {

constexpr float DIRECTIONS[EMITTER_SCAN_DIRECTIONS][3] = {
    {0, 0, 0},      {0, 0, -2},     {1, 1, -2.5f}, {1, -1, -2.5f}, {-1, -1, -2.5f}, {1, 1, 2.5f},
    {0, 0, 2},      {-1, 1, 2.5f},  {1, -1, 2.5f}, {-1, 1, -2.5f}, {-1, -1, 2.5f},
};

struct ScanState {
    // Every sub-emitter (neighbour search) and the round robin's order.
    TArray<CSubEmitter*> all{256};
    // The round robin: the walk starts at the cursor and moves it on, which
    // is moving each visited sub-emitter to the end of the order.
    TArray<CSubEmitter*> order{256};
    unsigned cursor = 0;
    EmitterScanRequest requests[EMITTER_SCAN_REQUESTS] = {};
    unsigned requestRead = 0;
    unsigned requestWrite = 0;
    EmitterScanResult results[EMITTER_SCAN_RESULTS] = {};
    unsigned resultRead = 0;
    unsigned resultWrite = 0;
    uint64_t listenerAreaId = 0;
    uint32_t serials = 0;
};

ScanState& Scan() {
    static ScanState s_scan;
    return s_scan;
}

bool RequestsFull(const ScanState& s) { return ((s.requestWrite + 1) & (EMITTER_SCAN_REQUESTS - 1)) == s.requestRead; }

void Remove(TArray<CSubEmitter*>* list, CSubEmitter* sub) {
    for (unsigned i = list->Count(); i-- > 0;)
        if ((*list)[i] == sub) {
            list->RemoveAt(i);
            return;
        }
}

bool Finite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

AuVec3 Focus() { return AudioContextAudioThread().GetListenerFocus().position; }

}  // namespace

void EmitterScanSetListenerAreaId(uint64_t id) { Scan().listenerAreaId = id; }

void EmitterScanClearRings() {
    ScanState& s = Scan();
    s.requestRead = s.requestWrite = 0;
    s.resultRead = s.resultWrite = 0;
}

uint64_t EmitterScanGetListenerAreaId() { return Scan().listenerAreaId; }

float EmitterScanNormalizedDistance(float d) {
    if (d <= EMITTER_SCAN_NEAR)
        return 0.0f;
    if (d >= EMITTER_SCAN_FAR)
        return 1.0f;
    return (d - EMITTER_SCAN_NEAR) / (EMITTER_SCAN_FAR - EMITTER_SCAN_NEAR);
}

// ---- Sub-emitters in the lists ----

// A new sub-emitter goes where the next walk starts, so it is scanned early.
CSubEmitter::CSubEmitter() {
    ScanState& s = Scan();
    s.all.Add(this);
    if (s.cursor > s.order.Count())
        s.cursor = 0;
    s.order.InsertAt(s.cursor) = this;
}

CSubEmitter::~CSubEmitter() {
    ScanState& s = Scan();
    Remove(&s.all, this);
    for (unsigned i = 0; i < s.order.Count(); ++i) {
        if (s.order[i] != this)
            continue;
        s.order.RemoveAt(i);
        if (i < s.cursor)
            --s.cursor;
        break;
    }
    if (s.cursor >= s.order.Count())
        s.cursor = 0;
}

// ---- Rings ----

void EmitterScanIssueAll() {
    ScanState& s = Scan();
    s.resultRead = s.resultWrite = 0;
    if (!s.order.Count())
        return;
    // Each frame goes on where the previous one stopped and visits every
    // sub-emitter at most once (a lone one included) until the ring is full.
    const unsigned count = s.order.Count();
    for (unsigned visited = 0; visited < count && !RequestsFull(s); ++visited) {
        if (s.cursor >= count)
            s.cursor = 0;
        s.order[s.cursor]->m_scanner.IssueRequest();
        s.cursor = (s.cursor + 1) % count;
    }
}

bool EmitterScanPopRequest(EmitterScanRequest* out) {
    ScanState& s = Scan();
    if (s.requestRead == s.requestWrite)
        return false;
    *out = s.requests[s.requestRead];
    s.requestRead = (s.requestRead + 1) & (EMITTER_SCAN_REQUESTS - 1);
    return true;
}

void EmitterScanPushResult(const EmitterScanResult& result) {
    ScanState& s = Scan();
    const unsigned next = (s.resultWrite + 1) & (EMITTER_SCAN_RESULTS - 1);
    if (next == s.resultRead)
        return;
    s.results[s.resultWrite] = result;
    s.resultWrite = next;
}

// ---- The scanner ----

CEmitterScanner::CEmitterScanner() : m_serial(++Scan().serials) { m_occlusion.SetValue(0.0f); }

void CEmitterScanner::Attach(CSubEmitter* sub) {
    m_last = EmitterScanResult{};
    m_subEmitter = sub;
    m_hits = 0;
    m_results = 0;
    // The nearest scanner with four results within 10 units, else the
    // nearest still gathering them, lends its state.
    const CEmitterScanner* best = nullptr;
    float bestDistance = 0.0f;
    bool bestFull = false;
    for (const CSubEmitter* other : Scan().all) {
        if (other == sub || !other->m_scanner.m_subEmitter)
            continue;
        const float d = AuSquaredDistance(other->m_position, sub->m_position);
        const bool full = other->m_scanner.m_results == 4;
        if (full && d >= 100.0f)
            continue;
        if (!best || (full && !bestFull) || (full == bestFull && d < bestDistance)) {
            best = &other->m_scanner;
            bestDistance = d;
            bestFull = full;
        }
    }
    if (best) {
        m_occlusion.SetValue(best->m_occlusion.current);
        m_last = best->m_last;
        if (best->m_results == 4) {
            m_hits = best->m_hits;
            m_results = best->m_results;
        }
    } else {
        m_last.areaId = Scan().listenerAreaId;
    }
    m_resultTimer.StartOpen();
}

void CEmitterScanner::Tick() {
    // A new figure starts a new 0.2 s glide; the same one lets the glide run on.
    const float target = ComputeOcclusion();
    if (target != m_occlusion.target)
        m_occlusion.Start(target, 0.2f);
    m_occlusion.AdvanceFrame();
    m_resultTimer.AdvanceFrame();
    // The answers wait in the order the round robin asked; the scanners take
    // their turns in the emitters' order. Taking only the oldest answer
    // would leave a scanner whose answer waits behind one of a scanner
    // that ticks later without any answer at all (it is dropped at the end
    // of the frame), frame after frame: each takes its own oldest one
    // wherever it waits, and the rest keep their order.
    ScanState& s = Scan();
    constexpr unsigned MASK = EMITTER_SCAN_RESULTS - 1;
    for (unsigned at = s.resultRead; at != s.resultWrite; at = (at + 1) & MASK) {
        if (s.results[at].serial != m_serial)
            continue;
        const EmitterScanResult result = s.results[at];
        for (unsigned to = at; to != s.resultRead; to = (to - 1) & MASK)
            s.results[to] = s.results[(to - 1) & MASK];
        s.resultRead = (s.resultRead + 1) & MASK;
        ApplyResult(result);
        return;
    }
}

bool CEmitterScanner::IssueRequest() {
    ScanState& s = Scan();
    const CSubEmitter* sub = m_subEmitter;
    if (!sub || RequestsFull(s))
        return false;
    const AuVec3& target = sub->m_scanTarget;
    if (target.x == 0.0f && target.y == 0.0f && target.z == 0.0f)
        return false;
    const float d = sub->m_focusDistance;
    if (!(d >= EMITTER_SCAN_NEAR && d <= EMITTER_SCAN_FAR))
        return false;
    const float n = EmitterScanNormalizedDistance(d);
    if (!sub->IsInUse() && m_resultTimer.elapsed < 1.0f + 29.0f * n)
        return false;
    const float* row = DIRECTIONS[m_direction];
    const AuVec3 focus = Focus();
    EmitterScanRequest request{0, m_serial, {focus.x + row[0] * 0.4f, focus.y + row[1] * 0.4f, focus.z + row[2] * 0.4f - 1.0f}, {}};
    const float size = sub->m_scanSize * 1.1f + 0.4f;
    request.end[0] = target.x + row[0] * size;
    request.end[1] = target.y + row[1] * size;
    request.end[2] = target.z + row[2] * size - 2.5f;
    if (!Finite(request.start)) {
        AU_LOG("Start coordinate of emitter scan request is NaN or Inf.");
        return false;
    }
    if (!Finite(request.end)) {
        AU_LOG("End coordinate of emitter scan request is NaN or Inf.");
        return false;
    }
    s.requests[s.requestWrite] = request;
    s.requestWrite = (s.requestWrite + 1) & (EMITTER_SCAN_REQUESTS - 1);
    return true;
}

void CEmitterScanner::ApplyResult(const EmitterScanResult& result) {
    if (!m_subEmitter)
        return;
    const uint32_t serial = m_last.serial;
    const uint32_t word7 = m_last.word7;
    m_last = result;
    m_last.serial = serial;
    m_last.word7 = word7;
    m_resultTimer.StartOpen();
    m_results = static_cast<uint8_t>(m_results < 4 ? m_results + 1 : 4);
    if (!result.hit) {
        m_hits = 0;
        return;
    }
    bool counts = result.areaId != Scan().listenerAreaId;
    if (!counts) {
        const AuVec3 point{result.point[0], result.point[1], result.point[2]};
        const float e = std::sqrt(AuSquaredDistance(point, m_subEmitter->m_tracker.position));
        const float d = m_subEmitter->m_focusDistance;
        counts = e > 0.0f && (e >= d || e / d >= 0.1f) && d >= EMITTER_SCAN_NEAR;
    }
    if (counts)
        m_hits = static_cast<uint8_t>(m_hits < 4 ? m_hits + 1 : 4);
    m_direction = static_cast<uint8_t>((m_direction + 1) % EMITTER_SCAN_DIRECTIONS);
}

float CEmitterScanner::ComputeOcclusion() const {
    ASSERTMSG(m_subEmitter, "m_subEmitter != NULL");
    const CSubEmitter* sub = m_subEmitter;
    const AuVec3 focus = Focus();
    const AuVec3& target = sub->m_scanTarget;
    const float a = focus.z;
    const float b = target.z - 2.5f;
    float h = 0.0f;
    if ((a > 0.0f && b <= 0.0f) || (a < 0.0f && b >= 0.0f)) {
        const float g = std::fabs(a - b);
        h = g <= 1.0f ? 0.0f : g >= 5.0f ? 0.95f : (g - 1.0f) * 0.25f * 0.95f;
    }
    const float d = sub->m_focusDistance;
    if (!(d > EMITTER_SCAN_NEAR && d < EMITTER_SCAN_FAR) || m_hits == 0 || m_hits != m_results)
        return h;
    const float n = EmitterScanNormalizedDistance(d);
    const float o = m_last.areaId == Scan().listenerAreaId ? n * 0.5f + 0.3f : n * 0.19999999f + 0.75f;
    const float dx = focus.x - target.x;
    const float dy = focus.y - target.y;
    const float horizontal = std::sqrt(dx * dx + dy * dy);
    const float slope = std::fabs((focus.z - 1.0f) - (target.z - 2.5f)) / (horizontal > 0.001f ? horizontal : 0.001f);
    const float value = h + o + 0.5f * slope;
    return value >= 1.0f ? 1.0f : value;
}

}  // namespace Audio

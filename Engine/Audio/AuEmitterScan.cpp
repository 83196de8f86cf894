// Occlusion scanning: round robin over every sub-emitter, a scanner asks the
// game to cast a ray from near the focus to near its sub-emitter along one of
// eleven directions, and estimates from the answers how much the sound is
// blocked (0 to 1, gliding to a new value over 0.2 s). Audio thread only.

#include <algorithm>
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

// The neighbour grid's cells are cubes of EMITTER_SCAN_CELL: a scanner with
// four results lends its state within 10 units, so those lenders are in the
// 27 cells around a sub-emitter's own.
constexpr float CELL_SIZE = EMITTER_SCAN_CELL;
constexpr int32_t CELL_LIMIT = 1 << 20;

struct ScanState {
    // The round robin: a ring of every sub-emitter; the walk starts at the
    // cursor and moves it on.
    CSubEmitter* cursor = nullptr;
    unsigned count = 0;
    // Attached scanners by the cell of their sub-emitter's position (the
    // head of each cell's list), and how many of them have fewer than four
    // results.
    TDictionary<uint64_t, CSubEmitter*, THashKeyFast<uint64_t>> cells;
    unsigned gathering = 0;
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

int32_t CellIndex(float v) {
    const float c = std::floor(v / CELL_SIZE);
    if (!(c > -CELL_LIMIT))
        return -CELL_LIMIT;
    if (!(c < CELL_LIMIT - 1))
        return CELL_LIMIT - 1;
    return static_cast<int32_t>(c);
}

uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    auto field = [](int32_t v) {
        return static_cast<uint64_t>(std::clamp(v, -CELL_LIMIT, CELL_LIMIT - 1) + CELL_LIMIT);
    };
    return field(x) << 42 | field(y) << 21 | field(z);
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

struct EmitterScanLists {
    static bool Finite(const AuVec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
    static bool Gathering(const CSubEmitter* sub) { return sub->m_scanner.m_results != 4; }
    static uint64_t CellOf(const AuVec3& p) { return CellKey(CellIndex(p.x), CellIndex(p.y), CellIndex(p.z)); }

    static void Link(CSubEmitter* sub) {
        ScanState& s = Scan();
        const AuVec3& p = sub->m_position;
        const int32_t x = CellIndex(p.x), y = CellIndex(p.y), z = CellIndex(p.z);
        const uint64_t cell = CellKey(x, y, z);
        CSubEmitter*& head = s.cells[cell];
        sub->m_cell = cell;
        sub->m_cellLow = AuVec3{static_cast<float>(x) * CELL_SIZE, static_cast<float>(y) * CELL_SIZE,
                                static_cast<float>(z) * CELL_SIZE};
        sub->m_cellPrev = nullptr;
        sub->m_cellNext = head;
        if (head)
            head->m_cellPrev = sub;
        head = sub;
        sub->m_inCell = true;
    }

    static void Unlink(CSubEmitter* sub) {
        ScanState& s = Scan();
        if (sub->m_cellNext)
            sub->m_cellNext->m_cellPrev = sub->m_cellPrev;
        if (sub->m_cellPrev)
            sub->m_cellPrev->m_cellNext = sub->m_cellNext;
        else if (sub->m_cellNext)
            s.cells.Add(sub->m_cell, sub->m_cellNext);
        else
            s.cells.Remove(sub->m_cell);
        sub->m_cellPrev = sub->m_cellNext = nullptr;
        sub->m_inCell = false;
    }

    // An attached scanner lends from where its sub-emitter is; one at a
    // position that is not a number is in no cell.
    static void Enter(CSubEmitter* sub) {
        if (!Finite(sub->m_position))
            return;
        Link(sub);
        Scan().gathering += Gathering(sub);
    }

    static void Leave(CSubEmitter* sub) {
        if (!sub->m_inCell)
            return;
        Scan().gathering -= Gathering(sub);
        Unlink(sub);
    }

    static void Placed(CSubEmitter* sub) {
        if (!sub->m_scanner.m_subEmitter)
            return;
        if (!sub->m_inCell) {
            Enter(sub);
            return;
        }
        if (!Finite(sub->m_position)) {
            Leave(sub);
            return;
        }
        if (CellOf(sub->m_position) == sub->m_cell)
            return;  // on a cell edge the division rounds across, or beyond the last cell
        Unlink(sub);
        Link(sub);
    }

    // Of two candidates as near, the older lends.
    struct Best {
        const CEmitterScanner* scanner = nullptr;
        float distance = 0.0f;

        void Offer(const CSubEmitter* other, float d) {
            if (!scanner || d < distance || (d == distance && other->m_scanner.m_serial < scanner->m_serial)) {
                scanner = &other->m_scanner;
                distance = d;
            }
        }
    };

    template <class F>
    static void VisitCell(uint64_t cell, const F& visit) {
        CSubEmitter* const* head = Scan().cells.Get(cell);
        for (const CSubEmitter* other = head ? *head : nullptr; other; other = other->m_cellNext)
            visit(other);
    }

    // The lender for a scanner being attached: the nearest scanner with four
    // results within 10 units, else the nearest still gathering them.
    static const CEmitterScanner* FindLender(const CSubEmitter* sub) {
        ScanState& s = Scan();
        const AuVec3& p = sub->m_position;
        if (!Finite(p) || !s.cells.Count())
            return nullptr;
        const int32_t cx = CellIndex(p.x), cy = CellIndex(p.y), cz = CellIndex(p.z);
        Best best;
        for (int32_t z = cz - 1; z <= cz + 1; ++z)
            for (int32_t y = cy - 1; y <= cy + 1; ++y)
                for (int32_t x = cx - 1; x <= cx + 1; ++x)
                    VisitCell(CellKey(x, y, z), [&](const CSubEmitter* other) {
                        const float d = AuSquaredDistance(other->m_position, p);
                        if (!Gathering(other) && d < 100.0f)
                            best.Offer(other, d);
                    });
        if (best.scanner || !s.gathering)
            return best.scanner;
        // The nearest gathering one: the cells in shells around the own one,
        // until the nearest found is nearer than any cell of the next shell
        // can hold (shell k + 1 is at least k cells away), or the shells have
        // probed more cells than are listed, when a pass over the listed
        // cells is the cheaper.
        auto gathering = [&](const CSubEmitter* other) {
            if (Gathering(other))
                best.Offer(other, AuSquaredDistance(other->m_position, p));
        };
        unsigned probed = 0;
        for (int32_t k = 0;; ++k) {
            for (int32_t dz = -k; dz <= k; ++dz)
                for (int32_t dy = -k; dy <= k; ++dy) {
                    const bool face = dz == -k || dz == k || dy == -k || dy == k;
                    for (int32_t dx = -k; dx <= k; dx += face ? 1 : 2 * k) {
                        VisitCell(CellKey(cx + dx, cy + dy, cz + dz), gathering);
                        ++probed;
                    }
                }
            const float reach = static_cast<float>(k) * CELL_SIZE;
            if (best.scanner && best.distance < reach * reach)
                return best.scanner;
            if (probed > s.cells.Count() + 27)
                break;
        }
        best = Best{};
        for (auto& entry : s.cells)
            for (const CSubEmitter* other = entry.value; other; other = other->m_cellNext)
                gathering(other);
        return best.scanner;
    }
};

void EmitterScanPlaced(CSubEmitter* sub) { EmitterScanLists::Placed(sub); }

// A new sub-emitter goes where the next walk starts, so it is scanned early.
CSubEmitter::CSubEmitter() {
    ScanState& s = Scan();
    if (s.cursor) {
        m_orderNext = s.cursor;
        m_orderPrev = s.cursor->m_orderPrev;
        m_orderPrev->m_orderNext = this;
        s.cursor->m_orderPrev = this;
    } else {
        m_orderNext = m_orderPrev = this;
    }
    s.cursor = this;
    ++s.count;
}

CSubEmitter::~CSubEmitter() {
    ScanState& s = Scan();
    EmitterScanLists::Leave(this);
    if (m_orderNext == this) {
        s.cursor = nullptr;
    } else {
        m_orderPrev->m_orderNext = m_orderNext;
        m_orderNext->m_orderPrev = m_orderPrev;
        if (s.cursor == this)
            s.cursor = m_orderNext;
    }
    --s.count;
}

// ---- Rings ----

void EmitterScanIssueAll() {
    ScanState& s = Scan();
    s.resultRead = s.resultWrite = 0;
    // Each frame goes on where the previous one stopped and visits every
    // sub-emitter at most once (a lone one included) until the ring is full.
    for (unsigned visited = 0; visited < s.count && !RequestsFull(s); ++visited) {
        s.cursor->m_scanner.IssueRequest();
        s.cursor = s.cursor->m_orderNext;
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
    const CEmitterScanner* best = EmitterScanLists::FindLender(sub);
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
    EmitterScanLists::Enter(sub);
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
    if (m_results == 3 && m_subEmitter->m_inCell)
        --Scan().gathering;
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

/*
 * Turns pointer input on the map into pings and strokes, and shows those the server reports.
 * BeginInput, MoveInput and EndInput tell a click from a drag; AddLocalPing and AddStrokePoint
 * then show an accepted point in the model and queue it for sending. Advance has to run every
 * frame, because its timers drive the ping cooldown, the stroke sampling and Send, which empties
 * the queues through the m_sender callbacks. Remote points bypass the queues and go straight to
 * the model. One static canvas serves both the interface and the server listener.
 */
#include "Vara/Ui/Services/WorldMapCanvas/WorldMapCanvas.h"

#include <cmath>

#include "Core/Platform/Common/Log.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmStroke.h"

namespace Ui {
namespace {

// The local player's strokes go under sender 0.
constexpr uint32_t LOCAL_SENDER = 0;

bool CharacterReady() {
    const CharClient::CContext* characters = CharClientContext();
    return characters && characters->GetControlledCharacter();
}

bool Finite(Coord2f point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// Up to count points as the request takes them.
void ToRequest(const Coord2f* points, uint32_t count, CharRequestPoint* out) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = {points[i].x, points[i].y};
}

// Copies forwards, so the remaining points keep their order. The count must not exceed Count(), or
// the unsigned subtraction wraps. With 300 points and a count of 255, elements 255 to 299 move to
// 0 to 44 and 45 remain.
void DropFront(TArray<Coord2f>* points, unsigned count) {
    const unsigned left = points->Count() - count;
    for (unsigned i = 0; i < left; ++i)
        (*points)[i] = (*points)[i + count];
    points->SetCount(left);
}

CWorldMapCanvas s_canvas;

// Other players' pings (one: map coordinates; several: continent
// coordinates) and strokes (continent coordinates) on the hero's floor.
class CServerMapPoints final : public CharClient::IContextNotify {
public:
    void OnMapPoints(const CharClient::MapPoint* points, unsigned count, uint32_t, bool single) override {
        if (!count || !points)
            return;
        if (single) {
            s_canvas.AddRemotePing({points[0].x, points[0].y}, Floor());
            return;
        }
        TArray<Coord2f> at;
        for (unsigned i = 0; i < count; ++i)
            at.Add({points[i].x, points[i].y});
        s_canvas.AddRemotePings(at.Data(), at.Count(), Floor());
    }
    void OnMapPointsEx(uint32_t playerId, uint32_t strokeId, const CharClient::MapPoint* points, unsigned count,
                       uint32_t) override {
        if (!count || !points)
            return;
        TArray<Coord2f> at;
        for (unsigned i = 0; i < count; ++i)
            at.Add({points[i].x, points[i].y});
        // The cast keeps the low 8 bits, the width of the canvas's own stroke ids: 300 would
        // become 44.
        s_canvas.AddRemoteStroke(playerId, static_cast<uint8_t>(strokeId), at.Data(), at.Count(), Floor());
    }

private:
    static uint32_t Floor() {
        const MapLayoutClient::CContext* layout = MapLayoutClientContext();
        return static_cast<uint32_t>(layout ? layout->GetFloor() : MapLayoutClient::FLOOR_NONE);
    }
};

CServerMapPoints s_serverMapPoints;
// The context the listener was added to, so that it is removed from that same one; null while not
// registered.
CharClient::CContext* s_serverListened = nullptr;

void ShowAgent(uint32_t agentId, uint32_t ms) {
    // Goes to the client's own model, even when the canvas was given another through SetModel.
    if (WmmContext* model = WorldMapModelGet(); model && model->IsActive())
        model->ShowAgentTemporarily(agentId, ms);
}

}  // namespace

void WorldMapCanvasListenToServer(bool on) {
    if (on && !s_serverListened) {
        s_serverListened = CharClientContext();
        if (s_serverListened)
            s_serverListened->AddNotify(&s_serverMapPoints);
        // Set even if there is no character context yet; s_serverListened then stays null, and a
        // later call with on tries again.
        CharClient::CharCliSetShowAgentSink(ShowAgent);
    } else if (!on) {
        CharClient::CharCliSetShowAgentSink(nullptr);
        if (s_serverListened)
            s_serverListened->RemoveNotify(&s_serverMapPoints);
        s_serverListened = nullptr;
    }
}

WorldMapCanvasSender WorldMapCanvasCharacterSender() {
    WorldMapCanvasSender sender;
    sender.ready = CharacterReady;
    sender.pings = CharRequestMapPings;
    sender.stroke = CharRequestMapStroke;
    return sender;
}

CWorldMapCanvas* WorldMapCanvas() { return &s_canvas; }

CWorldMapCanvas::CWorldMapCanvas() : m_sender(WorldMapCanvasCharacterSender()) {}

WmmContext* CWorldMapCanvas::Model() const {
    WmmContext* model = m_model ? m_model : WorldMapModelGet();
    // An inactive model counts as none. An inactive one given through SetModel does not fall back
    // to the client's.
    return model && model->IsActive() ? model : nullptr;
}

// The sender and the model stay as they were set, and what the model already shows is not taken
// back.
void CWorldMapCanvas::Reset() {
    m_strokeId = 0;
    m_flags = 0;
    m_floor = 0;
    m_pings.Clear();
    m_points.Clear();
    m_sendTimer = SEND_INTERVAL;
    m_pingCooldown = 0.0f;
    m_pingAt = m_strokeAt = {0.0f, 0.0f};
    m_sampleTimer = SAMPLE_INTERVAL;
}

void CWorldMapCanvas::AddLocalPing(Coord2f point, uint32_t floor) {
    // Comparing with exactly 0 works because Advance clamps the cooldown there. A ping turned away
    // here is neither shown nor sent.
    if (m_pingCooldown != 0.0f || !Finite(point))
        return;
    // With 40 pings waiting, a new one is still shown and still starts the cooldown, but is not
    // queued.
    if (m_pings.Count() < PENDING_PINGS_MAX)
        m_pings.Add(point);
    if (WmmContext* model = Model())
        model->AddPing(point, WORLD_MAP_COORD_CONTINENT, static_cast<int32_t>(floor));
    m_pingCooldown = PING_COOLDOWN;
}

void CWorldMapCanvas::AddStrokePoint(Coord2f point, uint32_t floor) {
    // The drawing flag has to be set before a stroke's first point and cleared after its last, or
    // the point is dropped here.
    if (!(m_flags & CANVAS_FLAG_DRAWING_STROKE) || !Finite(point))
        return;
    if (WmmContext* model = Model())
        model->AddStrokePoint(m_strokeId, LOCAL_SENDER, point, static_cast<int32_t>(floor), 0.0f);
    if (m_points.Count() < PENDING_POINTS_MAX)
        m_points.Add(point);
}

// Everything pending goes while a character can send, in messages within
// their limits; what a request refuses stays for the next send.
void CWorldMapCanvas::Send() {
    if (!m_sender.ready || !m_sender.ready())
        return;
    // One buffer serves both loops, since a stroke message's 255 points exceed a ping message's
    // 10.
    CharRequestPoint batch[STROKE_POINTS_MAX];
    while (m_points.Count() && m_sender.stroke) {
        // 600 waiting points go out as 255, 255 and 90.
        const uint32_t count = m_points.Count() < STROKE_POINTS_MAX ? m_points.Count() : STROKE_POINTS_MAX;
        ToRequest(m_points.Data(), count, batch);
        // Points leave the queue after the request accepts them, so a refusal loses nothing and
        // keeps their order. The break also stops the loop from retrying forever.
        if (!m_sender.stroke(m_strokeId, batch, count, m_floor))
            break;
        DropFront(&m_points, count);
    }
    while (m_pings.Count() && m_sender.pings) {
        const uint32_t count = m_pings.Count() < PINGS_MAX ? m_pings.Count() : PINGS_MAX;
        ToRequest(m_pings.Data(), count, batch);
        if (!m_sender.pings(batch, count, m_floor))
            break;
        DropFront(&m_pings, count);
    }
}

void CWorldMapCanvas::Advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0f))
        return;
    m_pingCooldown -= seconds;
    if (m_pingCooldown < 0.0f)
        m_pingCooldown = 0.0f;
    if (m_flags & CANVAS_FLAG_DRAWING_STROKE) {
        m_sampleTimer -= seconds;
        if (m_sampleTimer <= 0.0f) {
            // Restarting from the full interval gives at most one sample per call: a frame of 0.2
            // s adds one point, not four. A pointer held still keeps adding points at the same
            // place.
            m_sampleTimer = SAMPLE_INTERVAL;
            AddStrokePoint(m_strokeAt, m_floor);
        }
    }
    // Runs after the sampling, so a point sampled in this call can go out with this send.
    m_sendTimer -= seconds;
    if (m_sendTimer <= 0.0f) {
        Send();
        m_sendTimer = SEND_INTERVAL;
    }
}

void CWorldMapCanvas::BeginInput(Coord2f pingAt, Coord2f strokeAt, uint32_t floor) {
    m_flags |= CANVAS_FLAG_PRESSED;
    // The press position is the origin of the drag test; no point is added until the pointer has
    // moved far enough or is released.
    m_pingAt = pingAt;
    m_strokeAt = strokeAt;
    m_floor = floor;
}

void CWorldMapCanvas::MoveInput(Coord2f pingAt, Coord2f strokeAt) {
    if (!(m_flags & CANVAS_FLAG_PRESSED))
        return;
    if (m_flags & CANVAS_FLAG_DRAWING_STROKE) {
        m_pingAt = pingAt;
        m_strokeAt = strokeAt;
        // The end follows the pointer between samples; a stroke the model
        // dropped meanwhile has no end to move.
        WmmContext* model = Model();
        // Moves the end in the model alone; the points queued for the server keep their sampled
        // positions.
        if (WmmStroke* stroke = model ? model->FindStroke(m_strokeId, LOCAL_SENDER) : nullptr;
            stroke && stroke->GetPointCount())
            stroke->MoveLastPoint(strokeAt);
        return;
    }
    const float dx = pingAt.x - m_pingAt.x, dy = pingAt.y - m_pingAt.y;
    // Measured from the press, as m_pingAt stays put until a stroke starts, so slow movement adds
    // up. An offset of (10, 12) gives 244 and is still a click; (16, 0) gives 256 and starts a
    // stroke.
    if (!(dx * dx + dy * dy >= DRAG_THRESHOLD_SQ))
        return;
    m_flags |= CANVAS_FLAG_DRAWING_STROKE;
    m_sampleTimer = SAMPLE_INTERVAL;
    // The stroke begins where the button went down, so the distance covered before the threshold
    // is not missing from it.
    AddStrokePoint(m_strokeAt, m_floor);
    AddStrokePoint(strokeAt, m_floor);
    m_pingAt = pingAt;
    m_strokeAt = strokeAt;
}

void CWorldMapCanvas::EndStroke() {
    // Has to come before the id changes, because Send labels the whole queue with the current
    // m_strokeId. The id wraps from 255 to 0.
    Send();
    m_strokeId = static_cast<uint8_t>(m_strokeId + 1);
    // Points no character could send belong to the stroke that ended: they
    // are not sent under the next stroke's id.
    if (m_points.Count())
        LogPrintfA(LOG_ERROR, "world map: %u stroke points could not be sent", m_points.Count());
    m_points.Clear();
}

void CWorldMapCanvas::EndInput(Coord2f pingAt, Coord2f strokeAt, uint32_t floor) {
    m_floor = floor;
    if (!(m_flags & CANVAS_FLAG_PRESSED))
        return;
    if (m_flags & CANVAS_FLAG_DRAWING_STROKE) {
        // The release point is added while the drawing flag is still set; the flags are cleared
        // once the stroke has been closed.
        AddStrokePoint(strokeAt, floor);
        EndStroke();
        m_flags &= ~(CANVAS_FLAG_PRESSED | CANVAS_FLAG_DRAWING_STROKE);
        return;
    }
    AddLocalPing(pingAt, floor);
    m_flags &= ~CANVAS_FLAG_PRESSED;
}

// A stroke in progress is finished at the last known pointer position and sent; a press that never
// became a drag leaves no ping.
void CWorldMapCanvas::CancelInput() {
    if ((m_flags & CANVAS_FLAG_PRESSED) && (m_flags & CANVAS_FLAG_DRAWING_STROKE)) {
        AddStrokePoint(m_strokeAt, m_floor);
        EndStroke();
    }
    m_flags &= ~(CANVAS_FLAG_PRESSED | CANVAS_FLAG_DRAWING_STROKE);
}

// Neither queued nor subject to the local cooldown, so it is not sent back to the server.
void CWorldMapCanvas::AddRemotePing(Coord2f point, uint32_t floor) {
    if (WmmContext* model = Model())
        model->AddPing(point, WORLD_MAP_COORD_MAP, static_cast<int32_t>(floor));
}

void CWorldMapCanvas::AddRemotePings(const Coord2f* points, uint32_t count, uint32_t floor) {
    WmmContext* model = Model();
    if (!model || !points)
        return;
    for (uint32_t i = 0; i < count; ++i)
        model->AddPing(points[i], WORLD_MAP_COORD_CONTINENT, static_cast<int32_t>(floor));
}

// A batch's points get time values from 0.1 down to 0.1 / count, the first
// the oldest.
void CWorldMapCanvas::AddRemoteStroke(uint32_t sender, uint8_t strokeId, const Coord2f* points, uint32_t count,
                                      uint32_t floor) {
    WmmContext* model = Model();
    if (!model || !points || !count)
        return;
    // The check for a zero count above protects this division. Four points get 0.1, 0.075, 0.05
    // and 0.025.
    const float step = REMOTE_STROKE_SPAN / static_cast<float>(count);
    float t = REMOTE_STROKE_SPAN;
    for (uint32_t i = 0; i < count; ++i) {
        model->AddStrokePoint(strokeId, sender, points[i], static_cast<int32_t>(floor), t);
        t -= step;
    }
}

}  // namespace Ui

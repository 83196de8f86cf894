#pragma once
// The world map's canvas: a click on the map pings, a drag draws a stroke.
// What the player does shows at once through the world-map model; the
// points are batched and sent to the game server ten times a second (91
// pings, 92 a stroke) through the controlled character, and what the server
// reports of other players' pings and strokes is shown too.
//
//   Ui::CWorldMapCanvas* canvas = Ui::WorldMapCanvas();
//   canvas->BeginInput(pingAt, strokeAt, floor);   // button down
//   canvas->MoveInput(pingAt, strokeAt);           // 16 units on: a stroke
//   canvas->EndInput(pingAt, strokeAt, floor);     // a click pings
//   canvas->Advance(seconds);                      // every frame: samples, sends
//
// Each input gives the pointer twice: in continent coordinates (pings and
// the drag threshold) and in floor coordinates (strokes). Client context
// thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliRequest.h"

class WmmContext;

namespace Ui {

// How the canvas reaches the game server: whether a controlled character
// can send now, and the two requests (false: not sent, kept for later).
struct WorldMapCanvasSender {
    bool (*ready)() = nullptr;
    bool (*pings)(const CharRequestPoint* points, uint32_t count, uint32_t floor) = nullptr;
    bool (*stroke)(uint32_t strokeId, const CharRequestPoint* points, uint32_t count, uint32_t floor) = nullptr;
};
// The controlled character's requests 91 and 92.
WorldMapCanvasSender WorldMapCanvasCharacterSender();

class CWorldMapCanvas {
public:
    enum : uint32_t { CANVAS_FLAG_PRESSED = 0x1, CANVAS_FLAG_DRAWING_STROKE = 0x2 };
    static constexpr float DRAG_THRESHOLD_SQ = 256.0f;
    static constexpr float SEND_INTERVAL = 0.1f;
    static constexpr float PING_COOLDOWN = 0.5f;
    static constexpr float SAMPLE_INTERVAL = 0.05f;
    static constexpr uint32_t PINGS_MAX = 10;
    static constexpr uint32_t STROKE_POINTS_MAX = 255;
    static constexpr float REMOTE_STROKE_SPAN = 0.1f;
    // What waits while no character can send (loading screens): four
    // messages' worth of each; past it the newest are not kept for sending.
    static constexpr uint32_t PENDING_PINGS_MAX = 4 * PINGS_MAX;
    static constexpr uint32_t PENDING_POINTS_MAX = 4 * STROKE_POINTS_MAX;

    CWorldMapCanvas();
    CWorldMapCanvas(const CWorldMapCanvas&) = delete;
    CWorldMapCanvas& operator=(const CWorldMapCanvas&) = delete;

    void SetSender(const WorldMapCanvasSender& sender) { m_sender = sender; }
    // The model it shows through (null: the client's, WorldMapModelGet).
    void SetModel(WmmContext* model) { m_model = model; }
    void Advance(float seconds);
    void CancelInput();
    void BeginInput(Coord2f pingAt, Coord2f strokeAt, uint32_t floor);
    void MoveInput(Coord2f pingAt, Coord2f strokeAt);
    void EndInput(Coord2f pingAt, Coord2f strokeAt, uint32_t floor);
    // What the server reports of other players: one ping (map coordinates),
    // several (continent coordinates), a stroke's points.
    void AddRemotePing(Coord2f point, uint32_t floor);
    void AddRemotePings(const Coord2f* points, uint32_t count, uint32_t floor);
    void AddRemoteStroke(uint32_t sender, uint8_t strokeId, const Coord2f* points, uint32_t count, uint32_t floor);

    uint8_t GetStrokeId() const { return m_strokeId; }
    uint32_t GetFlags() const { return m_flags; }
    unsigned GetPendingPingCount() const { return m_pings.Count(); }
    unsigned GetPendingPointCount() const { return m_points.Count(); }
    // Back to the state at start (tests, and the game left).
    void Reset();

private:
    void AddLocalPing(Coord2f point, uint32_t floor);
    void AddStrokePoint(Coord2f point, uint32_t floor);
    void Send();
    void EndStroke();
    WmmContext* Model() const;

    WorldMapCanvasSender m_sender;
    WmmContext* m_model = nullptr;
    uint8_t m_strokeId = 0;
    uint32_t m_flags = 0;
    uint32_t m_floor = 0;
    TArray<Coord2f> m_pings{32};
    TArray<Coord2f> m_points{32};
    float m_sendTimer = SEND_INTERVAL;
    float m_pingCooldown = 0.0f;
    Coord2f m_pingAt{0.0f, 0.0f};
    Coord2f m_strokeAt{0.0f, 0.0f};
    float m_sampleTimer = SAMPLE_INTERVAL;
};

CWorldMapCanvas* WorldMapCanvas();

// What the game server reports for the map: other players' pings and
// strokes (the character context's map points) reach the canvas on the
// current floor, and the agent it shows for a time (message 257) reaches the
// client's model while it is active. On after the character context exists,
// off before it goes.
void WorldMapCanvasListenToServer(bool on);

}  // namespace Ui

// The world map's canvas under arbitrary input: presses, moves, releases
// and cancels at any position (non-finite, huge), frames of any length,
// other players' pings and strokes of any points and counts, and a
// character that comes and goes. No request may carry more than its
// message holds (10 pings, 255 stroke points), what waits stays within its
// caps, and nothing reaches an assertion.
//
// Input: steps of a selector byte and the operation's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTypes.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Services/WorldMapCanvas/WorldMapCanvas.h"
#include "Vara/WorldMapModel/WmmContext.h"
#include "Vara/WorldMapModel/WmmGame.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Answers the model as a game with no character: agent 0, no position, no facing, and lookups that
// return false without writing their out parameters. What changes in a run therefore comes from
// the canvas calls the input makes.
class CFuzzGame final : public IWmmGame {
public:
    uint32_t GetControlledAgentId() override { return 0; }
    bool GetAgentPosition(uint32_t, Coord3f*) override { return false; }
    bool FindCharacter(uint32_t, WmmCharacterInfo*) override { return false; }
    void GetCharacterViewAgents(TArray<uint32_t>*) override {}
    bool GetControlledFacing(Coord2f*) override { return false; }
    bool IsWvwMap() override { return false; }
    // Same floor as GetZoneFloor gives for any zone, so the current floor and a zone's floor never
    // differ here.
    int32_t GetCurrentFloor() override { return 1; }
    uint64_t GetZoneKey(const Coord3f&) override { return 0; }
    int32_t GetZoneFloor(uint64_t, const Coord3f&) override { return 1; }
    void Listen(WmmContext*, bool) override {}
};

class CReader : public CFuzzReader {
public:
    using CFuzzReader::CFuzzReader;
    // A braced list is evaluated left to right, so x is always read before y; a plain call's
    // arguments would leave that order open.
    Coord2f Point() { return {Float(), Float()}; }
};

// Kept at namespace scope so that the captureless ready lambda can read it while the steps change
// it.
bool s_ready = true;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    AgentStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A press, a move 20 units on, frames, a release; a click.
        seeds.Add({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0xa0, 0x41, 0, 0, 0, 0, 3, 20, 3, 20, 2, 0, 0, 0xa0, 0x41,
                   0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1});
        // A remote stroke of 300 NaN points, pings while no character.
        seeds.Add({5, 7, 3, 0x2c, 0x01, 0, 0, 0xc0, 0x7f, 6, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0,
                   0, 1, 3, 255, 6, 1, 3, 20});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Caps an input at 65536 bytes, which bounds the steps one run can take.
    if (size > 0x10000)
        return 0;
    PropContext* prop = PropContextCreate(PROP_CONTEXT_CLIENT);
    PropContextSet(prop);
    CAgentWorld* world = AgentWorldGet();
    world->Start(AgentContextGet(), nullptr);
    CFuzzGame game;
    {
        // This inner block makes the canvas, then the model, go out of scope before the world
        // stops and the property context is destroyed. The canvas is declared after the model it
        // points to, so it is destroyed first.
        WmmContext model(&game);
        model.Start();
        Ui::CWorldMapCanvas canvas;
        canvas.SetModel(&model);
        Ui::WorldMapCanvasSender sender;
        sender.ready = [] { return s_ready; };
        // A request must carry 1 to PINGS_MAX points; an empty one aborts just as an overfull one
        // does.
        sender.pings = [](const CharRequestPoint* points, uint32_t count, uint32_t) {
            if (!points || !count || count > Ui::CWorldMapCanvas::PINGS_MAX)
                std::abort();
            return true;
        };
        sender.stroke = [](uint32_t id, const CharRequestPoint* points, uint32_t count, uint32_t) {
            // The id arrives as 32 bits but must fit a byte, hence the check against 255 beside
            // the point count.
            if (id > 255 || !points || !count || count > Ui::CWorldMapCanvas::STROKE_POINTS_MAX)
                std::abort();
            return true;
        };
        canvas.SetSender(sender);
        // An earlier input may have left this false; setting it again keeps each input
        // reproducible on its own.
        s_ready = true;
        CReader in(data, size);
        std::vector<Coord2f> points;
        while (in.More()) {
            switch (in.Byte() % 8) {
            case 0: {
                // The points go into locals first, which fixes the order the bytes are consumed
                // in: ping, stroke, then the trailing byte.
                const Coord2f ping = in.Point(), stroke = in.Point();
                canvas.BeginInput(ping, stroke, in.Byte());
                break;
            }
            case 1: {
                const Coord2f ping = in.Point(), stroke = in.Point();
                canvas.MoveInput(ping, stroke);
                break;
            }
            case 2: {
                const Coord2f ping = in.Point(), stroke = in.Point();
                canvas.EndInput(ping, stroke, in.Byte());
                break;
            }
            case 3:
                // A byte gives 0 to 2.55 in steps of 0.01, so 20 advances by 0.2; zero is a valid
                // length too.
                canvas.Advance(static_cast<float>(in.Byte()) / 100.0f);
                break;
            case 4:
                canvas.CancelInput();
                break;
            case 5: {
                // A stroke of up to 1023 points from another player.
                const uint32_t sender = in.Byte();
                const uint8_t strokeId = in.Byte();
                const uint32_t count = (in.Byte() | uint32_t{in.Byte()} << 8) % 1024;
                const Coord2f point = in.Point();
                // One point is repeated count times, so a few bytes make a long stroke. A count of
                // 0 passes an empty array, whose data() may be null.
                points.assign(count, point);
                canvas.AddRemoteStroke(sender, strokeId, points.data(), count, in.Byte());
                break;
            }
            case 6: {
                const uint32_t count = in.Byte();
                const Coord2f point = in.Point();
                points.assign(count, point);
                // Exactly one ping takes the single call; 0 and 2 to 255 take the list call, so
                // the empty list is tried as well.
                if (count == 1)
                    canvas.AddRemotePing(point, in.Byte());
                else
                    canvas.AddRemotePings(points.data(), count, in.Byte());
                break;
            }
            default:
                // Selector 7 lands here. An even byte makes the sender report not ready, an odd
                // one ready again, so input can build up against the caps checked below.
                s_ready = (in.Byte() & 1) != 0;
                break;
            }
            // Runs after every step, so an abort points at the step that broke a cap.
            if (canvas.GetPendingPingCount() > Ui::CWorldMapCanvas::PENDING_PINGS_MAX ||
                canvas.GetPendingPointCount() > Ui::CWorldMapCanvas::PENDING_POINTS_MAX ||
                model.GetTable(WORLD_MAP_MODEL_TYPE_PING).Count() > WmmContext::PINGS_MAX)
                std::abort();
        }
        model.Shutdown();
    }
    world->Stop();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}

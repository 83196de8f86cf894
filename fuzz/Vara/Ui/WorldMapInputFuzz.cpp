// The open world map under arbitrary input: presses, moves, releases and
// wheels of any button at any position (non-finite, huge), the draw,
// command and Escape keys down and up, the pad's buttons, focus records of
// any position, mode and map record (of any bytes), Alt-clicks with the
// group's rights and any of the waypoint popup's marker definitions, frames
// of any length, opening and closing at any point, and resizes, over a continent of maps of any rectangles (empty,
// inverted, huge) and items anywhere. Nothing may reach an assertion, and
// what the map draws stays within the frame system's checks.
//
// Input: steps of a selector byte and the operation's bytes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Widgets/WorldMap/WmWaypointSelect.h"
#include "Vara/Ui/Widgets/WorldMap/WorldMap.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using namespace Ui::WorldMap;
using Ui::WorldMapManagers::WmDrawItem;
using Ui::WorldMapManagers::WorldMapData;
using Ui::WorldMapManagers::WorldMapDataContinent;
using Ui::WorldMapManagers::WorldMapDataFloor;

class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Dword() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{Byte()} << (8 * i);
        return value;
    }
    float Float() {
        const uint32_t bits = Dword();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Mostly a position on the screen, sometimes any float.
    float Coordinate() { return Byte() < 224 ? float(Byte()) * 4.0f : Float(); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class CFuzzEnv final : public IWorldMapEnv {
public:
    const WorldMapDataContinent* GetContinent() override { return floorCount ? &continent : nullptr; }
    uint32_t GetCurrentMapId() override { return 10; }
    bool GetPlayerPosition(Coord2f* at) override {
        *at = player;
        return hasPlayer;
    }
    float GetPlayerFacing() override { return facing; }
    void GetItems(int32_t, TArray<WmDrawItem>* out) override {
        for (const WmDrawItem& item : items)
            out->Add(item);
    }
    bool HasPlayer() override { return hasPlayer; }
    bool IsAlive() override { return alive; }
    bool PanelsAllowed() override { return true; }
    bool HasGroupWaypoints() override { return group; }
    const MarkerClient::MarkerDef* GetMarkerDefOfConfig(uint32_t configId) override {
        for (unsigned i = 0; i < WM_MARKER_POPUP_BUTTONS; ++i)
            if (configId == WM_MARKER_POPUP_CONFIGS[i] && (defs >> i & 1)) {
                def.iconFileId = 197911;
                def.nameTextId = 0;
                return &def;
            }
        return nullptr;
    }
    bool MapToContinent(Coord2f map, uint32_t, Coord2f* out) override {
        *out = {map.x / 4, map.y / 4};
        return true;
    }
    int32_t GetPlayerFloor() override { return playerFloor; }
    bool IsKeyDown(uint32_t key) override { return (keys >> key & 1) != 0; }

    WorldMapData maps[4]{};
    WorldMapDataFloor floors[3]{};
    WorldMapDataContinent continent{};
    uint32_t floorCount = 0;
    Coord2f player{0, 0};
    float facing = 0;
    std::vector<WmDrawItem> items;
    bool hasPlayer = true, alive = true, group = false;
    uint32_t defs = 0;
    MarkerClient::MarkerDef def;
    uint8_t mapRecord[64] = {};
    int32_t playerFloor = 1;
    uint32_t keys = 0;
};

CFuzzEnv s_env;

void Mouse(uint32_t map, uint32_t msg, uint32_t button, float x, float y, uint32_t state) {
    FrameMouseRecord record{button, 0, x, y, 1, state, 0};
    FrameMsgSend(FrameFromId(map), msg, &record, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A continent of two maps, then: a press, a drag, a release, the
        // wheel both ways, Shift held over a stroke, Escape, frames.
        seeds.Add(FuzzBytes{0, 2, 3, 1, 40, 9, 50, 50, 0, 0, 0, 100, 100, 1,
                            1, 1, 0, 0, 0, 100, 100, 0, 2, 120, 120, 3, 4, 60, 1,
                            4, 0, 136, 255, 255, 255, 100, 100, 5, 2, 1, 6, 0, 0, 20, 2, 50, 50,
                            7, 9, 1, 8, 120, 8, 120, 8, 200});
        seeds.Add(FuzzBytes{0, 1, 0, 9, 3, 200, 10, 1, 9, 0, 0, 0, 128, 127, 0, 0, 128, 255, 4, 8, 30, 10,
                            0, 8, 100, 11, 1, 8, 60, 11, 0, 8, 255, 8, 255});
        // One floor of one map; once open, the group's rights and all four
        // waypoint markers, then an Alt-click: the popup opens.
        seeds.Add(FuzzBytes{1, 1, 130, 130, 1, 100, 10, 50, 10, 50, 8, 100, 8, 100, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            129, 0, 1, 1, 15, 5, 1, 0, 0, 100, 100, 100, 100, 1, 2, 0, 100, 100, 100, 100, 0, 8, 10});
    });
    UiFuzzStartup();
    Ui::DialogManagerGet()->StartUp();
    WorldMapSetEnv(&s_env);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader in(data, size);
    s_env = CFuzzEnv();
    // The continent: up to three floors of up to four maps each.
    s_env.floorCount = in.Byte() % 4;
    const unsigned mapCount = in.Byte() % 5;
    for (unsigned m = 0; m < mapCount; ++m) {
        const uint32_t x = in.Byte() * 64u, y = in.Byte() * 64u;
        const uint32_t w = in.Byte() % 4 == 0 ? in.Dword() : in.Byte() * 16u;
        s_env.maps[m] = WorldMapData{{-1000, -1000, 1000, 1000}, {x, y, x + w, y + w}, nullptr, 0, 10u + m};
    }
    for (uint32_t f = 0; f < s_env.floorCount; ++f) {
        s_env.floors[f].maps = s_env.maps;
        s_env.floors[f].mapCount = mapCount;
        s_env.floors[f].floorId = f + 1;
    }
    s_env.continent = {s_env.floorCount, s_env.floors};
    s_env.player = {in.Coordinate() * 8, in.Coordinate() * 8};

    const uint32_t parent = UiFuzzBegin();
    uint32_t map = FrameCreate(parent, 0, 46, WorldMapProc, nullptr);
    FrameSetPosSize(map, {0, 0}, {1024, 768});
    FrameUpdate(0, 0, 0);
    for (unsigned steps = 0; in.More() && steps < 400 && FrameIsValid(map); ++steps) {
        switch (in.Byte() % 12) {
        case 0: Mouse(map, FRAME_MSG_MOUSE_DOWN, in.Byte() % 3, in.Coordinate(), in.Coordinate(), in.Byte() % 8); break;
        case 1: Mouse(map, FRAME_MSG_MOUSE_MOVE, 0, in.Coordinate(), in.Coordinate(), in.Byte() % 8); break;
        case 2: Mouse(map, FRAME_MSG_MOUSE_UP, in.Byte() % 3, in.Coordinate(), in.Coordinate(), in.Byte() % 8); break;
        case 3: Mouse(map, FRAME_MSG_MOUSE_WHEEL, in.Dword(), in.Coordinate(), in.Coordinate(), 0); break;
        case 4: {
            const uint32_t codes[] = {2, 9, 84, 0};
            FrameKeyRecord key{codes[in.Byte() % 4], 0, 0, 0};
            FrameMsgSend(FrameFromId(map), in.Byte() & 1 ? FRAME_MSG_KEYCODE_DOWN : FRAME_MSG_KEYCODE_UP, &key,
                         nullptr);
            break;
        }
        case 5: s_env.keys = in.Byte() & 0x7; break;  // Alt, Ctrl, Shift held
        case 6: {
            const uint32_t buttons[] = {2, 3, 8, 9, 134};
            uint32_t button = buttons[in.Byte() % 5];
            FrameMsgSend(FrameFromId(map), FRAME_MSG_PAD_BUTTON_DOWN, &button, nullptr);
            break;
        }
        case 7: {
            const bool withMap = in.Byte() & 1;
            if (withMap)
                for (uint8_t& b : s_env.mapRecord)
                    b = in.Byte();
            WorldMapFocusRecord record{in.Byte() % 2u, withMap ? s_env.mapRecord : nullptr,
                                       {in.Float(), in.Float()}, in.Byte() % 5u, in.Byte() % WORLD_MAP_ZOOM_COUNT};
            FrameBroadcastMsg(WORLD_MAP_MSG_FOCUS, &record, nullptr);
            break;
        }
        case 8: FrameUpdate(float(in.Byte()) / 100.0f, 0, 0); break;
        case 9: WorldMapSetOpen(map, in.Byte() & 1); break;
        case 10: {
            const float w = float(in.Byte()) * 8, h = float(in.Byte()) * 8;
            FrameSetPosSize(map, {0, 0}, {w, h});
            break;
        }
        default: {
            s_env.items.push_back({{in.Float(), in.Float()}, int32_t(in.Byte() % 14), 0xFF00FF00, 10});
            s_env.playerFloor = int32_t(in.Byte()) - 128;
            s_env.facing = float(in.Byte()) / 40.0f;
            s_env.alive = in.Byte() & 1;
            s_env.group = in.Byte() & 1;
            s_env.defs = in.Byte() & 0xF;
            break;
        }
        }
    }
    if (FrameIsValid(map))
        FrameDestroy(map);
    UiFuzzEnd();
    return 0;
}

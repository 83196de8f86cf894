#pragma once
// The game-load scenes. The first (views 13 and 15) shows the map being
// loaded: its name, a progress bar once the map's data has arrived, the
// map's loading art in an edged frame, and on the first load of a run a
// welcome text. The second variant (view 8) has no children: it is a white
// page over the whole scene while the game loads behind it.

#include <cstdint>

#include "Engine/Frame/Frame.h"

void ScnVaraLoadProc(const FrameMsgHeader* hdr, void* in, void* out);
void ScnVaraLoadSecondProc(const FrameMsgHeader* hdr, void* in, void* out);

// The map being loaded, as the content database describes it.
struct ScnVaraLoadMap {
    uint32_t mapId;
    uint32_t flags;
    const char16_t* displayName;  // the layout's name, else null
    const char16_t* name;         // the definition's own name
    uint32_t loadingArtFile;      // 0 for none
    uint32_t progressCounts[2];   // the map's progress record
};
constexpr uint32_t SCN_VARA_LOAD_MAP_DETAILED = 0x200;

// The character context's listener, as the scene hears it.
class IScnVaraLoadCharNotify {
public:
    virtual void OnCharacterChanged() = 0;

protected:
    ~IScnVaraLoadCharNotify() = default;
};

// What the scene asks of the rest of the client. Empty load hooks ask the
// view context; other empty hooks answer no.
struct ScnVaraLoadHost {
    bool (*commandLineFlag)(uint32_t flag);
    // False for a map the database does not know.
    bool (*findMap)(uint32_t mapId, ScnVaraLoadMap* map);
    // A controlled character below the level of restriction 22.
    bool (*levelRestricted)();
    void (*charRegister)(IScnVaraLoadCharNotify* notify, bool add);
    // The world map's information meter and the simple image control.
    FrameProc mapInfoProc;
    FrameProc imageProc;
    void (*mapInfoSetMap)(uint32_t frameId, const ScnVaraLoadMap& map);
    bool (*loadFinished)();
    float (*loadFraction)();
    void (*loadInfoText)(char16_t* text, unsigned chars);
    Rect2f (*safeRect)(float width, float height);
};
void ScnVaraLoadSetHost(const ScnVaraLoadHost& host);

// The game-wide message the view sends when a map starts to load (the map
// id as in-data).
constexpr uint32_t SCN_MSG_MAP_LOAD_STARTED = 0x1000000B;
constexpr uint32_t SCN_VARA_LOAD_FLAG_FIRST_RUN = 6;
constexpr uint32_t SCN_VARA_LOAD_FLAG_LOAD_INFO = 23;

enum ScnVaraLoadChild : uint32_t {
    SCN_VARA_LOAD_CHILD_ICON = 2,
    SCN_VARA_LOAD_CHILD_MAP_INFO = 3,
    SCN_VARA_LOAD_CHILD_PROGRESS = 4,
    SCN_VARA_LOAD_CHILD_SPINNER = 5,
    SCN_VARA_LOAD_CHILD_PROGRESS_TEXT = 6,
    SCN_VARA_LOAD_CHILD_LOAD_INFO = 7,
    SCN_VARA_LOAD_CHILD_HINT = 8,
    SCN_VARA_LOAD_CHILD_NAME = 9,
    SCN_VARA_LOAD_CHILD_FIRST_RUN = 11,
};

// The rectangle of the loading art below the layout's height in the scene
// rectangle (empty when there is no room): 2:1, as wide as it can be. Like
// the safe rectangle, it counts y downward from the scene's top.
Rect2f ScnVaraLoadArtRect(const Rect2f& scene, float layoutHeight);
// Lets the first-run text show again (tests: once a process otherwise).
void ScnVaraLoadResetFirstRun();

#pragma once
// The walk of a headless play: once the player is in the world, the
// controlled character walks a path of straight legs through the agent
// world's own orders (a move in a direction at a speed for a time), the
// way a held key moves it, and the client ends when the path is done. The
// agent world steps in its ticks on the view's collision step; its reports
// of the moves go to the game server. The agent world steps on the map's
// collision scene, or by its ticks without one.

#include <cstdint>

class CAgentConnSender;
class CCollideScene;

struct MainWalkLeg {
    float yawDegrees;  // 0 east, 90 north
    float speed;       // units a second
    uint32_t ms;
};

class CMainWalk {
public:
    using Sink = void (*)(const char* line);
    explicit CMainWalk(Sink sink);
    ~CMainWalk();
    CMainWalk(const CMainWalk&) = delete;
    CMainWalk& operator=(const CMainWalk&) = delete;

    // The agent world's step of one frame: whole ticks of its time, the
    // rest kept for the next frame; the walk's legs while it runs.
    void Step(float seconds);
    // The map's collision scene, which steps the agent world once it runs
    // on it (null: the world is stepped by its ticks here).
    void SetScene(CCollideScene* scene) { m_scene = scene; }
    // The player is in the world: the path starts.
    void Begin();
    bool IsDone() const { return m_done; }

    static const MainWalkLeg* Path(unsigned* count);

private:
    bool StartLeg();
    void Print(const char* line) const { m_sink(line); }

    Sink m_sink;
    CAgentConnSender* m_sender;
    CCollideScene* m_scene = nullptr;
    float m_carrySeconds = 0;
    bool m_walking = false;
    bool m_done = false;
    unsigned m_leg = 0;
    float m_legLeftSeconds = 0;
};

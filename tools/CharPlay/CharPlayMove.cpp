// vl2-charplay's movement steps: the controlled character's movement
// context under scripted keys, and the order component the tool stands in
// for, which writes each order as its behaviour record (a one-byte command
// id and its parameters, or a local order's kind and flags bytes and its
// parameters) in the agent layer's client behaviour message.

#include "tools/CharPlay/CharPlayMove.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Engine/Agent/AgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgDef.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Pref/Pref.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Move/MvCliContext.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

using namespace MovementClient;

// Drives the movement context from scripted keys and frames, and turns the orders it gives into
// printed lines and behaviour messages. Keys enter the input binding context; each frame advances
// that context and then the movement context, which calls back into CPlayMoveCharacter. There an
// order is printed, packed by CBehaviorWriter and sent on the game connection. Time is the
// script's own clock, shared by the frames, the printed lines and the message stamps. The frame,
// steer and landed steps need move-connect first, while rebind works apart from it, through the
// preferences and the login peer.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("move", format, args);
    va_end(args);
}

// The agent layer's client behaviour: agent id, tick stamp, wire flags,
// behaviour id and the behaviour's bytes.
constexpr uint16_t MSG_CLIENT_BEHAVIOR = 18;
// Has to stay below 256, because the size travels in the one-byte bytesCount.
constexpr unsigned BEHAVIOR_MAX_BYTES = 120;
#pragma pack(push, 1)
// Packed, so the fields follow each other without padding. The bytes pointer refers to the
// writer's own buffer, which must last until MsgConnSend returns.
struct MsgCliBehavior {
    uint16_t msgId;
    uint16_t agentId;
    uint32_t tick;
    uint8_t wireFlags;
    uint32_t behaviorId;
    uint8_t bytesCount;
    const uint8_t* bytes;
};
#pragma pack(pop)

// Command flags of client commands; local orders on track 0 carry the same.
constexpr uint8_t COMMAND_FLAGS = 3;
// Local order kinds with their flags bytes (the header's flags lose bits
// 0x40 and 0x80).
constexpr uint8_t ORDER_FACE = 72, ORDER_MOVE_FACING = 86, ORDER_EVADE = 87, ORDER_FLOAT = 89, ORDER_STOP = 92;
constexpr uint8_t FLAGS_QUEUED = 0x81, FLAGS_INSTANT = 0x90, FLAGS_STOP_TRACK1 = 0xC0;
constexpr uint8_t CMD_EVADE_EFFECT = 8, CMD_EVADE_TIMED = 9, CMD_APPROACH = 30;

// Moves only in move-frames, so stamps and printed times depend on the script and not on the speed
// of the machine.
uint32_t s_clockMs = 1000;
uint32_t MoveClock() { return s_clockMs; }
// Borrowed from the caller of CharPlayMoveMessages; rebind reads its received messages, so it must
// still be alive then.
CLoginPeer* s_login = nullptr;

// Appends values to a fixed buffer. Callers keep the record within BEHAVIOR_MAX_BYTES; the longest
// here is the move order, two header bytes and two vectors of 12, 26 in all.
class CBehaviorWriter {
public:
    void Byte(uint32_t value) { m_bytes[m_size++] = static_cast<uint8_t>(value); }
    void Word(uint32_t value) {
        // Copied bytewise because the position is often unaligned, for instance right after a
        // one-byte command id.
        std::memcpy(m_bytes + m_size, &value, 4);
        m_size += 4;
    }
    void Float(float value) {
        std::memcpy(m_bytes + m_size, &value, 4);
        m_size += 4;
    }
    void Vector(const float v[3]) {
        for (unsigned k = 0; k < 3; ++k)
            Float(v[k]);
    }
    const uint8_t* Data() const { return m_bytes; }
    uint8_t Size() const { return m_size; }

private:
    uint8_t m_bytes[BEHAVIOR_MAX_BYTES] = {};
    uint8_t m_size = 0;
};

// The controlled character as the movement context sees it: the model's
// controlled character for its agent id, standing on open ground, and the
// order component the tool stands in for.
class CPlayMoveCharacter final : public IMoveCharacter {
public:
    bool IsAlive() const override { return true; }
    bool IsDowned() const override { return false; }
    uint32_t GetMovementMode() const override { return 0; }
    uint32_t GetStateFlags() const override { return 0; }
    bool HasEffect(uint32_t) const override { return false; }
    bool IsHeldByControlEffect() const override { return false; }
    bool IsJumpReady() const override { return true; }
    // Looked up on each call, so it follows a change of the controlled character; 0 when there is
    // none.
    uint32_t GetAgentId() const override {
        const CharClient::CCharacter* character = CharClientContext()->GetControlledCharacter();
        return character ? character->GetAgentId() : 0;
    }
    bool ViewAllowsUp() const override { return false; }
    uint32_t GetAgentMovementState() const override { return agentState; }
    // Position, facing and speed are constants: orders move nothing here, so the geometry of each
    // order can be predicted from the script.
    void GetPosition(float out[3]) const override { out[0] = out[1] = 0, out[2] = -200; }
    void GetVelocity(float out[3]) const override { std::fill_n(out, 3, 0.0f); }
    void GetFacing(float out[3]) const override { out[0] = 1, out[1] = out[2] = 0; }
    void GetMoving(float out[3]) const override { std::fill_n(out, 3, 0.0f); }
    float GetSpeed() const override { return 0; }
    void CancelOrder(uint32_t track, uint32_t reason) override { Print("cancel track %u (%u)", track, reason); }

    void OrderMove(const float direction[3], const float facing[3]) override {
        Print("%u ms: move %s facing %s", s_clockMs, Vec(direction).c_str(), Vec(facing).c_str());
        CBehaviorWriter w = Local(ORDER_MOVE_FACING, FLAGS_QUEUED);
        w.Vector(direction);
        w.Vector(facing);
        Send(w);
    }
    void OrderFace(const float facing[3]) override {
        Print("%u ms: face %s", s_clockMs, Vec(facing).c_str());
        CBehaviorWriter w = Local(ORDER_FACE, FLAGS_INSTANT);
        w.Vector(facing);
        Send(w);
    }
    void OrderTurnRate(float turn) override {
        Print("%u ms: turn %.9g", s_clockMs, static_cast<double>(turn));
        // A rate of zero is sent as a stop record instead of a float record holding 0, though the
        // line above still reads as a turn.
        if (turn == 0) {
            Send(Local(ORDER_STOP, FLAGS_INSTANT));
            return;
        }
        CBehaviorWriter w = Local(ORDER_FLOAT, FLAGS_QUEUED);
        w.Float(turn);
        Send(w);
    }
    void OrderStop() override {
        // Send would hold back the record by itself; this check keeps the line from being printed
        // too.
        if (quiet)
            return;
        Print("%u ms: stop", s_clockMs);
        Send(Local(ORDER_STOP, FLAGS_INSTANT));
    }
    // The up and jump orders are the agent's own commands (IssueJump): the
    // agent layer that writes them is not part of this tool.
    void OrderUp() override { Print("%u ms: up (the agent's)", s_clockMs); }
    void OrderJump(bool forward) override { Print("%u ms: jump%s (the agent's)", s_clockMs, forward ? " forward" : ""); }
    void OrderEvade(uint32_t form, uint32_t direction, bool flag) override {
        Print("%u ms: evade form %u direction %u%s", s_clockMs, form, direction, flag ? " camera-relative" : "");
        // The local form sends the direction code and the flag as they are. The other forms send a
        // command with the direction already worked out as a vector, and there the flag shows only
        // in the printed line.
        if (form == EVADE_LOCAL) {
            CBehaviorWriter w = Local(ORDER_EVADE, FLAGS_STOP_TRACK1);
            w.Byte(direction);
            w.Byte(flag ? 1 : 0);
            Send(w);
            return;
        }
        float facing[3], dir[3];
        EvadeGeometry(direction, facing, dir);
        CBehaviorWriter w;
        w.Byte(form == EVADE_TIMED ? CMD_EVADE_TIMED : CMD_EVADE_EFFECT);
        w.Vector(dir);
        w.Vector(facing);
        Send(w);
    }
    void OrderApproachPoint(uint32_t target, const float point[3]) override {
        Print("%u ms: approach %s", s_clockMs, Vec(point).c_str());
        CBehaviorWriter w;
        w.Byte(CMD_APPROACH);
        w.Vector(point);
        w.Word(0);  // the section
        w.Word(target);
        Send(w);
    }
    // Only printed; no record is sent for this order.
    void OrderMoveToPoint(const float point[3]) override { Print("%u ms: move to %s", s_clockMs, Vec(point).c_str()); }
    void OrderSendCode(uint32_t type) override {
        Print("%u ms: command %u", s_clockMs, type);
        CBehaviorWriter w;
        w.Byte(type);
        Send(w);
    }

private:
    static std::string Vec(const float v[3]) {
        char text[96];
        // Adding 0.0 turns a negative zero into plain zero, so the output does not show "-0". Nine
        // significant digits are enough to tell any two floats apart.
        std::snprintf(text, sizeof text, "(%.9g %.9g %.9g)", static_cast<double>(v[0]) + 0.0,
                      static_cast<double>(v[1]) + 0.0, static_cast<double>(v[2]) + 0.0);
        return text;
    }
    // Starts a local order with its kind and its flags, the top two bits cleared: 0x81 is written
    // as 0x01, 0x90 as 0x10 and 0xC0 as 0.
    static CBehaviorWriter Local(uint8_t kind, uint8_t flags) {
        CBehaviorWriter w;
        w.Byte(kind);
        w.Byte(flags & ~0xC0u);
        return w;
    }
    // The input direction of an evade code turned by the agent's facing.
    static void EvadeGeometry(uint32_t code, float facing[3], float dir[3]) {
        static constexpr float S45 = 0.70710678f, S30 = 0.5f, C30 = 0.8660254f;
        static constexpr float INPUT[8][2] = {{0, 1},     {S45, S45},   {-S45, S45}, {0, -1},
                                              {S30, -C30}, {-S30, -C30}, {1, 0},     {-1, 0}};
        facing[0] = 1, facing[1] = facing[2] = 0;
        // The mask keeps the index within the eight rows, so code 8 reads row 0 again.
        const float ix = INPUT[code & 7][0], iy = INPUT[code & 7][1];
        // With the facing (1, 0, 0), code 0 has the input (0, 1) and gives (-1, 0, 0); code 3
        // gives (1, 0, 0) and code 6 gives (0, 1, 0).
        dir[0] = -(facing[0] * iy) - facing[1] * ix;
        dir[1] = facing[0] * ix - facing[1] * iy;
        dir[2] = -(iy * facing[2]);
        // The length can't be zero here: each row of the table has a length of about 1 and the
        // facing is a flat unit vector. The division only evens out the rounding of the constants.
        const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (unsigned k = 0; k < 3; ++k)
            dir[k] /= length;
    }
public:
    // Set while the tool lets go of the character: the game link is gone.
    bool quiet = false;
    uint32_t agentState = 0;

private:
    // The last step of each order that has a record. The callers print first, so an order that is
    // dropped here still shows its line.
    void Send(const CBehaviorWriter& w) {
        if (quiet)
            return;
        MsgConn* conn = NetVaraClientGetVaraConn();
        if (!conn) {
            Print("no game connection: the order is dropped");
            return;
        }
        // The behaviour id is raised before use, so the first message carries 1. It is raised only
        // after the checks above, so dropped orders leave no gap in the numbers. The agent id is
        // cut to the 16 bits of its field.
        const MsgCliBehavior msg = {MSG_CLIENT_BEHAVIOR, static_cast<uint16_t>(GetAgentId()), s_clockMs,
                                    COMMAND_FLAGS, ++m_behaviorId, w.Size(), w.Data()};
        MsgConnSend(conn, sizeof msg, &msg);
    }
    uint32_t m_behaviorId = 0;
};

// A steering camera that looks where the script says; nothing is
// targeted, the ground is clear.
class CPlayMoveWorld final : public IMoveWorld {
public:
    // Written by the camera step and handed out as it is, at whatever length the script gave.
    float camera[3] = {1, 0, 0};
    bool GetCameraForward(float out[3]) override {
        std::copy_n(camera, 3, out);
        return true;
    }
    void SetCameraYaw(float degrees) override { Print("camera yaw %.1f", static_cast<double>(degrees)); }
};

CPlayMoveCharacter s_character;
CPlayMoveWorld s_world;
// Set by Connect and cleared by CharPlayMoveStop; it also blocks a second connect.
bool s_connected = false;
// Set by the first rebind. It tells CharPlayMoveStop whether the input binding has to be shut
// down.
bool s_prefsStarted = false;

class CActionPrinter final : public InputBinding::IContextNotify {
public:
    void OnActionActivate(uint32_t action) override { Print("action %u on", action); }
    void OnActionRelease(uint32_t action) override { Print("action %u off", action); }
    void OnRecordEnd(uint32_t action, uint32_t slot) override { Print("action %u bind %u recorded", action, slot); }
} s_actions;

bool Connect() {
    // Without a controlled character there would be no agent id to put in the orders, so the step
    // fails before anything is registered.
    if (s_connected || !CharClientContext()->GetControlledCharacter())
        return false;
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    binding->ContentLoaded();
    binding->AddNotify(&s_actions);
    CContext* context = MovementClientContext();
    // World and clock are set before Connect, so that whatever the context asks for while
    // connecting is already there.
    context->SetWorld(&s_world);
    context->SetClock(&MoveClock);
    context->Connect(&s_character);
    // The mouse steers: the character faces where the camera looks.
    context->SetSteerForced(true);
    s_connected = true;
    Print("connected to character %u", s_character.GetAgentId());
    return true;
}

// Rebinds an action's primary bind to a key through the recorder, then
// writes the account preferences and waits for the login peer to have them.
bool Rebind(uint32_t action, uint32_t key) {
    CPrefContext* prefs = PrefContextGet();
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    if (!prefs || !s_login)
        return false;
    // The preferences and the binding are started once, by the first rebind; later ones reuse
    // them.
    if (!s_prefsStarted) {
        s_prefsStarted = true;
        prefs->StartUp();
        prefs->ImportAccount();
        binding->StartUp();
    }
    // Taken before the key is recorded, so that an upload from an earlier rebind is not mistaken
    // for this one: with one already received, the loop below waits for the second.
    const size_t before = s_login->CountReceived(12);
    binding->RecordBegin(action, InputBinding::BIND_PRIMARY);
    // Press and release both fall between RecordBegin and RecordAccept, so they go to the recorder
    // as the new bind.
    binding->OnKeyDown(key, false);
    binding->OnKeyUp(key);
    const InputBinding::CRecording& recording = binding->GetRecording();
    Print("recorded \"%s\", match %u", recording.GetText().c_str(), recording.Match());
    binding->RecordAccept();
    prefs->ExportDirty();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Sends are flushed on each pass, since this loop holds the thread and the upload has to leave
    // before the peer can count it. After ten seconds without one the step fails.
    while (s_login->CountReceived(12) == before) {
        NetVaraClientFlushSends();
        if (std::chrono::steady_clock::now() > end) {
            Print("the login peer got no configuration upload");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::vector<MsgPeerMessage> received = s_login->Received();
    // Searched from the end, so the newest upload is the one examined.
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
        if (it->id != 12)
            continue;
        const std::string& data = it->Bytes(1);
        // The chunk's four letters are accepted in either byte order.
        const bool found = data.find("inpt") != std::string::npos || data.find("tpni") != std::string::npos;
        Print("login 12: %zu bytes of account preferences, %s", data.size(),
              found ? "with the 'inpt' chunk" : "WITHOUT the 'inpt' chunk");
        return found;
    }
    return false;
}

}  // namespace

void CharPlayMoveStartup() {
    MvCliContextStartup();
    PrefStartup();
}

// The peer is only remembered here; until this has run, rebind fails.
void CharPlayMoveMessages(CLoginPeer* login) {
    s_login = login;
    PrefSetServices({62094, NetVaraClientGetConfig, NetVaraClientUploadConfig});
    // Module 1 of the game channel carries the orders (client message 18).
    AgentMsgChannelStartup();
}

// The frame, steer and landed steps also test the connection, so before move-connect they fall
// through to the last branch and return false like an unknown name.
bool CharPlayMoveCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    if (name == "move-connect") {
        *ok = Connect();
    } else if (name == "key-down" && n.size() == 1) {
        Print("%u ms: key %u down", s_clockMs, n[0]);
        binding->OnKeyDown(n[0], false);
    } else if (name == "key-up" && n.size() == 1) {
        Print("%u ms: key %u up", s_clockMs, n[0]);
        binding->OnKeyUp(n[0]);
    } else if (name == "move-frames" && n.size() == 2 && s_connected) {
        // n[0] frames of n[1] ms each.
        for (uint32_t frame = 0; frame < n[0]; ++frame) {
            // The clock moves first so that both contexts see the new time, and the binding
            // advances before the movement context, which then works with this frame's keys. Five
            // frames of 20 ms take the clock from 1000 to 1100 and pass 0.02 seconds each time.
            s_clockMs += n[1];
            binding->Advance();
            MovementClientContext()->Advance(static_cast<float>(n[1]) / 1000.0f);
        }
    } else if (name == "camera" && n.size() == 3) {
        // Integer components, normalised by the movement context.
        for (unsigned k = 0; k < 3; ++k)
            s_world.camera[k] = static_cast<float>(static_cast<int32_t>(n[k]));
        // Script numbers are unsigned; the cast to int32_t brings back negative components, so
        // 4294967295 looks along -1.
        Print("camera looks along (%d %d %d)", static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1]),
              static_cast<int32_t>(n[2]));
    } else if (name == "steer" && n.size() == 1 && s_connected) {
        MovementClientContext()->SetSteerForced(n[0] != 0);
        Print("steering %s", n[0] ? "on" : "off");
    } else if (name == "agent-state" && n.size() == 1) {
        // Kept in the character for the movement context to ask for, so it can be set before
        // connecting.
        s_character.agentState = n[0];
        Print("agent movement state %u", n[0]);
    } else if (name == "landed" && s_connected) {
        Print("%u ms: landed", s_clockMs);
        MovementClientContext()->OnLanded();
    } else if (name == "rebind" && n.size() == 2) {
        *ok = Rebind(n[0], n[1]);
    } else {
        return false;
    }
    return true;
}

void CharPlayMoveStop() {
    // Tested apart from the connection, because a script can rebind without ever connecting.
    if (s_prefsStarted) {
        InputBinding::InputBindingContext()->ShutDown();
        s_prefsStarted = false;
    }
    if (!s_connected)
        return;
    s_connected = false;
    // Has to come before Disconnect, so that orders given while the character is let go are not
    // sent.
    s_character.quiet = true;
    MovementClientContext()->Disconnect();
    InputBinding::InputBindingContext()->RemoveNotify(&s_actions);
}

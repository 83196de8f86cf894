// The order host that writes lines.

#include "Vara/Char/Cli/CharCliOrderTrace.h"

#include <cstdarg>
#include <cstdio>

namespace CharClient {

// Renders what the orders ask of the host as text, so that a run can be read or compared line by
// line. Calls that carry a behaviour go through Behavior, which formats the bytes as hex pairs,
// adds a tail with the call's own values and passes the whole to Line; the others call Line
// directly. Lookups at the end search the host's lists. The byte formatter needs a capacity of at
// least one and drops pairs that no longer fit.
void OrderFormatBytes(const OrderBehavior& behavior, char* out, unsigned capacity) {
    unsigned used = 0;
    out[0] = 0;
    // A further pair needs four characters: space, two digits and terminator. With capacity 8,
    // used goes from 0 to 2 to 5, and 5 + 4 exceeds 8, so two pairs are written.
    for (uint32_t i = 0; i < behavior.size && used + 4 <= capacity; ++i)
        used += static_cast<unsigned>(std::snprintf(out + used, capacity - used, i ? " %02x" : "%02x",
                                                    behavior.data[i]));
}

void COrderTraceHost::Line(const char* format, ...) {
    // Leaves before any formatting, so a host without a sink does no text work.
    if (!m_sink)
        return;
    // Longer text is cut to 511 characters. The buffer lives only for this call, so a sink that
    // keeps the line must copy it.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_sink(m_user, line);
}

void COrderTraceHost::Behavior(const char* what, uint32_t commandFlags, const OrderBehavior& behavior,
                               const char* tail) {
    // Three characters for each byte leave room for a full behaviour. The extra one lets even a
    // single byte pass the formatter's test for four free characters.
    char bytes[ORDER_BEHAVIOR_MAX_BYTES * 3 + 1];
    OrderFormatBytes(behavior, bytes, sizeof bytes);
    // The tail follows the bracket directly, so a tail that is not empty brings its own leading
    // space.
    Line("%s flags 0x%x [%s]%s", what, commandFlags, bytes, tail);
}

void COrderTraceHost::Notify(const OrderNote& note) {
    // Starts empty so that a note with a count of 0 prints empty parentheses.
    char values[96] = "";
    unsigned used = 0;
    for (uint32_t i = 0; i < note.count; ++i)
        used += static_cast<unsigned>(
            std::snprintf(values + used, sizeof values - used, i ? " %u" : "%u", note.values[i]));
    Line("notify %u (%s)", note.operation, values);
}

void COrderTraceHost::SendClientBehavior(uint32_t commandFlags, const OrderBehavior& behavior) {
    // The word differs from that of SendClientCommand, so the two routes can be told apart in the
    // output.
    Behavior("command", commandFlags, behavior, "");
}

void COrderTraceHost::SendClientCommand(uint32_t commandFlags, const OrderBehavior& behavior) {
    Behavior("client command", commandFlags, behavior, "");
}

void COrderTraceHost::IssueTimedCommand(uint32_t commandFlags, const OrderBehavior& behavior, uint32_t ms) {
    char tail[32];
    // A local skill order's line thus ends in "for 1000 ms", and a recovery's in the time left of
    // the cast.
    std::snprintf(tail, sizeof tail, " for %u ms", ms);
    Behavior("timed command", commandFlags, behavior, tail);
}

void COrderTraceHost::ResetClientMotion(uint32_t track, uint32_t mode) {
    Line("reset motion %u %u", track, mode);
}

void COrderTraceHost::StopClientMotion(uint32_t mode) { Line("stop motion %u", mode); }

void COrderTraceHost::IssueFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& f) {
    char tail[64];
    std::snprintf(tail, sizeof tail, " facing %g %g %g", static_cast<double>(f.x), static_cast<double>(f.y),
                  static_cast<double>(f.z));
    Behavior("face", commandFlags, behavior, tail);
}

void COrderTraceHost::IssueMoveFacing(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& d,
                                      const OrderVector& f) {
    char tail[128];
    std::snprintf(tail, sizeof tail, " direction %g %g %g facing %g %g %g", static_cast<double>(d.x),
                  static_cast<double>(d.y), static_cast<double>(d.z), static_cast<double>(f.x),
                  static_cast<double>(f.y), static_cast<double>(f.z));
    Behavior("move facing", commandFlags, behavior, tail);
}

void COrderTraceHost::IssueMoveDirection(uint32_t commandFlags, const OrderBehavior& behavior, const OrderVector& d,
                                         const OrderVector& f, float speed) {
    char tail[160];
    // Directions and facings have three fixed decimals here, so 0.70710678 prints as 0.707. The
    // speed keeps the shorter %g form used by the other lines.
    std::snprintf(tail, sizeof tail, " direction %.3f %.3f %.3f facing %.3f %.3f %.3f speed %g",
                  static_cast<double>(d.x), static_cast<double>(d.y), static_cast<double>(d.z),
                  static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.z),
                  static_cast<double>(speed));
    Behavior("move direction", commandFlags, behavior, tail);
}

void COrderTraceHost::IssueFloatCommand(uint32_t commandFlags, const OrderBehavior& behavior, float value) {
    char tail[32];
    std::snprintf(tail, sizeof tail, " value %g", static_cast<double>(value));
    Behavior("float command", commandFlags, behavior, tail);
}

void COrderTraceHost::IssueValueFacing(uint32_t commandFlags, const OrderBehavior& behavior, float value,
                                       const OrderVector& f) {
    char tail[96];
    std::snprintf(tail, sizeof tail, " value %g facing %g %g %g", static_cast<double>(value),
                  static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.z));
    Behavior("value facing", commandFlags, behavior, tail);
}

void COrderTraceHost::MarkSlotCasting(uint32_t slot, bool casting) {
    Line("slot %u %s", slot, casting ? "casting" : "idle");
}

// The answer comes from the cameraAccepts field. When it is false, CSkillOrder does not set its
// camera flag and so never enters or leaves the mode through this host.
bool COrderTraceHost::CameraAimAt(const OrderPoint& p, float seconds) {
    Line("camera aim %g %g %g for %g s%s", static_cast<double>(p.x), static_cast<double>(p.y),
         static_cast<double>(p.z), static_cast<double>(seconds), cameraAccepts ? "" : " refused");
    return cameraAccepts;
}

void COrderTraceHost::CameraEnterMode(uint32_t mode, uint32_t argument) { Line("camera mode %u %u", mode, argument); }
void COrderTraceHost::CameraLeaveMode() { Line("camera mode left"); }
void COrderTraceHost::ReportRefusedEvade() { Line("evade refused"); }
void COrderTraceHost::LeaveInstant49State() { Line("leave state 49"); }
void COrderTraceHost::MovementInteract(uint32_t agentId) { Line("movement interact %u", agentId); }

bool COrderTraceHost::AgentExists(uint32_t agentId) const {
    for (uint32_t id : agents) {
        // Id 0 names no agent, even if the list holds it.
        if (id == agentId)
            return agentId != 0;
    }
    return false;
}

// The first entry with the id wins, and the list must hold no null. A null result lets a server
// skill order run without a timeline.
const CharSkillDesc* COrderTraceHost::FindSkill(uint32_t skillId) const {
    for (const CharSkillDesc* skill : skills) {
        if (skill->id == skillId)
            return skill;
    }
    return nullptr;
}

uint32_t COrderTraceHost::GetConfiguredSkill(uint32_t entry) const {
    switch (entry) {
        case 529: return configuredSkills[0];
        case 530: return configuredSkills[1];
        case 555: return configuredSkills[2];
        case 556: return configuredSkills[3];
        // 0 stands for no configured skill, which makes CSkillOrder::GetProgress return false.
        default: return 0;
    }
}

}  // namespace CharClient

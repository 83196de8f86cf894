/*
 * Records effect calls as text instead of carrying them out. A create method has Make store a
 * numbered object and returns its address as an opaque handle; later calls turn the handle back
 * with Of and pass it to Note, which puts the kind and number before the message. The lines
 * collect in m_calls until Take removes them. Make and Note each take the same lock for
 * themselves, and no method here holds it while calling another.
 */
#include "tools/ModelTool/ModelToolEffectPort.h"

#include <cstdarg>
#include <cstdio>

std::vector<std::string> CModelToolEffectPort::Take() {
    CCriticalSectionScope lock(m_lock);
    std::vector<std::string> calls;
    // Swapping under the lock hands over the whole list and leaves an empty one, so no line is
    // returned twice or lost between two calls.
    calls.swap(m_calls);
    return calls;
}

CModelToolEffectPort::Object* CModelToolEffectPort::Make(const char* kind, unsigned* counter) {
    CCriticalSectionScope lock(m_lock);
    // The list owns each object through a pointer, so its address, which is the handle, survives
    // growth of the vector. The counter is raised before use and each kind has its own: two lights
    // and a wind become light 1, light 2 and wind 1.
    m_objects.push_back(std::make_unique<Object>(Object{kind, ++*counter}));
    return m_objects.back().get();
}

// One call: the light or wind it is about ("light <id>") and what it asked.
void CModelToolEffectPort::Note(const Object* object, const char* format, ...) {
    char text[200];
    // The prefix length is where the message starts, over the terminator: "light 2 " takes 8
    // characters and leaves 192 bytes. A longer message is cut to fit, and a null object gives no
    // prefix.
    int used = object ? std::snprintf(text, sizeof text, "%s %u ", object->kind, object->id) : 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, args);
    va_end(args);
    // The text is built in a local buffer first, so the lock covers only the append.
    CCriticalSectionScope lock(m_lock);
    m_calls.push_back(text);
}

ModelSceneLight* CModelToolEffectPort::LightCreate(uint32_t lightFlags) {
    Object* light = Make("light", &m_lights);
    Note(light, "create flags=%u", lightFlags);
    return reinterpret_cast<ModelSceneLight*>(light);
}
// Release is only noted. The object stays in m_objects until the port is destroyed, so its number
// is not reused and its handle can still be read.
void CModelToolEffectPort::LightRelease(ModelSceneLight* light) { Note(Of(light), "release"); }
void CModelToolEffectPort::LightSetEnabled(ModelSceneLight* light, bool enabled) {
    // The chosen string is itself the format, so neither may contain a percent sign.
    Note(Of(light), enabled ? "enable" : "disable");
}
void CModelToolEffectPort::LightSetColor(ModelSceneLight* light, float red, float green, float blue) {
    Note(Of(light), "colour %.3f %.3f %.3f", static_cast<double>(red), static_cast<double>(green),
         static_cast<double>(blue));
}
void CModelToolEffectPort::LightSetRange(ModelSceneLight* light, float nearDistance, float farDistance) {
    Note(Of(light), "range %.3f %.3f", static_cast<double>(nearDistance), static_cast<double>(farDistance));
}
void CModelToolEffectPort::LightSetPosition(ModelSceneLight* light, const Coord3f& p) {
    Note(Of(light), "position %.3f %.3f %.3f", static_cast<double>(p.x), static_cast<double>(p.y),
         static_cast<double>(p.z));
}
void CModelToolEffectPort::LightSetScene(ModelSceneLight* light, GrScene* scene) {
    // The scene is only tested for null and never dereferenced.
    Note(Of(light), "scene %s", scene ? "set" : "none");
}

ModelSceneWind* CModelToolEffectPort::WindCreate() {
    Object* wind = Make("wind", &m_winds);
    Note(wind, "create");
    return reinterpret_cast<ModelSceneWind*>(wind);
}
void CModelToolEffectPort::WindRelease(ModelSceneWind* wind) { Note(Of(wind), "release"); }
void CModelToolEffectPort::WindSetEnabled(ModelSceneWind* wind, bool enabled) {
    Note(Of(wind), enabled ? "enable" : "disable");
}
void CModelToolEffectPort::WindSetStrength(ModelSceneWind* wind, float strength) {
    Note(Of(wind), "strength %.3f", static_cast<double>(strength));
}
void CModelToolEffectPort::WindSetRange(ModelSceneWind* wind, float nearDistance, float farDistance) {
    Note(Of(wind), "range %.3f %.3f", static_cast<double>(nearDistance), static_cast<double>(farDistance));
}
void CModelToolEffectPort::WindSetPosition(ModelSceneWind* wind, const Coord3f& p) {
    Note(Of(wind), "position %.3f %.3f %.3f", static_cast<double>(p.x), static_cast<double>(p.y),
         static_cast<double>(p.z));
}
void CModelToolEffectPort::WindSetScene(ModelSceneWind* wind, GrScene* scene) {
    Note(Of(wind), "scene %s", scene ? "set" : "none");
}

ModelFxStreak* CModelToolEffectPort::StreakCreate(const ModelStreakV65&, uint32_t anchorCount) {
    Object* streak = Make("streak", &m_streaks);
    // Of the streak's description only the anchor count is recorded; the record itself is ignored.
    Note(streak, "create anchors=%u", anchorCount);
    return reinterpret_cast<ModelFxStreak*>(streak);
}
void CModelToolEffectPort::StreakRelease(ModelFxStreak* streak) { Note(Of(streak), "release"); }
void CModelToolEffectPort::StreakAddAnchor(ModelFxStreak* streak, const ModelStreakAnchorV65&, bool last) {
    Note(Of(streak), "add anchor%s", last ? " last" : "");
}
void CModelToolEffectPort::StreakSetAnchorFrame(ModelFxStreak* streak, uint32_t anchor, const Matrix43& m,
                                                bool visible) {
    // The position is the fourth column of the matrix, one value per row; the rest of the frame is
    // left out. A hidden anchor reads like "streak 1 anchor 0 at 1.000 2.000 3.000 hidden".
    Note(Of(streak), "anchor %u at %.3f %.3f %.3f%s", anchor, static_cast<double>(m.m[0][3]),
         static_cast<double>(m.m[1][3]), static_cast<double>(m.m[2][3]), visible ? "" : " hidden");
}
void CModelToolEffectPort::StreakSetEnabled(ModelFxStreak* streak, bool enabled) {
    Note(Of(streak), enabled ? "enable" : "disable");
}
void CModelToolEffectPort::StreakStep(ModelFxStreak* streak, const Coord3f&, float dt, float scale) {
    // The wind vector is not recorded, so steps that differ only in wind give identical lines.
    Note(Of(streak), "step %.3f scale %.3f", static_cast<double>(dt), static_cast<double>(scale));
}

#pragma once
// Multi-point sources: one sound that belongs to many places at once (a
// river bank, a line of torches). The game reports any number of points for a
// source id; one script plays on one emitter, and once per game frame the
// emitter glides to where the points are heard best from the listener: the
// nearest point, the mean of the nearby points, or the nearest spot between
// the two nearest points. Game thread only.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Engine/Audio/AuUtil.h"
#include "Services/Token/Token.h"

struct MemAccess;

namespace Audio {

class CEmitter;
class CScript;

enum MultiPointInterp : int32_t {
    INTERP_NEAREST = 0,
    INTERP_AVERAGE = 1,
    INTERP_SEGMENT = 2,
};

// The target when no point qualifies: a tiny non-zero position.
AuVec3 MultiPointNoPoint();

class CMultiPointSource;

bool MultiPointSourceExists(uint32_t sourceId);
CMultiPointSource* MultiPointSourceFind(uint32_t sourceId);
// Null when the script cannot start, the interpolation is unknown or the
// radial limit is not a positive number.
CMultiPointSource* MultiPointSourceCreate(const char16_t* scriptName, uint32_t sourceId, int32_t interpType,
                                          float radialLimit);
void MultiPointSourceSetPoint(CMultiPointSource* source, uint32_t pointKey, const AuVec3& position);
void MultiPointSourceRemovePoint(CMultiPointSource* source, uint32_t pointKey);
void MultiPointSourcesClear();
// Once per game frame: the listener position in game units and the frame's
// length in seconds.
void MultiPointSourcesUpdate(const AuVec3& listener, float seconds);
unsigned MultiPointSourcesCount();

class CMultiPointSource {
public:
    CEmitter* GetEmitter() const { return m_emitter; }
    CScript* GetScript() const { return m_script; }
    // The ramps' current position (the emitter's game-side position).
    AuVec3 GetPosition() const { return AuVec3{m_x.current, m_y.current, m_z.current}; }
    AuVec3 GetTarget() const { return AuVec3{m_x.target, m_y.target, m_z.target}; }
    unsigned GetPointCount() const { return m_points.Count(); }
    // Runs a handler of the script (the argument as its number property "arg").
    void CallHandler(Token64 handler, float argument);

private:
    friend CMultiPointSource* MultiPointSourceCreate(const char16_t*, uint32_t, int32_t, float);
    friend void MultiPointSourceSetPoint(CMultiPointSource*, uint32_t, const AuVec3&);
    friend void MultiPointSourceRemovePoint(CMultiPointSource*, uint32_t);
    friend void MultiPointSourcesUpdate(const AuVec3&, float);
    friend void MultiPointSourcesClear();
    friend struct ::MemAccess;
    CMultiPointSource(CEmitter* emitter, CScript* script, uint32_t sourceId, int32_t interpType, float radialLimit);
    ~CMultiPointSource();
    void Place(const AuVec3& listener, float seconds);
    bool Nearest(const AuVec3& listener, AuVec3* target) const;
    bool Average(const AuVec3& listener, AuVec3* target) const;
    bool Segment(const AuVec3& listener, AuVec3* target) const;

    float m_radialLimit;
    int32_t m_interpType;
    TDictionary<uint32_t, AuVec3> m_points{8};
    CEmitter* m_emitter;
    CScript* m_script;
    uint32_t m_sourceId;
    AuFade m_x, m_y, m_z;
};

}  // namespace Audio

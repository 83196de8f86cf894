#include "Engine/Map/Env/EnvData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

EnvEnvironment::~EnvEnvironment() {
    MapShapeDelete(m_shape);
    for (EnvSpawner* spawner : m_spawners)
        if (spawner)
            MemDelete(spawner);
}

void EnvEnvironment::SetShape(CMapShape* shape) {
    MapShapeDelete(m_shape);
    m_shape = shape;
}

void EnvEnvironment::SetWaterReflection(const float p[4]) { std::memcpy(m_waterReflection, p, sizeof(m_waterReflection)); }

void EnvEnvironment::SetCutouts(const TArray<EnvCutout>& boxes) {
    m_cutouts = boxes;
    if (m_kind == ENV_ZONE_SCRIPT)
        m_ownCutouts = boxes;
}

void EnvEnvironment::InheritFrom(const EnvEnvironment& other, uint32_t mask) {
    if (mask & ENV_DATA_CUTOUTS)
        m_cutouts = other.m_cutouts;
    if (mask & ENV_DATA_CLOUDS)
        m_clouds = other.m_clouds;
    if (mask & ENV_DATA_PARTICLE_FIELDS)
        m_fields = other.m_fields;
    if (mask & ENV_DATA_SKY)
        m_sky = other.m_sky;
}

void EnvEnvironment::SetBindWeight(float fadeTime, float weight) {
    m_bindTargetWeight = std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
    m_bindFadeTime = std::isnan(fadeTime) ? 1.0f : std::clamp(fadeTime, 0.0001f, 100.0f);
}

void EnvEnvironment::Advance(float dt) {
    if (!m_bound)
        return;
    const float diff = m_bindTargetWeight - m_bindWeight;
    const float step = std::min(std::fabs(diff), dt / m_bindFadeTime);
    m_bindWeight += diff > 0 ? step : diff < 0 ? -step : 0.0f;
}

EnvSpawner* EnvEnvironment::Spawner(unsigned mode, bool create) {
    if (mode >= MAP_ENV_SPAWN_MODES)
        return nullptr;
    if (!m_spawners[mode] && create)
        m_spawners[mode] = MemNew<EnvSpawner>(MemCategoryGetMapAssets());
    return m_spawners[mode];
}

EnvContext::EnvContext() { m_environments.Add(MemNew<EnvEnvironment>(MemCategoryGetMapAssets(), 0, ENV_ZONE_GLOBAL)); }

EnvContext::~EnvContext() {
    for (EnvEnvironment* env : m_environments)
        MemDelete(env);
}

EnvEnvironment* EnvContext::FindEnvironment(uint64_t guid) const {
    for (EnvEnvironment* env : m_environments)
        if (env->Guid() == guid)
            return env;
    return nullptr;
}

EnvEnvironment* EnvContext::CreateEnvironment(uint64_t guid, EnvZoneKind kind) {
    if (kind == ENV_ZONE_GLOBAL || FindEnvironment(guid))
        return nullptr;
    EnvEnvironment* env = MemNew<EnvEnvironment>(MemCategoryGetMapAssets(), guid, kind);
    m_environments.Add(env);
    if (kind == ENV_ZONE_SCRIPT)
        m_scriptZones.Add(env);
    return env;
}

bool EnvContext::LinkBindTargets() {
    for (EnvEnvironment* env : m_environments) {
        const uint64_t target = env->BindTarget();
        env->m_bound = nullptr;
        if (!target)
            continue;
        EnvEnvironment* bound = FindEnvironment(target);
        if (!bound || bound->Kind() != ENV_ZONE_SCRIPT) {
            LogPrintfA(LOG_ERROR, "environment %llx: bind target %llx is %s", static_cast<unsigned long long>(env->Guid()),
                       static_cast<unsigned long long>(target), bound ? "not a script zone" : "missing");
            continue;
        }
        env->m_bound = bound;
    }
    // A walk along the links that takes more steps than there are
    // environments has come back to where it was: cut the cycle where it
    // was found.
    bool acyclic = true;
    const unsigned count = m_environments.Count();
    for (EnvEnvironment* env : m_environments) {
        EnvEnvironment* at = env;
        unsigned steps = 0;
        while (at->m_bound && steps <= count) {
            at = at->m_bound;
            ++steps;
        }
        if (at->m_bound) {
            LogPrintfA(LOG_ERROR, "environment %llx: its bind targets form a cycle",
                       static_cast<unsigned long long>(env->Guid()));
            env->m_bound = nullptr;
            acyclic = false;
        }
    }
    return acyclic;
}

void EnvContext::SortScriptZones() {
    // A bound zone goes before its target. Targets form chains without
    // cycles (LinkBindTargets cuts them), so placing each zone after the
    // ones bound to it is a topological order: depth = links to walk to the
    // chain's end, deeper first.
    const unsigned count = m_scriptZones.Count();
    if (count < 2)
        return;
    auto depth = [count](const EnvEnvironment* env) {
        unsigned d = 0;
        while (env->Bound() && d <= count) {
            env = env->Bound();
            ++d;
        }
        return d;
    };
    for (unsigned i = 1; i < count; ++i) {
        EnvEnvironment* env = m_scriptZones[i];
        const unsigned d = depth(env);
        unsigned j = i;
        while (j > 0 && depth(m_scriptZones[j - 1]) < d) {
            m_scriptZones[j] = m_scriptZones[j - 1];
            --j;
        }
        m_scriptZones[j] = env;
    }
}

void EnvContext::SetTimeOfDay(float time) {
    m_timeOfDay = std::isnan(time) ? 1.0f : std::clamp(time, 0.0f, 1.0f);
}

void EnvContext::Update(float dt, const Coord3f& camera, const Coord3f& focus) {
    for (EnvEnvironment* env : m_environments)
        env->Advance(dt);
    m_frameZones.Clear();
    m_current = 0;
    float bestCurrent = 0;
    float bestAudio = 0;
    uint64_t audio = Global()->Audio(0);
    float eye[10] = {};
    float eyeTotal = 0;
    const unsigned count = m_environments.Count();
    for (EnvEnvironment* env : m_environments) {
        const CMapShape* shape = env->Shape();
        float weight = 0;
        if (env->Kind() != ENV_ZONE_SHAPE || !shape || !shape->Contains(focus, &weight) || weight <= 0)
            continue;
        // A flagged zone counts twice.
        const unsigned times = env->Flags() & ENV_FLAG_DATA_BIT0 ? 2 : 1;
        for (unsigned t = 0; t < times; ++t) {
            m_frameZones.Add({env, weight});
            // Along the bind chain each environment's share is what its own
            // bind weight leaves of the chain so far; the walk is bounded by
            // the number of environments (LinkBindTargets cut any cycle).
            const EnvEnvironment* at = env;
            float chain = 1;
            for (unsigned step = 0; at && step <= count; ++step) {
                const float bind = at->GetBindWeight();
                const float share = (1 - bind) * chain * weight;
                if (share > bestAudio) {
                    bestAudio = share;
                    audio = at->Audio(0);
                }
                chain *= bind;
                at = at->Bound();
            }
            if (weight >= 0.5f && (!m_current || weight > bestCurrent)) {
                bestCurrent = weight;
                m_current = env->Guid();
            }
            const EnvEyeAdaptation& e = env->EyeAdaptation();
            const float values[10] = {e.brightTime, e.darkCoeff, e.darkExp,   e.dimTime,     e.darkMin,
                                      e.darkMax,    e.brightMin, e.brightMax, e.brightScale, e.darkScale};
            for (int i = 0; i < 10; ++i)
                eye[i] += values[i] * weight;
            eyeTotal += weight;
        }
    }
    const EnvEyeAdaptation& g = Global()->EyeAdaptation();
    const float global[10] = {g.brightTime, g.darkCoeff, g.darkExp,   g.dimTime,     g.darkMin,
                              g.darkMax,    g.brightMin, g.brightMax, g.brightScale, g.darkScale};
    for (int i = 0; i < 10; ++i)
        eye[i] = eyeTotal >= 1 ? eye[i] / eyeTotal : eye[i] + global[i] * (1 - eyeTotal);
    m_eye = {eye[0], eye[1], eye[2], eye[3], eye[4], eye[5], eye[6], eye[7], eye[8], eye[9]};
    // Sea level is z = 0 and z grows downward: no ambience under water.
    const bool underWater = camera.z > 0;
    m_audioToken = audio;
    m_audioWeight = underWater ? 0.0f : bestAudio > 0 ? bestAudio : 1.0f;
}

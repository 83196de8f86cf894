/*
 * Converts ambient region records into map audio descriptions and adds them to the manager.
 * AuApplyMapRegions passes each record to AuRegionFromRecord, which checks it first and fills in
 * the description only when no fault is found. Descriptions borrow the record's sound, layer and
 * point pointers, so these must stay valid while a description is in use.
 */
#include "Vara/Audio/AuMapAudio.h"

#include <cmath>

#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Map/Audio/MapAudioManager.h"

namespace Au {

namespace {

constexpr float PI = 3.14159265358979f;

}  // namespace

bool AuRegionFromRecord(const AuAmbientRegionRecord& record, MapAudioRegionDesc* out, const char** fault) {
    *out = MapAudioRegionDesc{};
    *fault = nullptr;
    // Written as a negation so that a NaN gain, which fails every ordered comparison, is refused
    // too.
    if (!(record.volumeDb <= 0.0f))
        *fault = "a gain above 0 dB";
    else if (record.overrideMode > 1)
        *fault = "an unknown override mode";
    else if (record.shape == AU_REGION_SHAPE_NONE || record.shape > AU_REGION_SHAPE_BOX)
        *fault = "no shape";
    else if (record.shape == AU_REGION_SHAPE_POLYGON && (!record.points || record.pointCount < 3))
        *fault = "a polygon of fewer than three points";
    if (*fault)
        return false;
    // Ambient kinds; a sound of the region's own makes it the source kind.
    switch (record.shape) {
    case AU_REGION_SHAPE_POINT: out->type = MAP_AUDIO_POINT; break;
    case AU_REGION_SHAPE_POLYGON: out->type = MAP_AUDIO_POLYGON_AMBIENT; break;
    case AU_REGION_SHAPE_VOLUME: out->type = MAP_AUDIO_CYLINDER_AMBIENT; break;
    default: out->type = MAP_AUDIO_SPHERE_AMBIENT; break;
    }
    // Relies on each source kind standing just before its ambient kind in the map audio types;
    // renumbering them would break this.
    if (record.storedSound && out->type != MAP_AUDIO_POINT)
        out->type -= 1;
    // Decibels to linear gain: 0 dB gives 1, -20 dB gives 0.1.
    out->volume = std::pow(10.0f, record.volumeDb / 20.0f);
    // At most one of the two scripts is set: a point region's sound is a source even without
    // storedSound.
    out->sourceScript = record.storedSound || out->type == MAP_AUDIO_POINT ? record.sound : nullptr;
    out->ambientScript = out->sourceScript ? nullptr : record.sound;
    out->priority = record.priority;
    out->overrideMode = record.overrideMode;
    out->layers = record.overrides;
    out->layerCount = record.overrides ? record.overrideCount : 0;
    out->radius = record.radius;
    out->position = record.position;
    // The marker is compared exactly, and a random angle is drawn anew on each call.
    const float angle =
        record.orientation == AU_REGION_RANDOM_ORIENTATION ? RandomFloatRange(-PI, PI) : record.orientation;
    out->orientation = {0.0f, 0.0f, angle};
    if (record.shape == AU_REGION_SHAPE_POLYGON) {
        Coord3f sum = {0, 0, 0};
        float low = record.points[0].z, high = record.points[0].z;
        for (uint32_t i = 0; i < record.pointCount; ++i) {
            sum.x += record.points[i].x;
            sum.y += record.points[i].y;
            sum.z += record.points[i].z;
            low = std::fmin(low, record.points[i].z);
            high = std::fmax(high, record.points[i].z);
        }
        const float n = static_cast<float>(record.pointCount);
        // The mean of the corners replaces the record's position. Corner heights of 2, 5 and 3
        // give a z of 3.33 and a region height of 3.
        out->position = {sum.x / n, sum.y / n, sum.z / n};
        out->points = record.points;
        out->pointCount = record.pointCount;
        out->height = high - low;
    }
    return true;
}

unsigned AuApplyMapRegions(MapAudioManager* manager, const AuAmbientRegionRecord* records, unsigned count) {
    unsigned added = 0;
    const char* logged[8] = {};
    unsigned loggedCount = 0;
    for (unsigned i = 0; i < count; ++i) {
        MapAudioRegionDesc desc;
        const char* fault = nullptr;
        if (AuRegionFromRecord(records[i], &desc, &fault)) {
            if (manager)
                manager->AddRegion(desc, records[i].id);
            ++added;
            continue;
        }
        // Each kind of fault once a map, not once a record.
        bool seen = false;
        // Comparing pointers is enough, since each fault is one string literal in
        // AuRegionFromRecord; its four kinds fit in the eight slots.
        for (unsigned k = 0; k < loggedCount; ++k)
            seen = seen || logged[k] == fault;
        if (seen)
            continue;
        if (loggedCount < 8)
            logged[loggedCount++] = fault;
        LogPrintfA(LOG_ERROR, "Audio: the map's ambient region %u has %s: left out (and others like it)",
                   records[i].id, fault);
    }
    return added;
}

}  // namespace Au

#pragma once
// A submodel's hardware occlusion query: the device writes the pixel count
// and the time it arrived (seconds within an 8-hour cycle of UTC file time);
// a count older than 3 seconds reads as 0.

#include <cstdint>

#include "Engine/Gr/GrHandle.h"

struct GrModel;

constexpr float GR_OCCLUSION_CYCLE_SECONDS = 28800.0f;  // 288,000,000,000 ticks of 100 ns
constexpr float GR_OCCLUSION_MAX_AGE_SECONDS = 3.0f;

class GrOcclusionQuery final : public CGrHandle {
public:
    uint32_t m_value;
    int32_t m_deviceId = -1;
    float m_arrival;       // FLT_MAX until the first result
    int32_t m_result = -1;

private:
    friend struct ::MemAccess;
    explicit GrOcclusionQuery(uint32_t value);
    ~GrOcclusionQuery() override;
};

// Seconds within the 8-hour cycle now, by the UTC file-time clock.
float GrOcclusionQueryNow();
// The submodel's query (asserts it has none yet); the device query is made
// through the driver interface.
void GrModelCreateOcclusionQuery(GrModel* model, uint32_t submodelIndex, uint32_t value);
// The pixel count (-1 before the first, 0 when older than 3 seconds).
int32_t GrModelGetOcclusionQueryResult(GrModel* model, uint32_t submodelIndex);
// For the device, which writes the result and its arrival time.
void IGrOcclusionQueryGetTargets(GrOcclusionQuery* query, int32_t* deviceId, int32_t** result, float** time);

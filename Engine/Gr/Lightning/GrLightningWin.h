#pragma once
// The lightning effect's platform record: the bolt and path arrays that the
// lightning module owns (it frees both before the record goes) and a dense
// id. Also makes sure a thread that builds bolts has its random generator.

#include <cstdint>

struct GrLightningPlatform {
    void* bolts;
    void* paths;
    // The lightning module's own: its running totals and table sizes.
    uint16_t indexCount, vertexCount, longestChain;
    uint16_t boltCapacity, boltCount, pathCapacity, pathCount;
    uint32_t id;
};

GrLightningPlatform* GrLightningPlatformCreate();
// Asserts "lightning", "lightning->bolts == NULL" and "lightning->paths == NULL".
void GrLightningPlatformDestroy(GrLightningPlatform* lightning);
// Seeds the calling thread's generator (thread seed plus 0) unless it has one.
void GrLightningPlatformInit();

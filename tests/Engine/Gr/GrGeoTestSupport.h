/*
 * Builds vertex bytes in call order and turns them into geosets. A test chains the builder's calls
 * in the order in which its format lays out the components, and the fixture derives the vertex
 * count from the number of bytes. The id tables start before each test and end after it.
 */
#pragma once
// Geosets for the tests: a byte builder for vertices and a fixture that makes
// geosets over caller-made buffers, as the model loaders do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrId.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Support/TestExitMark.h"

struct GeoVertices {
    std::vector<uint8_t> b;
    template <class V>
    GeoVertices& Put(V value) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        b.insert(b.end(), p, p + sizeof value);
        return *this;
    }
    GeoVertices& F3(float x, float y, float z) { return Put(x).Put(y).Put(z); }
    GeoVertices& Vertex(float x, float y, float z) { return F3(x, y, z); }
    GeoVertices& F2(float u, float v) { return Put(u).Put(v); }
    GeoVertices& U32(uint32_t word) { return Put(word); }
    // The first argument goes into the lowest byte, so on a little-endian machine the bytes lie in
    // argument order.
    GeoVertices& U8(uint8_t a, uint8_t b1, uint8_t c, uint8_t d) {
        return Put(static_cast<uint32_t>(a | b1 << 8 | c << 16 | d << 24));
    }
};

class GrGeoTest : public TestDataHome {
protected:
    TestExitMark m_exits;  // the id tables end with the test
    void SetUp() override {
        TestDataHome::SetUp();
        GrIdStartup();
    }
    void TearDown() override {
        // The id tables have to end before the base fixture is torn down.
        m_exits.Run();
        TestDataHome::TearDown();
    }

    // A geoset over buffers made from the bytes (one reference for the
    // caller), or null; the indices default to one triangle over the first
    // vertices.
    static GrGeoSet* Make(const std::vector<uint8_t>& bytes, uint32_t fvf, uint32_t groupCount,
                          const uint32_t* transformCounts = nullptr, uint32_t transformCount = 0,
                          const uint32_t* slots = nullptr, std::vector<uint16_t> indices = {}) {
        // The bytes must hold at least one vertex. A remainder is dropped: 48 bytes at a stride of
        // 16 are three vertices.
        const uint32_t count = static_cast<uint32_t>(bytes.size() / GrFvfCalcStride(fvf));
        if (indices.empty()) {
            // Indices are held to the last vertex: one vertex gives 0, 0, 0 and two give 0, 1, 1.
            for (uint16_t i = 0; i < 3; ++i)
                indices.push_back(static_cast<uint16_t>(std::min<uint32_t>(i, count - 1)));
        }
        GrGeoVertexBuffer* stream = GrGeoVertexBufferCreate(count, fvf, bytes.data(), MemCategoryGetGrModel(), 1);
        GrGeoIndexBuffer* indexBuffer = GrGeoIndexBufferCreate(static_cast<uint32_t>(indices.size()), indices.data(),
                                                               MemCategoryGetGrModel(), 1);
        GrGeoSet* geoset = GrGeoCreateFromBuffersEx(1, &stream, indexBuffer, groupCount, transformCounts,
                                                    transformCount, slots, 1);
        // The geoset has references of its own. After a refusal these releases free the buffers,
        // so nothing is left over.
        GrGeoVertexBufferRelease(stream);
        GrGeoIndexBufferRelease(indexBuffer);
        return geoset;
    }
    static GrGeoSet* Make(const GeoVertices& vertices, uint32_t fvf, uint32_t groupCount,
                          const uint32_t* transformCounts = nullptr, uint32_t transformCount = 0,
                          const uint32_t* slots = nullptr, std::vector<uint16_t> indices = {}) {
        return Make(vertices.b, fvf, groupCount, transformCounts, transformCount, slots, std::move(indices));
    }
};

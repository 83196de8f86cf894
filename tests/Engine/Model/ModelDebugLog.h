/*
 * Each create call appends a heap-allocated record to a vector and returns its address as the
 * engine's handle type; Of casts the handle back when a later call has to change the record. A
 * release only sets a flag, so a test can still read what was drawn after the visualiser is gone.
 * Shapes and boxes show the latest state, while texts pile up until the test clears them. The log
 * owns all records and so has to outlive every handle it gave out.
 */
#pragma once
// Stands for the graphics side of the model debug visualisers: records the
// visualisers' render models with their line sets and boxes, every shape of
// their primitive drawers, and the texts of the shared text drawer; the
// screen projection is the test's function.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Model/Model.h"

struct DebugFakeModel {
    // Two vertices in a row make one line, so four entries are two lines.
    std::vector<ModelDebugLineVertex> lines[MODEL_DEBUG_LINE_SETS];
    // Index 0 of the inner pair is the minimum corner, index 1 the maximum; bounds uses the same
    // order.
    Coord3f boxes[MODEL_DEBUG_LINE_SETS][2] = {};
    Coord3f bounds[2] = {};
    GrScene* scene = nullptr;
    bool released = false;
};
struct DebugFakeTriangle {
    Coord3f p[3];
    uint32_t colour;
};
struct DebugFakeCylinder {
    Coord3f centre;
    float radius, height;
    uint32_t colour, segments;
};
struct DebugFakeDrawer {
    std::vector<DebugFakeTriangle> triangles;
    std::vector<ModelDebugLineVertex> lines;
    std::vector<DebugFakeCylinder> cylinders;
    // Survives DrawerBegin, which clears shapes only.
    int32_t value = 0;
    // Goes up in DrawerEnd, so a frame that was begun but not ended is not counted.
    int frames = 0;
    bool open = false, released = false;
};
struct DebugFakeText {
    float x, y;
    uint32_t colour;
    std::u16string text;
};

class CDebugTextLog final : public IModelTextDrawer {
public:
    void Begin(const Matrix43&, float scale) override {
        ++begun;
        lastScale = scale;
    }
    void DrawText(float x, float y, uint32_t colour, const char16_t* text) override {
        // The text is copied into a u16string, so the caller may reuse its buffer; it must be
        // non-null and zero-terminated.
        texts.push_back({x, y, colour, text});
    }
    void End() override { ++ended; }
    std::vector<DebugFakeText> texts;
    int begun = 0, ended = 0;
    float lastScale = 0.0f;
    bool released = false;
};

class CDebugLog final : public IModelDebugPort {
public:
    GrModel* DebugModelCreate(uint32_t lineSets) override {
        // Held by unique_ptr because the handle is the record's address, which must not move when
        // the vector grows.
        models.push_back(std::make_unique<DebugFakeModel>());
        log.push_back("model " + std::to_string(lineSets));
        return reinterpret_cast<GrModel*>(models.back().get());
    }
    void DebugModelRelease(GrModel* model) override { Of(model)->released = true; }
    void DebugModelSetScene(GrModel* model, GrScene* scene) override { Of(model)->scene = scene; }
    void DebugModelSetLines(GrModel* model, uint32_t set, const ModelDebugLineVertex* vertices, uint32_t count,
                            const Coord3f& minimum, const Coord3f& maximum) override {
        // Replaces the whole set, and a count of 0 empties it. The set index is not checked and
        // must be below MODEL_DEBUG_LINE_SETS.
        Of(model)->lines[set].assign(vertices, vertices + count);
        Of(model)->boxes[set][0] = minimum;
        Of(model)->boxes[set][1] = maximum;
    }
    void DebugModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) override {
        Of(model)->bounds[0] = minimum;
        Of(model)->bounds[1] = maximum;
    }
    ModelDebugDrawer* DrawerCreate() override {
        drawers.push_back(std::make_unique<DebugFakeDrawer>());
        return reinterpret_cast<ModelDebugDrawer*>(drawers.back().get());
    }
    void DrawerRelease(ModelDebugDrawer* drawer) override { Of(drawer)->released = true; }
    void DrawerSetScene(ModelDebugDrawer*, GrScene*) override {}
    void DrawerSetValue(ModelDebugDrawer* drawer, int32_t value) override { Of(drawer)->value = value; }
    // A new frame replaces what the drawer showed.
    void DrawerBegin(ModelDebugDrawer* drawer) override {
        DebugFakeDrawer* d = Of(drawer);
        d->triangles.clear();
        d->lines.clear();
        d->cylinders.clear();
        d->open = true;
    }
    void DrawerLine(ModelDebugDrawer* drawer, const Coord3f& a, const Coord3f& b, uint32_t colour) override {
        // Stored as two entries with the same colour: four triangles with three edges each give 24
        // entries.
        Of(drawer)->lines.push_back({a, colour});
        Of(drawer)->lines.push_back({b, colour});
    }
    void DrawerTriangle(ModelDebugDrawer* drawer, const Coord3f& a, const Coord3f& b, const Coord3f& c,
                        uint32_t colour) override {
        Of(drawer)->triangles.push_back({{a, b, c}, colour});
    }
    void DrawerCylinder(ModelDebugDrawer* drawer, const Coord3f& centre, float radius, float height, uint32_t colour,
                        uint32_t segments) override {
        Of(drawer)->cylinders.push_back({centre, radius, height, colour, segments});
    }
    void DrawerEnd(ModelDebugDrawer* drawer) override {
        Of(drawer)->open = false;
        ++Of(drawer)->frames;
    }
    IModelTextDrawer* TextDrawerCreate() override {
        texts.push_back(std::make_unique<CDebugTextLog>());
        return texts.back().get();
    }
    void TextDrawerRelease(IModelTextDrawer* drawer) override { static_cast<CDebugTextLog*>(drawer)->released = true; }
    bool ProjectToScreen(const Coord3f& world, float* x, float* y) override {
        // Without a function set, every point counts as not projected, and x and y stay unwritten.
        return project && project(world, x, y);
    }

    static DebugFakeModel* Of(GrModel* model) { return reinterpret_cast<DebugFakeModel*>(model); }
    static DebugFakeDrawer* Of(ModelDebugDrawer* drawer) { return reinterpret_cast<DebugFakeDrawer*>(drawer); }

    std::vector<std::unique_ptr<DebugFakeModel>> models;
    std::vector<std::unique_ptr<DebugFakeDrawer>> drawers;
    std::vector<std::unique_ptr<CDebugTextLog>> texts;
    // Receives model creations only; the other calls show in the records.
    std::vector<std::string> log;
    std::function<bool(const Coord3f&, float*, float*)> project;
};

#pragma once
// Stands for the render scene's side of the model effects: hands out scene
// lights and winds of its own, keeps a vertex buffer per morphing geoset,
// and records every call in a log ("light 2 position 1 2 3", ...). Lights
// and winds are numbered in the order of their creation.

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Model/ModelEffect.h"

struct EffectFakeObject {
    int id;
    bool enabled = true;
    bool released = false;
    float strength = 0.0f;
};

class CEffectLog final : public IModelEffectPort {
public:
    ModelSceneLight* LightCreate(uint32_t flags) override {
        objects.push_back(std::make_unique<EffectFakeObject>(EffectFakeObject{++m_lights}));
        Add("light " + std::to_string(m_lights) + " create flags " + std::to_string(flags));
        return reinterpret_cast<ModelSceneLight*>(objects.back().get());
    }
    void LightRelease(ModelSceneLight* light) override {
        Fake(light)->released = true;
        Add(Name("light", light) + " release");
    }
    void LightSetEnabled(ModelSceneLight* light, bool enabled) override {
        Fake(light)->enabled = enabled;
        Add(Name("light", light) + (enabled ? " enable" : " disable"));
    }
    void LightSetColor(ModelSceneLight* light, float r, float g, float b) override {
        Add(Name("light", light) + " color " + Num(r) + " " + Num(g) + " " + Num(b));
    }
    void LightSetRange(ModelSceneLight* light, float nearDistance, float farDistance) override {
        Add(Name("light", light) + " range " + Num(nearDistance) + " " + Num(farDistance));
    }
    void LightSetPosition(ModelSceneLight* light, const Coord3f& p) override {
        Add(Name("light", light) + " position " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z));
    }
    void LightSetScene(ModelSceneLight* light, GrScene*) override { Add(Name("light", light) + " scene"); }
    ModelSceneWind* WindCreate() override {
        objects.push_back(std::make_unique<EffectFakeObject>(EffectFakeObject{++m_winds}));
        Add("wind " + std::to_string(m_winds) + " create");
        return reinterpret_cast<ModelSceneWind*>(objects.back().get());
    }
    void WindRelease(ModelSceneWind* wind) override {
        Fake(wind)->released = true;
        Add(Name("wind", wind) + " release");
    }
    void WindSetEnabled(ModelSceneWind* wind, bool enabled) override {
        Fake(wind)->enabled = enabled;
        Add(Name("wind", wind) + (enabled ? " enable" : " disable"));
    }
    void WindSetStrength(ModelSceneWind* wind, float strength) override {
        Fake(wind)->strength = strength;
        Add(Name("wind", wind) + " strength " + Num(strength));
    }
    void WindSetRange(ModelSceneWind* wind, float nearDistance, float farDistance) override {
        Add(Name("wind", wind) + " range " + Num(nearDistance) + " " + Num(farDistance));
    }
    void WindSetPosition(ModelSceneWind* wind, const Coord3f& p) override {
        Add(Name("wind", wind) + " position " + Num(p.x) + " " + Num(p.y) + " " + Num(p.z));
    }
    void WindSetScene(ModelSceneWind* wind, GrScene*) override { Add(Name("wind", wind) + " scene"); }
    ModelSoftBody* SoftBodyCreate(uint32_t vertexCount, uint32_t, const void*, uint32_t indexCount, const uint16_t*,
                                  uint32_t boneCount, const uint32_t* bones, uint32_t) override {
        objects.push_back(std::make_unique<EffectFakeObject>(EffectFakeObject{++m_softBodies}));
        std::string line = "soft body " + std::to_string(m_softBodies) + " create " + std::to_string(vertexCount) +
                           " vertices " + std::to_string(indexCount) + " indices bones";
        for (uint32_t b = 0; b < boneCount; ++b)
            line += " " + std::to_string(bones[b]);
        Add(line);
        return reinterpret_cast<ModelSoftBody*>(objects.back().get());
    }
    void SoftBodyRelease(ModelSoftBody* softBody) override {
        Fake(softBody)->released = true;
        Add(Name("soft body", softBody) + " release");
    }
    uint8_t* GeosetLockVertices(ModelGeoset* geoset, uint32_t count, uint32_t* fvf) override {
        Buffer& buffer = buffers[geoset];
        buffer.bytes.resize(size_t{count} * vertexStride);
        *fvf = vertexFvf;
        Add("lock " + std::to_string(count));
        return buffer.bytes.data();
    }
    void GeosetUnlockVertices(ModelGeoset* geoset, const Coord3f& minimum, const Coord3f& maximum) override {
        buffers[geoset].minimum = minimum;
        buffers[geoset].maximum = maximum;
        Add("unlock " + Num(minimum.z) + " " + Num(maximum.z));
    }

    // The lines that start with a prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }
    static std::string Num(float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    struct Buffer {
        std::vector<uint8_t> bytes;
        Coord3f minimum{}, maximum{};
    };
    std::vector<std::string> log;
    std::vector<std::unique_ptr<EffectFakeObject>> objects;
    std::map<ModelGeoset*, Buffer> buffers;
    uint32_t vertexFvf = 0;
    uint32_t vertexStride = 0;

private:
    template <class T>
    static EffectFakeObject* Fake(T* object) {
        return reinterpret_cast<EffectFakeObject*>(object);
    }
    template <class T>
    static std::string Name(const char* kind, T* object) {
        return std::string(kind) + " " + std::to_string(Fake(object)->id);
    }
    void Add(std::string line) { log.push_back(std::move(line)); }
    int m_lights = 0;
    int m_winds = 0;
    int m_softBodies = 0;
};

/*
 * Create calls for lights, winds, soft bodies and pieces each store an EffectFakeObject and return
 * its address as the wanted handle type; later calls turn the handle back with Fake. Most calls
 * then add one line of text built from the object's kind, its number and some of the arguments,
 * which a test reads from log or filters with Lines. Objects stay stored after release, so their
 * names and flags remain readable. Some call rules are checked on the spot with gtest
 * expectations: locks must alternate, certain frames and steps need the lock, and a piece may be
 * released only once.
 */
#pragma once
// Stands for the render scene's side of the model effects: hands out scene
// lights and winds of its own, keeps a vertex buffer per morphing geoset,
// makes the effect pieces' objects, and records every call in a log
// ("light 2 position 1 2 3", "cloud 1 step 0.1", ...). Objects are numbered
// per kind in the order of their creation; each piece's geometry is a
// geoset of the fake's own.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Model/ModelEffect.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "tests/Engine/Model/ModelTestWorld.h"

// One struct serves all kinds, and a field that a kind does not use keeps its default. The id has
// to stay the first member, because the create calls initialise the aggregate with that single
// value.
struct EffectFakeObject {
    int id;
    // Follows the enable calls of lights and winds; for streaks and bolts the state goes to the
    // log only.
    bool enabled = true;
    bool released = false;
    // Written for winds only.
    float strength = 0.0f;
    // Toggled by CloudLock and StreakLock, and read by the expectations in the frame calls and in
    // CloudStep.
    bool locked = false;
    // Never changed by the fake: a test sets it to decide what the remaining-time calls of clouds,
    // streaks and lightning return. The default 0 reports no time left.
    float remaining = 0.0f;
    // Only its address matters here, as the identity that IsPieceGeometry looks for.
    ModelGeoset geometry{};  // what a piece draws as
};

class CEffectLog final : public IModelEffectPort {
public:
    ModelSceneLight* LightCreate(uint32_t flags) override {
        // The counter goes up first, so the first light is number 1. The unique_ptr keeps the
        // object at a fixed address while the vector grows, which the returned handle relies on.
        objects.push_back(std::make_unique<EffectFakeObject>(EffectFakeObject{++m_lights}));
        Add("light " + std::to_string(m_lights) + " create flags " + std::to_string(flags));
        return reinterpret_cast<ModelSceneLight*>(objects.back().get());
    }
    void LightRelease(ModelSceneLight* light) override {
        Fake(light)->released = true;
        // Name still reads the id after the release, since the object itself stays in the list.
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
    // The scene pointer is not part of the line, so attaching to a scene and detaching with null
    // look the same in the log.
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
        // Kept on the object as well as logged, so a test can read the current strength without
        // parsing text.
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
    // The vertex and index data are neither read nor kept; the line holds the counts and the bone
    // list. Two bones 0 and 2 end it with "bones 0 2".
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
        // The first lock of a geoset creates its entry, and later locks reuse it. Map entries do
        // not move, so locking another geoset leaves this pointer valid.
        Buffer& buffer = buffers[geoset];
        // The widening to size_t comes before the multiplication, so a large count cannot wrap at
        // 32 bits. Bytes from the previous lock survive up to the new size and added bytes are
        // zero. The test must set vertexStride first, because a stride of 0 gives an empty buffer.
        buffer.bytes.resize(size_t{count} * vertexStride);
        *fvf = vertexFvf;
        Add("lock " + std::to_string(count));
        return buffer.bytes.data();
    }
    void GeosetUnlockVertices(ModelGeoset* geoset, const Coord3f& minimum, const Coord3f& maximum) override {
        // The whole box is stored for the test, while the log line shows only its z range.
        buffers[geoset].minimum = minimum;
        buffers[geoset].maximum = maximum;
        Add("unlock " + Num(minimum.z) + " " + Num(maximum.z));
    }

    // ---- Effect pieces -------------------------------------------------------------
    ModelGeoset* SoftBodyGeometry(ModelSoftBody* softBody) override { return Geometry(softBody); }
    ModelFxCloth* ClothCreate(const ModelClothDataV65& record, const ModelClothBinding& binding) override {
        // The counter is raised here, before Make at the end uses it as the id; the line and the
        // object must carry the same number.
        std::string line =
            "cloth " + std::to_string(++m_cloths) + " create groups " + std::to_string(binding.groupCount) + " bones";
        for (uint32_t b = 0; b < binding.boneCount; ++b)
            line += " " + std::to_string(binding.boneSlots[b]);
        line += " weights";
        // groupFirst needs one entry more than there are groups, and that last entry is the total
        // weight count. Two groups with starts 0, 2 and end 5 log five bone:weight pairs.
        for (uint32_t w = 0; w < binding.groupFirst[binding.groupCount]; ++w)
            line += " " + std::to_string(binding.weights[w].bone) + ":" + Num(binding.weights[w].weight);
        Add(line + " locks " + std::to_string(binding.softLockCount) + " drag " + Num(record.drag));
        return Make<ModelFxCloth>(m_cloths);
    }
    void ClothRelease(ModelFxCloth* cloth) override { Release("cloth", cloth); }
    ModelGeoset* ClothGeometry(ModelFxCloth* cloth) override { return Geometry(cloth); }
    void ClothAddObstacle(ModelFxCloth* cloth, ModelFxShape* shape) override {
        Add(Name("cloth", cloth) + " obstacle " + Name("shape", shape));
    }
    void ClothStep(ModelFxCloth* cloth, GrModel*, uint32_t submodel, float dt, const Coord3f&,
                   const float[12]) override {
        // Only the submodel and the time step are logged; the model, the vector and the matrix are
        // dropped.
        Add(Name("cloth", cloth) + " step submodel " + std::to_string(submodel) + " " + Num(dt));
    }
    void ClothSetPinned(ModelFxCloth* cloth, bool pinned) override {
        Add(Name("cloth", cloth) + (pinned ? " pinned" : " unpinned"));
    }
    ModelFxShape* ShapeCreate(const ModelObstacleDataV65& record) override {
        Add("shape " + std::to_string(++m_shapes) + " create type " + std::to_string(record.type));
        return Make<ModelFxShape>(m_shapes);
    }
    void ShapeRelease(ModelFxShape* shape) override { Release("shape", shape); }
    void ShapeSetTransform(ModelFxShape* shape, const Matrix43& m, bool enabled) override {
        // Column 3 of each row is the translation, so the line shows where the shape stands but
        // not its rotation or scale.
        Add(Name("shape", shape) + " at " + Num(m.m[0][3]) + " " + Num(m.m[1][3]) + " " + Num(m.m[2][3]) +
            (enabled ? " on" : " off"));
    }
    void ShapeSetScene(ModelFxShape* shape, GrScene*) override { Add(Name("shape", shape) + " scene"); }
    ModelFxCloud* CloudCreate(const ModelParticleCloudV65&) override {
        Add("cloud " + std::to_string(++m_clouds) + " create");
        return Make<ModelFxCloud>(m_clouds);
    }
    void CloudRelease(ModelFxCloud* cloud) override { Release("cloud", cloud); }
    ModelGeoset* CloudGeometry(ModelFxCloud* cloud) override { return Geometry(cloud); }
    int32_t CloudAddEmitter(ModelFxCloud* cloud, const ModelParticleEmitterV65&, const ModelExpansionEmitterV3*,
                            float defaults[MODEL_CLOUD_CHANNELS]) override {
        // Every channel gets its own recognisable default, for example 103 for channel 3, so a
        // value that reaches the log can be traced to its channel.
        for (uint32_t c = 0; c < MODEL_CLOUD_CHANNELS; ++c)
            defaults[c] = 100.0f + c;
        // Emitters count from 0 and across all clouds, unlike the objects, which count from 1 per
        // kind. If the first cloud took 0 and 1, the next cloud's first emitter is 2.
        const int32_t id = m_emitters++;
        Add(Name("cloud", cloud) + " emitter " + std::to_string(id));
        return id;
    }
    void CloudAddObstacle(ModelFxCloud* cloud, ModelFxShape* shape) override {
        Add(Name("cloud", cloud) + " obstacle " + Name("shape", shape));
    }
    void CloudLock(ModelFxCloud* cloud, bool lock) override {
        // Locking a locked cloud or unlocking an unlocked one fails the test. The lock itself adds
        // no log line.
        EXPECT_NE(Fake(cloud)->locked, lock);
        Fake(cloud)->locked = lock;
    }
    void CloudSetEmitterChannels(ModelFxCloud* cloud, uint32_t emitter, uint32_t mask,
                                 const float values[MODEL_CLOUD_CHANNELS]) override {
        Add(Name("cloud", cloud) + " emitter " + std::to_string(emitter) + " channels" + Channels(mask, values));
    }
    void CloudSetEmitterFrame(ModelFxCloud* cloud, uint32_t emitter, const Matrix43& m, uint32_t activity) override {
        // Frames are accepted only between lock and unlock; CloudSetEmitterChannels has no such
        // check.
        EXPECT_TRUE(Fake(cloud)->locked);
        // Of the frame, only the x translation is logged, so test data should differ in x to tell
        // frames apart.
        Add(Name("cloud", cloud) + " emitter " + std::to_string(emitter) + " frame " + Num(m.m[0][3]) + " active " +
            std::to_string(activity));
    }
    void CloudStep(ModelFxCloud* cloud, GrScene*, float dt, const Coord3f&, const Coord3f* own, uint32_t shapes,
                   ModelFxShape* const*, IModel*) override {
        // The step belongs inside the lock too, so the caller may unlock only after it.
        EXPECT_TRUE(Fake(cloud)->locked);
        // The wind part appears only when own is non-null, and then with its x component alone.
        Add(Name("cloud", cloud) + " step " + Num(dt) + " shapes " + std::to_string(shapes) +
            (own ? " wind " + Num(own->x) : std::string()));
    }
    float CloudRemainingTime(ModelFxCloud* cloud) override { return Fake(cloud)->remaining; }
    ModelFxStreak* StreakCreate(const ModelStreakV65&, uint32_t anchors) override {
        Add("streak " + std::to_string(++m_streaks) + " create " + std::to_string(anchors) + " anchors");
        return Make<ModelFxStreak>(m_streaks);
    }
    void StreakRelease(ModelFxStreak* streak) override { Release("streak", streak); }
    ModelGeoset* StreakGeometry(ModelFxStreak* streak) override { return Geometry(streak); }
    void StreakAddAnchor(ModelFxStreak* streak, const ModelStreakAnchorV65&, bool last) override {
        Add(Name("streak", streak) + " anchor" + (last ? " last" : ""));
    }
    void StreakLock(ModelFxStreak* streak, bool lock) override {
        // Same alternation rule as for clouds, and also without a log line.
        EXPECT_NE(Fake(streak)->locked, lock);
        Fake(streak)->locked = lock;
    }
    void StreakResetAnchor(ModelFxStreak* streak, uint32_t anchor, const ModelStreakAnchorV65&) override {
        Add(Name("streak", streak) + " anchor " + std::to_string(anchor) + " reset");
    }
    void StreakSetAnchorChannels(ModelFxStreak* streak, uint32_t anchor, uint32_t mask,
                                 const float values[MODEL_STREAK_CHANNELS]) override {
        Add(Name("streak", streak) + " anchor " + std::to_string(anchor) + " channels" + Channels(mask, values));
    }
    void StreakSetAnchorFrame(ModelFxStreak* streak, uint32_t anchor, const Matrix43& m, bool visible) override {
        // Needs the lock, while the channel, reset and step calls of a streak are accepted without
        // it.
        EXPECT_TRUE(Fake(streak)->locked);
        Add(Name("streak", streak) + " anchor " + std::to_string(anchor) + " frame " + Num(m.m[0][3]) +
            (visible ? " shown" : " hidden"));
    }
    // The fake keeps no list of anchors, so a removal is just a line, and the anchor numbers in
    // other calls are logged exactly as the caller passes them.
    void StreakRemoveAnchors(ModelFxStreak* streak, uint32_t count) override {
        Add(Name("streak", streak) + " remove " + std::to_string(count));
    }
    void StreakSetEnabled(ModelFxStreak* streak, bool enabled) override {
        Add(Name("streak", streak) + (enabled ? " enable" : " disable"));
    }
    void StreakStep(ModelFxStreak* streak, const Coord3f&, float dt, float scale) override {
        Add(Name("streak", streak) + " step " + Num(dt) + " scale " + Num(scale));
    }
    float StreakRemainingTime(ModelFxStreak* streak) override { return Fake(streak)->remaining; }
    ModelFxLightning* LightningCreate(uint32_t, const ModelLightningSystemV65&) override {
        Add("lightning " + std::to_string(++m_lightning) + " create");
        return Make<ModelFxLightning>(m_lightning);
    }
    void LightningRelease(ModelFxLightning* lightning) override { Release("lightning", lightning); }
    ModelGeoset* LightningGeometry(ModelFxLightning* lightning) override { return Geometry(lightning); }
    ModelFxBolt* LightningAddBolt(ModelFxLightning* lightning, const ModelLightningBoltV65&) override {
        // Bolts are numbered over all lightning systems, not per system; NodeRelease and the other
        // node calls likewise see one numbering for the nodes of all bolts.
        Add(Name("lightning", lightning) + " bolt " + std::to_string(++m_bolts));
        return Make<ModelFxBolt>(m_bolts);
    }
    void BoltRelease(ModelFxBolt* bolt) override { Release("bolt", bolt); }
    ModelFxNode* BoltAddNode(ModelFxBolt* bolt, const ModelLightningNodeV65&) override {
        Add(Name("bolt", bolt) + " node " + std::to_string(++m_nodes));
        return Make<ModelFxNode>(m_nodes);
    }
    void NodeRelease(ModelFxNode* node) override { Release("node", node); }
    void NodeAddChild(ModelFxNode* node, ModelFxNode* child) override {
        // The link is not stored. A test checks the tree through these lines, which name the
        // parent first.
        Add(Name("node", node) + " child " + Name("node", child));
    }
    void NodeSetRoot(ModelFxNode* node, bool root) override { Add(Name("node", node) + (root ? " root" : " leaf")); }
    void LightningFinish(ModelFxLightning* lightning) override { Add(Name("lightning", lightning) + " finish"); }
    void BoltReset(ModelFxBolt* bolt, const ModelLightningBoltV65&) override { Add(Name("bolt", bolt) + " reset"); }
    void BoltSetChannels(ModelFxBolt* bolt, uint32_t mask, const float values[MODEL_BOLT_CHANNELS]) override {
        Add(Name("bolt", bolt) + " channels" + Channels(mask, values));
    }
    void BoltSetEnabled(ModelFxBolt* bolt, bool enabled) override {
        Add(Name("bolt", bolt) + (enabled ? " enable" : " disable"));
    }
    void NodeSetFrame(ModelFxNode* node, const Matrix43& m, bool enabled) override {
        Add(Name("node", node) + " frame " + Num(m.m[0][3]) + (enabled ? " on" : " off"));
    }
    void LightningStep(ModelFxLightning* lightning, float dt) override {
        Add(Name("lightning", lightning) + " step " + Num(dt));
    }
    float LightningRemainingTime(ModelFxLightning* lightning) override { return Fake(lightning)->remaining; }

    // The fake object behind a handle of any kind.
    template <class T>
    static EffectFakeObject* Fake(T* object) {
        // Valid only for handles this port returned. No real T exists behind the pointer, so it
        // must go through this cast before any access, and the cast cannot tell one kind from
        // another.
        return reinterpret_cast<EffectFakeObject*>(object);
    }
    // Whether a geoset is one that a piece of this fake handed out.
    bool IsPieceGeometry(ModelGeoset* geoset) const {
        // Compares addresses, not contents. A released piece still matches, since its object is
        // never removed.
        for (const auto& object : objects)
            if (&object->geometry == geoset)
                return true;
        return false;
    }

    // The lines that start with a prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        // Plain text match in call order: "light 1" also finds "light 10" and "light" also finds
        // "lightning 1", so end the prefix with a space to pick one object. An empty prefix
        // returns the whole log.
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }
    static std::string Num(float value) {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros, so 0.1f becomes "0.1" rather
        // than its longer double value, and 1000000 becomes "1e+06". Expected lines in tests have
        // to follow this form.
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    // Bytes as the last lock left them for writing, with the box given at the last unlock.
    struct Buffer {
        std::vector<uint8_t> bytes;
        Coord3f minimum{}, maximum{};
    };
    std::vector<std::string> log;
    // Holds all kinds mixed in creation order, so an index here is not the number in an object's
    // name.
    std::vector<std::unique_ptr<EffectFakeObject>> objects;
    std::map<ModelGeoset*, Buffer> buffers;
    // Set by the test together with vertexStride before the first lock. The stride is not derived
    // from the format, so the two must agree.
    uint32_t vertexFvf = 0;
    uint32_t vertexStride = 0;

private:
    // Expects the id already counted up by the caller, and does not log; the caller adds the
    // creation line itself.
    template <class T>
    T* Make(int id) {
        objects.push_back(std::make_unique<EffectFakeObject>(EffectFakeObject{id}));
        return reinterpret_cast<T*>(objects.back().get());
    }
    // Returns the same address on every call for one piece, so geosets can be compared by pointer.
    template <class T>
    ModelGeoset* Geometry(T* object) {
        return &Fake(object)->geometry;
    }
    // The expectation does not stop the test, so a second release is reported and still logged.
    template <class T>
    void Release(const char* kind, T* object) {
        EXPECT_FALSE(Fake(object)->released) << kind << " released twice";
        Fake(object)->released = true;
        Add(Name(kind, object) + " release");
    }
    // Lists the set bits from low to high, each with a leading space so the result can be appended
    // directly. Mask 5 with values 1, 9, 0.5 gives " 0=1 2=0.5"; mask 0 gives an empty string.
    // Values of unset channels are not read, but every set bit needs an entry in the array.
    static std::string Channels(uint32_t mask, const float* values) {
        std::string out;
        for (uint32_t c = 0; c < 32; ++c)
            if (mask & (1u << c))
                out += " " + std::to_string(c) + "=" + Num(values[c]);
        return out;
    }
    // The kind comes from the caller because the object does not store it; a wrong word here would
    // mislabel the line without failing.
    template <class T>
    static std::string Name(const char* kind, T* object) {
        return std::string(kind) + " " + std::to_string(Fake(object)->id);
    }
    void Add(std::string line) { log.push_back(std::move(line)); }
    // The counters only rise, so a number is not given again after a release and a name in the log
    // means one object throughout.
    int m_lights = 0;
    int m_winds = 0;
    int m_softBodies = 0;
    int m_cloths = 0, m_shapes = 0, m_clouds = 0, m_streaks = 0, m_lightning = 0, m_bolts = 0, m_nodes = 0;
    int m_emitters = 0;
};

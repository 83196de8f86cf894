/*
 * Lets tests check what the model code asks of the renderer by comparing log lines, counters and
 * stored values instead of pixels. Load builds a changed sample file in memory and creates a model
 * from it; the model module then calls the installed scene port, where CSceneLog turns its own
 * fake objects into opaque handles and back. Getters answer from public fields that a test can set
 * beforehand. Fakes stay owned by the scene log after their reference count drops, so a test can
 * still inspect them. The ports have to be in place before the module starts and stay until it has
 * shut down.
 */
#pragma once
// Stands for the render scene of model instances: hands out render models,
// compute objects and scenes of its own and records every call in a log.
// Submodels are logged by level of detail and material, materials by the
// order in which the scene first saw them (m0, m1, ...).

#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Model/ModelEffect.h"
#include "Engine/Model/ModelInt.h"
#include "tests/Engine/Model/ModelTestWorld.h"

// Keeps the callback and its argument without running them: nothing in the scene calls request, so
// a test decides when the work happens. The count starts at 1 for whoever created it, and
// attaching it to a model makes that 2.
struct SceneFakeCompute {
    void (*request)(void*);
    void* user;
    uint32_t priority;
    int refs = 1;
};
struct SceneFakeModel {
    uint32_t submodels;
    // Parallel to materials, one entry per submodel. An entry may be null here, while a material
    // must not be.
    std::vector<ModelGeoset*> geosets;
    std::vector<ModelMaterial*> materials;
    std::vector<KitMatrix4> composite;
    SceneFakeCompute* compute = nullptr;
    Coord3f boundsMin{}, boundsMax{};
    // Set on release instead of deleting the object, so a test can tell a released model from a
    // live one.
    bool released = false;
};
// The scene log doesn't create these. A test makes one, passes it through SceneOf and reads refs
// to see whether references balance.
struct SceneFakeScene {
    int refs = 1;
};
// The handle types are never real objects here, just renamed pointers. The cast is valid only for
// handles that came from these fakes.
inline SceneFakeModel* SceneFake(GrModel* model) { return reinterpret_cast<SceneFakeModel*>(model); }
inline SceneFakeCompute* SceneFake(GrCompute* compute) { return reinterpret_cast<SceneFakeCompute*>(compute); }
inline GrScene* SceneOf(SceneFakeScene* scene) { return reinterpret_cast<GrScene*>(scene); }

class CSceneLog final : public IModelScenePort {
public:
    // Takes one reference per submodel slot, not per distinct material. Two submodels sharing a
    // new material, the first at level 0 and the second without a geoset, with 3 bones and flags
    // 0, log "create submodels=2 lods=0,- materials=m0,m0 bones=3 flags=0" and raise that
    // material's count by 2.
    GrModel* ModelCreate(uint32_t count, ModelGeoset* const* geosets, ModelMaterial* const* materials,
                         uint32_t boneCount, uint32_t flags) override {
        std::string lods, names;
        for (uint32_t i = 0; i < count; ++i) {
            lods += (i ? "," : "") + (geosets[i] ? std::to_string(geosets[i]->lod) : std::string("-"));
            names += (i ? "," : "") + MaterialName(materials[i]);
            ++materials[i]->refs;
        }
        log.push_back("create submodels=" + std::to_string(count) + " lods=" + lods + " materials=" + names +
                      " bones=" + std::to_string(boneCount) + " flags=" + std::to_string(flags));
        auto model = std::make_unique<SceneFakeModel>();
        model->submodels = count;
        model->geosets.assign(geosets, geosets + count);
        model->materials.assign(materials, materials + count);
        model->composite.resize(boneCount);
        // Growing the vector moves the owning pointers but not the models they point to, so
        // handles given out earlier stay valid.
        models.push_back(std::move(model));
        return reinterpret_cast<GrModel*>(models.back().get());
    }
    void ModelRelease(GrModel* model) override {
        log.push_back("release");
        SceneFake(model)->released = true;
        // Mirrors the references taken slot by slot at creation. Only the step that brings a
        // material to zero gives back its textures, so a material shared with another model keeps
        // them. Nothing is deleted.
        for (ModelMaterial* material : SceneFake(model)->materials)
            if (--material->refs == 0)
                for (ModelTexture* texture : material->textures)
                    --texture->refs;
    }
    bool ModelIsReady(GrModel*) override { return modelsReady; }
    KitMatrix4* ModelLockComposite(GrModel* model, uint32_t* count) override {
        log.push_back("lock composite");
        *count = static_cast<uint32_t>(SceneFake(model)->composite.size());
        // Points straight into the vector, so what the caller writes is visible to the test
        // without a copy at unlock. The vector is sized once, at creation, and the pointer
        // therefore outlives the lock.
        return SceneFake(model)->composite.data();
    }
    void ModelUnlockComposite(GrModel*, bool changed) override { log.push_back(changed ? "unlock changed" : "unlock"); }
    void ModelSetColor(GrModel*, uint32_t rgba) override { Note("color", rgba); }
    void ModelSetLayer(GrModel*, uint32_t layer) override { Note("layer", layer); }
    void ModelSetHighlight(GrModel*, uint32_t mask) override { Note("highlight", mask); }
    void ModelSetSubmodelInfo(GrModel*, uint32_t value, uint32_t lightFlags) override {
        log.push_back("info " + std::to_string(value) + " light " + std::to_string(lightFlags));
    }
    void ModelSetDebugToken(GrModel*, uint32_t token, uint32_t kind) override {
        log.push_back("debug token kind " + std::to_string(kind));
        // The token goes into a field and only its kind into the log, which keeps expected log
        // lines independent of the token's value.
        debugToken = token;
    }
    void ModelSetShaderConstant(GrModel*, uint32_t submodel, uint32_t, const float value[4]) override {
        // Only the fourth component is logged, cut to a whole number: 2.9 appears as "w=2".
        log.push_back("constant " + std::to_string(submodel) + " w=" + std::to_string(static_cast<int>(value[3])));
    }
    void ModelClearTextureTransforms(GrModel*) override { log.push_back("clear texture transforms"); }
    void ModelSetTextureOffset(GrModel*, uint32_t submodel, uint32_t input, float u, float v) override {
        // std::to_string prints six decimals, so an offset of 0.5 reads "0.500000", unlike the %g
        // used for tints and texture transforms.
        log.push_back("texture offset " + std::to_string(submodel) + "/" + std::to_string(input) + " " +
                      std::to_string(u) + " " + std::to_string(v));
    }
    void ModelSetScene(GrModel*, GrScene* scene, uint32_t flags) override {
        log.push_back(scene ? "scene flags " + std::to_string(flags) : std::string("scene none"));
    }
    void ModelRegisterScene(GrModel*, GrScene*, uint64_t) override { log.push_back("scene token"); }
    void SceneAddRef(GrScene* scene) override { ++reinterpret_cast<SceneFakeScene*>(scene)->refs; }
    void SceneRelease(GrScene* scene) override { --reinterpret_cast<SceneFakeScene*>(scene)->refs; }
    void ModelSetInstances(GrModel*, uint32_t count, const Matrix43*, const uint8_t*) override { Note("instances", count); }
    // Every ray hits submodel 0, face 0 at distance 1, whatever its origin, direction or length.
    // The call leaves no log line.
    bool ModelRayTest(GrModel*, const Coord3f&, const Coord3f&, float, float* distance, uint32_t* submodel,
                      uint32_t* face) override {
        *distance = 1.0f;
        *submodel = *face = 0;
        return true;
    }
    uint32_t ModelFrameValue(GrModel*, int32_t) override { return modelFrame; }
    uint32_t DeviceFrameValue() override { return deviceFrame; }
    void TransformStackTop(float transform[12]) override {
        for (int i = 0; i < 12; ++i)
            transform[i] = stackTop[i];
    }
    void ModelSetBounds(GrModel* model, const Coord3f& minimum, const Coord3f& maximum) override {
        SceneFake(model)->boundsMin = minimum;
        SceneFake(model)->boundsMax = maximum;
    }
    bool ModelGetWorldBox(GrModel*, Coord3f* center, Coord3f* extents) override {
        *center = boxCenter;
        *extents = boxExtents;
        return true;
    }
    bool ModelGetWorldSphere(GrModel*, Coord3f* center, float* radius) override {
        *center = boxCenter;
        *radius = sphereRadius;
        return true;
    }
    // Moves the model's own reference from the old compute object to the new one; null just
    // detaches. A count passing through zero on the way does no harm, since the object lives in
    // computes until the scene log is destroyed.
    void ModelSetCompute(GrModel* model, GrCompute* compute) override {
        SceneFakeModel* fake = SceneFake(model);
        if (fake->compute)
            --fake->compute->refs;
        fake->compute = SceneFake(compute);
        if (fake->compute)
            ++fake->compute->refs;
        log.push_back(compute ? "attach compute" : "detach compute");
    }
    GrCompute* ModelGetCompute(GrModel* model) override {
        return reinterpret_cast<GrCompute*>(SceneFake(model)->compute);
    }
    GrCompute* ComputeCreate(void (*request)(void*), void* user, uint32_t priority) override {
        // The initializer leaves refs at its default of 1, which is the caller's reference.
        computes.push_back(std::make_unique<SceneFakeCompute>(SceneFakeCompute{request, user, priority}));
        log.push_back("compute priority " + std::to_string(priority));
        return reinterpret_cast<GrCompute*>(computes.back().get());
    }
    void ComputeAddRef(GrCompute* compute) override { ++SceneFake(compute)->refs; }
    void ComputeRelease(GrCompute* compute) override { --SceneFake(compute)->refs; }
    unsigned ComputeRefCount(GrCompute* compute) override { return static_cast<unsigned>(SceneFake(compute)->refs); }
    // The new material takes a reference on its texture, which is given back when the material's
    // count reaches zero in a release or a material swap.
    ModelMaterial* MaterialCreateBuiltin(ModelTexture* texture) override {
        log.push_back("builtin material");
        builtins.push_back(std::make_unique<ModelMaterial>());
        builtins.back()->name = "builtin";
        builtins.back()->textures.push_back(texture);
        ++texture->refs;
        return builtins.back().get();
    }
    bool TextureIsReady(ModelTexture* texture) override { return texture->ready; }
    const char16_t* TextureFileName(ModelTexture* texture) override {
        // Widens the name one character at a time, which is right for plain ASCII names. Each call
        // adds another entry, and the returned pointer lasts as long as the scene log.
        names.push_back(std::u16string(texture->name.begin(), texture->name.end()));
        return names.back().c_str();
    }

    void ModelSetSubmodelTint(GrModel*, uint32_t submodel, uint64_t name, uint32_t key,
                              const float value[4]) override {
        char text[160];
        // The name is padded to 16 hex digits and the key to 8, so expected lines need the leading
        // zeros. %g drops trailing zeros: 0.5 stays "0.5".
        std::snprintf(text, sizeof(text), "tint %u %016llx %08x %g %g %g %g", submodel,
                      static_cast<unsigned long long>(name), key, value[0], value[1], value[2], value[3]);
        log.push_back(text);
    }
    void ModelSetVisible(GrModel*, bool visible) override { log.push_back(visible ? "show all" : "hide all"); }
    void ModelSetSubmodelVisible(GrModel*, uint32_t submodel, bool visible) override {
        log.push_back((visible ? "show " : "hide ") + std::to_string(submodel));
    }
    void ModelSetTextureTransform(GrModel*, uint32_t submodel, uint32_t input, const float rows[2][4]) override {
        char text[200];
        std::snprintf(text, sizeof(text), "texture transform %u/%u %g %g %g %g / %g %g %g %g", submodel, input,
                      rows[0][0], rows[0][1], rows[0][2], rows[0][3], rows[1][0], rows[1][1], rows[1][2], rows[1][3]);
        log.push_back(text);
    }
    void ModelSetSubmodelMaterial(GrModel* model, uint32_t submodel, ModelMaterial* material) override {
        log.push_back("material " + std::to_string(submodel) + " " + MaterialName(material));
        // The new reference comes before the old one is dropped. Setting the material a slot
        // already has, with a count of 1, goes to 2 and back to 1; the other way round it would
        // touch zero and release the textures.
        ++material->refs;
        std::vector<ModelMaterial*>& materials = SceneFake(model)->materials;
        if (submodel < materials.size()) {
            if (--materials[submodel]->refs == 0)
                for (ModelTexture* texture : materials[submodel]->textures)
                    --texture->refs;
            materials[submodel] = material;
        }
    }
    uint32_t DeviceMetric(uint32_t index) override {
        return index == MODEL_DEVICE_METRIC_QUALITY ? quality : deviceMetric;
    }
    uint32_t PostProcessMode() override { return postProcessMode; }
    void HighlightColor(uint32_t index, float rgba[4]) override {
        const float colours[2][4] = {{1.5f, 0, 0, 1}, {0, 0, 1.5f, 1}};
        // Only the lowest bit of the index counts: even gives red, odd gives blue, so index 2 is
        // red again. The 1.5 lies above the usual 0 to 1 range, so clamping would show.
        for (int i = 0; i < 4; ++i)
            rgba[i] = colours[index & 1][i];
    }
    // The lines that start with a prefix.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.compare(0, prefix.size(), prefix) == 0)
                out.push_back(line);
        return out;
    }

    std::vector<std::string> log;
    std::vector<std::unique_ptr<SceneFakeModel>> models;
    std::vector<std::unique_ptr<SceneFakeCompute>> computes;
    std::vector<std::unique_ptr<ModelMaterial>> builtins;
    std::list<std::u16string> names;  // handed out: must not move
    bool modelsReady = true;
    uint32_t debugToken = 0;
    uint32_t modelFrame = 0, deviceFrame = 0;
    // Three rows of four with ones at 0, 5 and 10: the identity with no translation.
    float stackTop[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    Coord3f boxCenter{}, boxExtents{};
    float sphereRadius = 0.0f;
    uint32_t deviceMetric = 1;
    uint32_t quality = 3;  // metric MODEL_DEVICE_METRIC_QUALITY
    uint32_t postProcessMode = 1;

private:
    void Note(const char* what, uint32_t value) { log.push_back(std::string(what) + " " + std::to_string(value)); }
    std::string MaterialName(ModelMaterial* material) {
        auto found = m_materialNames.find(material);
        if (found == m_materialNames.end())
            found = m_materialNames.emplace(material, "m" + std::to_string(m_materialNames.size())).first;
        return found->second;
    }
    std::map<ModelMaterial*, std::string> m_materialNames;
};

// Casts away const so the sample can be edited in place. T isn't checked against the chunk code;
// the caller must name the type that chunk really holds.
template <class T>
T* Mutable(ModelFileContent& content, uint32_t code) {
    return static_cast<T*>(const_cast<void*>(content.Get(code)));
}

// The sample without effect pieces.
inline void DropEffects(ModelFileContent& content) {
    auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
    modl->cloudData = nullptr;
    modl->streakData = nullptr;
    modl->lightningData = nullptr;
    modl->clothDataCount = 0;
    modl->softBodyDataCount = 0;
}

// Empties the sample's animation bank: the model is static.
inline void DropAnimations(ModelFileContent& content) {
    auto* anim = Mutable<ModelFileAnimationV25>(content, MODEL_CHUNK_ANIM);
    // Both counts go to zero while the arrays behind them stay.
    anim->bank->animationsCount = 0;
    anim->bank->compoundAnimationsCount = 0;
}

// The sample's materials without texture animations (which animate a model
// every frame).
inline void DropTextureAnimations(ModelFileContent& content) {
    auto* modl = Mutable<ModelFileDataV65>(content, MODEL_CHUNK_MODL);
    for (uint32_t p = 0; p < modl->permutationsCount; ++p)
        for (uint32_t m = 0; m < modl->permutations[p].materialsCount; ++m)
            if (ModelMaterialDataV65* material = modl->permutations[p].materials[m])
                material->texTransformsCount = 0;
}

// A started model module over the files in memory, the recording file port
// and the scene log.
class ModelSceneTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        CModelTestFiles::Install();
        JmSetupData setup;
        // Fills in the defaults first, so that only the thread count differs from them.
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 2;
        JmStartup(&setup);
        m_filePort.materialsLoadAtOnce = true;
        ModelFileSetRenderPort(&m_filePort);
        // The module gets raw pointers to members of this fixture, which is why TearDown has to
        // clear both ports before the object goes away.
        ModelSetScenePort(&m_scene);
        ModelStartup();
    }
    void TearDown() override {
        // Runs while both ports are still set, so releases made during shutdown reach the scene
        // log. The job system, started before the module, stops after it.
        ModelShutdown();
        CModelTestFiles::DropReads();
        ModelSetScenePort(nullptr);
        ModelFileSetRenderPort(nullptr);
        AssetClearBackend();
        JmShutdown();
        TestPlatformFixture::TearDown();
    }
    // A synchronous load of the sample as changed.
    CModel* Load(const std::function<void(CModelFileBuilder&, ModelFileContent&)>& change, uint64_t permutation = 0,
                 const char16_t* name = u"box.tmdl2", uint32_t flags = MODEL_LOAD_SYNCHRONOUS) {
        // Stored under the file name before the create call looks for it. Loading again under the
        // same name replaces the earlier image, so tests with two different models need two names.
        CModelTestFiles::s_files[name] = ModelTestImage(PACK_BITNESS_32, change);
        ModelCreateDesc desc{name, flags};
        desc.permutation = permutation;
        return static_cast<CModel*>(ModelCreateFromFile(desc));
    }

    CModelTestPort m_filePort;
    CSceneLog m_scene;
};

// Texture animation records, texture inputs and tints from arbitrary bytes,
// applied to a live model instance over a scene that checks what it is
// given: every texture transform must name an input below 4 and hold finite
// or file-given values, the model's time may be anything, and the level of
// detail pass runs over submodels whose material flags and visibility
// groups come from the bytes.
//
// Layout: byte 0 submodel count (1 to 4), byte 1 animation count (0 to 8),
// bytes 2-5 the model's time (float), bytes 6-9 a frame time (float), then
// per animation one start-frame byte, one submodel byte and a 53-byte
// record, then per submodel a flags byte, a group byte and four texture
// inputs (blit id 8 bytes, slot byte), then a tint name (8 bytes) and four
// floats.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/ModelInt.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Model/ModelQuietScenePort.h"

namespace {

constexpr uint32_t RECORD_BYTES = 53;
constexpr uint32_t INPUTS = 4;
constexpr uint32_t SUBMODEL_BYTES = 2 + INPUTS * 9;
static_assert(sizeof(ModelMaterialTexTransformV65) == RECORD_BYTES);

// A render scene that keeps nothing and traps on what a render model would
// assert on: every call that names a submodel must name one the model has.
class CLooksFuzzScene final : public CModelQuietScenePort {
public:
    void ModelSetSubmodelTint(GrModel*, uint32_t submodel, uint64_t, uint32_t, const float[4]) override {
        CheckSubmodel(submodel);
    }
    void ModelSetSubmodelVisible(GrModel*, uint32_t submodel, bool) override { CheckSubmodel(submodel); }
    void ModelSetTextureTransform(GrModel*, uint32_t submodel, uint32_t input, const float[2][4]) override {
        CheckSubmodel(submodel);
        if (input >= 4)
            __builtin_trap();
    }
    void ModelSetSubmodelMaterial(GrModel*, uint32_t submodel, ModelMaterial*) override { CheckSubmodel(submodel); }
    uint32_t DeviceMetric(uint32_t) override { return 0; }
    uint32_t PostProcessMode() override { return 0; }

    uint32_t submodels = 0;

private:
    void CheckSubmodel(uint32_t submodel) const {
        if (submodel >= submodels)
            __builtin_trap();
    }
};

CLooksFuzzScene s_looksFuzzScene;

// Reads forward through the input; past its end, zeros.
struct LooksFuzzReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    void Read(void* out, size_t n) {
        std::memset(out, 0, n);
        const size_t have = at < size ? std::min(n, size - at) : 0;
        std::memcpy(out, data + at, have);
        at += n;
    }
    template <class T>
    T Get() {
        T value;
        Read(&value, sizeof(value));
        return value;
    }
};

FuzzBytes LooksFuzzSeed(uint8_t columns, uint8_t rows, uint16_t count, float fps, uint32_t flags, float time) {
    FuzzBytes out = {2, 1};
    auto add = [&](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    const float dt = 0.1f;
    add(&time, 4);
    add(&dt, 4);
    ModelMaterialTexTransformV65 record{};
    record.flags = flags;
    record.columns = columns;
    record.rows = rows;
    record.count = count;
    record.fps = fps;
    record.rotate = 0.5f;
    out.push_back(3);
    out.push_back(1);
    add(&record, sizeof(record));
    out.resize(out.size() + 2 * SUBMODEL_BYTES + 24, 1);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(LooksFuzzSeed(4, 2, 8, 10.0f, 0x2, 0.25f));
        seeds.Add(LooksFuzzSeed(0, 0, 0, 30.0f, 0x2, 31536000.0f));
        seeds.Add(LooksFuzzSeed(1, 1, 1, 0.0f, 0x4, 7.0f));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    ModelStartup();
    ModelSetScenePort(&s_looksFuzzScene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 12))
        return 0;
    LooksFuzzReader in{data, size};
    const uint32_t submodels = 1 + in.Get<uint8_t>() % 4;
    const uint32_t animations = in.Get<uint8_t>() % 9;
    const float time = in.Get<float>();
    const float dt = in.Get<float>();
    std::vector<ModelMaterialTexTransformV65> records(animations);
    std::vector<uint8_t> starts(animations), owners(animations);
    for (uint32_t a = 0; a < animations; ++a) {
        starts[a] = in.Get<uint8_t>();
        owners[a] = in.Get<uint8_t>();
        in.Read(&records[a], RECORD_BYTES);
    }
    std::vector<ModelTextureDataV65> inputs(submodels * INPUTS);
    std::vector<ModelMaterialDataV65> materials(submodels);
    std::vector<uint8_t> flags(submodels), groups(submodels);
    for (uint32_t s = 0; s < submodels; ++s) {
        flags[s] = in.Get<uint8_t>();
        groups[s] = in.Get<uint8_t>();
        for (uint32_t i = 0; i < INPUTS; ++i) {
            ModelTextureDataV65& input = inputs[s * INPUTS + i];
            input = {};
            input.blitId = in.Get<uint64_t>();
            input.uvPSInputIndex = in.Get<uint8_t>();
        }
        materials[s] = {};
        materials[s].token = s % 2 ? 0x1234 : 0x5678;
        materials[s].texturesCount = INPUTS;
        materials[s].textures = &inputs[s * INPUTS];
    }
    const uint64_t tintName = in.Get<uint64_t>();
    float tint[4];
    in.Read(tint, sizeof(tint));

    ModelMemCategorySet categories = ModelMemCategoriesDefault();
    CModel* model = MemNew<CModel>(MemCategoryGetModelProgrammer(), categories, uint8_t{1});
    model->AddRef();
    s_looksFuzzScene.submodels = submodels;
    model->m_model = reinterpret_cast<GrModel*>(&s_looksFuzzScene);
    model->m_submodelCount = submodels;
    for (uint32_t s = 0; s < submodels; ++s) {
        ModelSubmodel& submodel = model->m_submodelData.New();
        submodel.material = &materials[s];
        submodel.flags = flags[s] & 0x87;  // the material's and the minimum-level bits
        submodel.lod = s % 3;
        model->m_submodelGroups.Add(groups[s] == 0xFF ? -1 : groups[s]);
    }
    for (uint32_t a = 0; a < animations; ++a)
        model->m_uvAnims.Add({starts[a], owners[a] % submodels, &records[a]});
    model->SetLoadFinalized(true);
    model->m_time = time;
    model->TickUvAnimation();
    Matrix43 transform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    model->SetTextureTransformByName(0x1234, inputs[0].blitId, transform);
    model->SetTint(tintName, tint, false);
    model->SetLod(static_cast<int32_t>(groups[0]) - 128);
    model->UpdateLodFade(dt);
    model->UpdateLodFade(dt);
    model->TickUvAnimation();
    model->m_model = nullptr;
    model->Release();
    return 0;
}

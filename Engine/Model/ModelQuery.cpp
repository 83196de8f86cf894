// The model query object: answers from a model's loaded files, finishing the
// model's load on the first question that needs it.

#include "Engine/Model/ModelQuery.h"

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimFiles.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Token/Token.h"

namespace {

// Covers bits 60 to 63, the top four of a token.
constexpr uint64_t QUERY_NUMBER_MASK = 0xFull << 60;

// Clears the number bits, so 0x3000000000000041 gives 0x41, the token under which the numbered
// ones are grouped.
uint64_t QueryBaseToken(uint64_t token) { return token & ~QUERY_NUMBER_MASK; }

// Tests the first five characters against the prefix without regard to ASCII case, so "Bone:Root"
// is hidden and "Root" is not. The name must not be null.
bool QueryIsHiddenBone(const char* name) {
    static const char prefix[] = "bone:";
    for (uint32_t i = 0; i < 5; ++i) {
        const char c = name[i];
        // The test for zero comes first, so a name shorter than the prefix ends the loop at its
        // terminator.
        if (!c || static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) != prefix[i])
            return false;
    }
    return true;
}

const CModelFilePackData* QueryPack(const CModelFile* file) { return file ? file->GetPackData() : nullptr; }

// Accepts a null entry, a missing file or a file without a pack, and gives null for each, so loops
// over the banks can simply skip them.
const ModelFileAnimationBankV25* QueryBank(const ModelBankEntry* entry) {
    const CModelFilePackData* pack = entry ? QueryPack(entry->file) : nullptr;
    return pack ? pack->GetAnimationBank() : nullptr;
}

// Wraps one model and answers from its packs and submodels. Most questions pass through Ensure,
// which loads the model once; the few that don't read the model as it stands, so a caller must
// have loaded it before. Pointers given out mostly lead into the model's file data or skeleton and
// are not copies. The query also owns a list of material constant sets that it can apply to the
// model.
class CModelQuery final : public IModelQuery {
public:
    // The query holds its own reference, so the model can't go away before it; the destructor
    // gives the reference back.
    explicit CModelQuery(CModel* model) : m_model(model) { model->AddRef(); }

    void Release() override {
        ASSERTMSG(m_refCount, "m_refCount.count");
        // The last release deletes the object, so nothing may touch a member after this.
        if (--m_refCount == 0)
            MemDelete(this);
    }
    void AddRef() override { ++m_refCount; }
    uint32_t GetRefCount() const override { return m_refCount; }

    bool AnimateIsNeeded(uint64_t token, bool ignoreLights) override {
        Ensure();
        return m_model->AnimateIsNeeded(token, ignoreLights);
    }
    uint32_t EnsureLoaded() override {
        Ensure();
        return 1;
    }
    uint32_t GetBoneCount() override {
        Ensure();
        return m_model->m_skeleton ? m_model->m_skeleton->BoneCount() : 0;
    }
    // Counts the bones for the model's current animation error, so the result can differ from
    // GetBoneCount and change with that error.
    uint32_t GetLodBoneCount() override {
        Ensure();
        return m_model->m_skeleton ? m_model->m_skeleton->BoneCountForError(m_model->m_animationError) : 0;
    }
    // Does not load the model: the skeleton must already be there, for instance after
    // EnsureLoaded. The lowest matching index wins, and -1 means no match.
    int32_t FindBoneByToken(uint64_t token) override {
        const CKitSkeleton* skeleton = m_model->m_skeleton;
        ASSERTMSG(skeleton, "skel");
        for (uint32_t i = 0; i < skeleton->BoneCount(); ++i) {
            const char* name = skeleton->BoneName(i);
            if (!name)
                continue;
            const char* colon = std::strchr(name, ':');
            // A name with a colon can be found by its whole text or by the part after the first
            // colon: "bone:Hand" answers to the tokens of "bone:Hand" and of "Hand".
            if (Token64(name).Bits() == token || (colon && Token64(colon + 1).Bits() == token))
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    int32_t FindBoneByName(const char* name) override {
        Ensure();
        return m_model->m_skeleton && name ? m_model->m_skeleton->FindBone(name) : -1;
    }
    // Has the same need for a loaded skeleton as FindBoneByToken, which does the search.
    const char* GetBoneNameByToken(uint64_t token) override {
        const int32_t bone = FindBoneByToken(token);
        return bone >= 0 ? m_model->m_skeleton->BoneName(static_cast<uint32_t>(bone)) : nullptr;
    }
    const char* GetBoneName(uint32_t index) override {
        Ensure();
        AssertBone(index);
        return m_model->m_skeleton->BoneName(index);
    }
    // Hidden and nameless bones are left out and the list may be sorted, so a position in it is
    // not a bone index. The strings still belong to the skeleton.
    void GetBoneNames(TArray<const char*>* names, bool sort) override {
        Ensure();
        names->Clear();
        const CKitSkeleton* skeleton = m_model->m_skeleton;
        for (uint32_t i = 0; skeleton && i < skeleton->BoneCount(); ++i)
            if (const char* name = skeleton->BoneName(i); name && !QueryIsHiddenBone(name))
                names->Add(name);
        // The order is by byte value, so "Z" comes before "a".
        if (sort)
            std::sort(names->begin(), names->end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    }
    void GetBonePosition(float out[3], uint32_t index) override {
        Ensure();
        AssertBone(index);
        Matrix43 matrix;
        if (!m_model->GetWorldBoneMatrix(static_cast<int32_t>(index), &matrix)) {
            out[0] = out[1] = out[2] = 0.0f;
            return;
        }
        // The position is the fourth column of the matrix: m[0][3], m[1][3] and m[2][3].
        for (int row = 0; row < 3; ++row)
            out[row] = matrix.m[row][3];
    }
    void GetBoneToken(uint64_t* out, uint32_t index) override {
        const CKitSkeleton* skeleton = m_model->m_skeleton;
        ASSERTMSG(skeleton && index < skeleton->BoneCount(), "m_skeleton && index < (unsigned)m_skeleton->BoneCount");
        *out = ModelBoneToken(skeleton->BoneName(index));
    }
    // Gives the name's token only if the model has a bone for it, and 0 otherwise, so the result
    // also tells whether the bone exists.
    void GetBoneTokenByName(uint64_t* out, const char* name) override {
        ASSERTMSG(m_model->m_skeleton, "m_skeleton");
        const uint64_t token = Token64(name).Bits();
        *out = m_model->GetBoneIndexByToken(token) >= 0 ? token : 0;
    }
    bool GetWorldBoneMatrix(int32_t bone, Matrix43* out) override { return m_model->GetWorldBoneMatrix(bone, out); }

    const ModelCloudDataV65* GetCloudFileData() override { return Data()->cloudData; }
    // The effect component keeps the cloud emitters' values; a model without
    // one has none.
    int32_t GetCloudEmitterValue(uint64_t, uint64_t) override { return -1; }
    const ModelFileExpansionV3* GetExpansionFileData() override {
        Ensure();
        return GeomPack()->m_chunkExpa;
    }
    const ModelLightningDataV65* GetLightningFileData() override { return Data()->lightningData; }
    const ModelStreakDataV65* GetStreakFileData() override { return Data()->streakData; }
    // Collects the morph target tokens of all meshes, each once, in the order they are first met.
    // A target shared by three meshes is listed a single time.
    void GetMorphTargetNames(TArray<uint64_t>* names) override {
        Ensure();
        names->Clear();
        const ModelFileGeometryV1* geometry = GeomPack()->m_chunkGeom;
        for (uint32_t m = 0; geometry && m < geometry->meshesCount; ++m) {
            const ModelMeshDataV66* mesh = geometry->meshes[m];
            for (uint32_t t = 0; mesh && t < mesh->morphTargetsCount; ++t) {
                uint64_t token;
                // Copied byte by byte because the field may sit at an unaligned address in the
                // file's record.
                std::memcpy(&token, &mesh->morphTargets[t].mesh, sizeof(token));
                if (std::find(names->begin(), names->end(), token) == names->end())
                    names->Add(token);
            }
        }
    }
    const ModelFileCollisionV10* GetCollisionFileData() override {
        Ensure();
        return GeomPack()->m_chunkColl;
    }
    const ModelFileDataV65* GetModelFileData() override { return Data(); }
    uint32_t GetValueWord() override {
        Ensure();
        return m_valueWord;
    }
    uint32_t GetMaterialConstantSetCount() override {
        Ensure();
        return m_materialsConstants.Count();
    }
    // The set stays the property of the query and is freed with it, so callers must not keep the
    // pointer longer.
    const ModelQueryConstantSet* GetMaterialConstantSet(uint32_t index) override {
        Ensure();
        ASSERTMSG(index < m_materialsConstants.Count(), "index < m_materialsConstants.Count()");
        return m_materialsConstants[index];
    }
    // Sends each constant of a set to each of its submodels: 2 constants and 3 submodels make 6
    // calls. The stored values are used, including those changed through SetMaterialConstant with
    // store.
    void ApplyMaterialConstants() override {
        for (const ModelQueryConstantSet* set : m_materialsConstants)
            for (const ModelQueryConstant& constant : set->constants)
                for (uint32_t submodel : set->submodels)
                    m_model->SetSubmodelMaterialConstant(constant.key, constant.value,
                                                         static_cast<int32_t>(submodel), false);
    }
    // Changes only constants whose key the set already has; an unknown key does nothing. Without
    // store only the model changes, and the next ApplyMaterialConstants sends the old value again.
    void SetMaterialConstant(uint32_t index, uint32_t key, const float value[4], bool store) override {
        Ensure();
        ASSERTMSG(index < m_materialsConstants.Count(), "index < m_materialsConstants.Count()");
        ModelQueryConstantSet* set = m_materialsConstants[index];
        for (ModelQueryConstant& constant : set->constants) {
            if (constant.key != key)
                continue;
            for (uint32_t submodel : set->submodels)
                m_model->SetSubmodelMaterialConstant(key, value, static_cast<int32_t>(submodel), false);
            if (store)
                std::memcpy(constant.value, value, sizeof(constant.value));
        }
    }
    // The effect component's constants; a model without one adds nothing.
    void CollectEffectConstants(TDictionary<uint64_t, ModelQueryVector4>* constants) override {
        ASSERTMSG(constants, "constants");
    }
    void GetPermutationTokens(TArray<uint64_t>* tokens) override {
        Finish();
        const CModelFilePackData* pack = GeomPack();
        const ModelFileToolV16* tool = pack ? pack->m_chunkTool : nullptr;
        // The tool chunk's list is preferred when it has entries, and replaces what the caller's
        // list held. Otherwise the tokens of the permutation records are appended.
        if (tool && tool->permutationTokensCount) {
            tokens->Clear();
            for (uint32_t i = 0; i < tool->permutationTokensCount; ++i)
                tokens->Add(tool->permutationTokens[i]);
            return;
        }
        const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
        for (uint32_t i = 0; data && i < data->permutationsCount; ++i)
            tokens->Add(data->permutations[i].token);
    }
    GrModel* GetRenderModel() override {
        // Finish, unlike Ensure, looks at the model's state on each call, so a model that is no
        // longer ready is loaded again before its render model is handed out.
        Finish();
        return m_model->GetRenderModel();
    }
    // Link records are the link component's; a model without one has no
    // linked children.
    void GetLinkedChildren(int32_t, TArray<IModel*>*) override {}
    TArray<char16_t>* GetMergeList() override { return m_model->GetMergeList(); }
    // A model without animation banks answers false, as does one without a matching bool property.
    bool GetPropertyBool(uint64_t key) override {
        Ensure();
        return m_model->m_animationBanks && m_model->GetPropertyBool(key, false);
    }
    float GetPropertyFloat(uint64_t key, float defaultValue) override {
        Ensure();
        return m_model->m_animationBanks ? m_model->GetPropertyFloat(key, defaultValue) : defaultValue;
    }
    int32_t GetPropertyInt(uint64_t key, int32_t defaultValue) override {
        Ensure();
        return m_model->m_animationBanks ? m_model->GetPropertyInt(key, defaultValue) : defaultValue;
    }
    uint32_t GetProperties(TArray<uint64_t>* keys) override {
        Ensure();
        if (!m_model->m_animationBanks)
            return 0;
        return m_model->GetProperties(keys);
    }
    // Tells whether a numbered token is the start, loop or end of a compound animation. A token
    // with no number bits is itself a base, so it is refused before any search.
    bool IsCompoundAnimationPart(uint64_t token) override {
        Ensure();
        if (!(token & QUERY_NUMBER_MASK))
            return false;
        const uint64_t base = QueryBaseToken(token);
        for (const ModelBankEntry* entry = m_model->m_animationBanks; entry; entry = entry->next) {
            const ModelFileAnimationBankV25* bank = QueryBank(entry);
            const ModelCompoundAnimationDataV25* compound = bank ? BankFindCompound(*bank, base) : nullptr;
            // A compound that doesn't contain the token doesn't end the search; the next bank may
            // have another one under the same base.
            if (compound && (compound->start == token || compound->loop == token || compound->end == token))
                return true;
        }
        return false;
    }
    bool IsAnimationVariant(uint64_t token) override {
        Ensure();
        if (!(token & QUERY_NUMBER_MASK))
            return false;
        const uint64_t base = QueryBaseToken(token);
        for (const ModelBankEntry* entry = m_model->m_animationBanks; entry; entry = entry->next) {
            const ModelFileAnimationBankV25* bank = QueryBank(entry);
            for (uint32_t i = 0; bank && i < bank->animationsCount; ++i) {
                const ModelAnimationDataV33* animation = bank->animations[i];
                if (!animation || animation->token != base)
                    continue;
                // At most three variant indices are read, whatever the record says: a count of 5
                // still reads entries 0 to 2.
                const uint32_t count = std::min<uint32_t>(animation->variantCount, 3);
                for (uint32_t v = 0; v < count; ++v) {
                    const uint32_t index = animation->variantIndices[v];
                    // The index comes from the file, so it is checked against the animation count,
                    // and its slot for null, before use.
                    if (index < bank->animationsCount && bank->animations[index] &&
                        bank->animations[index]->token == token)
                        return true;
                }
                // The first animation found with the base token decides; later banks are not
                // asked, unlike in IsCompoundAnimationPart.
                return false;
            }
        }
        return false;
    }
    void CollectAnimations(TArray<uint64_t>* tokens, TArray<float>* durations, TArray<float>* moveSpeeds,
                           TArray<uint32_t>* additive, TArray<uint32_t>* compound,
                           TArray<const char16_t*>* bankNames) override {
        Ensure();
        for (const ModelBankEntry* entry = m_model->m_animationBanks; entry; entry = entry->next) {
            const ModelFileAnimationBankV25* bank = QueryBank(entry);
            if (!bank)
                continue;
            // Remembers where this bank's tokens begin. If the list grows from 4 to 7, three
            // copies of the bank's name follow, which keeps bankNames in step with tokens.
            const uint32_t before = tokens->Count();
            // The bank was read from this same pack, so the pack can't be null here.
            ModelFileListAnimations(*bank, QueryPack(entry->file)->BankPointerSize(), tokens, durations, moveSpeeds,
                                    additive, compound);
            for (uint32_t i = before; bankNames && i < tokens->Count(); ++i)
                bankNames->Add(entry->name.Count() ? entry->name.Data() : u"");
        }
    }
    const char16_t* GetAnimationFileName(uint64_t token) override {
        Ensure();
        // The directories are refreshed before they are searched, and the first one with an entry
        // for the token gives the name.
        ModelAnimFilesRefreshDirectories(m_model);
        for (const CModelAnimDirectory* directory : ModelAnimFilesGet(m_model)->directories)
            if (directory->FindEntry(token, nullptr))
                return directory->Name();
        return nullptr;
    }
    const ModelFileAnimationBankV25* GetRootAnimationBank() override {
        Ensure();
        return QueryBank(m_model->m_animationBanks);
    }
    // The referenced flag is written only when there is a pack. On the early null return it keeps
    // the caller's value, so it should be set beforehand.
    const ModelSkeletonDataV63* GetSkeletonData(bool* referenced) override {
        Ensure();
        const CModelFilePackData* pack = m_model->m_animationBanks ? QueryPack(m_model->m_animationBanks->file) : nullptr;
        if (!pack)
            return nullptr;
        *referenced = pack->GetSkeletonReference() != nullptr;
        return pack->GetSkeletonData();
    }
    // Appends matching indices in ascending order without clearing the list and without loading; a
    // model with no submodels yet adds nothing.
    void FindSubmodelsByToken(uint64_t token, TArray<uint32_t>* submodels) override {
        ASSERTMSG(submodels, "submodels");
        for (uint32_t i = 0; i < m_model->m_submodelData.Count(); ++i) {
            const ModelMaterialDataV65* material = m_model->m_submodelData[i].material;
            if (material && MaterialToken(*material) == token)
                submodels->Add(i);
        }
    }
    void MapSubmodelTokens(TDictionary<uint64_t, uint32_t>* ids) override {
        ASSERTMSG(ids, "IDs");
        for (uint32_t i = 0; i < m_model->m_submodelData.Count(); ++i) {
            const ModelMaterialDataV65* material = m_model->m_submodelData[i].material;
            // Submodels without a material or with a zero token get no entry.
            if (material && MaterialToken(*material))
                ids->Add(MaterialToken(*material), i);
        }
    }
    const ModelFileToolV16* GetToolFileData() override {
        Ensure();
        return GeomPack()->m_chunkTool;
    }
    void GetTrackMaskTokens(TArray<uint64_t>* trackMasks) override {
        ASSERTMSG(trackMasks, "trackMasks");
        Ensure();
        ASSERTMSG(m_model, "m_model");
        // The geometry file's skeleton goes first, then those of the banks in list order, which
        // fixes the order of the result.
        AddTrackMasks(GeomPack()->GetSkeletonData(), trackMasks);
        for (const ModelBankEntry* entry = m_model->m_animationBanks; entry; entry = entry->next)
            if (const CModelFilePackData* pack = QueryPack(entry->file))
                AddTrackMasks(pack->GetSkeletonData(), trackMasks);
    }

    // Keeps a copy, so the caller's set may go away afterwards. The query owns the copy and frees
    // it in its destructor.
    void AddMaterialConstantSet(const ModelQueryConstantSet& set) {
        auto* copy = MemNew<ModelQueryConstantSet>(MemCategoryGetModelProgrammer());
        copy->constants = set.constants;
        copy->submodels = set.submodels;
        m_materialsConstants.Add(copy);
    }

private:
    // The destructor is private, so outside code must end a query through Release.
    friend struct ::MemAccess;
    ~CModelQuery() override {
        for (ModelQueryConstantSet* set : m_materialsConstants)
            MemDelete(set);
        m_model->Release();
    }

    void Finish() {
        // Either test failing is enough to run the whole load at once.
        if (!m_model->IsReady(0) || !m_model->IsLoaded())
            m_model->LoadNow();
    }
    // Loads on the first call and remembers it. The mark is never cleared, so later calls return
    // at once even if the model's state has changed since.
    void Ensure() {
        if (m_loaded)
            return;
        Finish();
        ASSERTMSG(m_model->m_geomFile, "m_model->m_geomFile");
        m_loaded = true;
    }
    // Asserts that the pack exists, so callers can read chunks from it directly. A chunk itself
    // may still be null.
    const CModelFilePackData* GeomPack() {
        const CModelFilePackData* pack = QueryPack(m_model->m_geomFile);
        ASSERTMSG(pack, "m_model->m_geomFile");
        return pack;
    }
    // Loads first and then demands the model chunk, which lets the cloud, lightning and streak
    // getters use the result without a test.
    const ModelFileDataV65* Data() {
        Ensure();
        const ModelFileDataV65* data = GeomPack()->m_chunkModl;
        ASSERTMSG(data, "data");
        return data;
    }
    void AssertBone(uint32_t index) const {
        ASSERTMSG(m_model->m_skeleton && index < m_model->m_skeleton->BoneCount(),
                  "(int)index < m_model->m_skeleton->BoneCount");
    }
    // Reads the token through memcpy, since the packed record gives no promise of alignment.
    static uint64_t MaterialToken(const ModelMaterialDataV65& material) {
        uint64_t token;
        std::memcpy(&token, &material.token, sizeof(token));
        return token;
    }
    // Searches the whole output list, so masks already added from another skeleton are not
    // repeated. A null skeleton adds nothing.
    static void AddTrackMasks(const ModelSkeletonDataV63* skeleton, TArray<uint64_t>* out) {
        for (uint32_t i = 0; skeleton && i < skeleton->trackMasksCount; ++i) {
            const uint64_t token = skeleton->trackMasks[i].token;
            if (std::find(out->begin(), out->end(), token) == out->end())
                out->Add(token);
        }
    }

    // Starts at 0, and the AddRef in ModelQueryCreate makes it 1.
    uint32_t m_refCount = 0;
    uint32_t m_valueWord = 0;
    TArray<ModelQueryConstantSet*> m_materialsConstants{5};
    bool m_loaded = false;
    CModel* m_model;
};

}  // namespace

// The caller receives one reference and ends it with Release. The cast is unchecked, so the model
// must really be a CModel.
IModelQuery* ModelQueryCreate(IModel* model) {
    ASSERTMSG(model, "model");
    auto* query = MemNew<CModelQuery>(MemCategoryGetModelProgrammer(), static_cast<CModel*>(model));
    query->AddRef();
    return query;
}

// Works only on queries made by ModelQueryCreate, because the cast to CModelQuery is not checked.
void ModelQueryAddMaterialConstantSet(IModelQuery* query, const ModelQueryConstantSet& set) {
    static_cast<CModelQuery*>(query)->AddMaterialConstantSet(set);
}

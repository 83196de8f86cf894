// Permutations and submodel queries: the permutation that chooses the
// materials of a model's meshes, switching it at run time, and what game
// code reads of a loaded instance's submodels.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelInt.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"

namespace {

// Follows the file, its pack and the model chunk, and gives null at the first missing link, so
// callers need a single test for all three cases.
const ModelFileDataV65* GeometryData(const CModelFile* file) {
    const CModelFilePackData* pack = file ? file->GetPackData() : nullptr;
    return pack ? pack->m_chunkModl : nullptr;
}

// The submodel's name: its mesh's material name; empty for an effect piece.
const char* SubmodelName(const CModel* model, const ModelSubmodel& submodel) {
    const CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    // The index is checked against the count before the slot is read, and the slot may itself be
    // null. The null returned here becomes an empty string in CopyNarrow.
    if (!geometry || submodel.meshIndex >= geometry->meshesCount || !geometry->meshes[submodel.meshIndex])
        return nullptr;
    return geometry->meshes[submodel.meshIndex]->materialName;
}

// Widens each byte to one char16_t; outChars counts the terminator too. With outChars 4, "stone"
// gives "sto" and the closing zero. A null text gives an empty string.
void CopyNarrow(const char* text, char16_t* out, uint32_t outChars) {
    // With no room at all even the terminator would land outside the buffer, so nothing is
    // written.
    if (!outChars)
        return;
    uint32_t i = 0;
    // The cast to unsigned char in the copy keeps bytes from 0x80 up positive: 0xE9 becomes
    // 0x00E9, where a signed char would widen to 0xFFE9.
    for (; text && text[i] && i + 1 < outChars; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

// Returns one texture record by value, so its fields can be read at their natural alignment. The
// index isn't checked here; callers keep it below texturesCount.
ModelTextureDataV65 Input(const ModelMaterialDataV65& record, uint32_t index) {
    ModelTextureDataV65 input;
    std::memcpy(&input, &record.textures[index], sizeof(input));
    return input;
}

}  // namespace

// Answers with the material list of the current permutation. The list is not copied: it points
// into the geometry file's data and is only good while that data stays loaded. Without
// permutations the answer is 0 and null.
void CModel::SelectPermutation(uint32_t* count, ModelMaterialDataV65* const** materials) {
    *count = 0;
    *materials = nullptr;
    const ModelFileDataV65* data = GeometryData(m_geomFile);
    if (!data || !data->permutationsCount)
        return;
    // A model that was never given a permutation takes the first one, and the choice is stored, so
    // GetPermutation then reports a real token.
    if (m_permutation == TOKEN64_INVALID.Bits())
        m_permutation = data->permutations[0].token;
    const ModelPermutationDataV65* chosen = nullptr;
    // Sorted by token, the high word first: the numeric order of the 64 bits.
    for (uint32_t i = 0; i < data->permutationsCount; ++i) {
        const uint64_t token = data->permutations[i].token;
        if (token == m_permutation) {
            chosen = &data->permutations[i];
            break;
        }
        // Ascending order allows an early stop: looking for 25 among 10, 20, 30 ends at 30. A list
        // out of order could miss a token that is present.
        if (token > m_permutation)
            break;
    }
    // The fallback to the first entry leaves m_permutation as it was, so the next call searches
    // for the requested token again.
    if (!chosen) {
        if (!(m_flags & (MODEL_FLAG_ANIMATION_FILES_SET | MODEL_FLAG_QUIET_PERMUTATION))) {
            // A token of 0 is not converted and is logged as "(null)".
            char text[21] = "(null)";
            if (m_permutation)
                Token64::ToString(text, sizeof(text), Token64(m_permutation));
            Log(LOG_ERROR, "Permutation '%s' not found, auto selecting permutation", text);
        }
        chosen = &data->permutations[0];
    }
    *count = chosen->materialsCount;
    *materials = chosen->materials;
}

void CModel::SetPermutation(uint64_t permutation, bool finalize, bool quiet) {
    // Asking for the current permutation does nothing at all: the quiet flag keeps its old state
    // and no load stage runs.
    if (permutation == m_permutation)
        return;
    m_permutation = permutation;
    // The flag is stored before the load stages run, because SelectPermutation reads it when
    // deciding whether to log a missing token.
    if (quiet)
        m_flags |= MODEL_FLAG_QUIET_PERMUTATION;
    else
        m_flags &= ~MODEL_FLAG_QUIET_PERMUTATION;
    if (!m_animationBanks || !FilesReady())
        return;  // the next run of the load stages takes the new permutation
    // The model is already loaded, so the finalized mark is taken back and the layers are finished
    // before the stages run again with the new permutation.
    SetLoadFinalized(false);
    FinishAllLayers(0.0f, 0.0f);
    LoadStages(finalize);
}

void CModel::GetPermutation(uint64_t* permutation) const { *permutation = m_permutation; }

// Looks for the first submodel whose material has the token. Without a match the index stays 0, so
// the first submodel's name is given.
void CModel::GetSubmodelNameByToken(char16_t* out, uint32_t outChars, uint64_t token) const {
    uint32_t index = 0;
    for (uint32_t i = 0; i < m_submodelData.Count(); ++i)
        if (m_submodelData[i].material && m_submodelData[i].material->token == token) {
            index = i;
            break;
        }
    // Since the index is either 0 or a found one, this holds only when there are no submodels, and
    // the answer is an empty string.
    if (index >= m_submodelData.Count()) {
        CopyNarrow(nullptr, out, outChars);
        return;
    }
    ASSERTMSG(m_submodelData[index].material, "submodelPtr");
    CopyNarrow(SubmodelName(this, m_submodelData[index]), out, outChars);
}

// An index out of range, or a submodel without a name, gives an empty string.
void CModel::GetSubmodelName(uint32_t index, char16_t* out, uint32_t outChars) const {
    const char* name = index < m_submodelData.Count() ? SubmodelName(this, m_submodelData[index]) : nullptr;
    CopyNarrow(name, out, outChars);
}

// Fills an empty list with the material tokens of this model's own submodels, each token once.
bool CModel::GetSwapIds(TArray<uint64_t>* swapIds, bool all) {
    ASSERTMSG(swapIds && !swapIds->Count(), "swapIds && !swapIds->Count()");
    return CollectSwapIds(swapIds, true, all);
}

bool CModel::GetLinkedSwapIds(TArray<uint64_t>* swapIds) {
    ASSERTMSG(swapIds && !swapIds->Count(), "swapIds && !swapIds->Count()");
    return CollectSwapIds(swapIds, false, true);
}

bool CModel::CollectSwapIds(TArray<uint64_t>* swapIds, bool withSelf, bool) {
    // False means not ready, with the list untouched; true with an empty list means a ready model
    // that had nothing to add.
    if (!IsReady(0))
        return false;
    if (withSelf)
        for (const ModelSubmodel& submodel : m_submodelData) {
            if (!submodel.material)
                continue;
            const uint64_t token = submodel.material->token;
            // A linear search drops repeats and keeps first-seen order: tokens 7, 9, 7 give 7, 9.
            bool seen = false;
            for (uint64_t id : *swapIds)
                seen = seen || id == token;
            if (!seen)
                swapIds->Add(token);
        }
    // Linked children add theirs through the link component.
    return true;
}

// Reports failure on each call, but still sets the values, the count and the geometry pointer, so
// a caller that ignores the result reads zeros and null. The textures pointer is left alone.
bool CModel::GetClusterData(ModelGeoset** geometry, ModelTexture** textures, uint32_t* textureCount,
                            const uint32_t* valueIds, float (*values)[4], uint32_t valueCount) {
    ASSERTMSG(m_geomFile, "m_geomFile");
    (void)textures;
    (void)valueIds;
    // Each values[i] is a whole row of four floats, so sizeof covers the full row and not a
    // pointer.
    for (uint32_t i = 0; i < valueCount; ++i)
        std::memset(values[i], 0, sizeof(values[i]));
    // The model files of this format carry no cluster records: there is
    // never a cluster to answer with.
    *textureCount = 0;
    Log(LOG_ERROR, "GetClusterData %s", "");
    *geometry = nullptr;
    return false;
}

const char16_t* CModel::GetGeometryFileName() const {
    return m_geomFile && m_geomFile->GetPackData() ? m_geomFile->GetPackData()->Name() : nullptr;
}

// The name comes from the head of the bank list; later banks are not considered.
const char16_t* CModel::GetFileName() const { return m_animationBanks ? m_animationBanks->name.Data() : nullptr; }

// A submodel with geometry of its own gives null here and answers through GetSubmodelOwnGeometry
// instead.
ModelGeoset* CModel::GetSubmodelGeometry(uint32_t submodel) const {
    ASSERTMSG(submodel < m_submodelData.Count(), "submodel < m_submodelCount");
    return m_submodelData[submodel].ownGeometry ? nullptr : m_submodelData[submodel].geometry;
}

ModelGeoset* CModel::GetSubmodelOwnGeometry(uint32_t submodel) const {
    ASSERTMSG(submodel < m_submodelData.Count(), "submodel < m_submodelCount");
    return m_submodelData[submodel].ownGeometry;
}

// Lists the texture names of the submodel's material record first, then those of the model's blit
// targets, which are added whichever submodel was asked for.
void CModel::GetSubmodelFileNames(uint32_t submodel, TArray<TString<char16_t>>* fileNames) const {
    ASSERTMSG(submodel < m_submodelCount && submodel < m_submodelData.Count(), "submodel < m_submodelCount");
    ASSERTMSG(fileNames && !fileNames->Count(), "outFilenames && !outFilenames->Count()");
    const ModelMaterialDataV65* record = m_submodelData[submodel].material;
    for (uint32_t i = 0; record && i < record->texturesCount; ++i) {
        // Names in the file's records may sit at odd addresses: copied.
        const char16_t* name = Input(*record, i).filename;
        // Textures without a name are skipped, so positions in the list need not match texture
        // indices.
        if (!name || !PackTextLength(name))
            continue;
        TArray<char16_t> copy;
        // One more than the text length makes room for the terminator: a name of 5 characters gets
        // 6.
        copy.SetCount(static_cast<unsigned>(PackTextLength(name)) + 1);
        PackTextCopy(name, copy.Data(), copy.Count());
        fileNames->New() = copy.Data();
    }
    // Without a scene port the blit targets can't be named and are left out.
    IModelScenePort* scene = ModelScenePort();
    for (const ModelBlitEntry& entry : m_blitTextures) {
        const char16_t* name = scene && entry.target ? scene->TextureFileName(entry.target) : nullptr;
        if (name && *name)
            fileNames->New() = name;
    }
}

// Adds one value per texture in record order, so entry i belongs to texture i. A submodel without
// a material leaves the list empty.
void CModel::GetSubmodelFlags(uint32_t submodel, TArray<uint32_t>* flags) const {
    ASSERTMSG(submodel < m_submodelCount && submodel < m_submodelData.Count(), "submodel < m_submodelCount");
    ASSERTMSG(flags && !flags->Count(), "flags && !flags->Count()");
    const ModelMaterialDataV65* record = m_submodelData[submodel].material;
    for (uint32_t i = 0; record && i < record->texturesCount; ++i) {
        const uint32_t value = Input(*record, i).textureFlags;
        flags->Add(value);
    }
}

// Keeps the same positions as GetSubmodelFlags; repeated and zero tokens stay in, so the two lists
// can be read side by side.
void CModel::GetSubmodelTokens(uint32_t submodel, TArray<uint64_t>* tokens) const {
    ASSERTMSG(submodel < m_submodelCount && submodel < m_submodelData.Count(), "submodel < m_submodelCount");
    ASSERTMSG(tokens && !tokens->Count(), "tokens && !tokens->Count()");
    const ModelMaterialDataV65* record = m_submodelData[submodel].material;
    for (uint32_t i = 0; record && i < record->texturesCount; ++i) {
        const uint64_t token = Input(*record, i).token;  // packed: read by value
        tokens->Add(token);
    }
}

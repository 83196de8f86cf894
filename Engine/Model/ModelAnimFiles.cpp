// A model's separate animation files, the animation directories of its banks
// (animation token to duration, sorted) and the removal of the default banks.

#include "Engine/Model/ModelAnimFiles.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Turns a model's ready animation banks into sorted token-to-duration tables and replaces the
// model's set of separate animation files. ModelAnimFilesRefreshDirectories walks the bank list
// and has BuildDirectory read a bank's animations and compounds, which SetEntries then sorts for
// the lookups. The tables live in the model's component and hold references on their bank files.
// LoadAnimationFiles gathers the parts and reopens the load, leaving the merge to the load stages.
constexpr uint64_t ANIM_FILES_OPTION_BIT = 1ull << 19;
constexpr uint32_t ANIM_FILES_OPTION = 16;

// Sorted by the token, the high word first: the 64-bit order.
bool AnimDirectoryLess(const CModelAnimDirectory::Entry& a, const CModelAnimDirectory::Entry& b) {
    return a.token < b.token;
}

// An animation without kit data counts as 0 seconds, so its token is still listed.
float AnimDirectoryDuration(const CModelFilePackData& pack, uint32_t index) {
    const KitAnimation* animation = pack.GetKitAnimation(index);
    return animation ? ModelUtilGetAnimDuration(animation) : 0.0f;
}

}  // namespace

// ---- Animation directories ---------------------------------------------------------

CModelAnimDirectory::CModelAnimDirectory(const char16_t* name) {
    // A null name is stored as an empty one, and the terminator is copied too, so Name() can be
    // used as a plain string.
    const char16_t* text = name ? name : u"";
    m_name.Assign(text, StrLen(text) + 1);
}

CModelAnimDirectory::~CModelAnimDirectory() {
    if (m_bankModelFile)
        m_bankModelFile->Release();
}

void CModelAnimDirectory::BuildDirectory(CModelFile* file) {
    if (file != m_bankModelFile) {
        // The new file is referenced before the old one is released, so a file kept alive through
        // the old one survives the switch.
        if (file)
            file->AddRef();
        if (m_bankModelFile)
            m_bankModelFile->Release();
        m_bankModelFile = file;
    }
    // With no file, no pack data or no bank, both loops are skipped and SetEntries(0) leaves an
    // empty table.
    const CModelFilePackData* pack = file ? file->GetPackData() : nullptr;
    const ModelFileAnimationBankV25* bank = pack ? pack->GetAnimationBank() : nullptr;
    TArray<uint64_t> tokens;
    TArray<float> durations;
    for (uint32_t i = 0; bank && i < bank->animationsCount; ++i) {
        if (!bank->animations[i])
            continue;
        tokens.Add(bank->animations[i]->token);
        durations.Add(AnimDirectoryDuration(*pack, i));
    }
    for (uint32_t c = 0; bank && c < bank->compoundAnimationsCount; ++c) {
        const ModelCompoundAnimationDataV25& compound = bank->compoundAnimations[c];
        // A compound's duration is the sum of its parts found in this same bank: a start of 0.5, a
        // loop of 2.0 and an end of 0.5 give 3.0. A part the bank lacks adds nothing, and the scan
        // stops after three matches.
        float total = 0.0f;
        uint32_t matches = 0;
        for (uint32_t i = 0; i < bank->animationsCount && matches < 3; ++i) {
            const ModelAnimationDataV33* animation = bank->animations[i];
            if (!animation)
                continue;
            const uint64_t token = animation->token;
            if (token == compound.start || token == compound.loop || token == compound.end) {
                total += AnimDirectoryDuration(*pack, i);
                ++matches;
            }
        }
        tokens.Add(compound.token);
        durations.Add(total);
    }
    SetEntries(tokens.Count(), tokens.Data(), durations.Data());
}

void CModelAnimDirectory::SetEntries(uint32_t count, const uint64_t* tokens, const float* durations) {
    for (uint32_t i = 0; i < count; ++i)
        if (!tokens[i])
            LogPrintfA(LOG_ERROR, "Animation file %S contains empty animation names.", Name());
    m_entries.Clear();
    for (uint32_t i = 0; i < count; ++i)
        m_entries.Add({tokens[i], durations[i]});
    // The sort is not stable, so which of two entries with an equal token comes first is
    // unspecified; FindEntry returns the first.
    std::sort(m_entries.begin(), m_entries.end(), AnimDirectoryLess);
    // Rebuilt after the sort because FindEntry uses a position in m_tokens as the index into
    // m_entries; the two arrays must keep the same order and length.
    m_tokens.SetCount(m_entries.Count());
    for (uint32_t i = 0; i < m_entries.Count(); ++i)
        m_tokens[i] = m_entries[i].token;
}

// ---- The component ------------------------------------------------------------------

ModelAnimFilesComponent::~ModelAnimFilesComponent() {
    for (CModelAnimDirectory* directory : directories)
        MemDelete(directory);
}

ModelAnimFilesComponent* ModelAnimFilesGet(CModel* model) {
    if (!model->m_animFiles)
        model->m_animFiles = MemNew<ModelAnimFilesComponent>(MemCategoryGetModelProgrammer());
    return model->m_animFiles;
}

void ModelAnimFilesDestroy(CModel* model) {
    MemDelete(model->m_animFiles);
    // Cleared so that a later ModelAnimFilesGet makes a new component instead of returning the
    // deleted one.
    model->m_animFiles = nullptr;
}

// Compares the tables with the bank list position by position and remakes those that differ.
// Removing the first of banks A, B, C makes B and C move up, so both are rebuilt and the third
// table is dropped.
uint32_t ModelAnimFilesRefreshDirectories(CModel* model) {
    ModelAnimFilesComponent* component = ModelAnimFilesGet(model);
    TArray<CModelAnimDirectory*>& directories = component->directories;
    uint32_t index = 0;
    for (const ModelBankEntry* entry = model->m_animationBanks; entry; entry = entry->next) {
        // A bank that is not ready takes no index, so directory positions count the ready banks
        // and can differ from positions in the bank list.
        if (!entry->file || !entry->file->IsReady())
            continue;
        const char16_t* name = entry->name.Count() ? entry->name.Data() : u"";
        // Both file and name must match: the same file listed under another name gets a new table.
        const bool same = index < directories.Count() && directories[index]->BankModelFile() == entry->file &&
                          StrCmp(directories[index]->Name(), name) == 0;
        if (!same) {
            auto* directory = MemNew<CModelAnimDirectory>(MemCategoryGetModelProgrammer(), name);
            // Built before the old directory is deleted, so the new reference on the file is held
            // before the old one is given back.
            directory->BuildDirectory(entry->file);
            if (index < directories.Count()) {
                MemDelete(directories[index]);
                directories[index] = directory;
            } else {
                directories.Add(directory);
            }
        }
        ++index;
    }
    // Tables past the last ready bank are left from a longer list; after this the table count
    // equals the returned index.
    while (directories.Count() > index)
        MemDelete(directories.Pop());
    return index;
}

// ---- Animation files ------------------------------------------------------------------

void CModel::LoadAnimationFiles(uint32_t count, const char16_t* const* fileNames) {
    while (m_animationFiles.Count())
        m_animationFiles.Pop()->Release();
    // Set even when count is 0, so HasAnimationFiles tells that a set was given, not that it holds
    // files.
    m_flags |= MODEL_FLAG_ANIMATION_FILES_SET;
    // The merge itself runs with the load stages, which find or make the
    // merged file of these parts for the model's permutation.
    CModelFileManager* manager = ModelFileManagerGet();
    const uint32_t option = (m_flags & ANIM_FILES_OPTION_BIT) ? ANIM_FILES_OPTION : 0;
    for (uint32_t i = 0; i < count; ++i) {
        CModelFile* file = manager->GetModelFile(fileNames[i], nullptr, 0, m_permutation, option,
                                                 static_cast<uint32_t>(m_fileOpenArg), m_memCategories, m_memTag);
        ASSERTMSG(file, "file");
        // The model's own reference, given back by the release loop at the top of the next call.
        file->AddRef();
        m_animationFiles.Add(file);
    }
    // Must come before LoadNow below: the model has to count as unfinished for the new parts to be
    // taken up.
    SetLoadFinalized(false);
    // The waiter has a single link, so it is appended only when it is not already in a list.
    if (!m_waiter.link.IsLinked())
        manager->AppendBankWaiter(&m_waiter);
    // Synchronous by the model's own flag or, for this call, by the
    // process-wide load flags.
    if ((m_flags & MODEL_FLAG_SYNCHRONOUS) || (ModelGetLoadFlags() & MODEL_LOAD_SYNCHRONOUS))
        LoadNow();
}

bool CModel::HasAnimationFiles() const { return (m_flags & MODEL_FLAG_ANIMATION_FILES_SET) != 0; }

// The counterpart of AddDefaultAnimationBanks: every bank that the root
// bank's file imports is removed again (the root bank itself stays).
void CModel::RemoveDefaultAnimationBanks() {
    if (!m_animationBanks || !m_animationBanks->file)
        return;
    // The import list is read from the root bank's loaded data; without pack data no bank is
    // removed.
    const CModelFilePackData* pack = m_animationBanks->file->GetPackData();
    const ModelFileAnimationBankV25* bank = pack ? pack->GetAnimationBank() : nullptr;
    for (uint32_t i = 0; bank && i < bank->importsCount; ++i) {
        const char16_t* stored = bank->imports[i].filename;
        if (!stored || !PackTextUnit(stored, 0))
            continue;
        TArray<char16_t> name;
        // One unit more than the length leaves room for the terminator.
        name.SetCount(static_cast<unsigned>(PackTextLength(stored)) + 1);
        PackTextCopy(stored, name.Data(), name.Count());
        RemoveAnimationBank(name.Data());
    }
}

// Animation banks added to a model after its root file, the module's wind
// and head-look switches, and the passes asked for synchronously.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathTypes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelInt.h"

namespace {

// When this bit is set in a model's m_flags, AddBank passes BANK_FILE_FLAG to the file manager for
// each bank it opens.
constexpr uint64_t BANK_FILE_FLAG_BIT = 1ull << 19;
constexpr uint32_t BANK_FILE_FLAG = 0x10;
constexpr uint8_t BANK_MEM_TAG = 6;

// The wind force, the head-look switch and the queue below are shared by all models.
Coord3f s_windForce = {0.0f, 0.0f, 0.0f};
bool s_headLook = false;
// Plain pointers without a reference, so a model must be taken out with ModelAnimForgetSynchronous
// before it is destroyed.
TArray<CModel*> s_synchronous;
// Numbers the banks added from an image.
uint32_t s_unnamedBanks = 0;

// An entry whose name array is empty never matches; the count is tested first so that StrCmp is
// not given an array without a terminator.
bool BankNameEqual(const ModelBankEntry& entry, const char16_t* name) {
    return entry.name.Count() && StrCmp(entry.name.Data(), name) == 0;
}

}  // namespace

void CModel::AddAnimationBank(const char16_t* fileName) { AddBank(fileName, nullptr, 0); }

// The counter gives each image its own name, the first being "unnamed (1)". The local buffer is
// enough for the entry, because AddBank copies the name into it.
void CModel::AddAnimationBank(const void* image, uint32_t size) {
    char16_t name[32];
    StrPrintf(name, 32, u"unnamed (%u)", ++s_unnamedBanks);
    AddBank(name, image, size);
}

// Every animation file that the root bank's file imports, in its order.
void CModel::AddDefaultAnimationBanks() {
    ASSERTMSG(m_animationBanks, "m_animationBanks");
    const CModelFile* root = m_animationBanks->file;
    const CModelFilePackData* pack = root ? root->GetPackData() : nullptr;
    const ModelFileAnimationBankV25* bank = pack ? pack->GetAnimationBank() : nullptr;
    // A root file without a bank ends the loop before it starts, and imports without a name are
    // passed over.
    for (uint32_t i = 0; bank && i < bank->importsCount; ++i)
        if (bank->imports[i].filename && bank->imports[i].filename[0])
            AddBank(bank->imports[i].filename, nullptr, 0);
}

// Needs a root bank, since new entries are linked behind it. The name always goes to the file
// manager, along with the image if there is one.
void CModel::AddBank(const char16_t* fileName, const void* image, uint32_t size) {
    ASSERTMSG(m_animationBanks, "m_animationBanks");
    m_flags &= ~MODEL_FLAG_STATIC_ANSWER;
    auto* entry = MemNew<ModelBankEntry>(MemCategoryGetModelProgrammer());
    // The extra character is the terminator, which BankNameEqual relies on when it compares names.
    entry->name.Assign(fileName, StrLen(fileName) + 1);
    CModelFile* file = ModelFileManagerGet()->GetModelFile(
        fileName, image, size, 0, (m_flags & BANK_FILE_FLAG_BIT) ? BANK_FILE_FLAG : 0,
        static_cast<uint32_t>(m_fileOpenArg), m_memCategories, BANK_MEM_TAG);
    ASSERTMSG(file, "file");
    // The entry holds this reference until RemoveAnimationBank releases it.
    file->AddRef();
    entry->file = file;
    // Inserted right behind the root, so later banks come first: adding A and then B gives root,
    // B, A.
    entry->next = m_animationBanks->next;
    m_animationBanks->next = entry;
    // Properties can be applied only once the file is ready. Otherwise the entry waits in
    // m_pendingBanks until ModelAnimApplyReadyBanks finds it ready.
    if (file->IsReady()) {
        if (file->GetPackData())
            ApplyPropertyBlock(file->GetPackData()->m_chunkPrps);
    } else {
        m_pendingBanks.Add(entry);
    }
}

void CModel::RemoveAnimationBank(const char16_t* fileName) {
    m_flags &= ~MODEL_FLAG_STATIC_CACHED;
    // The root bank stays: a bank added under the root file's name (a file
    // may list itself among its imports) is the one removed.
    if (!m_animationBanks)
        return;
    // Walks the addresses of the next pointers, so unlinking needs no previous entry. Only the
    // first match goes, which is the bank added last under that name.
    for (ModelBankEntry** link = &m_animationBanks->next; *link; link = &(*link)->next) {
        ModelBankEntry* entry = *link;
        if (!BankNameEqual(*entry, fileName))
            continue;
        *link = entry->next;
        // A bank still waiting must leave the pending list before it is deleted, or
        // ModelAnimApplyReadyBanks would use a freed entry.
        for (uint32_t i = 0; i < m_pendingBanks.Count(); ++i)
            if (m_pendingBanks[i] == entry) {
                m_pendingBanks.RemoveAt(i);
                break;
            }
        entry->file->Release();
        MemDelete(entry);
        return;
    }
}

void CModel::SetSnapFade(bool snap) {
    if (snap)
        m_flags |= MODEL_FLAG_SNAP_FADE;
    else
        m_flags &= ~MODEL_FLAG_SNAP_FADE;
}

void ModelAnimApplyReadyBanks(CModel* model) {
    // Runs backwards because entries are removed on the way; the lower indices still to be visited
    // stay as they are.
    for (uint32_t i = model->m_pendingBanks.Count(); i-- > 0;) {
        ModelBankEntry* entry = model->m_pendingBanks[i];
        if (!entry->file->IsReady())
            continue;
        model->m_pendingBanks.RemoveAt(i);
        if (entry->file->GetPackData())
            model->ApplyPropertyBlock(entry->file->GetPackData()->m_chunkPrps);
    }
}

// The result is 0 up to a and then rises in a straight line, reaching factor at twice the larger
// of a and b. With a 1, b 2 and d 2.5 the span is 3 and the result half of factor. It is not
// capped beyond that.
void ModelAnimSetLodError(CModel* model, float a, float b, float d, float factor) {
    const float span = 2.0f * (a > b ? a : b) - a;
    model->m_animationError = 2.0f * (a > b ? a : b) > 0.0f && d > a && span > 0.0f ? (d - a) / span * factor : 0.0f;
}

// A model already queued is not added again, so it gets one pass per run however often it asks.
void ModelAnimQueueSynchronous(CModel* model) {
    for (CModel* queued : s_synchronous)
        if (queued == model)
            return;
    s_synchronous.Add(model);
}

void ModelRunSynchronousAnimates() {
    // The queue is taken over before any model runs. A model queued during Animate goes into the
    // fresh list for the next run and cannot disturb this loop.
    TArray<CModel*> models = std::move(s_synchronous);
    s_synchronous.Clear();
    for (CModel* model : models)
        model->Animate(false);
}

void ModelAnimForgetSynchronous(CModel* model) {
    for (uint32_t i = 0; i < s_synchronous.Count(); ++i)
        if (s_synchronous[i] == model) {
            // One removal is enough, since queueing keeps out duplicates.
            s_synchronous.RemoveAt(i);
            return;
        }
}

void ModelSetWindForce(const Coord3f& force) {
    // Multiplying by 0 gives 0 for finite numbers but NaN for infinity and NaN, so the test
    // accepts finite components only.
    ASSERTMSG(force.x * 0 == 0 && force.y * 0 == 0 && force.z * 0 == 0, "windForce.x * 0 == 0");
    s_windForce = force;
}

void ModelGetWindForce(Coord3f* force) { *force = s_windForce; }
void ModelSetHeadLookEnabled(bool enabled) { s_headLook = enabled; }
bool ModelGetHeadLookEnabled() { return s_headLook; }

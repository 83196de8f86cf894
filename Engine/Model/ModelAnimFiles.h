#pragma once
// A model's animation files and the state that its animation properties
// leave: one component per model, made on first use.

#include <algorithm>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Model/ModelAnimProps.h"

class CModel;
class CModelFile;

// The sorted table of one animation bank: animation token to duration.
class CModelAnimDirectory {
public:
    struct Entry {
        uint64_t token;
        float duration;
    };
    explicit CModelAnimDirectory(const char16_t* name);
    ~CModelAnimDirectory();
    CModelAnimDirectory(const CModelAnimDirectory&) = delete;
    CModelAnimDirectory& operator=(const CModelAnimDirectory&) = delete;

    // Builds the table from the bank of a loaded file; the directory keeps a
    // reference on the file.
    void BuildDirectory(CModelFile* file);
    // Zero tokens are logged and kept; the table is sorted by token.
    void SetEntries(uint32_t count, const uint64_t* tokens, const float* durations);
    // Searches the tokens alone (eight bytes a step), inline: the animation
    // playback and the query look tokens up many times a frame.
    bool FindEntry(uint64_t token, float* duration) const {
        const uint64_t* first = m_tokens.Data();
        const uint64_t* last = first + m_tokens.Count();
        const uint64_t* found = std::lower_bound(first, last, token);
        if (found == last || *found != token)
            return false;
        if (duration)
            *duration = m_entries.Data()[found - first].duration;
        return true;
    }
    uint32_t Count() const { return m_entries.Count(); }
    const char16_t* Name() const { return m_name.Data(); }
    CModelFile* BankModelFile() const { return m_bankModelFile; }

private:
    CModelFile* m_bankModelFile = nullptr;  // referenced
    TArray<Entry> m_entries;
    TArray<uint64_t> m_tokens;  // the entries' tokens alone, for the search
    TArray<char16_t> m_name;
};

struct ModelAnimFilesComponent {
    ~ModelAnimFilesComponent();
    ModelAnimPropsState props;
    TArray<CModelAnimDirectory*> directories;  // one per animation bank, in bank order
};

ModelAnimFilesComponent* ModelAnimFilesGet(CModel* model);  // made on first use
void ModelAnimFilesDestroy(CModel* model);
// The directories of the model's banks, rebuilt from its bank list when it
// changed; the number of them.
uint32_t ModelAnimFilesRefreshDirectories(CModel* model);

#pragma once
// Trimming the main archive: every stored file whose base id no mounted
// manifest lists any more is deleted, in one commit. The job runs on the
// asset CPU worker and can be cancelled at any time; it reads the manifests
// from the local archive. A manifest that is missing or damaged stops the
// trim before anything is deleted: a partial list would delete files the
// build still needs.

#include <cstdint>

// Maps a base id to the file id to keep for it (an owner's exception).
class IArchiveTrimResolver {
public:
    virtual ~IArchiveTrimResolver() = default;
    virtual uint32_t GetKeptFileId(uint32_t baseId) = 0;
};

class CArchiveTrimJob;

// Starts a trim of the main archive against the manifests stored in the
// local archive under the given base ids; takes ownership of the resolver
// (may be null). The caller destroys the job once it has completed.
CArchiveTrimJob* MultiArchiveTrimStart(const uint32_t* manifestIds, unsigned manifestCount,
                                       IArchiveTrimResolver* resolver);
// Asks the job to stop; a job that has not started completes at once.
void ArchiveTrimCancel(CArchiveTrimJob* job);
bool ArchiveTrimIsCompleted(CArchiveTrimJob* job);
// Records queued for deletion, once completed; -1 when the trim stopped
// without deleting (cancelled early, or a manifest could not be read).
int64_t ArchiveTrimGetDeleted(CArchiveTrimJob* job);
void ArchiveTrimDestroy(CArchiveTrimJob* job);

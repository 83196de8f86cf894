// Arbitrary runs of mail messages (746-756, 985-988) in any order through
// the world dispatcher, with content that has a mail template and a store
// record. After each run the mailbox must hold together: parcel ids unique
// and not 0, every attached and waiting item with its record and in one
// place only, no more records than items, texts that the text engine takes;
// requests without a connection give no id; the reset leaves nothing.

#include <cstdint>
#include <cstdlib>
#include <set>

#include "Engine/Text/TextApi.h"
#include "Services/File3/File.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Mail/Cli/MailCliMsg.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

using namespace MailClient;

constexpr uint32_t PACK_FILE_ID = 7410;

WldFuzz::CFamily s_family;

void WriteContent() {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(CONTENT_TYPE_MAIL_TEMPLATE);
    pack.SetStandardTypeInfo(12);
    const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    for (uint32_t id : {1u, 2u}) {
        const uint32_t at = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_MAIL_TEMPLATE, global, nullptr, 0, id, u"T", nullptr, MAIL_TEMPLATE_BYTES));
        pack.SetU32(at + MAIL_TEMPLATE_FLAGS, id == 2 ? TEMPLATE_FLAG_PLAIN : 0);
        pack.SetU32(at + MAIL_TEMPLATE_TEXT, 700);
    }
    const Guid store = {1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    (void)pack.AddStandardRecord(12, global, &store, 0, 9, u"Gem", nullptr);
    TArray<uint8_t> bytes;
    IFileSystem* archive = FileGetDefaultArchive();
    if (!archive || !pack.Write(&bytes, 0, nullptr))
        std::abort();
    archive->Write(PACK_FILE_ID, 0, bytes.Count(), bytes.Data(), 0, nullptr, nullptr);
    archive->Flush();
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(PACK_FILE_ID, 0, name);
    const char16_t* names[] = {name};
    if (!ContentContext()->LoadCommonFrom(1, names, 0, nullptr))
        std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    using WldFuzz::Step;
    const auto at = [](uint16_t id) { return s_family.Selector(id); };
    // Items, text and header of parcel 1; a template letter; a store delivery.
    seeds.Add(WldFuzz::Concat({Step(at(746), {1, 10, 20, 0, 2, 0}), Step(at(746), {1, 11, 20, 0, 1, 0}),
                               Step(at(747), {1, 'H', 0, 'i', 0, 0, 0}),
                               Step(at(749), {1, 50, 0x80, 0, 'A', 0, 0, 0, 'S', 0, 0, 0}),
                               Step(at(751), {2, 1, 5, 3, 0, 0}),
                               Step(at(748), {3, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                               Step(at(749), {3, 0, 4, 0, 0, 0, 0, 0})}));
    // Taking from it and answers.
    seeds.Add(WldFuzz::Concat({Step(at(746), {1, 10, 20, 0, 2, 0}), Step(at(749), {1, 50, 0, 0, 0, 0, 0, 0}),
                               Step(at(752), {1, 50}), Step(at(756), {1, 10, 7, 0}), Step(at(753), {1, 10}),
                               Step(at(754), {1}), Step(at(755), {1, 2, 3}), Step(at(750), {1})}));
    // The pickup box.
    seeds.Add(WldFuzz::Concat({Step(at(985), {5, 20, 0, 3, 0}), Step(at(985), {6, 20, 0, 1, 0}),
                               Step(at(986), {0x80, 0x01}), Step(at(988), {5, 9, 0}), Step(at(987), {5}),
                               Step(at(987), {6})}));
}

void Check() {
    CContext* mail = MailClientContext();
    std::set<uint32_t> parcelIds, itemIds;
    unsigned items = 0;
    for (unsigned i = 0; i < mail->GetParcelCount(); ++i) {
        CParcel* parcel = mail->GetParcel(i);
        if (!parcel->GetId() || !parcelIds.insert(parcel->GetId()).second || mail->FindParcel(parcel->GetId()) != parcel)
            std::abort();
        for (unsigned k = 0; k < parcel->GetItemCount(); ++k) {
            if (!parcel->GetItem(k) || !itemIds.insert(parcel->GetItemId(k)).second)
                std::abort();
            ++items;
        }
        // The texts are built whatever the flags and fields say.
        if (!parcel->GetSenderText().words || !parcel->GetSubjectText().words || !parcel->GetText().words)
            std::abort();
        // No connection: nothing leaves and no id is given.
        if (parcel->RequestAction() || parcel->TakeItem(0) || parcel->ReturnToSender())
            std::abort();
    }
    for (unsigned i = 0; i < mail->GetPickupItemCount(); ++i) {
        if (!mail->GetPickupItem(i) || !itemIds.insert(mail->GetPickupItem(i)->itemId).second)
            std::abort();
        ++items;
    }
    if (const CParcel* incoming = mail->GetIncomingParcel()) {
        for (unsigned k = 0; k < incoming->GetItemCount(); ++k)
            if (!itemIds.insert(incoming->GetItemId(k)).second)
                std::abort();
        items += incoming->GetItemCount();
    }
    if (mail->GetItemRecordCount() != items)
        std::abort();
    (void)mail->IsMailboxFull();
    (void)mail->HasUnopenedParcel();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartContent();
    (void)WldFuzz::ArchiveWithMaps();
    MsgStartup();
    WldContextsStartup();
    WldMsgsStartup();
    MailCliStartup();
    for (uint32_t id = 746; id <= 988; ++id)
        if ((id <= 756 || id >= 985) && WldMsgGetDef(id))
            s_family.ids[s_family.count++] = static_cast<uint16_t>(id);
    if (s_family.count != 15)
        std::abort();
    FuzzSeedsIfAsked(MakeSeeds);
    std::atexit(MsgChannelDestroyAll);
    std::atexit(GcTransDestroyAll);
    WldFuzz::PropContextForProcess();
    WriteContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WldFuzz::RunFamily(s_family, data, size);
    Check();
    TextFrameEnd();
    MailClientContext()->Reset();
    if (MailClientContext()->GetParcelCount() || MailClientContext()->GetItemRecordCount() ||
        MailClientContext()->GetIncomingParcel() || MailClientContext()->GetPickupItemCount())
        std::abort();
    return 0;
}

// vl2-charplay's account steps and their printer.

#include "tools/CharPlay/CharPlayAccount.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Services/File3/FileId.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Account/AcctEula.h"
#include "Vara/World/Leaderboard/LbCliContext.h"
#include "Vara/World/Reward/RewCliContext.h"
#include "Vara/World/Season/SeasonContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/World/ServerStats/SsCliContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// The format attribute has the compiler check every call's arguments against its format string:
// the string is argument 1 and the values start at 2. The list goes on to CharPlayVPrint with the
// "account" tag, and va_end has to run in this same function.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("account", format, args);
    va_end(args);
}

// A record's data id (0 for none).
uint32_t AccountRecordId(const void* record) {
    // Starting from 0 is what gives a null record the id 0. The copy below reads the id at its
    // byte offset in the raw record, so neither the record's type nor its alignment matters.
    uint32_t id = 0;
    if (record)
        std::memcpy(&id, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_DATA_ID, sizeof id);
    return id;
}

// One object stands behind five interfaces: four are registered by account-watch and taken back by
// CharPlayAccountStop, while IDecryptCompletion is handed over with each account-decipher call.
// The callbacks only print; the one piece of state is m_watching.
class CAccountPrinter final : public AccountClient::IAccountFeatureNotify,
                              public AssetEncryptionClient::IDecryptCompletion,
                              public LbClient::ILeaderboardContextNotify,
                              public RewClient::IRewardContextNotify,
                              public SeasonClient::IContextNotify {
public:
    void OnBoardReceived(LbClient::CLeaderboard* board, uint32_t reason) override {
        // A board without a ladder part gives null here and is printed with 0 entries.
        const PortalClient::CLeaderboard* ladder = board->GetLadderBoard();
        const unsigned entries = ladder ? ladder->EntryCount() : 0u;
        Print("board %u received (reason %u): %u entr%s", AccountRecordId(board->GetDef()), reason, entries,
              entries == 1 ? "y" : "ies");
    }
    void OnRewardResult(const RewClient::RewardResult& result, bool completed) override {
        Print("reward result of coordinator %u: %s", AccountRecordId(result.coordinator),
              completed ? "completed" : "not the current one");
    }
    void OnRewardProgress(const RewClient::RewardReport& report, bool accepted) override {
        Print("reward progress of coordinator %u: %g points, value %g (%s)", AccountRecordId(report.progress.coordinator),
              static_cast<double>(report.progress.points), static_cast<double>(report.value),
              accepted ? "taken" : "refused");
    }
    void OnRewardResultDone(const RewClient::RewardResult&, bool) override { Print("reward result applied"); }
    void OnRewardReset() override { Print("rewards reset"); }
    void OnSeasonChanged(const SeasonClient::CSeason* s) override { Season("set", s); }
    void OnSeasonStarted(const SeasonClient::CSeason* s) override { Season("started", s); }
    void OnSeasonEnded(const SeasonClient::CSeason* s) override { Season("ended", s); }
    void OnSeasonEnding(const SeasonClient::CSeason* s) override { Season("entered its final period", s); }
    // Shared by the four season callbacks, which differ only in the words they pass for the end of
    // the line.
    static void Season(const char* what, const SeasonClient::CSeason* s) {
        Print("season %u (type %u, cycle %u) %s", AccountRecordId(s->GetDef()), s->GetType(), s->GetCycle(), what);
    }
    void OnFeatureChanged(const uint32_t& feature, const uint32_t& value, const uint32_t& value2) override {
        Print("feature %u is %u, %u", feature, value, value2);
    }
    void OnFeaturesChanged() override { Print("features refresh"); }
    void OnAuthConfigChanged() override { Print("login configuration bits changed"); }
    void OnConfigFlagsChanged() override {
        // Each flag that is on adds a space and its number, so the format needs no separator after
        // the colon: flags 3 and 17 give "on: 3 17", and an empty string is replaced by " none".
        std::string on;
        for (uint32_t flag = 0; flag < AccountClient::CONFIG_FLAGS; ++flag)
            if (AccountCliTestConfigFlag(flag))
                on += " " + std::to_string(flag);
        Print("configuration flags on:%s", on.empty() ? " none" : on.c_str());
    }
    // Only the byte count, the type and id and the outcome are printed; the deciphered bytes and
    // the remaining argument are left unnamed because they are not used.
    void OnDecrypted(uint32_t type, uint32_t id, void*, uint32_t bytes, uint32_t, bool success) override {
        Print("decipher %u bytes of type %u id %u: %s", bytes, type, id, success ? "done" : "key missing");
    }
    // True from a successful account-watch until CharPlayAccountStop. It keeps a repeated
    // account-watch from registering the printer twice and tells the stop whether there is
    // anything to take back.
    bool m_watching = false;
};

// Registered by address with several contexts, so it is a static that outlives every step, not a
// local of the step that registers it.
CAccountPrinter s_printer;

// The account's content: leaderboard 1 (a group board) and 2 (personal),
// reward coordinator 1 with tiers at 10, 30 and 60 points, seasons 1 and 2;
// and the licence agreement of territory 0 in languages 0 and 2.
constexpr uint32_t ACCOUNT_CONTENT_FILE_ID = 7310;
// The archive lives in a file inside s_folder. An empty s_folder means that there is nothing on
// disk to remove, which is what CharPlayAccountRelease tests.
CTestContentArchive s_archive;
std::string s_folder;

// Builds a board's guid from two bytes: the content type at byte 11 and the low byte of n at byte
// 15, all others zero. AccountWriteContent and the board steps both go through here, so the guid
// written and the guid looked up agree. Only 8 bits of n survive: 257 gives the same guid as 1.
Guid AccountBoardGuid(uint32_t n) {
    Guid guid = {};
    reinterpret_cast<uint8_t*>(&guid)[11] = static_cast<uint8_t>(ContentSchema::CONTENT_TYPE_LEADERBOARD);
    reinterpret_cast<uint8_t*>(&guid)[15] = static_cast<uint8_t>(n);
    return guid;
}

// Builds the content in memory, writes it to an archive in a fresh temporary folder, loads it
// back, then adds the agreement as a second file of the same archive. It returns false at the
// first step that fails and leaves the cleaning up to CharPlayAccountRelease.
bool AccountWriteContent() {
    using namespace ContentSchema;
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/vl-charplay-account-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    // Kept before the archive is opened, so that the folder is still removed at release when a
    // later step fails.
    s_folder = folder;
    if (!s_archive.Open(s_folder + "/Account.dat"))
        return false;
    CContentPackBuilder pack(0);
    for (uint32_t type : {CONTENT_TYPE_LEADERBOARD, CONTENT_TYPE_REWARD_COORDINATOR, CONTENT_TYPE_SEASON})
        pack.SetStandardTypeInfo(type);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    for (uint32_t n : {1u, 2u}) {
        const Guid guid = AccountBoardGuid(n);
        // The record is added first and its result turned into a byte offset, because SetU32 below
        // addresses the pack by offset. The size passed is that of a leaderboard definition, which
        // has the ladder type among its fields.
        const uint32_t at = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_LEADERBOARD, 0, &guid, 0, n, nullptr, nullptr, LEADERBOARD_DEF_BYTES));
        // The boards differ in this field: 1 for board 1 and 0 for board 2.
        pack.SetU32(at + LEADERBOARD_DEF_LADDER_TYPE, n == 1 ? 1 : 0);
    }
    // The coordinator gets no guid, only data id 1, which is how account-tiers finds it.
    const uint32_t coordinator = pack.RecordOffset(
        pack.AddStandardRecord(CONTENT_TYPE_REWARD_COORDINATOR, 0, nullptr, 0, 1, nullptr, nullptr, COORDINATOR_BYTES));
    // One block holds all three entries back to back, so entry i starts at entries + i *
    // COORDINATOR_ENTRY_BYTES.
    const uint32_t entries = pack.AddBytes(3 * COORDINATOR_ENTRY_BYTES);
    for (uint32_t i = 0; i < 3; ++i) {
        // The values written are 10, 20 and 30 for i = 0, 1 and 2; their running sums are 10, 30
        // and 60, the points named where the content is described above.
        pack.SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_POINTS, 10 * (i + 1));
        pack.SetU32(entries + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_KIND, COORDINATOR_ENTRY_KIND_TIER);
    }
    // Ties the block to its coordinator. The count in the next statement is stored separately, so
    // a change in the number of tiers has to reach the AddBytes size, the loop bound and that
    // count together.
    pack.SetLocalSlot(coordinator + COORDINATOR_ENTRIES, entries);
    pack.SetU32(coordinator + COORDINATOR_ENTRY_COUNT, 3);
    for (uint32_t id : {1u, 2u})
        pack.AddStandardRecord(CONTENT_TYPE_SEASON, 0, nullptr, 0, id, nullptr, nullptr);
    // Load runs only if Write succeeded, and the agreement is added only once both have.
    if (!s_archive.Write(ACCOUNT_CONTENT_FILE_ID, pack) || !s_archive.Load(ACCOUNT_CONTENT_FILE_ID))
        return false;
    // The agreement, with an entry for a language the client does not have.
    AccountClient::PackEulaLanguageV0 languages[] = {{0, const_cast<char16_t*>(u"Play fair.")},
                                                     {7, const_cast<char16_t*>(u"?")},
                                                     {2, const_cast<char16_t*>(u"Spiel fair.")}};
    // The 3 is the length of the languages array and has to change with it.
    AccountClient::PackEulaV0 root = {3, languages, 5};
    IPackFile* eula = PackFileCreateEmpty(AccountClient::EULA_FILE_TYPE);
    eula->WriteChunk(AccountClient::EULA_CHUNK, 0, AccountClient::PACK_EULA_V0, &root);
    TArray<uint8_t> bytes;
    // The result is kept and not returned at once, so that the pack file is released whether or
    // not the write worked. The bytes belong to the local array and outlast the release.
    const bool written = eula->WriteToBuffer(&bytes, PACK_BITNESS_32);
    eula->Release();
    char16_t name[3];
    // The archive stores files by id, so the name for territory 0 is built first and then
    // converted to the id that the bytes are written under.
    AccountClient::EulaFileName(0, false, name);
    if (written)
        s_archive.WriteBytes(FileConvertPathToId(name, nullptr), bytes);
    return written;
}

}  // namespace

// Starts the contexts only. The printer hears nothing from them until account-watch registers it.
void CharPlayAccountStartup() {
    AcctCliContextStartup();
    GaeCliContextStartup();
    SsCliContextStartup();
    LbCliContextStartup();
    RewCliContextStartup();
    SeasonCliContextStartup();
}

// A step is matched by its name and its number of arguments together, so a known name with the
// wrong count ends in the last branch and returns false like an unknown one. Past that, the return
// value says that the step was recognised and *ok whether it worked.
bool CharPlayAccountCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    // Either pointer may be null; the branches that use them test them first, so the other steps
    // still work without these contexts.
    AccountClient::CContext* account = AccountClientContext();
    AssetEncryptionClient::CContext* keys = AssetEncryptionClientContext();
    if (name == "account-watch" && n.empty()) {
        *ok = account != nullptr;
        // A second account-watch reports success and registers nothing. Only the account context
        // is required: the board, reward and season contexts are skipped when absent.
        if (*ok && !s_printer.m_watching) {
            account->RegisterFeatureNotify(&s_printer);
            if (LbClient::CContext* boards = LbClient::LbClientContext())
                boards->AddNotify(&s_printer);
            if (RewClient::CContext* rewards = RewClient::RewClientContext()) {
                rewards->AddNotify(&s_printer);
                // Called after AddNotify, so the printer is already listening to whatever
                // connecting raises. CharPlayAccountStop makes the matching OnDisconnect call.
                rewards->OnConnect();
            }
            if (SeasonClient::CContext* seasons = SeasonClient::SeasonContext())
                seasons->AddNotify(&s_printer);
            s_printer.m_watching = true;
        }
    } else if (name == "account-content" && n.empty()) {
        *ok = AccountWriteContent();
    } else if (name == "account-eula" && n.size() == 2) {
        // The agreement of territory n[0] in language n[1].
        *ok = n[0] < AccountClient::TERRITORIES && n[1] < AccountClient::LANGUAGES;
        // Both numbers are checked against their limits before the lookup; one out of range fails
        // the step without printing.
        if (*ok) {
            TString<char16_t> text;
            AccountCliGetEulaString(n[0], n[1], &text);
            // The narrowed copy of the text is a temporary that lives until the end of this whole
            // statement, which keeps its c_str() valid while Print runs.
            Print("agreement of territory %u in language %u, version %u: \"%s\"", n[0], n[1],
                  AccountCliGetEulaVersion(n[0]), CharPlayNarrow(text.Str()).c_str());
        }
    } else if (name == "account-board-answer" && n.size() == 1) {
        CharPlayPortalLadderAnswer(n[0]);
    } else if (name == "account-board-request" && n.size() == 2) {
        // Board n[0] asked for by a panel, with (1) or without its includes.
        LbClient::CContext* boards = LbClient::LbClientContext();
        // Boards 1 and 2 resolve to the records that AccountWriteContent makes with these same
        // guids. Without a content context or a matching record, def stays null and the step
        // fails.
        const Content::CContext* content = ContentContext();
        const void* def = content ? content->FindByGuid(AccountBoardGuid(n[0])) : nullptr;
        *ok = boards && def;
        if (*ok)
            boards->RequestBoard(def, n[1]);
    } else if (name == "account-board-entry" && n.size() == 2) {
        // Member n[1]'s value on board n[0].
        LbClient::CContext* boards = LbClient::LbClientContext();
        // This asks the leaderboard context for a board it holds, not the content for a
        // definition. A board that is not held is a printed answer, not a failure: *ok stays true.
        const LbClient::CLeaderboard* board = boards ? boards->FindBoard(AccountBoardGuid(n[0])) : nullptr;
        Guid member = {};
        // A member is identified by the last byte of an otherwise zero guid, so just the low 8
        // bits of n[1] count, though the line prints the whole number.
        reinterpret_cast<uint8_t*>(&member)[15] = static_cast<uint8_t>(n[1]);
        if (board)
            Print("board %u: member %u holds %u, board value %u", n[0], n[1], board->GetEntryValue(member),
                  board->GetValue());
        else
            Print("board %u is not held", n[0]);
    } else if (name == "account-tiers" && n.size() == 1) {
        // The tiers of coordinator 1 at n[0] points.
        RewClient::CContext* rewards = RewClient::RewClientContext();
        const Content::CContext* content = ContentContext();
        const void* def = content ? content->FindByDataId(ContentSchema::CONTENT_TYPE_REWARD_COORDINATOR, 1) : nullptr;
        *ok = rewards && def;
        if (*ok) {
            const uint8_t* highest = nullptr;
            const uint8_t* lowest = nullptr;
            int count = 0;
            // The three results start empty and are filled by the call. A non-null lowest is read
            // as a tier still ahead; highest is taken because the call wants it and is not
            // printed.
            rewards->GetTierState({def, static_cast<float>(n[0])}, &highest, &lowest, &count);
            Print("at %u points: %d tiers reached, %s", n[0], count, lowest ? "more to reach" : "all reached");
        }
    } else if (name == "account-season" && n.size() == 2) {
        SeasonClient::CContext* seasons = SeasonClient::SeasonContext();
        // A missing season context and an empty slot end in the same "none" line, and neither
        // fails the step.
        const SeasonClient::CSeason* season = seasons ? seasons->GetSeason(n[0], n[1]) : nullptr;
        // IsEnding is asked before IsActive, so a season for which both hold is printed as being
        // in its final period.
        if (season)
            Print("season slot %u/%u: season %u, %s, state text %u", n[0], n[1], AccountRecordId(season->GetDef()),
                  season->IsEnding() ? "in its final period" : season->IsActive() ? "running" : "not running",
                  season->GetState().textId);
        else
            Print("season slot %u/%u: none", n[0], n[1]);
    } else if (name == "account-flag" && n.size() == 1) {
        *ok = n[0] < AccountClient::CONFIG_FLAGS;
        if (*ok)
            Print("flag %u: %s", n[0], AccountCliTestConfigFlag(n[0]) ? "on" : "off");
    } else if (name == "account-feature" && n.size() == 1) {
        // A missing account context reads the same as a feature that was never set, and the step
        // still counts as held.
        const AccountClient::AccountFeatureEntry* entry = account ? account->FindFeature(n[0]) : nullptr;
        if (entry)
            Print("feature %u holds %u, %u", n[0], entry->value, entry->value2);
        else
            Print("feature %u is not set", n[0]);
    } else if (name == "account-decipher" && n.size() == 2) {
        // Eight bytes of the content under (type, id).
        *ok = keys != nullptr;
        uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        // The outcome comes through OnDecrypted, so *ok says only that the key context exists. The
        // printer is passed with the call and needs no account-watch before it.
        if (*ok)
            keys->Decrypt(n[0], n[1], data, sizeof data, 0, &s_printer);
    } else if (name == "account-keys" && n.empty()) {
        *ok = keys != nullptr;
        if (*ok)
            Print("%u content keys held", keys->GetKeyCount());
    } else if (name == "account-stats" && n.empty()) {
        const ServerStatsClient::CContext* stats = ServerStatsClientContext();
        *ok = stats != nullptr;
        if (*ok)
            Print("server counts: %u characters, %u gadgets", stats->GetServerCharacterCount(),
                  stats->GetServerGadgetCount());
    } else {
        // *ok is still true here and means nothing, as no step ran.
        return false;
    }
    return true;
}

// Undoes account-watch and does nothing if that never succeeded or was already undone. The
// contexts are looked up again instead of being remembered, so one that has gone in the meantime
// is skipped.
void CharPlayAccountStop() {
    if (s_printer.m_watching) {
        AccountCliUnregisterFeatureNotify(&s_printer);
        if (LbClient::CContext* boards = LbClient::LbClientContext())
            boards->RemoveNotify(&s_printer);
        if (RewClient::CContext* rewards = RewClient::RewClientContext()) {
            // Comes before RemoveNotify, the reverse of the order in account-watch, so the printer
            // still hears what disconnecting raises.
            rewards->OnDisconnect();
            rewards->RemoveNotify(&s_printer);
        }
        if (SeasonClient::CContext* seasons = SeasonClient::SeasonContext())
            seasons->RemoveNotify(&s_printer);
        s_printer.m_watching = false;
    }
}

void CharPlayAccountRelease() {
    if (s_folder.empty())
        return;
    // The order matters: the archive is closed before its file is deleted, and the file goes
    // before the folder because rmdir removes only an empty one. Clearing the name at the end
    // makes a second call do nothing.
    s_archive.Close();
    unlink((s_folder + "/Account.dat").c_str());
    rmdir(s_folder.c_str());
    s_folder.clear();
}

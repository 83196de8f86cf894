// Reads a PvP statistics reply and prints what the PvP panels show of it:
//   VlPvpStat reply.xml [--reason AFK] [--out written.xml]
// seasons with their ladders, the dishonor state, the time-out one more
// penalty of the reason would give, then the reply written back as XML.

#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Appends to what text already holds, so the caller passes an empty string. The file is opened in
// binary mode so that line ends reach the parser unchanged; false means it could not be opened.
bool ReadFile(const char* path, std::string* text) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    char buffer[4096];
    size_t n;
    // The count of the last read is short, so only n bytes are appended. A file of 10000 bytes
    // comes in as 4096, 4096 and 1808, and the read of 0 ends the loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text->append(buffer, n);
    std::fclose(file);
    return true;
}

// Ends without a line break, so that several durations can be joined into one printed line.
void PrintDuration(const char* label, uint64_t ms) {
    char text[PVP_DURATION64_CHARS];
    PvpDurationFormat64(text, sizeof text, ms);
    std::printf("%s%s", label, text);
}

void PrintLadder(const PvpStatLadder& ladder, const char* indent) {
    std::printf("%sladder %s: points %d, elo %u, wins %u, losses %u, streak +%u/-%u\n", indent,
                PvpLadderTypeToStr(ladder.Type), ladder.Points, ladder.Elo, ladder.Aggregate.WinCount(),
                ladder.Aggregate.LossCount(), ladder.ConsecutiveWins, ladder.ConsecutiveLosses);
}

// Exit code 2 sets a wrong command line apart from code 1, which main returns when a file cannot
// be opened or the reply cannot be read.
int Usage() {
    std::fprintf(stderr, "usage: VlPvpStat reply.xml [--reason AFK] [--out written.xml]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    const char* reasonText = nullptr;
    const char* outPath = nullptr;
    // The i + 1 < argc tests keep ++i inside argv. One plain argument is taken as the reply's
    // path; a second one leads to the usage text.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reason") && i + 1 < argc)
            reasonText = argv[++i];
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outPath = argv[++i];
        else if (!path)
            path = argv[i];
        else
            return Usage();
    }
    if (!path)
        return Usage();
    StsInetErrorStartup();
    PvpStartup();

    std::string text;
    if (!ReadFile(path, &text)) {
        std::perror(path);
        return 1;
    }
    // Parse is given no length, so it depends on the closing zero that std::string::data()
    // supplies. Both text and parser stay in scope for as long as root is read.
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    if (!root) {
        std::fprintf(stderr, "%s: not XML: %s\n", path, parser.ErrorText());
        return 1;
    }
    PvpStatAggregate aggregate;
    PvpStatDishonor dishonor;
    PvpStatDishonorConfig config;
    PvpStatSeasons seasons;
    PvpStatVaraList games;
    PvpStatDishonorHistoryList history;
    // All six readers take the same root, and the chain stops at the first that fails. The history
    // is never printed, yet it must still be readable for the tool to go on.
    if (!aggregate.Read(root) || !dishonor.Read(root) || !config.Read(root) || !seasons.Read(root) ||
        !PvpStatVaraReadList(&games, root) || !PvpStatDishonorHistoryReadList(&history, root)) {
        // The last error may be null or carry no text, hence the two tests before the fallback
        // wording.
        const StsError* error = StsErrorGetLast();
        std::fprintf(stderr, "%s: %s\n", path, error && error->text ? error->text : "unreadable reply");
        return 1;
    }

    std::printf("games %u: %u won, %u lost; %u recent games listed\n", aggregate.VaraCount(), aggregate.WinCount(),
                aggregate.LossCount(), games.Count());
    for (auto& entry : seasons.seasons) {
        const PvpStatSeason& season = entry.value;
        char id[40];
        GuidToStr(season.SeasonId, id, sizeof id);
        std::printf("season %s: %u games, %u won\n", id, season.Aggregate.VaraCount(), season.Aggregate.WinCount());
        for (const PvpStatLadder& ladder : season.Ladders)
            PrintLadder(ladder, "  ");
        for (const PvpStatProfession& profession : season.Professions) {
            std::printf("  profession %s: %u games\n", PvpProfessionToStr(profession.Type),
                        profession.Aggregate.VaraCount());
            for (const PvpStatLadder& ladder : profession.Ladders)
                PrintLadder(ladder, "    ");
        }
    }
    std::printf("dishonor: %u stacks", dishonor.Stacks);
    PrintDuration(", dishonor ", dishonor.DishonorDuration);
    PrintDuration(", time-out ", dishonor.TimeoutDuration);
    std::printf("; %u penalties configured%s\n", config.Penalties.Count(), config.Enabled ? "" : " (disabled)");

    // A reason named on the command line wins, then the first configured penalty. With neither,
    // reason is 0 and the preview below is skipped.
    uint32_t reason = reasonText ? PvpDishonorReasonFromStr(reasonText, 0)
                                 : (config.Penalties.Count() ? config.Penalties[0].Reason : 0);
    if (reason) {
        // The penalty is added to a copy, so the dishonor element written further down still holds
        // the state that was read.
        PvpStatDishonor preview = dishonor;
        PvpStatDishonorHistory entry;
        preview.Add(&entry, config, Guid{}, reason, 0);
        std::printf("one more %s: %u stacks", PvpDishonorReasonToStr(reason), preview.Stacks);
        // The panel shows the total on 32 bits.
        PrintDuration(", time-out ", uint32_t(preview.TimeoutDuration));
        std::printf("\n");
    }

    // The builder fills bytes, which therefore has to outlive it. Games and history are not
    // written back.
    TArray<uint8_t> bytes;
    CXBuilderArray out(&bytes);
    out.BeginElement("Reply");
    aggregate.Write(&out);
    dishonor.Write(&out);
    config.Write(&out);
    seasons.Write(&out);
    out.EndElement();
    // Without an output path the XML follows the report on stdout, so perror below is reached only
    // when outPath is set.
    FILE* file = outPath ? std::fopen(outPath, "wb") : stdout;
    if (!file) {
        std::perror(outPath);
        return 1;
    }
    std::fwrite(bytes.Data(), 1, bytes.Count(), file);
    // Only a file opened here is closed; stdout is left to the C runtime.
    if (file != stdout)
        std::fclose(file);
    StartupRunExitList();
    return 0;
}

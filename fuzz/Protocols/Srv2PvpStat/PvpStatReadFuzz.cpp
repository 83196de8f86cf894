// Arbitrary text as a statistics reply: every record reader takes what parses
// as XML; what reads is written back and read again, and goes through its
// message form and back.

#include "Core/Platform/Common/MemCategory.h"
#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"
#include "Services/Pvp/PvpUtil.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/TempHeap/TempHeap.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Seeds: a reply with every record kind.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Shared by the season and the game record, which both need an id in this text form.
        const std::string g = "01234567-89AB-CDEF-0123-456789ABCDEF";
        seeds.Add(FuzzText(
            "<Reply><Aggregate><Wins>5</Wins></Aggregate><Dishonor><Stacks>2</Stacks><TimeoutDuration>1m"
            "</TimeoutDuration></Dishonor><DishonorConfig><Enabled/><StackDuration>20m</StackDuration>"
            "<TimeoutExponent>1.5</TimeoutExponent><Penalty><Reason>AFK</Reason><Stacks>1</Stacks></Penalty>"
            "</DishonorConfig><Season><SeasonId>" + g + "</SeasonId><Ladder><Type>Competitive</Type></Ladder>"
            "<Profession><Type>Thief</Type><Rating><Type>Ranked</Type><Value>3</Value></Rating></Profession>"
            "</Season><Vara><VaraId>" + g + "</VaraId><Scores><Red>1</Red></Scores></Vara><DishonorHistory>"
            "<Reason>AFK</Reason></DishonorHistory></Reply>"));
    });
    // Not reached in a seed run, since FuzzSeedsIfAsked ends the process once the seeds are
    // written.
    StsInetErrorStartup();
    PvpStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parser takes a writable pointer and no length; the string copy supplies both a mutable
    // buffer and a closing zero, which the raw input lacks.
    std::string text(reinterpret_cast<const char*>(data), size);
    XParser parser;
    const IXmlNode* root = parser.Parse(text.data());
    if (!root)
        return 0;
    PvpStatAggregate aggregate;
    PvpStatDishonor dishonor;
    PvpStatDishonorConfig config;
    PvpStatSeasons seasons;
    PvpStatVaraList games;
    PvpStatDishonorHistoryList history;
    PvpStatLadderList ladders;
    PvpStatRatingList ratings;
    PvpStatProfessionList professions;
    aggregate.Read(root);
    dishonor.Read(root);
    // The aggregate and dishonor results are ignored and both records are written regardless, but
    // config and seasons are written only if their read succeeded, so these two results are kept.
    const bool configRead = config.Read(root);
    const bool seasonsRead = seasons.Read(root);
    // Every list reader starts from the same root, so one reply can feed them all. History,
    // ladders and ratings are only read; games and professions later go through their message
    // form.
    PvpStatVaraReadList(&games, root);
    PvpStatDishonorHistoryReadList(&history, root);
    PvpStatLadderReadList(&ladders, root);
    PvpStatRatingReadList(&ratings, root);
    PvpStatProfessionReadList(&professions, root);

    if (configRead) {
        PvpStatDishonorHistory entry;
        // Penalties are applied to a copy, so the dishonor record written below is still the one
        // that was read. The fixed time argument keeps a run repeatable.
        PvpStatDishonor copy = dishonor;
        for (const PvpStatDishonorPenalty& penalty : config.Penalties)
            copy.Add(&entry, config, Guid{}, penalty.Reason, 130706293530000000ull);
    }
    TArray<uint8_t> bytes;
    CXBuilderArray out(&bytes);
    out.BeginElement("Reply");
    aggregate.Write(&out);
    dishonor.Write(&out);
    if (configRead)
        config.Write(&out);
    if (seasonsRead)
        seasons.Write(&out);
    out.EndElement();
    // Parse gets no length, so the built text needs its own terminator before it is read again.
    bytes.Add(0);
    XParser again;
    const IXmlNode* written = again.Parse(reinterpret_cast<char*>(bytes.Data()));
    // Whatever the writers produce must parse, even when the records came from odd input.
    if (!written)
        std::abort();
    PvpStatSeasons reread;
    // Seasons that were accepted once must be accepted again after writing. Only acceptance is
    // tested; the values are not compared.
    if (seasonsRead && !reread.Read(written))
        std::abort();

    // Declared ahead of the messages that are filled with its help, so it is destroyed after them.
    CTempHeap heap(1, MemCategoryGetServices());
    PvpStatListMsg<PvpStatSeasonMsg> seasonsMsg;
    // Runs even when the seasons read failed, so FromMsg must also accept a message made from
    // whatever that read left behind.
    seasons.ToMsg(&seasonsMsg, &heap);
    PvpStatListMsg<PvpStatVaraMsg> gamesMsg;
    PvpStatVaraListToMsg(games, &gamesMsg, &heap);
    PvpStatListMsg<PvpStatProfessionMsg> professionsMsg;
    PvpStatProfessionListToMsg(professions, &professionsMsg, &heap);
    PvpStatSeasons fromMsg;
    if (!fromMsg.FromMsg(seasonsMsg))
        std::abort();
    PvpStatVaraList gamesBack;
    PvpStatVaraListFromMsg(&gamesBack, gamesMsg);
    PvpStatProfessionList professionsBack;
    if (!PvpStatProfessionListFromMsg(&professionsBack, professionsMsg))
        std::abort();
    return 0;
}

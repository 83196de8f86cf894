// Arbitrary property paths of a dialogue scene's tracks (wide text) through
// the role-id reader, the path classes and the variant pick, and arbitrary
// staging inputs: a path that is not read leaves the role id at -1, every
// path has a class from 0 to 4, a pick answers one of the record's
// animations or none, and the staging numbers of any race and sex are
// finite.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzWide(u"/Roles[3]/LivePose"));
        seeds.Add(FuzzWide(u"/Proxies[0x2]/Roles[1]/LiveEye"));
        seeds.Add(FuzzWide(u"/roles[-7]/HeadLipSync"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> path(size / 2 + 1, 0);
    std::memcpy(path.data(), data, size / 2 * 2);
    int32_t roleId = 12345;
    if (!CinematicClient::LcParseRoleId(path.data(), &roleId) && roleId != -1)
        std::abort();
    if (CinematicClient::LcClassifyPropertyPath(path.data()) > 4)
        std::abort();
    if (size >= 3) {
        float values[6];
        CinematicClient::LcStagingValues(data[0] & 1, data[1], data[2], 1.0f, values);
        for (float value : values)
            if (!std::isfinite(value))
                std::abort();
        char16_t name[3];
        if (CinematicClient::GetAnimNameFromRaceAndSex(data[1], data[2], name) != (data[1] < 5 && data[2] < 2))
            std::abort();
        if (!CinematicClient::LcSideToken(data[0] & 1, data[1] % 13, data[2] & 1))
            std::abort();
        // A variant of the input's masks for the actor the path names: the
        // answer is one of the record's animations, or none.
        CinematicClient::LcAnimationVariant variants[2] = {{data[1], data[2], 0xA1}, {data[2], data[1], 0xA2}};
        const CinematicClient::LcAnimation record = {u"Fuzz", 0xA0, variants, data[0] % 3u};
        CinematicClient::LcActorState left, right;
        left.index = data[1] % 4, left.race = data[2] % 7, left.sex = data[1] % 4;
        right.index = data[2] % 4, right.race = data[1] % 7, right.sex = data[2] % 4;
        const uint64_t picked = CinematicClient::LcPickVariant(record, path.data(), left, right);
        if (picked != 0 && picked != 0xA0 && picked != 0xA1 && picked != 0xA2)
            std::abort();
    }
    return 0;
}

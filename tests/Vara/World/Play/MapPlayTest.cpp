// vl2-charplay's map script against the loopback game peer: the map's
// effects, a label, dynamic props and map layers sent before the map loads
// and again on it; the messages as received, every call on the map (props
// entering, layer props hidden, shown, faded and animated, their layer
// colliders) and the data checks of a layer the content lacks, against the
// golden transcript.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class MapPlayTool : public TestDataHome {};

TEST_F(MapPlayTool, TheMapsEffectsLabelsPropsAndLayersWaitForTheMapAndApplyAsTheGoldenTranscript) {
    PlayRunAgainstGolden("map.txt", "map.txt", {"  map: ", "  log: "});
}

}  // namespace

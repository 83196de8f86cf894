#pragma once
// vl2-ui-dump --world-map: the world map over a continent of its own (two
// floors, three maps, a point of interest and markers), opened and driven
// as a player drives it: mid-opening, open at level 0, a floor up with
// Shift and the wheel, a drag, a stroke, the marker filter with a category
// hidden, the zoom bar, an Alt-click's marker popup and the waypoint
// chosen; then the map-completion meters and the redirect dialog counting
// down. The requests and lines the map sends are printed where they go.

void UiDumpWorldMapRun();

#pragma once
// vl2-ui-dump --world-map: the world map over a continent of its own (two
// floors, three maps, a point of interest and markers), opened and driven
// as a player drives it: mid-opening, open at level 0, a floor up with
// Shift and the wheel, a drag, a stroke, the marker filter with a category
// hidden, the zoom bar, an Alt-click's marker popup and the waypoint
// chosen; then the map-completion meters and the redirect dialog counting
// down. The requests and lines the map sends are printed where they go.

void UiDumpWorldMapRun();

// The rest of --world-map, over the content set's own records: a point of
// interest's tooltip whose distance follows the hero, the coast's name
// with its completion and its reward track's rewards left, the map info
// anchor and its frame, the frame on the battlefield (a WvW map) with its
// participation and track bars, and the window buttons clicked one by one.
void UiDumpWorldMapPanelsRun();

// vl2-ui-dump --world-map-render: the map's floor drawn from its zoom
// planes over the generated continent's three maps on two floors (every
// page one colour), two of the maps revealed: open at level 0, far out at
// level 2, panned, a floor step half way through its fade and after it, a
// Shift-click's ping and a Shift-drag's stroke; after each step the
// renderer's state (floor, fade, active plane, chunks drawn, maps
// revealed), the frame tree and the draw list.
void UiDumpWorldMapRenderRun();

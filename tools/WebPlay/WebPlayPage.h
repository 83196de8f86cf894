#pragma once
// vl2-webplay's page play: a view of the page kit on a generated page; the
// transcript goes to standard output, the drawn view to the PNG. 0 when the
// page played to its end.
int WebPlayPage(const char* pngPath);

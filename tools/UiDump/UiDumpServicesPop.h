#pragma once
// The services page's pop animation: a reward icon popping in with the
// frame animation helper, shown at three times.

void UiDumpServicesPopSection();

#pragma once
// Keeps the last ten lines logged at report severity in a static ring, so that
// a memory dump of the process shows what was reported last. The client's
// start-up installs it as the log's report callback and its shutdown removes it.

void RecentReportInstall();

// The ring writer: copies the line (cut to 4095 characters) into the next slot.
void RecentReportWrite(int severity, const char16_t* text);
// Restores the log's default report callback when the ring writer is installed;
// another installed callback stays.
void RecentReportRemove();

// The ring, for tests and dump readers: line i (0 to 9) and the next index written.
const char16_t* RecentReportGetLine(unsigned index);
unsigned RecentReportGetNext();

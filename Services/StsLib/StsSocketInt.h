#pragma once
// What the socket and the manager share inside the STS library: the socket
// counters.

void StsSocketCountQueueFull(bool full);
void StsSocketCountIdleDisconnect();

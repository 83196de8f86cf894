#pragma once
// Inside the diagnostic utility: the network steps of the tests.

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"
#include "Engine/DiagLib/Diag.h"

// Looks the host up; waits at most DIAG_WAIT_MS (or until a cancel), then
// cancels the look-up and waits for its end. False when no address came.
bool DiagLookup(const char* host, uint16_t port, TArray<NetAddress>* addresses, DiagCancel* cancel);
// The external address: the body of the echo service's page.
void DiagExternalAddress(const DiagConfig& config, CDiagOutput* output, DiagCancel* cancel);
// Connects to every address of the host on every port and reports each.
void DiagConnectTest(const char* host, const uint16_t* ports, unsigned portCount, CDiagOutput* output,
                     DiagCancel* cancel);

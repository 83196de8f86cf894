#pragma once
// The two halves of the product log, started and ended together.

void LogFileModuleInit();
void LogFileModuleShutdown();
void LogQueueModuleInit();
void LogQueueModuleShutdown();

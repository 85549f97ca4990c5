/*
 * Holds one process-wide exit code, zero until someone sets it.
 */
#include "CommandLine.h"

namespace {

int exitCode = 0;

} // namespace

void SetExitCode(int code) { exitCode = code; }

int GetExitCode() { return exitCode; }

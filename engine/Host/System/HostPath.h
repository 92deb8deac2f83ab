// Path helpers shared by the system calls of this folder; engine code uses HostFile.h.
#pragma once

#include <string>

#include "engine/Host/System/HostFile.h"

// The path as the system takes it: every '\' becomes '/'. Null gives "".
std::string HostPath_ToSystem(const char* path);
// The kind of a file from its stat mode bits.
HostFileKind HostPath_KindOf(unsigned mode);

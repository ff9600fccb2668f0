#pragma once

#include "ModelHost.h"

#include <string>

// What a user would hear wrong in a host's record, "" when nothing: a note due that never came or came off
// its time, one that came twice or was never due (from beyond a loop end), a note struck while the same
// note sounds, a note-off of a note not sounding, a note still sounding after the timeline broke off or
// after the transport stopped.
std::string judgeHeard(const HostRecord& record);

#pragma once

// The trace lines moved down to system so that the services below app print them too.
#include "system/DebugLine.h"

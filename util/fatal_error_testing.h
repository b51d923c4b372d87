// The fatal report's hook, once kept here for tests and tools, is a public call
// of util/fatal_error.h now; this header only forwards to it.
#pragma once

#include "util/fatal_error.h"

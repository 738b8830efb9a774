// The basic types now live in the base layer; this header keeps the old
// include path working.
#pragma once

#include "platform/base/Types.h"

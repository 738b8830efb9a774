// The picture of icon IDR_MAINFRAME.
#pragma once

#include "platform/res/Resources.h"

const platform::res::Icon& AppIcon();

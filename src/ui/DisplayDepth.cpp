/*
 * Defines the shared depth, starting at no paint seen yet.
 */
#include "ui/DisplayDepth.h"

int g_lastDisplayDepth = -1;

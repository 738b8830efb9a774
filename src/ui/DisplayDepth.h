#pragma once

// The last display depth the main dialog's painting saw; -1 until its first
// paint. Touched only on the user-interface thread.
extern int g_lastDisplayDepth;

// The program's resources: the main dialog, the About box, the sphere dialog,
// the About item's text and the program's icon.
#pragma once

#include "platform/res/Resources.h"
#include "res/ResourceIds.h"

// The table, built once.
const platform::res::ResourceTable& AppResources();
// Registers the table with the platform (SetResources), so that the loaders
// and the dialog manager find it. Call once at start-up.
void RegisterAppResources();

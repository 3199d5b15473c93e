// Resource identifiers shared by vexmoor.rc and the program. Plain macros: windres reads this too.
#pragma once

// The first icon group is the one Explorer shows for the exe, and the window uses it too.
#define VEXMOOR_ICON 1

#include "frontend/level_selection.h"

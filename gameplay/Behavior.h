#pragma once
// The behaviour base is framework and lives in the core; the game's
// behaviours keep including it from here.
#include "core/Behavior.h"

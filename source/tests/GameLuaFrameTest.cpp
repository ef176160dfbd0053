// The frame step.
#include "support/GameLuaFixture.h"

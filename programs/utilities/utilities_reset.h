// Tests: the utilities' program-wide options back at their defaults.
#pragma once

void utilities_reset();

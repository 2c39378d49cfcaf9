// Timed key wait of the text console.
#pragma once
#include <cstdint>

// Returns 1 once the seconds have passed or a key was pressed; a key that
// ends the wait is taken from the keyboard. 0 seconds or less return at once.
int16_t console_wait_seconds(int16_t seconds);

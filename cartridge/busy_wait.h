#pragma once

// Spins for at least `ms` milliseconds (no sleep, no event processing); returns the elapsed ms.
int busy_wait_ms(int ms);

#pragma once

// Waits at least `ms` milliseconds, asleep (no event processing); returns the elapsed ms.
int busy_wait_ms(int ms);

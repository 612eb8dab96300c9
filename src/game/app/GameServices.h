#pragma once
/// The game's services table (`Services`): the entry points of the higher
/// areas that lower ones call, in one place, so that start-up, the tests and
/// the benchmarks install the same functions.

#include "object/contracts/Services.h"

/// The table start-up installs: the SWF asset import, the bitmap substitution
/// of SWF art, the write-back of saved templates to the development data and
/// the fonts' re-rasterising on a new pixel scale.
Services gameServices();

/// The table the test and benchmark mains install: `gameServices` with the
/// services that act on the whole run doing nothing — no SWF art is imported,
/// none is replaced by a bitmap, no font is rasterised again — so a test sees
/// only what it sets up. A test that needs one installs it for its scope.
Services gameServicesForTests();

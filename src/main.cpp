/*
 * Hands the whole run to `gameMain`, whose result becomes the exit status.
 */
#include "app/Startup.h"

int main() { return gameMain(); }

#include "engine/Startup.h"

int main() { return gameMain(); }

#pragma once

// Loads all 256 display palette entries from the colour words at the
// palette location, two bytes each, high byte first. A palette location
// below 1 is raised to 1 first, and stays raised.
void load_palette();

// Turns every dot by the loaded factors, shades it by depth and projects it into one page.
#pragma once

#include <stdint.h>

const int16_t CentreColumn = 160;
const int16_t CentreRow = 100;

void ProjectPage(int16_t last, int16_t page);

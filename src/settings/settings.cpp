/*
 * Defines the one shared settings record and its starting values.
 */
#include "settings/settings.h"

SettingsRecord Settings = {PIXEL_32, TRAIL_NONE, 2, {255, 255, 255}, {255, 255, 0}};

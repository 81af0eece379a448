/*
 * Defines the one inspector object that the header declares extern.
 */
#include "zorvanik/inspector_state.h"

InspectorState inspector;

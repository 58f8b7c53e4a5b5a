/*
 * Loads the compiled resource bundle named korvelia into Qt's resource system through
 * Q_INIT_RESOURCE.
 */
#include "resources/initresources.h"

#include <QtGlobal>

int initResources()
{
    Q_INIT_RESOURCE(korvelia);
    return 1;
}

/*
 * Caps the rasteriser's threads through an environment variable and later lifts the cap, with a
 * flag shared by both calls so that only a value set here is removed.
 */
#include "engine/raster_threads.h"

#include <QByteArray>
#include <QtGlobal>

namespace engine {

namespace {
constexpr const char* Variable = "LP_NUM_THREADS";
bool limitSet = false;
} // namespace

bool LimitSoftwareRasterThreads(int cores, int maxThreads)
{
    if (qEnvironmentVariableIsSet(Variable) || maxThreads < 1 || cores <= maxThreads)
        return false;
    qputenv(Variable, QByteArray::number(maxThreads));
    limitSet = true;
    return true;
}

void ReleaseSoftwareRasterLimit()
{
    if (!limitSet)
        return;
    qunsetenv(Variable);
    limitSet = false;
}

} // namespace engine

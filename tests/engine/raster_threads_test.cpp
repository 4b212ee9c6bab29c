// The software rasteriser's thread count: asked for only where the user chose none and the
// machine has more cores, and taken out of the environment again for the programs started later.
#include "engine/raster_threads.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr const char* Variable = "LP_NUM_THREADS";

std::optional<QByteArray> current()
{
    if (!qEnvironmentVariableIsSet(Variable))
        return std::nullopt;
    return qgetenv(Variable);
}

void setTo(const std::optional<QByteArray>& value)
{
    if (value)
        qputenv(Variable, *value);
    else
        qunsetenv(Variable);
}

} // namespace

TEST(SoftwareRasterThreads, AskedForOnlyWhereTheUserChoseNoneAndTakenBackForLaterPrograms)
{
    const std::optional<QByteArray> before = current();
    struct Case {
        const char* what;
        std::optional<QByteArray> user;
        int cores;
        bool limited;
        std::optional<QByteArray> whileDrawing;
    };
    const Case cases[] = {
        { "many cores, nothing chosen", std::nullopt, 15, true, QByteArray("4") },
        { "as many cores as the limit", std::nullopt, 4, false, std::nullopt },
        { "two cores", std::nullopt, 2, false, std::nullopt },
        { "the user's own number, more", QByteArray("12"), 15, false, QByteArray("12") },
        { "the user's own number, none", QByteArray("0"), 15, false, QByteArray("0") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTo(c.user);
        EXPECT_EQ(engine::LimitSoftwareRasterThreads(c.cores), c.limited);
        EXPECT_EQ(current(), c.whileDrawing);
        engine::ReleaseSoftwareRasterLimit();
        // What the user had, for the programs started from the shell.
        EXPECT_EQ(current(), c.user);
        // A second release takes nothing the user set since.
        qputenv(Variable, "3");
        engine::ReleaseSoftwareRasterLimit();
        EXPECT_EQ(current(), QByteArray("3"));
    }
    setTo(before);
}

// Termination requests reach the event loop, never a handler in signal context: each of the three
// signals ends up as one call with its number, also when it came before the loop was ready, and
// a later request (a session manager's SIGHUP after its SIGTERM) does not end the session twice.
#include "platform/termination_requests.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using platform::TerminationRequests;

namespace {

// The handler a signal has now.
void (*dispositionOf(int signal))(int)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

TEST(TerminationRequests, EachSignalReachesTheLoopOnceWithItsNumber)
{
    const int requestSignals[] = { SIGTERM, SIGINT, SIGHUP };
    for (int first : requestSignals) {
        SCOPED_TRACE(first);
        std::vector<int> seen;
        {
            TerminationRequests requests;
            ::raise(first); // before the loop takes requests: it waits
            QCoreApplication::processEvents();
            requests.deliverTo([&](int number) { seen.push_back(number); });
            EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 2000));
            for (int later : requestSignals)
                ::raise(later);
            // Nothing to wait for: the test is that the handler does not run again.
            QTest::qWait(50);
            EXPECT_EQ(seen, std::vector<int> { first }) << "a later request ran the handler again";
        }
        EXPECT_EQ(dispositionOf(first), SIG_DFL) << "the default handling is not back";
    }
}

TEST(TerminationRequests, ASignalIgnoredAtStartStaysIgnored)
{
    std::signal(SIGHUP, SIG_IGN); // as nohup starts a program
    {
        TerminationRequests requests;
        EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);
        EXPECT_NE(dispositionOf(SIGTERM), SIG_DFL);
        bool called = false;
        requests.deliverTo([&](int) { called = true; });
        ::raise(SIGHUP);
        // Nothing to wait for: the test is that the handler does not run.
        QTest::qWait(50);
        EXPECT_FALSE(called);
    }
    EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace

// Helpers of the X11 platform tests: start the project's test client or an x11-apps program, and
// wait for what the window manager does a moment later (every X11 action is asynchronous).
#pragma once

#include "platform/x11_window_system.h"
#include "printers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace platform::testing {

// Polls condition until it holds or timeoutMs passes; true when it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Client processes started by a test, ended when the test ends.
class Clients {
public:
    ~Clients()
    {
        for (auto& process : m_processes) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    // Starts the test client with options; returns the ids of its windows once they are mapped.
    std::vector<WindowId> start(const QStringList& options, QProcess** started = nullptr)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(HV_TEST_CLIENT), options);
        std::vector<WindowId> ids;
        if (!process->waitForStarted(3000))
            return ids;
        const int expected = options.contains(QStringLiteral("--count"))
            ? options.at(options.indexOf(QStringLiteral("--count")) + 1).toInt() : 1;
        while (int(ids.size()) < expected && (process->canReadLine() || process->waitForReadyRead(3000)))
            while (process->canReadLine())
                ids.push_back(process->readLine().trimmed().toUInt(nullptr, 16));
        if (started)
            *started = process.get();
        m_processes.push_back(std::move(process));
        return ids;
    }

    // Starts another program (xlogo, xeyes); the caller finds its window.
    QProcess* startProgram(const QString& program, const QStringList& arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->start(program, arguments);
        process->waitForStarted(3000);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

inline std::optional<WindowRecord> findRecord(WindowSystem& system, WindowId window)
{
    for (const WindowRecord& record : system.topLevelWindows())
        if (record.handle == window)
            return record;
    return std::nullopt;
}

// Waits until the window is listed (the window manager has managed it) and returns its record.
inline std::optional<WindowRecord> waitForWindow(WindowSystem& system, WindowId window)
{
    std::optional<WindowRecord> record;
    waitUntil([&] { return (record = findRecord(system, window)).has_value(); });
    return record;
}

} // namespace platform::testing

#pragma once
// Connects the full-screen viewer's display-mode requests to the platform's display modes.
#include "engine/fullscreenviewer.h"
#include "platform/display_modes.h"

#include <QString>
#include <stdexcept>

class DisplayModeHook : public engine::TGLDisplayModeHook {
public:
    explicit DisplayModeHook(platform::DisplayModes* modes) : m_modes(modes) {}

    // Switches the display; false (with LastError set) when there is no such mode.
    bool setDisplayMode(int width, int height, int depth) override
    {
        m_lastError.clear();
        if (!m_modes) {
            m_lastError = QStringLiteral("no display modes on this system");
            return false;
        }
        if (m_modes->currentSize() == QSize(width, height))
            return false; // nothing to change
        try {
            m_modes->setMode(QSize(width, height), depth);
            return true;
        } catch (const std::exception& error) {
            m_lastError = QString::fromLocal8Bit(error.what());
            return false;
        }
    }
    void restoreDisplayMode() override
    {
        if (m_modes)
            m_modes->restoreOriginal();
    }
    // Why the last switch failed; empty when it did not.
    const QString& LastError() const { return m_lastError; }

private:
    platform::DisplayModes* m_modes;
    QString m_lastError;
};

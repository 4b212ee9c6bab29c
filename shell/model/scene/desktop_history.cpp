/*
 * Adds steps to the undo list and empties it; both calls do nothing while a step is being applied,
 * so undoing leaves the list intact.
 */
#include "shell/model/scene/desktop_history.h"

void DesktopHistory::Record(DesktopStep step)
{
    if (m_applying || step.Empty())
        return;
    m_steps.resize(size_t(m_done));
    m_steps.push_back(std::move(step));
    if (m_steps.size() > size_t(Depth))
        m_steps.erase(m_steps.begin(), m_steps.begin() + (m_steps.size() - size_t(Depth)));
    m_done = int(m_steps.size());
}

void DesktopHistory::Clear()
{
    if (m_applying)
        return;
    m_steps.clear();
    m_done = 0;
}

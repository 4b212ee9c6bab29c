/*
 * Owns the two object trees, advances them, and carries change reports to the viewers. An object's
 * change is noted in a journal by objectChanged before NotifyChange emits the signal, and readers
 * fetch what came after their mark with ChangedSince. Structure changes are counted apart, because
 * they end the validity of the noted pointers.
 */
#include "engine/scene.h"

#include "engine/camera.h"

namespace engine {

TGLScene::TGLScene(QObject* parent) : QObject(parent)
{
    m_root = new TGLSceneRootObject(nullptr);
    m_root->setSceneRecursive(this);
    m_root->SetName(QStringLiteral("SceneRoot"));
    m_cameras = new TGLSceneRootObject(nullptr);
    m_cameras->setSceneRecursive(this);
    m_cameras->SetName(QStringLiteral("Cameras"));
}

TGLScene::~TGLScene()
{
    m_destroying = true;
    // Detached first, the objects no longer call back into the scene while the deletes below free
    // them.
    m_root->setSceneRecursive(nullptr);
    m_cameras->setSceneRecursive(nullptr);
    delete m_root;
    delete m_cameras;
}

TGLBaseSceneObject* TGLScene::FindSceneObject(const QString& name) const
{
    if (TGLBaseSceneObject* found = m_root->FindChild(name))
        return found;
    return m_cameras->FindChild(name);
}

void TGLScene::Progress(double deltaTime)
{
    m_root->DoProgress(deltaTime);
    m_cameras->DoProgress(deltaTime);
}

void TGLScene::NotifyChange()
{
    if (!m_destroying)
        emit changed();
}

void TGLScene::NotifyChangeEverywhere()
{
    ++m_changesEverywhere;
    NotifyChange();
}

bool TGLScene::ChangedSince(uint64_t mark, std::vector<TGLBaseSceneObject*>& out) const
{
    if (mark < m_journalBase || mark > m_journalBase + m_journal.size())
        return false;
    out.insert(out.end(), m_journal.begin() + long(mark - m_journalBase), m_journal.end());
    return true;
}

void TGLScene::objectChanged(TGLBaseSceneObject* object)
{
    // Kept short: past this, whoever reads the notes looks at everything anyway.
    constexpr size_t MaxNotes = 4096;
    // A repeat is dropped only if its last note came after the latest mark: with 3 notes and the
    // mark at 3, the same object is noted a 4th time.
    if (m_journal.size() > m_marked && m_journal.back() == object)
        return;
    if (m_journal.size() >= MaxNotes) {
        // Positions keep counting across the clearing: once 4096 notes are dropped, a mark of 100
        // is refused while one of 4096 still holds.
        m_journalBase += m_journal.size();
        m_journal.clear();
        m_marked = 0;
    }
    m_journal.push_back(object);
}

void TGLScene::objectDestroyed(TGLBaseSceneObject* object)
{
    ++m_structureChanges;
    if (m_destroying)
        return;
    for (TGLCamera* camera : m_cameraList)
        if (camera->TargetObject() == object)
            camera->SetTargetObject(nullptr);
    emit objectFreed(object);
}

} // namespace engine

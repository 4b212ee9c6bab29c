/*
 * Loads model files into meshes that objects share, and tests rays against them. LoadFromFile
 * looks in the cache first, then has the reader module fill plain arrays, checks these, builds the
 * mesh and stores it for the next object. The module is found once by modelModule, which
 * ModelFileFilter also asks for the file patterns. A load that fails sets only m_error; the object
 * keeps its earlier mesh and file name.
 */
#include "engine/freeform.h"

#include "engine/model_import.h"
#include "engine/raycast.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <algorithm>
#include <map>
#include <mutex>

namespace engine {

namespace {

// Loaded models by file name and modification time, shared while any object uses them.
std::mutex g_cacheMutex;
// The weak pointers keep no mesh alive: once the last object lets go, the next load reads the file
// again. Access needs g_cacheMutex.
std::map<std::pair<QString, qint64>, std::weak_ptr<const TGLMesh>> g_modelCache;

// The model reader module, loaded at the first need and kept to the end of the run. It is looked
// for in the application's library paths, the program folder among them.
struct ModelModule {
    // After modelModule either both entry points are set or both are null.
    TGLModelReadEntry read = nullptr;
    TGLModelPatternsEntry patterns = nullptr;
    QString error; // why there is none
};

// The static is initialised once, even with several threads asking. A failure is kept as well, so
// a module put in place later is not found in the same run.
const ModelModule& modelModule()
{
    static const ModelModule module = [] {
        ModelModule m;
        QStringList tried;
        for (const QString& folder : QCoreApplication::libraryPaths()) {
            const QString file = QDir(folder).filePath(QLatin1String(ModelModuleName));
            if (!QFileInfo::exists(file))
                continue;
            QLibrary library(file);
            // The hint has to be set before resolve, which loads the library. The function
            // pointers kept in the static need the module to stay in memory.
            library.setLoadHints(QLibrary::PreventUnloadHint);
            m.read = reinterpret_cast<TGLModelReadEntry>(library.resolve(ModelReadEntryName));
            m.patterns = reinterpret_cast<TGLModelPatternsEntry>(library.resolve(ModelPatternsEntryName));
            if (m.read && m.patterns)
                return m;
            // A file that lacks either entry point is noted for the message, and the next folder
            // gets its turn.
            tried << QStringLiteral("%1 (%2)").arg(file, library.errorString());
        }
        // The last file tried may have supplied one of the two. Callers test only the pointer they
        // use, so neither may remain.
        m.read = nullptr;
        m.patterns = nullptr;
        m.error = tried.isEmpty()
                      ? QStringLiteral("the model reader %1 is in none of the folders %2")
                            .arg(QLatin1String(ModelModuleName),
                                 QCoreApplication::libraryPaths().join(QLatin1String(", ")))
                      : QStringLiteral("the model reader cannot be loaded: %1").arg(tried.join(QLatin1String("; ")));
        return m;
    }();
    return module;
}

} // namespace

bool TGLFreeForm::LoadFromFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: no such file").arg(fileName);
        return false;
    }
    // Saving the file again changes its time and with it the key, so the next load reads the new
    // content while objects holding the old mesh keep it.
    const auto key = std::make_pair(info.absoluteFilePath(), info.lastModified().toMSecsSinceEpoch());
    {
        std::lock_guard lock(g_cacheMutex);
        // For an unknown key the map creates an empty weak pointer, whose lock() gives null just
        // as an expired one does.
        if (auto cached = g_modelCache[key].lock()) {
            m_mesh = cached;
            m_fileName = fileName;
            m_error.clear();
            shapeChanged();
            return true;
        }
    }

    const ModelModule& module = modelModule();
    if (!module.read) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: %2").arg(fileName, module.error);
        return false;
    }
    TGLImportedModel model;
    std::string readError;
    if (!module.read(QFile::encodeName(info.absoluteFilePath()).constData(), model, readError)) {
        m_error =
            QStringLiteral("TGLFreeForm::LoadFromFile(): %1: %2").arg(fileName, QString::fromStdString(readError));
        return false;
    }
    // The building loops below index the arrays unchecked, so the sizes must agree first: 4
    // vertices need 12 normal values, 8 texture values and indices up to 3.
    const size_t vertexCount = model.positions.size() / 3;
    if (model.normals.size() != 3 * vertexCount || model.uvs.size() != 2 * vertexCount
        || std::any_of(model.indices.begin(), model.indices.end(), [&](uint32_t i) { return i >= vertexCount; })) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: the model's faces name vertices it does not hold")
                      .arg(fileName);
        return false;
    }
    auto mesh = std::make_shared<TGLMesh>();
    for (size_t v = 0; v < vertexCount; ++v)
        mesh->addVertex({ model.positions[3 * v], model.positions[3 * v + 1], model.positions[3 * v + 2] },
                        { model.normals[3 * v], model.normals[3 * v + 1], model.normals[3 * v + 2] }, model.uvs[2 * v],
                        model.uvs[2 * v + 1]);
    // An incomplete triangle at the end is dropped: 8 indices make 2 triangles.
    for (size_t i = 0; i + 2 < model.indices.size(); i += 3)
        mesh->addTriangle(model.indices[i], model.indices[i + 1], model.indices[i + 2]);
    if (mesh->indices.empty()) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: the model holds no triangles").arg(fileName);
        return false;
    }
    // Has to come before the mesh enters the cache, from where other objects share it as const.
    mesh->finish();
    {
        // The lock is not held while reading, so two threads may load the same file; the later
        // mesh then takes the entry and both remain usable.
        std::lock_guard lock(g_cacheMutex);
        g_modelCache[key] = mesh;
    }
    m_mesh = mesh;
    m_fileName = fileName;
    m_error.clear();
    shapeChanged();
    return true;
}

// The bounding box is tried first, so a ray that misses it costs no triangle tests. Without a mesh
// or a box hit, t is left untouched.
bool TGLFreeForm::RayCastLocal(const TGLRay& ray, float& t) const
{
    if (!m_mesh)
        return false;
    float boxT;
    if (!raycast::box(ray, m_mesh->bounds.min, m_mesh->bounds.max, boxT))
        return false;
    bool hit = false;
    const auto& idx = m_mesh->indices;
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        float tt = 0.f;
        raycast::nearest(raycast::triangle(ray, m_mesh->position(idx[i]), m_mesh->position(idx[i + 1]),
                                           m_mesh->position(idx[i + 2]), tt),
                         tt, hit, t);
    }
    return hit;
}

// From "*.OBJ; *.3ds;*.obj" this makes "3D models (*.3ds *.obj);;All files (*)".
QString ModelFileFilter()
{
    std::string list; // "*.3ds;*.obj;..."
    if (modelModule().patterns)
        modelModule().patterns(list);
    QStringList patterns = QString::fromStdString(list).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
        p = p.trimmed().toLower();
    // Works only after trimming and lower-casing, which make *.OBJ and *.obj equal.
    patterns.removeDuplicates();
    if (patterns.isEmpty()) // no model reader: the open dialog still opens
        return QStringLiteral("All files (*)");
    patterns.sort();
    return QStringLiteral("3D models (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace engine

#include "engine/freeform.h"

#include "engine/raycast.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <map>
#include <mutex>

namespace engine {

namespace {

// Loaded models by file name and modification time, shared while any object uses them.
std::mutex g_cacheMutex;
std::map<std::pair<QString, qint64>, std::weak_ptr<const TGLMesh>> g_modelCache;

void appendNode(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parentTransform, TGLMesh& out)
{
    const aiMatrix4x4 transform = parentTransform * node->mTransformation;
    aiMatrix3x3 normalTransform(transform);
    normalTransform.Inverse().Transpose();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        const uint32_t base = uint32_t(out.vertexCount());
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D p = transform * mesh->mVertices[v];
            aiVector3D n = mesh->HasNormals() ? normalTransform * mesh->mNormals[v] : aiVector3D(0, 1, 0);
            n.Normalize();
            const aiVector3D uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D(0, 0, 0);
            out.addVertex({p.x, p.y, p.z}, {n.x, n.y, n.z}, uv.x, uv.y);
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices == 3)
                out.addTriangle(base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2]);
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        appendNode(scene, node->mChildren[c], transform, out);
}

} // namespace

bool TGLFreeForm::LoadFromFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: no such file").arg(fileName);
        return false;
    }
    const auto key = std::make_pair(info.absoluteFilePath(), info.lastModified().toMSecsSinceEpoch());
    {
        std::lock_guard lock(g_cacheMutex);
        if (auto cached = g_modelCache[key].lock()) {
            m_mesh = cached;
            m_fileName = fileName;
            m_error.clear();
            shapeChanged();
            return true;
        }
    }

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(
        QFile::encodeName(info.absoluteFilePath()).toStdString(),
        aiProcess_Triangulate | aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices |
            aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: %2")
                      .arg(fileName, QString::fromUtf8(importer.GetErrorString()));
        return false;
    }
    auto mesh = std::make_shared<TGLMesh>();
    appendNode(scene, scene->mRootNode, aiMatrix4x4(), *mesh);
    if (mesh->indices.empty()) {
        m_error = QStringLiteral("TGLFreeForm::LoadFromFile(): %1: the model holds no triangles").arg(fileName);
        return false;
    }
    mesh->finish();
    {
        std::lock_guard lock(g_cacheMutex);
        g_modelCache[key] = mesh;
    }
    m_mesh = mesh;
    m_fileName = fileName;
    m_error.clear();
    shapeChanged();
    return true;
}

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

QString ModelFileFilter()
{
    Assimp::Importer importer;
    std::string list; // "*.3ds;*.obj;..."
    importer.GetExtensionList(list);
    QStringList patterns = QString::fromStdString(list).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns)
        p = p.trimmed().toLower();
    patterns.removeDuplicates();
    patterns.sort();
    return QStringLiteral("3D models (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace engine

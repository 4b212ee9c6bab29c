// The model reader module (see model_import.h): Assimp behind the two entries the engine loads.
#include "engine/model_import.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

// Walks depth first, passing each node's combined transform down to its children, so vertices land
// in the root's coordinates. A mesh that several nodes refer to is appended once per node, each
// copy under that node's transform.
void appendNode(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parentTransform,
                engine::TGLImportedModel& out)
{
    const aiMatrix4x4 transform = parentTransform * node->mTransformation;
    aiMatrix3x3 normalTransform(transform);
    // The inverse transpose keeps normals perpendicular when the scale is uneven: under a scale of
    // (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), which is why each one is normalised
    // again below.
    normalTransform.Inverse().Transpose();
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        // Face indices count from the mesh's own first vertex. Taken before this mesh's vertices
        // go in: with 24 vertices (72 floats) already there, its index 0 becomes 24.
        const uint32_t base = uint32_t(out.positions.size() / 3);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const aiVector3D p = transform * mesh->mVertices[v];
            aiVector3D n = mesh->HasNormals() ? normalTransform * mesh->mNormals[v] : aiVector3D(0, 1, 0);
            n.Normalize();
            const aiVector3D uv = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D(0, 0, 0);
            out.positions.insert(out.positions.end(), { p.x, p.y, p.z });
            out.normals.insert(out.normals.end(), { n.x, n.y, n.z });
            out.uvs.insert(out.uvs.end(), { uv.x, uv.y });
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices == 3)
                out.indices.insert(out.indices.end(),
                                   { base + face.mIndices[0], base + face.mIndices[1], base + face.mIndices[2] });
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        appendNode(scene, node->mChildren[c], transform, out);
}

} // namespace

extern "C" __attribute__((visibility("default"))) bool hvReadModel(const char* path, engine::TGLImportedModel& out,
                                                                   std::string& error)
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_Triangulate | aiProcess_GenSmoothNormals
                                                       | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType
                                                       | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        error = importer.GetErrorString();
        return false;
    }
    // Cleared only once the read has succeeded, so a failed read leaves the caller's model as it
    // was. The importer owns the scene and frees it on return, hence the copy into plain vectors.
    out = {};
    appendNode(scene, scene->mRootNode, aiMatrix4x4(), out);
    return true;
}

extern "C" __attribute__((visibility("default"))) void hvModelPatterns(std::string& list)
{
    Assimp::Importer().GetExtensionList(list);
}

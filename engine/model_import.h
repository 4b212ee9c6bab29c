// The model reader lives in a module of its own beside the executable ("libhv_models.so"), loaded
// at the first model: its library and the libraries behind it cost every run memory otherwise,
// and most desktops hold no model. This is the contract between the engine and that module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A model file's meshes merged into one, with the node transforms applied: per vertex three
// position floats, three normal floats (unit length) and two texture coordinates; three indices
// per triangle.
struct TGLImportedModel {
    std::vector<float> positions, normals, uvs;
    std::vector<uint32_t> indices;
};

// Reads the model file at `path` (local 8-bit encoding) into `out`. Returns false with `error`
// saying why when the file cannot be read or is damaged.
using TGLModelReadEntry = bool (*)(const char* path, TGLImportedModel& out, std::string& error);
// Sets `list` to the readable model file patterns, "*.3ds;*.obj;...".
using TGLModelPatternsEntry = void (*)(std::string& list);

inline constexpr const char* ModelModuleName = "libhv_models.so";
inline constexpr const char* ModelReadEntryName = "hvReadModel";
inline constexpr const char* ModelPatternsEntryName = "hvModelPatterns";

} // namespace engine

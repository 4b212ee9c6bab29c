#pragma once
// The rules of the hidden command line and of the scene tree it opens, without widgets: which
// text is which command, the tree of the scene's objects as the window lists it, and the class
// name a clicked node stands for.
#include <QList>
#include <QString>

namespace engine {
class TGLBaseSceneObject;
class TGLScene;
} // namespace engine

enum class CommandLineCommand {
    None,               // any other text: ignored without a message
    DisableAllTextures, // "disable_all_textures": titles rendered from now on carry no picture
    EnableAllTextures,  // "enable_all_textures": they carry it again
    SceneTree,          // "scene tree": opens a further "Scene Tree" window
    Hide,               // "-cl hide": hides the command line
};

// The command a whole text names, compared exactly: letter case and blanks count.
CommandLineCommand ParseCommandLine(const QString& text);

// One node of the scene tree: the text it shows and the nodes below it.
struct SceneTreeNode {
    QString text;
    QList<SceneTreeNode> children;
};

// The tree as the "Scene Tree" window shows it: a root "Objects" holding one node per child of
// root, in drawing order, each holding its own children's nodes, and so on down. A snapshot: it
// does not follow later changes of the scene.
SceneTreeNode SceneTreeSnapshot(const engine::TGLBaseSceneObject& root);

// The class name ("TGLSphere") of the object a node's text names, looked up as the scene looks
// names up (objects first, then cameras); the empty text when no object has that name.
QString ClassOfNamedObject(const engine::TGLScene& scene, const QString& name);

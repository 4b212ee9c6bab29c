/*
 * Matches typed text against four fixed commands, copies the scene's objects into a plain tree of
 * names, and finds the class of a clicked name by asking the scene again.
 */
#include "shell/model/editors/command_line_rules.h"

#include "engine/scene.h"

CommandLineCommand ParseCommandLine(const QString& text)
{
    if (text == QLatin1String("disable_all_textures"))
        return CommandLineCommand::DisableAllTextures;
    if (text == QLatin1String("enable_all_textures"))
        return CommandLineCommand::EnableAllTextures;
    if (text == QLatin1String("scene tree"))
        return CommandLineCommand::SceneTree;
    if (text == QLatin1String("-cl hide"))
        return CommandLineCommand::Hide;
    return CommandLineCommand::None;
}

namespace {

SceneTreeNode nodeOf(const engine::TGLBaseSceneObject& object)
{
    // The node copies the name and keeps no pointer, so it stays readable after its object is
    // freed.
    SceneTreeNode node { object.Name(), {} };
    for (const engine::TGLBaseSceneObject* child : object.children())
        node.children.append(nodeOf(*child));
    return node;
}

} // namespace

SceneTreeNode SceneTreeSnapshot(const engine::TGLBaseSceneObject& root)
{
    SceneTreeNode objects { QStringLiteral("Objects"), {} };
    for (const engine::TGLBaseSceneObject* child : root.children())
        objects.children.append(nodeOf(*child));
    return objects;
}

QString ClassOfNamedObject(const engine::TGLScene& scene, const QString& name)
{
    // An unnamed node would find whichever unnamed object comes first.
    if (name.isEmpty())
        return QString();
    // Looked up at the time of the call, so a name whose object has gone since the snapshot gives
    // the empty text unless another object bears it.
    const engine::TGLBaseSceneObject* object = scene.FindSceneObject(name);
    return object ? QString::fromLatin1(object->ClassName()) : QString();
}

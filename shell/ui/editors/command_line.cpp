/*
 * Runs short commands typed into a panel and can show the scene's objects as a tree in a separate
 * window. Enter in the field hands its text to RunCommand, which parses it and then sets a flag in
 * the model, hides the panel or opens a tree. Each tree is a snapshot taken when its window is
 * built, while a click on a node asks the live scene for the class.
 */
#include "shell/ui/editors/command_line.h"

#include "engine/scene.h"
#include "shell/model/editors/command_line_rules.h"
#include "shell/model/scene/desktop_scene.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item attaches itself to its parent, which then owns it; the recursion goes as deep as the
// scene is nested.
void addNodes(QTreeWidgetItem* parent, const SceneTreeNode& node)
{
    auto* item = new QTreeWidgetItem(parent, { node.text });
    for (const SceneTreeNode& child : node.children)
        addNodes(item, child);
}

} // namespace

// The scene is kept by reference and must outlive the window. Closing deletes the window, so a
// plain pointer to it is good only until then.
SceneTreeWindow::SceneTreeWindow(const engine::TGLScene& scene, QWidget* owner) : m_scene(scene)
{
    Name = QStringLiteral("SceneTree");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    if (owner)
        SetOwnerWindow(owner);
    setWindowTitle(QStringLiteral("Scene Tree"));
    resize(400, 500);
    // Needs the size set above. On a 1920 by 1080 screen at the origin the centres are (959, 539)
    // and (199, 249), so the window goes to (760, 290).
    if (const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    const SceneTreeNode objects = SceneTreeSnapshot(*scene.root());
    auto* top = new QTreeWidgetItem(m_tree, { objects.text });
    for (const SceneTreeNode& child : objects.children)
        addNodes(top, child);
    m_tree->expandAll();
    QObject::connect(m_tree, &QTreeWidget::itemClicked, this, [this] { RunGuarded([this] { ShowSelectedClass(); }); });
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, QStringLiteral("Halvorn 3D"), text); };
}

void SceneTreeWindow::ShowSelectedClass()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (!node)
        return;
    const QString className = ClassOfNamedObject(m_scene, node->text(0));
    // An empty class name shows nothing.
    if (!className.isEmpty() && ShowMessage)
        ShowMessage(className);
}

CommandLine::CommandLine(Form& form, TPanel* panel, DesktopScene& model)
    : QObject(&form), m_form(form), m_panel(panel), m_model(model)
{
    panel->setGeometry(8, 8, 433, 54);
    panel->SetBevel(TPanel::Bevel::Lowered);
    panel->setLineWidth(3);
    Label17 = form.add<TLabel>(QStringLiteral("Label17"), panel, { 8, 6, 200, 14 });
    Label17->SetCaption(QStringLiteral("Command Line : "));
    Edit4 = form.add<TEdit>(QStringLiteral("Edit4"), panel, { 8, 22, 417, 24 });
    Edit4->SetText(QStringLiteral("-p"));
    OnEnterKey(Edit4, [this] { Edit4KeyPress(); });
}

void CommandLine::Edit4KeyPress()
{
    const QString text = Edit4->Text();
    // Emptied first: a command that fails still leaves the field ready for the next one.
    Edit4->SetText(QString());
    RunCommand(text);
}

void CommandLine::RunCommand(const QString& text)
{
    switch (ParseCommandLine(text)) {
    case CommandLineCommand::DisableAllTextures: m_model.Titles.noImage = true; break;
    case CommandLineCommand::EnableAllTextures: m_model.Titles.noImage = false; break;
    case CommandLineCommand::SceneTree: ShowSceneTree(); break;
    // The field goes with its panel, and no command here brings it back.
    case CommandLineCommand::Hide: m_panel->SetVisible(false); break;
    case CommandLineCommand::None: break;
    }
}

SceneTreeWindow* CommandLine::ShowSceneTree()
{
    // Every call opens a further window; earlier ones stay open with their older snapshots.
    auto* window = new SceneTreeWindow(*m_model.GLD, &m_form);
    window->show();
    m_lastTree = window;
    return window;
}

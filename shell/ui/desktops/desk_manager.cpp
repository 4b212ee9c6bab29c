// The desktop manager window: named desktops in "DFolder", their names in "deskI.dll".
#include "shell/ui/desktops/desk_manager.h"

#include "common/atomic_file.h"
#include "common/errors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QtDebug>

namespace {

const QString desktopFolderName = QStringLiteral("DFolder");
const QString messageCaption = QStringLiteral("Halvorn 3D");
const QString selectMessage = QStringLiteral("Please, select an item from the list of desktops.");

void showMessage(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, messageCaption, text, QMessageBox::Ok);
}

// The splitter between the name list and the name field: dragging it sets the list's width.
class SplitterBar : public TPanel {
public:
    SplitterBar(QWidget* parent) : TPanel(parent)
    {
        SetClassName(QStringLiteral("TSplitter"));
        setCursor(Qt::SplitHCursor);
    }
    std::function<void(int dx)> OnDrag;

protected:
    void mousePressEvent(QMouseEvent* event) override { m_pressX = event->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || !OnDrag)
            return;
        const int x = int(event->globalPosition().x());
        OnDrag(x - int(m_pressX));
        m_pressX = x;
    }

private:
    qreal m_pressX = 0;
};

} // namespace

std::optional<QString> DesktopNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Invalid name. \"\" is not valid name.");
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/') || name.contains(u'\\')
        || name.contains(QChar(0)))
        return QStringLiteral("Invalid name. \"%1\" is not valid name. A desktop name cannot be \".\" or \"..\" "
                              "and cannot contain \"/\" or \"\\\".")
            .arg(name);
    return std::nullopt;
}

TFormDM::TFormDM(const QString& programFolder, const QString& userFolder, DesktopCommands commands, QWidget* parent)
    : Form(parent), m_programFolder(programFolder), m_userFolder(userFolder), m_commands(std::move(commands))
{
    Name = QStringLiteral("FormDM");
    setWindowTitle(QStringLiteral("Halvorn 3D: Desktop Manager"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(467, 234); // client area
    buildComponents();
    layoutComponents();
    OnClose = [this] { FormClose(); };
}

TFormDM::~TFormDM()
{
    FormDestroy();
}

void TFormDM::buildComponents()
{
    Panel3 = add<TPanel>(QStringLiteral("Panel3"), this, { 0, 0, 185, 234 });
    Panel3->SetBevel(TPanel::Bevel::None);
    Label1 = add<TLabel>(QStringLiteral("Label1"), Panel3, { 4, 4, 177, 13 });
    Label1->SetCaption(QStringLiteral("Desktops : "));
    Panel1 = add<TPanel>(QStringLiteral("Panel1"), Panel3, { 0, 20, 185, 28 });
    Panel1->SetBevel(TPanel::Bevel::Raised);
    Panel1->OnClick = [this] { Panel1Click(); };

    const auto button = [this](const char* name, int left, QStyle::StandardPixmap icon, const char* hint) {
        auto* b = add<TSpeedButton>(QLatin1String(name), Panel1, { left, 2, 24, 24 });
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(QLatin1String(hint));
        return b;
    };
    RxSpeedButton3 = button("RxSpeedButton3", 2, QStyle::SP_DialogSaveButton, "Save Current Desktop");
    RxSpeedButton3->OnClick = [this] { RxSpeedButton3Click(); };
    RxSpeedButton4 = button("RxSpeedButton4", 26, QStyle::SP_DialogOpenButton, "Load Selected Desktop");
    RxSpeedButton4->OnClick = [this] { RxSpeedButton4Click(); };
    RxSpeedButton5 = button("RxSpeedButton5", 50, QStyle::SP_TrashIcon, "Delete Selected Desktop");
    RxSpeedButton5->OnClick = [this] { RxSpeedButton5Click(); };
    RxSpeedButton1 = button("RxSpeedButton1", 159, QStyle::SP_DialogHelpButton, "Help me");
    RxSpeedButton1->OnClick = [this] { RxSpeedButton1Click(); };

    ListBox1 = add<TListBox>(QStringLiteral("ListBox1"), Panel3, { 0, 48, 185, 186 });

    auto* splitter = add<SplitterBar>(QStringLiteral("Splitter1"), this, { 185, 0, 3, 234 });
    splitter->OnDrag = [this](int dx) {
        m_leftWidth = std::clamp(m_leftWidth + dx, 90, std::max(90, width() - 120));
        layoutComponents();
    };
    Splitter1 = splitter;

    GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), this, { 188, 0, 279, 234 });
    Label2 = add<TLabel>(QStringLiteral("Label2"), GroupBox1, { 12, 24, 40, 13 });
    Label2->SetCaption(QStringLiteral("Name : "));
    Edit1 = add<TEdit>(QStringLiteral("Edit1"), GroupBox1, { 12, 40, 253, 21 });
    Edit1->SetText(QStringLiteral("My_Desktop"));
}

// The list part keeps its width; the list and the name field follow the window's size.
void TFormDM::layoutComponents()
{
    const int h = height();
    Panel3->setGeometry(0, 0, m_leftWidth, h);
    Panel1->setGeometry(0, 20, m_leftWidth, 28);
    RxSpeedButton1->move(m_leftWidth - 26, 2);
    ListBox1->setGeometry(0, 48, m_leftWidth, std::max(0, h - 48));
    Splitter1->setGeometry(m_leftWidth, 0, 3, h);
    GroupBox1->setGeometry(m_leftWidth + 3, 0, std::max(0, width() - m_leftWidth - 3), h);
    Edit1->resize(std::max(40, GroupBox1->width() - 26), Edit1->height());
}

void TFormDM::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    if (Panel3)
        FormResize();
}

void TFormDM::FormResize()
{
    layoutComponents();
    update();
    if (m_commands.repaintScene)
        m_commands.repaintScene();
}

void TFormDM::Panel1Click()
{
    if (m_commands.repaintScene)
        m_commands.repaintScene();
    update();
}

QStringList TFormDM::DesktopNames() const
{
    QStringList names;
    for (int i = 0; i < ListBox1->count(); ++i)
        names << ListBox1->item(i)->text();
    return names;
}

QString TFormDM::DesktopFileName(const QString& name) const
{
    return m_userFolder + desktopFolderName + u'/' + name;
}

void TFormDM::FormCreate()
{
    // A list that cannot be read is left empty: the desktops themselves stay in "DFolder".
    if (const auto lines = ReadTextLines(ListFileName()))
        ListBox1->addItems(*lines);
}

void TFormDM::writeNameList() const
{
    WriteTextLines(ListFileName(), DesktopNames());
}

void TFormDM::FormClose()
{
    writeNameList();
}

void TFormDM::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The program is ending: a failed write can only be reported in the log of the session.
    try {
        writeNameList();
    } catch (const Error& error) {
        qWarning().noquote() << "TFormDM::FormDestroy():" << error.message();
    }
}

bool TFormDM::acceptName(const QString& name)
{
    if (const auto problem = DesktopNameProblem(name)) {
        showMessage(this, *problem);
        return false;
    }
    return true;
}

// A desktop's companion is its name plus "d", which is also the file of the desktop named so:
// "a" and "ad" would overwrite each other's files. The listed desktop that name collides with.
std::optional<QString> TFormDM::collisionWith(const QString& name) const
{
    const QStringList names = DesktopNames();
    if (names.contains(name + u'd'))
        return name + u'd';
    if (name.endsWith(u'd') && names.contains(name.chopped(1)))
        return name.chopped(1);
    return std::nullopt;
}

void TFormDM::SaveNamedDesktop()
{
    const QString name = Edit1->Text();
    if (!acceptName(name))
        return;
    if (const auto other = collisionWith(name)) {
        showMessage(this, QStringLiteral("The desktop \"%1\" cannot be saved: its files would overwrite those of the "
                                         "desktop \"%2\". Please, choose another name.")
                              .arg(name, *other));
        return;
    }
    // "DFolder" ships with the program (and is copied into a new user folder); it is made again
    // if someone removed it.
    const QString folder = m_userFolder + desktopFolderName;
    if (!QDir().mkpath(folder))
        throw FileCreateError(
            QStringLiteral("TFormDM::SaveNamedDesktop(): cannot create the folder \"%1\".").arg(folder));
    m_commands.saveDesktop(DesktopFileName(name));
    ListBox1->addItem(name);
    // Should this write fail, the desktop is saved and the window's list, written again at
    // close, still names it.
    writeNameList();
}

void TFormDM::LoadNamedDesktop()
{
    const int index = ListBox1->ItemIndex();
    if (index < 0) {
        showMessage(this, selectMessage);
        return;
    }
    const QString name = ListBox1->item(index)->text();
    if (!acceptName(name))
        return;
    m_commands.loadDesktop(DesktopFileName(name));
    m_commands.applyLoadedSettings();
}

void TFormDM::DeleteNamedDesktop()
{
    const int index = ListBox1->ItemIndex();
    if (index < 0) {
        showMessage(this, selectMessage);
        return;
    }
    const QString name = ListBox1->item(index)->text();
    const auto answer = QMessageBox::question(this, messageCaption,
                                              QStringLiteral("Can I really delete desktop named \"%1\" ?").arg(name),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    // A name that is no file name (a hand-edited list) names no desktop here: only the entry goes.
    if (!DesktopNameProblem(name)) {
        const QString desktopFile = DesktopFileName(name);
        if (QFileInfo(desktopFile).isFile())
            QFile::remove(desktopFile);
        // The companion "<name>d" is another listed desktop's own file in a list from before
        // such names were refused; that desktop stays whole.
        const QStringList names = DesktopNames();
        if (!names.contains(name + u'd') && QFileInfo(desktopFile + u'd').isFile())
            QFile::remove(desktopFile + u'd');
    }
    delete ListBox1->takeItem(index);
}

void TFormDM::RxSpeedButton1Click()
{
    if (m_commands.openDocument)
        m_commands.openDocument(m_programFolder + QLatin1String("Help/3ddesktopmanager.htm"));
}

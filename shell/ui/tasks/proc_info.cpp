#include "shell/ui/tasks/proc_info.h"

#include "common/number_text.h"
#include "platform/window_system.h"
#include "shell/model/tasks/running_programs.h"
#include "toolkit/page_control.h"

#include <QBoxLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QSignalBlocker>
#include <QSplitter>

namespace {

// The gradient behind the details text: white at the left to silver at the right.
class TJvGradient : public QWidget, public Component {
public:
    explicit TJvGradient(QWidget* parent) : QWidget(parent), Component(this, "TJvGradient", StateKind::None) {}
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, ColorToQColor(clWhite));
        gradient.setColorAt(1, ColorToQColor(clSilver));
        painter.fillRect(rect(), gradient);
    }
};

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

QString WindowDetailsText(quint32 handle, const QString& className, qint64 processId, qint64 threadId)
{
    return QStringLiteral("HWND: %1\r\nClass: %2\r\nProcess ID: %3\r\nThread ID: %4")
        .arg(hex8(handle), className, hex8(quint32(processId)), hex8(quint32(threadId)));
}

TFormProcInfo::TFormProcInfo(platform::WindowSystem& windows, RunningPrograms& programs, QString programFolder,
                             QWidget* parent)
    : Form(parent), m_windows(windows), m_programs(programs), m_programFolder(std::move(programFolder))
{
    Name = QStringLiteral("FormProcInfo");
    setWindowTitle(QStringLiteral("Halvorn 3D - Task Manager"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    resize(511, 339);

    ProcessSource = [] { return platform::processSnapshot(); };
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Confirm"), question,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
               == QMessageBox::Yes;
    };

    buildMenu();
    buildComponents();

    TaskList& tasks = m_programs.Tasks();
    QObject::connect(&tasks, &TaskList::itemsChanged, this, [this] { showTaskList(); });
    QObject::connect(&tasks, &TaskList::currentChanged, this, [this](int index) { showCurrentTask(index); });
    showTaskList();
}

void TFormProcInfo::buildMenu()
{
    RxMainMenu1 = new QMenuBar(this);
    RxMainMenu1->setObjectName(QStringLiteral("RxMainMenu1"));

    Menu1 = new TPopupMenu(QStringLiteral("Menu1"), this);
    Menu1->setTitle(QStringLiteral("Menu"));
    Refresh1 = Menu1->AddItem(QStringLiteral("Refresh1"), QStringLiteral("Refresh"), [this] { Refresh1Click(); });
    Menu1->AddItem(QStringLiteral("N1"), QStringLiteral("-"));
    Close1 = Menu1->AddItem(QStringLiteral("Close1"), QStringLiteral("Close"), [this] { Close1Click(); });
    RxMainMenu1->addMenu(Menu1);

    TaskorProcess1 = new TPopupMenu(QStringLiteral("TaskorProcess1"), this);
    TaskorProcess1->setTitle(QStringLiteral("Task or Process"));
    erminateTask1 = TaskorProcess1->AddItem(QStringLiteral("erminateTask1"), QStringLiteral("Terminate"),
                                            [this] { erminateTask1Click(); });
    SwitchTo1 = TaskorProcess1->AddItem(QStringLiteral("SwitchTo1"), QStringLiteral("Switch To"),
                                        [this] { SwitchTo1Click(); });
    SwitchTo1->setShortcut(QKeySequence(Qt::Key_F9));
    RxMainMenu1->addMenu(TaskorProcess1);

    Help1 = new TPopupMenu(QStringLiteral("Help1"), this);
    Help1->setTitle(QStringLiteral("Help"));
    HelponTaskManager1 = Help1->AddItem(QStringLiteral("HelponTaskManager1"),
                                        QStringLiteral("Help on \"Task Manager\""),
                                        [this] { HelponTaskManager1Click(); });
    RxMainMenu1->addMenu(Help1);

    // The shortcut works while the window has the focus, with or without the menu open.
    addAction(SwitchTo1);
}

void TFormProcInfo::buildComponents()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(RxMainMenu1);

    PageControl1 = add<TPageControl>(QStringLiteral("PageControl1"), this, {});
    layout->addWidget(PageControl1);

    // "Tasks": the task list at the left, the details at the right, a splitter between them.
    TabSheet1 = PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("Tasks"));
    auto* tasksLayout = new QHBoxLayout(TabSheet1);
    tasksLayout->setContentsMargins(2, 2, 2, 2);
    Splitter1 = new QSplitter(Qt::Horizontal, TabSheet1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    tasksLayout->addWidget(Splitter1);

    GroupBox1 = add<TGroupBox>(QStringLiteral("GroupBox1"), Splitter1, {});
    GroupBox1->SetCaption(QStringLiteral("Windows"));
    auto* listLayout = new QVBoxLayout(GroupBox1);
    listLayout->setContentsMargins(4, 4, 4, 4);
    ListBox1 = add<TListBox>(QStringLiteral("ListBox1"), GroupBox1, {});
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLayout->addWidget(ListBox1);
    ListBox1->OnClick = [this] { ListBox1Click(); };
    // Keyboard moves change the current item too; the task list follows ListBox1.
    QObject::connect(ListBox1, &QListWidget::currentRowChanged, this,
                     [this](int row) { m_programs.Tasks().SetItemIndex(row); });

    GroupBox2 = add<TGroupBox>(QStringLiteral("GroupBox2"), Splitter1, {});
    GroupBox2->SetCaption(QStringLiteral("Details"));
    auto* detailsLayout = new QVBoxLayout(GroupBox2);
    detailsLayout->setContentsMargins(4, 4, 4, 4);
    auto* gradient = add<TJvGradient>(QStringLiteral("JvGradient1"), GroupBox2, {});
    JvGradient1 = gradient;
    detailsLayout->addWidget(JvGradient1);
    auto* gradientLayout = new QVBoxLayout(JvGradient1);
    gradientLayout->setContentsMargins(8, 8, 8, 8);
    Label1 = add<TLabel>(QStringLiteral("Label1"), JvGradient1, {});
    Label1->setTextFormat(Qt::PlainText);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gradientLayout->addWidget(Label1);
    Splitter1->setSizes({ 250, 250 });

    // "All Processes": the process list and, below it, the count and "Refresh".
    TabSheet3 = PageControl1->AddPage(QStringLiteral("TabSheet3"), QStringLiteral("All Processes"));
    auto* processLayout = new QVBoxLayout(TabSheet3);
    processLayout->setContentsMargins(2, 2, 2, 2);
    processLayout->setSpacing(2);
    ListView2 = add<TListView>(QStringLiteral("ListView2"), TabSheet3, {});
    ListView2->AddColumn(QStringLiteral("Process"), 120);
    ListView2->AddColumn(QStringLiteral("Process ID"), 100);
    ListView2->AddColumn(QStringLiteral("Usage"), 70);
    ListView2->AddColumn(QStringLiteral("Heap ID"), 80);
    ListView2->AddColumn(QStringLiteral("Threads"), 90);
    processLayout->addWidget(ListView2);

    Panel2 = add<TPanel>(QStringLiteral("Panel2"), TabSheet3, {});
    Panel2->setFixedHeight(30);
    Panel2->OnClick = [] {};
    processLayout->addWidget(Panel2);
    Label2 = add<TLabel>(QStringLiteral("Label2"), Panel2, { 8, 8, 130, 16 });
    Label2->SetCaption(QStringLiteral("Number of processes : "));
    Label3 = add<TLabel>(QStringLiteral("Label3"), Panel2, { 140, 8, 60, 16 });
    Label3->SetCaption(QStringLiteral("0"));
    SpeedButton1 = add<TSpeedButton>(QStringLiteral("SpeedButton1"), Panel2, { 400, 4, 90, 22 });
    SpeedButton1->SetCaption(QStringLiteral("Refresh"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };

    PageControl1->SetActivePage(QStringLiteral("TabSheet1"));
    PageControl1->OnChange = [this] { PageControl1Change(); };
}

void TFormProcInfo::showTaskList()
{
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    for (const TaskEntry& task : m_programs.Tasks().Items()) {
        auto* item = new QListWidgetItem(task.caption, ListBox1);
        item->setData(Qt::UserRole, task.window);
    }
    showCurrentTask(m_programs.Tasks().ItemIndex());
}

void TFormProcInfo::showCurrentTask(int index)
{
    if (ListBox1->currentRow() == index)
        return;
    // Only the focus mark moves: the user's selection of several items stays as it is.
    const QSignalBlocker block(ListBox1);
    ListBox1->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

platform::WindowId TFormProcInfo::CurrentTaskWindow() const
{
    return m_programs.Tasks().CurrentWindow();
}

void TFormProcInfo::ShowTasks()
{
    PageControl1->SetActivePage(QStringLiteral("TabSheet1"));
    show();
    raise();
    activateWindow();
}

void TFormProcInfo::ListBox1Click()
{
    const int index = ListBox1->currentRow();
    m_programs.Tasks().SetItemIndex(index);
    const platform::WindowId window = m_programs.Tasks().WindowAt(index);
    if (window == 0)
        return;
    // Read fresh: the window may have changed or gone since the list was made; a gone window
    // shows no class and zero numbers.
    const std::optional<platform::WindowRecord> record = m_windows.windowRecord(window);
    Label1->SetCaption(record
                           ? WindowDetailsText(window, record->className.left(255), record->processId, record->threadId)
                           : WindowDetailsText(window, QString(), 0, 0));
}

void TFormProcInfo::RefreshProcessList()
{
    ListView2->setUpdatesEnabled(false);
    ListView2->ClearRows();
    try {
        const QList<platform::ProcessEntry> processes = ProcessSource ? ProcessSource()
                                                                      : QList<platform::ProcessEntry>();
        for (const platform::ProcessEntry& process : processes)
            ListView2->AddRow({ process.exeName, DecText(int32_t(process.processId)),
                                DecText(int32_t(process.usageCount)), HexTextPadded(process.defaultHeapId, 8),
                                DecText(process.threadCount) });
    } catch (...) {
        // A failed snapshot leaves the rows read so far; the count below still matches them.
    }
    Label3->SetCaption(DecText(ListView2->RowCount()));
    ListView2->setUpdatesEnabled(true);
}

void TFormProcInfo::HelponTaskManager1Click()
{
    m_windows.openDocument(m_programFolder + QLatin1String("Help/3dtaskbar.htm"));
}

bool TFormProcInfo::stillListedAs(qint64 processId, const QString& exeName)
{
    if (!ProcessSource)
        return false;
    for (const platform::ProcessEntry& process : ProcessSource())
        if (process.processId == processId)
            return process.exeName == exeName;
    return false;
}

void TFormProcInfo::erminateTask1Click()
{
    // A window that is merely current (Qt makes one so when the list gets the focus) was not
    // chosen: only a selected one is ended.
    const bool windows = PageControl1->ActivePage() == QLatin1String("TabSheet1");
    if (windows && ListBox1->ItemIndex() < 0)
        return;
    if (!Confirm || !Confirm(QStringLiteral("Really terminate ? ")))
        return;
    try {
        if (windows) {
            m_programs.EndProgramOfTask(ListBox1->ItemIndex());
        } else {
            const int row = ListView2->SelectedRow();
            if (row >= 0) {
                bool isNumber = false;
                const qint64 processId = ListView2->CellText(row, 1).toLongLong(&isNumber);
                if (isNumber && stillListedAs(processId, ListView2->CellText(row, 0)))
                    m_windows.terminateProcess(processId); // refuses the shell itself and pid <= 0
            }
            RefreshProcessList();
        }
    } catch (...) {
        // Nothing is shown: a process that could not be ended stays in the list.
    }
}

void TFormProcInfo::SwitchTo1Click()
{
    try {
        TaskList& tasks = m_programs.Tasks();
        if (PageControl1->ActivePage() == QLatin1String("TabSheet1")) {
            for (int i = 0; i < ListBox1->count(); ++i) {
                if (!ListBox1->item(i)->isSelected())
                    continue;
                tasks.SetItemIndex(i);
                SwitchToWindow(m_windows, tasks.WindowAt(i));
            }
            return;
        }
        // A process row names no window: bring forward the first task window of that process.
        const int row = ListView2->SelectedRow();
        bool isNumber = false;
        const qint64 processId = ListView2->CellText(row, 1).toLongLong(&isNumber);
        if (row < 0 || !isNumber || processId <= 0)
            return;
        for (int i = 0; i < tasks.Count(); ++i) {
            if (tasks.Items()[i].processId == processId) {
                tasks.SetItemIndex(i);
                SwitchToWindow(m_windows, tasks.WindowAt(i));
                return;
            }
        }
    } catch (...) {
    }
}

#pragma once
// TFormProcInfo: the task manager window. The "Tasks" page shows the task list (ListBox1) with the
// details of the clicked window; the "All Processes" page lists every process of the system.
// ListBox1 always mirrors the running-program list's task list, whether the window is shown or
// not, and the task list's current item is ListBox1's current item.
#include "platform/processes.h"
#include "platform/window_system.h"
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/nonvisual.h"

#include <QList>
#include <functional>

class QMenuBar;
class QSplitter;
class RunningPrograms;
class TPageControl;
class TListView;

// The details text of a window: handle, class name, process and thread, each number as eight
// lower-case hexadecimal digits, lines separated by CR LF.
QString WindowDetailsText(quint32 handle, const QString& className, qint64 processId, qint64 threadId);

class TFormProcInfo : public Form {
public:
    // Builds the window (hidden). programFolder ends in "/" and holds the help pages.
    TFormProcInfo(platform::WindowSystem& windows, RunningPrograms& programs, QString programFolder,
                  QWidget* parent = nullptr);

    // Fills the process list from ProcessSource; Label3 then shows the number of rows, also when
    // the source fails (its error is dropped).
    void RefreshProcessList();
    // The window of the task list's current item, or 0 when there is none.
    platform::WindowId CurrentTaskWindow() const;
    // Shows the window with the "Tasks" page in front ("Task Manager..." of a task cube's menu).
    void ShowTasks();

    // Handlers, named as on the form.
    // The clicked task's details in Label1 (read fresh from the window system).
    void ListBox1Click();
    // "Refresh", the "Refresh" button and a change of page list the processes again.
    void Refresh1Click() { RefreshProcessList(); }
    void SpeedButton1Click() { RefreshProcessList(); }
    void PageControl1Change() { RefreshProcessList(); }
    // "Close" hides the window; it lives as long as the shell.
    void Close1Click() { hide(); }
    // Opens the help page "Help/3dtaskbar.htm" of the program folder.
    void HelponTaskManager1Click();
    // "Terminate": after the user confirms, ends the current task's program ("Tasks") or kills the
    // selected process ("All Processes") and lists the processes again. Errors are dropped.
    void erminateTask1Click();
    // "Switch To": brings each selected task's window to the front, in list order ("Tasks"), or
    // the first window of the selected process ("All Processes"). Errors are dropped.
    void SwitchTo1Click();

    // Where the process list comes from (the system's snapshot; tests put their own).
    std::function<QList<platform::ProcessEntry>()> ProcessSource;
    // Asks the user a yes-or-no question; true only for Yes (tests answer for the user).
    std::function<bool(const QString& question)> Confirm;

    QMenuBar* RxMainMenu1 = nullptr;
    TPopupMenu* Menu1 = nullptr;
    TPopupMenu* TaskorProcess1 = nullptr;
    TPopupMenu* Help1 = nullptr;
    TMenuItem* Refresh1 = nullptr;
    TMenuItem* Close1 = nullptr;
    TMenuItem* erminateTask1 = nullptr;
    TMenuItem* SwitchTo1 = nullptr;
    TMenuItem* HelponTaskManager1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TListBox* ListBox1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    QWidget* JvGradient1 = nullptr;
    TLabel* Label1 = nullptr;
    TListView* ListView2 = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;

private:
    void buildComponents();
    void buildMenu();
    void showTaskList();
    void showCurrentTask(int index);
    // The fresh snapshot still names the row's process with the row's program (process numbers
    // are reused); only then is it killed.
    bool stillListedAs(qint64 processId, const QString& exeName);

    platform::WindowSystem& m_windows;
    RunningPrograms& m_programs;
    QString m_programFolder;
};

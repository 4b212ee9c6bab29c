#pragma once
// TFormDM: the desktop manager. It keeps named desktops beside the working one: each is a desktop
// file "DFolder/<name>" with its companion "DFolder/<name>d" in the user folder, and the names
// are listed, in the order they were saved, in "deskI.dll" (one name a line) there too.
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the manager asks of the main window. Kept as functions so the manager's own rules can be
// checked without a scene; TForm1::DesktopManagerCommands binds them to the main window.
struct DesktopCommands {
    std::function<void(const QString& fileName)> saveDesktop; // TForm1::SaveDesktop
    std::function<void(const QString& fileName)> loadDesktop; // TForm1::LoadDesktop
    std::function<void()> applyLoadedSettings;                // TForm1::ApplyLoadedSettings
    std::function<void()> repaintScene;                       // repaints the main window's view
    std::function<void(const QString& target)> openDocument;  // the desktop's opener (help page)
};

// Why a desktop name cannot be used as a file name inside "DFolder", or nothing when it can.
// Names are refused when empty, "." or "..", or holding "/", "\" or a NUL: each of those would
// name a file outside "DFolder" or the folder itself.
std::optional<QString> DesktopNameProblem(const QString& name);

class TFormDM : public Form {
public:
    // Builds the window: the help page is read from programFolder, the desktops and their list
    // kept in userFolder (both ending in "/"). FormCreate is left to the caller, as the main
    // block runs it when it makes the windows.
    TFormDM(const QString& programFolder, const QString& userFolder, DesktopCommands commands,
            QWidget* parent = nullptr);
    // Writes the name list one last time (FormDestroy).
    ~TFormDM() override;

    // Loads the name list from "deskI.dll" when it exists; a missing file leaves the list empty.
    void FormCreate();
    // Writes the name list to "deskI.dll" (the window closes by any way).
    void FormClose();
    // Writes the name list to "deskI.dll" once more; errors are logged, never thrown.
    void FormDestroy();
    // Lays the window out for its new size and repaints it and the main window's view.
    void FormResize();
    // A click on the tool strip repaints the main window's view and this window.
    void Panel1Click();

    // Saves the current desktop as "DFolder/<Edit1>" and appends the name to the list (also when
    // listed already), then writes "deskI.dll". A refused name shows why and changes nothing;
    // a failed save raises its error and leaves the list as it was.
    void SaveNamedDesktop();
    // Loads the selected desktop in place of the current one, then ApplyLoadedSettings.
    // Without a selection, or for a name that is no file name, it shows why and stops.
    void LoadNamedDesktop();
    // After a Yes to the question, deletes the selected desktop's files and its list item; the
    // list file is written when the window closes. A name that is no file name deletes no file.
    void DeleteNamedDesktop();
    void RxSpeedButton3Click() { SaveNamedDesktop(); }
    void RxSpeedButton4Click() { LoadNamedDesktop(); }
    void RxSpeedButton5Click() { DeleteNamedDesktop(); }
    // Opens the help page "Help/3ddesktopmanager.htm" of the program folder.
    void RxSpeedButton1Click();

    // The names in the list, in order.
    QStringList DesktopNames() const;
    // "DFolder/<name>" in the user folder.
    QString DesktopFileName(const QString& name) const;
    QString ListFileName() const { return m_userFolder + QLatin1String("deskI.dll"); }

    TPanel* Panel3 = nullptr;
    TLabel* Label1 = nullptr;
    TPanel* Panel1 = nullptr;
    TSpeedButton* RxSpeedButton3 = nullptr;
    TSpeedButton* RxSpeedButton4 = nullptr;
    TSpeedButton* RxSpeedButton5 = nullptr;
    TSpeedButton* RxSpeedButton1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TPanel* Splitter1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildComponents();
    void layoutComponents();
    void writeNameList() const;
    // Shows a message; false when the name is refused.
    bool acceptName(const QString& name);
    std::optional<QString> collisionWith(const QString& name) const;

    QString m_programFolder;
    QString m_userFolder;
    DesktopCommands m_commands;
    int m_leftWidth = 185;
    bool m_destroyed = false;
};

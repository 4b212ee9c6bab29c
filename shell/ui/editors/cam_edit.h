#pragma once
// TFormCam: the camera editor. It shows the camera's place as three numbers that move the camera
// as they are typed, puts the camera back where the desktop starts, and keeps named camera
// places (bookmarks, shell/model/editors/camera_bookmarks.h) in "EngPersp.dll" and "cm_bmrk.dll" in
// the user folder.
#include "shell/model/editors/camera_bookmarks.h"
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QVector3D>

class DesktopScene;

class TFormCam : public Form {
public:
    // Where "Reset Camera Pos." puts the camera: its place on a new desktop.
    static constexpr float StartX = -0.1211f, StartY = 3.6882f, StartZ = 3.8533f;

    // Builds the window over the desktop model; the bookmark files are kept in userFolder
    // (ending in "/"). FormCreate is left to the caller.
    TFormCam(DesktopScene& model, const QString& userFolder, QWidget* parent = nullptr);

    // Makes the window one owned by `owner` (see Form), keeping only the system menu and the
    // close box on its border.
    void SetOwnerWindow(QWidget* owner);
    // Reads the bookmarks and their titles when the files exist. Damage is shown once the
    // message loop runs (LoadError holds it, naming file and line): the damaged file is kept
    // aside and what was read written anew (see CameraBookmarks::Load).
    void FormCreate();
    QString LoadError;
    // Writes both bookmark files (the window closes by any way).
    void FormClose();
    QString PositionsFile() const { return m_userFolder + QLatin1String("EngPersp.dll"); }
    QString TitlesFile() const { return m_userFolder + QLatin1String("cm_bmrk.dll"); }
    const CameraBookmarks& Bookmarks() const { return m_bookmarks; }

    // Shows the window and the camera's place ("Camera Editor..." of the main menu).
    void Open();
    // Puts the camera's X, Y and Z into the three fields, moving nothing.
    void ShowCameraPosition();
    // The camera's X, Y or Z becomes the field's value; the light follows when the model says
    // the light follows the camera.
    void RxSpinEdit1Change();
    void RxSpinEdit2Change();
    void RxSpinEdit3Change();
    // "Reset Camera Pos.": the camera (and the following light) at the start place, shown in
    // the fields.
    void SpeedButton6Click();
    void SpeedButton5Click() { ShowCameraPosition(); }
    // "Save Current Pos": a bookmark of the fields' place under the title, then both files are
    // written. An empty title is refused with a message; the one rude word draws a joke.
    void SpeedButton2Click();
    // "Load and Apply selected": the camera goes to the selected title's first bookmark (letter
    // case ignored). Without a selection, or when the title has no position, a message says
    // so and nothing moves; a position line that is no number raises FileFormatError naming
    // the file and line, and nothing moves.
    void SpeedButton3Click();
    // "Delete Selected Item": the selected title's first bookmark and the selected entry go,
    // then both files are written. A title without a position loses only its entry, and a
    // message says the position was missing.
    void SpeedButton4Click();
    void SpeedButton1Click() { close(); }

    TGroupBox* GroupBox1 = nullptr;
    TSpeedButton* SpeedButton6 = nullptr; // "Reset Camera Pos."
    TSpeedButton* SpeedButton5 = nullptr; // "Refresh"
    TRxSpinEdit* RxSpinEdit1 = nullptr;
    TRxSpinEdit* RxSpinEdit2 = nullptr;
    TRxSpinEdit* RxSpinEdit3 = nullptr;
    TBevel* Bevel1 = nullptr;
    TEdit* Edit1 = nullptr;
    TListBox* List = nullptr;
    TSpeedButton* SpeedButton2 = nullptr; // "Save Current Pos"
    TSpeedButton* SpeedButton3 = nullptr; // "Load and Apply selected"
    TSpeedButton* SpeedButton4 = nullptr; // "Delete Selected Item"
    TPanel* Panel1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr; // "Close"

private:
    void buildComponents();
    // Puts the camera (and the following light) at a place.
    void placeCamera(const QVector3D& position);
    // The same, and the fields show the place.
    void moveCamera(const QVector3D& position);
    void writeFiles() const;
    // The list shows the titles again, with the item at `selected` selected (-1: none).
    void syncList(int selected);

    DesktopScene& m_model;
    QString m_userFolder;
    CameraBookmarks m_bookmarks;
    bool m_showing = false; // the fields are being set from the camera: they move nothing
};

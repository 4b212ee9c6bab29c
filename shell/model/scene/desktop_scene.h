#pragma once
// DesktopScene: the desktop model. It owns the 3D scene of the desktop (its camera, target and
// light), the title style and records, the icons and what is done to them, the selection and the
// objects the pointer remembers, the start panel's geometry, the colours and the preferences that
// the pointer and the icons read. It knows no widget: the main window and every other window
// reach the desktop through it, and its tests run without a display.
//
// Remembered objects (HoverObject, MenuObject, the selection's names) are forgotten here as soon
// as the scene frees their object, whoever frees it.
#include "common/colors.h"
#include "shell/model/preferences.h"
#include "shell/model/scene/animations.h"
#include "shell/model/scene/desktop_file.h"
#include "shell/model/scene/desktop_history.h"
#include "shell/model/scene/free_places.h"
#include "shell/model/scene/title_records.h"
#include "shell/model/scene/titles.h"

#include <QHash>
#include <QMetaObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class TGLBaseSceneObject;
class TGLCamera;
class TGLDummyCube;
class TGLLightSource;
class TGLScene;
} // namespace engine
class IconPictures;

// The title strip's line at the first start, until the first menu opens.
inline constexpr const char* FirstStartHint =
    "Right-click the floor for the desktop menu \u00b7 the square at the top left is the main menu \u00b7 Esc leaves";
class DesktopWriter;
class QObject;

class DesktopScene {
public:
    // An empty scene; userFolder (ending in "/") holds the title records and scratch files.
    explicit DesktopScene(QString userFolder);
    ~DesktopScene();
    DesktopScene(const DesktopScene&) = delete;
    DesktopScene& operator=(const DesktopScene&) = delete;

    QString UserFolder() const { return m_userFolder; }
    // The scene; every object the shell makes goes below SceneRoot().
    engine::TGLScene* const GLD;
    engine::TGLBaseSceneObject* SceneRoot() const;
    // The first object of that name (letter case ignored), or null.
    engine::TGLBaseSceneObject* FindObject(const QString& name) const;

    // Runs after the model has forgotten an object the scene is freeing (the title strip and
    // open editors let go of it there).
    std::function<void(engine::TGLBaseSceneObject*)> OnObjectFreed;
    // Takes the lines the model has to say about a desktop it loaded (the shell's log).
    std::function<void(const QString&)> OnLogLine;

    // --- The fixed scene ------------------------------------------------------------------
    // The camera target, the camera (looking at it) and the light, and the start panel's
    // geometry, the corner square and the title style set to their start values.
    void BuildCameraAndLight();
    // Forgets the fixed objects and reads the title records of "stcEng.dll" (when it exists),
    // keeping only model records. A damaged file is taken in no part and kept aside as
    // "stcEng.dll.damaged" (so the exit writes a sound one): the error, naming the file and the
    // line, is returned; the empty text when the file is sound or missing.
    QString LoadTitleRecords();
    // Writes the title records to "stcEng.dll" (raises FileCreateError when it cannot).
    void SaveTitleRecords() const;
    // The start panel "SPanel" with its "Start" button "SButton", the floor "app_floor" and the
    // This Computer cube "ThisComp", each laid out from the panel width.
    void BuildStartPanel();
    // Widens the camera's least horizontal field so that both ends of the start panel, raised to
    // its full height, stay in view from the camera's place on every screen shape. Run when the
    // panel is built and after every change of the floor (SetFloorWidth, SetFloorHeight); not when
    // the camera moves, by the user or with a loaded desktop, so that a zoom in stays one.
    void KeepStartPanelInView();
    void BuildFloor();
    void BuildThisComputer();
    // The sky dome, when there is one at the top level, drawn first.
    void SkyDomeFirst();
    // Renders a title (over a picture) onto an object with the current title style.
    void MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& picture);

    // --- Icons --------------------------------------------------------------------------
    // Creates an icon of a shape code (see icon_shapes.h) under SceneRoot, named by NextIconName,
    // with Tag 86 and Hint = file, titled when the title is not empty (line breaks in it become
    // spaces). Null when the shape cannot be made (a model shape without a readable ModelFile)
    // or the file's name holds a line break (no line-based file could keep it).
    engine::TGLBaseSceneObject* CreateIcon(int shapeCode, const QString& title, const QString& file,
                                           const QVector3D& position, float size);
    // A cube icon of the new-icon page: size 0.4 at the next free place of the floor (see
    // NextFreePlaces), 0.4 high, titled in the colour and cut to 5.
    engine::TGLBaseSceneObject* CreateNewIcon(const QString& title, const QString& file, TColor colour);
    // The floor the icons stand on ("app_floor", else the default floor) and the panel's depth.
    ImportFloor IconFloor() const;
    // Every icon's position, This Computer's included: the places new icons must not take.
    QList<QVector3D> IconPositions() const;
    // "Icon" followed by the next value of the icon counter.
    QString NextIconName();
    // Makes the title textures of every icon (or of one) again from their records.
    void RefreshIconTitles();
    void RefreshIconTitle(engine::TGLBaseSceneObject* object);
    // Re-creates an icon in another shape, keeping its title, target, place and size, the title
    // cut to 5. False, with the icon kept, when the new shape cannot be made.
    bool ChangeIconShape(int shapeCode, engine::TGLBaseSceneObject* object);
    // Lays the icons (not This Computer) out in rows on the floor, in drawing order.
    void ArrangeIcons();
    // Selects every icon but This Computer, last drawn first, and lights the selection.
    void SelectAllIcons();
    // Frees every icon but This Computer.
    void DeleteAllIcons();
    // Removes every desktop icon (Tag 86), This Computer included.
    void ClearDesktopIcons();
    // A new colour for an icon: the title picture goes, the title is made again (This Computer
    // keeps its whole title and its colour is remembered for the desktop file).
    void ChangeIconColour(engine::TGLBaseSceneObject* icon, TColor colour);
    // A title picture for an icon; every icon's title is made again.
    void ChangeIconPicture(engine::TGLBaseSceneObject* icon, const QString& pictureFile);

    // What icons show above their titles, so that they look like what they open (icon_pictures.h).
    IconPictures& Pictures() { return *m_pictures; }

    // --- Selection and lighting ---------------------------------------------------------
    bool IsSelected(const engine::TGLBaseSceneObject* object) const;
    void HighlightSelection();
    void UnhighlightSelection();
    // Unlights every icon and task cube that is not selected.
    void ClearHoverHighlights();
    // Lets go of the hovered and menu objects without freeing them (after an error, after the
    // settings panel's OK, after a poll that changed the programs).
    void ForgetPointerObjects();

    // --- The desktop file ---------------------------------------------------------------
    // The desktop as its file keeps it: camera, target, colours, This Computer's place and one
    // record per icon.
    DesktopFile CurrentDesktop() const;
    // A number that differs whenever CurrentDesktop() may differ: the icons, their order, places,
    // shapes, marks and title records, the camera and its target, the colours. Makes no text, so
    // an autosave can tell "nothing changed" without formatting the desktop; a change that puts
    // everything back still counts as a change.
    uint64_t DesktopRevision() const;
    // Replaces the icons, camera and colours by a desktop read before (from fileName, which the
    // log lines name). A model icon whose model cannot be read is kept as a stand-in (see
    // MissingModels) and logged in one line.
    void ApplyDesktop(const DesktopFile& desktop, const QString& fileName = QString());
    // Reads and checks the whole file, then applies it. A bad line raises FileFormatError naming
    // the file and line, and the desktop stays as it was. Undoable (a reset), the desktop before
    // is a step of History; otherwise History starts afresh.
    void LoadDesktopFile(const QString& fileName, bool undoable = false);
    // Writes the desktop whole or not at all (FileCreateError; the old file then stays).
    void SaveDesktopFile(const QString& fileName) const;
    // Writes the desktop to fileName and the companion lines to fileName + "d" (and, for the
    // working desktop, withAnimations, the animations' file) together, after any write in the
    // background has ended (FileCreateError; the old files then stay).
    void SaveDesktopFiles(const QString& fileName, const QStringList& companion, bool withAnimations = false);
    // The same with the desktop as it is now, formatted and written on a thread of its own (the
    // interface goes on meanwhile); a failure's message goes to failed, run on context's thread
    // (context must outlive the model).
    void SaveDesktopFilesInBackground(const QString& fileName, const QStringList& companion, bool withAnimations,
                                      QObject* context, std::function<void(const QString&)> failed);

    // The name each icon gets when CurrentDesktop() is applied again in a run that starts its icon
    // counter at 0 (the working desktop at start-up): "Icon<n>" by its place among the icons.
    QHash<const engine::TGLBaseSceneObject*, QString> IconNamesWhenRead() const;

    // --- Animations -------------------------------------------------------------------------
    // The objects' animations; they belong to their objects (see ObjectAnimations).
    ObjectAnimations Animations { *this };
    // The camera animation that plays each frame: 0 none, 1 and 2 the two swings.
    int CameraAnimation = 0;

    // --- Undo ---------------------------------------------------------------------------
    // The icon changes recorded by the operations above and below (see desktop_history.h).
    DesktopHistory History;
    // Takes back the last recorded change, or does the last undone one again: the desktop file
    // is then what it was before, or after, that change. False when there is none.
    bool Undo();
    bool Redo();
    // Frees one icon: the icon menu's "Delete Icon(s)" (the selection stays).
    void DeleteIcon(engine::TGLBaseSceneObject* icon);
    // A new title cut to maxLength characters (-1: not cut), with allIcons that length for every
    // icon; the title is made again (every icon's with allIcons).
    void ChangeIconTitle(engine::TGLBaseSceneObject* icon, const QString& title, int maxLength, bool allIcons);
    // A drag of objects begins and ends: the icons among them that moved are one step.
    void BeginIconMove(const std::vector<engine::TGLBaseSceneObject*>& objects);
    void EndIconMove();

    // --- Model icons whose model is missing ------------------------------------------------
    // A model icon whose model file could not be read when its desktop was loaded (a drive not
    // mounted, say) stays on the desktop as a cube of its size reading "Model missing", so that it
    // is neither lost nor mistaken for a document. Its record is written back as it was read, at
    // the cube's place (and with a colour or picture given to it since), so the model is back
    // at the next load that finds the file. Keyed by the stand-in's name.
    QHash<QString, DesktopIconRecord> MissingModels;
    // What the title strip says of an icon whose model is missing ("<title> (model missing:
    // <file>)"); the empty text for any other object.
    QString MissingModelNotice(const QString& name) const;

    // --- Icons whose target is gone -------------------------------------------------------
    // Targets (icon hints) known to be gone from the disk: their icons stay, greyed, until the
    // target is back. Not kept in the desktop file: whoever watches the targets says so again.
    QSet<QString> MissingTargets;
    // Marks or unmarks a target and redraws the titles of the icons that open it (greyed when
    // missing). True when the mark changed.
    bool SetTargetMissing(const QString& target, bool missing);
    // What the title strip says of an icon whose target is missing ("<title> (missing: <target>
    // was removed or renamed)"); the empty text for any other object.
    QString MissingTargetNotice(const engine::TGLBaseSceneObject* object) const;
    // A line the title strip shows while the pointer names nothing, until the first menu opens
    // (the newcomer's hint of the first start); empty for none.
    QString StartHint;

    // --- Shared state -------------------------------------------------------------------
    engine::TGLDummyCube* CameraTarget = nullptr;
    engine::TGLCamera* ScnCamera = nullptr;
    engine::TGLLightSource* ScnLight = nullptr;

    float PanelWidth = 7.0f; // W
    float PanelHeight = 0.2f;
    float PanelDepth = 0.8f;
    float PanelFullHeight = 0.8f;
    QRect CornerSquare { 10, 10, 50, 50 };
    TitleStyle Titles;
    ObjectRecords Records;
    TColor ThisComputerColour = -1;
    TColor OtherProcessesColour = clRed;
    QStringList FixedObjects;
    QStringList Selection;
    engine::TGLBaseSceneObject* HoverObject = nullptr;
    engine::TGLBaseSceneObject* MenuObject = nullptr;
    QString ModelFile; // the model used for icons of shape 4
    int IconCounter = 0;
    int TaskCubeCounter = 0;

    // Preferences that the pointer and the icons read.
    bool LightFollowsCamera = true;
    int RotationIntensity = 2; // R: pixels per degree of camera turn (0: turning off)
    int ZoomIntensity = 384;   // Z: pixels per 1.1 times the distance (0: zooming off)
    bool SmoothPanelMovement = true;
    // Reduced motion: the panel moves without gliding, camera animations stand still, hovered
    // icons do not turn, the OtherProcesses cube does not turn (the preferences' "Reduce motion").
    bool ReduceMotion = false;
    bool ImagePreviewOn = false; // the file browser's picture preview
    // The preferences the close reads (the preferences window writes them).
    ShellPreferences Preferences;

private:
    void forget(engine::TGLBaseSceneObject* object);
    // An icon as its desktop-file record holds it.
    DesktopIconRecord iconRecord(const engine::TGLBaseSceneObject* icon) const;
    // Every savable icon's record in file order, read again only where the icon's place count,
    // its title record or its order changed since the last call.
    QList<DesktopIconRecord> currentIconRecords() const;
    // How many icons of a load had each kind of fault; the first OneByOne of each are logged one
    // by one, the rest counted in one line, so a desktop of a hundred thousand faulty icons
    // does not make as many log lines.
    struct IconFaultLog {
        static constexpr int OneByOne = 20;
        int outOfBounds = 0;
        int modelsMissing = 0;
    };
    // Makes an icon from its record, as a loaded desktop does (where names the record in the
    // log's lines; faults, when given, tallies what is logged); null when none can be made.
    engine::TGLBaseSceneObject* makeIcon(const DesktopIconRecord& record, const QString& where,
                                         IconFaultLog* faults = nullptr);
    // The files written with the desktop: the animations' file when withAnimations.
    QList<std::pair<QString, QStringList>> animationsAlongside(bool withAnimations) const;
    // Desktop icons in file order: an icon's place there, the icon at a place (-1, null: none).
    int iconOrdinal(const engine::TGLBaseSceneObject* icon) const;
    engine::TGLBaseSceneObject* iconAt(int ordinal) const;
    // The places of several icons in one walk (-1 for one that is no desktop icon), and with
    // count the number of icons, found in the same walk.
    std::vector<int> iconOrdinals(const std::vector<engine::TGLBaseSceneObject*>& icons, int* count = nullptr) const;
    // ChangeIconColour without the step.
    void recolour(engine::TGLBaseSceneObject* icon, TColor colour);
    // Makes an icon from its record again (This Computer with its record's values).
    engine::TGLBaseSceneObject* remakeIcon(const DesktopIconRecord& record);
    // Makes the icons of places again (null for one that cannot be made), made last...
    std::vector<engine::TGLBaseSceneObject*> remakeIcons(const QList<IconSlot>& places);
    // ... and puts each at its place in file order (places' ordinals ascending).
    void placeIcons(const QList<IconSlot>& places, const std::vector<engine::TGLBaseSceneObject*>& icons);
    void applyStep(const DesktopStep& step, bool forward);
    std::vector<IconMove> m_moveStart; // the icons of a drag, where they stood
    int m_moveIconCount = -1;          // the number of icons then (-1: no drag)
    // The cube standing in for a model icon whose model cannot be read; null when none can be made.
    engine::TGLBaseSceneObject* makeModelStandIn(const DesktopIconRecord& record);
    // Renders a stand-in's face, which reads "Model missing" whatever its title.
    void drawStandInTitle(engine::TGLBaseSceneObject* standIn);
    // Draws again the titles of the icons of a target whose own picture has been read.
    void redrawPictureIcons(const QString& target);

    QString m_userFolder;
    QMetaObject::Connection m_freed;
    std::unique_ptr<DesktopWriter> m_writer;
    // What the titles of every icon were last made from (the style, and the icons, their names
    // and records as DesktopRevision tells them), when making them again would give the same; see
    // RefreshIconTitles.
    struct TitleStamp {
        int quality, heightDivisor;
        bool ellipsis, keepMaterial, noImage;
        QString font;
        float panelWidth;
        uint64_t desktop;
        bool operator==(const TitleStamp&) const = default;
    };
    TitleStamp titleStamp() const;
    void noteTitlesMade();
    std::optional<TitleStamp> m_titlesMade;
    // FindObject's answers, good for the scene's StructureChanges() they were found at.
    mutable QHash<QString, engine::TGLBaseSceneObject*> m_found;
    mutable uint64_t m_foundFor = ~uint64_t(0);
    std::unique_ptr<IconPictures> m_pictures;
    // currentIconRecords()'s last answer, with the icon each record was read from, its
    // PlaceChangeCount() and the hash of its lower-cased name then, and Records.Revision() then
    // (none before the first read). A save of a desktop of 100,000 icons read them all on the
    // interface thread for a tenth of a second.
    struct ReadIcon {
        uint64_t serial, placeChanges;
        size_t nameHash;
    };
    mutable QList<DesktopIconRecord> m_readRecords;
    mutable std::vector<ReadIcon> m_readIcons;
    mutable std::optional<uint64_t> m_readAtRecords;
};

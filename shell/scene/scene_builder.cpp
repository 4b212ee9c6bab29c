// The fixed part of the 3D desktop: camera, light, start panel, floor and This Computer, and the
// graphics settings read while it is built.
#include "common/conversions.h"
#include "common/cvsaver.h"
#include "common/errors.h"
#include "common/graphics_settings.h"
#include "engine/camera.h"
#include "engine/fullscreenviewer.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/viewer.h"
#include "shell/display_mode_hook.h"
#include "shell/main_window.h"

#include <QFileInfo>

// The object needs its final name, and its tag if it is an icon, before this call: the title text
// depends on both, and the record is stored under the name. Colour and size come from whatever
// Titles holds at that moment.
void TForm1::MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& picture)
{
    ::MakeTitleTexture(object, title, picture, Titles, Records, ProgramFolder(), PanelWidth);
}

// The order matters. Sizes and title style are set before the builders that read them, old title
// records go before new ones are appended, and the floor is built before This Computer, which
// looks up its height. The sky is moved last, when the other objects are in place.
void TForm1::BuildScene()
{
    // An invisible cube that serves only as the point the camera looks at, so it has to exist
    // before SetTargetObject.
    CameraTarget = SceneRoot()->AddNewChild<engine::TGLDummyCube>();
    CameraTarget->SetName(QStringLiteral("CameraTarget"));
    CameraTarget->SetPosition(-0.0426f, 0.f, -6.9302f);
    CameraTarget->SetCubeSize(1.f);
    CameraTarget->SetVisible(false);

    ScnCamera = GLD->cameras()->AddNewChild<engine::TGLCamera>();
    ScnCamera->SetName(QStringLiteral("ScnCamera"));
    ScnCamera->SetCameraStyle(engine::csPerspective);
    ScnCamera->SetFocalLength(120.f);
    ScnCamera->SetNearPlaneBias(1.f);
    ScnCamera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
    ScnCamera->SetSceneScale(1.f);
    ScnCamera->SetTargetObject(CameraTarget);
    Scn->SetCamera(ScnCamera);
    GLFullScreenViewer1->SetCamera(ScnCamera);

    ScnLight = SceneRoot()->AddNewChild<engine::TGLLightSource>();
    ScnLight->SetName(QStringLiteral("ScnLight"));
    ScnLight->SetLightStyle(engine::lsOmni);
    ScnLight->SetPosition(9.f, 9.f, 9.f);
    ScnLight->SetAmbient({ 0.f, 0.f, 0.f, 1.f });
    ScnLight->SetDiffuse({ 1.f, 1.f, 1.f, 1.f });
    ScnLight->SetSpecular({ 0.9f, 0.9f, 0.9f, 1.f });
    // Constant 1 with linear and quadratic 0 means the light does not weaken with distance.
    ScnLight->SetConstAttenuation(1.f);
    ScnLight->SetLinearAttenuation(0.f);
    ScnLight->SetQuadraticAttenuation(0.f);
    ScnLight->SetShining(true);
    // A cut-off of 180 degrees means no cone, so the spot direction and exponent below have no
    // visible effect.
    ScnLight->SetSpotCutOff(180.f);
    ScnLight->SetSpotDirection({ 0.f, 0.f, -1.f });
    ScnLight->SetSpotExponent(0.f);

    PanelWidth = 7.0f;
    PanelHeight = 0.2f;
    PanelDepth = 0.8f;
    PanelFullHeight = 0.8f;
    CornerSquare = QRect(10, 10, 50, 50);
    LightFollowsCamera = true;
    // At quality 5 and divisor 4 a text of five characters gives an image 5 * 63 / 5 = 63 pixels
    // wide and 100 / 4 = 25 high, and a 60-point font is drawn at 12.
    Titles.quality = 5;
    Titles.heightDivisor = 4;
    Titles.keepMaterial = false;
    Titles.noImage = false;
    Titles.maxLength = 5;

    FixedObjects.clear();
    // Emptied first because a load that yields no lines leaves the list as it was.
    Records.Clear();
    const QString recordsFile = ProgramFolder() + QLatin1String("stcEng.dll");
    if (QFileInfo::exists(recordsFile))
        Records.LoadFromFile(recordsFile);
    // The first record of a name wins, so title records left from the saved file would hide the
    // ones the builders are about to append.
    Records.PurgeTitleRecords();

    ReadGraphicsSettings();
    BuildStartPanel();
    BuildFloor();
    BuildThisComputer();
    OtherProcessesColour = Panel20->Color();
    BuildOtherProcesses();
    RefreshTaskLists();
    BuildTaskCubes();
    SkyDomeFirst();
}

void TForm1::BuildStartPanel()
{
    auto* panel = SceneRoot()->AddNewChild<engine::TGLCube>();
    panel->SetName(QStringLiteral("SPanel"));
    // Panel and button share the full width of 7: the panel is 6 wide and centred at x = 0.5,
    // covering -2.5 to 3.5, and the button fills -3.5 to -2.5.
    panel->SetWidth(PanelWidth - PanelWidth / 7.f);
    panel->SetHeight(PanelHeight);
    panel->SetDepth(PanelDepth);
    panel->SetPosition(PanelWidth / 14.f, 0.1f, 0.f);
    panel->Material().FrontProperties().SetDiffuse({ 0.f, 0.f, 0.f, 1.f });
    panel->SetVisible(true);
    FixedObjects << panel->Name();

    auto* button = panel->AddNewChild<engine::TGLCube>();
    button->SetName(QStringLiteral("SButton"));
    button->SetWidth(PanelWidth / 7.f);
    button->SetHeight(PanelHeight);
    button->SetDepth(PanelDepth);
    // Relative to the panel, its parent: -3.5 here is x = -3.0 in the scene.
    button->SetPosition(-PanelWidth / 2.f, 0.f, 0.f);
    Titles.colour = QColorToColor(QColor(196, 255, 255));
    MakeTitleTexture(button, QStringLiteral("Start"), QString());
    FixedObjects << button->Name();
}

void TForm1::BuildFloor()
{
    auto* floor = SceneRoot()->AddNewChild<engine::TGLPlane>();
    floor->SetName(QStringLiteral("app_floor"));
    floor->SetWidth(PanelWidth);
    floor->SetHeight(8.8f);
    // The centre lies at z = -3.5 - 0.8 = -4.3. Once laid flat, the plane's height of 8.8 runs
    // along z from -8.7 to 0.1, so its front edge ends beneath the start panel.
    floor->SetPosition(0.f, 0.f, -(floor->Width() / 2.f) - PanelDepth);
    floor->SetPitchAngle(90.f);
    floor->SetVisible(true);
    // Keeps the floor visible from both sides, whatever face culling the settings choose for the
    // scene.
    floor->Material().SetFaceCulling(engine::fcNoCull);
    Titles.colour = clTeal;
    // With no title and no picture the texture is plain teal, but a record for app_floor is still
    // appended.
    MakeTitleTexture(floor, QString(), QString());
    FixedObjects << floor->Name();
}

void TForm1::BuildThisComputer()
{
    auto* cube = SceneRoot()->AddNewChild<engine::TGLCube>();
    cube->SetName(QStringLiteral("ThisComp"));
    cube->SetVisible(true);
    cube->SetWidth(1.5f);
    cube->SetHeight(0.5f);
    cube->SetDepth(0.5f);
    float floorHeight = 8.8f;
    if (auto* floor = dynamic_cast<engine::TGLPlane*>(GLD->FindSceneObject(QStringLiteral("app_floor"))))
        floorHeight = floor->Height();
    // The left edge is 0.1 inside the floor's: x = -3.5 + 0.75 + 0.1 = -2.65. Half the cube's
    // height puts its base at y = 0, and z = 1.2 - 8.8 = -7.6 is near the far edge.
    cube->SetPosition(-PanelWidth / 2.f + 0.75f + 0.1f, 0.25f, 1.2f - floorHeight);
    // Set before the title is made, since icon titles are not padded with spaces.
    cube->SetTag(TagIcon);
    cube->SetHint(QLatin1String(ThisComputerHint));
    // Any negative value counts as no colour chosen, and red is stored in its place.
    if (ThisComputerColour <= -1)
        ThisComputerColour = clRed;
    Titles.colour = ThisComputerColour;
    MakeTitleTexture(cube, QStringLiteral("This Computer"), QString());
    Titles.colour = clWhite;
}

void TForm1::SkyDomeFirst()
{
    engine::TGLBaseSceneObject* sky = GLD->FindSceneObject(QStringLiteral("SkyEffect"));
    if (!sky || sky->Parent() != SceneRoot())
        return;
    // One call per child of the root is enough to reach first place from any position.
    for (int i = 0; i < SceneRoot()->Count(); ++i)
        sky->MoveUp();
}

void TForm1::ReadGraphicsSettings()
{
    const QString fileName = ProgramFolder() + QLatin1String(GraphicsSettingsFileName);
    GraphicsSettings settings;
    if (!QFileInfo(fileName).isFile()) {
        // A missing file is no reason for an empty desktop: use the settings program's defaults.
        settings = DefaultGraphicsSettings();
        WriteLog(QStringLiteral("%1: file not found; using full-screen off, face culling on, no translucency")
                     .arg(fileName));
    } else {
        try {
            TCVSaver store;
            store.LoadIfExists(fileName);
            settings = ReadGraphicsSettingsValues(store);
        } catch (const ConvertError& error) {
            // One value that cannot be converted discards the whole file's settings, so file
            // values and defaults are never mixed.
            settings = DefaultGraphicsSettings();
            WriteLog(QStringLiteral("%1: %2; using full-screen off, face culling on, no translucency")
                         .arg(fileName, error.message()));
        }
    }

    if (settings.fullScreen) {
        const int depth = settings.depth == 8 || settings.depth == 16 || settings.depth == 24 || settings.depth == 32
            ? settings.depth
            : GLFullScreenViewer1->ScreenDepth();
        // Size and depth are set before activation, and the hook's error is read right after it to
        // learn whether the switch worked. An unlisted depth such as 15 falls back to the screen's
        // own.
        GLFullScreenViewer1->SetScreenSize(settings.width, settings.height, depth);
        GLFullScreenViewer1->SetActive(true);
        if (!m_displayModeHook->LastError().isEmpty()) {
            // A mode the display cannot show: stay in the window rather than show a broken screen.
            GLFullScreenViewer1->SetActive(false);
            WriteLog(QStringLiteral("%1: screen mode %2x%3 could not be set (%4); full-screen mode is off")
                         .arg(fileName).arg(settings.width).arg(settings.height).arg(m_displayModeHook->LastError()));
        }
    }
    Scn->SetFaceCulling(settings.faceCulling);
    // The blend level; shown as the window's opacity where a compositing manager draws it.
    AlphaBlendValue = settings.transparent ? 253 : 255;
    // The divisor must be floating point: 253 / 255.0 is about 0.992, while integer division would
    // give 0, an invisible window.
    setWindowOpacity(AlphaBlendValue / 255.0);
    GraphicsSettingsApplied = true;
}

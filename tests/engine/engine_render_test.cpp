// Rendering on the X display: frames drawn offscreen and read back pixel by pixel. Also writes a
// picture of a small desktop scene to the temporary folder (engine_demo.png) for a person to look at.
#include "engine/camera.h"
#include "engine/freeform.h"
#include "engine/fullscreenviewer.h"
#include "engine/offscreen.h"
#include "engine/scene.h"
#include "engine/shapes.h"
#include "engine/skydome.h"
#include "engine/viewer.h"
#include "tests/engine/sparks.h"

#include <QDir>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

using namespace engine;

namespace {

::testing::AssertionResult colourNear(QColor actual, QColor expected, int tolerance = 6)
{
    const int d = std::max({ std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                             std::abs(actual.blue() - expected.blue()) });
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << qPrintable(actual.name()) << " is not near "
                                         << qPrintable(expected.name());
}

// An unlit, emissive material shows exactly its colour, whatever the lights.
void paintFlat(TGLBaseSceneObject* object, const TGLColor& colour)
{
    object->Material().FrontProperties().SetDiffuse(TGLColor(0, 0, 0, colour.alpha));
    object->Material().FrontProperties().SetEmission(colour);
    object->Material().FrontProperties().SetAmbient(TGLColor(0, 0, 0));
    object->Material().BackProperties() = object->Material().FrontProperties();
}

class Render : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        offscreen = new TGLOffscreenRenderer;
        ok = offscreen->initialize();
    }
    static void TearDownTestSuite()
    {
        delete offscreen;
        offscreen = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ok) << offscreen->errorString().toStdString();
        target = new TGLDummyCube(scene.root());
        camera = new TGLCamera(scene.cameras());
        camera->SetFocalLength(120);
        camera->SetPosition(0, 0, 10);
        camera->SetTargetObject(target);
        buffer.BackgroundColor = TGLColor::fromRgb(10, 20, 200);
    }
    QImage render() { return offscreen->render(scene, camera, buffer, size); }
    QPoint pixelOf(const QVector3D& world) const { return pixelOfIn(size, world); }
    QPoint pixelOfIn(QSize view, const QVector3D& world) const { return camera->WorldToScreen(view, world)->toPoint(); }

    static inline TGLOffscreenRenderer* offscreen = nullptr;
    static inline bool ok = false;
    TGLScene scene;
    TGLDummyCube* target;
    TGLCamera* camera;
    TGLSceneBuffer buffer;
    const QSize size { 160, 120 };
};

} // namespace

TEST_F(Render, AnEmptySceneShowsTheBackgroundColour)
{
    const QImage image = render();
    ASSERT_EQ(image.size(), size);
    for (QPoint p : { QPoint(0, 0), QPoint(80, 60), QPoint(159, 119) })
        EXPECT_TRUE(colourNear(image.pixelColor(p), QColor(10, 20, 200)));
}

TEST_F(Render, ARedCubeAppearsWhereItsProjectionSays)
{
    auto* cube = new TGLCube(scene.root());
    cube->SetPosition(2, 1, 0);
    paintFlat(cube, TGLColor(1, 0, 0));
    const QImage image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 2, 1, 0 })), Qt::red));
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 2.4f, 1.4f, 0.5f })), Qt::red));
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 0, 0, 0 })), QColor(10, 20, 200)));
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 2, -0.2f, 0.5f })), QColor(10, 20, 200)));
}

TEST_F(Render, AModelFileIsDrawnWithTheObjectsMaterial)
{
    auto* model = new TGLFreeForm(scene.root());
    ASSERT_TRUE(model->LoadFromFile(HV_TEST_FIXTURES "/engine/pyramid.obj"));
    model->SetPosition(0, -1, 0);
    paintFlat(model, TGLColor(1, 0, 1));
    const QImage image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 0, 0, 0.5f })), Qt::magenta));
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 0.9f, 0.8f, 0 })), QColor(10, 20, 200))); // beside the apex
}

TEST_F(Render, ALitCubeIsBrighterOnTheSideFacingTheLight)
{
    auto* cube = new TGLCube(scene.root());
    cube->SetTurnAngle(30);
    cube->Material().FrontProperties().SetDiffuse(TGLColor(1, 1, 1));
    auto* light = new TGLLightSource(scene.root());
    light->SetPosition(20, 0, 5);
    const QImage image = render();
    const QColor right = image.pixelColor(pixelOf({ 0.35f, 0, 0.3f }));
    const QColor left = image.pixelColor(pixelOf({ -0.35f, 0, 0.55f }));
    EXPECT_GT(right.red(), left.red() + 40);
}

TEST_F(Render, LightsOfEveryKindAddUpInAnyOrder)
{
    // A dim grey cube face turned to the camera, lit by lights of each kind, alone and together
    // in several tree orders. Below saturation each light adds what it adds alone.
    auto* cube = new TGLCube(scene.root());
    cube->Material().FrontProperties().SetDiffuse(TGLColor(0.3f, 0.3f, 0.3f));
    cube->Material().FrontProperties().SetAmbient(TGLColor(0.1f, 0.1f, 0.1f));
    const QPoint face = pixelOf({ 0, 0, 0.5f });
    enum Kind { Parallel, Point, SpotAt, SpotAway };
    auto addLight = [&](Kind kind) {
        auto* light = new TGLLightSource(scene.root());
        light->SetDiffuse(TGLColor(0.6f, 0.6f, 0.6f));
        light->SetAmbient(TGLColor(0, 0, 0));
        light->SetPosition(0, 0, 6);
        light->SetLightStyle(kind == Parallel ? lsParallel : kind == Point ? lsOmni : lsSpot);
        if (kind == Parallel)
            light->SetDirection({ 0.6f, 0, -0.8f }); // it shines along its direction, onto the face at a slant
        if (kind == SpotAt || kind == SpotAway) {
            light->SetSpotCutOff(20);
            light->SetSpotDirection(kind == SpotAt ? QVector3D(0, 0, -1) : QVector3D(0, 0, 1));
        }
        return light;
    };
    auto litBy = [&](const std::vector<Kind>& kinds) {
        std::vector<TGLLightSource*> lights;
        for (Kind k : kinds)
            lights.push_back(addLight(k));
        const int red = render().pixelColor(face).red();
        for (TGLLightSource* light : lights)
            delete light;
        return red;
    };
    const int dark = litBy({});
    std::map<Kind, int> alone;
    for (Kind k : { Parallel, Point, SpotAt, SpotAway })
        alone[k] = litBy({ k }) - dark;
    // Diffuse 0.3 x light 0.6 x the cosine of the angle of incidence, of 255.
    EXPECT_NEAR(alone[Parallel], 0.3 * 0.6 * 0.8 * 255, 3);
    EXPECT_NEAR(alone[Point], 0.3 * 0.6 * 255, 3);
    EXPECT_NEAR(alone[SpotAt], 0.3 * 0.6 * 255, 3);
    EXPECT_EQ(alone[SpotAway], 0);
    const std::vector<std::vector<Kind>> sets = {
        { SpotAway, Parallel },        { SpotAt, Point },           { Point, Parallel },
        { SpotAway, Point, Parallel }, { Parallel, SpotAt, Point }, { SpotAt, SpotAway, Point, Parallel },
    };
    for (const auto& set : sets) {
        int expected = dark;
        for (Kind k : set)
            expected += alone[k];
        ASSERT_LT(expected, 250) << "the case saturates and proves nothing";
        EXPECT_NEAR(litBy(set), expected, 3) << "lights " << ::testing::PrintToString(set);
    }
}

namespace {
// A picture in four coloured quarters: red top left, green top right, blue bottom left, white.
QImage quarters(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, Qt::white);
    return picture;
}
} // namespace

// Small pictures live in shared texture arrays, large ones in textures of their own; both ways
// must show the same picture, and a picture may move from one way to the other.
TEST_F(Render, TexturedPlanesShowSmallAndLargePicturesTheRightWayUp)
{
    auto* plane = new TGLPlane(scene.root());
    plane->SetWidth(4);
    plane->SetHeight(4);
    paintFlat(plane, TGLColor(1, 1, 1));
    TGLTexture& texture = plane->Material().Texture();
    texture.SetEnabled(true);
    texture.SetTextureMode(tmModulate);
    for (QSize pictureSize : { QSize(64, 64), QSize(512, 300), QSize(200, 40) }) {
        texture.SetImage(quarters(pictureSize));
        const QImage image = render();
        const char* what = pictureSize.width() > 256 ? "own texture" : "array layer";
        EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ -1, 1, 0 })), Qt::red)) << what;
        EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 1, 1, 0 })), Qt::green)) << what;
        EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ -1, -1, 0 })), Qt::blue)) << what;
        EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 1, -1, 0 })), Qt::white)) << what;
    }
}

TEST_F(Render, ObjectsWithDifferentTitlesShareADrawYetShowTheirOwn)
{
    const QColor colours[] = { Qt::red, Qt::green, Qt::yellow };
    std::vector<TGLCube*> cubes;
    for (int i = 0; i < 3; ++i) {
        auto* cube = new TGLCube(scene.root());
        cube->SetPosition(-2 + 2 * i, 0, 0);
        paintFlat(cube, TGLColor(1, 1, 1));
        QImage title(63, 25, QImage::Format_RGB32);
        title.fill(colours[i]);
        cube->Material().Texture().SetEnabled(true);
        cube->Material().Texture().SetTextureMode(tmModulate);
        cube->Material().Texture().SetImage(title);
        cubes.push_back(cube);
    }
    const QImage image = render();
    EXPECT_EQ(offscreen->renderer().lastDrawCalls(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ -2.f + 2 * i, 0, 0.5f })), colours[i])) << i;
}

// A title of 113 x 25 pixels takes a 128 x 32 layer (22 KB with its mipmaps), not a 256 x 64
// one (87 KB): at 10,000 icons the titles alone held 870 MB.
TEST_F(Render, ATitleTakesALayerOfItsOwnSizeClass)
{
    TGLOffscreenRenderer own; // its own layers, whatever the other tests left in theirs
    ASSERT_TRUE(own.initialize()) << own.errorString().toStdString();
    own.renderer().setCoarseLayers(false); // whole chains, whatever the cubes' size on screen
    for (int i = 0; i < 40; ++i) {
        auto* cube = new TGLCube(scene.root());
        cube->SetPosition(-3.f + 0.15f * i, 0, 0);
        cube->SetWidth(0.1f);
        QImage title(113, 25, QImage::Format_RGB16);
        title.fill(QColor::fromHsv(i * 9, 255, 255));
        cube->Material().Texture().SetEnabled(true);
        cube->Material().Texture().SetImage(title);
    }
    own.renderFrame(scene, camera, buffer, size);
    EXPECT_EQ(own.renderer().lastObjectCount(), 40);
    // Arrays of 16 and 32 layers of 128 x 32 and their eight levels.
    qint64 bytes = 0;
    for (int level = 0; level < 8; ++level)
        bytes += qint64(16 + 32) * std::max(1, 128 >> level) * std::max(1, 32 >> level) * 4;
    EXPECT_EQ(own.renderer().layerBytes(), bytes);
}

// Titles seen small take layers of their coarse levels only, and every pixel comes out as with
// whole chains: shapes whose texture runs over faces, round sides and slanted planes, from far
// (a few pixels: a base of 3 to 5) to near (the whole chain), the camera then coming nearer (the
// layers are made again with more levels) and going round, with and without multisampling.
TEST_F(Render, TitlesSeenSmallTakeTheirCoarseLevelsOnlyAndLookTheSame)
{
    TGLOffscreenRenderer coarse, whole;
    ASSERT_TRUE(coarse.initialize()) << coarse.errorString().toStdString();
    ASSERT_TRUE(whole.initialize()) << whole.errorString().toStdString();
    whole.renderer().setCoarseLayers(false);
    auto* light = new TGLLightSource(scene.root());
    light->SetPosition(5, 8, 9);
    QFont font("Liberation Sans");
    font.setPointSize(12);
    font.setBold(true);
    for (int i = 0; i < 60; ++i) {
        TGLBaseSceneObject* object = nullptr;
        const float size = 0.05f + 0.03f * float(i % 7) + (i % 13 == 0 ? 1.2f : 0.f);
        switch (i % 5) {
        case 0: {
            auto* cube = new TGLCube(scene.root());
            cube->SetWidth(size * (i % 3 == 0 ? 3 : 1));
            cube->SetHeight(size);
            cube->SetDepth(size);
            object = cube;
            break;
        }
        case 1: {
            auto* sphere = new TGLSphere(scene.root());
            sphere->SetRadius(size / 2);
            object = sphere;
            break;
        }
        case 2: {
            auto* cylinder = new TGLCylinder(scene.root());
            cylinder->SetTopRadius(size / 2);
            cylinder->SetBottomRadius(size / 2);
            cylinder->SetHeight(size);
            object = cylinder;
            break;
        }
        case 3: {
            auto* cone = new TGLCone(scene.root());
            cone->SetBottomRadius(size / 2);
            cone->SetHeight(size);
            object = cone;
            break;
        }
        default: {
            auto* plane = new TGLPlane(scene.root());
            plane->SetWidth(size * 2);
            plane->SetHeight(size);
            object = plane;
            break;
        }
        }
        // Rows going away from the eye, turned every way.
        object->SetPosition(-3.f + 0.5f * float(i % 12), -1.f + 0.6f * float(i / 12), -4.f * float(i % 4));
        object->SetRollAngle(float(i * 29 % 90));
        object->SetTurnAngle(float(i * 47 % 360));
        object->SetPitchAngle(float(i * 13 % 70));
        const QString text = QStringLiteral("Doc%1").arg(i);
        QImage title(int(text.size()) * 63 / 5 + i % 9, 25, QImage::Format_RGB16);
        title.fill(QColor::fromHsv(i * 37 % 360, 120 + i % 100, 255));
        QPainter painter(&title);
        painter.setFont(font);
        painter.drawText(1, 1 + QFontMetrics(font).ascent(), text);
        painter.end();
        TGLTexture& texture = object->Material().Texture();
        texture.SetEnabled(true);
        texture.SetTextureMode(tmModulate);
        texture.SetImage(title);
    }
    const QSize view(640, 480);
    camera->SetPosition(0, 2, 40);
    const auto same = [&](const char* when) {
        const QImage a = coarse.render(scene, camera, buffer, view), b = whole.render(scene, camera, buffer, view);
        ASSERT_EQ(a.size(), b.size());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differing, 0) << when;
    };
    same("far");
    EXPECT_LT(coarse.renderer().layerBytes() * 3, whole.renderer().layerBytes()) << "small titles take small layers";
    camera->SetPosition(0, 0, 8);
    same("nearer");
    camera->MoveAroundTarget(20, 35);
    same("turned");
    buffer.AntiAliasing = aa2x;
    same("multisampled");
}

// Small titles take coarse layers, and neighbours in the drawing order that could each take a
// coarser one of its own still share one array and so one draw: a row of cubes and spheres far
// off (a sphere's title runs round it, so it needs finer levels than a cube's of its size).
TEST_F(Render, TitlesOfMixedShapesSeenSmallStillShareADraw)
{
    TGLOffscreenRenderer own;
    ASSERT_TRUE(own.initialize()) << own.errorString().toStdString();
    for (int i = 0; i < 200; ++i) {
        TGLBaseSceneObject* object = nullptr;
        if (i % 2 == 0) {
            auto* cube = new TGLCube(scene.root());
            cube->SetWidth(0.12f);
            cube->SetHeight(0.12f);
            cube->SetDepth(0.12f);
            object = cube;
        } else {
            auto* sphere = new TGLSphere(scene.root());
            sphere->SetRadius(0.06f);
            object = sphere;
        }
        object->SetPosition(-3.5f + float(i % 35) / 5.f, 0, -float(i / 35) / 3.5f);
        paintFlat(object, TGLColor(1, 1, 1));
        QImage title(63, 25, QImage::Format_RGB16);
        title.fill(QColor::fromHsv(i * 37 % 360, 200, 255));
        object->Material().Texture().SetEnabled(true);
        object->Material().Texture().SetTextureMode(tmModulate);
        object->Material().Texture().SetImage(title);
    }
    camera->SetPosition(0, 3, 12);
    own.renderFrame(scene, camera, buffer, QSize(640, 480));
    EXPECT_EQ(own.renderer().lastObjectCount(), 200);
    // An array per 16, 32, 64 and then 128 layers: a draw each, a few more where a row starts.
    EXPECT_LE(own.renderer().lastDrawCalls(), 8);
}

// Titles as the shell makes them (a bold sans serif on a 25-pixel bitmap 63 / 5 pixels a
// character, its colour modulated by the lit white cube) on icons of the shell's sizes, seen
// from its start-up camera at the design's 1006 x 681. The reference was drawn when every title
// filled a 256 x 64 layer; titles now take a layer of their own size class and must look the
// same. Writes titles_now.png and titles_difference.png into the temporary folder.
TEST_F(Render, TitlesLookAsTheyDidWhenEveryTitleFilledALargeLayer)
{
    const QSize design(1006, 681);
    camera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
    target->SetPosition(-0.0426f, 0, -6.9302f);
    auto* light = new TGLLightSource(scene.root());
    light->SetPosition(9, 9, 9);
    buffer.BackgroundColor = TGLColor::fromRgb(40, 40, 40);
    const struct {
        const char* title;
        QRgb colour;
        QVector3D place;
        float size;
    } icons[] = {
        { "Docu", qRgb(255, 255, 255), { -2.5f, 0, -1.5f }, 0.5f },
        { "Home", qRgb(192, 255, 255), { -1.5f, 0, -2.5f }, 0.4f },
        { "Mus", qRgb(255, 255, 0), { -0.5f, 0, -4.f }, 0.25f },
        { "Document", qRgb(255, 192, 128), { 0.7f, 0, -1.2f }, 0.5f },
        { "Pictures", qRgb(255, 255, 255), { 2.f, 0, -3.f }, 0.4f },
        { "Downloads", qRgb(128, 255, 128), { 1.f, 0, -6.f }, 0.25f },
        { "This Computer", qRgb(255, 0, 0), { -2.2f, 0, -6.5f }, 0.5f },
    };
    QFont font("Liberation Sans");
    font.setPointSize(12);
    font.setBold(true);
    for (const auto& icon : icons) {
        auto* cube = new TGLCube(scene.root());
        const bool wide = QByteArray(icon.title) == "This Computer";
        cube->SetWidth(wide ? 3 * icon.size : icon.size);
        cube->SetHeight(icon.size);
        cube->SetDepth(icon.size);
        cube->SetPosition(icon.place + QVector3D(0, icon.size / 2, 0));
        QImage title(int(strlen(icon.title)) * 63 / 5, 25, QImage::Format_RGB16);
        title.fill(QColor(icon.colour));
        QPainter painter(&title);
        painter.setFont(font);
        painter.drawText(1, 1 + QFontMetrics(font).ascent(), QString::fromLatin1(icon.title));
        painter.end();
        TGLTexture& texture = cube->Material().Texture();
        texture.SetEnabled(true);
        texture.SetTextureMode(tmModulate);
        texture.SetImage(title);
    }
    const QImage now = offscreen->render(scene, camera, buffer, design).convertToFormat(QImage::Format_RGB32);
    now.save(QDir::temp().filePath("titles_now.png"));
    const QString referenceFile = HV_TEST_FIXTURES "/engine/titles_in_large_layers.png";
    if (qEnvironmentVariableIsSet("HV_WRITE_TITLE_REFERENCE"))
        now.save(referenceFile);
    const QImage before = QImage(referenceFile).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(before.size(), now.size()) << referenceFile.toStdString();
    QImage difference(now.size(), QImage::Format_RGB32);
    double sum = 0;
    int far = 0;
    for (int y = 0; y < now.height(); ++y)
        for (int x = 0; x < now.width(); ++x) {
            const QRgb a = now.pixel(x, y), b = before.pixel(x, y);
            const int d = std::max(
                { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
            sum += d;
            far += d > 48;
            difference.setPixel(x, y, qRgb(std::min(255, d * 4), std::min(255, d * 4), std::min(255, d * 4)));
        }
    difference.save(QDir::temp().filePath("titles_difference.png"));
    const double pixels = double(now.width()) * now.height();
    EXPECT_LT(sum / pixels, 0.25) << "mean difference of a channel";
    EXPECT_LT(far / pixels, 0.001) << "share of pixels differing by more than 48 levels";
}

TEST_F(Render, ModulateMultipliesANewPictureReplacesAndDisabledShowsThePlainColour)
{
    QImage picture = quarters(QSize(64, 64));
    auto* plane = new TGLPlane(scene.root());
    plane->SetWidth(4);
    plane->SetHeight(4);
    paintFlat(plane, TGLColor(1, 1, 1));
    TGLTexture& texture = plane->Material().Texture();
    texture.SetEnabled(true);
    texture.SetImage(picture);
    texture.SetTextureMode(tmModulate);

    QImage image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 1, 1, 0 })), Qt::green));

    // Modulate multiplies by the lit colour; a new picture replaces the uploaded one.
    paintFlat(plane, TGLColor(1, 0, 0));
    picture.fill(Qt::white);
    texture.SetImage(picture);
    image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 1, 1, 0 })), Qt::red));
    // Disabled: the plain colour.
    texture.SetEnabled(false);
    paintFlat(plane, TGLColor(0, 1, 0));
    image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ -1, -1, 0 })), Qt::green));
}

TEST_F(Render, TransparentMaterialsBlendWithWhatIsBehind)
{
    auto* back = new TGLCube(scene.root());
    back->SetPosition(0, 0, -2);
    paintFlat(back, TGLColor(1, 0, 0));
    auto* front = new TGLPlane(scene.root()); // drawn after the cube, as the drawing order says
    paintFlat(front, TGLColor(0, 0, 1, 0.5f));
    front->Material().SetBlendingMode(bmTransparency);
    EXPECT_TRUE(colourNear(render().pixelColor(pixelOf({ 0, 0, 0 })), QColor(128, 0, 128), 8));
    front->Material().SetBlendingMode(bmOpaque);
    EXPECT_TRUE(colourNear(render().pixelColor(pixelOf({ 0, 0, 0 })), QColor(0, 0, 255)));
}

TEST_F(Render, Exp2FogGetsDenserWithDistance)
{
    buffer.FogEnable = true;
    buffer.FogEnvironment.FogMode = fmExp2;
    buffer.FogEnvironment.FogDistance = fdEyeRadial;
    buffer.FogEnvironment.FogColor = TGLColor(0, 0, 0, 0.06f); // alpha is the density
    const float distances[] = { 4, 10, 20, 30 };
    std::vector<QVector3D> centres;
    for (int i = 0; i < 4; ++i) {
        auto* cube = new TGLCube(scene.root());
        // Each cube's front face at the given distance from the eye, in a row across the view.
        const float z = 10 - distances[i] - 0.5f;
        const float x = (i - 1.5f) * 0.3f * (10 - z);
        cube->SetPosition(x, 0, z);
        paintFlat(cube, TGLColor(1, 1, 1));
        centres.push_back({ x, 0, z + 0.5f });
    }
    const QImage image = render();
    int previous = 256;
    for (int i = 0; i < 4; ++i) {
        const QVector3D eyeToFace = centres[i] - camera->Position();
        const float expected = 255.f * std::exp(-std::pow(0.06f * eyeToFace.length(), 2.f));
        const int value = image.pixelColor(pixelOf(centres[i])).red();
        EXPECT_NEAR(value, expected, 6) << "cube at distance " << distances[i];
        EXPECT_LT(value, previous);
        previous = value;
    }
}

TEST_F(Render, FaceCullingFollowsTheViewerUnlessTheMaterialDecides)
{
    auto* plane = new TGLPlane(scene.root()); // turned away: the camera sees its back
    plane->SetWidth(3);
    plane->SetHeight(3);
    plane->SetTurnAngle(180);
    paintFlat(plane, TGLColor(1, 1, 0));
    struct Case {
        bool bufferCulling;
        TGLFaceCulling material;
        bool visible;
    };
    const Case cases[] = {
        { true, fcBufferDefault, false },
        { false, fcBufferDefault, true },
        { true, fcNoCull, true },
        { false, fcCull, false },
    };
    for (const Case& c : cases) {
        buffer.FaceCulling = c.bufferCulling;
        plane->Material().SetFaceCulling(c.material);
        const QColor seen = render().pixelColor(80, 60);
        EXPECT_TRUE(colourNear(seen, c.visible ? QColor(Qt::yellow) : QColor(10, 20, 200)))
            << "viewer culling " << c.bufferCulling << ", material " << c.material;
    }
}

TEST_F(Render, ObjectsOutOfSightAreLeftOutAndTheRestDrawn)
{
    auto* inside = new TGLCube(scene.root());
    paintFlat(inside, TGLColor(1, 0, 0));
    auto* edge = new TGLCube(scene.root()); // its centre is out of the view, one corner is in it
    edge->SetWidth(2);
    edge->SetPosition(7.2f, 0, 0);
    paintFlat(edge, TGLColor(0, 1, 0));
    auto* behind = new TGLCube(scene.root());
    behind->SetPosition(0, 0, 20);
    const QImage image = render();
    EXPECT_EQ(offscreen->renderer().lastObjectCount(), 2);
    EXPECT_TRUE(colourNear(image.pixelColor(159, 60), Qt::green));
}

// The stream of a frame takes its room once: a reserve per object copied the whole stream per
// object, which made the first frame of a large desktop quadratic in its icons (minutes at 100,000).
TEST_F(Render, TheStreamOfTwentyThousandIconsTakesItsRoomOnceAFrame)
{
    const int columns = 200, rows = 100;
    const auto addIcons = [&](int first) {
        for (int i = first; i < first + columns * rows / 2; ++i) {
            auto* icon = new TGLCube(scene.root());
            icon->SetWidth(0.02f);
            icon->SetHeight(0.02f);
            icon->SetDepth(0.02f);
            icon->SetPosition(-4.f + 8.f * float(i % columns) / columns, -3.f + 6.f * float(i / columns) / rows, 0);
            paintFlat(icon, TGLColor(1, 1, 0));
        }
    };
    addIcons(0);
    offscreen->renderFrame(scene, camera, buffer, size);
    EXPECT_EQ(offscreen->renderer().lastObjectCount(), columns * rows / 2);
    EXPECT_LE(offscreen->renderer().lastStreamGrowths(), 4);
    // A later frame that needs more room than the last one took pays for it once too.
    addIcons(columns * rows / 2);
    offscreen->renderFrame(scene, camera, buffer, size);
    EXPECT_EQ(offscreen->renderer().lastObjectCount(), columns * rows);
    EXPECT_LE(offscreen->renderer().lastStreamGrowths(), 4);
}

TEST_F(Render, HiddenObjectsAndTheirChildrenAreNotDrawn)
{
    auto* parent = new TGLCube(scene.root());
    paintFlat(parent, TGLColor(1, 0, 0));
    auto* child = new TGLSphere(parent);
    child->SetPosition(2, 0, 0);
    paintFlat(child, TGLColor(0, 1, 0));
    parent->SetVisible(false);
    const QImage image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 0, 0, 0.5f })), QColor(10, 20, 200)));
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 2, 0, 0.5f })), QColor(10, 20, 200)));
}

TEST_F(Render, AntialiasingSoftensEdges)
{
    auto* cube = new TGLCube(scene.root());
    cube->SetRollAngle(20);
    paintFlat(cube, TGLColor(1, 1, 1));
    auto mixedPixels = [&](TGLAntiAliasing aa) {
        buffer.AntiAliasing = aa;
        const QImage image = render();
        int mixed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int r = image.pixelColor(x, y).red();
                mixed += r > 30 && r < 230;
            }
        return mixed;
    };
    EXPECT_EQ(mixedPixels(aaNone), 0);
    EXPECT_GT(mixedPixels(aa4x), 20);
    EXPECT_GT(mixedPixels(aa2xHQ), 20);
}

TEST_F(Render, TheAfterFrameCanvasDrawsOverTheFrame)
{
    const QImage image = offscreen->render(scene, camera, buffer, size, [](TGLCanvas& canvas) {
        canvas.SetPenColor(Qt::red);
        canvas.SetPenWidth(2);
        canvas.FrameRect(60, 50, 10, 10);
        canvas.SetPenColor(Qt::white);
        canvas.SetPenAlpha(0.5f);
        canvas.MoveTo(100, 100);
        canvas.LineTo(150, 100);
    });
    EXPECT_TRUE(colourNear(image.pixelColor(10, 30), Qt::red));
    EXPECT_TRUE(colourNear(image.pixelColor(30, 30), QColor(10, 20, 200)));
    EXPECT_TRUE(colourNear(image.pixelColor(120, 100), QColor(133, 138, 228), 8));
}

TEST_F(Render, TheViewerWidgetDrawsPicksAndFreezes)
{
    auto* cube = new TGLCube(scene.root());
    paintFlat(cube, TGLColor(1, 0, 0));
    TGLSceneViewer viewer;
    viewer.resize(size);
    viewer.SetScene(&scene);
    viewer.SetCamera(camera);
    viewer.SetBackgroundColor(TGLColor::fromRgb(10, 20, 200));
    viewer.OnPostRender = [](TGLCanvas& canvas) {
        canvas.SetPenColor(Qt::green);
        canvas.SetPenWidth(2); // a 1-pixel line on x = 5 may land on column 4 or 5
        canvas.FrameRect(5, 5, 20, 20);
    };
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QImage frame = viewer.GrabFrame();
    EXPECT_TRUE(colourNear(frame.pixelColor(80, 60), Qt::red));
    EXPECT_TRUE(colourNear(frame.pixelColor(5, 12), Qt::green)); // the after-frame hook drew on it
    EXPECT_EQ(viewer.GetPickedObject(80, 60), cube);
    EXPECT_EQ(viewer.GetPickedObject(2, 2), nullptr);

    viewer.Freeze();
    cube->SetVisible(false); // the still picture stays until released
    frame = viewer.GrabFrame();
    EXPECT_TRUE(colourNear(frame.pixelColor(80, 60), Qt::red));
    viewer.Unfreeze();
    frame = viewer.GrabFrame();
    EXPECT_TRUE(colourNear(frame.pixelColor(80, 60), QColor(10, 20, 200)));
}

// A small desktop: floor with a title texture, start panel, cubes, spheres and a cone, through
// the shell's default camera. Saved for a person to look at.
TEST_F(Render, DemoDesktop)
{
    target->SetPosition(-0.0426f, 0, -6.9302f);
    camera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
    auto* light = new TGLLightSource(scene.root());
    light->SetPosition(9, 9, 9);
    light->SetSpecular(TGLColor(0.9f, 0.9f, 0.9f));
    buffer.BackgroundColor = TGLColor::fromRgb(58, 110, 165);

    auto titled = [](TGLBaseSceneObject* object, const QString& title, QColor colour, TGLTextureMappingMode mapping) {
        QImage picture(std::max(64, int(title.size()) * 13), 25, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter painter(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        painter.setFont(font);
        painter.drawText(1, 18, title);
        painter.end();
        object->Material().FrontProperties().SetDiffuse(TGLColor(1, 1, 1));
        TGLTexture& texture = object->Material().Texture();
        texture.SetEnabled(true);
        texture.SetImage(picture);
        texture.SetTextureMode(tmModulate);
        texture.SetMappingMode(mapping);
    };
    auto* floor = new TGLPlane(scene.root());
    floor->SetWidth(7);
    floor->SetHeight(8.8f);
    floor->SetPosition(0, 0, -4.3f);
    floor->SetPitchAngle(90);
    floor->Material().SetFaceCulling(fcNoCull);
    titled(floor, QStringLiteral("Halvorn 3D desktop"), QColor(0, 128, 128), tmmUser);

    auto* panel = new TGLCube(scene.root());
    panel->SetWidth(6);
    panel->SetHeight(0.2f);
    panel->SetDepth(0.8f);
    panel->SetPosition(0.5f, 0.1f, 0);
    panel->Material().FrontProperties().SetDiffuse(TGLColor(0, 0, 0));
    auto* button = new TGLCube(panel);
    button->SetHeight(0.2f);
    button->SetDepth(0.8f);
    button->SetPosition(-3.5f, 0, 0);
    titled(button, QStringLiteral("Start"), QColor(196, 255, 255), tmmUser);

    auto* thisComputer = new TGLCube(scene.root());
    thisComputer->SetWidth(1.5f);
    thisComputer->SetHeight(0.5f);
    thisComputer->SetDepth(0.5f);
    thisComputer->SetPosition(-2.65f, 0.25f, -7.6f);
    titled(thisComputer, QStringLiteral("This Computer"), QColor(255, 0, 0), tmmUser);

    const QString names[] = { "Docu", "Musi", "Game", "Note", "Pict", "Work" };
    for (int i = 0; i < 6; ++i) {
        TGLBaseSceneObject* icon;
        const QVector3D at(-2.5f + i, 0.5f, -2.5f - (i % 2) * 1.5f);
        if (i % 3 == 0) {
            auto* s = new TGLSphere(scene.root());
            s->SetRadius(0.5f);
            s->SetSlices(7);
            s->SetStacks(7);
            icon = s;
        } else if (i % 3 == 1) {
            auto* c = new TGLCube(scene.root());
            c->SetWidth(0.8f);
            c->SetHeight(0.8f);
            c->SetDepth(0.8f);
            icon = c;
        } else {
            auto* c = new TGLCone(scene.root());
            c->SetBottomRadius(0.5f);
            c->SetHeight(1);
            icon = c;
        }
        icon->SetPosition(at);
        titled(icon, names[i], QColor::fromHsv(i * 60, 120, 255), dynamic_cast<TGLSphere*>(icon) ? tmmSphere : tmmUser);
    }
    buffer.AntiAliasing = aa4x;
    const QImage image = offscreen->render(scene, camera, buffer, QSize(1006, 681), [](TGLCanvas& canvas) {
        canvas.SetPenColor(Qt::blue);
        canvas.SetPenAlpha(0.5f);
        canvas.FrameRect(10, 10, 60, 60);
    });
    const QString file = QDir::temp().filePath(QStringLiteral("engine_demo.png"));
    ASSERT_TRUE(image.save(file)) << file.toStdString();
    // The floor fills the lower part of the view, the background the top.
    EXPECT_TRUE(colourNear(image.pixelColor(503, 5), QColor(58, 110, 165)));
    EXPECT_FALSE(colourNear(image.pixelColor(300, 640), QColor(58, 110, 165), 30));
}

namespace {

// The shell's sky: one band from the horizon to the zenith (the second reduced to nothing),
// 12 slices, 1 stack, pitched so that the zenith is straight up, and placed below the floor.
TGLSkyDome* shellSky(TGLBaseSceneObject* parent, QColor horizon, QColor zenith)
{
    auto* dome = new TGLSkyDome(parent);
    TGLSkyDomeBand& band = dome->Bands()[0];
    band.SetStartAngle(0);
    band.SetStopAngle(90);
    band.SetStartColor(TGLColor::fromQColor(horizon));
    band.SetStopColor(TGLColor::fromQColor(zenith));
    band.SetSlices(12);
    band.SetStacks(1);
    dome->Bands()[1].SetStartAngle(90);
    dome->Bands()[1].SetStopAngle(90);
    dome->SetPitchAngle(90);
    dome->SetPosition(0, -5, 0);
    return dome;
}

// Pixels whose channels sum to more than limit, within rows [top, bottom).
int brightPixels(const QImage& image, int top, int bottom, int limit)
{
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() + c.green() + c.blue() > limit;
        }
    return count;
}

} // namespace

TEST_F(Render, TheSkyShowsItsBandByElevationBehindEverythingWhereverTheEyeIs)
{
    camera->SetPosition(0, 0, 0);
    target->SetPosition(0, 0, -10); // looking along the horizon
    buffer.BackgroundColor = TGLColor(0, 0, 0);
    auto* cube = new TGLCube(scene.root());
    cube->SetPosition(0, 1, -6); // against the sky
    paintFlat(cube, TGLColor(1, 0, 0));
    shellSky(scene.root(), QColor(255, 255, 255), QColor(0, 0, 255)); // after the cube in the tree
    QImage image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(80, 57), QColor(255, 255, 255), 25)) << "just above the horizon";
    EXPECT_TRUE(colourNear(image.pixelColor(80, 64), QColor(0, 0, 0))) << "below the horizon: the background";
    EXPECT_TRUE(colourNear(image.pixelColor(pixelOf({ 0, 1, -5.5f })), Qt::red)) << "drawn first: not over the cube";

    // From elsewhere, looking the same way: the same sky, as far as ever.
    const QImage fromHere = image;
    camera->SetPosition(40, 25, -30);
    target->SetPosition(40, 25, -40);
    cube->SetVisible(false);
    image = render();
    for (QPoint p : { QPoint(20, 30), QPoint(140, 50), QPoint(80, 5) })
        EXPECT_EQ(image.pixelColor(p), fromHere.pixelColor(p)) << p.x() << ", " << p.y();

    // Looking up: the zenith colour.
    target->SetPosition(40, 35, -30.3f);
    image = render();
    EXPECT_TRUE(colourNear(image.pixelColor(80, 60), QColor(0, 0, 255), 25));

    // Fog does not reach the sky.
    buffer.FogEnable = true;
    buffer.FogEnvironment.FogMode = fmExp2;
    buffer.FogEnvironment.FogDistance = fdEyeRadial;
    buffer.FogEnvironment.FogColor = TGLColor(1, 0, 0, 0.5f);
    EXPECT_EQ(render(), image);
}

TEST_F(Render, AtNightStarsShineAboveTheHorizonOnly)
{
    camera->SetPosition(0, 0, 0);
    target->SetPosition(0, 0, -10);
    buffer.BackgroundColor = TGLColor(0, 0, 0);
    TGLSkyDome* dome = shellSky(scene.root(), QColor(0, 0, 128), QColor(0, 0, 0));
    std::mt19937 random(42);
    dome->Stars().AddRandomStars(1024, TGLColor(1, 1, 1), true, random);
    // Turned towards every quarter of the sky: stars above, none below the horizon (row 60).
    for (float turn : { 0.f, 90.f, 180.f, 270.f }) {
        camera->SetPosition(0, 0, 0);
        target->SetPosition(10 * std::sin(qDegreesToRadians(turn)), 0, -10 * std::cos(qDegreesToRadians(turn)));
        const QImage image = render();
        EXPECT_GT(brightPixels(image, 0, 59, 450), 5) << "turn " << turn;
        EXPECT_EQ(brightPixels(image, 62, 120, 60), 0) << "turn " << turn;
    }
}

TEST_F(Render, ParticlesBrightenWhatIsBehindThemUnlessSomethingStandsBefore)
{
    auto* ring = new TGLAnnulus(scene.root());
    ring->SetPosition(0, -1, 0);
    paintFlat(ring, TGLColor(0.5f, 0, 0));
    auto* sparks = ring->AddNewEffect<Sparks>();
    std::vector<TGLParticle> fire;
    for (int i = 0; i < 40; ++i)
        fire.push_back({ QVector3D(0.3f * std::sin(i * 0.7f), -0.4f + 0.03f * i, 0.3f * std::cos(i * 0.7f)),
                         TGLColor(1, 0.6f, 0.2f, 0.5f), 0.4f });
    const QPoint above = pixelOf({ 0, 0, 0 });
    const QColor without = render().pixelColor(above);
    sparks->Set(fire);
    const QColor with = render().pixelColor(above);
    EXPECT_GT(with.red(), without.red() + 60);
    EXPECT_GT(with.green(), without.green() + 30);

    // An opaque wall before them hides them; one behind them does not.
    auto* wall = new TGLPlane(scene.root());
    wall->SetWidth(4);
    wall->SetHeight(4);
    paintFlat(wall, TGLColor(0, 0.4f, 0));
    wall->SetPosition(0, 0, 2);
    EXPECT_TRUE(colourNear(render().pixelColor(above), QColor(0, 102, 0)));
    wall->SetPosition(0, 0, -2);
    EXPECT_GT(render().pixelColor(above).red(), 60);
}

TEST_F(Render, ParticlesWriteNoDepthAndCountForObjectsThatDrawNothingOrAreOutOfSight)
{
    buffer.BackgroundColor = TGLColor(0, 0, 0);
    // The effect sits on a dummy cube behind the eye; its particles are in the view.
    auto* holder = new TGLDummyCube(scene.root());
    holder->SetPosition(0, 0, 30);
    auto* sparks = holder->AddNewEffect<Sparks>();
    const TGLParticle nearOne { { 0, 0, 2 }, TGLColor(0.3f, 0.3f, 0.3f, 1), 0.5f };
    const TGLParticle farOne { { 0, 0, 0 }, TGLColor(0.3f, 0.3f, 0.3f, 1), 0.5f };
    sparks->Set({ nearOne });
    const int alone = render().pixelColor(80, 60).red();
    EXPECT_GT(alone, 60);
    // The far one comes after the near one: had the near one written depth, it would be cut.
    sparks->Set({ nearOne, farOne });
    EXPECT_GT(render().pixelColor(80, 60).red(), alone + 60);
    holder->SetVisible(false);
    EXPECT_TRUE(colourNear(render().pixelColor(80, 60), QColor(0, 0, 0))) << "a hidden object's effects show nothing";
}

// A bright spark passing just before the eye covers the whole view; it must not wash it white
// (its light is spread, not multiplied). One farther off still shows at full strength.
TEST_F(Render, ASparkPassingTheEyeDoesNotWashTheViewWhite)
{
    buffer.BackgroundColor = TGLColor(0, 0, 0);
    auto* holder = new TGLDummyCube(scene.root());
    auto* sparks = holder->AddNewEffect<Sparks>();
    sparks->Set({ { { 0, 0, 9.8f }, TGLColor(1, 1, 1, 1), 2.f } }); // 0.2 before the eye
    const QImage passing = render();
    EXPECT_LT(passing.pixelColor(80, 60).red(), 40);
    EXPECT_LT(passing.pixelColor(10, 10).red(), 40);
    sparks->Set({ { { 0, 0, 0 }, TGLColor(1, 1, 1, 1), 1.f } }); // 10 away: a spot of a few pixels
    EXPECT_GT(render().pixelColor(80, 60).red(), 200);
}

// Fog of density 0 is no fog; some density moves objects towards the fog colour and fades the
// light particles add (they do not turn into fog).
TEST_F(Render, FogOfDensityZeroChangesNoPixelAndDenseFogFadesParticles)
{
    for (int i = 0; i < 3; ++i) {
        auto* cube = new TGLCube(scene.root());
        cube->SetPosition(-2 + 2 * i, 0, -8 * i);
        cube->Material().FrontProperties().SetDiffuse(TGLColor(0.9f, 0.7f, 0.2f));
    }
    (new TGLLightSource(scene.root()))->SetPosition(5, 5, 10);
    shellSky(scene.root(), QColor(255, 255, 255), QColor(0, 0, 255));
    (new TGLDummyCube(scene.root()))->AddNewEffect<Sparks>()->Set({ { { 1, -1.5f, 0 }, TGLColor(1, 1, 0, 0.5f), 1 } });
    const QPoint spark = pixelOf({ 1, -1.5f, 0 });
    const QImage clear = render();
    ASSERT_GT(clear.pixelColor(spark).red(), 120);
    buffer.FogEnable = true;
    buffer.FogEnvironment.FogMode = fmExp2;
    buffer.FogEnvironment.FogDistance = fdEyeRadial;
    buffer.FogEnvironment.FogColor = TGLColor(1, 1, 1, 0);
    EXPECT_EQ(render(), clear);
    buffer.FogEnvironment.FogColor = TGLColor(1, 1, 1, 0.1f);
    const QImage foggy = render();
    EXPECT_NE(foggy, clear);
    const int red = foggy.pixelColor(spark).red();
    EXPECT_LT(red, clear.pixelColor(spark).red() - 50);
    EXPECT_GT(red, 10 + 20) << "still some light over the background";
}

TEST_F(Render, AntialiasingChangesOnALiveRendererWithTheNextFrame)
{
    auto* cube = new TGLCube(scene.root());
    cube->SetRollAngle(20);
    paintFlat(cube, TGLColor(1, 1, 1));
    auto mixedPixels = [](const QImage& image) {
        int mixed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int r = image.pixelColor(x, y).red();
                mixed += r > 30 && r < 230;
            }
        return mixed;
    };
    // One renderer and one scene throughout; each frame draws over the last one where it can.
    offscreen->renderFrame(scene, camera, buffer, size);
    for (TGLAntiAliasing aa : { aa4x, aaNone, aa2x, aa4xHQ, aaNone }) {
        buffer.AntiAliasing = aa;
        EXPECT_TRUE(offscreen->renderFrame(scene, camera, buffer, size, true).full) << "level " << aa;
        const QImage image = offscreen->grab();
        if (aa == aaNone)
            EXPECT_EQ(mixedPixels(image), 0);
        else
            EXPECT_GT(mixedPixels(image), 20) << "level " << aa;
        EXPECT_TRUE(offscreen->renderFrame(scene, camera, buffer, size, true).none())
            << "level " << aa << ": nothing changed since";
    }

    // The viewer: its setter brings a frame that draws everything with the new level.
    TGLSceneViewer viewer;
    viewer.resize(size);
    viewer.SetScene(&scene);
    viewer.SetCamera(camera);
    viewer.SetBackgroundColor(TGLColor::fromRgb(10, 20, 200));
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    for (TGLAntiAliasing aa : { aa4x, aaNone }) {
        QSignalSpy presented(&viewer, &TGLSceneViewer::framePresented);
        viewer.SetAntiAliasing(aa);
        ASSERT_TRUE(presented.wait(2000)) << "level " << aa;
        EXPECT_TRUE(viewer.LastDamage().full) << "level " << aa;
        const int mixed = mixedPixels(viewer.GrabFrame());
        if (aa == aaNone)
            EXPECT_EQ(mixed, 0);
        else
            EXPECT_GT(mixed, 20);
    }
}

// Pictures for a person to look at: the desk under the noon sky, and at night with a fire ring.
TEST_F(Render, SkyAndFirePictures)
{
    target->SetPosition(-0.0426f, 0, -6.9302f);
    camera->SetPosition(-0.1211f, 3.6882f, 3.8533f);
    (new TGLLightSource(scene.root()))->SetPosition(9, 9, 9);
    auto* floor = new TGLPlane(scene.root());
    floor->SetWidth(7);
    floor->SetHeight(8.8f);
    floor->SetPosition(0, 0, -4.3f);
    floor->SetPitchAngle(90);
    floor->Material().SetFaceCulling(fcNoCull);
    floor->Material().FrontProperties().SetDiffuse(TGLColor::fromRgb(0, 128, 128));
    auto* ring = new TGLAnnulus(scene.root());
    ring->SetPosition(0, 0.25f, -4.3f);
    ring->SetBottomRadius(0.5f);
    ring->SetTopRadius(0.5f);
    ring->SetBottomInnerRadius(0.4f);
    ring->SetTopInnerRadius(0.4f);
    ring->SetHeight(0.5f);
    ring->Material().FrontProperties().SetDiffuse(TGLColor::fromRgb(128, 0, 0));
    auto* fire = ring->AddNewEffect<Sparks>();
    std::vector<TGLParticle> flames;
    std::mt19937 random(5);
    auto unit = [&] { return float(random()) / 4294967296.f; };
    for (int i = 0; i < 768; ++i) {
        const float life = unit(), angle = 6.2832f * unit(), radius = 0.3f * (1 - life) * unit();
        flames.push_back({ QVector3D(radius * std::cos(angle), 0.25f + 1.8f * life, -4.3f + radius * std::sin(angle)),
                           TGLColor(1, 0.45f + 0.4f * (1 - life), 0.15f, 0.35f * (1 - life)), 0.35f });
    }
    fire->Set(flames);
    const QSize pictureSize(1006, 681);

    // As the shell builds it: the background takes the horizon colour, below the horizon.
    TGLSkyDome* sky = shellSky(scene.root(), QColor(255, 255, 255), QColor(0, 0, 255));
    sky->MoveFirst();
    buffer.BackgroundColor = TGLColor(1, 1, 1);
    const QImage noon = offscreen->render(scene, camera, buffer, pictureSize);
    ASSERT_TRUE(noon.save(QDir::temp().filePath(QStringLiteral("sky_noon.png"))));
    target->SetPosition(-0.0426f, 8, -6.9302f); // looking up into the sky
    ASSERT_TRUE(offscreen->render(scene, camera, buffer, pictureSize).save(QDir::temp().filePath("sky_noon_up.png")));
    target->SetPosition(-0.0426f, 0, -6.9302f);
    const QColor top = noon.pixelColor(503, 5);
    EXPECT_TRUE(top.red() > 150 && top.red() < 245 && top.blue() == 255)
        << "the pale sky a little above the horizon: " << qPrintable(top.name());

    sky->Free();
    sky = shellSky(scene.root(), QColor(0, 0, 128), QColor(0, 0, 0)); // last in the tree, still drawn first
    buffer.BackgroundColor = TGLColor::fromRgb(0, 0, 128);
    std::mt19937 stars(1);
    sky->Stars().AddRandomStars(1024, TGLColor(1, 1, 1), true, stars);
    const QImage night = offscreen->render(scene, camera, buffer, pictureSize);
    ASSERT_TRUE(night.save(QDir::temp().filePath(QStringLiteral("sky_night.png"))));
    const QPoint flame = pixelOfIn(pictureSize, { 0, 1.0f, -4.3f });
    EXPECT_GT(night.pixelColor(flame).red(), 150);
}

TEST(Viewer, PointerEventsReachTheHandlersInTheProductsOrder)
{
    TGLSceneViewer viewer;
    viewer.resize(100, 100);
    QStringList log;
    viewer.OnMouseDown = [&](QMouseEvent* e) {
        log << QStringLiteral("down %1,%2").arg(e->position().x()).arg(e->position().y());
    };
    viewer.OnMouseUp = [&](QMouseEvent*) { log << "up"; };
    viewer.OnClick = [&] { log << "click"; };
    viewer.OnDblClick = [&] { log << "dblclick"; };
    QTest::mouseClick(&viewer, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(log, QStringList({ "down 10,20", "up", "click" }));
    log.clear();
    QTest::mouseDClick(&viewer, Qt::LeftButton, {}, QPoint(5, 5));
    // The release that ends a double click is no click of its own.
    EXPECT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.contains("dblclick"));
    EXPECT_EQ(log.count("click"), 0);

    // Other buttons are no clicks: a right click opens a menu and must not also switch or open.
    for (Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton }) {
        log.clear();
        QTest::mouseClick(&viewer, button, {}, QPoint(10, 20));
        QTest::mouseDClick(&viewer, button, {}, QPoint(10, 20));
        EXPECT_FALSE(log.contains("click") || log.contains("dblclick")) << log.join(", ").toStdString();
        EXPECT_TRUE(log.contains("up"));
    }
}

namespace {
// Records what the full-screen viewer asks of the window system.
class FakeDisplayModes : public TGLDisplayModeHook {
public:
    bool setDisplayMode(int width, int height, int depth) override
    {
        calls << QStringLiteral("set %1x%2x%3").arg(width).arg(height).arg(depth);
        return available;
    }
    void restoreDisplayMode() override { calls << "restore"; }
    QStringList calls;
    bool available = true;
};
} // namespace

TEST(FullScreenViewer, SetsTheDisplayModeWhileActiveAndRestoresIt)
{
    TGLScene scene;
    auto* camera = new TGLCamera(scene.cameras());
    FakeDisplayModes modes;
    TGLFullScreenViewer fullScreen;
    fullScreen.SetScene(&scene);
    fullScreen.SetCamera(camera);
    fullScreen.SetScreenSize(800, 600);
    fullScreen.SetDisplayModeHook(&modes);

    fullScreen.SetActive(true);
    EXPECT_TRUE(fullScreen.Active());
    EXPECT_TRUE(fullScreen.DisplayModeChanged());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fullScreen.Viewer()));
    EXPECT_TRUE(fullScreen.Viewer()->isFullScreen());
    EXPECT_EQ(fullScreen.Viewer()->Camera(), camera);
    fullScreen.SetActive(false);
    EXPECT_FALSE(fullScreen.Viewer()->isVisible());
    EXPECT_EQ(modes.calls, QStringList({ "set 800x600x0", "restore" }));

    // A mode the screen does not offer: the window still covers the screen, nothing to restore.
    modes.calls.clear();
    modes.available = false;
    fullScreen.SetActive(true);
    EXPECT_FALSE(fullScreen.DisplayModeChanged());
    fullScreen.SetActive(false);
    EXPECT_EQ(modes.calls, QStringList({ "set 800x600x0" }));
}

// Hosted, the view takes the place of the host's own view: what the host shows over that view
// stays over this one, the view follows the host's size, and all is as it was once inactive.
TEST(FullScreenViewer, AHostedViewTakesTheHostViewsPlaceBelowWhatLiesOverIt)
{
    TGLScene scene;
    auto* camera = new TGLCamera(scene.cameras());
    FakeDisplayModes modes;
    QWidget host;
    host.setGeometry(0, 0, 640, 480);
    auto* ownView = new QWidget(&host);
    auto* over = new QWidget(&host); // a strip over the view, native as the overlays are
    over->setAttribute(Qt::WA_NativeWindow);
    over->setGeometry(0, 0, 640, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    TGLFullScreenViewer fullScreen;
    fullScreen.SetHost(&host, ownView);
    fullScreen.SetScene(&scene);
    fullScreen.SetCamera(camera);
    fullScreen.SetScreenSize(800, 600);
    fullScreen.SetDisplayModeHook(&modes);
    TGLSceneViewer* view = fullScreen.Viewer();
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_FALSE(view->isVisible());

    fullScreen.SetActive(true);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(ownView->isVisible());
    EXPECT_EQ(host.size(), QSize(800, 600)) << "the host does not cover the new screen size";
    EXPECT_EQ(view->geometry(), host.rect());
    EXPECT_LT(host.children().indexOf(view), host.children().indexOf(over)) << "the view lies over the strip";
    host.resize(700, 500);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 700, 500));

    fullScreen.SetActive(false);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(ownView->isVisible());
    EXPECT_EQ(host.geometry().size(), QSize(640, 480));
    EXPECT_EQ(modes.calls, QStringList({ "set 800x600x0", "restore" }));
}

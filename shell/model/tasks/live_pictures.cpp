/*
 * Paints window pictures, or program icons in their place, beside the titles on the task cubes'
 * textures. Sync decides which windows are watched; the window system's hook then calls changed,
 * which runs update at once or marks the window due for runDue on the timer. update takes the
 * picture and hands it to showOn, which composes the face from the saved title. m_live holds the
 * watched windows, and m_faces, by cube serial, the titles underneath the faces.
 */
#include "shell/model/tasks/live_pictures.h"

#include "engine/camera.h"
#include "engine/sceneobject.h"
#include "engine/shapes.h"
#include "shell/model/scene/titles.h"
#include "shell/model/tasks/task_cubes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Face widths are clamped between these two, so an aspect of 4 gives 256 texels, one below 1 gives
// a square face and one above 16 is cut to 1024.
constexpr int FaceHeight = 64;
constexpr int FaceMaxWidth = 1024;

} // namespace

QImage GreyedPicture(const QImage& picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* line = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            line[x] = uchar(112 + line[x] * 3 / 8); // 112..207: faded, still telling shapes apart
    }
    return grey;
}

QImage ComposeLiveFace(const QImage& title, const QImage& picture, float faceAspect, bool greyed)
{
    const int width = std::clamp(int(std::lround(FaceHeight * double(faceAspect))), FaceHeight, FaceMaxWidth);
    const double proportion = picture.isNull() || picture.height() == 0 ? 1.0
                                                                        : double(picture.width()) / picture.height();
    // Example: aspect 4 and a 256x144 picture. The face is 256 wide; full height would need 114,
    // the limit of a third cuts that to 85, and the height follows as 48, drawn 8 below the top.
    // The title gets the remaining 171.
    const int pictureWidth = std::clamp(int(std::lround(FaceHeight * proportion)), 1, width / 3);
    const int pictureHeight = std::clamp(int(std::lround(pictureWidth / proportion)), 1, FaceHeight);

    QImage face(width, FaceHeight, QImage::Format_RGB32);
    face.fill(Qt::black);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width - pictureWidth, FaceHeight), title);
    if (!picture.isNull())
        painter.drawImage(QRect(width - pictureWidth, (FaceHeight - pictureHeight) / 2, pictureWidth, pictureHeight),
                          greyed ? GreyedPicture(picture) : picture);
    painter.end();
    return face;
}

QImage ComposeIconFace(const QImage& title, const QImage& icon, float faceAspect)
{
    const int width = std::clamp(int(std::lround(FaceHeight * double(faceAspect))), FaceHeight, FaceMaxWidth);
    // At aspect 4 the square is 64 with a margin of 8, so the icon is fitted into 48; at aspect 2
    // the face is 128 wide and the square shrinks to 42.
    const int square = std::min(FaceHeight, width / 3);
    const QColor backdrop = title.isNull() ? QColor(Qt::black) : title.pixelColor(0, 0);

    QImage face(width, FaceHeight, QImage::Format_RGB32);
    face.fill(backdrop);
    QPainter painter(&face);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width - square, FaceHeight), title);
    if (!icon.isNull()) {
        const int margin = square / 8;
        const QSize fit = icon.size().scaled(square - 2 * margin, square - 2 * margin, Qt::KeepAspectRatio);
        painter.drawImage(QRect(width - square + (square - fit.width()) / 2, (FaceHeight - fit.height()) / 2,
                                fit.width(), fit.height()),
                          icon);
    }
    painter.end();
    return face;
}

bool ObjectInView(const engine::TGLCamera& camera, QSize view, const engine::TGLBaseSceneObject& object)
{
    for (const engine::TGLBaseSceneObject* o = &object; o; o = o->Parent())
        if (!o->Visible())
            return false;
    const engine::TGLAabb box = object.LocalExtent();
    if (box.empty() || view.isEmpty())
        return false;
    const QMatrix4x4& toWorld = object.AbsoluteMatrix();
    QRectF onScreen;
    for (int corner = 0; corner < 8; ++corner) {
        const std::optional<QPointF> at = camera.WorldToScreen(view, toWorld.map(box.corner(corner)));
        if (!at)
            return true; // reaches behind the eye: it may cover the view
        // Each corner becomes a tiny rectangle, since united() ignores a null QRectF and a bare
        // point would be lost.
        onScreen = onScreen.isNull() ? QRectF(*at, QSizeF(0.001, 0.001))
                                     : onScreen.united(QRectF(*at, QSizeF(0.001, 0.001)));
    }
    return onScreen.intersects(QRectF(QPointF(0, 0), QSizeF(view)));
}

// ---- LiveWindowPictures ----------------------------------------------------------------------

LiveWindowPictures::LiveWindowPictures(platform::WindowSystem& windows, const TaskList& tasks,
                                       engine::TGLBaseSceneObject* root, LivePicturesPort port)
    : m_windows(windows), m_tasks(tasks), m_root(root), m_port(std::move(port)), m_icons(windows)
{
    m_clock.start();
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { runDue(); });
    m_windows.setWindowPictureChanged([this](platform::WindowId window) { changed(window); });
}

LiveWindowPictures::~LiveWindowPictures()
{
    // The hook captures this, so it is taken back before the members go, and no change reaches
    // changed() while the watches end.
    m_windows.setWindowPictureChanged(nullptr);
    unwatchAll();
}

void LiveWindowPictures::unwatchAll()
{
    for (auto it = m_live.constBegin(); it != m_live.constEnd(); ++it)
        m_windows.unwatchWindowPicture(it.key());
    // m_faces is left alone: SetEnabled still needs the saved titles to redress the cubes.
    m_live.clear();
    m_refused.clear();
    m_timer.stop();
}

void LiveWindowPictures::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        Sync();
        return;
    }
    // The watches go first, so showOn finds no picture and falls to the icon or the title. The
    // loop below runs over a copy of the keys because showOn may erase entries from m_faces.
    unwatchAll();
    // Each cube shows its program's icon again, or its plain title.
    for (const quint64 serial : m_faces.keys())
        if (engine::TGLBaseSceneObject* cube = cubeBySerial(serial))
            showOn(cube, m_faces.value(serial).window);
}

platform::WindowId LiveWindowPictures::WindowOf(const engine::TGLBaseSceneObject* cube) const
{
    // The window the cube was made for, while it is listed: programs with one caption (many
    // "xlogo") each show their own picture.
    const platform::WindowId window = WindowOfTaskCube(cube);
    return IndexOfWindow(m_tasks.Items(), window) >= 0 ? window : 0;
}

QImage LiveWindowPictures::Picture(platform::WindowId window) const
{
    return m_live.value(window).picture;
}

bool LiveWindowPictures::Minimised(platform::WindowId window) const
{
    return m_live.value(window).minimised;
}

// Linear search over the root's direct children; null when the cube was freed since its serial was
// stored, which a kept pointer could not tell.
engine::TGLBaseSceneObject* LiveWindowPictures::cubeBySerial(quint64 serial) const
{
    if (m_root)
        for (engine::TGLBaseSceneObject* child : m_root->children())
            if (child->Serial() == serial)
                return child;
    return nullptr;
}

void LiveWindowPictures::Sync()
{
    if (!m_root)
        return;
    QList<engine::TGLBaseSceneObject*> cubes;
    QSet<platform::WindowId> shown, inView;
    QSet<quint64> serials;
    for (engine::TGLBaseSceneObject* child : m_root->children()) {
        if (child->Tag() != TagTaskCube)
            continue;
        // Collected before the window check, so a cube whose window is no longer listed still
        // keeps its saved title.
        serials.insert(child->Serial());
        const platform::WindowId window = WindowOf(child);
        if (!window)
            continue;
        cubes.append(child);
        shown.insert(window);
        // While switched off, inView stays empty and the loop further down drops every watch.
        // Without a cubeInView function each cube with a listed window counts as in view.
        if (m_enabled && (!m_port.cubeInView || m_port.cubeInView(child)))
            inView.insert(window);
    }
    // Faces of freed cubes are forgotten (their textures went with them), and so are the icons
    // of windows no cube shows.
    for (auto it = m_faces.begin(); it != m_faces.end();)
        it = serials.contains(it.key()) ? std::next(it) : m_faces.erase(it);
    m_icons.KeepOnly(shown);
    // Windows no cube shows in view are let go: their pictures are freed. Out-of-view cubes keep
    // the face they had until they come back.
    for (const platform::WindowId window : m_live.keys())
        if (!inView.contains(window)) {
            m_windows.unwatchWindowPicture(window);
            m_live.remove(window);
        }
    m_refused.intersect(shown);
    for (const platform::WindowId window : std::as_const(inView)) {
        if (m_live.contains(window) || m_refused.contains(window))
            continue;
        if (!m_windows.watchWindowPicture(window)) {
            m_refused.insert(window); // its cube shows the program's icon or the plain look
            continue;
        }
        // The entry must exist before update runs, as update returns at once for a window missing
        // from m_live.
        m_live.insert(window, Live());
        update(window);
    }
    // New cubes, and cubes whose title was made anew, show the picture or the program's icon.
    for (engine::TGLBaseSceneObject* cube : std::as_const(cubes)) {
        const platform::WindowId window = WindowOf(cube);
        const auto face = m_faces.constFind(cube->Serial());
        // A cube is current while its texture still holds the face last composed for this window;
        // a retitled one carries another cache key and goes through showOn.
        const bool current = face != m_faces.constEnd() && face->window == window
                             && cube->Material().Texture().Image().cacheKey() == face->shownKey;
        if (!current)
            showOn(cube, window);
    }
    if (!std::any_of(m_live.cbegin(), m_live.cend(), [](const Live& l) { return l.due; }))
        m_timer.stop();
}

void LiveWindowPictures::changed(platform::WindowId window)
{
    auto it = m_live.find(window);
    if (!m_enabled || it == m_live.end())
        return;
    const qint64 now = m_clock.elapsed();
    // Example with 250 ms: after a copy at 1000, a change at 1100 waits 150, while one at 1300 is
    // taken at once. A window not copied yet does not wait.
    const qint64 wait = it->lastTaken < 0 ? 0 : it->lastTaken + m_interval - now;
    if (wait <= 0) {
        update(window);
        return;
    }
    it->due = true;
    // One timer serves all windows and aims at the earliest turn; a longer wait is picked up when
    // runDue arms the timer again.
    if (!m_timer.isActive() || m_timer.remainingTime() > wait)
        m_timer.start(int(wait));
}

void LiveWindowPictures::runDue()
{
    const qint64 now = m_clock.elapsed();
    qint64 next = -1;
    // keys() is a copy, so the loop does not depend on m_live staying as it is during update. A
    // due window has been copied before, since changed makes no other wait, so lastTaken is a real
    // time here.
    for (const platform::WindowId window : m_live.keys()) {
        const Live& live = m_live[window];
        if (!live.due)
            continue;
        const qint64 wait = live.lastTaken + m_interval - now;
        if (wait <= 0)
            update(window);
        else if (next < 0 || wait < next)
            next = wait;
    }
    if (next >= 0)
        m_timer.start(int(next));
}

void LiveWindowPictures::update(platform::WindowId window)
{
    auto it = m_live.find(window);
    if (it == m_live.end())
        return;
    const QImage picture = m_windows.takeWindowPicture(window, PictureSize);
    const std::optional<platform::WindowRecord> record = m_windows.windowRecord(window);
    it = m_live.find(window); // the calls above may have reached the window system's hook
    if (it == m_live.end())
        return;
    // Set even when no picture came back, so a window off screen is throttled like the others.
    it->lastTaken = m_clock.elapsed();
    it->due = false;
    it->minimised = record && record->minimised;
    if (!picture.isNull())
        it->picture = picture; // none while the window is off screen: the last one stays
    if (m_root)
        for (engine::TGLBaseSceneObject* cube : m_root->children())
            if (cube->Tag() == TagTaskCube && WindowOf(cube) == window)
                showOn(cube, window);
    if (m_port.pictureUpdated)
        m_port.pictureUpdated(window);
}

QImage LiveWindowPictures::iconOf(const engine::TGLBaseSceneObject* cube, platform::WindowId window)
{
    const int index = IndexOfWindow(m_tasks.Items(), window);
    return index < 0 ? QImage() : m_icons.IconOf(window, m_tasks.Items().at(index).className, cube->Serial());
}

void LiveWindowPictures::showOn(engine::TGLBaseSceneObject* cube, platform::WindowId window)
{
    const Live live = m_live.value(window);
    engine::TGLTexture& texture = cube->Material().Texture();
    auto face = m_faces.find(cube->Serial());
    // A texture that is not our face holds the cube's own title (new, or made anew since).
    if (face == m_faces.end() || texture.Image().cacheKey() != face->shownKey) {
        if (!texture.Enabled() || !texture.HasImage()) {
            m_faces.remove(cube->Serial()); // no title texture (textures switched off): left alone
            return;
        }
        // First sight of this title: it is saved before a face covers it, with shownKey 0 meaning
        // that no face is shown yet.
        face = m_faces.insert(cube->Serial(), Face { texture.Image(), 0, window });
    }
    face->window = window;
    const auto* box = dynamic_cast<const engine::TGLCube*>(cube);
    const float aspect = box && box->Height() > 0.f ? box->Width() / box->Height() : 4.f;
    if (m_enabled && !live.picture.isNull()) {
        // Composed from the saved title, not from the texture, which may already hold a face;
        // otherwise the title would be squeezed further with each picture.
        texture.SetImage(ComposeLiveFace(face->title, live.picture, aspect, live.minimised));
        face->shownKey = texture.Image().cacheKey();
        return;
    }
    // No picture (off, refused, or none taken yet): the program's icon in its place.
    const QImage icon = iconOf(cube, window);
    if (icon.isNull()) {
        // restore reads the entry, so it has to run before the erase. With the entry gone, the
        // next showOn takes the texture's image as the cube's title again.
        restore(cube);
        m_faces.erase(m_faces.find(cube->Serial()));
        return;
    }
    texture.SetImage(ComposeIconFace(face->title, icon, aspect));
    face->shownKey = texture.Image().cacheKey();
}

void LiveWindowPictures::restore(engine::TGLBaseSceneObject* cube)
{
    const auto face = m_faces.constFind(cube->Serial());
    if (face == m_faces.constEnd())
        return;
    engine::TGLTexture& texture = cube->Material().Texture();
    // A differing key means the cube was retitled since, and the older title must not overwrite
    // the new one. Key 0 is also that of a null image, so it is ruled out separately.
    if (texture.Image().cacheKey() == face->shownKey && face->shownKey != 0)
        texture.SetImage(face->title);
}

// The one place that calls OpenGL. Draws a scene through a camera into a framebuffer with one
// small shader set: per-vertex lighting from the scene's lights, diffuse, emission and ambient
// colours (front and back), one texture (modulate, decal, replace), alpha blending, linear/exp/exp2
// fog, face culling, and multisampling for antialiasing.
//
// Objects are drawn in tree order. Each frame their triangles are transformed into eye space on
// the CPU and streamed into one vertex buffer, and consecutive objects that share blending,
// culling and bound texture go out as one draw; each vertex carries its object's number, by which
// the shaders read the object's colours and texture settings from a small table. (Software
// OpenGL pays per draw and per instance, not per vertex: a thousand icons are ten draws.) Small
// pictures (titles: up to 256 x 64 pixels, wrapping both ways) live as layers of shared texture
// arrays, so objects with different titles still share a draw; larger pictures are textures of
// their own and break the batch.
//
// Textures are uploaded lazily and cached by their ids; a texture whose Revision changed is
// uploaded again. Textures nobody drew for a while are released. A layer of a picture that is
// small on screen holds only the levels of its mipmap chain that its pixels can sample; it is
// made again with more when the picture comes nearer.
//
// Sky domes are drawn first, behind everything, and the particles of the visible objects'
// effects last, as soft additive spots (see renderer_effects.h).
#pragma once

#include "engine/frame_damage.h"
#include "engine/frame_objects.h"
#include "engine/scenebuffer.h"

#include <QMatrix4x4>
#include <QSize>
#include <QString>
#include <memory>

namespace engine {

class TGLCamera;
class TGLScene;

class TGLRenderer {
public:
    TGLRenderer();
    // Releases GL objects if the context that created them is current; call releaseResources()
    // with it current before destroying the context to be sure.
    ~TGLRenderer();
    TGLRenderer(const TGLRenderer&) = delete;
    TGLRenderer& operator=(const TGLRenderer&) = delete;

    // Builds the shaders in the current context. False when the context lacks OpenGL 3.3
    // shaders; errorString() says why.
    bool initialize();
    bool isInitialized() const;
    QString errorString() const;

    // What the target holds, and what changed outside the scene.
    struct FrameOptions {
        // The target still holds the last frame this renderer drew into it (colour and depth):
        // only the pixels that changed since are drawn again. Otherwise the whole frame is.
        bool targetHoldsLastFrame = false;
        // Rectangles (pixels, y down) to draw again whatever the scene did: a 2D overlay's.
        std::vector<QRect> alsoChanged;
        // Frames whose whole view changed (the camera moved), and the frames after them until
        // one settles, are drawn without the multisampling the buffer asks for; see owesMultisample.
        bool plainWhileMoving = false;
        // Draws the multisampled frame owed, whole, even when nothing changed.
        bool settle = false;
    };

    // Draws one frame into the framebuffer object targetFbo (0 = the default one) of the given
    // size in pixels, and returns the pixels it drew (none when nothing changed). Without a
    // camera only the background is drawn. Leaves depth test, culling, blending and scissoring
    // off so that a QPainter can draw over the frame.
    TGLDamage render(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                     unsigned targetFbo, const FrameOptions& options);
    TGLDamage render(const TGLScene& scene, const TGLCamera* camera, const TGLSceneBuffer& buffer, QSize size,
                     unsigned targetFbo)
    {
        return render(scene, camera, buffer, size, targetFbo, FrameOptions());
    }

    // Frames went without the multisampling asked for (plainWhileMoving): a settling frame is owed.
    bool owesMultisample() const;
    // The last frame drawn went without multisampling because the whole view changed: a caller
    // settles a little after the last such frame.
    bool lastFrameMoving() const;

    // Frees every GL object; the current context must be the one used for rendering.
    void releaseResources();

    // Draw calls and objects drawn in the last frame (for benchmarks and tests).
    int lastDrawCalls() const;
    int lastObjectCount() const;
    // How often the storage of the last frame's vertex stream grew while it was built: a handful
    // however many objects were drawn (the stream's room is taken once per frame).
    int lastStreamGrowths() const;
    // Layers of pictures seen small hold only the coarse levels their pixels sample, looking the
    // same (on by default); off, every layer holds the whole chain of levels (for comparisons).
    void setCoarseLayers(bool on);
    // Bytes of texture the shared layers of small pictures take (every level of every layer,
    // used or free), as the driver holds them.
    qint64 layerBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace engine

#pragma once
// Title textures: a title (optionally over a picture) rendered into a bitmap and laid on an
// object as its texture, with a title record appended for the object.
#include "common/colors.h"
#include "shell/model/scene/scene_names.h"
#include "shell/model/scene/title_records.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

namespace engine {
class TGLBaseSceneObject;
}

// The main window's settings that every title rendering reads; callers set them before a call.
struct TitleStyle {
    TColor colour = clWhite;
    QString picture;       // the title picture CreateIcon uses
    int maxLength = 5;     // N
    bool cut = false;      // keep the first N - 1 characters of longer titles
    bool ellipsis = false; // append "..." to titles of at least N - 1 characters
    int quality = 5;       // Q: divides the width per character and the font size
    int heightDivisor = 4; // H: divides the height of 100 pixels
    qreal pixelRatio = 1;  // device pixels per pixel of the screen the titles show on (HiDPI)
    bool keepMaterial = false;
    bool noImage = false;
    bool titleEditing = false;
    // The picture of what an icon's target is (see IconPictures), drawn above an icon's title
    // when no title picture is chosen; none draws none.
    std::function<QImage(const QString& target)> iconPicture;
    // A large bold sans serif: divided by Q it stays legible on the small bitmaps.
    QFont font = defaultTitleFont();

    static QFont defaultTitleFont();
};

// Sets the title style's cut flag (and, when given, the maximum length) for the renderings of
// one scope, and puts the cut flag back as it was however the scope ends, an error included.
class ScopedTitleCut {
public:
    explicit ScopedTitleCut(TitleStyle& style, bool cut = true, int maxLength = -2) : m_style(style), m_cut(style.cut)
    {
        style.cut = cut;
        if (maxLength != -2)
            style.maxLength = maxLength;
    }
    ~ScopedTitleCut() { m_style.cut = m_cut; }
    ScopedTitleCut(const ScopedTitleCut&) = delete;
    ScopedTitleCut& operator=(const ScopedTitleCut&) = delete;

private:
    TitleStyle& m_style;
    bool m_cut;
};

// The text a title renders as: cut and ellipsis by the style; objects other than "SButton" and
// icons are padded with blanks to W x 2 + 1 characters (W the panel width).
QString TitleText(const QString& title, const TitleStyle& style, const QString& objectName, int objectTag,
                  float panelWidth);

// The most characters of a title that a title bitmap shows.
inline constexpr int MaxTitleCharacters = 256;

// The title bitmap: length x 63 / Q by 100 / H pixels (or the picture's size), filled with the
// title colour, the picture drawn at (0, 0), the text at (1, 1) in the font size divided by Q.
// Q and H below 1 are raised to 1 in the style. At most MaxTitleCharacters of the text are drawn.
QImage RenderTitleImage(const QString& text, TitleStyle& style, const QString& pictureFile);

// The most rows of pixels an icon picture adds to a title bitmap before the bitmap is brought
// back to its rows (see WithIconPicture).
inline constexpr int MaxIconPictureRows = 39;

// The title bitmap (w x h) with an icon picture added: max(h, w - h) rows, at most
// MaxIconPictureRows, above the title, the picture centred in them and drawn so that it keeps its
// proportions on a square face the whole bitmap fills; the title, unchanged, below. The whole is
// then squeezed to at most 32 rows when the title has at most 32 (64 when at most 64): the
// renderer keeps title bitmaps in shared layers of 128 x 32 and 256 x 64, and a picture must not
// move every icon's title into a layer four times as large (10,000 icons: 870 MB instead of 220).
QImage WithIconPicture(const QImage& title, const QImage& picture, TColor colour);

// Renders the title; with an object, lays it on the object's material (the pixels as a 24-bit
// bitmap keeps them) and appends a title record. An icon (Tag 86) without a title picture gets
// the style's icon picture for its target (WithIconPicture).
void MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& pictureFile,
                      TitleStyle& style, ObjectRecords& records, float panelWidth);

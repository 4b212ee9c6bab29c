#pragma once
// Title textures: a title (optionally over a picture) rendered into a bitmap and laid on an
// object as its texture, with a title record appended for the object.
#include "common/colors.h"
#include "shell/scene/title_records.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace engine { class TGLBaseSceneObject; }

inline constexpr int TagIcon = 86;
inline constexpr int TagTaskCube = 865;
inline constexpr int TagOtherProcesses = 379;
inline constexpr int TagFirePit = 852;
inline constexpr const char* ThisComputerHint = "398";

// The main window's settings that every title rendering reads; callers set them before a call.
struct TitleStyle {
    TColor colour = clWhite;
    QString picture;          // the title picture CreateIcon uses
    int maxLength = 5;        // N
    bool cut = false;         // keep the first N - 1 characters of longer titles
    bool ellipsis = false;    // append "..." to titles of at least N - 1 characters
    int quality = 5;          // Q: divides the width per character and the font size
    int heightDivisor = 4;    // H: divides the height of 100 pixels
    qreal pixelRatio = 1;     // device pixels per pixel of the screen the titles show on (HiDPI)
    bool keepMaterial = false;
    bool noImage = false;
    bool titleEditing = false;
    // A large bold sans serif: divided by Q it stays legible on the small bitmaps.
    QFont font = defaultTitleFont();

    static QFont defaultTitleFont();
};

// Sets the title style's cut flag (and, when given, the maximum length) for the renderings of
// one scope, and puts the cut flag back as it was however the scope ends, an error included.
class ScopedTitleCut {
public:
    explicit ScopedTitleCut(TitleStyle& style, bool cut = true, int maxLength = -2)
        : m_style(style), m_cut(style.cut)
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

// Renders the title; with an object, lays it on the object's material (the pixels as a 24-bit
// bitmap keeps them) and appends a title record.
void MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& pictureFile,
                      TitleStyle& style, ObjectRecords& records, float panelWidth);

#include "shell/model/scene/titles.h"

#include "common/byte_text.h"
#include "engine/sceneobject.h"
#include "engine/shapes.h"
#include "shell/model/scene/scene_names.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

QFont TitleStyle::defaultTitleFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(60);
    font.setBold(true);
    return font;
}

QString TitleText(const QString& title, const TitleStyle& style, const QString& objectName, int objectTag,
                  float panelWidth)
{
    QString text = title;
    const int n = style.maxLength;
    if (style.cut && n >= 1 && text.size() > n)
        text = text.left(n - 1);
    if (style.ellipsis && text.size() >= n - 1)
        text += QLatin1String("...");
    const int padTo = int(std::lround(panelWidth * 2));
    if (objectName != SceneName::StartButton && objectTag != TagIcon && text.size() < padTo)
        text += QString(padTo - text.size() + 1, u' ');
    return text;
}

QImage RenderTitleImage(const QString& text, TitleStyle& style, const QString& pictureFile)
{
    if (style.heightDivisor < 1)
        style.heightDivisor = 1;
    if (style.quality < 1)
        style.quality = 1;
    // Only what a texture can show is drawn: a title of a million characters must not make a
    // bitmap of millions of pixels (the record keeps the whole title).
    const QString shown = text.left(MaxTitleCharacters);
    int width = int(shown.size()) * 63 / style.quality;
    int height = 100 / style.heightDivisor;

    // A picture that fails to load leaves the plain colour. Read by its bytes: its name may not be
    // UTF-8, and the format is told by the content first, then by the name's ending.
    QImage picture;
    if (!pictureFile.isEmpty())
        if (const std::optional<QByteArray> bytes = ReadRegularFile(pictureFile))
            if (!picture.loadFromData(*bytes))
                picture.loadFromData(*bytes, QFileInfo(pictureFile).suffix().toLatin1().constData());
    if (!picture.isNull()) {
        width = picture.width();
        height = picture.height();
    }
    // On a HiDPI screen the bitmap has as many more pixels, drawn at that resolution (the same
    // layout in pixels of the screen), so the title is as sharp as at 96 dpi, not blown up.
    const qreal ratio = std::clamp(style.pixelRatio, qreal(1), qreal(4));
    // An empty text still gives a texture: a bitmap of at least one pixel.
    QImage image(std::max(int(std::ceil(width * ratio)), 1), std::max(int(std::ceil(height * ratio)), 1),
                 QImage::Format_RGB16);
    image.setDevicePixelRatio(ratio);
    image.fill(ColorToQColor(style.colour));

    QPainter painter(&image);
    if (!picture.isNull())
        painter.drawImage(0, 0, picture);
    QFont font = style.font;
    const int points = font.pointSize() > 0 ? font.pointSize() : font.pixelSize() * 72 / 96;
    font.setPointSize(std::max(1, points / style.quality));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    painter.drawText(1, 1 + metrics.ascent(), shown);
    painter.end();
    return image;
}

QImage WithIconPicture(const QImage& title, const QImage& picture, TColor colour)
{
    if (picture.isNull() || title.isNull())
        return title;
    // The rows added stay few whatever the title's length: 10,000 icons each carry the bitmap.
    const int edge = std::min(std::max(title.height(), title.width() - title.height()), MaxIconPictureRows);
    const int composed = edge + title.height();
    // The title layers hold 32 or 64 rows: the composition is squeezed back to the first that
    // holds the title, in the one pass that draws it (a desktop of 100,000 icons draws as many).
    int rows = composed;
    for (const int layer : { 32, 64 })
        if (title.height() <= layer) {
            rows = std::min(composed, layer);
            break;
        }
    const double squeeze = double(rows) / composed;
    // A face shows the whole bitmap squeezed into a square: the picture is drawn as wide as makes
    // it keep its proportions there, which is square in the bitmap when the bitmap is square.
    const double aspect = double(picture.width()) / std::max(1, picture.height());
    double width = aspect * edge * title.width() / composed;
    double height = edge;
    if (width > title.width()) {
        height = height * title.width() / width;
        width = title.width();
    }
    const QSize size(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height * squeeze))));
    // Icons of one type and title length share the picture at its size.
    thread_local QHash<std::pair<qint64, quint64>, QImage> scaledPictures;
    const std::pair<qint64, quint64> key { picture.cacheKey(), (quint64(size.width()) << 32) | quint64(size.height()) };
    auto found = scaledPictures.constFind(key);
    if (found == scaledPictures.constEnd()) {
        if (scaledPictures.size() > 256)
            scaledPictures.clear();
        found = scaledPictures.insert(key, picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    QImage image(title.width(), rows, title.format());
    image.fill(ColorToQColor(colour));
    QPainter painter(&image);
    painter.drawImage(QPoint((image.width() - size.width()) / 2, int(std::lround((edge - height) / 2 * squeeze))),
                      *found);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, edge * squeeze, title.width(), rows - edge * squeeze), title);
    painter.end();
    return image;
}

void MakeTitleTexture(engine::TGLBaseSceneObject* object, const QString& title, const QString& pictureFile,
                      TitleStyle& style, ObjectRecords& records, float panelWidth)
{
    const QString text = object ? TitleText(title, style, object->Name(), object->Tag(), panelWidth)
                                : TitleText(title, style, QString(), 0, panelWidth);
    QImage image = RenderTitleImage(text, style, pictureFile);
    if (!object)
        return;
    if (object->Tag() == TagIcon && pictureFile.isEmpty() && style.iconPicture && !style.noImage)
        image = WithIconPicture(image, style.iconPicture(object->Hint()), style.colour);

    engine::TGLMaterial& material = object->Material();
    engine::TGLTexture& texture = material.Texture();
    if (!style.keepMaterial) {
        // A see-through object (the transparent desktop) stays see-through when its title is
        // drawn again: only the alpha of its colour says how much, and that is kept.
        if (material.BlendingMode() != engine::bmTransparency)
            material.SetBlendingMode(engine::bmOpaque);
        texture.SetEnabled(true);
        texture.SetCompression(engine::tcHighSpeed);
    }
    // The bitmap as rendered, 16 bits a pixel: the pixels a bitmap file of the title would give
    // back, without the file (writing and reading one per title was a fifth of the start-up of a
    // large desktop), and half the memory of a 32-bit copy, which holds no more colours.
    if (!style.noImage)
        texture.SetImage(image);
    if (!style.keepMaterial) {
        texture.SetTextureMode(engine::tmModulate);
        texture.SetTextureWrap(engine::twBoth);
        texture.SetTextureFormat(engine::tfRGBA);
    }
    texture.SetMappingMode(dynamic_cast<engine::TGLSphere*>(object) ? engine::tmmSphere : engine::tmmUser);

    records.Append({ object->Name(), title, pictureFile, style.colour, QString(), style.maxLength });
}

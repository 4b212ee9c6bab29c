#pragma once
// The picture preview at the top right of the view: a black panel (the main window's PrevPanel)
// holding the picture Image2, shown while the pointer is over a desktop icon whose file is a
// picture, and moved anywhere over the window by dragging the picture. The picture is read off the
// user-interface thread (ThumbnailLoader): a huge picture never stalls the desktop.
#include "shell/model/accessories/thumbnail_loader.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QLabel;
class TPanel;

// What the preview asks of the window it lies over.
struct PicturePreviewPort {
    // The preferences' "Image Preview": off, the preview neither shows nor hides.
    std::function<bool()> on;
    // The path of the picture-extension list ("frmFiles.dll").
    std::function<QString()> extensionsFile;
    // Where the panel's top right corner goes, in the window's coordinates.
    std::function<QPoint()> topRight;
};

class PicturePreview : public QObject {
public:
    // Makes the picture Image2 inside panel (185 x 153, black), which stays hidden until a show.
    PicturePreview(TPanel* panel, PicturePreviewPort port);

    // Starts reading the file when its extension is in the list and shows it scaled into Image2
    // once read; hides the preview for other files and for a picture that cannot be read; nothing
    // while off or for the picture shown or being read.
    void Show(const QString& fileName);
    // Hides the preview and forgets its file (while the preview is on).
    void Hide();
    QLabel* Picture() const { return m_picture; }
    // The picture shown, empty when none.
    const QString& File() const { return m_file; }
    // The picture being read for the preview, empty when none.
    const QString& Pending() const { return m_pending; }

protected:
    // Pressing the picture and dragging moves the panel within the window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrived(const QString& fileName, const QImage& picture);

    TPanel* m_panel;
    QLabel* m_picture;
    PicturePreviewPort m_port;
    QString m_file;
    QString m_pending;
    QPoint m_dragOffset;
    ThumbnailLoader m_loader;
};

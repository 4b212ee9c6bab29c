#pragma once
// ThumbnailTile: one tile of the This Computer browser's "Thumbnails" page, a raised panel
// "PT<k>" of 105 by 105 pixels with its caption "PT<k>_L" (the entry's name, yellow) and its
// picture "PT<k>_M". The caption and the picture let presses through to the tile, which tells
// the parts apart by where the press fell: a press on the picture selects, one on the caption
// moves the tile within its parent until the release, a double click on the picture opens.
#include "shell/model/accessories/this_computer_rules.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <functional>

class ThumbnailTile : public QFrame {
public:
    ThumbnailTile(QWidget* parent, int index, const FolderEntry& entry);

    int Index() const { return m_index; }
    const QString& Path() const { return m_path; }
    int CaptionHeight() const { return caption->height(); }
    // The bevel: lowered while a button is held on the tile.
    void SetLowered(bool lowered) { setFrameShadow(lowered ? QFrame::Sunken : QFrame::Raised); }
    // The caption turns blue (selected) or yellow.
    void SetSelected(bool selected);
    // Shows a picture: centred at its size, or stretched over the room below the caption.
    void SetPicture(const QPixmap& pixmap, bool stretched);

    // A press on the tile (onPicture: on its picture); a double click on the picture.
    std::function<void(ThumbnailTile*, bool onPicture)> OnPress;
    std::function<void(ThumbnailTile*)> OnOpen;

    QLabel* caption;
    QLabel* picture;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int m_index;
    QString m_path;
    QPoint m_moveOffset;
    bool m_moving = false;
};

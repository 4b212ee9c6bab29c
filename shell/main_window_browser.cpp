// TForm1's part of the This Computer browser: opening it, its "Create as 3D Icon" hand-over to
// the New Icon page, and the picture preview at the top right of the view.
#include "shell/accessories/this_comp_dialog.h"
#include "shell/accessories/thumbnail_loader.h"
#include "shell/main_window.h"
#include "shell/scene/desktop_scene.h"
#include "platform/window_system.h"
#include "engine/viewer.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

constexpr int previewWidth = 185;
constexpr int previewHeight = 153;

} // namespace

void TForm1::buildPicturePreview()
{
    PrevPanel = add<TPanel>(QStringLiteral("PrevPanel"), this, { 0, 0, previewWidth, previewHeight });
    PrevPanel->SetColor(clBlack);
    PrevPanel->SetVisible(false);
    Image2 = new QLabel(PrevPanel);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(1, 1, previewWidth - 2, previewHeight - 2);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setCursor(Qt::SizeAllCursor);
}

bool TForm1::previewDragEvent(QEvent* event)
{
    // Pressing the picture and dragging moves the preview anywhere over the window.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_previewDragOffset = mouse->globalPosition().toPoint() - PrevPanel->pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        QPoint to = mouse->globalPosition().toPoint() - m_previewDragOffset;
        to.setX(std::clamp(to.x(), 0, std::max(0, width() - PrevPanel->width())));
        to.setY(std::clamp(to.y(), 0, std::max(0, height() - PrevPanel->height())));
        PrevPanel->move(to);
        return true;
    }
    case QEvent::MouseButtonRelease:
        return true;
    default:
        return false;
    }
}

void TForm1::ImagePreview(const QString& fileName)
{
    // Every pointer move over an icon comes here: the list file is read only when it can matter.
    if (!m_model->ImagePreviewOn || fileName == PreviewedFile)
        return;
    const PreviewStep step = DecidePreview(m_model->ImagePreviewOn, fileName, PreviewedFile,
                                           PictureExtensions::Read(ProgramFolder() + QLatin1String(PictureExtensionsFile)));
    if (step == PreviewStep::Nothing)
        return;
    if (step == PreviewStep::Hide) {
        HidePicturePreview();
        return;
    }
    const QImage picture = LoadScaledPicture(fileName, Image2->size());
    if (picture.isNull()) {
        // A picture that cannot be read shows nothing, without a message.
        HidePicturePreview();
        return;
    }
    const QRect view = Scn->geometry();
    PrevPanel->move(view.right() + 1 - 2 - PrevPanel->width(), TOut->geometry().bottom() + 1 + 2);
    Image2->setPixmap(QPixmap::fromImage(picture));
    PrevPanel->SetVisible(true);
    PrevPanel->raise();
    PreviewedFile = fileName;
}

void TForm1::HidePicturePreview()
{
    if (!m_model->ImagePreviewOn)
        return;
    PrevPanel->SetVisible(false);
    PreviewedFile.clear();
}

void TForm1::OpenThisComputer()
{
    ThisComputerPort port;
    port.openDocument = [this](const QString& path) { m_services.windows->openDocument(path); };
    port.createIcon = [this](const std::optional<NewIconFields>& fields) { CreateIconFromBrowser(fields); };
    auto* browser = new TFormTC(ProgramFolder(), std::move(port));
    // Owned by this window: above it, no program of its own; destroyed when closed.
    browser->SetOwnerWindow(this);
    FormTC = browser;
    browser->show();
    browser->raise();
    browser->activateWindow();
    browser->RefreshFileList();
    browser->SetPage(BrowserPage::Files);
}

void TForm1::CreateIconFromBrowser(const std::optional<NewIconFields>& fields)
{
    show();
    if (FormTC)
        m_services.windows->minimise(platform::WindowId(FormTC->winId()));
    BrowserIconPending = true;
    NewIcon1Click();
    if (fields) {
        Edit3->setText(fields->title);
        FilenameEdit3->SetFileName(fields->target);
    }
}

void TForm1::RestoreBrowserAfterNewIcon()
{
    if (!BrowserIconPending)
        return;
    if (FormTC)
        m_services.windows->restore(platform::WindowId(FormTC->winId()));
    BrowserIconPending = false;
}

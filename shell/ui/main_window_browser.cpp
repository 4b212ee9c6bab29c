// TForm1's part of the This Computer browser: opening it, its "Create as 3D Icon" hand-over to
// the New Icon page, and the hand-over to the picture preview (shell/ui/picture_preview.h).
#include "engine/viewer.h"
#include "platform/window_system.h"
#include "shell/model/accessories/thumbnail_loader.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/ui/accessories/this_comp_dialog.h"
#include "shell/ui/main_window.h"
#include "shell/ui/picture_preview.h"

using halvorn3d::TForm1;

PicturePreviewPort TForm1::PicturePreviewCommands()
{
    PicturePreviewPort port;
    port.on = [this] { return m_model->ImagePreviewOn; };
    port.extensionsFile = [this] { return ProgramFolder() + QLatin1String(PictureExtensionsFile); };
    // 2 pixels inside the view's right edge, 2 below the title strip.
    port.topRight = [this] { return QPoint(view->geometry().right() - 2, titleStrip->geometry().bottom() + 1 + 2); };
    return port;
}

void TForm1::ImagePreview(const QString& fileName)
{
    m_picturePreview->Show(fileName);
}

void TForm1::HidePicturePreview()
{
    m_picturePreview->Hide();
}

const QString& TForm1::PreviewedFile() const
{
    return m_picturePreview->File();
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
    m_browserIconHandOver.Begin();
    NewIcon1Click();
    if (fields) {
        m_panel.newIconTitle->setText(fields->title);
        m_panel.newIconFile->SetFileName(fields->target);
    }
}

void TForm1::RestoreBrowserAfterNewIcon()
{
    if (m_browserIconHandOver.Finish() && FormTC)
        m_services.windows->restore(platform::WindowId(FormTC->winId()));
}

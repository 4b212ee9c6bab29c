/*
 * Offers to log out, restart or power off, and carries out the choice after a confirmation.
 * ShowDialog asks the service what is possible and keeps the answer, from which the buttons, the
 * notice and the later check in requestPower are all decided. Logging out goes through the
 * endSession callback, the power actions through the service, whose refusal comes back in a
 * callback that does not use the window.
 */
#include "shell/ui/accessories/shutdown_dialog.h"

#include <QKeyEvent>
#include <QMessageBox>

namespace {

constexpr int clientWidth = 420;
constexpr int buttonWidth = 96;

} // namespace

// The tests run from the widest cause to the narrowest. With both actions denied, a single test
// placed first would name only one of them.
QString PowerNotice(const platform::PowerAvailability& availability)
{
    // A problem "x" gives "cannot be reached (x), so only"; without one the %1 is replaced by
    // nothing and the sentence stays whole.
    if (!availability.reachable)
        return QStringLiteral("The system's session service (logind) cannot be reached%1, so only logging out "
                              "is offered.")
            .arg(availability.problem.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(availability.problem));
    if (!availability.reboot && !availability.powerOff)
        return QStringLiteral("The system does not let you restart or power off this computer.");
    if (!availability.reboot)
        return QStringLiteral("The system does not let you restart this computer.");
    if (!availability.powerOff)
        return QStringLiteral("The system does not let you power off this computer.");
    return QString();
}

TFormShutdown::TFormShutdown(platform::SessionService& service, std::function<void()> endSession, QWidget* parent)
    : Form(parent), m_service(service), m_endSession(std::move(endSession))
{
    Name = QStringLiteral("FormShutdown");
    setWindowTitle(QStringLiteral("Halvorn 3D - Shutdown Computer"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    setFixedSize(clientWidth, 150);

    Label1 = add<TLabel>(QStringLiteral("Label1"), this, { 12, 14, clientWidth - 24, 20 });
    Label1->setText(QStringLiteral("What do you want the computer to do?"));
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    const auto button = [this](const char* name, int index, const char* caption, Handler onClick) {
        // Buttons stand 96 + 6 = 102 apart, at 12, 114, 216 and 318; the last ends at 414 of the
        // 420 pixels, so a fifth would not fit.
        auto* b = add<TButton>(QLatin1String(name), this, { 12 + index * (buttonWidth + 6), 44, buttonWidth, 28 });
        b->SetCaption(QLatin1String(caption));
        b->OnClick = std::move(onClick);
        return b;
    };
    Button1 = button("Button1", 0, "Log out", [this] { Button1Click(); });
    Button2 = button("Button2", 1, "Restart", [this] { Button2Click(); });
    Button3 = button("Button3", 2, "Power off", [this] { Button3Click(); });
    Button4 = button("Button4", 3, "Cancel", [this] { Button4Click(); });
    Button4->setDefault(true);
    Label2 = add<TLabel>(QStringLiteral("Label2"), this, { 12, 84, clientWidth - 24, 54 });
    Label2->setWordWrap(true);

    // Only a pressed Yes counts as consent: leaving the box with Esc gives No.
    Confirm = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
}

void TFormShutdown::ShowDialog()
{
    m_availability = m_service.availability();
    // The single permissions count only while the service is reachable, the same rule requestPower
    // applies.
    Button2->setEnabled(m_availability.reachable && m_availability.reboot);
    Button3->setEnabled(m_availability.reachable && m_availability.powerOff);
    Label2->setText(PowerNotice(m_availability));
    show();
    raise();
    activateWindow();
    // "Cancel" gets the focus at each showing, so a stray space bar does not start a power action.
    Button4->setFocus();
}

void TFormShutdown::Button1Click()
{
    if (!Confirm(QStringLiteral("Log out now? Halvorn 3D saves the desktop and ends, and with it the session "
                                "it runs.")))
        return;
    hide();
    if (m_endSession)
        m_endSession();
}

void TFormShutdown::requestPower(platform::PowerAction action)
{
    // Checked again although the button is disabled, because the click methods are public and can
    // be called without it. Any action but Reboot is measured by the power-off permission.
    const bool offered = m_availability.reachable
                         && (action == platform::PowerAction::Reboot ? m_availability.reboot : m_availability.powerOff);
    if (!offered)
        return;
    const QString question = action == platform::PowerAction::Reboot ? QStringLiteral("Restart the computer now?")
                                                                     : QStringLiteral("Power off the computer now?");
    if (!Confirm(question))
        return;
    hide();
    // The refusal may come after this window is gone: it reaches the error dialog directly.
    m_service.request(action, [action](const QString& reason) {
        ReportApplicationError(
            QStringLiteral("%1 was refused by the system: %2").arg(platform::describe(action), reason));
    });
}

void TFormShutdown::keyPressEvent(QKeyEvent* event)
{
    // Esc does what "Cancel" does: it hides the window, which can be shown again.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    Form::keyPressEvent(event);
}

#pragma once
// TFormShutdown: the shut-down dialog of the main menu. It offers to log out, restart or power
// off, each after a confirmation. Restarting and powering off are asked of the system's session
// service (logind); logging out ends the shell the way a termination request does, which ends the
// session that runs it. Where the service cannot be reached, only logging out is offered.
#include "platform/session_service.h"
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <functional>

class TFormShutdown : public Form {
public:
    // Builds the window (hidden). endSession ends the shell's run and with it the session
    // (TForm1::EndSession); the service carries out the power requests.
    TFormShutdown(platform::SessionService& service, std::function<void()> endSession, QWidget* parent = nullptr);

    // Asks the service what can be done now, offers that, and shows the window.
    void ShowDialog();
    // What the last ShowDialog learnt of the service.
    const platform::PowerAvailability& Availability() const { return m_availability; }

    // "Log out": after a Yes, hides the window and ends the session.
    void Button1Click();
    // "Restart" and "Power off": after a Yes, hides the window and asks the service; a refusal
    // is shown in the error dialog. Nothing when the action is not offered.
    void Button2Click() { requestPower(platform::PowerAction::Reboot); }
    void Button3Click() { requestPower(platform::PowerAction::PowerOff); }
    // "Cancel" hides the window.
    void Button4Click() { hide(); }

    // Asks the user a yes-or-no question, No the default (tests answer it).
    std::function<bool(const QString& question)> Confirm;

    TLabel* Label1 = nullptr;
    TButton* Button1 = nullptr; // "Log out"
    TButton* Button2 = nullptr; // "Restart"
    TButton* Button3 = nullptr; // "Power off"
    TButton* Button4 = nullptr; // "Cancel"
    TLabel* Label2 = nullptr;   // what cannot be offered, and why

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void requestPower(platform::PowerAction action);

    platform::SessionService& m_service;
    std::function<void()> m_endSession;
    platform::PowerAvailability m_availability;
};

// Why a power action is not offered, or the empty text when it is (the dialog's notice).
QString PowerNotice(const platform::PowerAvailability& availability);

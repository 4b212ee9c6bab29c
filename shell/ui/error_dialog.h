#pragma once
// The error dialog: shows the message of an error that no operation caught, with "Continue"
// (carry on) and "Exit" (close the shell).
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <QEventLoop>

class TForm2 : public Form {
public:
    explicit TForm2(QWidget* parent = nullptr);

    // Puts the message into the memo and shows the dialog modally; returns when it is closed.
    // While the dialog is already showing, the message is added to the memo instead.
    void ShowError(const QString& message);

    TStaticText* StaticText1;
    TBevel* Bevel1;
    TLabel* Label1;
    TLabel* Label2;
    TMemo* Memo1;
    TBevel* Bevel2;
    TLabel* Label5;
    TLabel* Label3;
    TLabel* Label4;

    // "Continue": runs OnContinue (the main window clears what the pointer was acting on),
    // then closes the dialog.
    void Label3Click();
    // "Exit": closes the dialog and runs OnExit (the main window closes).
    void Label4Click();

    Handler OnContinue;
    Handler OnExit;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QEventLoop* m_loop = nullptr;
};

#pragma once
// TFormCI: the computer information window. A plain-text report about this machine, one line an
// item of ListBox1, that the user can refresh, save as a text file or close.
#include "shell/model/accessories/computer_report.h"
#include "toolkit/components.h"
#include "toolkit/form.h"

#include <functional>

class TFormCI : public Form {
public:
    // Builds the window (hidden). facts gives the report's facts each time it is built
    // (ReadComputerFacts for this machine); vendorAddress is the report's last line.
    TFormCI(std::function<ComputerFacts()> facts, QString vendorAddress, QWidget* parent = nullptr);

    // Replaces the list by a fresh report.
    void BuildComputerReport();
    // The report as listed, line by line.
    QStringList ReportLines() const;

    // "Refresh".
    void RxSpeedButton1Click() { BuildComputerReport(); }
    // "Save as...": asks for a file name and writes the listed report there, ".txt" appended
    // unless the name ends in it; an existing file is replaced. A failed write raises
    // FileCreateError and the window stays as it was.
    void RxSpeedButton2Click();
    // "Close" hides the window; it lives as long as the shell.
    void RxSpeedButton3Click() { hide(); }

    // Asks the user for the file to save to; the empty text when cancelled (tests answer).
    std::function<QString()> ChooseSaveFile;

    TPanel* Panel1 = nullptr;
    TSpeedButton* RxSpeedButton1 = nullptr;
    TSpeedButton* RxSpeedButton2 = nullptr;
    TSpeedButton* RxSpeedButton3 = nullptr;
    TListBox* ListBox1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<ComputerFacts()> m_facts;
    QString m_vendorAddress;
};

// The facts of this machine: the primary screen, /proc, the X keyboard, the font configuration,
// the user's account and XDG folders, Qt's font list and the printers. The browser's cookies and
// cache are the web browser's folders in userFolder (ending in "/").
ComputerFacts ReadComputerFacts(const QString& userFolder);

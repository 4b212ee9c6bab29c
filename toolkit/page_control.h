#pragma once
// Two components of tabbed windows, with the same event rules as those of components.h:
//   TPageControl  tabbed pages, each named; OnChange on the user's change of page only,
//                 SetActivePage fires nothing.
//   TListView     a report-style list: columns with captions and widths, rows of texts, whole
//                 rows selected, grid lines, the row under the pointer highlighted. No events.
#include "toolkit/components.h"

#include <QTabWidget>
#include <QTableWidget>

class TPageControl : public QTabWidget, public Component {
public:
    explicit TPageControl(QWidget* parent);
    // Adds a page with its name and tab caption and returns it, to parent the page's components.
    QWidget* AddPage(const QString& name, const QString& caption);
    // The name of the page in front, or the empty text.
    QString ActivePage() const;
    // Brings the page of that name (ignoring letter case) to the front; an unknown name changes
    // nothing. Runs no handler.
    void SetActivePage(const QString& name);
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
    Handler OnChange;

private:
    QStringList m_pageNames;
    bool m_settingFromCode = false;
};

class TListView : public QTableWidget, public Component {
public:
    explicit TListView(QWidget* parent);
    // Appends a column with its caption and width in pixels.
    void AddColumn(const QString& caption, int width);
    // Appends a row of texts, one per column.
    void AddRow(const QStringList& texts);
    // Removes every row; the columns stay.
    void ClearRows() { setRowCount(0); }
    int RowCount() const { return rowCount(); }
    // The text in a cell, or the empty text outside the list.
    QString CellText(int row, int column) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // Selects one row (-1 or out of range: none). Runs no handler.
    void SelectRow(int row);
    QVariant stateValue(const char*) const override { return {}; }
    void applyStateValue(const char*, const QVariant&) override {}
};

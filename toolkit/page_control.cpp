#include "toolkit/page_control.h"

#include <QHeaderView>

// ---- TPageControl --------------------------------------------------------------------------

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), Component(this, "TPageControl", StateKind::None)
{
    // Flat button tabs: the document mode draws the tabs without a frame around the pages.
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (!m_settingFromCode)
            RunGuarded(OnChange);
    });
}

QWidget* TPageControl::AddPage(const QString& name, const QString& caption)
{
    auto* page = new QWidget(this);
    page->setObjectName(name);
    // The name goes in before the tab, so ActivePage already finds it if asked while addTab is
    // signalling the change.
    m_pageNames << name;
    // The first page added becomes current; that is the form being built, not the user.
    m_settingFromCode = true;
    addTab(page, caption);
    m_settingFromCode = false;
    return page;
}

QString TPageControl::ActivePage() const
{
    // Without pages currentIndex() is -1, and value() answers an index out of range with an empty
    // string.
    return m_pageNames.value(currentIndex());
}

void TPageControl::SetActivePage(const QString& name)
{
    for (int i = 0; i < m_pageNames.size(); ++i) {
        if (m_pageNames[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_settingFromCode = true;
            setCurrentIndex(i);
            m_settingFromCode = false;
            return;
        }
    }
}

// ---- TListView -----------------------------------------------------------------------------

TListView::TListView(QWidget* parent) : QTableWidget(parent), Component(this, "TListView", StateKind::None)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setMouseTracking(true); // hot tracking: the row under the pointer is highlighted
    setStyleSheet(QStringLiteral("QTableView::item:hover { background: palette(midlight); }"));
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
}

void TListView::AddColumn(const QString& caption, int width)
{
    // The old count is the index of the new column, which must exist before its width can be set.
    const int column = columnCount();
    setColumnCount(column + 1);
    setHorizontalHeaderItem(column, new QTableWidgetItem(caption));
    setColumnWidth(column, width);
}

void TListView::AddRow(const QStringList& texts)
{
    const int row = rowCount();
    setRowCount(row + 1);
    // The shorter side sets the limit: with three columns, two texts leave the third cell without
    // an item, and a fourth text would be dropped.
    for (int column = 0; column < columnCount() && column < texts.size(); ++column)
        setItem(row, column, new QTableWidgetItem(texts[column]));
}

QString TListView::CellText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

int TListView::SelectedRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // Single selection of whole rows yields at most one range, so its top row is the selected row.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void TListView::SelectRow(int row)
{
    // Clearing first means that -1 or a row past the end leaves nothing selected.
    clearSelection();
    if (row >= 0 && row < rowCount())
        selectRow(row);
}

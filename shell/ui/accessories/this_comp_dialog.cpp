// The This Computer window: folder combo box, folder tree, file list and picture tiles.
#include "shell/ui/accessories/this_comp_dialog.h"

#include "common/byte_text.h"
#include "shell/ui/accessories/folder_list_model.h"
#include "shell/ui/accessories/thumbnail_tile.h"

#include <QActionGroup>
#include <QApplication>
#include <QBitmap>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int clientWidth = 681;
constexpr int clientHeight = 367;
constexpr int toolBarHeight = 33;
constexpr int treeWidth = 209;
// Tiles made per turn of the event loop: small enough that a press between two batches is
// answered at once, large enough that a big folder is tiled within a second or two.
constexpr int tilesPerBatch = 30;

// The button picture of "Create as 3D Icon": a small cube.
QIcon cubeIcon()
{
    QPixmap pixmap(20, 20);
    // A new pixmap holds undefined pixels, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 60), 1));
    // The three faces share their corners, (13, 7) belonging to all of them; moving one corner
    // means changing it in each list, or gaps open in the cube.
    const QPointF front[] = { { 3, 7 }, { 13, 7 }, { 13, 17 }, { 3, 17 } };
    const QPointF top[] = { { 3, 7 }, { 7, 3 }, { 17, 3 }, { 13, 7 } };
    const QPointF side[] = { { 13, 7 }, { 17, 3 }, { 17, 13 }, { 13, 17 } };
    p.setBrush(QColor(230, 60, 60));
    p.drawPolygon(front, 4);
    p.setBrush(QColor(250, 140, 140));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(170, 30, 30));
    p.drawPolygon(side, 4);
    return QIcon(pixmap);
}

} // namespace

TFormTC::TFormTC(QString programFolder, ThisComputerPort port, QString startFolder, QWidget* parent)
    : Form(parent), m_programFolder(std::move(programFolder)), m_port(std::move(port))
{
    Name = QStringLiteral("FormTC");
    setWindowTitle(QStringLiteral("Halvorn 3D - This Computer"));
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Qt deletes the window once a close is accepted, so a plain pointer to it kept elsewhere is
    // no longer valid after that.
    setAttribute(Qt::WA_DeleteOnClose);
    SetDesignFont(QStringLiteral("MS Sans Serif"), 11);
    // The loader and the places come before the building steps: the combo box is filled from
    // m_places, and ShowFolder at the end may already start a thumbnail build.
    m_loader = std::make_unique<ThumbnailLoader>(this, ReaderThreadCount(QThread::idealThreadCount()));
    m_places = BrowserPlaces();

    // The order matters. buildPanes ends by reading Showhidden1 and checks Icons1 on the way, both
    // made by buildMenu, and changing the page switches a button made by buildToolBar.
    buildMenu();
    buildToolBar();
    buildPanes();
    // The menu bar's height is added on top, so the area under it keeps the designed 367 pixels.
    resize(clientWidth, clientHeight + RxMainMenu1->sizeHint().height());
    // Qt holds back the resize event of a window that is not shown yet, so the first layout is
    // made by hand.
    layoutWindow();
    // Without a start folder the first place is taken, so the list of places must not be empty in
    // that case.
    ShowFolder(startFolder.isEmpty() ? m_places.first().path : startFolder);
}

TFormTC::~TFormTC()
{
    // The loader lets go of its workers (it never waits for them); the tree model's readers use
    // the icon provider on their own threads, so the models go before it does.
    m_loader.reset();
    // Left to Qt, these children would be deleted by the base class's destructor, after this
    // class's members are gone, while the list model's icon callback and the tree model both use
    // members.
    delete m_listModel;
    delete m_treeModel;
}

void TFormTC::buildMenu()
{
    RxMainMenu1 = new QMenuBar(this);
    RxMainMenu1->setObjectName(QStringLiteral("RxMainMenu1"));
    QMenu* menu = RxMainMenu1->addMenu(QStringLiteral("Menu"));
    menu->addAction(QStringLiteral("Create Selected File as 3D"))
        ->setObjectName(QStringLiteral("CreateSelectedFileas3D1"));
    menu->addSeparator();
    QAction* close = menu->addAction(QStringLiteral("Close"), this, [this] { Close1Click(); });
    close->setObjectName(QStringLiteral("Close1"));
    QMenu* view = RxMainMenu1->addMenu(QStringLiteral("View"));
    // An action group is exclusive by default: checking one mode unchecks the others. The view
    // handlers rely on this and check only their own action.
    auto* modes = new QActionGroup(this);
    const auto mode = [&](const char* name, const char* caption, void (TFormTC::*handler)()) {
        QAction* action = view->addAction(QLatin1String(caption));
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        modes->addAction(action);
        // Bound to triggered, which comes from the user's choice and not from setChecked. So the
        // handlers can check their own action without calling themselves again.
        connect(action, &QAction::triggered, this, [this, handler] { RunGuarded([&] { (this->*handler)(); }); });
        return action;
    };
    Icons1 = mode("Icons1", "Icons", &TFormTC::Icons1Click);
    List1 = mode("List1", "List", &TFormTC::List1Click);
    Report1 = mode("Report1", "Report", &TFormTC::Report1Click);
    SmallIcons1 = mode("SmallIcons1", "SmallIcons", &TFormTC::SmallIcons1Click);
    // Only sets the mark. The list view does not exist yet; buildFileLists calls Icons1Click once
    // it does.
    Icons1->setChecked(true);
    view->addSeparator();
    Showhidden1 = view->addAction(QStringLiteral("Show hidden"));
    Showhidden1->setObjectName(QStringLiteral("Showhidden1"));
    Showhidden1->setCheckable(true);
    connect(Showhidden1, &QAction::triggered, this, [this] { RunGuarded([this] { Showhidden1Click(); }); });
}

void TFormTC::buildToolBar()
{
    Panel1 = add<TPanel>(QStringLiteral("Panel1"), this, { 0, 0, clientWidth, toolBarHeight });
    const auto button = [this](const char* name, const char* caption, const char* hint, QIcon icon, int left,
                               Handler click) {
        // A null caption makes a narrow button with the picture alone, 30 pixels wide instead of
        // 72.
        auto* b = add<TSpeedButton>(QLatin1String(name), Panel1, { left, 3, caption ? 72 : 30, toolBarHeight - 6 });
        if (caption)
            b->SetCaption(QLatin1String(caption));
        b->setIcon(icon);
        b->setToolButtonStyle(caption ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        b->setToolTip(QLatin1String(hint));
        b->OnClick = std::move(click);
        return b;
    };
    QStyle* s = style();
    RxSpeedButton1 = button("RxSpeedButton1", "Open", "Open Selected Folder", s->standardIcon(QStyle::SP_DirOpenIcon),
                            3, [this] { RxSpeedButton1Click(); });
    RxSpeedButton3 = button("RxSpeedButton3", nullptr, "Go Back", s->standardIcon(QStyle::SP_FileDialogToParent), 80,
                            [this] { RxSpeedButton3Click(); });
    RxSpeedButton4 = button("RxSpeedButton4", nullptr, "Create as 3D Icon", cubeIcon(), 114,
                            [this] { RxSpeedButton4Click(); });
    RxSpeedButton2 = button("RxSpeedButton2", "Close", "Close Window", s->standardIcon(QStyle::SP_DialogCloseButton),
                            clientWidth - 75, [this] { RxSpeedButton2Click(); });
}

void TFormTC::buildPanes()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Keeps the user from dragging either pane down to nothing.
    m_splitter->setChildrenCollapsible(false);

    QWidget* left = buildFolderTree();

    PageControl1 = add<TPageControl>(QStringLiteral("PageControl1"), m_splitter, { 0, 0, 400, 300 });
    PageControl1->OnChange = [this] { PageControl1Change(); };
    QWidget* files = PageControl1->AddPage(QStringLiteral("TabSheet1"), QStringLiteral("Files"));
    QWidget* thumbnails = PageControl1->AddPage(QStringLiteral("TabSheet2"), QStringLiteral("Thumbnails"));

    buildFileLists(files);
    buildThumbnails(thumbnails);

    // Adding them in this order makes the tree index 0 and the pages index 1, which the stretch
    // factor and the sizes below count on.
    m_splitter->addWidget(left);
    m_splitter->addWidget(PageControl1);
    // Extra width goes to the pages, while the tree keeps its own. At the start the split is 209
    // and 681 - 209 = 472.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({ treeWidth, clientWidth - treeWidth });

    buildStatusBar();
    applyHiddenFilter();
}

QWidget* TFormTC::buildFolderTree()
{
    auto* left = new QWidget(m_splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    ShellComboBox1 = new QComboBox(left);
    ShellComboBox1->setObjectName(QStringLiteral("ShellComboBox1"));
    ShellComboBox1->setMaxVisibleItems(21);
    QFileIconProvider icons;
    // The places fill the first m_places.size() items in their order, with the path as item data.
    // ShowFolder relies on both: it finds a place by its path and puts any other folder right
    // after them.
    for (const BrowserPlace& place : m_places)
        ShellComboBox1->addItem(place.path == QLatin1String("/") ? icons.icon(QAbstractFileIconProvider::Computer)
                                                                 : icons.icon(QFileInfo(place.path)),
                                place.caption, place.path);
    // activated comes only from the user's choice, not from setCurrentIndex, so ShowFolder can set
    // the box without being called again.
    connect(ShellComboBox1, &QComboBox::activated, this,
            [this](int index) { RunGuarded([&] { ShowFolder(ShellComboBox1->itemData(index).toString()); }); });
    leftLayout->addWidget(ShellComboBox1);

    m_treeModel = new QFileSystemModel(this);
    // The widgets' provider falls back to the style's pictures where no icon theme is installed.
    m_treeModel->setIconProvider(&m_iconProvider);
    // The tree cannot rename or move folders; here it only serves to choose one.
    m_treeModel->setReadOnly(true);
    m_treeModel->setRootPath(QStringLiteral("/"));
    // A removed folder moves the tree's current item to a neighbour; that is no choice of the
    // user's. Connected before the view's selection model, so these run before it moves.
    connect(m_treeModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_treeRemoving = true; });
    connect(m_treeModel, &QAbstractItemModel::rowsRemoved, this, [this] { m_treeRemoving = false; });
    connect(m_treeModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_treeRemoving = true; });
    connect(m_treeModel, &QAbstractItemModel::modelReset, this, [this] { m_treeRemoving = false; });
    ShellTreeView1 = new QTreeView(left);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(m_treeModel);
    // The file system model also has columns for size, type and date; only the name is of use in
    // the tree.
    for (int column = 1; column < m_treeModel->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setRootIsDecorated(true);
    ShellTreeView1->setStyleSheet(QStringLiteral("QTreeView { background: white; }"));
    // A right-click selects, as a left one does.
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ShellTreeView1, &QTreeView::customContextMenuRequested, this, [this](QPoint at) {
        const QModelIndex index = ShellTreeView1->indexAt(at);
        if (index.isValid())
            ShellTreeView1->setCurrentIndex(index);
    });
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would hear nothing.
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { RunGuarded([&] { treeFolderChosen(index); }); });
    leftLayout->addWidget(ShellTreeView1, 1);
    return left;
}

void TFormTC::buildFileLists(QWidget* files)
{
    m_listModel = new FolderListModel([this](const FolderEntry& entry) { return listIconFor(entry); }, this);
    // The shown folder changes from outside: read again (a burst of changes once).
    m_watcher = new QFileSystemWatcher(this);
    m_folderChanged = new QTimer(this);
    m_folderChanged->setSingleShot(true);
    m_folderChanged->setInterval(100);
    // Starting a running timer begins its time anew, so the folder is read 100 ms after the last
    // change of a burst: changes at 0, 40 and 80 ms lead to one read at 180.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_folderChanged, qOverload<>(&QTimer::start));
    connect(m_folderChanged, &QTimer::timeout, this, [this] { RunGuarded([this] { folderChangedOutside(); }); });
    m_listStack = new QStackedWidget(files);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->addWidget(m_listStack);
    ShellListView1 = new QListView(m_listStack);
    ShellListView1->setObjectName(QStringLiteral("ShellListView1"));
    ShellReportView1 = new QTableView(m_listStack);
    ShellReportView1->setObjectName(QStringLiteral("ShellReportView1"));
    ShellListView1->setModel(m_listModel);
    ShellReportView1->setModel(m_listModel);
    // With one selection model for both views, the selection survives a switch between list and
    // Report, and SelectedListPath needs to ask only one of them. It comes after both setModel
    // calls, since each of those installs a selection model of its own.
    ShellReportView1->setSelectionModel(ShellListView1->selectionModel());
    ShellReportView1->setShowGrid(true);
    ShellReportView1->setSortingEnabled(true);
    // While sorting is enabled, a change of this indicator also calls the model's sort(), so the
    // arrow and the order of the rows stay in step.
    ShellReportView1->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    ShellReportView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShellReportView1->verticalHeader()->setVisible(false);
    ShellReportView1->verticalHeader()->setDefaultSectionSize(ShellReportView1->fontMetrics().height() + 4);
    ShellReportView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ShellReportView1->setColumnWidth(0, 220);
    ShellReportView1->setWordWrap(false);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*> { ShellListView1, ShellReportView1 }) {
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Editing a name renames the file on disk, through the model's setData.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        view->setMouseTracking(true); // hot tracking
        view->setStyleSheet(QStringLiteral("QAbstractItemView::item:hover { background: palette(midlight); }"));
        // The selection stays visible when the list loses the focus.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
        view->setPalette(palette);
        // The view goes along with the index so that listActivated can refuse one that is not in
        // front.
        connect(view, &QAbstractItemView::activated, this,
                [this, view](const QModelIndex& index) { RunGuarded([&] { listActivated(view, index); }); });
        m_listStack->addWidget(view);
    }
    // Comes last, because it brings a view to the front of the stack and so needs it to be in
    // there.
    Icons1Click();
}

void TFormTC::buildThumbnails(QWidget* thumbnails)
{
    TH = new QScrollArea(thumbnails);
    TH->setObjectName(QStringLiteral("TH"));
    // The area keeps the size given by BuildThumbnails and reflowTiles, and the scroll box scrolls
    // over it instead of stretching it.
    TH->setWidgetResizable(false);
    // Tiles are laid out for the width left beside the scroll bar, so it is always there.
    TH->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Black scroll bars; set on the bars alone, so the tiles inside stay free of style sheets.
    const QString blackBar = QStringLiteral(
        "QScrollBar { background: black; } QScrollBar::handle { background: #505050; min-height: 20px; min-width: 20px; }"
        " QScrollBar::handle:hover { background: #808080; } QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }");
    TH->verticalScrollBar()->setStyleSheet(blackBar);
    TH->horizontalScrollBar()->setStyleSheet(blackBar);
    auto* thumbnailsLayout = new QVBoxLayout(thumbnails);
    thumbnailsLayout->setContentsMargins(0, 0, 0, 0);
    thumbnailsLayout->addWidget(TH);
    m_tileArea = new QWidget;
    TH->setWidget(m_tileArea);
    // The viewport is watched, not the window, because moving the splitter also changes the room
    // for the tiles. eventFilter answers its resize with reflowTiles.
    TH->viewport()->installEventFilter(this);
}

void TFormTC::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Each panel draws its own sunken frame; the bar's item frames would double them.
    StatusBar1->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    const int widths[] = { 100, 350, 50 };
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(StatusBar1);
        m_status[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_status[i]->setMinimumWidth(widths[i]);
        // The first two panels keep their width whatever their text; updateStatus shortens the
        // path to the width of the second. The third takes the rest of the bar.
        if (i < 2)
            m_status[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(m_status[i], i == 2 ? 1 : 0);
    }
}

void TFormTC::layoutWindow()
{
    const int menuHeight = RxMainMenu1->sizeHint().height();
    const int statusHeight = StatusBar1->sizeHint().height();
    RxMainMenu1->setGeometry(0, 0, width(), menuHeight);
    Panel1->setGeometry(0, menuHeight, width(), toolBarHeight);
    // The button stays 3 pixels from the right edge, at 681 - 72 - 3 = 606 in the designed width,
    // but never left of 190, so it does not slide over the others, which end at 114 + 30 = 144.
    RxSpeedButton2->move(std::max(190, width() - RxSpeedButton2->width() - 3), RxSpeedButton2->y());
    const int top = menuHeight + toolBarHeight;
    // What is left between tool bar and status bar. A window too low for both would give a
    // negative height, hence the 0.
    m_splitter->setGeometry(0, top, width(), std::max(0, height() - top - statusHeight));
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

void TFormTC::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    layoutWindow();
}

bool TFormTC::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only listens; the event still goes on to the base class and to the viewport.
    if (watched == TH->viewport() && event->type() == QEvent::Resize)
        reflowTiles();
    return Form::eventFilter(watched, event);
}

void TFormTC::reflowTiles()
{
    // Tiles follow the width: as many columns as fit, none cut off.
    const int width = TH->viewport()->width();
    // With the same number of columns each tile keeps its place, so most steps of a drag move
    // nothing. The width is noted all the same, because tiles still to be made are placed by it.
    if (TileColumns(width) == TileColumns(m_areaWidth)) {
        m_areaWidth = width;
        return;
    }
    m_areaWidth = width;
    // Moves the tiles made so far; makeTile puts the later ones in place by the new width.
    for (ThumbnailTile* tile : std::as_const(m_tiles))
        tile->move(TilePosition(tile->Index(), m_areaWidth));
    // Measured by the entries, not by the tiles made so far, so the scroll range is right while
    // batches are still to come. An empty folder still gets an area of at least one pixel.
    m_tileArea->resize(TilesExtent(int(m_entries.size()), m_areaWidth).expandedTo({ 1, 1 }));
}

void TFormTC::closeEvent(QCloseEvent* event)
{
    // Nothing read for a closing window lands anywhere.
    m_loader->Cancel();
    // A batch already waiting in the event loop carries the old number and returns at once.
    ++m_buildGeneration;
    Form::closeEvent(event);
}

// ---- Navigation ------------------------------------------------------------------------------

void TFormTC::ShowFolder(const QString& folder)
{
    // The path is compared as text later, with the places, the root and the watched folders, so
    // "/a/b/../c/" has to become "/a/c" first.
    m_folder = folder == QLatin1String("/") ? folder : QDir::cleanPath(folder);
    // Set while this method moves the tree's current item itself; otherwise treeFolderChosen would
    // take that for a click and call ShowFolder again from within.
    m_following = true;
    // A new folder starts with no selection, no current item and the list at its top: nothing of
    // the folder before can be opened from here on.
    const FolderListing listing = ListFolder(m_folder, Showhidden1->isChecked());
    m_listModel->SetEntries(listing.entries);
    ShellReportView1->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The letters typed before the folder changed are no start of a name in this one: an empty
    // search starts the views' type-ahead afresh (it picks the first entry, cleared again here).
    if (m_listModel->rowCount() > 0) {
        ShellListView1->keyboardSearch(QString());
        ShellReportView1->keyboardSearch(QString());
    }
    // Both views share this selection model, so one call empties the selection and the current
    // item for both.
    ShellListView1->selectionModel()->clear();
    ShellListView1->scrollToTop();
    ShellReportView1->scrollToTop();
    showListing(listing);
    // Only the shown folder is watched, so the one before is let go first. The test is there
    // because Qt prints a warning when asked to remove an empty list.
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    // The watcher knows names by their UTF-8 only.
    if (listing.error.isEmpty() && FileNameBytes(m_folder) == m_folder.toUtf8())
        m_watcher->addPath(m_folder);
    const QModelIndex treeIndex = m_treeModel->index(m_folder);
    // Where the tree model has no index for the folder, the tree stays where it was; list, combo
    // box and status bar still show the new folder.
    if (treeIndex.isValid()) {
        ShellTreeView1->setCurrentIndex(treeIndex);
        ShellTreeView1->expand(treeIndex);
        ShellTreeView1->scrollTo(treeIndex);
    }
    // The combo box names the place when the folder is one, else the folder itself.
    int item = ShellComboBox1->findData(m_folder);
    // At most one item follows the places. With 5 places it is item 5: the first other folder adds
    // it, the next replaces it, and a return to the same one is found by findData above.
    if (item < 0) {
        const int extra = int(m_places.size());
        if (ShellComboBox1->count() > extra)
            ShellComboBox1->removeItem(extra);
        ShellComboBox1->addItem(m_iconProvider.icon(QAbstractFileIconProvider::Folder), ShownName(m_folder), m_folder);
        item = extra;
    }
    ShellComboBox1->setCurrentIndex(item);
    m_following = false;
    // Tiles are built only while their page is in front; otherwise PageControl1Change builds them
    // when the user turns to it.
    if (Page() == BrowserPage::Thumbnails)
        BuildThumbnails();
}

void TFormTC::RefreshFileList()
{
    // Reads the same folder again and leaves tree, combo box and watcher alone. UpdateEntries,
    // unlike SetEntries, lets the selection live on.
    const FolderListing listing = ListFolder(m_folder, Showhidden1->isChecked());
    m_listModel->UpdateEntries(listing.entries);
    showListing(listing);
}

void TFormTC::showListing(const FolderListing& listing)
{
    // Count and error are kept in members because updateStatus draws from them and
    // folderChangedOutside decides by the error.
    m_listedCount = int(listing.entries.size());
    m_folderError = listing.error;
    updateStatus();
}

void TFormTC::folderChangedOutside()
{
    // A folder removed from outside stays the one shown, and the status bar says it is gone;
    // the user goes on from the tree or the combo box. The tiles are not read again for every
    // change (a folder written into all the time would be read without end); only a folder that
    // is gone loses them.
    RefreshFileList();
    // The last test keeps a tile page that is already empty from being built again at each further
    // signal.
    if (Page() == BrowserPage::Thumbnails && !m_folderError.isEmpty() && !m_entries.isEmpty())
        BuildThumbnails();
    // Qt stops watching a folder that was removed. If one with the same path is there again when
    // the timer fires, it is watched anew; the name must pass the same UTF-8 test as in
    // ShowFolder.
    if (m_folderError.isEmpty() && !m_watcher->directories().contains(m_folder)
        && FileNameBytes(m_folder) == m_folder.toUtf8())
        m_watcher->addPath(m_folder);
}

void TFormTC::updateStatus()
{
    m_status[0]->setText(ObjectCountText(m_listedCount));
    const QString text = m_folderError.isEmpty() ? ShownName(m_folder) : m_folderError;
    // Shortened in the middle, so the start of the path and the folder's own name both stay
    // readable. The tool tip holds the full text.
    m_status[1]->setText(m_status[1]->fontMetrics().elidedText(text, Qt::ElideMiddle, m_status[1]->width() - 4));
    m_status[1]->setToolTip(text);
    // The empty style sheet takes the red away again once a folder can be read.
    m_status[1]->setStyleSheet(m_folderError.isEmpty() ? QString() : QStringLiteral("color: #b00000;"));
}

void TFormTC::treeFolderChosen(const QModelIndex& index)
{
    // Lets through only a choice made by the user: not a move made by ShowFolder, not the jump to
    // a neighbour after a removal, and not the loss of the current item.
    if (m_following || m_treeRemoving || !index.isValid())
        return;
    ShowFolder(m_treeModel->filePath(index));
}

void TFormTC::listActivated(QAbstractItemView* view, const QModelIndex& index)
{
    // Return opens the current item; only one the user sees selected in the view in front.
    const FolderEntry* entry = m_listModel->Entry(index);
    // The selection is asked in column 0 because the list view selects only that cell, while the
    // Report selects whole rows. A double-click on a size cell thus counts by its row's name.
    if (!entry || view != m_listStack->currentWidget() || Page() != BrowserPage::Files
        || !view->selectionModel()->isSelected(index.siblingAtColumn(0)))
        return;
    const FolderEntry chosen = *entry; // ShowFolder replaces the entries
    // A folder opens in the list, as in any file browser; a file with its program.
    if (chosen.folder)
        ShowFolder(chosen.path);
    else if (m_port.openDocument)
        m_port.openDocument(chosen.path);
}

void TFormTC::RxSpeedButton1Click()
{
    // Works on the tree's current folder, not on the list's selection, and hands it to the port;
    // the browser itself stays where it is.
    const QModelIndex index = ShellTreeView1->currentIndex();
    if (index.isValid() && m_port.openDocument)
        m_port.openDocument(m_treeModel->filePath(index));
}

void TFormTC::RxSpeedButton3Click()
{
    if (m_folder == QLatin1String("/"))
        return;
    QDir parent(m_folder);
    // cdUp fails when the parent does not exist, for instance after both were removed from
    // outside; the button then does nothing.
    if (parent.cdUp())
        ShowFolder(parent.absolutePath());
}

void TFormTC::RxSpeedButton4Click()
{
    // The page and both selections are handed over, and DecideBrowserIcon alone settles which
    // counts. Without a request no icon is made.
    const std::optional<BrowserIconRequest> request = DecideBrowserIcon(Page(), SelectedListPath(),
                                                                        SelectedThumbnailPath());
    if (request && m_port.createIcon)
        m_port.createIcon(request->fields);
}

std::optional<QString> TFormTC::SelectedListPath() const
{
    // The selected indexes come in no promised order and, from the Report, with one for each
    // column. Taking column 0 alone and the smallest row makes the topmost entry win: rows 7 and 3
    // selected give row 3.
    int firstRow = -1;
    QModelIndex first;
    for (const QModelIndex& index : ShellListView1->selectionModel()->selectedIndexes()) {
        if (index.column() != 0 || !m_listModel->Entry(index))
            continue;
        if (firstRow < 0 || index.row() < firstRow) {
            firstRow = index.row();
            first = index;
        }
    }
    if (!first.isValid())
        return std::nullopt;
    return m_listModel->Entry(first)->path;
}

void TFormTC::SelectListPath(const QString& path)
{
    const QModelIndex index = m_listModel->IndexOf(path);
    // Rows selects every column, so the Report shows the full line too. A path that is not in the
    // list leaves the selection as it is.
    if (index.isValid())
        ShellListView1->selectionModel()->select(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<QString> TFormTC::SelectedThumbnailPath() const
{
    if (!m_selectedTile)
        return std::nullopt;
    return m_selectedTile->Path();
}

// ---- View menu -------------------------------------------------------------------------------

void TFormTC::Icons1Click()
{
    ShellListView1->setViewMode(QListView::IconMode);
    ShellListView1->setIconSize({ 32, 32 });
    ShellListView1->setGridSize({ 90, 64 });
    ShellListView1->setWordWrap(true);
    // Icon mode would by default let the user drag items about; Static holds them in the grid.
    ShellListView1->setMovement(QListView::Static);
    ShellListView1->setResizeMode(QListView::Adjust);
    m_listStack->setCurrentWidget(ShellListView1);
    // Needed for calls from code, such as the one in buildFileLists, where no menu click has set
    // the mark.
    Icons1->setChecked(true);
}

void TFormTC::SmallIcons1Click()
{
    ShellListView1->setViewMode(QListView::ListMode);
    // The flow is the whole difference from List: here entries fill rows from the left and wrap
    // downwards, there they fill columns and wrap to the right.
    ShellListView1->setFlow(QListView::LeftToRight);
    ShellListView1->setWrapping(true);
    ShellListView1->setIconSize({ 16, 16 });
    ShellListView1->setGridSize({ 150, 20 });
    ShellListView1->setResizeMode(QListView::Adjust);
    m_listStack->setCurrentWidget(ShellListView1);
    SmallIcons1->setChecked(true);
}

void TFormTC::List1Click()
{
    ShellListView1->setViewMode(QListView::ListMode);
    ShellListView1->setFlow(QListView::TopToBottom);
    ShellListView1->setWrapping(true);
    ShellListView1->setIconSize({ 16, 16 });
    ShellListView1->setGridSize({ 150, 20 });
    ShellListView1->setResizeMode(QListView::Adjust);
    m_listStack->setCurrentWidget(ShellListView1);
    List1->setChecked(true);
}

void TFormTC::Report1Click()
{
    // The Report is a separate widget over the same model, so only the front of the stack changes.
    m_listStack->setCurrentWidget(ShellReportView1);
    Report1->setChecked(true);
}

void TFormTC::applyHiddenFilter()
{
    const QDir::Filters hidden = Showhidden1->isChecked() ? QDir::Hidden : QDir::Filters();
    m_treeModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | hidden);
}

void TFormTC::Showhidden1Click()
{
    // The tree takes the setting through its filter, the list through a new reading. The tiles
    // follow at once only if their page is in front, otherwise at the next turn to it.
    applyHiddenFilter();
    RefreshFileList();
    if (Page() == BrowserPage::Thumbnails)
        BuildThumbnails();
}

// ---- Pages -----------------------------------------------------------------------------------

BrowserPage TFormTC::Page() const
{
    return PageControl1->ActivePage() == QLatin1String("TabSheet2") ? BrowserPage::Thumbnails : BrowserPage::Files;
}

void TFormTC::SetPage(BrowserPage page)
{
    PageControl1->SetActivePage(page == BrowserPage::Thumbnails ? QStringLiteral("TabSheet2")
                                                                : QStringLiteral("TabSheet1"));
    // Called directly, so the page's work is done even when that page was already in front.
    PageControl1Change();
}

void TFormTC::PageControl1Change()
{
    if (Page() == BrowserPage::Thumbnails) {
        // Each turn to this page builds the tiles anew, which also brings in changes made to the
        // folder while the list was in front.
        BuildThumbnails();
        RxSpeedButton3->setEnabled(false);
    } else {
        RxSpeedButton3->setEnabled(true);
    }
}

QString TFormTC::StatusText(int panel) const
{
    // A panel number outside 0 to 2 gives the empty text instead of reading past the array.
    return panel >= 0 && panel < 3 ? m_status[panel]->text() : QString();
}

// ---- Thumbnails ------------------------------------------------------------------------------

void TFormTC::BuildThumbnails()
{
    // The number marks this build. makeTileBatch compares it with the member, so batches still
    // queued from an earlier build end without touching the new tiles.
    const int generation = ++m_buildGeneration;
    m_loader->Cancel();
    const FolderListing listing = ListFolder(m_folder, Showhidden1->isChecked());
    m_listModel->UpdateEntries(listing.entries);
    showListing(listing);

    // The tiles keep their own copy of the entries. A click on a Report header reorders the
    // model's rows, while tile and picture numbers have to go on meaning the same entry.
    m_entries = listing.entries;
    // Forgets the pointers only; the widgets are children of the old area, which the scroll box
    // deletes when setWidget below gives it a new one. The selected tile goes the same way and is
    // cleared with them.
    m_tiles.clear();
    m_arrived.clear();
    m_selectedTile = nullptr;
    m_picturesDone = 0;
    // The old tiles go with their area; a fresh area is cheaper than removing 2000 children.
    m_tileArea = new QWidget;
    m_tileArea->setObjectName(QStringLiteral("THArea"));
    // The page may just have come to the front: its layout gives the scroll box its width now.
    if (QLayout* layout = TH->parentWidget()->layout())
        layout->activate();
    // Read after the layout was activated, as the width decides the number of columns.
    m_areaWidth = TH->viewport()->width();
    m_tileArea->resize(TilesExtent(int(m_entries.size()), m_areaWidth).expandedTo({ 1, 1 }));
    TH->setWidget(m_tileArea);

    // Read once a build: a list the user edits counts from the next build on.
    m_pictures =
        PictureExtensions::Read(m_programFolder + QLatin1String(PictureExtensionsFile)).value_or(PictureExtensions());
    const PictureExtensions& pictures = m_pictures;
    // Loaded once a build and shared by all tiles of that kind.
    m_textPicture = programPicture(TextTilePicture, false);
    m_folderPicture = programPicture(FolderTilePicture, true);

    // Every picture is asked for now, in list order; tiles are made in batches meanwhile.
    QList<ThumbnailLoader::Job> jobs;
    const int captionHeight = fontMetrics().height() + 4;
    // The picture gets the tile less its caption and a margin: with a font 13 pixels high the
    // caption takes 17, which leaves TileSize - 20 for the height.
    const QSize box(TileSize - 2, TileSize - captionHeight - 3);
    for (int k = 0; k < m_entries.size(); ++k)
        if (ChooseTilePicture(m_entries[k], pictures) == TilePicture::OwnPicture)
            jobs << ThumbnailLoader::Job { k, m_entries[k].path, box };
    // Set before the readers start and before showProgress, which shows it as the total.
    m_picturesExpected = int(jobs.size());
    m_loader->Start(jobs, [this](int index, const QImage& image) { pictureArrived(index, image); });
    showProgress();
    makeTileBatch(generation);
}

void TFormTC::makeTileBatch(int generation)
{
    if (generation != m_buildGeneration)
        return;
    // At most 30 more tiles a turn: a folder of 70 entries is done in batches of 30, 30 and 10.
    // The number of tiles made is also the next index, so no separate counter is kept.
    const int end = std::min(int(m_entries.size()), int(m_tiles.size()) + tilesPerBatch);
    for (int k = int(m_tiles.size()); k < end; ++k)
        makeTile(k);
    showProgress();
    // The zero timer lets waiting input and paint events run between batches. With this window as
    // its context, the call is dropped if the window is deleted first.
    if (m_tiles.size() < m_entries.size())
        QTimer::singleShot(0, this, [this, generation] { makeTileBatch(generation); });
}

void TFormTC::makeTile(int index)
{
    const FolderEntry& entry = m_entries[index];
    // The area owns the tile. Tiles are made in index order and appended, so m_tiles[k] is the
    // tile of m_entries[k]; pictureArrived and PressThumbnail rely on that.
    auto* tile = new ThumbnailTile(m_tileArea, index, entry);
    tile->move(TilePosition(index, m_areaWidth));
    tile->OnPress = [this](ThumbnailTile* t, bool onPicture) { tilePressed(t, onPicture); };
    tile->OnOpen = [this](ThumbnailTile* t) {
        if (m_port.openDocument)
            RunGuarded([&] { m_port.openDocument(t->Path()); });
    };
    m_tiles << tile;
    switch (ChooseTilePicture(entry, m_pictures)) {
    case TilePicture::OwnPicture:
        // The picture may have been read before its tile existed. It is taken from the waiting map
        // and erased there, which frees the image; a null one leaves the tile without a picture.
        if (const auto arrived = m_arrived.find(index); arrived != m_arrived.end()) {
            if (!arrived->isNull())
                tile->SetPicture(QPixmap::fromImage(*arrived), false);
            m_arrived.erase(arrived);
        }
        break;
    case TilePicture::TextFile: tile->SetPicture(m_textPicture, false); break;
    case TilePicture::Folder: tile->SetPicture(m_folderPicture, true); break;
    case TilePicture::ShellIcon: tile->SetPicture(shellIconFor(entry), false); break;
    case TilePicture::None: break;
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
}

void TFormTC::pictureArrived(int index, const QImage& image)
{
    // Null images count too; otherwise one unreadable file would keep the progress from ever
    // finishing.
    ++m_picturesDone;
    if (index < m_tiles.size()) {
        if (!image.isNull())
            m_tiles[index]->SetPicture(QPixmap::fromImage(image), false);
    } else {
        // The tile is not made yet: with 30 tiles done, picture 45 waits here until the second
        // batch makes tile 45 and collects it.
        m_arrived.insert(index, image);
    }
    showProgress();
}

void TFormTC::showProgress()
{
    // "pictures read / pictures asked for" while a build runs; empty once it is done.
    if (ThumbnailsComplete())
        m_status[2]->clear();
    else
        m_status[2]->setText(QStringLiteral("%1 / %2").arg(m_picturesDone).arg(m_picturesExpected));
}

bool TFormTC::ThumbnailsComplete() const
{
    // Both halves are needed, since tiles and pictures finish independently. A folder without
    // pictures is complete with its last tile (0 >= 0), an empty one at once.
    return m_tiles.size() == m_entries.size() && m_picturesDone >= m_picturesExpected;
}

void TFormTC::SettleThumbnailReaders()
{
    // Blocks until the workers are done, and only then runs the event loop once, so that events
    // they left in the queue are handled. One pass need not make every waiting tile batch.
    m_loader->WaitForWorkers();
    QCoreApplication::processEvents();
}

int TFormTC::TileCount() const
{
    return int(m_tiles.size());
}

void TFormTC::tilePressed(ThumbnailTile* tile, bool onPicture)
{
    // A press beside the picture changes nothing and keeps the tile selected before.
    if (!onPicture)
        return;
    // One tile at most is selected: the one before is released first, and a second press on the
    // same tile keeps it selected.
    if (m_selectedTile && m_selectedTile != tile)
        m_selectedTile->SetSelected(false);
    tile->SetSelected(true);
    m_selectedTile = tile;
}

void TFormTC::PressThumbnail(int index)
{
    // Bounded by the tiles made, not by the entries, so a number whose batch is still to come is
    // ignored.
    if (index >= 0 && index < m_tiles.size())
        tilePressed(m_tiles[index], true);
}

QPixmap TFormTC::programPicture(const char* name, bool transparent)
{
    QImage image(m_programFolder + QLatin1String(name));
    // A missing or unreadable picture file gives an empty pixmap, and the tiles go on without it.
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    if (transparent) {
        // The colour of the bottom left pixel is the transparent one, as for bitmaps drawn so.
        const QColor key = image.pixelColor(0, image.height() - 1);
        // MaskInColor makes each pixel of exactly that colour transparent, inside the figure as
        // well as around it.
        pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
    }
    return pixmap;
}

QIcon TFormTC::typeIconFor(const FolderEntry& entry)
{
    // Asked by name only: reading 2000 files' contents to tell their kinds would stall the window.
    static QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile(ShownName(entry.name), QMimeDatabase::MatchExtension);
    // Kept by the kind's name, so a thousand files of one kind look their icon up in the theme
    // once.
    auto cached = m_iconCache.find(type.name());
    if (cached == m_iconCache.end()) {
        // From the most exact picture to the plainest: the theme's icon for this kind, its icon
        // for the wider family, then the provider's plain file.
        QIcon icon = QIcon::fromTheme(type.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(type.genericIconName());
        if (icon.isNull())
            icon = m_iconProvider.icon(QAbstractFileIconProvider::File);
        cached = m_iconCache.insert(type.name(), icon);
    }
    return *cached;
}

QPixmap TFormTC::shellIconFor(const FolderEntry& entry)
{
    return typeIconFor(entry).pixmap(32, 32);
}

QIcon TFormTC::listIconFor(const FolderEntry& entry)
{
    // Folders do not go through the lookup by name, where one called "a.txt" would get the picture
    // of a text file. Their icon is fetched at first need and kept.
    if (entry.folder) {
        if (m_folderIcon.isNull())
            m_folderIcon = m_iconProvider.icon(QAbstractFileIconProvider::Folder);
        return m_folderIcon;
    }
    return typeIconFor(entry);
}

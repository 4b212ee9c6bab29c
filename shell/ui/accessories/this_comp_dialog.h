#pragma once
// TFormTC: the "This Computer" window, the shell's file browser. A folder combo box and a folder
// tree on the left, and on the right the file list (four views) and a page of picture tiles. The
// user opens files and folders from it and hands a chosen file to the main window's New Icon
// page. A new window is made at each opening and destroyed when closed. The rules (which files
// are pictures, what a tile shows, where it goes) are in this_computer_rules.h; pictures are
// read off the user-interface thread by ThumbnailLoader.
#include "shell/model/accessories/this_computer_rules.h"
#include "shell/model/accessories/thumbnail_loader.h"
#include "toolkit/components.h"
#include "toolkit/form.h"
#include "toolkit/page_control.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class FolderListModel;
class QAbstractItemView;
class QAction;
class QComboBox;
class QFileSystemModel;
class QFileSystemWatcher;
class QLabel;
class QListView;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QTimer;
class QTreeView;
class ThumbnailTile;

// What the browser asks of the rest of the shell.
struct ThisComputerPort {
    // Opens a file or folder with the desktop's opener (the path as one argument).
    std::function<void(const QString& path)> openDocument;
    // "Create as 3D Icon": show the main window's New Icon page, filling its two fields when
    // fields are given (otherwise they keep what they hold). The browser is minimised by it.
    std::function<void(const std::optional<NewIconFields>& fields)> createIcon;
};

class TFormTC : public Form {
public:
    // Builds the window (hidden) over the first place (the file system's root) or `startFolder`.
    // programFolder (ending in "/") holds the extension list and the tile pictures.
    TFormTC(QString programFolder, ThisComputerPort port, QString startFolder = QString(), QWidget* parent = nullptr);
    ~TFormTC() override;

    // --- Navigation ------------------------------------------------------------------------
    // The folder the list, the tree and the combo box show.
    QString CurrentFolder() const { return m_folder; }
    // Shows a folder in the list, the tree and the combo box, updates the status bar, and rebuilds
    // the tiles when the "Thumbnails" page is in front. A folder that cannot be read shows why in
    // the status bar and an empty list; the window stays usable. The list starts at its top
    // with nothing selected or current. A shown folder removed from outside stays shown, empty,
    // with the status bar saying it is gone.
    void ShowFolder(const QString& folder);
    // Reads the list's folder again and updates the status bar.
    void RefreshFileList();

    // --- Handlers --------------------------------------------------------------------------
    void RxSpeedButton1Click(); // "Open": the tree's folder, with the desktop's opener
    void RxSpeedButton2Click() { close(); }
    void Close1Click() { close(); }
    void RxSpeedButton3Click(); // "Go Back": the parent folder
    void RxSpeedButton4Click(); // "Create as 3D Icon"
    void Icons1Click();
    void List1Click();
    void Report1Click();
    void SmallIcons1Click();
    void Showhidden1Click();
    void PageControl1Change();
    // Rebuilds the "Thumbnails" page from the folder as it is now: tiles are made in batches
    // from the event loop and pictures arrive from the loader as they are read.
    void BuildThumbnails();

    // --- What tests and the main window read -------------------------------------------------
    // The path of the selected tile's entry, if a tile picture was pressed since the last build.
    std::optional<QString> SelectedThumbnailPath() const;
    // The first selected entry of the file list, in list order.
    std::optional<QString> SelectedListPath() const;
    // Selects the list's entry of that path (tests), or nothing.
    void SelectListPath(const QString& path);
    // Presses the picture of tile k, as the user's press does (tests).
    void PressThumbnail(int index);
    // The tiles made so far and how many the current build makes.
    int TileCount() const;
    int TilesExpected() const { return m_entries.size(); }
    // True once every tile is made and every picture of the build has arrived or failed.
    bool ThumbnailsComplete() const;
    // Waits until the picture readers have finished what they were reading, then lets the
    // pictures they handed over arrive (tests).
    void SettleThumbnailReaders();
    // Status panels 0 to 2.
    QString StatusText(int panel) const;
    // Which page is in front.
    BrowserPage Page() const;
    void SetPage(BrowserPage page);

    TPanel* Panel1 = nullptr;
    TSpeedButton* RxSpeedButton1 = nullptr;
    TSpeedButton* RxSpeedButton3 = nullptr;
    TSpeedButton* RxSpeedButton4 = nullptr;
    TSpeedButton* RxSpeedButton2 = nullptr;
    QComboBox* ShellComboBox1 = nullptr;
    QTreeView* ShellTreeView1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    QListView* ShellListView1 = nullptr;    // Icons, List and SmallIcons
    QTableView* ShellReportView1 = nullptr; // Report: the same entries in columns
    QScrollArea* TH = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenuBar* RxMainMenu1 = nullptr;
    QAction* Icons1 = nullptr;
    QAction* List1 = nullptr;
    QAction* Report1 = nullptr;
    QAction* SmallIcons1 = nullptr;
    QAction* Showhidden1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The tiles' scroll box is resized: the tiles re-flow.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildPanes();
    // The phases of buildPanes, in its order: the folder tree on the left (returned), the file
    // lists and the thumbnails on the pages, the status bar.
    QWidget* buildFolderTree();
    void buildFileLists(QWidget* files);
    void buildThumbnails(QWidget* thumbnails);
    void buildStatusBar();
    void layoutWindow();
    void applyHiddenFilter();
    void updateStatus();
    void showListing(const FolderListing& listing);
    void folderChangedOutside();
    void reflowTiles();
    void treeFolderChosen(const QModelIndex& index);
    void listActivated(QAbstractItemView* view, const QModelIndex& index);
    void makeTileBatch(int generation);
    void makeTile(int index);
    void pictureArrived(int index, const QImage& image);
    void tilePressed(ThumbnailTile* tile, bool onPicture);
    void showProgress();
    QPixmap shellIconFor(const FolderEntry& entry);
    QIcon typeIconFor(const FolderEntry& entry);
    QIcon listIconFor(const FolderEntry& entry);
    QPixmap programPicture(const char* name, bool transparent);

    QFileIconProvider m_iconProvider; // before the models that use it
    QString m_programFolder;
    ThisComputerPort m_port;
    QString m_folder;
    QString m_folderError;
    int m_listedCount = 0;
    QList<BrowserPlace> m_places;
    FolderListModel* m_listModel = nullptr;
    QFileSystemModel* m_treeModel = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_folderChanged = nullptr;
    bool m_treeRemoving = false; // the tree model is removing rows: its current item moves by itself
    QStackedWidget* m_listStack = nullptr;
    QSplitter* m_splitter = nullptr;
    QLabel* m_status[3] = {};
    bool m_following = false; // the views are being set from code; their changes are not the user's

    // The tiles of the current build.
    QWidget* m_tileArea = nullptr;
    QList<FolderEntry> m_entries;
    QList<ThumbnailTile*> m_tiles;
    QHash<int, QImage> m_arrived; // pictures read before their tile was made
    int m_picturesExpected = 0;
    int m_picturesDone = 0;
    int m_buildGeneration = 0;
    ThumbnailTile* m_selectedTile = nullptr; // SelectedThumbnail: its tile
    PictureExtensions m_pictures;            // of the current build; empty without a list file
    int m_areaWidth = 0;                     // the scroll box's width the tiles are laid out for
    QPixmap m_textPicture, m_folderPicture;
    QHash<QString, QIcon> m_iconCache; // the theme icon of each kind of file
    QIcon m_folderIcon;
    std::unique_ptr<ThumbnailLoader> m_loader;
};

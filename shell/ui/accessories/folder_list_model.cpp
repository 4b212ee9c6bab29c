// The browser's file list model.
#include "shell/ui/accessories/folder_list_model.h"

#include "common/byte_text.h"

#include <QLocale>
#include <QMimeDatabase>

#include <algorithm>
#include <cstdio>

FolderListModel::FolderListModel(IconFor icons, QObject* parent)
    : QAbstractTableModel(parent), m_icons(std::move(icons))
{}

// A reset makes the views drop their selection, current item and persistent indexes. Use
// UpdateEntries when these should survive.
void FolderListModel::SetEntries(QList<FolderEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

// Replaces the entries while selections and the current item follow their paths to the new rows.
// sort uses it for a reordered copy of the same entries.
void FolderListModel::UpdateEntries(QList<FolderEntry> entries)
{
    // A layout change keeps the indexes the views hold on the entries of the same path.
    emit layoutAboutToBeChanged();
    // Read only after layoutAboutToBeChanged, because views and proxies may create persistent
    // indexes in answer to that signal.
    const QModelIndexList before = persistentIndexList();
    QStringList paths;
    // The paths must be taken before m_entries is replaced, as the rows refer to the old list. A
    // row past its end gets an empty path.
    for (const QModelIndex& index : before)
        paths << (index.row() < m_entries.size() ? m_entries[index.row()].path : QString());
    m_entries = std::move(entries);
    QHash<QString, int> rows;
    // If a path occurs twice, the later row wins.
    for (int row = 0; row < m_entries.size(); ++row)
        rows.insert(m_entries[row].path, row);
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k) {
        const auto row = rows.find(paths[k]);
        // An entry that moved from row 5 to row 2 takes its index along in the same column. One
        // whose path is gone gets an invalid index, which drops it from the selection.
        after << (row == rows.end() ? QModelIndex() : index(*row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// Gives null for an invalid index, one of another model or a row past the end. The pointer leads
// into m_entries, so it must not be kept across a change of the list.
const FolderEntry* FolderListModel::Entry(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return nullptr;
    return &m_entries[index.row()];
}

// A linear search for the exact path, giving the index in column 0, or an invalid one when the
// path is not listed.
QModelIndex FolderListModel::IndexOf(const QString& path) const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries[row].path == path)
            return index(row, 0);
    return {};
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

// The answer is cached by lower-case extension, so "a.TXT" and "b.txt" share one lookup. This
// matters because both drawing and sorting by type call it for many rows.
QString FolderListModel::typeName(const FolderEntry& entry) const
{
    if (entry.folder)
        return QStringLiteral("Folder");
    const QString extension = FileExtension(entry.name).toLower();
    auto known = m_typeNames.find(extension);
    if (known == m_typeNames.end()) {
        // By the name alone: reading the contents of 10,000 files would stall the window.
        static const QMimeDatabase types;
        const QMimeType type = types.mimeTypeForFile(ShownName(entry.name), QMimeDatabase::MatchExtension);
        // The MIME database's default type means that it does not know the name, which then shows
        // as "File".
        known = m_typeNames.insert(extension, type.isDefault() ? QStringLiteral("File") : type.comment());
    }
    return *known;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    const FolderEntry* entry = Entry(index);
    if (!entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return ShownName(entry->name);
        // The size stays blank for folders and for a negative size.
        case 1: return entry->folder || entry->size < 0 ? QString() : QLocale::system().formattedDataSize(entry->size);
        case 2: return typeName(*entry);
        case 3:
            return entry->modified.isValid() ? QLocale::system().toString(entry->modified, QLocale::ShortFormat)
                                             : QString();
        }
        return {};
    case Qt::EditRole: return index.column() == 0 ? QVariant(ShownName(entry->name)) : QVariant();
    case Qt::DecorationRole: return index.column() == 0 && m_icons ? QVariant(m_icons(*entry)) : QVariant();
    case Qt::ToolTipRole: return ShownName(entry->path);
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default: return {};
    }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = { "Name", "Size", "Type", "Date Modified" };
    return section >= 0 && section < 4 ? QVariant(QLatin1String(names[section])) : QVariant();
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0 && Entry(index))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Renames the file on disk first and changes the entry only when that worked, so a failed rename
// leaves the list as it was. Returning false tells the view that nothing was changed.
bool FolderListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const FolderEntry* entry = Entry(index);
    if (!entry || role != Qt::EditRole || index.column() != 0)
        return false;
    const QString name = value.toString();
    // A slash would make the name a path into another folder. An unchanged name ends here without
    // touching the disk.
    if (name.isEmpty() || name.contains(u'/') || name == ShownName(entry->name))
        return false;
    // Relies on the path ending in the name: "/home/u/a.txt" has 13 characters and "a.txt" 5, so
    // the first 8, "/home/u/", remain.
    const QString folder = entry->path.left(entry->path.size() - entry->name.size());
    const QString path = folder + name;
    if (std::rename(FileNameBytes(entry->path).constData(), FileNameBytes(path).constData()) != 0)
        return false;
    FolderEntry& changed = m_entries[index.row()];
    changed.name = name;
    changed.path = path;
    // Covers the whole row, since a new extension can change the type and the icon. The row keeps
    // its place until the next sort.
    emit dataChanged(index, index.siblingAtColumn(3));
    return true;
}

void FolderListModel::sort(int column, Qt::SortOrder order)
{
    // Folders come before files, then names in natural order. It also settles ties in the other
    // columns, such as two files of equal size.
    const auto byName = [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return NaturalCompare(a.name, b.name) < 0;
    };
    const auto less = [&](const FolderEntry& a, const FolderEntry& b) {
        switch (column) {
        case 1:
            if (a.size != b.size)
                return a.size < b.size;
            break;
        case 2:
            if (const int c = QString::compare(typeName(a), typeName(b), Qt::CaseInsensitive); c != 0)
                return c < 0;
            break;
        case 3:
            if (a.modified != b.modified)
                return a.modified < b.modified;
            break;
        default: break;
        }
        return byName(a, b);
    };
    // Sorts a copy, because UpdateEntries still needs the old order in m_entries to find which
    // path each persistent index stood for.
    QList<FolderEntry> entries = m_entries;
    std::stable_sort(entries.begin(), entries.end(), [&](const FolderEntry& a, const FolderEntry& b) {
        // Descending swaps the arguments instead of negating the result: a negated test would call
        // equal entries less than each other, which std::stable_sort does not allow. The swap also
        // turns the tie-break round, so by name folders then come last.
        return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
    UpdateEntries(std::move(entries));
}

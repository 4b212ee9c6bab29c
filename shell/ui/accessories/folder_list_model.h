#pragma once
// FolderListModel: the entries of one folder for the browser's file list (every view: Icons,
// List, SmallIcons and the Report's columns Name, Size, Type, Modified). It holds what ListFolder
// read, so the list counts and orders exactly what the tiles show, names that are no UTF-8
// included; names are shown with ShownName and renamed by their bytes.
#include "shell/model/accessories/this_computer_rules.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <functional>

class FolderListModel : public QAbstractTableModel {
public:
    // The picture of an entry in the list (the window's icon provider, cached per kind).
    using IconFor = std::function<QIcon(const FolderEntry& entry)>;
    explicit FolderListModel(IconFor icons, QObject* parent = nullptr);

    // Puts in a new folder's entries: every index, selection and current item of the one before
    // is gone.
    void SetEntries(QList<FolderEntry> entries);
    // The same folder read again: rows stay where they were where they can (a selection kept by
    // the views is of the same entries).
    void UpdateEntries(QList<FolderEntry> entries);
    const QList<FolderEntry>& Entries() const { return m_entries; }
    // The entry of a row; nullptr for an index not of this model.
    const FolderEntry* Entry(const QModelIndex& index) const;
    // The row of the entry with that path, or an invalid index.
    QModelIndex IndexOf(const QString& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Renames the entry's file (column 0), by the bytes of both names; false when the system
    // refuses or the name holds a "/".
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The Report's column headers: by name (folders first, as listed), size, type or date.
    void sort(int column, Qt::SortOrder order) override;

private:
    QString typeName(const FolderEntry& entry) const;

    IconFor m_icons;
    QList<FolderEntry> m_entries;
    mutable QHash<QString, QString> m_typeNames; // by extension
};

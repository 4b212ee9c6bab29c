// The "properties" verb: a small dialog with the facts of one file or folder.
#pragma once

#include "platform/file_properties.h"

#include <QDialog>

class QLabel;

namespace platform {

class FilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the facts of path and shows them: name, type, location, size, modified, permissions.
    // Each value is a label named "name", "type", "location", "size", "modified", "permissions".
    explicit FilePropertiesDialog(const QString& path, QWidget* parent = nullptr);

    const FileProperties& properties() const { return m_properties; }

    // Opens the dialog for path without blocking; it deletes itself when closed.
    static FilePropertiesDialog* showFor(const QString& path, QWidget* parent = nullptr);

private:
    FileProperties m_properties;
};

} // namespace platform

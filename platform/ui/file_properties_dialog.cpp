/*
 * Shows the facts of one path as a form of read-only, selectable labels with an Ok button. The
 * constructor reads the facts once into m_properties and builds the rows from that copy, so the
 * labels and properties() agree, but later changes to the file do not show. showFor() wraps this
 * in a dialog that does not block.
 */
#include "platform/ui/file_properties_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace platform {

namespace {

QString sizeText(const FileProperties& facts)
{
    // A folder or a missing path has no size to give, so its row stays empty.
    if (!facts.exists || facts.isFolder)
        return QString();
    const QLocale locale;
    // The rounded size comes with the exact count: 2048 bytes read "2.00 KiB (2,048 bytes)" in an
    // English locale.
    return QStringLiteral("%1 (%2 bytes)").arg(locale.formattedDataSize(facts.size), locale.toString(facts.size));
}

} // namespace

FilePropertiesDialog::FilePropertiesDialog(const QString& path, QWidget* parent)
    : QDialog(parent), m_properties(readFileProperties(path))
{
    const FileProperties& facts = m_properties;
    setWindowTitle(facts.name + QStringLiteral(" Properties"));
    auto* form = new QFormLayout;
    // The object name lets code find a value label with findChild(), whatever language the row's
    // visible label is in.
    auto addRow = [&](const char* objectName, const QString& label, const QString& value) {
        auto* valueLabel = new QLabel(value, this);
        valueLabel->setObjectName(QLatin1String(objectName));
        valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        valueLabel->setTextFormat(Qt::PlainText); // a file name is never markup
        form->addRow(label, valueLabel);
    };
    // The description is followed by the MIME type in brackets when there is one, as in "Plain
    // text document (text/plain)".
    QString type = facts.typeDescription;
    if (!facts.mimeType.isEmpty())
        type += QStringLiteral(" (") + facts.mimeType + QLatin1Char(')');
    addRow("name", tr("Name:"), facts.name);
    // A missing path still gets its rows: the type says so, while size, date and permissions stay
    // empty.
    addRow("type", tr("Type:"), facts.exists ? type : tr("Not found"));
    addRow("location", tr("Location:"), facts.location);
    if (!facts.symLinkTarget.isEmpty())
        addRow("target", tr("Link to:"), facts.symLinkTarget);
    addRow("size", tr("Size:"), sizeText(facts));
    addRow("modified", tr("Modified:"),
           facts.exists ? QLocale().toString(facts.modified, QLocale::LongFormat) : QString());
    addRow("permissions", tr("Permissions:"),
           facts.exists
               ? permissionText(facts.permissions) + QStringLiteral("  ") + facts.owner + QLatin1Char(' ') + facts.group
               : QString());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

FilePropertiesDialog* FilePropertiesDialog::showFor(const QString& path, QWidget* parent)
{
    auto* dialog = new FilePropertiesDialog(path, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace platform

#include "common/open_document.h"

#include <QProcess>

namespace {
std::function<void(const QString&)>& opener()
{
    static std::function<void(const QString&)> instance;
    return instance;
}
} // namespace

void OpenDocument(const QString& path, const QString& /*verb*/)
{
    if (opener()) {
        opener()(path);
        return;
    }
    // One argument vector entry: the path cannot become options or shell syntax. A path that
    // begins with "-" is made absolute-looking so xdg-open does not take it for an option.
    QString argument = path;
    if (argument.startsWith(u'-'))
        argument.prepend(QLatin1String("./"));
    QProcess::startDetached(QStringLiteral("xdg-open"), { argument });
}

void SetDocumentOpener(std::function<void(const QString&)> replacement)
{
    opener() = std::move(replacement);
}

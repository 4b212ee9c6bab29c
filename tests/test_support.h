#pragma once
// Readable Qt values in test failure messages, and the small file helpers every area's tests use.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", " : " ") << '"' << list[i].toStdString() << '"';
    *out << " }";
}

#include <clocale>
#include <stdexcept>
#include <string>

// Switches the C library's number format (LC_NUMERIC) for a scope, as a user's locale does when
// the program starts; the setup scripts generate "de_DE.UTF-8", whose decimal separator is ",".
class NumericLocale {
public:
    explicit NumericLocale(const char* name) : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        if (!std::setlocale(LC_NUMERIC, name))
            throw std::runtime_error(std::string("the locale ") + name + " is not installed (scripts/setup.sh makes it)");
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;

private:
    std::string m_previous;
};

// The locales every number format is tested under: the program's own and one with a ",".
inline const char* const TestLocales[] = { "C", "de_DE.UTF-8" };

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file and folder below a folder, as relative paths, sorted.
inline QStringList treeOf(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(folder).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

#pragma once
// Readable Qt values in test failure messages, and the small file helpers every area's tests use.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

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
            throw std::runtime_error(std::string("the locale ") + name
                                     + " is not installed (scripts/setup.sh makes it)");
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

// A file whose name is given as bytes (Qt would write a name that is not UTF-8 as UTF-8), removed
// at the end of the scope (a QTemporaryDir cannot remove what it cannot name).
class FileNamedByBytes {
public:
    FileNamedByBytes(QByteArray name, const QByteArray& content) : m_name(std::move(name))
    {
        const int fd = ::open(m_name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QFile file;
        if (fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            m_written = file.write(content) == content.size();
        else if (fd >= 0)
            ::close(fd);
    }
    ~FileNamedByBytes() { ::unlink(m_name.constData()); }
    FileNamedByBytes(const FileNamedByBytes&) = delete;
    FileNamedByBytes& operator=(const FileNamedByBytes&) = delete;
    // Whether the file was written whole.
    bool written() const { return m_written; }

private:
    QByteArray m_name;
    bool m_written = false;
};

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

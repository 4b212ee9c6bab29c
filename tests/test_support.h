#pragma once
// Readable Qt values in test failure messages.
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

#pragma once
// The errors that the programs raise and show. Every error carries the message the user sees;
// handlers catch `Error` and show `message()`.
#include <QString>
#include <stdexcept>

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    // The text shown to the user.
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A value that does not convert to the type a reader needs.
class ConvertError : public Error {
public:
    using Error::Error;
};

// A file that cannot be created or written.
class FileCreateError : public Error {
public:
    using Error::Error;
};

// A data file whose content is not what its reader expects (names file, line and the problem).
class FileFormatError : public Error {
public:
    using Error::Error;
};

#pragma once

// Exception family for failures that have no standard C++ class of their own.
// The message service turns each into its friendly text (with the standard classes
// std::bad_alloc, std::invalid_argument, std::ios_base::failure and std::filesystem::filesystem_error).

#include <stdexcept>

#include <QString>

class PlatformError : public std::runtime_error
{
public:
    explicit PlatformError(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), FMensagem(mensagem)
    {
    }
    [[nodiscard]] const QString& mensagem() const { return FMensagem; }

private:
    QString FMensagem;
};

// Text that does not convert to the number, date or format asked for.
class ConversionError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// A file or folder that cannot be read or written.
class InputOutputError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// An operation asked at a moment or in a state that does not allow it.
class InvalidOperationError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// An argument outside what the operation accepts (std::invalid_argument means the same).
class InvalidArgumentError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// A fault inside the program itself (a broken invariant): the user is asked to call support.
class InternalError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

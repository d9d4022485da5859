#pragma once

// Exception family for failures that have no standard C++ class of their own.
// The message service turns each into its friendly text.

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

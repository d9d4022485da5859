#pragma once

// Exceptions of the fiscal engine. Strict code conversions raise EFisException; the engine's
// services raise EFisDFeException. Both carry their Portuguese message unchanged.

#include <stdexcept>

#include <QString>

class EFisException : public std::runtime_error
{
public:
    // what() gives the message in UTF-8.
    explicit EFisException(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), FMensagem(mensagem)
    {
    }
    [[nodiscard]] const QString& mensagem() const { return FMensagem; }

private:
    QString FMensagem;
};

class EFisDFeException : public EFisException
{
public:
    using EFisException::EFisException;
};

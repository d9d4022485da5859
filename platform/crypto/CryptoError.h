#pragma once

// Failures of the certificate, signature and codec layer. The message is the Portuguese text the
// user sees; the reason lets the fiscal engine raise its own exception kinds.

#include "platform/money/Errors.h"

class CryptoError : public PlatformError
{
public:
    enum class Motivo {
        ArquivoNaoEncontrado,
        SenhaInvalida,
        ArquivoInvalido,
        SemChavePrivada,
        Assinatura,
        Codec,
    };

    CryptoError(Motivo motivo, const QString& mensagem) : PlatformError(mensagem), FMotivo(motivo) {}
    [[nodiscard]] Motivo motivo() const { return FMotivo; }

private:
    Motivo FMotivo;
};

#include "platform/crypto/TSegredos.h"

#include "platform/crypto/TCriptografia.h"

namespace {
const QString Prefixo = QStringLiteral("cifra:");
}

QString TSegredos::GravarSegredo(const QString& ATexto)
{
    if (ATexto.isEmpty())
        return {};
    return Prefixo + TCriptografia::Criptografar(ATexto, QString());
}

QString TSegredos::LerSegredo(const QString& AColuna, const QString& AValor)
{
    if (AValor.startsWith(Prefixo))
        return TCriptografia::Descriptografar(AValor.mid(Prefixo.size()), QString());
    if (AColuna.compare(u"NFE_CERTIFICADO_SENHA", Qt::CaseInsensitive) == 0)
        return TCriptografia::Descriptografar(AValor, QString());
    return AValor;
}

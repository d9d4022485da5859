#include "pos/recibos/TextoRecibo.h"

#include <algorithm>

#include "core/TUtilitarios.h"
#include "platform/money/Format.h"

namespace TextoRecibo {

QString Valor(Currency aValor)
{
    return FormatFloat(u"###,##0.00", aValor);
}

QString Direita(const QString& aTexto, int aLargura)
{
    return aTexto.rightJustified(aLargura, u' ');
}

QString RotuloValor(const QString& aRotulo, int aLarguraRotulo, const QString& aValor, int aLarguraValor)
{
    const int excesso = std::max(0, static_cast<int>(aValor.size()) - aLarguraValor);
    return TUtilitarios::AlinhaEsquerda(aRotulo, aLarguraRotulo - excesso) + Direita(aValor, aLarguraValor);
}

QString Centralizar(const QString& aTexto, int aLargura)
{
    if (aTexto.size() >= aLargura)
        return aTexto;
    return QString((aLargura - aTexto.size()) / 2, u' ') + aTexto;
}

QString Titulo(const QString& aTexto, int aLargura, QChar aPreenchimento)
{
    const int sobra = std::max(0, aLargura - static_cast<int>(aTexto.size()));
    return QString(sobra / 2, aPreenchimento) + aTexto + QString(sobra - sobra / 2, aPreenchimento);
}

} // namespace TextoRecibo

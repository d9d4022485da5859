#include "core/TSerieFiscal.h"

#include "platform/money/Errors.h"

std::optional<int> TSerieFiscal::Valor(const QString& ATexto)
{
    const QString texto = ATexto.trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    int valor = 0;
    for (const QChar c : texto) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        valor = valor * 10 + (c.unicode() - u'0');
        if (valor > Maxima)
            return std::nullopt;
    }
    return valor;
}

QString TSerieFiscal::Texto(int ASerie)
{
    return QString::number(ASerie);
}

int TSerieFiscal::DoDocumento(const QString& ASerieVenda, const QString& ASerieEmpresa)
{
    // A series changed in the settings since the sale took its number is the next sales'.
    const QString serie = ASerieVenda.trimmed().isEmpty() ? ASerieEmpresa.trimmed() : ASerieVenda.trimmed();
    const std::optional<int> valor = Valor(serie);
    if (!valor)
        throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(serie));
    return *valor;
}

QString TSerieFiscal::Normalizar(const QString& ATexto)
{
    const std::optional<int> valor = Valor(ATexto);
    return valor ? Texto(*valor) : ATexto.trimmed();
}

QString TSerieFiscal::Sql(const QString& AColuna, const QString& AParametro)
{
    // The CASE keeps the cast away from texts that are no number ("PDV" of a non-fiscal sale).
    return QStringLiteral("(CASE WHEN TRIM(%1) SIMILAR TO '[0-9]{1,9}' THEN CAST(TRIM(%1) AS INTEGER) END) = :%2")
        .arg(AColuna, AParametro);
}

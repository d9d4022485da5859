/*
 * Pure string helpers that repeat, centre, pad, cut and wrap text to a width counted in
 * characters; none of them keeps any state.
 */
#include "pos/caixa/TImpressaoHelper.h"

#include <algorithm>

#include "platform/money/Format.h"

QString TImpressaoHelper::LinhaSeparadora(int ALargura, QChar ACaracter)
{
    // A zero or negative width gives an empty string.
    return ALargura > 0 ? QString(ALargura, ACaracter) : QString();
}

QString TImpressaoHelper::CentralizarTexto(const QString& ATexto, int ALargura)
{
    // Example: "TOTAL" at width 10 gets (10 - 5) / 2 = 2 blanks in front, giving 7 characters.
    if (ATexto.size() < ALargura)
        return QString((ALargura - ATexto.size()) / 2, u' ') + ATexto;
    return ATexto.left(std::max(ALargura, 0));
}

QString TImpressaoHelper::FormatarLinhaDupla(const QString& ATextoEsquerda, const QString& ATextoDireita, int ALargura)
{
    // Example: "Nome:" and "Ana" at 48 get 40 blanks, which makes 48 characters. When the two
    // texts together reach the width, one blank is kept and the cut drops the end of the right
    // text.
    const qsizetype brancos = std::max<qsizetype>(ALargura - ATextoEsquerda.size() - ATextoDireita.size(), 1);
    return (ATextoEsquerda + QString(brancos, u' ') + ATextoDireita).left(std::max(ALargura, 0));
}

QString TImpressaoHelper::FormatarMoeda(Currency AValor)
{
    return QStringLiteral("R$ ") + FormatFloat(u"#,##0.00", AValor);
}

QString TImpressaoHelper::PadRight(const QString& ATexto, int ALargura)
{
    // The max guards against a negative width, which gives an empty string.
    if (ATexto.size() >= ALargura)
        return ATexto.left(std::max(ALargura, 0));
    return ATexto + QString(ALargura - ATexto.size(), u' ');
}

QString TImpressaoHelper::PadLeft(const QString& ATexto, int ALargura)
{
    if (ATexto.size() >= ALargura)
        return ATexto.right(std::max(ALargura, 0));
    return QString(ALargura - ATexto.size(), u' ') + ATexto;
}

QStringList TImpressaoHelper::QuebrarTexto(const QString& ATexto, int ALarguraMax)
{
    QStringList linhas;
    QString atual;
    // SkipEmptyParts collapses runs of blanks. Only ' ' splits words, so tabs and line breaks stay
    // inside a word.
    for (const QString& palavra : ATexto.split(u' ', Qt::SkipEmptyParts)) {
        if (atual.isEmpty())
            atual = palavra;
        else if (atual.size() + 1 + palavra.size() <= ALarguraMax)
            atual += u' ' + palavra;
        else {
            linhas.append(atual);
            atual = palavra;
        }
    }
    // An empty or all-blank input gives an empty list.
    if (!atual.isEmpty())
        linhas.append(atual);
    return linhas;
}

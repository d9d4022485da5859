/*
 * Checks a CFOP against the operation it is used on and proposes a code that fits that operation.
 * The operation is given by entry or exit, by the destination that Destino works out from the two
 * states, and by whether the document is a return. The first digit must be 1, 2 or 3 for entries
 * and 5, 6 or 7 for exits, for inside the state, another state or abroad. Recusa gives the reason
 * for refusing a code, or an empty string when it fits. Proposta keeps the last three digits and
 * changes only the first digit and the sale/return pair.
 */
#include "fiscal/emissao/CFOPNFe.h"

#include "nfe/model/rules/TNFeValidarRegras.h"

namespace CFOPNFe {

namespace {

int Digito(bool entrada, TDestino destino)
{
    // An interstate exit, for instance, gives 5 + 1 = 6.
    const int base = entrada ? 1 : 5;
    switch (destino) {
    case TDestino::Interno:
        return base;
    case TDestino::Interestadual:
        return base + 1;
    case TDestino::Exterior:
        return base + 2;
    }
    return base;
}

QString Operacao(bool entrada, TDestino destino)
{
    const QString movimento = entrada ? QStringLiteral("uma entrada") : QStringLiteral("uma saída");
    switch (destino) {
    case TDestino::Interno:
        return movimento + QStringLiteral(" dentro do estado");
    case TDestino::Interestadual:
        return movimento + QStringLiteral(" para outro estado");
    case TDestino::Exterior:
        return movimento + QStringLiteral(" com o exterior");
    }
    return movimento;
}

} // namespace

TDestino Destino(const QString& AUFEmitente, const QString& AUFDestinatario)
{
    const QString destino = AUFDestinatario.trimmed().toUpper();
    if (destino == u"EX")
        return TDestino::Exterior;
    // A recipient with no state counts as inside the issuer's state; states are compared trimmed
    // and case-insensitively.
    return destino.isEmpty() || destino == AUFEmitente.trimmed().toUpper() ? TDestino::Interno : TDestino::Interestadual;
}

bool EhDevolucao(int ACFOP)
{
    return TNFeValidarRegras::CFOPDevolucao(ACFOP);
}

QString Recusa(int ACFOP, bool AEntrada, TDestino ADestino, bool ADevolucao)
{
    // Codes outside 1000..7999 are refused before their first digit is checked.
    if (ACFOP < 1000 || ACFOP > 7999)
        return QStringLiteral("o CFOP %1 não é um código de quatro dígitos").arg(ACFOP);
    const int digito = Digito(AEntrada, ADestino);
    if (ACFOP / 1000 != digito)
        return QStringLiteral("o CFOP %1 não é de %2 (começa com %3)").arg(ACFOP).arg(Operacao(AEntrada, ADestino)).arg(digito);
    if (ADevolucao && !EhDevolucao(ACFOP))
        return QStringLiteral("o CFOP %1 não é de devolução, e a NF-e é de devolução").arg(ACFOP);
    // Rule 328: a return's code only on a return.
    if (!ADevolucao && EhDevolucao(ACFOP))
        return QStringLiteral("o CFOP %1 é de devolução, e a NF-e não é de devolução").arg(ACFOP);
    return {};
}

// Returns 0 when a sale/return mismatch has no pair here. A return of 5102 on an interstate exit
// becomes 6202; 5102 on an interstate sale only changes its first digit, giving 6102.
int Proposta(int ACFOP, bool AEntrada, TDestino ADestino, bool ADevolucao)
{
    int resto = ACFOP % 1000;
    if (ADevolucao && !EhDevolucao(ACFOP)) {
        // The return of the sale (or purchase) the item's CFOP names.
        switch (resto) {
        case 101: resto = 201; break;
        case 102: resto = 202; break;
        case 401:
        case 403: resto = 410; break;
        case 405: resto = 411; break;
        default: return 0;
        }
    } else if (!ADevolucao && EhDevolucao(ACFOP)) {
        // The sale (or purchase) whose return the code names.
        switch (resto) {
        case 201: resto = 101; break;
        case 202: resto = 102; break;
        case 410: resto = 403; break;
        case 411: resto = 405; break;
        default: return 0;
        }
    }
    return Digito(AEntrada, ADestino) * 1000 + resto;
}

} // namespace CFOPNFe

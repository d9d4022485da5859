/*
 * Rules for importing a supplier's NF-e as an entry. They map the supplier's CFOP to the entry's
 * three values, take and check the access key and authorisation protocol, and check that the
 * recipient is the company. They also share freight across items and recompute the fractional
 * value, margin and sale price from the field edited last. Each function works only on its
 * arguments, and each check returns an error message or nullopt when it passes.
 */
#include "fiscal/entrada/RegrasEntradaNFe.h"

namespace RegrasEntradaNFe {

namespace {

// Trims first, then drops every character found in Retirar; e.g. " 12.345-6 " with ".-" gives
// "123456".
QString SemCaracteres(const QString& Texto, const QString& Retirar)
{
    QString r;
    r.reserve(Texto.size());
    for (const QChar c : Texto.trimmed())
        if (!Retirar.contains(c))
            r.append(c);
    return r;
}

} // namespace

// Worked case: 6102 gives {5102, 102, 2102}, while 5102 falls to the default {5102, 102, 1102}.
TCfopEntrada CfopEntrada(int CFOPFornecedor)
{
    switch (CFOPFornecedor) {
    case 6101:
    case 6102:
        return {5102, 102, 2102};
    case 5401:
    case 5403:
    case 5405:
        return {5405, 500, 1403};
    case 6401:
    case 6403:
    case 6405:
        return {5405, 500, 2403};
    default:
        // 5101, 5102 and every CFOP the table does not name.
        return {5102, 102, 1102};
    }
}

// Only "nfe" in any case followed by 44 digits, 47 characters in all, passes; the 44 digits are
// returned.
std::optional<QString> ChaveDoId(const QString& Id)
{
    if (Id.size() != 47 || !Id.startsWith(QStringLiteral("nfe"), Qt::CaseInsensitive))
        return std::nullopt;
    for (qsizetype i = 3; i < Id.size(); ++i)
        if (Id[i] < u'0' || Id[i] > u'9')
            return std::nullopt;
    return Id.mid(3);
}

// The checks run in order and the first failure's message is returned: cStat 100 or 150, then the
// trimmed chNFe equal to the document's key, then digVal equal to DigestValue with whitespace
// ignored. An empty digVal always fails.
std::optional<QString> ConferirProtocolo(int cStat, const QString& chNFe, const QString& digVal,
                                         const QString& ChaveDocumento, const QString& DigestValue)
{
    if (cStat != 100 && cStat != 150)
        return QStringLiteral("XML sem protocolo de autorização da SEFAZ (cStat 100/150). Importe o XML autorizado (nfeProc).");
    if (chNFe.trimmed() != ChaveDocumento)
        return QStringLiteral("O protocolo de autorização do XML é de outra chave de acesso: ") + chNFe.trimmed();
    // Base64 may come folded over lines.
    const auto semBrancos = [](const QString& t) {
        QString r;
        for (const QChar c : t)
            if (!c.isSpace())
                r.append(c);
        return r;
    };
    if (digVal.isEmpty() || semBrancos(digVal) != semBrancos(DigestValue))
        return QStringLiteral("O protocolo de autorização do XML não corresponde à assinatura do documento (digVal).");
    return std::nullopt;
}

// Blank or non-numeric text gives Padrao; surrounding spaces are ignored, so " 12 " gives 12.
int CodigoNumerico(const QString& Texto, int Padrao)
{
    bool ok = false;
    const int valor = Texto.trimmed().toInt(&ok);
    return ok ? valor : Padrao;
}

// The CNPJ is compared without '.', '/' and '-', and the IE without '.' and '-'. The IE check is
// skipped when the XML's IE is empty or "ISENTO" in any case.
std::optional<QString> ConferirDestinatario(const QString& CNPJEmpresa, const QString& IEEmpresa,
                                            const QString& CNPJDestinatario, const QString& IEDestinatario)
{
    const QString cnpjEmpresa = SemCaracteres(CNPJEmpresa, QStringLiteral("./-"));
    const QString cnpjXml = SemCaracteres(CNPJDestinatario, QStringLiteral("./-"));
    if (cnpjXml != cnpjEmpresa)
        return QStringLiteral("CNPJ do destinatário no XML não corresponde ao CNPJ da empresa!\r\nCNPJ Empresa: ") +
               cnpjEmpresa + QStringLiteral("\r\nCNPJ XML: ") + cnpjXml + QStringLiteral("\r\nProcesso cancelado.");
    const QString ieEmpresa = SemCaracteres(IEEmpresa, QStringLiteral(".-"));
    const QString ieXml = SemCaracteres(IEDestinatario, QStringLiteral(".-"));
    if (!ieXml.isEmpty() && ieXml.toUpper() != QStringLiteral("ISENTO") && ieXml != ieEmpresa)
        return QStringLiteral("Inscrição Estadual do destinatário no XML não corresponde à IE da empresa!\r\nIE Empresa: ") +
               ieEmpresa + QStringLiteral("\r\nIE XML: ") + ieXml + QStringLiteral("\r\nProcesso cancelado.");
    return std::nullopt;
}

// The share is FreteValor x VlUnitario / TotalNF, and PFRETE is that share as a percent of
// VlTotal, both rounded ABNT to 4 places. E.g. freight 10, unit 50 and total 200 give 2.5, which
// is 2.5% of a VlTotal of 100. A non-positive divisor leaves its field as TFreteItem initialises
// it.
TFreteItem FreteDoItem(Currency FreteValor, Currency VlUnitario, Currency VlTotal, Currency TotalNF)
{
    TFreteItem r;
    if (TotalNF > Currency())
        r.PFRETE_VALOR = Currency::multiplicarDividirABNT(FreteValor, VlUnitario, TotalNF, 4);
    if (VlTotal > Currency())
        r.PFRETE = Currency::multiplicarDividirABNT(r.PFRETE_VALOR, 100, VlTotal, 4);
    return r;
}

bool CampoDePreco(const QString& Campo)
{
    return Campo == u"QTDE_FRACIONADO" || Campo == u"VLR_FRACIONADO" || Campo == u"MG_LUCRO" ||
           Campo == u"PRC_VENDA";
}

// The base is VLR_FRACIONADO when positive, else the unit price; a non-positive base stops after
// the fractional value. An edited PRC_VENDA sets the margin, so base 10 and price 15 give 50. An
// edited MG_LUCRO sets the price, or clears it when the margin is not positive. An edited
// fractional field sets the price only when the margin is positive.
void CalcularPrecos(TPrecoItem& Item, const QString& CampoAnterior)
{
    const Currency zero;
    const Currency u = Item.VL_UNITARIO;
    const Currency q = Item.QTDE_FRACIONADO.value_or(zero);
    if (q > zero && u > zero)
        Item.VLR_FRACIONADO = Currency::multiplicarDividirABNT(u, 1, q, 4);
    else
        Item.VLR_FRACIONADO.reset();

    const Currency b = Item.VLR_FRACIONADO.value_or(zero) > zero ? *Item.VLR_FRACIONADO : u;
    if (b <= zero)
        return;
    const Currency m = Item.MG_LUCRO.value_or(zero);
    // Price = (margin / 100 + 1) x base, computed as (margin + 100) x base / 100.
    const auto precoPelaMargem = [&] { return Currency::multiplicarDividirABNT(m + 100, b, 100, 4); };

    if (CampoAnterior == u"PRC_VENDA") {
        const Currency p = Item.PRC_VENDA.value_or(zero);
        if (p > zero)
            Item.MG_LUCRO = Currency::multiplicarDividirABNT(p - b, 100, b, 4);
    } else if (CampoAnterior == u"MG_LUCRO") {
        if (m > zero)
            Item.PRC_VENDA = precoPelaMargem();
        else
            Item.PRC_VENDA.reset();
    } else if (CampoAnterior == u"QTDE_FRACIONADO" || CampoAnterior == u"VLR_FRACIONADO") {
        if (m > zero)
            Item.PRC_VENDA = precoPelaMargem();
    }
}

} // namespace RegrasEntradaNFe

// E.g. a note of 1000 with freight 50 and instalments summing exactly 950 gives true.
bool RegrasEntradaNFe::FreteForaDasParcelas(Currency ValorNota, Currency Frete, Currency SomaParcelas, int Parcelas)
{
    return Frete > Currency() && Parcelas > 0 && SomaParcelas == ValorNota - Frete;
}

/*
 * Gathers the printable text of a DANFCe from a parsed NF-e: issuer, items, totals, payments,
 * consultation key, consumer, identification, protocol and notices, each as a ready-to-print
 * string. Montar first hands the document to AutorizacaoDANFe::RecusarDenegada, and only then
 * builds anything. The options supply what the document itself lacks: a protocol number, the
 * separate tax figures, and the copy and cancellation notices. Small helpers drop blank parts when
 * joining and format CNPJ and CPF numbers.
 */
#include "fiscal/danfe/TConteudoDANFCe.h"

#include "fiscal/danfe/AutorizacaoDANFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/model/codes/ConversaoNFePagTransp.h"
#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/util/ChaveAcesso.h"

namespace
{

QString DataHora(const TDateTime& momento)
{
    // A null moment gives an empty text rather than a formatted placeholder date.
    return momento.isNull() ? QString() : momento.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString Juntar(const QStringList& partes, const QString& separador)
{
    QStringList preenchidas;
    for (const QString& parte : partes)
        if (!parte.trimmed().isEmpty())
            preenchidas << parte.trimmed();
    return preenchidas.join(separador);
}

} // namespace

QString FormatarCNPJCPFDANFe(const QString& documento)
{
    const QString d = documento.trimmed();
    // An empty text is not numeric, and any non-digit, punctuation included, leaves the text as
    // given.
    bool numerico = !d.isEmpty();
    for (const QChar c : d)
        numerico = numerico && c.isDigit();
    if (numerico && d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (numerico && d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

QString ValorDANFe(Currency valor, int casas)
{
    return valor.toText(casas);
}

// At least `minimo` decimals and every further one the value holds (up to the four it keeps), so
// that a weighed 0,345 prints as the XML says.
QString ValorDANFeAte(Currency valor, int minimo)
{
    // Starts at four decimals and drops one while the last digit shown would be zero, never going
    // below minimo. For example, 0,345 (raw 3450) has 3450 % 10 == 0, giving 3 decimals; then 3450
    // % 100 = 50 stops it, printing "0,345". With minimo 2, 1,5 (raw 15000) stops at 2 decimals
    // and prints "1,50".
    int casas = 4;
    std::int64_t passo = 10;
    while (casas > minimo && valor.raw() % passo == 0) {
        --casas;
        passo *= 10;
    }
    return valor.toText(casas);
}

TConteudoDANFCe TConteudoDANFCe::Montar(const TNFe& NFe, const TOpcoesDANFCe& opcoes)
{
    AutorizacaoDANFe::RecusarDenegada(NFe);
    TConteudoDANFCe c;
    const auto& emit = NFe.Emit;
    c.Emitente = emit.xNome.trimmed();
    c.DocumentosEmitente = Juntar({QStringLiteral("CNPJ: ") + FormatarCNPJCPFDANFe(emit.CNPJCPF),
                                   emit.IE.trimmed().isEmpty() ? QString() : QStringLiteral("IE: ") + emit.IE.trimmed()},
                                  QStringLiteral(" "));
    const auto& end = emit.EnderEmit;
    const QString linha1 = Juntar({end.xLgr, end.nro, end.xCpl}, QStringLiteral(", "));
    const QString linha2 = Juntar({end.xBairro, Juntar({end.xMun, end.UF}, QStringLiteral(" - "))}, QStringLiteral(", "));
    for (const QString& linha : {linha1, linha2})
        if (!linha.isEmpty())
            c.EnderecoEmitente << linha;
    c.Titulo = QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica");

    for (int i = 0; i < NFe.Det.Count(); ++i)
    {
        const TProd& prod = NFe.Det[i].Prod;
        TItemDANFCe item;
        item.Codigo = prod.cProd.trimmed();
        item.Descricao = prod.xProd.trimmed();
        item.Quantidade = ValorDANFeAte(prod.qCom, opcoes.CasasQuantidade);
        item.Unidade = prod.uCom.trimmed();
        // vUnCom is held as a double, so it goes through Currency::fromDouble to be formatted like
        // the other amounts.
        item.ValorUnitario = ValorDANFeAte(Currency::fromDouble(prod.vUnCom), opcoes.CasasValorUnitario);
        item.ValorTotal = ValorDANFe(prod.vProd);
        c.Itens << item;
    }

    const auto& tot = NFe.Total.ICMSTot;
    c.QtdeItens = QString::number(NFe.Det.Count());
    c.ValorItens = ValorDANFe(tot.vProd);
    // Discounts and other charges stay empty when zero, so outputs can leave their lines out.
    // Other charges add up vOutro, vFrete and vSeg.
    if (tot.vDesc != Currency())
        c.Descontos = ValorDANFe(tot.vDesc);
    const Currency outras = tot.vOutro + tot.vFrete + tot.vSeg;
    if (outras != Currency())
        c.OutrasDespesas = ValorDANFe(outras);
    c.ValorAPagar = ValorDANFe(tot.vNF);
    for (int i = 0; i < NFe.pag.Count(); ++i)
    {
        const auto& pag = NFe.pag[i];
        // A payment's own description wins over the description of its payment code.
        const QString forma = pag.xPag.trimmed().isEmpty() ? FormaPagamentoToDescricao(pag.tPag) : pag.xPag.trimmed();
        c.Pagamentos << TPagamentoDANFCe{forma, ValorDANFe(pag.vPag)};
    }
    if (NFe.pag.vTroco != Currency())
        c.Troco = ValorDANFe(NFe.pag.vTroco);

    c.TextoConsulta = QStringLiteral("Consulte pela Chave de Acesso em");
    c.UrlConsulta = NFe.infNFeSupl.urlChave.trimmed();
    // Only the digits of infNFe.ID are kept, so any letter prefix on the ID drops out and the bare
    // key remains.
    for (const QChar ch : NFe.infNFe.ID)
        if (ch.isDigit())
            c.Chave += ch;
    c.ChaveFormatada = FormatarChaveAcesso(c.Chave);

    const auto& dest = NFe.Dest;
    // The consumer's document is told by its digits (11 a CPF, 14 a CNPJ), whatever punctuation it
    // was stored with.
    const QString digitos = DigitosDFe::SomenteDigitos(dest.CNPJCPF);
    // When CNPJCPF is blank, the foreign id is used. A CNPJCPF with no digits at all is shown as
    // stored; otherwise only its digits are used.
    const QString documento = dest.CNPJCPF.trimmed().isEmpty() ? dest.idEstrangeiro.trimmed()
                              : digitos.isEmpty()              ? dest.CNPJCPF.trimmed()
                                                               : digitos;
    if (documento.isEmpty())
        c.Consumidor = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
    else
    {
        // 14 digits means CNPJ and a blank CNPJCPF means a foreign id; anything else, odd lengths
        // included, is labelled CPF. For example, "123.456.789-09" gives "CONSUMIDOR - CPF
        // 123.456.789-09", followed by " - " and the name when one is present.
        const QString tipo = digitos.size() == 14            ? QStringLiteral("CNPJ")
                             : dest.CNPJCPF.trimmed().isEmpty() ? QStringLiteral("Id. Estrangeiro")
                                                                : QStringLiteral("CPF");
        c.Consumidor = Juntar({QStringLiteral("CONSUMIDOR - %1 %2").arg(tipo, FormatarCNPJCPFDANFe(documento)),
                               dest.xNome},
                              QStringLiteral(" - "));
    }

    c.Identificacao = QStringLiteral("NFC-e nº %1 Série %2 %3")
                          .arg(FormatarNumeroDocumentoFiscal(QString::number(NFe.Ide.nNF)))
                          .arg(NFe.Ide.serie)
                          .arg(DataHora(NFe.Ide.dEmi));

    // The document's own protocol first, then the one the caller knows (the sale row's).
    const QString nProt = NFe.procNFe.nProt.trimmed();
    // The contingency texts appear only when there is no protocol at all and the emission type is
    // not normal. A normal emission without any protocol prints no protocol line.
    if (!nProt.isEmpty())
        c.Protocolo << QStringLiteral("Protocolo de autorização: ") + nProt
                    << QStringLiteral("Data de autorização: ") + DataHora(NFe.procNFe.dhRecbto);
    else if (!opcoes.ProtocoloNFe.trimmed().isEmpty())
        c.Protocolo << QStringLiteral("Protocolo de autorização: ") + opcoes.ProtocoloNFe.trimmed();
    else if (NFe.Ide.tpEmis != TFisTipoEmissao::teNormal)
        c.Protocolo << QStringLiteral("EMITIDA EM CONTINGÊNCIA") << QStringLiteral("Pendente de autorização");

    if (NFe.Ide.tpAmb == TFisTipoAmbiente::taHomologacao)
        c.Homologacao = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
    if (opcoes.Cancelada)
        c.Cancelada = QStringLiteral("NFC-e CANCELADA");
    c.QrCode = NFe.infNFeSupl.qrCode;
    // With ImprimirTributos set, the three figures from the options are printed even when zero,
    // followed by the source when one is given. Otherwise the document's vTotTrib is printed, but
    // only when it is non-zero.
    if (opcoes.ImprimirTributos)
    {
        c.Tributos = QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): Federal R$ %1 Estadual R$ %2 "
                                    "Municipal R$ %3")
                         .arg(ValorDANFe(opcoes.vTribFed), ValorDANFe(opcoes.vTribEst), ValorDANFe(opcoes.vTribMun));
        const QString fonte = Juntar({opcoes.FonteTributos, opcoes.ChaveTributos}, QStringLiteral(" "));
        if (!fonte.isEmpty())
            c.Tributos += QStringLiteral(" Fonte: ") + fonte;
    }
    else if (tot.vTotTrib != Currency())
        c.Tributos = QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ") + ValorDANFe(tot.vTotTrib);
    if (opcoes.ViaConsumidor)
        c.Via = QStringLiteral("Via Consumidor");
    return c;
}

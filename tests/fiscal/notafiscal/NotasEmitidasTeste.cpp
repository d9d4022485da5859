/*
 * Builds the fiscal test shop's issued NF-e for the list and dialog tests. montarNotas prepares
 * the product, the simulated authority and the certificates, and has to run before emitir, which
 * uses all three. emitir sells two units, takes them out of stock, generates and sends the NF-e,
 * saves its XML, and stores the authority's answer on the sale. It then adds one open receivable
 * and one settled receivable. linhaVenda writes a bare sale row, and the remaining helpers read
 * back the stock, the receivables, the authority's records and the stored key.
 */
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "tests/support/SituacaoDeTeste.h"

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/db/Query.h"
#include "platform/paths/DataRoot.h"

void NotasEmitidasTeste::montarNotas()
{
    montar(3);
    // The rates the sales' items are written with (ICMS 18 %, PIS 1,65 %, COFINS 7,6 %), so that
    // the taxes computed again from the product before the number are the ones stored.
    FProduto = produto({{QStringLiteral("ID_CST_ICMS"), 0},
                        {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")},
                        {QStringLiteral("ESTOQUESALDO"), moeda("10")},
                        {QStringLiteral("ALIQ_ICMS"), moeda("18")},
                        {QStringLiteral("ID_CST_PIS"), 1},
                        {QStringLiteral("ID_CST_COFINS"), 1},
                        {QStringLiteral("ALIQ_PIS"), moeda("1.65")},
                        {QStringLiteral("ALIQ_COFINS"), moeda("7.6")}});
    // The authority is built over sefaz() and kept in the fixture, so registrosDe can read what it
    // recorded during the sends.
    autoridade = std::make_unique<TAutoridadeSimulada>(sefaz());
    modulo().SetCertificados();
}

int NotasEmitidasTeste::linhaVenda(const Colunas& venda)
{
    // These are the defaults of a plain sale row: an NF-e of series 1, open, in situation "1",
    // dated today by the test clock.
    Colunas colunas = {{QStringLiteral("EMPRESA"), 1},
                       {QStringLiteral("TIPO_NF"), QStringLiteral("NFE")},
                       {QStringLiteral("SERIE"), QStringLiteral("1")},
                       {QStringLiteral("ID_CLIENTE"), cliente()},
                       {QStringLiteral("EMISSAO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                       {QStringLiteral("STATUS"), QStringLiteral("ABERTO")},
                       {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")}};
    // Each given column replaces any default with the same name and is then appended. For example,
    // {NFE_SITUACAOCODIGO, "4"} removes the default "1" and adds "4", so the row keeps a single
    // value for that column.
    for (const auto& par : venda) {
        for (int i = 0; i < colunas.size(); ++i)
            if (colunas[i].first == par.first)
                colunas.removeAt(i--);
        colunas << par;
    }
    return inserir(QStringLiteral("VENDAS"), colunas, QStringLiteral("CODIGO")).toInt();
}

int NotasEmitidasTeste::emitir(int numero, const Colunas& extra)
{
    Colunas colunas = {{QStringLiteral("TIPO_NF"), QStringLiteral("NFE")}, {QStringLiteral("SERIE"), QStringLiteral("1")}};
    // The caller's extra columns go after TIPO_NF and SERIE without any merging.
    colunas << extra;
    ItemVenda item;
    item.produto = FProduto;
    item.quantidade = "2";
    item.unitario = "10";
    // A single item of 2 units at 10 gives a note total of 20, the "20,00" the list shows.
    const int v = vendaNFe({item}, colunas, numero);
    // Its goods left the stock as the counter's item entry takes them out.
    EXPECT_TRUE(TUtilitarios::MovimentarEstoqueVenda(FProduto, Currency(2), Currency(10), QString::number(v), 7,
                                                     QStringLiteral("PDV")));
    // The order matters: the NF-e is generated from sale v, then sent under `numero`, and only
    // then is the first note of the engine's collection read for its file name, key and protocol.
    modulo().GerarNFe(v, QStringLiteral("SAIDA"));
    TFisNFe& nfe = modulo().FisNFe1();
    (void)nfe.Enviar(numero, false, true);
    NotaFiscal& nota = nfe.NotasFiscais()[0];
    // The XML goes into the NFE/TESTE data folder, and NomeArq() below is the name stored on the
    // sale, which the print and cancellation later read.
    const QString pasta = DataRoot::folder(QStringLiteral("NFE/TESTE"));
    (void)nota.GravarXML(QString(), pasta);
    // Its answer stored as the send stores it, through the program's moves.
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("NFE_ARQUIVO"), nota.NomeArq(), {}},
                            {QStringLiteral("NFE_CHAVEACESSO"), nota.NFe().procNFe.chNFe, {}},
                            {QStringLiteral("NFE_PROTOCOLOUSO"), nota.NFe().procNFe.nProt, {}},
                            {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}},
                            {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}},
                            {QStringLiteral("STATUS"), QStringLiteral("TRANSMITIDO"), {}},
                            {QStringLiteral("NFE_SITUACAOSEFAZ"), QStringLiteral("Autorizado o uso da NF-e"), {}}});
    // One open, one received in the office (into the register, on its day).
    for (const char* quitado : {"NAO", "SIM"}) {
        // The open title is parcel 1 and the settled one is parcel 2; DOCUMENTO joins the number
        // and the flag, for example "901/NAO" and "901/SIM".
        Colunas titulo{{QStringLiteral("EMPRESA"), 1},
                       {QStringLiteral("IDVENDA"), v},
                       {QStringLiteral("CLIENTE"), cliente()},
                       {QStringLiteral("PARCELA"), quitado[0] == 'N' ? 1 : 2},
                       {QStringLiteral("DOCUMENTO"), QStringLiteral("%1/%2").arg(numero).arg(quitado)},
                       {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                       {QStringLiteral("VENCIMENTO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date().addDays(30)))},
                       {QStringLiteral("VALOR"), moeda("10")},
                       {QStringLiteral("QUITADO"), QString::fromLatin1(quitado)},
                       {QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA")}};
        // Only the settled title gets a paid value, a payment date and the cash account.
        if (quitado[0] == 'S') {
            titulo << QPair<QString, QVariant>(QStringLiteral("VALOR_PAGO"), moeda("10"))
                   << QPair<QString, QVariant>(QStringLiteral("DATA_PAGTO"),
                                               QVariant::fromValue(TDateTime::fromDate(relogio.now().date())))
                   << QPair<QString, QVariant>(QStringLiteral("BANCO_CAIXA"), QStringLiteral("CAIXA"));
        }
        comVendaAberta(v, [&] { inserir(QStringLiteral("FIN_CTARECEBER"), titulo); });
    }
    return v;
}

Currency NotasEmitidasTeste::estoque()
{
    return valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", FProduto}});
}

int NotasEmitidasTeste::parcelasAbertas(int venda)
{
    // Counts the sale's receivables still marked QUITADO = 'NAO'; it gives 1 right after emitir.
    return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND QUITADO = 'NAO'"),
                        {{"V", venda}});
}

int NotasEmitidasTeste::parcelasCanceladas(int venda)
{
    // Counts the sale's receivables whose MOTIVO_BAIXA is 999, the mark this fixture treats as
    // cancelled.
    return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND MOTIVO_BAIXA = 999"),
                        {{"V", venda}});
}

int NotasEmitidasTeste::registrosDe(const QString& chave, TAutoridadeSimulada::TMudanca mudanca)
{
    int n = 0;
    // A record counts only when both its key and its kind of change match, so a sale with no
    // matching record gives 0.
    for (const TAutoridadeSimulada::TRegistro& r : autoridade->registros())
        n += r.chave == chave && r.mudanca == mudanca ? 1 : 0;
    return n;
}

QString NotasEmitidasTeste::chave(int venda)
{
    // Returns the access key stored on the sale row, which the tests compare with the situation
    // text and the mail attachment name.
    return valor(QStringLiteral("SELECT NFE_CHAVEACESSO FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}});
}

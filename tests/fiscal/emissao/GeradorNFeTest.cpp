// The back office's NF-e from a sale: sales of the fiscal test shop, computed by the wizard's own
// chain, become documents that pass the schema, the local rules and xmlsec1; the header, parties,
// transport, payments, Simples Nacional sums, reform groups and the key's code from the sale.

#include <QElapsedTimer>
#include <QSet>

#include <gtest/gtest.h>

#include "fiscal/emissao/GeracaoDFe.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "tests/fiscal/emissao/VendasFiscaisTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

using C = VendasFiscaisTeste::Colunas;

// Fixture for NF-e generation tests. Each test builds sales through the shared fiscal fixture, and
// `gerar` turns a sale into the module's single note. A build failure becomes either the
// `abortada` flag or the `falha` message, so that tests can assert on either one.
class GeradorNFe : public VendasFiscaisTeste
{
protected:
    // Builds the sale's NF-e; nullptr (with the failure in `falha`) when the build raised.
    NotaFiscal* gerar(int venda, const QString& operacao = QStringLiteral("SAIDA"))
    {
        // Both outcomes are reset on every call, so a result never carries over from an earlier
        // build.
        falha.clear();
        abortada = false;
        try {
            modulo().GerarNFe(venda, operacao);
        } catch (const EGeracaoAbortada&) {
            abortada = true;
            return nullptr;
        } catch (const std::exception& e) {
            falha = QString::fromUtf8(e.what());
            return nullptr;
        }
        // A successful build is expected to leave exactly one note in the module's collection. The
        // returned pointer points into that collection.
        TNotasFiscais& notas = modulo().FisNFe1().NotasFiscais();
        EXPECT_EQ(notas.Count(), 1);
        return &notas[0];
    }
    // The normal-regime product: CST 00, no CSOSN, a valid GTIN.
    int produtoNormal(const C& extra = {})
    {
        // The defaults are CST 00 and a valid GTIN, and the caller's columns are appended after
        // them.
        C colunas = {{QStringLiteral("ID_CST_ICMS"), 0}, {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")}};
        colunas << extra;
        return produto(colunas);
    }
    void fatura(int venda, int parcela, const char* valor, int dias)
    {
        // The title is inserted for the sale's client with document "101/" plus the instalment
        // number padded to three digits, so instalment 2 gives "101/002". It falls due `dias` days
        // after the test clock's date.
        inserir(QStringLiteral("FIN_CTARECEBER"),
                {{QStringLiteral("EMPRESA"), 1},
                 {QStringLiteral("IDVENDA"), venda},
                 {QStringLiteral("CLIENTE"), cliente()},
                 {QStringLiteral("PARCELA"), parcela},
                 {QStringLiteral("DOCUMENTO"), QStringLiteral("101/%1").arg(parcela, 3, 10, QLatin1Char('0'))},
                 {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                 {QStringLiteral("VENCIMENTO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date().addDays(dias)))},
                 {QStringLiteral("VALOR"), moeda(valor)},
                 {QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA")}});
    }
    // The totals the layout sums, on every document built here.
    static void conferirTotais(const TNFe& nfe)
    {
        // The header total of products must equal the sum of the items' vProd.
        Currency vProd;
        for (int i = 0; i < nfe.Det.Count(); ++i)
            vProd += nfe.Det[i].Prod.vProd;
        EXPECT_EQ(nfe.Total.ICMSTot.vProd, vProd);
        // vNFTot is only checked when a selective tax is present, in which case it equals vNF plus
        // vIS. With the reform off, vNFTot stays 0.
        if (nfe.Total.ISTot.vIS > 0)
            EXPECT_DOUBLE_EQ(nfe.Total.vNFTot, (nfe.Total.ICMSTot.vNF + Currency::fromDouble(nfe.Total.ISTot.vIS)).toDouble());
    }

    // `falha` holds the message of a failed build, `abortada` marks a silent abort, and `formas`
    // maps the shop's payment-kind names to their ids, filled only where a test calls
    // formasDaLoja.
    QString falha;
    bool abortada = false;
    QMap<QString, int> formas;
};

// A plain sale of two items with discount, other charges and IPI, in the normal regime: the
// document passes every check, its parties and totals come from the sale.
TEST_F(GeradorNFe, NormalSaleBecomesAValidDocument)
{
    // The shop is set up in regime 3, which this test confirms through CRT RegimeNormal.
    montar(3);
    const int p1 = produtoNormal({{QStringLiteral("ID_CST_IPI"), 50}});
    const int p2 = produtoNormal({{QStringLiteral("ID_CST_ICMS"), 20}});
    // The first item is 3 × 10.99 with a 5 % discount, IPI and other charges; its vProd is 32.97,
    // the gross before the discount. The second item has a fractional quantity of 0.345.
    const int v = vendaNFe({{p1, "3", "10.99", "5", "18", 1, {{QStringLiteral("IPI"), moeda("5")}, {QStringLiteral("VLR_OUTROS"), moeda("2")}}},
                            {p2, "0.345", "12.99", "0", "12"}});
    // The operation text is passed in lowercase. It is accepted, as the header test below shows
    // case by case.
    NotaFiscal* nota = gerar(v, QStringLiteral("saida"));
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TNFe& nfe = nota->NFe();
    EXPECT_EQ(nfe.Ide.natOp, QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA"));
    EXPECT_EQ(nfe.Ide.modelo, 55);
    // nNF is the sale's number, 101 here. Later sales in these tests pass their own numbers.
    EXPECT_EQ(nfe.Ide.nNF, 101);
    EXPECT_EQ(nfe.Ide.tpNF, TTipoNFe::tnSaida);
    EXPECT_EQ(nfe.Ide.verProc, QStringLiteral("Zavo 6.0.1.0"));
    EXPECT_EQ(nfe.Ide.cUF, 35);
    EXPECT_EQ(nfe.Ide.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(nfe.Emit.CRT, TnfCRT::crtRegimeNormal);
    EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1310100);
    EXPECT_EQ(nfe.Det[0].Prod.cEAN, QStringLiteral("7891000315507"));
    EXPECT_EQ(nfe.Det[0].Prod.NCM, QStringLiteral("22030000"));
    EXPECT_EQ(nfe.Det[0].Prod.vProd, dinheiro("32.97"));
    EXPECT_EQ(nfe.Det[0].Imposto.IPI.CST, TnfCstIpi::ipi50);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, TCSOSNIcms::csosnVazio);
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.CST, TCSTIcms::cst20);
    // The document's vNF must equal the sale's stored TOTAL_NF, not a total summed anew.
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}));
    conferirTotais(nfe);
    // conferir validates the note under the given name with the schema, the local rules and
    // xmlsec1.
    conferir(*nota, QStringLiteral("nfe-normal"));
}

// The operation text, the contingency status, the exit date and the purpose from the sale.
TEST_F(GeradorNFe, HeaderFromTheSale)
{
    montar(3);
    const int p = produtoNormal();
    const int v = vendaNFe({{p}});
    struct Operacao
    {
        const char* texto;
        bool gera;
        TTipoNFe tpNF;
        const char* mensagem;
    };
    // Case does not matter for "saida", and "entrada" gives an entry note. An accented word is
    // refused as invalid, while a single blank is reported as not informed.
    for (const Operacao& o : {Operacao{"saida", true, TTipoNFe::tnSaida, ""}, Operacao{"SAIDA", true, TTipoNFe::tnSaida, ""},
                              Operacao{"entrada", true, TTipoNFe::tnEntrada, ""},
                              Operacao{"Saída", false, TTipoNFe::tnSaida,
                                       "Tipo de operação inválido: \"Saída\". Use \"ENTRADA\" ou \"SAIDA\"."},
                              Operacao{" ", false, TTipoNFe::tnSaida,
                                       "Tipo de operação não informado! Use \"ENTRADA\" ou \"SAIDA\"."}}) {
        // The screen is cleared for each case, so that `last()` is that case's message.
        tela.clear();
        NotaFiscal* nota = gerar(v, QString::fromUtf8(o.texto));
        if (o.gera) {
            ASSERT_NE(nota, nullptr) << o.texto << falha.toStdString();
            EXPECT_EQ(nota->NFe().Ide.tpNF, o.tpNF) << o.texto;
        } else {
            // The failure text is the bare message, while the screen's message ends with the "Erro
            // ao gerar NFe: " prefix followed by that same message.
            EXPECT_EQ(falha, QString::fromUtf8(o.mensagem));
            ASSERT_FALSE(tela.messages().isEmpty());
            EXPECT_TRUE(tela.messages().last().text.endsWith(QStringLiteral("Erro ao gerar NFe: ") + QString::fromUtf8(o.mensagem)))
                << tela.messages().last().text.toStdString();
        }
    }

    // Contingency in any case (a sale issued in contingency, its code 7), a null exit date, the
    // purposes.
    const int emContingencia = vendaNFe({{p}}, {{QStringLiteral("TIPO_NF"), QStringLiteral("NFE")}}, 104);
    // The sale is moved to the contingency state, with situation code 7 and a null exit date.
    SituacaoDeTeste::Levar(dm.DBConexao, emContingencia,
                           {{QStringLiteral("STATUS"), QStringLiteral("contigencia"), {}},
                            {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("7"), {}},
                            {QStringLiteral("DATA_ENTRADASAIDA"), {}, QStringLiteral("NULL")}});
    NotaFiscal* nota = gerar(emContingencia);
    ASSERT_NE(nota, nullptr);
    // Contingency brings the fixed internet justification and a set dhCont. A null exit date falls
    // back to the emission date.
    EXPECT_EQ(nota->NFe().Ide.tpEmis, TFisTipoEmissao::teContingencia);
    EXPECT_EQ(nota->NFe().Ide.xJust, QStringLiteral("Problema técnico com a internet."));
    EXPECT_FALSE(nota->NFe().Ide.dhCont.isNull());
    EXPECT_EQ(nota->NFe().Ide.dSaiEnt, nota->NFe().Ide.dEmi);
    // The other sale's exit date is set one day ahead, so dSaiEnt must be dEmi plus one day, with
    // normal emission.
    executar(QStringLiteral("UPDATE VENDAS SET DATA_ENTRADASAIDA = :D WHERE CODIGO = :V"),
             {{"V", v}, {"D", QVariant::fromValue(TDateTime::fromDate(relogio.now().date().addDays(1)))}});
    nota = gerar(v);
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->NFe().Ide.tpEmis, TFisTipoEmissao::teNormal);
    EXPECT_EQ(nota->NFe().Ide.dSaiEnt, nota->NFe().Ide.dEmi.addDays(1));

    struct Finalidade
    {
        const char* valor;
        TnfFinalidadeNFe fin;
    };
    // Purposes 0 to 3 map to their own values, while "7" and "X" fall back to normal.
    for (const Finalidade& f : {Finalidade{"0", TnfFinalidadeNFe::fnNormal}, Finalidade{"1", TnfFinalidadeNFe::fnComplementar},
                                Finalidade{"2", TnfFinalidadeNFe::fnAjuste}, Finalidade{"3", TnfFinalidadeNFe::fnDevolucao},
                                Finalidade{"7", TnfFinalidadeNFe::fnNormal}, Finalidade{"X", TnfFinalidadeNFe::fnNormal}}) {
        executar(QStringLiteral("UPDATE VENDAS SET FINALIDADE = :F WHERE CODIGO = :V"),
                 {{"V", v}, {"F", QString::fromLatin1(f.valor)}});
        nota = gerar(v);
        ASSERT_NE(nota, nullptr) << f.valor;
        EXPECT_EQ(nota->NFe().Ide.finNFe, f.fin) << f.valor;
    }

    // Two builds of one sale draw different codes, neither the number plus 10.
    QSet<int> codigos;
    // The random code must differ between two builds of the same sale, and must be neither the
    // number 101 nor 101 plus 10.
    for (int i = 0; i < 2; ++i) {
        nota = gerar(v);
        ASSERT_NE(nota, nullptr);
        EXPECT_NE(nota->NFe().Ide.cNF, 111);
        EXPECT_NE(nota->NFe().Ide.cNF, 101);
        codigos.insert(nota->NFe().Ide.cNF);
    }
    EXPECT_EQ(codigos.size(), 2);
    // Sale and items missing.
    EXPECT_EQ(gerar(v + 1000), nullptr);
    EXPECT_EQ(falha, QStringLiteral("Venda não encontrada!"));
    // Sale 102 has no items, so it fails with the no-items message.
    const int vazia = vendaNFe({}, {}, 102);
    EXPECT_EQ(gerar(vazia), nullptr);
    EXPECT_EQ(falha, QStringLiteral("Nenhum item encontrado para a venda informada!"));
    // After a failure, the sale query and the item query are both left closed.
    EXPECT_FALSE(modulo().QryDadosVenda().isOpen());
    EXPECT_FALSE(modulo().QryItensVenda().isOpen());
}

// The recipient by its ICMS-contributor code; another state makes the operation interstate. A
// final consumer in another state who pays no ICMS owes that state's share (rule 694), which the
// program does not build: outside the plain Simples Nacional the document is refused by the
// rules; under it, it passes.
TEST_F(GeradorNFe, RecipientByContributorCode)
{
    montar(3);
    const int normal = produtoNormal();
    const int simples = produtoNormal({{QStringLiteral("ID_CSOSN_ICMS"), 102}});
    struct Caso
    {
        const char* contribuinte; // nullptr: blank
        const char* ie;
        const char* uf;
        TindIEDest indIEDest;
        const char* ieDoc;
        TnfConsumidorFinal final;
        TnfDestinoOperacao idDest;
        int regime;
        const char* recusa; // nullptr: the rules pass; else the rule that refuses
    };
    // In order: code 1 with a formatted IE, which is declared as digits only. Code 2, exempt, has
    // no IE. Code 9 is a non-contributor final consumer whose IE is omitted. A blank code with an
    // IE is a contributor. Then an RJ final consumer in regime 3, which rule 694 refuses, and the
    // same consumer in Simples Nacional, which passes.
    const Caso casos[] = {
        {"1", "110.042.490.114", "SP", TindIEDest::inContribuinte, "110042490114", TnfConsumidorFinal::cfNao, TnfDestinoOperacao::doInterna, 3, nullptr},
        {"2", "", "SP", TindIEDest::inIsento, "", TnfConsumidorFinal::cfNao, TnfDestinoOperacao::doInterna, 3, nullptr},
        {"9", "110042490114", "SP", TindIEDest::inNaoContribuinte, "", TnfConsumidorFinal::cfConsumidorFinal, TnfDestinoOperacao::doInterna, 3, nullptr},
        {nullptr, "110042490114", "SP", TindIEDest::inContribuinte, "110042490114", TnfConsumidorFinal::cfNao, TnfDestinoOperacao::doInterna, 3, nullptr},
        {"9", "", "RJ", TindIEDest::inNaoContribuinte, "", TnfConsumidorFinal::cfConsumidorFinal, TnfDestinoOperacao::doInterestadual, 3, "694"},
        {"9", "", "RJ", TindIEDest::inNaoContribuinte, "", TnfConsumidorFinal::cfConsumidorFinal, TnfDestinoOperacao::doInterestadual, 1, nullptr},
    };
    // Numbers start at 201, because of the pre-increment.
    int numero = 200;
    for (const Caso& c : casos) {
        // The regime is set before each case, since it decides which product is sold and whether
        // rule 694 applies.
        empresaColunas({{QStringLiteral("REGIME_TRIB"), c.regime}});
        const int p = c.regime == 1 ? simples : normal;
        // The name is longer than 60 characters, so xNome must be its first 60.
        const QString nome = QStringLiteral("CLIENTE COM UM NOME MUITO LONGO QUE PASSA DOS SESSENTA CARACTERES DO CAMPO");
        // A null contributor code is written as a single space, which gives the blank case.
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET CONTRIBUINTE_ICMS = :C, INSC_ESTADUAL = :I, END_UF = :U, NOME = :N, "
                                "END_CIDADE = :M, END_IDCIDADE = :IC WHERE CODIGO = :K"),
                 {{"C", c.contribuinte ? QVariant(QString::fromLatin1(c.contribuinte)) : QVariant(QStringLiteral(" "))},
                  {"I", QString::fromLatin1(c.ie)},
                  {"U", QString::fromLatin1(c.uf)},
                  {"N", nome},
                  {"M", QString::fromLatin1(c.uf) == QLatin1String("RJ") ? QStringLiteral("RIO DE JANEIRO") : QStringLiteral("SAO PAULO")},
                  {"IC", QString::fromLatin1(c.uf) == QLatin1String("RJ") ? 3304557 : 3550308},
                  {"K", cliente()}});
        // RJ sales use CFOP 6102 and SP sales use 5102, on both the item and the sale.
        const int cfop = QString::fromLatin1(c.uf) == QLatin1String("RJ") ? 6102 : 5102;
        const int v = vendaNFe({{p, "1", "10", "0", "18", 1, {{QStringLiteral("CFOP"), cfop}}}}, {{QStringLiteral("CFOP"), cfop}}, ++numero);
        NotaFiscal* nota = gerar(v);
        ASSERT_NE(nota, nullptr) << falha.toStdString();
        const TNFe& nfe = nota->NFe();
        EXPECT_EQ(nfe.Dest.indIEDest, c.indIEDest) << numero;
        EXPECT_EQ(nfe.Dest.IE, QString::fromLatin1(c.ieDoc)) << numero;
        EXPECT_EQ(nfe.Ide.indFinal, c.final) << numero;
        EXPECT_EQ(nfe.Ide.idDest, c.idDest) << numero;
        EXPECT_EQ(nfe.Dest.xNome, nome.left(60));
        EXPECT_EQ(nfe.Dest.CNPJCPF, QStringLiteral("12345678909"));
        // The third argument says whether the rules must pass. The refused cases are checked for
        // the rule code followed by a hyphen.
        conferir(*nota, QStringLiteral("nfe-destinatario-%1").arg(numero), c.recusa == nullptr);
        if (c.recusa) {
            EXPECT_TRUE(nota->ErroRegrasdeNegocios().contains(QString::fromLatin1(c.recusa) + u'-'))
                << numero << ": " << nota->ErroRegrasdeNegocios().toStdString();
        }
    }
}

// Carrier 0 gives the freight mode alone; a carrier brings its volume.
TEST_F(GeradorNFe, TransportWithAndWithoutCarrier)
{
    montar(3);
    const int p = produtoNormal();
    // With freight mode 0 and carrier 0, the document carries only the modality: no carrier name
    // and no volume.
    const int semTransportadora = vendaNFe({{p}}, {{QStringLiteral("FRETE"), 0}, {QStringLiteral("ID_TRANSPORTADORA"), 0}});
    NotaFiscal* nota = gerar(semTransportadora);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    EXPECT_EQ(nota->NFe().Transp.modFrete, TnfModalidadeFrete::mfContaEmitente);
    EXPECT_TRUE(nota->NFe().Transp.Transporta.xNome.isEmpty());
    EXPECT_EQ(nota->NFe().Transp.Vol.Count(), 0);
    conferir(*nota, QStringLiteral("nfe-sem-transportadora"));

    const int transportadora = inserir(QStringLiteral("CAD_TRANSPORTADORA"),
                                       {{QStringLiteral("EMPRESA"), 1},
                                        {QStringLiteral("NOME"), QStringLiteral("TRANSPORTES RAPIDOS LTDA")},
                                        {QStringLiteral("CPF_CNPJ"), QStringLiteral("45.678.901/0001-75")},
                                        {QStringLiteral("END_ENDERECO"), QStringLiteral("RUA DO PORTO 10")},
                                        {QStringLiteral("END_CIDADE"), QStringLiteral("SANTOS")},
                                        {QStringLiteral("END_UF"), QStringLiteral("SP")}},
                                       QStringLiteral("CODIGO"))
                                   .toInt();
    // Mode 1 with a carrier gives the recipient's freight account, the carrier's CNPJ as digits,
    // and one volume built from the sale's freight columns.
    const int comTransportadora = vendaNFe({{p}},
                                           {{QStringLiteral("FRETE"), 1},
                                            {QStringLiteral("ID_TRANSPORTADORA"), transportadora},
                                            {QStringLiteral("FRETE_QUANTIDADE"), moeda("3")},
                                            {QStringLiteral("FRETE_ESPECIE"), QStringLiteral("CAIXA")},
                                            {QStringLiteral("FRETE_MARCA"), QStringLiteral("ZAVO")},
                                            {QStringLiteral("FRETE_NUMERO"), QStringLiteral("1-3")},
                                            {QStringLiteral("FRETE_PBRUTO"), moeda("12.5")},
                                            {QStringLiteral("FRETE_PLIQUIDO"), moeda("11")}},
                                           102);
    nota = gerar(comTransportadora);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TTransp& t = nota->NFe().Transp;
    EXPECT_EQ(t.modFrete, TnfModalidadeFrete::mfContaDestinatario);
    EXPECT_EQ(t.Transporta.CNPJCPF, QStringLiteral("45678901000175"));
    EXPECT_EQ(t.Transporta.xNome, QStringLiteral("TRANSPORTES RAPIDOS LTDA"));
    ASSERT_EQ(t.Vol.Count(), 1);
    EXPECT_EQ(t.Vol[0].qVol, 3);
    EXPECT_EQ(t.Vol[0].esp, QStringLiteral("CAIXA"));
    EXPECT_EQ(t.Vol[0].pesoB, dinheiro("12.5"));
    conferir(*nota, QStringLiteral("nfe-com-transportadora"));
}

// Each payment kind; store credit and boleto with their instalments and the sum; the adjustment
// with no payment and no bill; the return with its reference and the copied ICMS, and no bill.
TEST_F(GeradorNFe, PaymentKinds)
{
    montar(3);
    // The shop's payment kinds are loaded here, because each case looks up its kind by name.
    formas = formasDaLoja();
    const int p = produtoNormal();
    using F = TnfFormaPagamento;
    using I = TnfIndicadorPagamento;
    struct Caso
    {
        const char* tipo;
        int faturas;
        F tPag;
        I indPag;
        const char* finalidade;
    };
    // Every sale is 2 × 25 = 50. Store credit and boleto have two titles (20 + 30), and the cheque
    // has one title of 50. Cash, instant payment and debit are paid at sight, while a credit card
    // counts as deferred. Cash sales with purpose 2 or 3 carry no payment.
    const Caso casos[] = {
        {"FPCREDITOLOJA", 2, F::fpCreditoLoja, I::ipPrazo, "0"},
        {"FBOLETO", 2, F::fpBoletoBancario, I::ipPrazo, "0"},
        {"FPDINHEIRO", 0, F::fpDinheiro, I::ipVista, "0"},
        {"FPINSTANTANEO", 0, F::fpPagamentoInstantaneoEstatico, I::ipVista, "0"},
        {"FPCARTAODEBITO", 0, F::fpCartaoDebito, I::ipVista, "0"},
        {"FPCARTAOCREDITO", 0, F::fpCartaoCredito, I::ipPrazo, "0"},
        {"FPCHEQUE", 1, F::fpCheque, I::ipPrazo, "0"},
        {"FPDINHEIRO", 0, F::fpSemPagamento, I::ipNenhum, "2"},
        {"FPDINHEIRO", 0, F::fpSemPagamento, I::ipNenhum, "3"},
    };
    // Numbers 301 to 309, one per case, are also expected as the bill's nFat.
    int numero = 300;
    for (const Caso& c : casos) {
        const QString tipo = QString::fromLatin1(c.tipo);
        // Card data and a referenced key are written on every sale, but they are only asserted for
        // card payments and returns.
        const int v = vendaNFe({{p, "2", "25", "0", "18"}},
                               {{QStringLiteral("ID_FORMAPAGTO"), formas.value(tipo)},
                                {QStringLiteral("FINALIDADE"), QString::fromLatin1(c.finalidade)},
                                {QStringLiteral("CARTAO_CNPJ"), QStringLiteral("01.425.787/0001-04")},
                                {QStringLiteral("CARTAO_TPBANDEIRA"), QStringLiteral("06")},
                                {QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("AUT777")},
                                {QStringLiteral("CHAVE_NFE_REFERENCIADA"), QStringLiteral("35250711222333000181550010000000501000000059")}},
                               ++numero);
        if (c.faturas == 2) {
            fatura(v, 1, "20", 30);
            fatura(v, 2, "30", 60);
        } else if (c.faturas == 1) {
            fatura(v, 1, "50", 30);
        }
        NotaFiscal* nota = gerar(v);
        ASSERT_NE(nota, nullptr) << c.tipo << falha.toStdString();
        const TNFe& nfe = nota->NFe();
        ASSERT_EQ(nfe.pag.Count(), 1) << c.tipo;
        EXPECT_EQ(nfe.pag[0].tPag, c.tPag) << c.tipo;
        EXPECT_EQ(nfe.pag[0].indPag, c.indPag) << c.tipo;
        // vPag is 50, except for the kinds with no payment, where it is zero.
        EXPECT_EQ(nfe.pag[0].vPag, c.tPag == F::fpSemPagamento ? Currency() : Currency(50)) << c.tipo;
        // A document with no money (the return, the adjustment) carries no bill.
        if (c.tPag == F::fpSemPagamento) {
            EXPECT_TRUE(nfe.Cobr.Fat.nFat.isEmpty()) << c.tipo;
            EXPECT_EQ(nfe.Cobr.Fat.vOrig, Currency()) << c.tipo;
            EXPECT_EQ(nfe.Cobr.Fat.vLiq, Currency()) << c.tipo;
        } else {
            EXPECT_EQ(nfe.Cobr.Fat.nFat, QString::number(numero));
            EXPECT_EQ(nfe.Cobr.Fat.vLiq, Currency(50));
        }
        // Only store credit and boleto list the titles as duplicates: "001" first, then 30 as the
        // second value.
        if (c.tPag == F::fpCreditoLoja || c.tPag == F::fpBoletoBancario) {
            ASSERT_EQ(nfe.Cobr.Dup.Count(), 2);
            EXPECT_EQ(nfe.Cobr.Dup[0].nDup, QStringLiteral("001"));
            EXPECT_EQ(nfe.Cobr.Dup[1].vDup, Currency(30));
        } else {
            EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
        }
        if (c.tPag == F::fpCartaoDebito || c.tPag == F::fpCartaoCredito) {
            // Brand code "06" becomes Elo, and the acquirer's CNPJ loses its punctuation.
            EXPECT_EQ(nfe.pag[0].tBand, TnfBandeiraCartao::bcElo);
            EXPECT_EQ(nfe.pag[0].CNPJ, QStringLiteral("01425787000104"));
            EXPECT_EQ(nfe.pag[0].cAut, QStringLiteral("AUT777"));
        }
        if (QString::fromLatin1(c.finalidade) == QLatin1String("3")) {
            ASSERT_EQ(nfe.Ide.NFref.Count(), 1);
            EXPECT_EQ(nfe.Ide.NFref[0].refNFe, QStringLiteral("35250711222333000181550010000000501000000059"));
            // The return copies the ICMS: 18 % of 50 is 9.
            EXPECT_EQ(nfe.Det[0].Imposto.ICMS.vICMS, Currency(9));
        }
        conferirTotais(nfe);
        conferir(*nota, QStringLiteral("nfe-pagamento-%1").arg(numero));
    }
}

// Simples Nacional: the CSOSN 900 items' base and ICMS are the totals; other items carry none.
// A normal-regime product without a CSOSN builds; a non-contributor's CST 10 is written with
// its group.
TEST_F(GeradorNFe, RegimesAndSituations)
{
    // Shop in regime 1, where the emitter is Simples Nacional.
    montar(1);
    const int p900 = produto({{QStringLiteral("ID_CSOSN_ICMS"), 900}, {QStringLiteral("ID_CST_ICMS"), 0}});
    const int p102 = produto({{QStringLiteral("ID_CSOSN_ICMS"), 102}});
    // The items are 2 × 15.90 = 31.80 and 8.49 and 3.33. vBC is 35.13, the sum of the two CSOSN
    // 900 items (31.80 + 3.33), without the CSOSN 102 item's 8.49.
    const int v = vendaNFe({{p900, "2", "15.90", "0", "18", 49}, {p102, "1", "8.49", "0", "0", 49}, {p900, "1", "3.33", "0", "18", 49}});
    NotaFiscal* nota = gerar(v);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TNFe& nfe = nota->NFe();
    EXPECT_EQ(nfe.Emit.CRT, TnfCRT::crtSimplesNacional);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, TCSOSNIcms::csosn900);
    EXPECT_EQ(nfe.Total.ICMSTot.vBC, dinheiro("35.13"));
    // The ICMS total is the sum of the two CSOSN 900 items only, and the CSOSN 102 item carries no
    // base.
    EXPECT_EQ(nfe.Total.ICMSTot.vICMS, nfe.Det[0].Imposto.ICMS.vICMS + nfe.Det[2].Imposto.ICMS.vICMS);
    EXPECT_EQ(nfe.Det[1].Imposto.ICMS.vBC, Currency());
    conferirTotais(nfe);
    conferir(*nota, QStringLiteral("nfe-simples-900"));

    // The normal regime with a product that has no CSOSN at all.
    empresaColunas({{QStringLiteral("REGIME_TRIB"), 3}});
    // A product with only a CST, built after the switch to regime 3, is written as CST 00.
    const int semCSOSN = produto({{QStringLiteral("ID_CST_ICMS"), 0}});
    nota = gerar(vendaNFe({{semCSOSN}}, {}, 102));
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    EXPECT_EQ(nota->NFe().Det[0].Imposto.ICMS.CST, TCSTIcms::cst00);
    conferir(*nota, QStringLiteral("nfe-sem-csosn"));

    // CST 10 to a non-contributor: the product's CST with its group, valid.
    const int p10 = produto({{QStringLiteral("ID_CST_ICMS"), 10}});
    nota = gerar(vendaNFe({{p10}}, {}, 103));
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    EXPECT_EQ(nota->NFe().Det[0].Imposto.ICMS.CST, TCSTIcms::cst10);
    EXPECT_EQ(errosEsquema(*nota), QStringList());

    // An unknown regime warns and goes on.
    empresaColunas({{QStringLiteral("REGIME_TRIB"), 7}});
    tela.clear();
    nota = gerar(vendaNFe({{semCSOSN}}, {}, 104));
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_TRUE(tela.messages().first().text.endsWith(QStringLiteral("Código do regime tributário \"7\" desconhecido.")))
        << tela.messages().first().text.toStdString();
}

// Reform off ignores filled columns; on, the groups with the reductions and effective rates, the
// selective tax only in vNFTot, and each configuration warning stops the build silently.
TEST_F(GeradorNFe, ReformGroupsAndWarnings)
{
    // The reform is off at first, so filled reform columns must be ignored.
    montar(3, false);
    // Situation 600 has CST 200, with reductions of 60 for IBS and 40 for CBS.
    executar(QStringLiteral("INSERT INTO CAD_CST_IBS_CBS (ID, CST_CODIGO, NOME, PRED_IBS, PRED_CBS, ATIVO) "
                            "VALUES (600, '200', 'Reduzida', 60, 40, 'SIM')"));
    const int p = produtoNormal();
    // The order matters: the warning cases below replace entries by index. Index 3 is the IBS/CBS
    // CST, 4 its class, 5 the IS CST and 6 its class.
    const C reforma = {{QStringLiteral("ALIQ_IBS_UF"), moeda("0.1")}, {QStringLiteral("ALIQ_CBS"), moeda("0.9")},
                       {QStringLiteral("ALIQ_IS"), moeda("2")},      {QStringLiteral("CST_IBS_CBS"), QStringLiteral("000")},
                       {QStringLiteral("CCLASS_TRIB"), QStringLiteral("000001")}, {QStringLiteral("CST_IS"), QStringLiteral("000")},
                       {QStringLiteral("CCLASS_TRIB_IS"), QStringLiteral("000001")}};
    // With the reform off, the IBS/CBS CST is none and vNFTot stays 0.
    const int desligada = vendaNFe({{p, "2", "50", "0", "18", 1, reforma}});
    NotaFiscal* nota = gerar(desligada);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    EXPECT_EQ(nota->NFe().Det[0].Imposto.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
    EXPECT_EQ(nota->NFe().Total.vNFTot, 0.0);

    empresaColunas({{QStringLiteral("GERA_REFORMA_TRIBUTARIA"), QStringLiteral("SIM")}});
    C reduzida = reforma;
    // Situation 600 is added, and the CST at index 3 becomes 200 to match it.
    reduzida << QPair<QString, QVariant>(QStringLiteral("ID_CST_IBS_CBS"), 600);
    reduzida[3].second = QStringLiteral("200");
    // 2 × 50 gives a base of 100.
    const int ligada = vendaNFe({{p, "2", "50", "0", "18", 1, reduzida}}, {}, 102);
    nota = gerar(ligada);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TNFe& nfe = nota->NFe();
    const TIBSCBS& g = nfe.Det[0].Imposto.IBSCBS;
    EXPECT_EQ(g.CST, TCSTIBSCBS::cst200);
    // Each tax its own reduction, on the whole base: IBS 60, CBS 40, as the wizard computed.
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.gRed.pRedAliq, 60.0);
    // Effective rates are the rate times one minus the reduction: IBS 0.1 × 0.4 = 0.04 and CBS 0.9
    // × 0.6 = 0.54. On a base of 100, the amounts are 0.04 and 0.54.
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.gRed.pAliqEfet, 0.04);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gCBS.gRed.pRedAliq, 40.0);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gCBS.gRed.pAliqEfet, 0.54);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.vBC, 100.0);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gIBSUF.vIBSUF, 0.04);
    EXPECT_DOUBLE_EQ(g.gIBSCBS.gCBS.vCBS, 0.54);
    EXPECT_GT(nfe.Det[0].Imposto.ISel.vIS, 0.0);
    EXPECT_GT(nfe.Total.ISTot.vIS, 0.0);
    const Currency totalNF = valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM VENDAS WHERE CODIGO = :V"), {{"V", ligada}});
    // The stored TOTAL_NF includes the selective tax, so vNFTot equals it, and vNF is that total
    // less vIS.
    EXPECT_DOUBLE_EQ(nfe.Total.vNFTot, totalNF.toDouble());
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, totalNF - Currency::fromDouble(nfe.Total.ISTot.vIS));
    conferirTotais(nfe);
    conferir(*nota, QStringLiteral("nfe-reforma"));

    // Each warning: the item and product first, then the lines; nothing is generated.
    const QString cabeca = QStringLiteral("Item 1 - Produto: PRODUTO 1\r\n\r\n");
    const QString configure = QStringLiteral("Configure no cadastro do produto antes de emitir a NFe.");
    struct Aviso
    {
        int coluna;
        const char* valor;
        QString linhas;
    };
    // Each case blanks one of columns 3 to 6, or puts an invalid IBS/CBS CST "999" or IS CST "7"
    // in it.
    const Aviso avisos[] = {
        {3, "", QStringLiteral("CST IBS/CBS não configurado!\r\nConfigure o CST IBS/CBS no cadastro do produto antes de emitir a NFe.")},
        {4, "", QStringLiteral("Classificação Tributária (cClassTrib) não configurada!\r\n") + configure},
        {3, "999", QStringLiteral("CST IBS/CBS inválido: \"999\"\r\nCorrija no cadastro do produto antes de emitir a NFe.\r\n\r\nErro: ")},
        {5, "", QStringLiteral("CST IS (Imposto Seletivo) não configurado!\r\n") + configure},
        {6, "", QStringLiteral("Classificação Tributária IS não configurada!\r\n") + configure},
        {5, "7", QStringLiteral("CST IS inválido: \"7\"\r\nCorrija no cadastro do produto antes de emitir a NFe.\r\n\r\nErro: ")},
    };
    // Numbers 111 to 116, one per warning.
    int numero = 110;
    for (const Aviso& a : avisos) {
        C colunas = reforma;
        // Only one column changes per case. The other columns keep their valid values, so only
        // that warning can fire.
        colunas[a.coluna].second = QString::fromLatin1(a.valor);
        const int v = vendaNFe({{p, "1", "10", "0", "18", 1, colunas}}, {}, ++numero);
        tela.clear();
        // A warning aborts the build without a failure message. Exactly one message is shown, and
        // the item query is left closed.
        EXPECT_EQ(gerar(v), nullptr);
        EXPECT_TRUE(abortada) << falha.toStdString();
        ASSERT_EQ(tela.messages().size(), 1) << a.linhas.toStdString();
        EXPECT_TRUE(tela.messages().first().text.contains(cabeca + a.linhas)) << tela.messages().first().text.toStdString();
        EXPECT_FALSE(modulo().QryItensVenda().isOpen());
    }
}

// INDESCALA and the maker's CNPJ; the effective rate.
TEST_F(GeradorNFe, ScaleIndicatorAndEffectiveRate)
{
    montar(3);
    const int fornecedor = inserir(QStringLiteral("CAD_FORNECEDOR"),
                                   {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("NOME"), QStringLiteral("FABRICA")},
                                    {QStringLiteral("CPF_CNPJ"), QStringLiteral("45.678.901/0001-75")}},
                                   QStringLiteral("CODIGO"))
                               .toInt();
    struct Caso
    {
        const char* indescala;
        bool fabricante;
        TnfIndEscala esperado;
        const char* cnpj;
    };
    // "SIM" and "s" are relevant. "NAO" with a manufacturer is not relevant and carries the
    // supplier's CNPJ as digits. "N", a blank and "1" give no indicator, even with a manufacturer.
    const Caso casos[] = {
        {"SIM", false, TnfIndEscala::ieRelevante, ""},        {"s", false, TnfIndEscala::ieRelevante, ""},
        {"NAO", true, TnfIndEscala::ieNaoRelevante, "45678901000175"}, {"N", false, TnfIndEscala::ieNenhum, ""},
        {"", false, TnfIndEscala::ieNenhum, ""},               {"1", true, TnfIndEscala::ieNenhum, ""},
    };
    int numero = 400;
    for (const Caso& c : casos) {
        C colunas = {{QStringLiteral("INDESCALA"), QString::fromLatin1(c.indescala)}};
        if (c.fabricante)
            colunas << QPair<QString, QVariant>(QStringLiteral("FORNECEDOR"), fornecedor);
        const int p = produtoNormal(colunas);
        NotaFiscal* nota = gerar(vendaNFe({{p}}, {}, ++numero));
        ASSERT_NE(nota, nullptr) << falha.toStdString();
        EXPECT_EQ(nota->NFe().Det[0].Prod.indEscala, c.esperado) << c.indescala;
        // The manufacturer's CNPJ is written only when the scale is not relevant.
        EXPECT_EQ(nota->NFe().Det[0].Prod.CNPJFab, c.esperado == TnfIndEscala::ieNaoRelevante ? QString::fromLatin1(c.cnpj) : QString())
            << c.indescala;
        if (c.fabricante && c.esperado == TnfIndEscala::ieNaoRelevante)
            conferir(*nota, QStringLiteral("nfe-escala-nao-relevante"));
    }

    struct Taxa
    {
        const char* aliquota;
        const char* reducao;
        const char* efetiva;
    };
    // The effective rate is the rate times one minus the reduction over 100. For example, 17.7
    // with 60 % off gives 7.08, and 0.9 with 40 % off gives 0.54.
    for (const Taxa& t : {Taxa{"0.9", "0", "0.9"}, Taxa{"0.9", "40", "0.54"}, Taxa{"0.1", "60", "0.04"}, Taxa{"17.7", "60", "7.08"}})
        EXPECT_EQ(GeracaoDFe::AliquotaEfetiva(dinheiro(t.aliquota), dinheiro(t.reducao)), dinheiro(t.efetiva)) << t.reducao;
    // The leading zero is optional ("1" is Visa like "01"). "06" is Elo and "99" is the
    // other-brand code. A blank or an unlisted code such as "77" is not informed.
    for (const auto& [codigo, bandeira] : {std::pair{"01", TnfBandeiraCartao::bcVisa}, std::pair{"1", TnfBandeiraCartao::bcVisa},
                                           std::pair{"06", TnfBandeiraCartao::bcElo}, std::pair{"99", TnfBandeiraCartao::bcOutros},
                                           std::pair{"", bcNaoInformado}, std::pair{"77", bcNaoInformado}})
        EXPECT_EQ(GeracaoDFe::BandeiraPorCodigo(QString::fromLatin1(codigo)), bandeira) << codigo;
}

// The figure of the closing note: a 50-item sale built from the database and written, beside one
// signature of that document, in the same run. Printed, never asserted.
TEST_F(GeradorNFe, FiftyItemSaleFigure)
{
    montar(3);
    const int p = produtoNormal();
    QList<ItemVenda> itens;
    // Fifty identical lines of 2 × 10.99 with a 5 % discount.
    for (int i = 0; i < 50; ++i)
        itens << ItemVenda{p, "2", "10.99", "5"};
    const int v = vendaNFe(itens);
    // A real timer, separate from the fixture's test clock, which is only set.
    QElapsedTimer relogioReal;
    relogioReal.start();
    NotaFiscal* nota = gerar(v);
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    (void)nota->GerarXML();
    const qint64 construcao = relogioReal.nsecsElapsed();
    // The restart resets the timer, so the signature is timed alone.
    relogioReal.restart();
    nota->Assinar();
    const qint64 assinatura = relogioReal.nsecsElapsed();
    // Nanoseconds are divided by 1000 to print microseconds, and the ratio is build time over
    // signing time.
    std::cout << "[figura] NF-e de 50 itens: construção e XML " << construcao / 1000 << " us; uma assinatura "
              << assinatura / 1000 << " us; razão " << static_cast<double>(construcao) / static_cast<double>(assinatura)
              << std::endl;
    conferir(*nota, QStringLiteral("nfe-50-itens"));
}

// The retained ST an NF-e repeats is the sold product's own, per unit of the product, as the
// NFC-e's (TGeradorNFCeTest): by the box and by the unit, under one supplier's code shared by two
// products and two companies, a purchase not posted and one cancelled by its supplier.
class CompraComoChegouNFe : public GeradorNFe, public testing::WithParamInterface<CasoRetido>
{
};

TEST_P(CompraComoChegouNFe, RetidoDoProprioProdutoPorUnidade)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const CasoRetido& c = GetParam();
    montar(c.regime);
    // All five products get the same taxes, GTIN and manufacturer's code, so only the purchases
    // recorded for each one can tell them apart.
    const C tributos = {{QStringLiteral("ID_CST_ICMS"), c.cst}, {QStringLiteral("ID_CSOSN_ICMS"), c.csosn},
                        {QStringLiteral("CODIGO_BARRA"), QStringLiteral("7891000315507")},
                        {QStringLiteral("CODIGO_FABRICANTE"), QStringLiteral("FAB-60")}};
    const int caixa = produto(tributos);
    const int unidade = produto(tributos);
    const int nunca = produto(tributos);
    const int substituto = produto(tributos);
    const int semSt = produto(tributos);
    // The product `nunca` is not passed to the purchases, so it is never bought.
    comprasComRetido(caixa, unidade, substituto, semSt);
    // The case's index chooses the sold product: 0 box, 1 unit, 2 never bought, 3 substitute, 4
    // bought without ST.
    const int vendido = QList<int>{caixa, unidade, nunca, substituto, semSt}.at(c.qual);
    // The quantity comes from the case, at a unit price of 10.
    NotaFiscal* nota = gerar(vendaNFe({{vendido, c.quantidade, "10", "0", "18", 49}}));
    ASSERT_NE(nota, nullptr) << falha.toStdString();
    const TICMS& icms = nota->NFe().Det[0].Imposto.ICMS;
    EXPECT_EQ(icms.vBCSTRet, dinheiro(c.vBCSTRet));
    EXPECT_EQ(icms.vICMSSTRet, dinheiro(c.vICMSSTRet));
    EXPECT_EQ(icms.vICMSSubstituto, dinheiro(c.vICMSSubstituto));
    EXPECT_EQ(errosEsquema(*nota), QStringList());
    // The item the send names when no purchase of the product gave the figures.
    EXPECT_EQ(modulo().ItensSemRetido(),
              c.qual == 2 || c.qual == 4 ? QStringList{GeracaoDFe::ItemSemRetido(1, nota->NFe().Det[0].Prod.xProd)} : QStringList());
}

// The cases of products never bought and bought without ST expect zero figures. The substitute
// cases expect a zero vICMSSubstituto with non-zero base and retained ICMS.
INSTANTIATE_TEST_SUITE_P(
    Casos, CompraComoChegouNFe,
    testing::Values(CasoRetido{"CaixaCst60", 3, 60, 0, 0, "5", "50", "9", "2.5"},
                    CasoRetido{"UnidadeCst60", 3, 60, 0, 1, "2", "24", "4.32", "2.4"},
                    CasoRetido{"CaixaCsosn500", 1, 0, 500, 0, "7", "70", "12.6", "3.5"},
                    CasoRetido{"CaixaCsosn500Mei", 4, 0, 500, 0, "7", "70", "12.6", "3.5"},
                    CasoRetido{"CaixaCsosn500Sublimite", 2, 60, 500, 0, "7", "70", "12.6", "3.5"},
                    CasoRetido{"NuncaCompradoCst60", 3, 60, 0, 2, "1", "0", "0", "0"},
                    CasoRetido{"SubstitutoCst60", 3, 60, 0, 3, "2", "40", "7.2", "0"},
                    CasoRetido{"SubstitutoCsosn500", 1, 0, 500, 3, "3", "60", "10.8", "0"},
                    CasoRetido{"SemStNaCompraCst60", 3, 60, 0, 4, "1", "0", "0", "0"},
                    CasoRetido{"SemStNaCompraCsosn500", 1, 0, 500, 4, "1", "0", "0", "0"}),
    [](const testing::TestParamInfo<CasoRetido>& i) { return std::string(i.param.nome); });

} // namespace

// Every document says what its sale is: sales written and sent through the NF-e wizard's logic
// against the strict simulated authority, one row per finality, payment form (with and without a
// surcharge), selective tax, ICMS situation the product register accepts, customer state and ICMS
// contributor kind. Each document is accepted, valid against the schema the authority holds it
// to, its payments adding up to vNF, its reference, ICMS group and CFOP as its sale says, and its
// money posted as it says; or it is refused before a number is taken with a message naming what
// to correct. Then an order's discount rate carried as ordered and instalments counted again from
// the day of the send.

#include <optional>

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "core/TfrmUniversal.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/print/ReportOutput.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/MensagemEmail.h"
#include "tests/support/TestPki.h"
#include "nfe/model/rules/TextosRegrasNFe.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/TDateTime.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/LeitorXmlAutoridade.h"

namespace {

using C = VendasFiscaisTeste::Colunas;
using A = TAutoridadeSimulada;

// An authorised NF-e of another shop the complementary, adjustment and return documents refer to.
const QString ChaveReferenciada = QStringLiteral("35250112345678000195550010000000011000000017");

enum class TEsperado {
    Autorizada,     // accepted by the authority, its sale closed with its money
    RecusadaAntes,  // refused by "F3 | Transmitir" before a number is taken
    RecusadaNoItem, // the product refused as it is added to the draft
};

struct TLinha
{
    const char* nome;
    const char* finalidade = "0";
    const char* operacao = "SAIDA";
    const char* forma = "FPDINHEIRO"; // or "CREDIARIO": store credit on 0/30/60 days
    int acrescimo = 0;                // the credit form's surcharge, per cent
    bool seletivo = false;            // the tax reform on, the product with the selective tax
    int regime = 3;
    int cst = 0;
    int csosn = 102;
    const char* credito = ""; // the company's Simples Nacional credit rate (ALIQ_CREDITO_SN), empty when ""
    const char* mva = "";     // the product's "MVA (%)" (ALIQ_ICMS1), empty when ""
    int reducao = 0; // REDBC_ICMS
    const char* uf = "SP";
    const char* contribuinte = ""; // CONTRIBUINTE_ICMS
    const char* ie = "";
    bool clienteDepois = false;       // the customer moves to another state after the items
    std::optional<bool> trocarCFOP = std::nullopt; // the answer to the wizard's offer of the CFOPs that fit
    TEsperado esperado = TEsperado::Autorizada;
    const char* trecho = "";          // what the refusal names
    const char* cfop = "5102";        // the items' CFOP in the document
};

class DocumentoDizAVenda : public AssistenteNFeTeste
{
protected:
    void SetUp() override
    {
        AssistenteNFeTeste::SetUp();
        crediario = inserir(QStringLiteral("CAD_FORMAPAGTO"),
                            {{QStringLiteral("NOME"), QStringLiteral("CREDIARIO 3X")},
                             {QStringLiteral("ATIVO"), QStringLiteral("SIM")},
                             {QStringLiteral("TIPO_PAGAMENTO"), QStringLiteral("FPCREDITOLOJA")}},
                            QStringLiteral("CODIGO"))
                        .toInt();
        for (const int dias : {0, 30, 60})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                     {{"F", crediario}, {"D", dias}});
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_CFOP (CODIGO, DESCRICAO) VALUES (:C, :D) MATCHING (CODIGO)"),
                 {{"C", 2202}, {"D", QStringLiteral("DEVOLUCAO DE VENDA DE OUTRO ESTADO")}});
    }

    void cliente(const char* uf, const char* contribuinte, const char* ie)
    {
        const bool sp = QString::fromLatin1(uf) == u"SP";
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET END_UF = :U, END_IDCIDADE = :M, END_CIDADE = :N, "
                                "CONTRIBUINTE_ICMS = NULLIF(:C, ''), INSC_ESTADUAL = NULLIF(:I, '') WHERE CODIGO = :K"),
                 {{"U", QString::fromLatin1(uf)},
                  {"M", sp ? 3550308 : 3304557},
                  {"N", sp ? QStringLiteral("SAO PAULO") : QStringLiteral("RIO DE JANEIRO")},
                  {"C", QString::fromLatin1(contribuinte)},
                  {"I", QString::fromLatin1(ie)},
                  {"K", AssistenteNFeTeste::cliente()}});
    }

    // The beer carries the selective tax (with IBS and CBS), the company declares the reform.
    void seletivo()
    {
        const int integral = valorInteiro(
            QStringLiteral("SELECT ID FROM CAD_CST_IBS_CBS WHERE CST_CODIGO = '000' AND CCLASSTRIB = '000001'"));
        ASSERT_GT(integral, 0);
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET CUSTOM_ID_CST_IBS_CBS = :S, CUSTOM_ALIQ_IBS_UF = 0.1, "
                                "CUSTOM_ALIQ_CBS = 0.9, CUSTOM_ALIQ_IS = 2 WHERE CODIGO = :P"),
                 {{"S", integral}, {"P", cerveja}});
        empresaColunas({{QStringLiteral("GERA_REFORMA_TRIBUTARIA"), QStringLiteral("SIM")}});
    }

    // The draft as the wizard writes it; 0 when the product was refused.
    int rascunhoDe(const TLinha& c, TFrmCadNFeLogica& l)
    {
        const bool credito = QString::fromLatin1(c.forma) == u"CREDIARIO";
        l.NovaNFe();
        l.QryVenda().setValue(QStringLiteral("ID_CLIENTE"), AssistenteNFeTeste::cliente());
        l.ClienteAlterado();
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), credito ? crediario : formas.value(QString::fromLatin1(c.forma)));
        l.QryVenda().setValue(QStringLiteral("FINALIDADE"), QString::fromLatin1(c.finalidade));
        l.QryVenda().setValue(QStringLiteral("OPERACAO"), QString::fromLatin1(c.operacao));
        if (QString::fromLatin1(c.finalidade) != u"0")
            l.QryVenda().setValue(QStringLiteral("CHAVE_NFE_REFERENCIADA"), ChaveReferenciada);
        EXPECT_TRUE(l.ProximoCabecalho()) << mostradas().join(u'\n').toStdString();
        if (!l.AdicionarProduto(QStringLiteral("CERV1"), cerveja, QStringLiteral("CERVEJA")))
            return 0;
        EXPECT_TRUE(l.AlterarItem(0, QStringLiteral("QUANTIDADE"), 3)) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
        return l.Venda();
    }

    static Currency dinheiro(const QString& texto) { return Currency::fromXml(texto).value_or(Currency(-1)); }
    Currency caixaDaVenda(int v)
    {
        return valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"),
                             {{"V", v}});
    }
    Currency receberDaVenda(int v)
    {
        return valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTARECEBER WHERE IDVENDA = :V"),
                             {{"V", v}});
    }
    std::optional<A::TDocumento> documentoDaVenda(int v)
    {
        const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
        for (const A::TDocumento& d : autoridade->documentos())
            if (d.modelo == 55 && d.chave == chave)
                return d;
        return std::nullopt;
    }

    int crediario = 0;
};

class DocumentoDizAVendaTabela : public DocumentoDizAVenda, public ::testing::WithParamInterface<TLinha>
{
};

TEST_P(DocumentoDizAVendaTabela, AceitaOuRecusadaAntesDoNumero)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const TLinha& c = GetParam();
    executar(QStringLiteral("UPDATE CAD_FORMAPAGTO SET ACRESCIMO = :A WHERE CODIGO = :F"), {{"A", c.acrescimo}, {"F", crediario}});
    if (c.regime != 3 || *c.credito)
        empresaColunas({{QStringLiteral("REGIME_TRIB"), c.regime},
                        {QStringLiteral("ALIQ_CREDITO_SN"), *c.credito ? moeda(c.credito) : QVariant()}});
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = :C, ID_CSOSN_ICMS = :S, REDBC_ICMS = :R, ALIQ_ICMS = 18, "
                            "ALIQ_ICMS1 = :M, ID_CEST = '0300700' WHERE CODIGO = :P"),
             {{"C", c.cst}, {"S", c.csosn}, {"R", c.reducao}, {"M", *c.mva ? moeda(c.mva) : QVariant()}, {"P", cerveja}});
    if (c.seletivo) {
        seletivo();
        if (HasFatalFailure())
            return;
    }
    cliente(c.clienteDepois ? "SP" : c.uf, c.contribuinte, c.ie);

    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    const int v = rascunhoDe(c, l);
    if (c.esperado == TEsperado::RecusadaNoItem) {
        EXPECT_EQ(v, 0);
        EXPECT_TRUE(mostrou(QString::fromUtf8(c.trecho))) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("CERVEJA"))) << "the refusal names the product";
        return;
    }
    ASSERT_GT(v, 0) << mostradas().join(u'\n').toStdString();
    const bool semPagamento = QString::fromLatin1(c.finalidade) == u"2" || QString::fromLatin1(c.finalidade) == u"3";
    if (QString::fromLatin1(c.forma) == u"CREDIARIO") {
        // "Gerar" of the payment tab: a document without payment takes no instalment.
        tela.clear();
        EXPECT_EQ(l.GerarContasReceber(), !semPagamento) << mostradas().join(u'\n').toStdString();
        if (semPagamento) {
            EXPECT_TRUE(mostrou(QStringLiteral("sem pagamento"))) << mostradas().join(u'\n').toStdString();
        }
    }
    if (c.clienteDepois)
        cliente(c.uf, c.contribuinte, c.ie);

    const int antes = sequencia();
    tela.clear();
    if (c.trocarCFOP)
        tela.answer(*c.trocarCFOP);
    if (c.esperado == TEsperado::Autorizada)
        tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
    const TFimTransmissao fim = l.Transmitir();
    const QString mensagens = mostradas().join(u'\n');

    if (c.esperado == TEsperado::RecusadaAntes) {
        EXPECT_NE(fim, TFimTransmissao::Concluida);
        EXPECT_TRUE(mensagens.contains(QString::fromUtf8(c.trecho))) << mensagens.toStdString();
        EXPECT_TRUE(mensagens.contains(QStringLiteral("Nada foi numerado"))) << mensagens.toStdString();
        // No number was taken: the draft has none, the company's sequence did not move, the
        // authority received nothing.
        EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QStringLiteral("0"));
        EXPECT_EQ(sequencia(), antes);
        EXPECT_EQ(envios(), 0);
        EXPECT_EQ(caixaDaVenda(v), Currency());
        return;
    }

    ASSERT_EQ(fim, TFimTransmissao::Concluida) << mensagens.toStdString();
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value()) << mensagens.toStdString();
    EXPECT_EQ(d->cStat, 100);
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    const Currency vNF = dinheiro(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vNF"));

    // The payments: none on a return or an adjustment, else adding up to vNF.
    Currency pago;
    for (const QString& p : xml.todos("/n:NFe/n:infNFe/n:pag/n:detPag/n:vPag"))
        pago += dinheiro(p);
    if (semPagamento) {
        EXPECT_EQ(xml.todos("/n:NFe/n:infNFe/n:pag/n:detPag/n:tPag"), QStringList{QStringLiteral("90")});
        EXPECT_EQ(pago, Currency());
    } else {
        EXPECT_EQ(pago - dinheiro(xml.texto("/n:NFe/n:infNFe/n:pag/n:vTroco").isEmpty()
                                      ? QStringLiteral("0")
                                      : xml.texto("/n:NFe/n:infNFe/n:pag/n:vTroco")),
                  vNF);
    }
    // The instalments the document lists split vNF, and are what the customer owes.
    Currency duplicatas;
    for (const QString& p : xml.todos("/n:NFe/n:infNFe/n:cobr/n:dup/n:vDup"))
        duplicatas += dinheiro(p);
    const bool aPrazo = QString::fromLatin1(c.forma) == u"CREDIARIO" && !semPagamento;
    EXPECT_EQ(duplicatas, aPrazo ? vNF : Currency());
    EXPECT_EQ(receberDaVenda(v), aPrazo ? vNF : Currency());
    // The register (cash, cheque) or the PIX account took what the document says was paid.
    const QString forma = QString::fromLatin1(c.forma);
    const bool noCaixa = (forma == u"FPDINHEIRO" || forma == u"FPCHEQUE") && !semPagamento;
    EXPECT_EQ(caixaDaVenda(v), noCaixa ? vNF : Currency());
    EXPECT_EQ(bancoDaVenda(v).size(), forma == u"FPINSTANTANEO" && !semPagamento ? 1 : 0);
    if (forma == u"FPINSTANTANEO" && !semPagamento && !bancoDaVenda(v).isEmpty()) {
        EXPECT_EQ(bancoDaVenda(v).first().section(u'|', 1, 1), vNF.toXml(2));
    }

    // The finality's reference, the item's ICMS group and its CFOP.
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:ide/n:NFref/n:refNFe"),
              QString::fromLatin1(c.finalidade) == u"0" ? QString() : ChaveReferenciada);
    const QString grupo = c.regime == 1 ? QStringLiteral("ICMSSN") + (c.csosn == 103 || c.csosn == 300 || c.csosn == 400
                                                                          ? QStringLiteral("102")
                                                                          : c.csosn == 203 ? QStringLiteral("202")
                                                                                           : QString::number(c.csosn))
                                        : QStringLiteral("ICMS") + (c.cst == 41 || c.cst == 50
                                                                        ? QStringLiteral("40")
                                                                        : QStringLiteral("%1").arg(c.cst, 2, 10, QLatin1Char('0')));
    const QString icms = QStringLiteral("/n:NFe/n:infNFe/n:det/n:imposto/n:ICMS/n:") + grupo;
    EXPECT_TRUE(xml.existe(icms.toUtf8().constData())) << d->xml.toStdString();
    if (c.reducao > 0) {
        EXPECT_EQ(dinheiro(xml.texto((icms + QStringLiteral("/n:pRedBC")).toUtf8().constData())), Currency(c.reducao));
    }
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:det/n:prod/n:CFOP"), QString::fromLatin1(c.cfop));
    if (QString::fromLatin1(c.contribuinte) == u"1") {
        EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:dest/n:IE"), QString::fromLatin1(c.ie));
    }
}

using E = TEsperado;

const TLinha Linhas[] = {
    // Each finality.
    {.nome = "NormalEmDinheiro"},
    {.nome = "ComplementarComAChave", .finalidade = "1"},
    {.nome = "AjusteSemDinheiro", .finalidade = "2"},
    {.nome = "DevolucaoComOCFOPDeDevolucao", .finalidade = "3", .operacao = "ENTRADA", .trocarCFOP = true,
     .cfop = "1202"},
    {.nome = "DevolucaoNoCrediarioSemParcelas", .finalidade = "3", .operacao = "ENTRADA", .forma = "CREDIARIO",
     .trocarCFOP = true, .cfop = "1202"},
    {.nome = "DevolucaoComCFOPDeVenda", .finalidade = "3", .operacao = "ENTRADA", .trocarCFOP = false,
     .esperado = E::RecusadaAntes, .trecho = "item 1 (CERVEJA): o CFOP 5102 não é de uma entrada dentro do estado"},
    // Each form, with and without a surcharge; the selective tax on and off.
    {.nome = "Pix", .forma = "FPINSTANTANEO"},
    {.nome = "Cheque", .forma = "FPCHEQUE"},
    {.nome = "AjustePagoEmPix", .finalidade = "2", .forma = "FPINSTANTANEO"},
    {.nome = "Crediario", .forma = "CREDIARIO"},
    {.nome = "CrediarioComAcrescimo", .forma = "CREDIARIO", .acrescimo = 10},
    {.nome = "SeletivoEmDinheiro", .seletivo = true},
    {.nome = "SeletivoNoCrediarioComAcrescimo", .forma = "CREDIARIO", .acrescimo = 10, .seletivo = true},
    // Each ICMS situation the product register accepts, for a final consumer.
    {.nome = "CST00", .cst = 0},
    {.nome = "CST10", .cst = 10},
    {.nome = "CST20", .cst = 20, .reducao = 40},
    {.nome = "CST30", .cst = 30},
    {.nome = "CST40", .cst = 40},
    {.nome = "CST41", .cst = 41},
    {.nome = "CST50", .cst = 50},
    {.nome = "CST51", .cst = 51},
    {.nome = "CST60", .cst = 60},
    {.nome = "CST70", .cst = 70, .reducao = 20},
    {.nome = "CST90", .cst = 90},
    {.nome = "CST02", .cst = 2, .esperado = E::RecusadaNoItem, .trecho = "CST ICMS 02"},
    {.nome = "CST15", .cst = 15, .esperado = E::RecusadaNoItem, .trecho = "CST ICMS 15"},
    {.nome = "CST53", .cst = 53, .esperado = E::RecusadaNoItem, .trecho = "CST ICMS 53"},
    {.nome = "CST61", .cst = 61, .esperado = E::RecusadaNoItem, .trecho = "CST ICMS 61"},
    // The credit with the company's rate, the substitution with the product's margin (their
    // amounts: RecusadoAntesDoNumero); a return, an adjustment and a complement carry them too.
    {.nome = "CSOSN101", .regime = 1, .csosn = 101, .credito = "2.56"},
    {.nome = "CSOSN102", .regime = 1, .csosn = 102},
    {.nome = "CSOSN103", .regime = 1, .csosn = 103},
    {.nome = "CSOSN201", .regime = 1, .csosn = 201, .credito = "2.56", .mva = "40"},
    {.nome = "CSOSN202", .regime = 1, .csosn = 202, .mva = "40"},
    {.nome = "CSOSN203", .regime = 1, .csosn = 203, .mva = "40"},
    {.nome = "CSOSN201Devolucao", .finalidade = "3", .operacao = "ENTRADA", .regime = 1, .csosn = 201,
     .credito = "2.56", .mva = "40", .trocarCFOP = true, .cfop = "1202"},
    {.nome = "CSOSN202Ajuste", .finalidade = "2", .regime = 1, .csosn = 202, .mva = "40"},
    {.nome = "CSOSN101Complementar", .finalidade = "1", .regime = 1, .csosn = 101, .credito = "2.56"},
    {.nome = "CSOSN202SemMVA", .regime = 1, .csosn = 202, .esperado = E::RecusadaNoItem, .trecho = "MVA (%)"},
    {.nome = "CSOSN300", .regime = 1, .csosn = 300},
    {.nome = "CSOSN400", .regime = 1, .csosn = 400},
    {.nome = "CSOSN500", .regime = 1, .csosn = 500},
    {.nome = "CSOSN900", .regime = 1, .csosn = 900},
    {.nome = "SimplesSemCSOSN", .regime = 1, .csosn = 0, .esperado = E::RecusadaNoItem, .trecho = "CSOSN"},
    // The customer's state and ICMS contribution (a final consumer in another state under the
    // Simples Nacional, which owes no destination state's share).
    {.nome = "ClienteDeOutroEstado", .regime = 1, .uf = "RJ", .cfop = "6102"},
    {.nome = "ClienteDeOutroEstadoDepoisDosItens", .regime = 1, .uf = "RJ", .clienteDepois = true, .trocarCFOP = true,
     .cfop = "6102"},
    {.nome = "ClienteDeOutroEstadoCFOPMantido", .uf = "RJ", .clienteDepois = true, .trocarCFOP = false,
     .esperado = E::RecusadaAntes, .trecho = "item 1 (CERVEJA): o CFOP 5102 não é de uma saída para outro estado"},
    {.nome = "DevolucaoDeOutroEstado", .finalidade = "3", .operacao = "ENTRADA", .uf = "RJ", .trocarCFOP = true,
     .cfop = "2202"},
    {.nome = "ContribuinteComIE", .contribuinte = "1", .ie = "110042490114"},
    {.nome = "ContribuinteSemIE", .contribuinte = "1", .esperado = E::RecusadaAntes, .trecho = "sem inscrição estadual"},
    {.nome = "IsentoSemIE", .contribuinte = "2"},
    {.nome = "NaoContribuinte", .contribuinte = "9"},
};

std::string NomeDaLinha(const ::testing::TestParamInfo<TLinha>& ALinha)
{
    return ALinha.param.nome;
}

INSTANTIATE_TEST_SUITE_P(DocumentoDizAVenda, DocumentoDizAVendaTabela, ::testing::ValuesIn(Linhas), NomeDaLinha);

// An order's discount rate goes into the NF-e as ordered: 2,125% of 10.000,00 is 212,50, never a
// rate rounded to 2,13% or 2,12%.
TEST_F(DocumentoDizAVenda, DescontoDoPedidoComoPedido)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const int p = pedido(1);
    executar(QStringLiteral("UPDATE PEDIDOS_ITENS SET VLR_UNIT = 10000, DESCONTO = 2.125 WHERE CODIGO = :P"),
             {{"P", p}});
    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    l.NovaNFe();
    ASSERT_TRUE(l.ImportarPedido(p)) << mostradas().join(u'\n').toStdString();
    ASSERT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
    const int v = l.Venda();
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VLR_DESCONTO FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}),
              Currency::fromXml(u"212.50").value());
    tela.clear();
    tela.answer(true);
    ASSERT_EQ(l.Transmitir(), TFimTransmissao::Concluida) << mostradas().join(u'\n').toStdString();
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value());
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:det/n:prod/n:vDesc"), QStringLiteral("212.50"));
    EXPECT_EQ(xml.texto("/n:NFe/n:infNFe/n:total/n:ICMSTot/n:vNF"), QStringLiteral("9787.50"));
}

// Instalments generated on one day and sent on a later one fall from the day of the send: the
// first ("0 days") on the emission day, never before it.
TEST_F(DocumentoDizAVenda, VencimentosDoDiaDoEnvio)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    TFrmCadNFeLogica l(dm.DBConexao);
    l.VerificarInternet = [] { return true; };
    TLinha c{.nome = "crediario", .forma = "CREDIARIO"};
    const int v = rascunhoDe(c, l);
    ASSERT_GT(v, 0);
    ASSERT_TRUE(l.GerarContasReceber()) << mostradas().join(u'\n').toStdString();
    const QDate gerada = relogio.now().date();
    relogio.set(relogio.now().addDays(3));
    tela.clear();
    tela.answer(true);
    ASSERT_EQ(l.Transmitir(), TFimTransmissao::Concluida) << mostradas().join(u'\n').toStdString();
    const QDate envio = gerada.addDays(3);
    QStringList vencimentos;
    Query q(dm.DBConexao, QStringLiteral("SELECT VENCIMENTO FROM FIN_CTARECEBER WHERE IDVENDA = :V ORDER BY PARCELA"));
    q.param(QStringLiteral("V")).setInteger(v);
    for (q.open(); !q.eof(); q.next())
        vencimentos << q.field(0).asDateTime().date().toString(Qt::ISODate);
    EXPECT_EQ(vencimentos, (QStringList{envio.toString(Qt::ISODate), envio.addDays(30).toString(Qt::ISODate),
                                        envio.addDays(60).toString(Qt::ISODate)}));
    const std::optional<A::TDocumento> d = documentoDaVenda(v);
    ASSERT_TRUE(d.has_value());
    const LeitorXmlAutoridade xml(d->xml.toUtf8());
    EXPECT_EQ(xml.todos("/n:NFe/n:infNFe/n:cobr/n:dup/n:dVenc"),
              (QStringList{envio.toString(Qt::ISODate), envio.addDays(30).toString(Qt::ISODate),
                           envio.addDays(60).toString(Qt::ISODate)}));
}

// The text of a PDF as pdftotext reads it, the file kept under test-output/danfe/<nome>.
QString TextoPdf(const QByteArray& pdf, const QString& nome)
{
    const QString arquivo = leitura_pdf::PastaSaida(nome) + QStringLiteral("/documento.pdf");
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    return leitura_pdf::Texto(arquivo);
}

// A cancelled NF-e mailed by the list's "Email | F9" goes as F7 prints it: the cancelled layout
// (the same text, "CANCELADA" in it) and its cancellation event beside the document.
TEST_F(DocumentoDizAVenda, CanceladaEnviadaComoImpressa)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    configurarEmail(servidor);
    empresaColunas({{QStringLiteral("EMAIL_NFE_ENVIA"), QStringLiteral("NAO")}});
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    {
        const TDocumentoNFe d = TEventosNotaFiscal::LerDocumento(dm.DBConexao, v);
        TEventosNotaFiscal eventos(modulo().FisNFe1(), dm.DBConexao);
        const TRegistroCancelamento r = eventos.EnviarCancelamento(d, QString::fromLatin1(TestPki::CNPJ),
                                                                   QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
        ASSERT_EQ(r.cStat, 135);
        ASSERT_TRUE(TEventosNotaFiscal::AplicarCancelamento(v, r, {1, 41, QStringLiteral("ANA")}));
    }

    // The list's F7 and F9 need the right to print: an administrator's.
    inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    QPointer<TFrmNotaFiscal> lista = CriarFormulario<TFrmNotaFiscal>();
    lista->show();
    lista->maskInicio->setText(QStringLiteral("01/01/2000"));
    lista->maskFim->setText(QStringLiteral("31/12/2099"));
    bool achou = false;
    for (int aba = 0; aba < lista->TabSet1->count() && !achou; ++aba) {
        lista->TabSet1->setCurrentIndex(aba);
        lista->btnFiltrarClick();
        for (int linha = 0; linha < lista->Linhas() && !achou; ++linha) {
            lista->DBGrid2->setCurrentIndex(lista->DBGrid2->model()->index(linha, 0));
            achou = lista->CodigoSelecionado() == v;
        }
    }
    ASSERT_TRUE(achou);
    EXPECT_EQ(lista->TabSet1->tabText(lista->TabSet1->currentIndex()), QStringLiteral("Cancelada"));

    const int impressas = static_cast<int>(previa.shown().size());
    tela.clear();
    QTest::keyClick(lista->edtLoc, Qt::Key_F7);
    ASSERT_EQ(static_cast<int>(previa.shown().size()), impressas + 1) << mostradas().join(u'\n').toStdString();
    const QString impresso = TextoPdf(ReportPdfBytes(previa.shown().last().document), QStringLiteral("cancelada-f7"));
    EXPECT_TRUE(impresso.contains(QStringLiteral("CANCELADA"))) << impresso.toStdString();

    const int enviadas = static_cast<int>(servidor.messages().size());
    QTest::keyClick(lista->edtLoc, Qt::Key_F9);
    ASSERT_EQ(static_cast<int>(servidor.messages().size()), enviadas + 1) << mostradas().join(u'\n').toStdString();
    const MensagemLida m = lerMensagemEmail(servidor.messages().last().data);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    QString pdf;
    QString evento;
    QString documento;
    for (const MensagemLida::Anexo& a : m.anexos) {
        if (a.nome.endsWith(QStringLiteral(".pdf")))
            pdf = TextoPdf(a.dados, QStringLiteral("cancelada-email"));
        else if (a.nome.contains(QStringLiteral("procEventoNFe")))
            evento = QString::fromUtf8(a.dados);
        else if (a.nome.endsWith(QStringLiteral("-nfe.xml")))
            documento = QString::fromUtf8(a.dados);
    }
    EXPECT_EQ(pdf, impresso) << "the attachment is what F7 prints";
    EXPECT_TRUE(evento.contains(QStringLiteral("<tpEvento>110111</tpEvento>"))) << evento.toStdString();
    EXPECT_TRUE(evento.contains(coluna(v, QStringLiteral("NFE_CHAVEACESSO"))));
    EXPECT_TRUE(documento.contains(coluna(v, QStringLiteral("NFE_CHAVEACESSO"))));
    lista->close();
}

} // namespace

// "F3 | Transmitir" without its window, on the fiscal test shop against the simulated authority
// over TLS with the test certificate: the sale's columns, the authority's ledger, the files, the
// cash and bank rows, the order and the messages of each outcome.

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include "core/TConfiguracaoFiscal.h"
#include "core/TSessaoEmpresa.h"
#include "fiscal/TdmNFe.h"
#include "fiscal/emissao/GeracaoDFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/sefaz/TConversaSefaz.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/net/TFisMail.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "tests/fiscal/emissao/TransmissaoNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/RespostasAutorizacaoTeste.h"
#include "tests/support/TestServer.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "platform/print/ReportOutput.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/TestPki.h"

namespace {

using C = VendasFiscaisTeste::Colunas;
using Fim = TFimTransmissao;
using A = TAutoridadeSimulada;

class TransmissaoNFe : public TransmissaoNFeTeste
{
};

TEST_F(TransmissaoNFe, AuthorisedCashSaleIsStoredPostedAndClosedWithAValidProcessedDocument)
{
    ASSERT_TRUE(EsquemasNFeDisponiveis());
    const int pedido = inserir(QStringLiteral("PEDIDOS"), {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("STATUS"), QStringLiteral("ABERTO")}},
                               QStringLiteral("CODIGO"))
                           .toInt();
    const int v = venda(QStringLiteral("FPDINHEIRO"),
                        {{QStringLiteral("ID_PEDIDO"), pedido}, {QStringLiteral("NFE_VALIDADO"), QStringLiteral("NAO")}});
    tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();

    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|1"));
    EXPECT_EQ(sequencia(), 1);
    const QList<A::TDocumento> docs = doNumero(1);
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), docs[0].chave);
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), docs[0].nProt);
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_RECIBO")), docs[0].nProt);
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_VALIDADO")) + coluna(v, QStringLiteral("NFE_ASSINADO")), QStringLiteral("SIMSIM"));
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_CERTIFICADO")),
              modulo().FisNFe1().Configuracoes().Certificados().NumeroSerie());
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM PEDIDOS WHERE CODIGO = :P AND STATUS = 'FATURADO'"),
                           {{"P", pedido}}),
              1);
    EXPECT_EQ(caixaDaVenda(v), QStringList{QStringLiteral("DINHEIRO|A VISTA|20.00|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | "
                                                          "TIPO DE MOVIMENTAÇÃO: A VISTA|caixa")
                                               .arg(v)});
    EXPECT_FALSE(tela.waitBoxVisible());

    // The stored file is the processed document: schema of the processed NF-e, and its signature.
    const QString arquivo = coluna(v, QStringLiteral("NFE_ARQUIVO"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<nfeProc")) << xml.left(200).constData();
    const TResultadoEsquema esquema = ValidarEsquemaNFe(xml, QStringLiteral("procNFe_v4.00.xsd"));
    EXPECT_TRUE(esquema.Valido) << esquema.Mensagens.join(u'\n').toStdString();
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));

    // The printed DANFE, as a PDF: the key and the protocol in its text, the key in its barcode.
    ASSERT_EQ(previa.shown().size(), 1);
    const QString pdf = leitura_pdf::PastaSaida(QStringLiteral("transmissao")) + QStringLiteral("/danfe.pdf");
    ExportReportPdf(previa.shown()[0].document, pdf);
    const QString texto = leitura_pdf::Texto(pdf).remove(u' ').remove(u'.').remove(u'/').remove(u'-');
    EXPECT_TRUE(texto.contains(docs[0].nProt)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(docs[0].chave)) << texto.toStdString();
    const QList<QStringList> simbolos = leitura_pdf::Simbolos(pdf);
    ASSERT_FALSE(simbolos.isEmpty());
    EXPECT_TRUE(simbolos[0].contains(QStringLiteral("CODE-128:") + docs[0].chave)) << simbolos[0].join(u' ').toStdString();

    // A second transmission of the closed sale does nothing.
    EXPECT_EQ(transmitir(v), Fim::Nada);
    EXPECT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

TEST_F(TransmissaoNFe, PostingsByPaymentKind)
{
    struct Caso
    {
        const char* tipo;
        C extra;
        QStringList caixa; // "%1" is the sale's code
        bool pix;
    };
    const C cartao = {{QStringLiteral("CARTAO_TPBANDEIRA"), QStringLiteral("06")},
                      {QStringLiteral("CARTAO_CNPJ"), QStringLiteral("01.425.787/0001-04")},
                      {QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("AUT777")}};
    const QList<Caso> casos = {
        {"FPCARTAODEBITO", cartao,
         {QStringLiteral("C-DEBITO|CARTÃO DÉBITO|20.00|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: CARTÃO "
                         "DÉBITO|caixa")},
         false},
        {"FPCARTAOCREDITO", cartao,
         {QStringLiteral("C-CREDITO|CARTÃO CRÉDITO|20.00|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: "
                         "CARTÃO CRÉDITO|caixa")},
         false},
        {"FPCHEQUE", {},
         {QStringLiteral("CHEQUE|CHEQUE|20.00|ORIGEM: NFE | CÓDIGO DA VENDA: %1 | TIPO DE MOVIMENTAÇÃO: CHEQUE|caixa")},
         false},
        {"FPINSTANTANEO", {}, {}, true},
        {"FPCREDITOLOJA", {}, {}, false},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.tipo);
        const int v = venda(QString::fromLatin1(caso.tipo), caso.extra);
        const bool credito = QLatin1String(caso.tipo) == QLatin1String("FPCREDITOLOJA");
        // Receivables of the payment tab: kept for store credit, deleted for the cheque.
        inserir(QStringLiteral("FIN_CTARECEBER"), {{QStringLiteral("EMPRESA"), 1},
                                                   {QStringLiteral("IDVENDA"), v},
                                                   {QStringLiteral("CLIENTE"), cliente()},
                                                   {QStringLiteral("PARCELA"), 1},
                                                   {QStringLiteral("DOCUMENTO"), QStringLiteral("%1/001").arg(v)},
                                                   {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                                                   {QStringLiteral("VENCIMENTO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date().addDays(30)))},
                                                   {QStringLiteral("VALOR"), moeda("20")},
                                                   {QStringLiteral("ESPECIE"), credito ? QStringLiteral("CREDITOLOJA") : QStringLiteral("CHEQUE")}});
        ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        ++numero;
        EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero));
        QStringList esperado;
        for (const QString& l : caso.caixa)
            esperado << l.arg(v);
        EXPECT_EQ(caixaDaVenda(v), esperado);
        EXPECT_EQ(bancoDaVenda(v),
                  caso.pix ? QStringList{QStringLiteral("pix|20.00|%1|ORIGEM: NFE | CÓDIGO DA VENDA: %2 | RECEBIMENTO DE PIX")
                                             .arg(numero)
                                             .arg(v)}
                           : QStringList());
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}}),
                  credito ? 1 : 0);
        if (QLatin1String(caso.tipo).startsWith(QLatin1String("FPCARTAO")))
            EXPECT_EQ(coluna(v, QStringLiteral("CARTAO_NUMERO_AUTORIZACAO")), QStringLiteral("AUT777"));
        else
            EXPECT_EQ(coluna(v, QStringLiteral("CARTAO_TPBANDEIRA")), QString());
    }
}

TEST_F(TransmissaoNFe, ChecksThatStopBeforeNumbering)
{
    struct Caso
    {
        const char* nome;
        const char* tipo;
        C extra;
        Fim fim;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"devolucao sem chave", "FPDINHEIRO", {{QStringLiteral("FINALIDADE"), QStringLiteral("3")}}, Fim::ChaveReferenciada,
         QStringLiteral("Informe a chave referenciada")},
        {"credito sem parcelas", "FPCREDITOLOJA", {}, Fim::Parcelas,
         QStringLiteral("Por favor, gere as parcelas do faturamento.")},
        {"cartao sem bandeira", "FPCARTAOCREDITO", {{QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("A1")}},
         Fim::DadosCartao, QStringLiteral("Lançar dados do cartão")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        const int v = venda(QString::fromLatin1(caso.tipo), caso.extra);
        EXPECT_EQ(transmitir(v), caso.fim);
        EXPECT_EQ(mostradas(), QStringList{caso.mensagem});
        EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QStringLiteral("0"));
        EXPECT_EQ(sequencia(), 0);
        if (caso.fim == Fim::DadosCartao)
            EXPECT_EQ(coluna(v, QStringLiteral("CARTAO_TPINTEGRA")), QStringLiteral("1"));
    }
    EXPECT_TRUE(autoridade->documentos().isEmpty());
}

TEST_F(TransmissaoNFe, FailuresKeepTheNumberAndPostNothing)
{
    struct Caso
    {
        const char* nome;
        std::function<void(int numero)> roteiro;
        QString codigo; // NFE_SITUACAOCODIGO afterwards
    };
    const QList<Caso> casos = {
        {"rejeicao 225", [&](int) { autoridade->roteirizarProximos(225); }, QStringLiteral("1")},
        {"servidor fora", [&](int) { autoridade->queda(A::TQueda::ConexaoRecusada, 1); }, QStringLiteral("1")},
        {"http 500", [&](int) { autoridade->queda(A::TQueda::Http500, 1); }, QStringLiteral("1")},
        {"denegada 302", [&](int n) { autoridade->roteirizarNumero(n, 302); }, QStringLiteral("302")},
    };
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        const int v = venda(QStringLiteral("FPDINHEIRO"));
        caso.roteiro(numero + 1);
        EXPECT_EQ(transmitir(v), Fim::Falhou);
        ++numero;
        autoridade->restabelecer();
        EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QString::number(numero));
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), caso.codigo);
        EXPECT_NE(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), QString());
        EXPECT_TRUE(caixaDaVenda(v).isEmpty());
        EXPECT_FALSE(tela.waitBoxVisible());
        EXPECT_FALSE(mostradas().isEmpty());
    }
    // A rule failure shows the rules before a number is taken: freight in the total that the
    // document does not carry (rule 610).
    tela.clear();
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    executar(QStringLiteral("UPDATE VENDAS SET VLR_FRETE = 5, TOTAL_NF = TOTAL_NF + 5 WHERE CODIGO = :V"), {{"V", v}});
    EXPECT_EQ(transmitir(v), Fim::Falhou);
    EXPECT_TRUE(mostrou(QStringLiteral("610-Rejeição"))) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QStringLiteral("0"));
    EXPECT_EQ(sequencia(), numero);
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
}

// A CST 60 product no purchase gave the retained ST: the user is told its item once, after the
// NF-e is issued (authorised, or stored in contingency), and never for a document that was not
// (refused by the authority, or by the local rules before a number is taken).
TEST_F(TransmissaoNFe, CompraComoChegouItemSemRetidoDitoUmaVezAposEmitida)
{
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 60, ID_CEST = '0300700' WHERE CODIGO = :P"),
             {{"P", produtoVenda}});
    struct Caso
    {
        const char* nome;
        std::function<void(int venda)> roteiro;
        bool internet;
        Fim fim;
        int ditos;
    };
    const QList<Caso> casos = {
        {"autorizada", [](int) {}, true, Fim::Concluida, 1},
        {"contingência", [](int) {}, false, Fim::Concluida, 1},
        {"rejeição 225", [&](int) { autoridade->roteirizarProximos(225); }, true, Fim::Falhou, 0},
        {"regra 610", [&](int v) {
             executar(QStringLiteral("UPDATE VENDAS SET VLR_FRETE = 5, TOTAL_NF = TOTAL_NF + 5 WHERE CODIGO = :V"), {{"V", v}});
         },
         true, Fim::Falhou, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        const int v = venda(QStringLiteral("FPDINHEIRO"));
        caso.roteiro(v);
        EXPECT_EQ(transmitir(v, caso.internet), caso.fim) << mostradas().join(u'\n').toStdString();
        autoridade->restabelecer();
        QStringList ditos;
        for (const auto& m : tela.messages())
            if (m.messageTitle == u"ICMS-ST retido")
                ditos << m.text.section(QStringLiteral(", \r\n"), -1);
        EXPECT_EQ(ditos, caso.ditos == 0 ? QStringList()
                                          : QStringList{GeracaoDFe::MsgSemRetido({GeracaoDFe::ItemSemRetido(1, QStringLiteral("PRODUTO 1"))})})
            << mostradas().join(u'\n').toStdString();
    }
}

TEST_F(TransmissaoNFe, ANumberedSaleKeepsItsNumberAndARejectedOneIsBuiltAgain)
{
    const int v = venda(QStringLiteral("FPDINHEIRO"), {{QStringLiteral("NUMERO_NOTAFISCAL"), 57}});
    autoridade->roteirizarProximos(225);
    EXPECT_EQ(transmitir(v), Fim::Falhou);
    EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QStringLiteral("57"));
    const QString escrita = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
    EXPECT_EQ(escrita.size(), 44) << "written ahead before sending";
    // The next transmission asks about the written-ahead key, hears it is unknown, and builds again.
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|57"));
    EXPECT_EQ(sequencia(), 0);
    ASSERT_EQ(doNumero(57).size(), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

TEST_F(TransmissaoNFe, ALostAnswerIsQueriedAndAdoptedWithoutABuild)
{
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    autoridade->queda(A::TQueda::ConexaoDerrubada, 1);
    EXPECT_EQ(transmitir(v), Fim::Falhou);
    autoridade->restabelecer();
    ASSERT_EQ(doNumero(1).size(), 1) << "the authority processed it";
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), doNumero(1)[0].chave);
    EXPECT_NE(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));

    // Edited in between (an earlier version let a draft with a key be changed): the authorised
    // document is stored, but the sale, which no longer gives it, is neither closed nor posted.
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 25 WHERE CODIGO = :V"), {{"V", v}});
    tela.clear();
    EXPECT_EQ(transmitir(v), Fim::Falhou);
    EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|100|SIM|1"));
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(1)[0].nProt);
    EXPECT_EQ(doNumero(1).size(), 1);
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    EXPECT_TRUE(mostrou(QStringLiteral("valores diferentes dos da venda"))) << mostradas().join(u'\n').toStdString();
    // Put back as authorised, the next transmission closes and posts it, once.
    executar(QStringLiteral("UPDATE VENDAS SET TOTAL_NF = 20 WHERE CODIGO = :V"), {{"V", v}});
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|1"));
    EXPECT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

TEST_F(TransmissaoNFe, ContingencyIsSignedPostedOnceAndSentLaterWithTheSameKey)
{
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitir(v, false), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|1"));
    EXPECT_TRUE(autoridade->documentos().isEmpty());
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("2")) << "tpEmis in the key";
    const QString arquivo = coluna(v, QStringLiteral("NFE_ARQUIVO"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<xJust>ERRO ACESSO WEBSERVICE</xJust>"));
    EXPECT_TRUE(ValidarEsquemaNFe(xml, QStringLiteral("nfe_v4.00.xsd")).Valido);
    EXPECT_TRUE(AssinaturaXmlsec1Valida(arquivo, InfNFeXmlsec1()));

    // Still off-line: nothing changes.
    EXPECT_EQ(transmitir(v, false), Fim::Falhou);
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|1"));

    // Back on-line: the stored document goes, same key, no new number, nothing posted again.
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|150|SIM|1"));
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), chave);
    ASSERT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(doNumero(1)[0].chave, chave);
    EXPECT_EQ(sequencia(), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

// A denial met by the transmission, on the first send or on the resend of a contingency NF-e,
// leaves the marks every denial leaves (the counter's and the NFC-e lists'): 'DENEGADO' with its
// code, out of the sales in force and of the contingency list, no posting in force, the order
// open again.
TEST_F(TransmissaoNFe, VendaNoEstadoVistoDenegacaoDeixaAsMarcasDoBalcao)
{
    const struct
    {
        const char* nome;
        bool contingencia;
    } casos[] = {{"no envio", false}, {"no reenvio da contingência", true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        const int pedido = inserir(QStringLiteral("PEDIDOS"),
                                   {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("STATUS"), QStringLiteral("ABERTO")}},
                                   QStringLiteral("CODIGO"))
                               .toInt();
        const int v = venda(QStringLiteral("FPDINHEIRO"), {{QStringLiteral("ID_PEDIDO"), pedido}});
        if (caso.contingencia) {
            ASSERT_EQ(transmitir(v, false), Fim::Concluida) << mostradas().join(u'\n').toStdString();
            ASSERT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
            ASSERT_EQ(caixaDaVenda(v).size(), 1);
            autoridade->roteirizarNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt(), 302,
                                         QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
            // Its refund handed back where the user chooses: the register still open, asked.
            tela.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
        } else {
            autoridade->roteirizarNumero(sequencia() + 1, 302,
                                         QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
        }
        EXPECT_EQ(transmitir(v), Fim::Falhou);
        EXPECT_EQ(mostradas().join(u'\n').contains(QStringLiteral("Lançar o estorno no caixa")), caso.contingencia)
            << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO"));
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302"));
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_TRANSMITIDO")), QString());
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}), 0);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND "
                                              "COALESCE(ESTORNADO, 'NAO') <> 'SIM'"),
                               {{"V", v}}),
                  0);
        EXPECT_EQ(primeiroCampo(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P"), {{"P", pedido}})
                      .asString()
                      .trimmed(),
                  QStringLiteral("ABERTO"));
        // A denied number is never sent again.
        const int pedidos = sefaz().contagem(QStringLiteral("NFeAutorizacao"));
        EXPECT_EQ(transmitir(v), Fim::Falhou);
        EXPECT_EQ(sefaz().contagem(QStringLiteral("NFeAutorizacao")), pedidos);
    }
}

// The series changed in the settings after an NF-e took its number: the document is built in
// the series the number was taken in, and the next NF-e numbers in the new one.
TEST_F(TransmissaoNFe, VendaNoEstadoVistoSerieDaNFeEADaVenda)
{
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    autoridade->roteirizarProximos(225);
    ASSERT_EQ(transmitir(v), Fim::Falhou);
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    ASSERT_GT(numero, 0);
    ASSERT_EQ(coluna(v, QStringLiteral("SERIE")), QString::number(SERIE_NFE));
    const int nova = SERIE_NFE + 1;
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = :S, NFE_SEQUENCIA = 0 WHERE EMPRESA = 1"),
             {{"S", nova}});
    SessaoEmpresa->DefinirEmpresaAtiva(1);
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    const QString cnpj = QString::fromLatin1(TestPki::CNPJ);
    EXPECT_TRUE(autoridade->documento(cnpj, 55, SERIE_NFE, numero).has_value());
    EXPECT_FALSE(autoridade->documento(cnpj, 55, nova, numero).has_value());
    const int seguinte = venda(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitir(seguinte), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(seguinte, QStringLiteral("SERIE")), QString::number(nova));
    EXPECT_EQ(coluna(seguinte, QStringLiteral("NUMERO_NOTAFISCAL")), QStringLiteral("1"));
    EXPECT_TRUE(autoridade->documento(cnpj, 55, nova, 1).has_value());
}

TEST_F(TransmissaoNFe, OneEmailAfterTheResultsAndAFailingServerStillPostsAndCloses)
{
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    configurarEmail(servidor);
    empresaColunas({{QStringLiteral("EMAIL_NFE_ENVIA"), QStringLiteral("SIM")}});
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    ASSERT_EQ(servidor.messages().size(), 1) << "the customer gets one e-mail";
    EXPECT_TRUE(servidor.messages()[0].data.contains(coluna(v, QStringLiteral("NFE_CHAVEACESSO")).toUtf8()));

    servidor.refuseAuth("535 5.7.8 Credenciais invalidas");
    tela.clear();
    const int outra = venda(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitir(outra), Fim::Concluida);
    EXPECT_EQ(estado(outra), QStringLiteral("FECHADO|100|SIM|2"));
    EXPECT_EQ(caixaDaVenda(outra).size(), 1);
    EXPECT_EQ(servidor.messages().size(), 1);
    EXPECT_FALSE(mostradas().isEmpty()) << "the failure is shown";
    EXPECT_FALSE(tela.waitBoxVisible());
}

class TransmissaoNFeRascunhoAntigo : public TransmissaoNFe, public ::testing::WithParamInterface<bool>
{
protected:
    int abrirCaixa()
    {
        return inserir(QStringLiteral("CAIXA"),
                       {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("ID_USUARIO"), 7},
                        {QStringLiteral("NOME_TERMINAL"), QStringLiteral("CAIXA-02")},
                        {QStringLiteral("STATUS"), QStringLiteral("ABERTO")}, {QStringLiteral("VLR_ABRE_CAIXA"), 0}},
                       QStringLiteral("ID"))
            .toInt();
    }
    int caixaDaVendaRow(int v)
    {
        return valorInteiro(QStringLiteral("SELECT ID_CAIXA FROM VENDAS WHERE CODIGO = :V"), {{"V", v}});
    }
};

// A draft saved before its register was closed and counted: the payment goes to the user's
// register open now, and the sale with it; with none the NF-e is issued all the same (a request to
// the authority needs no register), its money waits and the message names "Lançar no Caixa | F10",
// which, once a register is open, posts it there once.
TEST_P(TransmissaoNFeRascunhoAntigo, DinheiroNoCaixaAbertoPostsOnlyIntoARegisterOpenNow)
{
    ASSERT_TRUE(EsquemasNFeDisponiveis());
    const bool outroAberto = GetParam();
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    tela.answer(true);
    ASSERT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();
    int aberto = outroAberto ? abrirCaixa() : 0;
    tela.clear();
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    if (!outroAberto) {
        EXPECT_TRUE(caixaDaVenda(v).isEmpty()) << caixaDaVenda(v).join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\" na lista de NF-e"))) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"), {{"V", v}}), 1);
        aberto = abrirCaixa();
        // The list's key, as the program installs the NF-e's posting.
        TVendasAguardandoCaixa::DefinirLancamentoNFe(TPagamentoNFe::LancarNoCaixa);
        tela.answer(true); // "Lançá-lo no caixa ..., aberto agora?"
        EXPECT_TRUE(TVendasAguardandoCaixa(dm).LancarPeloEscritorio(1, v, QStringLiteral("Lançar no Caixa")))
            << mostradas().join(u'\n').toStdString();
        EXPECT_FALSE(TVendasAguardandoCaixa(dm).LancarPeloEscritorio(1, v, QStringLiteral("Lançar no Caixa")));
        TVendasAguardandoCaixa::DefinirLancamentoNFe({});
    }
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
    EXPECT_EQ(caixaDaVendaRow(v), aberto);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ID_CAIXA = :C"),
                           {{"V", v}, {"C", aberto}}),
              1);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C"), {{"C", caixa()}}),
              0)
        << "nothing lands in the closed register";
    EXPECT_EQ(autoridade->documentos().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Caixas, TransmissaoNFeRascunhoAntigo, ::testing::Values(true, false),
                         [](const auto& caso) { return caso.param ? std::string("OutroAberto") : std::string("Nenhum"); });

// The driver transmits a saved sale with no window and is killed with SIGKILL at each step,
// then run again on the same sale: one authorised document in the ledger, the same number, one
// cash movement. The outcome commits alone, then the closing with its payment: a kill before the
// closing's commit leaves the sale unclosed and unposted, and the run again closes it.
TEST_F(TransmissaoNFe, KilledAtEachStepAndRunAgainGivesOneDocumentOneNumberOneMovement)
{
    const ConnectionParams params = banco.banco().params();
    // The driver runs on the system clock: so does the authority that receives it.
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const char* passos[] = {"transmissaonfe.numero", "transmissaonfe.enviar", "lido pela autoridade",
                            "transmissaonfe.autorizada", "transmissaonfe.retorno", "transmissaonfe.caixa",
                            "transmissaonfe.gravado"};
    int numero = 0;
    for (const char* passo : passos) {
        SCOPED_TRACE(passo);
        const int v = venda(QStringLiteral("FPDINHEIRO"));
        ++numero;
        dm.DBConexao.close(); // the driver attaches to the embedded file alone
        const QStringList argumentos{QStringLiteral("transmitir"), QStringLiteral("7"), QString::number(v),
                                     TestPki::instance().caPem(), QStringLiteral("CAIXA-01")};
        const QString fim = QStringLiteral("TRANSMITIDA %1 FECHADO|100|%2").arg(static_cast<int>(Fim::Concluida)).arg(numero);
        if (QLatin1String(passo) == QLatin1String("lido pela autoridade")) {
            // Killed once the authority has read and booked the request, before its answer arrives.
            autoridade->queda(A::TQueda::Atraso, 1, 20000);
            {
                ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params, argumentos);
                for (int i = 0; i < 1200 && doNumero(numero).isEmpty(); ++i)
                    QThread::msleep(50);
                ASSERT_EQ(doNumero(numero).size(), 1) << driver.erros().toStdString();
                driver.matar();
            }
            autoridade->restabelecer();
            ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params, argumentos);
            const QStringList linhas = driver.terminar();
            ASSERT_EQ(linhas.size(), 1) << driver.erros().toStdString();
            EXPECT_EQ(linhas[0], fim) << driver.erros().toStdString();
        } else {
            InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params, argumentos, QString::fromLatin1(passo),
                                [&] {
                                    const QString estado = estadoNoBanco(params, v);
                                    const bool tudo = QLatin1String(passo) == QLatin1String("transmissaonfe.gravado");
                                    EXPECT_EQ(estado.startsWith(QStringLiteral("FECHADO")), tudo) << estado.toStdString();
                                    EXPECT_TRUE(estado.endsWith(tudo ? QStringLiteral("|1") : QStringLiteral("|0")))
                                        << estado.toStdString();
                                },
                                QLatin1String(passo) == QLatin1String("transmissaonfe.gravado")
                                    ? QStringLiteral("TRANSMITIDA %1 FECHADO|100|%2").arg(static_cast<int>(Fim::Nada)).arg(numero)
                                    : fim);
        }
        dm.DBConexao.open(params);
        EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero));
        EXPECT_EQ(sequencia(), numero);
        ASSERT_EQ(doNumero(numero).size(), 1);
        EXPECT_EQ(doNumero(numero)[0].cStat, 100);
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), doNumero(numero)[0].chave);
        EXPECT_EQ(caixaDaVenda(v).size(), 1);
    }
}

// The one environment rule in the NF-e wizard: "0" production, "1" homologation; empty or
// anything else refused with the message naming the setting, before a number is taken.
TEST_F(TransmissaoNFe, NFCeBalcaoRealAmbiente)
{
    const struct
    {
        const char* valor;
        Fim fim;
        const char* tpAmb;
    } casos[] = {{"", Fim::Falhou, nullptr}, {"0", Fim::Concluida, "1"}, {"1", Fim::Concluida, "2"}, {"2", Fim::Falhou, nullptr}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.valor);
        empresaColunas({{QStringLiteral("NFE_AMBIENTE"), QString::fromLatin1(caso.valor)}});
        tela.clear();
        const int documentos = static_cast<int>(autoridade->documentos().size());
        const int antes = sequencia();
        const int v = venda(QStringLiteral("FPDINHEIRO"));
        EXPECT_EQ(transmitir(v), caso.fim);
        if (caso.tpAmb) {
            EXPECT_EQ(sequencia(), antes + 1);
            ASSERT_EQ(static_cast<int>(autoridade->documentos().size()), documentos + 1);
            EXPECT_TRUE(autoridade->documentos().last().xml.contains(
                QStringLiteral("<tpAmb>%1</tpAmb>").arg(QString::fromLatin1(caso.tpAmb))));
        } else {
            EXPECT_EQ(mostradas(), QStringList{TConfiguracaoFiscal::MensagemSemAmbiente()});
            EXPECT_EQ(sequencia(), antes);
            EXPECT_EQ(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")), QStringLiteral("0"));
            EXPECT_EQ(static_cast<int>(autoridade->documentos().size()), documentos);
        }
    }
}

// A number, its one key and its payment, whatever the situation query answers about a key written
// ahead, the program dies between the outcome and the postings, or another terminal edits the
// sale while it is transmitted.
class NFeEBancoInteiros : public TransmissaoNFe
{
protected:
    // What the wizard's logic takes besides the shop: the product's NCM and the customer's CFOP.
    void assistente()
    {
        dm.NomeTerminal = QStringLiteral("CAIXA-01");
        executar(QStringLiteral("INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJAS')"));
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET CFOP = 5102 WHERE CODIGO = :C"), {{"C", cliente()}});
    }
};

// A first send whose answer never came (the authority holds the document, or holds nothing), then
// a second transmission from a computer that has the document's file or lacks it, the situation
// query answering each way: the number never gets a second key, an authorised document is
// adopted, and any answer that does not settle it leaves the sale, its key and its payment as
// they were.
TEST_F(NFeEBancoInteiros, OneKeyPerNumberWhateverTheSituationQueryAnswers)
{
    namespace RA = RespostasAutorizacaoTeste;
    enum class Esperado { Adotada, Reconstruida, Parada, Denegada };
    struct Caso
    {
        const char* nome;
        A::TQueda primeiroEnvio; // what became of the first send
        int denegar;             // the authority denies the number
        int resposta;            // the situation query's answer: 0 the authority's own, -1 none
        Esperado esperado;
    };
    const Caso casos[] = {
        {"autorizada", A::TQueda::ConexaoDerrubada, 0, 0, Esperado::Adotada},
        {"denegada", A::TQueda::ConexaoDerrubada, 302, 0, Esperado::Denegada},
        {"217", A::TQueda::ConexaoRecusada, 0, 0, Esperado::Reconstruida},
        {"656", A::TQueda::ConexaoDerrubada, 0, 656, Esperado::Parada},
        {"108", A::TQueda::ConexaoDerrubada, 0, 108, Esperado::Parada},
        {"sem resposta", A::TQueda::ConexaoDerrubada, 0, -1, Esperado::Parada},
    };
    int numero = 0;
    for (const bool comArquivo : {true, false}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(caso.nome) + (comArquivo ? " com o arquivo" : " sem o arquivo"));
            tela.clear();
            const int v = venda(QStringLiteral("FPDINHEIRO"));
            ++numero;
            if (caso.denegar)
                autoridade->roteirizarNumero(numero, caso.denegar);
            autoridade->queda(caso.primeiroEnvio, 1);
            EXPECT_EQ(transmitir(v), Fim::Falhou);
            autoridade->restabelecer();
            const QString chave = coluna(v, QStringLiteral("NFE_CHAVEACESSO"));
            ASSERT_EQ(chave.size(), 44) << "written ahead before sending";
            if (!comArquivo)
                ASSERT_TRUE(QFile::remove(coluna(v, QStringLiteral("NFE_ARQUIVO"))));
            if (caso.resposta > 0)
                sefaz().enfileirar(QStringLiteral("NfeConsultaProtocolo"),
                                   ScriptedSefaz::Resposta::documento(
                                       RA::RetConsSitNFe({chave, {}}, caso.resposta, 0, {}, {}, RA::MotivoPadrao(caso.resposta))
                                           .toUtf8()));
            else if (caso.resposta < 0)
                sefaz().enfileirar(QStringLiteral("NfeConsultaProtocolo"), ScriptedSefaz::Resposta::conexaoDerrubada());
            tela.clear();
            const Fim fim = transmitir(v);

            // One key for the number: the row's and every document the authority holds.
            EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), chave);
            for (const A::TDocumento& d : doNumero(numero))
                EXPECT_EQ(d.chave, chave);
            EXPECT_LE(doNumero(numero).size(), 1);
            switch (caso.esperado) {
            case Esperado::Adotada:
            case Esperado::Reconstruida:
                ASSERT_EQ(fim, Fim::Concluida) << mostradas().join(u'\n').toStdString();
                EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero));
                ASSERT_EQ(doNumero(numero).size(), 1);
                EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(numero)[0].nProt);
                EXPECT_EQ(caixaDaVenda(v).size(), 1);
                if (caso.esperado == Esperado::Adotada && !comArquivo)
                    EXPECT_TRUE(mostrou(QStringLiteral("está no computador que a transmitiu")))
                        << mostradas().join(u'\n').toStdString();
                break;
            case Esperado::Denegada:
                EXPECT_EQ(fim, Fim::Falhou);
                EXPECT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302"));
                EXPECT_TRUE(caixaDaVenda(v).isEmpty());
                break;
            case Esperado::Parada:
                EXPECT_EQ(fim, Fim::Falhou);
                EXPECT_NE(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
                EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), QString());
                EXPECT_TRUE(caixaDaVenda(v).isEmpty());
                EXPECT_TRUE(mostrou(QStringLiteral("não confirmou a sua situação"))) << mostradas().join(u'\n').toStdString();
                // Later, the authority answers: the document it holds is adopted, under its key.
                tela.clear();
                ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
                EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero));
                EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), chave);
                ASSERT_EQ(doNumero(numero).size(), 1);
                EXPECT_EQ(doNumero(numero)[0].chave, chave);
                EXPECT_EQ(caixaDaVenda(v).size(), 1);
                break;
            }
        }
    }
    EXPECT_EQ(sequencia(), numero);
}

// The driver is killed with SIGKILL around the outcome and the closing, on-line and in
// contingency, and run again (in contingency, then on-line once more): the outcome is stored by
// its own commit, never undone; the closing and its payment come whole afterwards, exactly once.
TEST_F(NFeEBancoInteiros, KilledBetweenTheOutcomeAndThePostingsPostsThePaymentOnce)
{
    const ConnectionParams params = banco.banco().params();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    struct Caso
    {
        const char* passo;
        bool offline;
    };
    const Caso casos[] = {{"transmissaonfe.retorno", false}, {"transmissaonfe.caixa", false},
                          {"transmissaonfe.gravado", false}, {"transmissaonfe.retorno", true},
                          {"transmissaonfe.caixa", true},    {"transmissaonfe.gravado", true}};
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.passo) + (caso.offline ? " em contingência" : " on-line"));
        const int v = venda(QStringLiteral("FPDINHEIRO"));
        ++numero;
        dm.DBConexao.close(); // the driver attaches to the embedded file alone
        QStringList argumentos{QStringLiteral("transmitir"), QStringLiteral("7"), QString::number(v),
                               TestPki::instance().caPem(), QStringLiteral("CAIXA-01")};
        if (caso.offline)
            argumentos << QStringLiteral("offline");
        const bool gravado = QLatin1String(caso.passo) == QLatin1String("transmissaonfe.gravado");
        const bool resultado = QLatin1String(caso.passo) == QLatin1String("transmissaonfe.caixa");
        const QString codigo = caso.offline ? QStringLiteral("7") : QStringLiteral("100");
        // Run again: the one killed after the closing's commit has nothing left to do; one killed
        // with the outcome stored closes the sale, and in contingency, still off-line, it then
        // stays in contingency.
        const Fim segunda = gravado          ? (caso.offline ? Fim::Falhou : Fim::Nada)
                            : resultado && caso.offline ? Fim::Falhou
                                                        : Fim::Concluida;
        InterromperERepetir(QStringLiteral(ZAVO_FISCAL_CARGA), params, argumentos, QString::fromLatin1(caso.passo),
                            [&] {
                                const QString e = estadoNoBanco(params, v);
                                if (gravado) {
                                    EXPECT_EQ(e, QStringLiteral("FECHADO|%1|1").arg(codigo));
                                } else if (resultado) {
                                    EXPECT_EQ(e, caso.offline ? QStringLiteral("CONTIGENCIA|7|0")
                                                              : QStringLiteral("TRANSMITIDO|100|0"));
                                } else {
                                    EXPECT_FALSE(e.startsWith(QStringLiteral("FECHADO"))) << e.toStdString();
                                    EXPECT_FALSE(e.contains(QStringLiteral("|7|"))) << e.toStdString();
                                    EXPECT_TRUE(e.endsWith(QStringLiteral("|0"))) << e.toStdString();
                                }
                            },
                            QStringLiteral("TRANSMITIDA %1 FECHADO|%2|%3").arg(static_cast<int>(segunda)).arg(codigo).arg(numero));
        if (caso.offline) {
            ProgramaDriver online(QStringLiteral(ZAVO_FISCAL_CARGA), params, argumentos.mid(0, 5));
            const QStringList linhas = online.terminar();
            ASSERT_EQ(linhas.size(), 1) << online.erros().toStdString();
            EXPECT_EQ(linhas[0], QStringLiteral("TRANSMITIDA %1 FECHADO|150|%2").arg(static_cast<int>(Fim::Concluida)).arg(numero))
                << online.erros().toStdString();
        }
        dm.DBConexao.open(params);
        EXPECT_EQ(caixaDaVenda(v).size(), 1);
        ASSERT_EQ(doNumero(numero).size(), 1);
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_CHAVEACESSO")), doNumero(numero)[0].chave);
    }
}

// The wizard of terminal A has the draft open while the program transmits it: every later write
// of A is refused and the issued NF-e keeps its items, total and receivables; a settled instalment
// is never deleted, even from a draft; a contingency NF-e opens to be sent, not to be changed.
TEST_F(NFeEBancoInteiros, AnIssuedNFeIsReadOnlyAndSettledInstalmentsStay)
{
    assistente();
    const auto receber = [&](int v, int parcela, bool quitada) {
        inserir(QStringLiteral("FIN_CTARECEBER"),
                {{QStringLiteral("EMPRESA"), 1},
                 {QStringLiteral("IDVENDA"), v},
                 {QStringLiteral("CLIENTE"), cliente()},
                 {QStringLiteral("PARCELA"), parcela},
                 {QStringLiteral("DOCUMENTO"), QStringLiteral("%1/00%2").arg(v).arg(parcela)},
                 {QStringLiteral("DATA"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))},
                 {QStringLiteral("VENCIMENTO"), QVariant::fromValue(TDateTime::fromDate(relogio.now().date().addDays(30 * parcela)))},
                 {QStringLiteral("VALOR"), moeda("10")},
                 {QStringLiteral("VALOR_PAGO"), quitada ? moeda("10") : moeda("0")},
                 {QStringLiteral("QUITADO"), quitada ? QStringLiteral("SIM") : QStringLiteral("NAO")},
                 {QStringLiteral("ESPECIE"), QStringLiteral("CREDITOLOJA")}});
    };
    const auto retrato = [&](int v) {
        return primeiroCampo(QStringLiteral("SELECT (SELECT LIST(ITEM || ':' || QUANTIDADE, ',') FROM VENDAS_ITENS WHERE "
                                            "CODIGO = :V) || '|' || TOTAL_NF || '|' || (SELECT LIST(PARCELA || QUITADO, ',') "
                                            "FROM FIN_CTARECEBER WHERE IDVENDA = :V) FROM VENDAS WHERE CODIGO = :V"),
                             {{"V", v}})
            .asString();
    };
    const auto sim = [](const QString&, const QString&) { return true; };

    const int v = venda(QStringLiteral("FPCREDITOLOJA"));
    receber(v, 1, false);
    receber(v, 2, false);
    Connection terminalA;
    terminalA.open(dm.DBConexao.params());
    TFrmCadNFeLogica a(terminalA);
    a.AbrirNFe(v);
    ASSERT_TRUE(a.SomenteLeitura().isEmpty()) << "a draft";
    ASSERT_EQ(transmitir(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'SIM', VALOR_PAGO = VALOR WHERE IDVENDA = :V AND "
                            "PARCELA = 1"),
             {{"V", v}});
    const QString emitida = retrato(v);

    tela.clear();
    a.QryVenda().setValue(QStringLiteral("OBS1"), QStringLiteral("alterada depois"));
    EXPECT_FALSE(a.Salvar());
    EXPECT_TRUE(mostrou(QStringLiteral("já foi autorizada pela SEFAZ"))) << mostradas().join(u'\n').toStdString();
    EXPECT_FALSE(a.AlterarItem(0, QStringLiteral("QUANTIDADE"), 5));
    EXPECT_FALSE(a.SomenteLeitura().isEmpty());
    EXPECT_FALSE(a.PodeGravar());
    EXPECT_TRUE(a.Parcelas().ExcluirContasReceber(v, sim).contains(QStringLiteral("já foi autorizada")));
    EXPECT_EQ(retrato(v), emitida);
    EXPECT_EQ(coluna(v, QStringLiteral("OBS1")), QString());

    // A draft with a settled instalment: none is deleted.
    const int rascunho = venda(QStringLiteral("FPCREDITOLOJA"));
    receber(rascunho, 1, true);
    receber(rascunho, 2, false);
    const QString antes = retrato(rascunho);
    EXPECT_TRUE(a.Parcelas().ExcluirContasReceber(rascunho, sim).contains(QStringLiteral("já quitadas")));
    EXPECT_EQ(retrato(rascunho), antes);

    // Issued in contingency: opened to be sent, nothing to change.
    const int contingencia = venda(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitir(contingencia, false), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    TFrmCadNFeLogica c(dm.DBConexao);
    c.AbrirNFe(contingencia);
    EXPECT_TRUE(c.SomenteLeitura().contains(QStringLiteral("contingência"))) << c.SomenteLeitura().toStdString();
    EXPECT_FALSE(c.PodeGravar());
    EXPECT_TRUE(c.PodeTransmitir());
    EXPECT_FALSE(c.QryVenda().isEditing());
    terminalA.close();
}

// Two attachments on the shop's server: terminal B transmits the draft (stopped with its key
// written ahead and the sale's turn held) while terminal A adds an item to it. A runs to its end
// while B is held: it is told the sale is being transmitted (or gives up on B's rows) and writes
// nothing; then B is let go, and the authorised NF-e keeps its items and total.
TEST_F(NFeEBancoInteiros, ServidorEdicaoEnquantoOutroTerminalTransmite)
{
    assistente();
    inserir(QStringLiteral("CAD_PRODUTOS"), {{QStringLiteral("EMPRESA"), 1},
                                             {QStringLiteral("REFERENCIA"), QStringLiteral("EXTRA1")},
                                             {QStringLiteral("DESCRICAO"), QStringLiteral("PRODUTO EXTRA")},
                                             {QStringLiteral("PRC_VENDA"), moeda("7")},
                                             {QStringLiteral("ID_NCM"), QStringLiteral("22030000")},
                                             {QStringLiteral("ID_CST_ORIGEM"), 0},
                                             {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    const int v = venda(QStringLiteral("FPDINHEIRO"));
    const int controle = venda(QStringLiteral("FPDINHEIRO"));
    const auto params = levarAoServidor(QStringLiteral("nfe-banco-inteiros.fdb"));
    if (!params)
        GTEST_SKIP() << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const QString programa = QStringLiteral(ZAVO_FISCAL_CARGA);
    const auto item = [&](int venda) {
        return QStringList{QStringLiteral("item"), QStringLiteral("7"), QString::number(venda), QStringLiteral("EXTRA1")};
    };
    // The item A adds is one the wizard takes on a draft.
    {
        ProgramaDriver a(programa, *params, item(controle));
        EXPECT_EQ(a.terminar(), QStringList{QStringLiteral("ITENS 2 27.00")}) << a.erros().toStdString();
    }
    {
        ProgramaDriver b(programa, *params,
                         {QStringLiteral("transmitir"), QStringLiteral("7"), QString::number(v), TestPki::instance().caPem(),
                          QStringLiteral("CAIXA-01"), QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.enviar")});
        ASSERT_TRUE(b.esperarParada(QStringLiteral("transmissaonfe.enviar")));
        ProgramaDriver a(programa, *params, item(v), EsperaNaTrava::Curta);
        EXPECT_EQ(a.terminar(), QStringList{QStringLiteral("RECUSADO")}) << a.erros().toStdString();
        b.continuar();
        EXPECT_EQ(b.terminar(), QStringList{QStringLiteral("TRANSMITIDA %1 FECHADO|100|1").arg(static_cast<int>(Fim::Concluida))})
            << b.erros().toStdString();
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS_ITENS WHERE CODIGO = :V"), {{"V", v}}), 1);
    EXPECT_EQ(coluna(v, QStringLiteral("TOTAL_NF")), QStringLiteral("20"));
    ASSERT_EQ(doNumero(1).size(), 1);
    EXPECT_TRUE(doNumero(1)[0].xml.contains(QStringLiteral("<vNF>20.00</vNF>")));
    QFile::remove(params->database);
}

// The XML folder (on a share) is gone from the authority's answer on: the wizard records the
// authorisation and closes the sale anyway, and tells the file apart, once, with no "Erro na Operação".
class TodaRespostaGravadaAssistente : public TransmissaoNFeTeste
{
protected:
    void TearDown() override
    {
        Checkpoint::setHandler({});
        TransmissaoNFeTeste::TearDown();
    }
};

TEST_F(TodaRespostaGravadaAssistente, ArquivoDaAutorizacaoNaoGravadoRegistroFeito)
{
    // A first NF-e shows where the documents go.
    const int primeira = venda(QStringLiteral("FPDINHEIRO"));
    ASSERT_EQ(transmitir(primeira), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    const QString pasta = QFileInfo(coluna(primeira, QStringLiteral("NFE_ARQUIVO"))).absolutePath();
    const QString fora = pasta + QStringLiteral(".fora");

    const int v = venda(QStringLiteral("FPDINHEIRO"));
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != QLatin1String(TConversaSefaz::PassoEnvioRespondido) || QFileInfo::exists(fora))
            return;
        ASSERT_TRUE(QDir().rename(pasta, fora));
        QFile tampa(pasta);
        ASSERT_TRUE(tampa.open(QIODevice::WriteOnly));
    });
    // A sale with no order: nothing is asked before the transmission.
    tela.clear();
    const Fim fim = transmitir(v);
    Checkpoint::setHandler({});
    ASSERT_TRUE(QFileInfo::exists(fora));
    ASSERT_TRUE(QFile::remove(pasta));
    ASSERT_TRUE(QDir().rename(fora, pasta));
    const QString ditas = mostradas().join(u'\n');
    EXPECT_EQ(fim, Fim::Concluida) << ditas.toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|2")) << ditas.toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(2).value(0).nProt);
    EXPECT_TRUE(ditas.contains(QStringLiteral("A SEFAZ registrou a autorização da NF-e 2"))) << ditas.toStdString();
    EXPECT_TRUE(ditas.contains(QStringLiteral("arquivo XML da resposta não foi salvo"))) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("Erro na Operação"))) << ditas.toStdString();
}

} // namespace

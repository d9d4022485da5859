// The counter's NFC-e service on the fiscal test shop against the simulated authority over TLS:
// each road of an issue (authorised, duplicate then found, duplicates to the end, rejection,
// denial sent and found, off-line from the start, every kind of lost answer, bad calls, the
// customer, both printouts, a printer failure) with the sale's columns, the numbers taken, the
// events, the wait box, the final box, what was printed, the files and the ledger.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/TSessaoEmpresa.h"
#include "core/TUtilitarios.h"
#include "fiscal/danfe/FabricaDANFCe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/nfce/TNFCeService.h"
#include "nfe/model/TNFe.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "nfe/transmission/colecao/NotaFiscal.h"
#include "nfe/transmission/colecao/TNotasFiscais.h"
#include "platform/devices/EscPosCommands.h"
#include "platform/money/Checkpoint.h"
#include "pos/TModuloPDV.h"
#include "tests/fiscal/nfce/ServicoNFCeTeste.h"
#include "tests/support/EscPosDecoder.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/RespostasAutorizacaoTeste.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/TAutoridadeSimulada.h"
#include "tests/support/TelaVendaTeste.h"
#include "tests/support/TestPki.h"

namespace {

using Q = TAutoridadeSimulada::TQueda;

// One row per road of an issue.
struct Caso
{
    const char* nome;
    std::function<void(ServicoNFCe&, int numero)> roteiro;
    bool resultado;
    const char* status;
    const char* transmitido;
    int numerosTomados;        // by the service, after the screen's
    QStringList erros;         // the error events, each a prefix
    QString caixa;             // the final box's text ("" none)
    bool impresso;
    bool contingencia;         // tpEmis 9 in the document and the row
    int cStatLivro;            // the ledger's state of the on-line key of the first number (0 absent)
    int codigo;                // NFE_SITUACAOCODIGO
};

TEST_F(ServicoNFCe, EachRoadOfAnIssue)
{
    preparar();
    RecordingPresenter apresentador;
    RecordingPreviewer previa;
    const QString falhaEnvio = QStringLiteral("Erro na transmissão da NFC-e: HTTP ");
    const QString semTentativas = QStringLiteral(
        "Não foi possível processar a NFC-e após várias tentativas.\r\nVerifique a conexão com a internet e tente novamente.");
    const QString tenteNovamente = QStringLiteral("Erro ao processar NFC-e.\r\nTente novamente.");
    // A denial is told once, recorded with its protocol, and no box follows it.
    const QString denegada = QStringLiteral("A SEFAZ denegou o uso da NFC-e nº ");
    // The authority receives the document from elsewhere just before the service sends it.
    // With `depois`, the service's own send is then answered that code.
    auto recebidaAntes = [](ServicoNFCe& t, int depois) {
        Checkpoint::setHandler([&t, depois](const QString& passo) {
            if (passo != QStringLiteral("nfce.escrita.gravada"))
                return;
            TFisNFe& nfe = t.pdv->FisNFe1();
            ScriptedSefaz& sefaz = t.sefaz();
            const int codigo = depois;
            Checkpoint::setHandler({}); // destroys this closure: only locals from here on
            try {
                (void)nfe.Enviar(QStringLiteral("1"), false, true, false);
            } catch (const std::exception&) {
                // A denial raises: the ledger keeps it.
            }
            if (codigo) {
                // The service's send is answered that code whatever the ledger holds.
                ScriptedSefaz::Resposta r;
                r.gerar = [codigo](const ScriptedSefaz::Pedido& p) {
                    return RespostasAutorizacaoTeste::RetEnviNFeSincrono(QString::fromUtf8(p.mensagem), codigo).toUtf8();
                };
                sefaz.enfileirar(QStringLiteral("NfeAutorizacao"), r);
            }
        });
    };
    auto jaRecebida = [recebidaAntes](ServicoNFCe& t, int) { recebidaAntes(t, 0); };
    const QList<Caso> casos = {
        {"autorizada", nullptr, true, "TRANSMITIDO", "SIM", 0, {}, {}, true, false, 100, 100},
        {"204 e situação 100", jaRecebida, true, "TRANSMITIDO", "SIM", 0, {}, {}, true, false, 100, 100},
        {"539 três vezes", [](ServicoNFCe& t, int) { t.autoridade->roteirizarProximos(539, 3, QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso")); },
         false, "ABERTO", "NAO", 2, {}, semTentativas, false, false, 0, 0},
        {"rejeição 225", [](ServicoNFCe& t, int) { t.autoridade->roteirizarProximos(225, 1, QStringLiteral("Rejeição: Falha no Schema XML do lote de NFe")); },
         false, "ABERTO", "NAO", 0, {QStringLiteral("Erro na transmissão: 225 - Rejeição: Falha no Schema XML")}, tenteNovamente, false, false, 0, 0},
        {"denegada no envio", [](ServicoNFCe& t, int n) { t.autoridade->roteirizarNumero(n, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário")); },
         false, "ABERTO", "", 0, {denegada}, {}, false, false, 302, 302},
        {"denegada na consulta", [recebidaAntes](ServicoNFCe& t, int n) {
             t.autoridade->roteirizarNumero(n, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
             recebidaAntes(t, 204);
         },
         false, "ABERTO", "", 0, {denegada}, {}, false, false, 302, 302},
        {"sem internet", [](ServicoNFCe&, int) { TTelaVendaTeste::ApontarInternet(0); },
         true, "CONTIGENCIA", "OFFLINE", 0, {}, {}, true, true, 0, 0},
        // Only the authority refuses: the internet check asks the fixture's own listener.
        {"conexão recusada", [](ServicoNFCe& t, int) { t.autoridade->queda(Q::ConexaoRecusada); },
         true, "CONTIGENCIA", "OFFLINE", 0, {falhaEnvio}, {}, true, true, 0, 0},
        {"HTTP 500", [](ServicoNFCe& t, int) { t.autoridade->queda(Q::Http500); },
         true, "CONTIGENCIA", "OFFLINE", 0, {falhaEnvio}, {}, true, true, 0, 0},
        {"falha de TLS", [](ServicoNFCe& t, int) {
             t.pdv->FisNFe1().Configuracoes().WebServices().setArquivoCA(TestPki::instance().caNaoConfiavelPem());
         },
         true, "CONTIGENCIA", "OFFLINE", 0, {falhaEnvio}, {}, true, true, 0, 0},
        {"tempo esgotado", [](ServicoNFCe& t, int) { t.autoridade->queda(Q::Atraso, -1, 3000); },
         true, "CONTIGENCIA", "OFFLINE", 0, {falhaEnvio}, {}, true, true, 100, 0},
        {"queda após a leitura", [](ServicoNFCe& t, int) { t.autoridade->queda(Q::ConexaoDerrubada); },
         true, "CONTIGENCIA", "OFFLINE", 0, {falhaEnvio}, {}, true, true, 100, 0},
        {"impressora parada", [](ServicoNFCe& t, int) { t.pararImpressora(); },
         true, "TRANSMITIDO", "SIM", 0, {QString()}, {}, false, false, 100, 100},
    };

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = venda();
        const int numero = tela->mNumeroNFCe;
        const int antes = sequencia();
        if (caso.roteiro)
            caso.roteiro(*this, numero);
        auto s = servico();
        apresentador.clear();
        previa.clear();
        const int trabalhos = impressora().connectionCount();

        EXPECT_EQ(s->NFCeEnviar(info(v)), caso.resultado);
        Checkpoint::setHandler({});
        autoridade->restabelecer();
        apontarInternet();
        pdv->FisNFe1().Configuracoes().WebServices().setArquivoCA(TestPki::instance().caPem());

        EXPECT_EQ(coluna(v, "STATUS"), QString::fromLatin1(caso.status));
        EXPECT_EQ(coluna(v, "NFE_TRANSMITIDO"), QString::fromLatin1(caso.transmitido));
        EXPECT_EQ(sequencia() - antes, caso.numerosTomados);
        EXPECT_EQ(coluna(v, "NUMERO_NOTAFISCAL").toInt(), numero + caso.numerosTomados);
        EXPECT_EQ(tela->mNumeroNFCe, numero + caso.numerosTomados);
        EXPECT_EQ(coluna(v, "NFE_SITUACAOCODIGO").toInt(), caso.codigo);
        ASSERT_EQ(erros.size(), caso.erros.size()) << erros.join(u'|').toStdString();
        for (int i = 0; i < erros.size(); ++i)
            EXPECT_TRUE(erros.at(i).startsWith(caso.erros.at(i))) << erros.at(i).toStdString();
        const QList<RecordingPresenter::Call> caixas = apresentador.messages();
        if (caso.caixa.isEmpty()) {
            EXPECT_TRUE(caixas.isEmpty());
        } else {
            ASSERT_EQ(caixas.size(), 1);
            // The box names the operator first.
            EXPECT_TRUE(caixas.at(0).text.endsWith(caso.caixa)) << caixas.at(0).text.toStdString();
        }
        EXPECT_EQ(apresentador.waitBoxVisible(), caso.resultado);
        if (caso.resultado)
            EXPECT_EQ(apresentador.waitBoxText(), QStringLiteral("Documento processado com sucesso!"));
        EXPECT_EQ(sucessos.size(), caso.resultado ? 1 : 0);
        const bool imprimiu = !previa.shown().isEmpty() || impressora().connectionCount() > trabalhos;
        EXPECT_EQ(imprimiu, caso.impresso);

        // The file the row names holds the document the ledger and the row agree on.
        const QString arquivo = coluna(v, "NFE_ARQUIVO");
        const QString chave = coluna(v, "NFE_CHAVEACESSO");
        ASSERT_FALSE(arquivo.isEmpty());
        EXPECT_TRUE(arquivo.endsWith(chave + QStringLiteral("-nfe.xml"))) << arquivo.toStdString();
        TNotasFiscais lida(pdv->FisNFe1());
        ASSERT_TRUE(lida.LoadFromFile(arquivo));
        const TNFe& nfe = lida.Items(0).NFe();
        EXPECT_EQ(nfe.Ide.nNF, numero + caso.numerosTomados);
        EXPECT_EQ(nfe.Ide.tpEmis == TFisTipoEmissao::teOffLine, caso.contingencia);
        verificarAssinatura(arquivo);
        if (caso.contingencia) {
            EXPECT_EQ(nfe.Ide.xJust, QStringLiteral("ERRO ACESSO WEBSERVICE"));
            EXPECT_TRUE(coluna(v, "NFE_PROTOCOLOUSO").isEmpty());
            EXPECT_TRUE(coluna(v, "NFE_RECIBO").isEmpty());
            EXPECT_FALSE(autoridade->documento(chave).has_value());
        }
        if (caso.resultado && !caso.contingencia) {
            const auto doc = autoridade->documento(chave);
            ASSERT_TRUE(doc.has_value());
            EXPECT_EQ(coluna(v, "NFE_PROTOCOLOUSO"), doc->nProt);
        }
        // The on-line document of the first number, as the authority holds it.
        const auto online = autoridade->documento(QString::fromLatin1(TestPki::CNPJ), 65, SERIE_NFCE, numero);
        EXPECT_EQ(online ? online->cStat : 0, caso.cStatLivro);
        if (online && caso.contingencia) {
            // Same number and numeric code: the keys differ only in tpEmis and the check digit.
            EXPECT_EQ(online->chave.left(34), chave.left(34));
            EXPECT_EQ(online->chave.mid(35, 8), chave.mid(35, 8));
            EXPECT_EQ(online->chave.at(34), u'1');
            EXPECT_EQ(chave.at(34), u'9');
        }
    }
}

// Calls the service refuses, and the customer of the document.
TEST_F(ServicoNFCe, RefusalsAndTheCustomer)
{
    preparar();
    RecordingPresenter apresentador;
    RecordingPreviewer previa;
    TTelaVendaTeste::ApontarInternet(0);
    const int v = venda();
    auto s = servico();
    TVendaFiscalInfo i = info(v);
    i.TipoVendaFiscal = false;
    EXPECT_FALSE(s->NFCeEnviar(i));
    i = info(v);
    i.NaturezaFiscal = QStringLiteral("PDV");
    EXPECT_FALSE(s->NFCeEnviar(i));
    EXPECT_EQ(erros, QStringList({QStringLiteral("Venda não é fiscal"), QStringLiteral("Natureza fiscal não é NFC-e")}));
    EXPECT_TRUE(coluna(v, "NFE_ARQUIVO").isEmpty());
    EXPECT_TRUE(apresentador.messages().isEmpty());

    dm.IniciarTransacao();
    try {
        (void)s->NFCeEnviar(info(v));
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "NFCeEnviar chamado com transação aberta");
    }
    dm.CancelarTransacao();

    // Customer by id, by document, and the default customer 1.
    const QString cpf = valor(QStringLiteral("SELECT CPF_CNPJ FROM CAD_CLIENTES WHERE CODIGO = :C"), {{"C", cliente()}});
    struct Cliente
    {
        int id;
        QString documento;
        int esperado;
    };
    for (const Cliente& c : {Cliente{cliente(), {}, cliente()}, Cliente{0, cpf, cliente()}, Cliente{0, {}, 1}}) {
        const int w = venda();
        auto servicoCliente = servico();
        EXPECT_TRUE(servicoCliente->NFCeEnviar(info(w, c.id, c.documento)));
        EXPECT_EQ(servicoCliente->Cliente().IDCliente, c.esperado);
    }
}

// Every value but 'TELA' ("PDV", the new terminal's default 'ESCPOS') prints the ESC/POS
// DANFCe on the receipt printer and feeds 3 lines; 'TELA' prints the report on the computer's
// printer.
TEST_F(ServicoNFCe, TheTwoPrintouts)
{
    preparar();
    RecordingPresenter apresentador;
    RecordingPreviewer previa;
    for (const char* tipo : {"PDV", "ESCPOS"}) {
        SCOPED_TRACE(tipo);
        terminalDanfe(tipo);
        const int v = venda();
        auto s = servico();
        ASSERT_TRUE(s->NFCeEnviar(info(v))) << erros.join(u'|').toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
        EXPECT_EQ(s->ConfigCache().TipoDANFE, QString::fromLatin1(tipo));
        const EscPosDecoder danfce(impressora().waitForJob());
        EXPECT_TRUE(danfce.lines().join(u'\n').contains(QStringLiteral("Via Consumidor"))) << danfce.lines().join(u'\n').toStdString();
        ASSERT_EQ(danfce.qrCodes().size(), 1);
        EXPECT_EQ(QString::fromUtf8(danfce.qrCodes().at(0).data), pdv->FisNFe1().NotasFiscais().Items(0).NFe().infNFeSupl.qrCode);
        EXPECT_EQ(impressora().waitForJob(), EscPos::feedLines(3));
        EXPECT_TRUE(previa.shown().isEmpty());
    }
    terminalDanfe("TELA");
    {
        const int v = venda();
        auto s = servico();
        ASSERT_TRUE(s->NFCeEnviar(info(v)));
        ASSERT_EQ(previa.shown().size(), 1);
        EXPECT_TRUE(previa.shown().at(0).text().contains(QStringLiteral("Via Consumidor")));
    }
}

// A CST 60 product sold at the counter in the normal regime: the NFC-e repeats the retained ST of
// the product's own posted purchase, and where the product has none the cashier is told the item
// once, after the document is issued (authorised, or stored in contingency when the send had no
// answer, or authorised under a new number after a duplicate), and never for a document refused.
struct CasoSemRetidoNFCe
{
    const char* nome;
    bool comprado;
    const char* vICMSSTRet;
    void (*roteiro)(ServicoNFCe&) = nullptr;
    bool emitida = true;
};

class CompraComoChegouServicoNFCe : public ServicoNFCe, public testing::WithParamInterface<CasoSemRetidoNFCe>
{
};

TEST_P(CompraComoChegouServicoNFCe, ItemSemRetidoDito)
{
    const CasoSemRetidoNFCe& c = GetParam();
    preparar(3);
    RecordingPresenter apresentador;
    RecordingPreviewer previa;
    executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_ICMS = 60, ID_CEST = '0300700' WHERE CODIGO = :P"),
             {{"P", simples}});
    // Another product under the same supplier's code was bought with its retained ST.
    const int outro = produto({{QStringLiteral("ID_CST_ICMS"), 60}, {QStringLiteral("ID_CST_PIS"), 49},
                               {QStringLiteral("ID_CST_COFINS"), 49}});
    comprasComRetido(c.comprado ? simples : outro, outro);
    const int v = venda();
    auto s = servico();
    if (c.roteiro)
        c.roteiro(*this);
    ASSERT_EQ(s->NFCeEnviar(info(v)), c.emitida) << erros.join(u'\n').toStdString();
    autoridade->restabelecer();
    EXPECT_EQ(pdv->FisNFe1().NotasFiscais()[0].NFe().Det[0].Imposto.ICMS.vICMSSTRet, dinheiro(c.vICMSSTRet));
    QStringList ditos;
    for (const auto& m : apresentador.messages())
        if (m.messageTitle == u"ICMS-ST retido")
            ditos << m.text;
    // After the user's name the message service puts first.
    const QString dito = QStringLiteral("O ICMS-ST retido anteriormente não foi informado no(s) item(ns) nº 1 (ITEM 1): "
                                        "nenhuma compra lançada e não cancelada desta empresa traz o ST retido desse "
                                        "produto. A nota segue sem esses valores.");
    const bool dito1 = !c.comprado && c.emitida;
    ASSERT_EQ(ditos.size(), dito1 ? 1 : 0) << ditos.join(u'\n').toStdString();
    if (dito1)
        EXPECT_TRUE(ditos.first().endsWith(dito)) << ditos.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casos, CompraComoChegouServicoNFCe,
                         testing::Values(CasoSemRetidoNFCe{"Comprado", true, "3.6"},
                                         CasoSemRetidoNFCe{"NuncaComprado", false, "0"},
                                         CasoSemRetidoNFCe{"NuncaCompradoSemRespostaContingencia", false, "0",
                                                           [](ServicoNFCe& t) { t.autoridade->queda(Q::ConexaoRecusada); }},
                                         CasoSemRetidoNFCe{"NuncaCompradoDuplicidade", false, "0",
                                                           [](ServicoNFCe& t) {
                                                               t.autoridade->roteirizarProximos(
                                                                   539, 1,
                                                                   QStringLiteral("Rejeição: Duplicidade de NF-e com "
                                                                                  "diferença na Chave de Acesso"));
                                                           }},
                                         CasoSemRetidoNFCe{"NuncaCompradoRecusada", false, "0",
                                                           [](ServicoNFCe& t) {
                                                               t.autoridade->roteirizarProximos(
                                                                   225, 1, QStringLiteral("Rejeição: Falha no Schema XML do "
                                                                                          "lote de NFe"));
                                                           },
                                                           false}),
                         [](const testing::TestParamInfo<CasoSemRetidoNFCe>& i) { return std::string(i.param.nome); });

} // namespace

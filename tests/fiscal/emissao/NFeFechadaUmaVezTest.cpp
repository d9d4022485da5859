// Every authorised NF-e is closed exactly once, whatever happens after the authority's answer: a
// closing left undone (the program killed, a failure) is finished by the key the program names,
// from the NF-e list ("Concluir | F6") or the wizard ("F3 | Transmitir"); a contingency NF-e keeps
// its closing and its own order when it is authorised the next day; a draft another terminal
// issued meanwhile is refused with nothing written; and a payment that waits for a register goes
// to the register the message names, an old one posted from the NF-e list ("Lançar no Caixa |
// F10"). Drafts are written through the wizard's logic, issued through its "F3 | Transmitir"
// (in the driver or here) against the strict simulated authority, and finished through the list
// and the wizard as a user presses their keys.

#include <future>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "fiscal/emissao/TEstadoNFe.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "tests/fiscal/emissao/FechamentoNFeTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"
#include "tests/support/TravaCaixaTeste.h"

namespace {

// The office's closing of the wizard's drafts (tests/fiscal/emissao/FechamentoNFeTeste.h).
class NFeFechadaUmaVezBase : public FechamentoNFeTeste
{
};

// --- Killed after the answer, finished by the key the program names ------------------------------

struct CasoMorta
{
    const char* nome;
    const char* tipo;  // the payment kind
    const char* passo; // where the driver's "F3 | Transmitir" is killed
    bool pelaLista;    // finished by the list's "Concluir | F6"; else by the wizard's F3
};

class NFeFechadaUmaVezMorta : public NFeFechadaUmaVezBase, public ::testing::WithParamInterface<CasoMorta>
{
};

// The wizard's "F3 | Transmitir" in the driver is killed with SIGKILL with the authority's answer
// written (not committed: the key went out, nothing stored) or stored (the closing written, not
// committed). After the restart the NF-e is finished by the key the program names, once: its
// sale closed, its order billed, its money posted once (the PIX in its bank account, the
// instalments left as the payment tab wrote them), its mails and DANFE as after a normal closing,
// and the authority holds one document. Pressed again, the key posts and mails nothing.
TEST_P(NFeFechadaUmaVezMorta, ConcluidaPelaTeclaQueOProgramaNomeia)
{
    const CasoMorta& caso = GetParam();
    const QString tipo = QString::fromLatin1(caso.tipo);
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    configurarEmail(servidor);
    empresaColunas({{QStringLiteral("EMAIL_NFE_ENVIA"), QStringLiteral("SIM")},
                    {QStringLiteral("EMAIL_ENVIA_XML"), QStringLiteral("SIM")},
                    {QStringLiteral("EMAIL_ENVIA_XML_EMAIL"), QStringLiteral("contador@exemplo.com.br")}});
    // The driver dates the document by the computer's clock: the instalments are due from then on.
    relogio.set(QDateTime::currentDateTime());
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    int p = 0;
    const int v = rascunhoDoPedido(tipo, p);
    const int parcelasAntes = parcelas(v);
    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    {
        ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                              {QStringLiteral("assistente"), QStringLiteral("7"), QString::number(v),
                               TestPki::instance().caPem(), QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens"),
                               QStringLiteral("--parar-em"), QString::fromLatin1(caso.passo)});
        ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(caso.passo))) << driver.terminar().join(u'\n').toStdString();
        driver.matar();
    }
    dm.DBConexao.open(params);
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    ASSERT_EQ(doNumero(numero).size(), 1) << "the authority authorised it before the kill";
    const bool respondida = QLatin1String(caso.passo) == QLatin1String("transmissaonfe.caixa");
    EXPECT_EQ(estado(v), respondida ? QStringLiteral("TRANSMITIDO|100|SIM|%1").arg(numero)
                                    : QStringLiteral("ABERTO|1|NAO|%1").arg(numero));
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
    EXPECT_EQ(lancamentos(v), 0);

    const int impressas = static_cast<int>(previa.shown().size());
    entrarComoGerente();
    const auto pressionar = [&] {
        tela.clear();
        if (caso.pelaLista) {
            // "Aberta" while the answer is not stored, "Transmitida" afterwards.
            QPointer<TFrmNotaFiscal> l = lista(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")) == u"1" ? 0 : 1, v);
            ASSERT_TRUE(l) << "listed";
            // The row names the key that finishes it, and the list offers it, while there is
            // something to finish; once closed the key does nothing, and its action says why.
            if (coluna(v, QStringLiteral("STATUS")) != u"FECHADO") {
                EXPECT_TRUE(pendencia(*l).contains(QStringLiteral("Concluir | F6"))) << pendencia(*l).toStdString();
                EXPECT_TRUE(l->pnConcluir->isEnabled());
                QTest::keyClick(l->edtLoc, Qt::Key_F6);
            } else {
                EXPECT_FALSE(l->pnConcluir->isEnabled());
                QTest::keyClick(l->edtLoc, Qt::Key_F6);
                EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
                l->BtnConcluirClick();
            }
            l->close();
        } else {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.VerificarInternet = [] { return true; };
            assistente.AbrirNFe(v);
            if (coluna(v, QStringLiteral("STATUS")) == u"FECHADO") {
                EXPECT_FALSE(assistente.PodeTransmitir()) << "nothing left to finish";
                return;
            }
            EXPECT_TRUE(assistente.SomenteLeitura().contains(QStringLiteral("conclua-a com \"F3 | Transmitir\"")))
                << assistente.SomenteLeitura().toStdString();
            ASSERT_TRUE(assistente.PodeTransmitir());
            EXPECT_EQ(assistente.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        }
    };
    pressionar();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero)) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(vendasDoPedido(p), 1);
    if (tipo == u"FPINSTANTANEO") {
        EXPECT_EQ(bancoDaVenda(v),
                  QStringList{QStringLiteral("pix|20.00|%1|ORIGEM: NFE | CÓDIGO DA VENDA: %2 | RECEBIMENTO DE PIX")
                                  .arg(numero)
                                  .arg(v)});
        EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    } else if (tipo == u"FPCREDITOLOJA") {
        EXPECT_EQ(lancamentos(v), 0);
        EXPECT_EQ(parcelas(v), parcelasAntes);
    } else {
        ASSERT_EQ(caixaDaVenda(v).size(), 1);
        EXPECT_TRUE(caixaDaVenda(v)[0].startsWith(tipo == u"FPDINHEIRO" ? QStringLiteral("DINHEIRO|A VISTA|20.00|")
                                                                        : QStringLiteral("C-CREDITO|CARTÃO CRÉDITO|20.00|")))
            << caixaDaVenda(v)[0].toStdString();
        EXPECT_TRUE(caixaDaVenda(v)[0].endsWith(QStringLiteral("|caixa")));
    }
    EXPECT_EQ(static_cast<int>(servidor.messages().size()), 2) << "the customer's and the accountant's";
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas + 1);

    // Pressed again: nothing is posted, mailed or printed twice.
    const int lancados = lancamentos(v);
    pressionar();
    if (caso.pelaLista) {
        EXPECT_TRUE(mostrou(QStringLiteral("já está concluída"))) << mostradas().join(u'\n').toStdString();
    }
    EXPECT_EQ(lancamentos(v), lancados);
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(static_cast<int>(servidor.messages().size()), 2);
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas + 1);
    EXPECT_EQ(doNumero(numero).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pagamentos, NFeFechadaUmaVezMorta,
    ::testing::Values(CasoMorta{"DinheiroRespostaNaoGravadaLista", "FPDINHEIRO", "transmissaonfe.retorno", true},
                      CasoMorta{"DinheiroRespostaGravadaLista", "FPDINHEIRO", "transmissaonfe.caixa", true},
                      CasoMorta{"DinheiroRespostaGravadaAssistente", "FPDINHEIRO", "transmissaonfe.caixa", false},
                      CasoMorta{"CartaoRespostaNaoGravadaLista", "FPCARTAOCREDITO", "transmissaonfe.retorno", true},
                      CasoMorta{"CartaoRespostaGravadaLista", "FPCARTAOCREDITO", "transmissaonfe.caixa", true},
                      CasoMorta{"CartaoRespostaGravadaAssistente", "FPCARTAOCREDITO", "transmissaonfe.caixa", false},
                      CasoMorta{"ParcelasRespostaNaoGravadaLista", "FPCREDITOLOJA", "transmissaonfe.retorno", true},
                      CasoMorta{"ParcelasRespostaGravadaLista", "FPCREDITOLOJA", "transmissaonfe.caixa", true},
                      CasoMorta{"ParcelasRespostaGravadaAssistente", "FPCREDITOLOJA", "transmissaonfe.caixa", false},
                      CasoMorta{"PixRespostaNaoGravadaLista", "FPINSTANTANEO", "transmissaonfe.retorno", true},
                      CasoMorta{"PixRespostaGravadaLista", "FPINSTANTANEO", "transmissaonfe.caixa", true},
                      CasoMorta{"PixRespostaGravadaAssistente", "FPINSTANTANEO", "transmissaonfe.caixa", false}),
    [](const ::testing::TestParamInfo<CasoMorta>& caso) { return std::string(caso.param.nome); });

// --- The rest ------------------------------------------------------------------------------------

class NFeFechadaUmaVez : public NFeFechadaUmaVezBase
{
};

// A closing that fails after the answer was stored (the order's row held by another terminal past
// the lock timeout) tells the user the key that finishes it; the list's row names it too, and the
// key closes the sale once the order is free.
TEST_F(NFeFechadaUmaVez, ConclusaoQueFalhouNomeiaATeclaQueAConclui)
{
    int p = 0;
    const int v = rascunhoDoPedido(QStringLiteral("FPDINHEIRO"), p);
    Connection outro;
    outro.open(dm.DBConexao.params());
    Transaction segura(outro);
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != u"transmissaonfe.autorizada" || segura.isActive())
            return;
        segura.start();
        Query q(outro, QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :P WITH LOCK"));
        q.setTransaction(&segura);
        q.param(QStringLiteral("P")).setInteger(p);
        q.open();
    });
    TFrmCadNFeLogica assistente(dm.DBConexao);
    assistente.VerificarInternet = [] { return true; };
    assistente.AbrirNFe(v);
    tela.answer(true);
    EXPECT_EQ(assistente.Transmitir(), Fim::Falhou);
    Checkpoint::setHandler({});
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|100|SIM|%1").arg(numero));
    EXPECT_TRUE(mostrou(QStringLiteral("a conclusão da venda falhou"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("Conclua a venda com \"Concluir | F6\" na lista de NF-e")));
    EXPECT_FALSE(mostrou(QStringLiteral("Transmita de novo")));
    EXPECT_TRUE(assistente.PodeTransmitir()) << "the wizard's F3 finishes it";
    EXPECT_EQ(lancamentos(v), 0);
    segura.rollback();
    outro.close();

    entrarComoGerente();
    QPointer<TFrmNotaFiscal> l = lista(1, v);
    ASSERT_TRUE(l);
    EXPECT_EQ(pendencia(*l), QStringLiteral("NÃO CONCLUÍDA: Concluir | F6"));
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F6);
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero)) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    ASSERT_TRUE(l->DBGrid2->currentIndex().isValid());
    l->close();
}

// An NF-e from an order issued in contingency closes and bills its order; the next day it is sent
// from the list's "Contingência" tab (its "Alterar", then the wizard's "F3 | Transmitir"): it is
// authorised, stays closed, its order billed once, its money posted once, and nobody is told to
// cancel it. A row an earlier version left as 'TRANSMITIDO' after that send is finished by the
// list's key: the closing finds the order billed by this very sale and goes on.
TEST_F(NFeFechadaUmaVez, ContingenciaDoPedidoEnviadaNoDiaSeguinte)
{
    int p = 0;
    const int v = rascunhoDoPedido(QStringLiteral("FPDINHEIRO"), p);
    emitirEmContingencia(v);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    EXPECT_TRUE(autoridade->documentos().isEmpty());

    // The next day, on the office's computer, whose user has a register of his own (the list's
    // "Alterar" asks for one).
    relogio.set(relogio.now().addDays(1));
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    TFimTransmissao enviada = Fim::Nada;
    TFrmNotaFiscal::AbrirCadNFe = [&](QWidget*, const TAberturaCadNFe& a) {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.VerificarInternet = [] { return true; };
        assistente.AbrirNFe(a.Codigo);
        ASSERT_TRUE(assistente.PodeTransmitir());
        enviada = assistente.Transmitir();
    };
    // The state the answer is stored over, read in the answer's own transaction before it commits.
    QString situacaoComAResposta;
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo == u"transmissaonfe.retorno")
            situacaoComAResposta = coluna(v, QStringLiteral("STATUS"));
    });
    QPointer<TFrmNotaFiscal> l = lista(6, v);
    ASSERT_TRUE(l);
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F3);
    l->close();
    Checkpoint::setHandler({});
    EXPECT_EQ(situacaoComAResposta, QStringLiteral("FECHADO")) << "storing the answer never lowers the state";
    EXPECT_EQ(enviada, Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|150|SIM|1"));
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(vendasDoPedido(p), 1);
    EXPECT_EQ(documentosDoPedido(p), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    EXPECT_FALSE(mostrou(QStringLiteral("Cancele"))) << mostradas().join(u'\n').toStdString();

    // As an earlier version left it: the send wrote 'TRANSMITIDO' over the closed sale.
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'TRANSMITIDO' WHERE CODIGO = :V"), {{"V", v}});
    });
    l = lista(1, v);
    ASSERT_TRUE(l);
    EXPECT_EQ(pendencia(*l), QStringLiteral("NÃO CONCLUÍDA: Concluir | F6"));
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F6);
    l->close();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|150|SIM|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("Cancele"))) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

// A payment that finds no register open waits for the register of the user who transmitted the
// NF-e, as the message says, not for the draft's creator's: the creator's opening leaves it, the
// transmitting user's opening posts it there, once. One older than the recovery's bound is not
// moved by an opening; the list names its key and "Lançar no Caixa | F10" posts it into the user's
// open register, once.
TEST_F(NFeFechadaUmaVez, PagamentoAguardandoVaiAoCaixaQueAMensagemNomeia)
{
    // ANA writes the drafts and closes her register; GERENTE transmits them from his, which closes
    // while each is at the authority: the older one ten days before the other.
    const int antiga = rascunho(QStringLiteral("FPDINHEIRO"));
    const int recente = rascunho(QStringLiteral("FPDINHEIRO"));
    tela.answer(true);
    ASSERT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();
    entrarComoGerente();
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo == u"transmissaonfe.autorizada") {
            tela.answer(true);
            EXPECT_GT(FecharCaixaDoOperador(dm), 0) << mostradas().join(u'\n').toStdString();
        }
    });
    for (const int v : {antiga, recente}) {
        SCOPED_TRACE(v);
        if (v == recente)
            relogio.set(relogio.now().addDays(10));
        ASSERT_GT(abrirCaixa(), 0);
        tela.clear();
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.VerificarInternet = [] { return true; };
        assistente.AbrirNFe(v);
        tela.answer(true);
        ASSERT_EQ(assistente.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("O usuário GERENTE não tem caixa aberto agora")))
            << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("será lançado no próximo caixa que GERENTE abrir")));
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    }
    Checkpoint::setHandler({});

    // The creator's next register takes neither.
    entrarComoAna();
    const int caixaDaAna = abrirCaixa();
    ASSERT_GT(caixaDaAna, 0);
    EXPECT_TRUE(caixaDaVenda(antiga).isEmpty());
    EXPECT_TRUE(caixaDaVenda(recente).isEmpty());

    // The transmitting user's next register takes the recent one, once; the older one is left to
    // the office, as the opening tells.
    entrarComoGerente();
    tela.clear();
    const int proximo = abrirCaixa();
    ASSERT_GT(proximo, 0);
    EXPECT_EQ(caixaDaVenda(recente).size(), 1);
    EXPECT_EQ(movimentos(recente, proximo), 1);
    EXPECT_TRUE(caixaDaVenda(antiga).isEmpty()) << "older than the bound: the office decides";
    EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\""))) << mostradas().join(u'\n').toStdString();

    QPointer<TFrmNotaFiscal> l = lista(1, antiga);
    ASSERT_TRUE(l);
    EXPECT_EQ(pendencia(*l), QStringLiteral("AGUARDANDO CAIXA: Lançar no Caixa | F10"));
    tela.clear();
    tela.answer(true);
    QTest::keyClick(l->edtLoc, Qt::Key_F10);
    EXPECT_EQ(movimentos(antiga, proximo), 1) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("lançado no caixa %1").arg(proximo)));
    l->close();
    // Pressed again: it waits for nothing, the key does nothing, and its action says so.
    l = lista(1, antiga);
    ASSERT_TRUE(l);
    EXPECT_EQ(pendencia(*l), QString());
    EXPECT_FALSE(l->pnLancarCaixa->isEnabled());
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F10);
    EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
    l->BtnLancarCaixaClick();
    EXPECT_TRUE(mostrou(QStringLiteral("não aguarda caixa"))) << mostradas().join(u'\n').toStdString();
    l->close();
    EXPECT_EQ(caixaDaVenda(antiga).size(), 1);
    EXPECT_EQ(caixaDaVenda(recente).size(), 1);
}

// A contingency NF-e paid in cash, closed with its money in ANA's register, is denied when the
// office sends it the next day, after the office user's register closed: the denial is stored as
// the authority gave it and the cash to hand back waits. The NF-e list shows the refund waiting
// under "Denegada" with its key; an opening ten days later leaves it to the office, and "Lançar no
// Caixa | F10" hands the cash back out of the user's open register, once.
TEST_F(NFeFechadaUmaVez, ContingenciaDenegadaDepoisDevolveODinheiroPelaLista)
{
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    // The next day the office sends it; its user's register closes while the wizard is open.
    const TFimTransmissao enviada = denegadaPeloEscritorio(v);
    if (HasFailure())
        return;
    EXPECT_EQ(enviada, Fim::Falhou);
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}}),
              1);
    // The message names the key that finishes it, in the list that shows it.
    EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\" na aba \"Denegada\" da lista de NF-e")))
        << mostradas().join(u'\n').toStdString();

    // Ten days on, the user's next register leaves it to the office, as the opening says.
    relogio.set(relogio.now().addDays(10));
    tela.clear();
    const int proximo = abrirCaixa();
    ASSERT_GT(proximo, 0);
    EXPECT_EQ(movimentos(v, proximo), 0) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\""))) << mostradas().join(u'\n').toStdString();

    QPointer<TFrmNotaFiscal> l = lista(5, v);
    ASSERT_TRUE(l) << "listed under Denegada";
    EXPECT_EQ(pendencia(*l), QStringLiteral("ESTORNO AGUARDANDO CAIXA: Lançar no Caixa | F10"));
    tela.clear();
    tela.answer(true);
    QTest::keyClick(l->edtLoc, Qt::Key_F10);
    l->close();
    EXPECT_TRUE(mostrou(QStringLiteral("Estorno da venda %1 lançado no caixa %2.").arg(v).arg(proximo)))
        << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(TRIM(TIPO_MOVIMENTO) || ':' || TRIM(DC) || ':' || "
                                   "CAST(COALESCE(VLR_DEBITO, 0) AS NUMERIC(18,2)), ' ') FROM CAIXA_MOVIMENTO "
                                   "WHERE ID_VENDA = :V AND ID_CAIXA = :C"),
                    {{"V", v}, {"C", proximo}}),
              QStringLiteral("ESTORNO VENDA:DEBITO:20.00"));
    // Pressed again: nothing waits, the key does nothing, and its action hands nothing back twice.
    l = lista(5, v);
    ASSERT_TRUE(l);
    EXPECT_EQ(pendencia(*l), QString());
    EXPECT_FALSE(l->pnLancarCaixa->isEnabled());
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F10);
    EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
    l->BtnLancarCaixaClick();
    l->close();
    EXPECT_TRUE(mostrou(QStringLiteral("não aguarda caixa"))) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(movimentos(v, proximo), 1);
}

// Two terminals on the shop's server transmit one draft through the wizard's "F3 | Transmitir":
// terminal B read the draft and stopped before its status write while terminal A issued it. In
// one order A finished first; in the other A holds its send (the sale's turn with the authority,
// which is never waited for) and B, let go, runs to its end while A is held. The authority holds
// one document, the sale is closed once with one movement, and B is refused with the reason of
// its order, writing nothing back.
TEST_F(NFeFechadaUmaVez, ServidorDoisTerminaisTransmitemUmRascunho)
{
    const auto params = levarAoServidor(QStringLiteral("nfe-fechada-dois-terminais.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const auto assistente = [&](int v, const QStringList& extra = {}) {
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                                                QStringList{QStringLiteral("assistente"), QStringLiteral("7"),
                                                            QString::number(v), TestPki::instance().caPem(),
                                                            QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")}
                                                    + extra);
    };
    struct Caso
    {
        const char* nome;
        bool aEmEnvio;       // A held in its send while B goes on; else A finished first
        const char* estadoB; // the sale as B leaves it: "STATUS|NFE_SITUACAOCODIGO|" and the number
        const char* razao;   // what B is told
    };
    const Caso casos[] = {
        {"A terminou antes", false, "FECHADO|100|", "já foi autorizada pela SEFAZ e não pode mais ser alterada."},
        {"A no meio do envio", true, "ABERTO|1|", "está sendo transmitida no terminal CAIXA-01 desde "}};
    int numero = 0;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = rascunho(QStringLiteral("FPDINHEIRO"));
        ++numero;
        QStringList saidaA;
        QStringList saidaB;
        {
            auto b = assistente(v, {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.status")});
            ASSERT_TRUE(b->esperarParada(QStringLiteral("transmissaonfe.status")));
            if (caso.aEmEnvio) {
                auto a = assistente(v, {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.enviar")});
                ASSERT_TRUE(a->esperarParada(QStringLiteral("transmissaonfe.enviar")));
                b->continuar();
                saidaB = b->terminar();
                a->continuar();
                saidaA = a->terminar();
            } else {
                auto a = assistente(v);
                saidaA = a->terminar();
                b->continuar();
                saidaB = b->terminar();
            }
        }
        ASSERT_FALSE(saidaA.isEmpty());
        ASSERT_FALSE(saidaB.isEmpty());
        EXPECT_EQ(saidaA[0], QStringLiteral("TRANSMITIDA %1 FECHADO|100|%2").arg(static_cast<int>(Fim::Concluida)).arg(numero))
            << saidaA.join(u'\n').toStdString();
        EXPECT_EQ(saidaB[0], QStringLiteral("TRANSMITIDA %1 %2%3")
                                 .arg(static_cast<int>(Fim::Falhou))
                                 .arg(QString::fromLatin1(caso.estadoB))
                                 .arg(numero))
            << saidaB.join(u'\n').toStdString();
        const QString razao = saidaB.mid(1).join(u'\n');
        EXPECT_TRUE(razao.contains(QString::fromUtf8(caso.razao))) << razao.toStdString();
        EXPECT_EQ(doNumero(numero).size(), 1);
        EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|%1").arg(numero));
        EXPECT_EQ(caixaDaVenda(v).size(), 1);
    }
    QFile::remove(params->database);
}

// An NF-e whose closing was left undone is finished on two terminals at once (the list's
// "Concluir | F6" in two drivers, the first held with its closing written, not committed), then
// once more from this terminal's list: one closing, the order billed once, one movement.
TEST_F(NFeFechadaUmaVez, ServidorConcluidaEmDoisTerminaisLancaUmaVez)
{
    int p = 0;
    const int v = rascunhoDoPedido(QStringLiteral("FPDINHEIRO"), p);
    const auto params = levarAoServidor(QStringLiteral("nfe-fechada-concluida-duas-vezes.fdb"));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    const auto driver = [&](const char* modo, const QStringList& extra = {}) {
        return std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_FISCAL_CARGA), *params,
                                                QStringList{QString::fromLatin1(modo), QStringLiteral("7"),
                                                            QString::number(v), TestPki::instance().caPem(),
                                                            QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")}
                                                    + extra);
    };
    {
        auto morta = driver("assistente", {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.caixa")});
        ASSERT_TRUE(morta->esperarParada(QStringLiteral("transmissaonfe.caixa")));
        morta->matar();
    }
    ASSERT_EQ(estado(v), QStringLiteral("TRANSMITIDO|100|SIM|1"));
    QStringList primeira;
    QStringList segunda;
    {
        auto x = driver("concluir", {QStringLiteral("--parar-em"), QStringLiteral("transmissaonfe.caixa")});
        ASSERT_TRUE(x->esperarParada(QStringLiteral("transmissaonfe.caixa")));
        auto y = driver("concluir");
        x->continuar();
        primeira = x->terminar();
        segunda = y->terminar();
    }
    ASSERT_FALSE(primeira.isEmpty());
    ASSERT_FALSE(segunda.isEmpty());
    EXPECT_EQ(primeira[0], QStringLiteral("CONCLUIDA %1 FECHADO|100|1").arg(static_cast<int>(Fim::Concluida)))
        << primeira.join(u'\n').toStdString();
    EXPECT_TRUE(segunda[0].endsWith(QStringLiteral(" FECHADO|100|1"))) << segunda.join(u'\n').toStdString();
    EXPECT_NE(segunda[0], primeira[0]) << "the second closes nothing";
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));

    entrarComoGerente();
    QPointer<TFrmNotaFiscal> l = lista(1, v);
    ASSERT_TRUE(l);
    EXPECT_EQ(pendencia(*l), QString());
    EXPECT_FALSE(l->pnConcluir->isEnabled());
    tela.clear();
    QTest::keyClick(l->edtLoc, Qt::Key_F6);
    EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
    l->BtnConcluirClick();
    EXPECT_TRUE(mostrou(QStringLiteral("já está concluída"))) << mostradas().join(u'\n').toStdString();
    l->close();
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    EXPECT_EQ(doNumero(1).size(), 1);
    QFile::remove(params->database);
}

// --- "Lançar no Caixa | F10" beside the closing of the register it posts into --------------------

class MesmaTravaCaixaNFe : public NFeFechadaUmaVezBase, public ::testing::WithParamInterface<bool>
{
protected:
    QStringList fechamentosQueNaoBatem()
    {
        Query q(dm.DBConexao, FechamentosQueNaoBatemSql());
        QStringList r;
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
};

// A contingency NF-e paid in cash in ANA's register, which closed, is denied when the office sends
// it; no register of the office's user is open then, so the cash to hand back waits. Days later
// GERENTE opens a register (which leaves the old refund to the office) and presses "Lançar no
// Caixa | F10" on the "Denegada" row while another terminal closes that very register. Each order
// of events: the closing holds the register (counted, not committed) while F10 waits for it; or
// F10 holds it (the reversal written, not committed) while the closing waits. The cash leaves once
// from a register open when it left, or keeps waiting and says so; the closed register's stored
// totals equal its movements.
TEST_P(MesmaTravaCaixaNFe, ServidorLancarNoCaixaEFechamentoAoMesmoTempo)
{
    const bool fechamentoPrimeiro = GetParam();
    // The closing runs in another program, on the computer's clock: the register opens by it.
    // Midday, so that the emission's date is the same day in the computer's zone and in the
    // shop's state, whatever the hour the test runs at.
    relogio.set(QDateTime(QDate::currentDate().addDays(-11), QTime(12, 0)));
    const auto params =
        levarAoServidor(QStringLiteral("mesma-trava-caixa-nfe-%1.fdb").arg(fechamentoPrimeiro ? u'f' : u'e'));
    ASSERT_TRUE(params.has_value()) << TestServer::motivo().toStdString();
    EsperarTravasSemPressa(dm.DBConexao, *params);
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    (void)denegadaPeloEscritorio(v);
    if (HasFailure())
        return;
    ASSERT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << mostradas().join(u'\n').toStdString();
    const QString aguardando = QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V");
    ASSERT_EQ(valorInteiro(aguardando, {{"V", v}}), 1);

    relogio.set(relogio.now().addDays(10));
    const int proximo = abrirCaixa();
    ASSERT_GT(proximo, 0);
    ASSERT_EQ(movimentos(v, proximo), 0) << "left to the office by the opening";

    const QStringList fecharGerente{QStringLiteral("fechar"), QStringLiteral("8"), QStringLiteral("CAIXA-01")};
    QPointer<TFrmNotaFiscal> l = lista(5, v);
    ASSERT_TRUE(l) << "listed under Denegada";
    tela.clear();
    tela.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
    QStringList saidaFechamento;
    bool esperou = false;
    if (fechamentoPrimeiro) {
        // The closing's program, held before its commit, is let go once F10 waits for the
        // register on this terminal.
        std::promise<bool> parado;
        std::thread fechador([&] {
            ProgramaDriver fechamento(QStringLiteral(ZAVO_PDV_CARGA), *params,
                                      fecharGerente + QStringList{QStringLiteral("--parar-em"), QStringLiteral("fechamento.caixa")});
            const bool ok = fechamento.esperarParada(QStringLiteral("fechamento.caixa"));
            parado.set_value(ok);
            if (!ok)
                return;
            Connection monitor;
            monitor.open(*params);
            esperou = EsperarNaTravaDoCaixa(monitor, QCoreApplication::applicationPid());
            fechamento.continuar();
            saidaFechamento = fechamento.terminar();
        });
        const bool ok = parado.get_future().get();
        if (ok)
            QTest::keyClick(l->edtLoc, Qt::Key_F10);
        fechador.join();
        ASSERT_TRUE(ok);
        EXPECT_TRUE(esperou) << "F10 never waited for the register";
    } else {
        std::unique_ptr<ProgramaDriver> fechamento;
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo != u"aguardando.estorno.antes_commit" || fechamento)
                return;
            fechamento = std::make_unique<ProgramaDriver>(QStringLiteral(ZAVO_PDV_CARGA), *params, fecharGerente);
            esperou = EsperarNaTravaDoCaixa(dm.DBConexao, fechamento->pid());
        });
        QTest::keyClick(l->edtLoc, Qt::Key_F10);
        Checkpoint::setHandler({});
        ASSERT_TRUE(fechamento) << "F10 never reached its commit: " << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(esperou) << "the closing never waited for the register";
        saidaFechamento = fechamento->terminar();
    }
    l->close();
    ASSERT_EQ(saidaFechamento.size(), 1);
    // Refused because the movements changed meanwhile: closed again as they now stand.
    if (!saidaFechamento.at(0).startsWith(QStringLiteral("FECHADO "))) {
        EXPECT_TRUE(saidaFechamento.at(0).contains(QStringLiteral("Os movimentos do caixa mudaram")))
            << saidaFechamento.at(0).toStdString();
        ProgramaDriver outra(QStringLiteral(ZAVO_PDV_CARGA), *params, fecharGerente);
        saidaFechamento = outra.terminar();
    }
    EXPECT_EQ(saidaFechamento, QStringList{QStringLiteral("FECHADO %1").arg(proximo)});

    if (fechamentoPrimeiro) {
        // The register closed under F10: nothing left it, the refund still waits, and the user is
        // told the register is no longer open.
        EXPECT_TRUE(mostrou(QStringLiteral("O caixa %1 não está aberto").arg(proximo))) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(movimentos(v, proximo), 0);
        EXPECT_EQ(valorInteiro(aguardando, {{"V", v}}), 1);
    } else {
        EXPECT_TRUE(mostrou(QStringLiteral("Estorno da venda %1 lançado no caixa %2.").arg(v).arg(proximo)))
            << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT LIST(TRIM(TIPO_MOVIMENTO) || ':' || TRIM(DC) || ':' || "
                                       "CAST(COALESCE(VLR_DEBITO, 0) AS NUMERIC(18,2)), ' ') FROM CAIXA_MOVIMENTO "
                                       "WHERE ID_VENDA = :V AND ID_CAIXA = :C AND ESTORNADO = 'NAO'"),
                        {{"V", v}, {"C", proximo}}),
                  QStringLiteral("ESTORNO VENDA:DEBITO:20.00"));
        EXPECT_EQ(valorInteiro(aguardando, {{"V", v}}), 0);
    }
    // ANA's register keeps what it counted.
    EXPECT_EQ(movimentos(v, caixa()), 1);
    EXPECT_EQ(fechamentosQueNaoBatem().join(u' ').toStdString(), std::string());
    QFile::remove(params->database);
}

INSTANTIATE_TEST_SUITE_P(Ordens, MesmaTravaCaixaNFe, ::testing::Bool(), [](const auto& caso) {
    return caso.param ? std::string("FechamentoPrimeiro") : std::string("LancamentoPrimeiro");
});

} // namespace

// A contingency NF-e is sent whatever becomes of its closing, and the sale waiting for that
// closing keeps its order; the authority's answer about a key is read by one rule wherever it
// arrives, so a denial learnt after a lost answer is recorded; and every message the NF-e's
// transmission and its list show states what is so, naming a key offered where the row stands.
// Drafts are written through the wizard's logic, issued through its "F3 | Transmitir" (in the
// driver, killed, or here), and finished through the NF-e list as a user presses its keys, against
// the strict simulated authority.

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TDocumentoFiscal.h"
#include "core/TSituacaoVenda.h"
#include "core/TTransicaoVenda.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/ui/MessagePresenter.h"
#include "pos/pedidos/TPedidoDaVenda.h"
#include "pos/venda/TFrmPDVLogica.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/SituacaoDeTeste.h"
#include "tests/support/TestPki.h"

namespace {

// The NF-e list's tabs, as the user sees them.
constexpr int AbaAberta = 0;
constexpr int AbaTransmitida = 1;
constexpr int AbaDuplicidade = 3;
constexpr int AbaDenegada = 5;
constexpr int AbaContingencia = 6;

class VendaUmaSituacaoBase : public AssistenteNFeTeste
{
protected:
    // Draft AVenda issued and closed (number 90) carrying order APedido, through the program's
    // moves: as an earlier version let a second sale bill an order.
    void vigenteComOPedido(int AVenda, int APedido)
    {
        SituacaoDeTeste::Levar(dm.DBConexao, AVenda,
                               {{QStringLiteral("ID_PEDIDO"), APedido, {}},
                                {QStringLiteral("STATUS"), QStringLiteral("FECHADO"), {}},
                                {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}},
                                {QStringLiteral("NFE_TRANSMITIDO"), QStringLiteral("SIM"), {}},
                                {QStringLiteral("NUMERO_NOTAFISCAL"), 90, {}}});
    }
    void SetUp() override
    {
        AssistenteNFeTeste::SetUp();
        // The office's administrator, who may act on the list.
        inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        TFrmNotaFiscal::AbrirCadNFe = {};
        AssistenteNFeTeste::TearDown();
    }

    // Sale v issued in contingency by the wizard's "F3 | Transmitir", the run stopped after its
    // outcome was stored and before its closing.
    void emitidaSemFechamento(int v)
    {
        Checkpoint::setHandler([](const QString& passo) {
            if (passo == u"transmissaonfe.caixa")
                throw std::runtime_error("queda simulada");
        });
        {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.AbrirNFe(v);
            assistente.VerificarInternet = [] { return false; };
            tela.answer(true);
            EXPECT_EQ(assistente.Transmitir(), Fim::Falhou);
        }
        Checkpoint::setHandler({});
        ASSERT_EQ(estado(v), QStringLiteral("CONTIGENCIA|7|NAO|1"));
    }
    // A draft the wizard imports from a new order p, paid in cash and saved; its CODIGO.
    int rascunhoDoPedido(int& p)
    {
        p = pedido();
        TFrmCadNFeLogica l(dm.DBConexao);
        EXPECT_TRUE(l.ImportarPedido(p)) << mostradas().join(u'\n').toStdString();
        const int v = l.Venda();
        l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formas.value(QStringLiteral("FPDINHEIRO")));
        EXPECT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
        return v;
    }
    void entrarComoGerente()
    {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    }
    // The NF-e list on tab `aba`, every date listed, sale v selected; null when v is not listed.
    QPointer<TFrmNotaFiscal> lista(int aba, int v)
    {
        QPointer<TFrmNotaFiscal> l = CriarFormulario<TFrmNotaFiscal>();
        l->show();
        l->TabSet1->setCurrentIndex(aba);
        l->maskInicio->setText(QStringLiteral("01/01/2000"));
        l->maskFim->setText(QStringLiteral("31/12/2099"));
        l->btnFiltrarClick();
        for (int linha = 0; linha < l->Linhas(); ++linha) {
            l->DBGrid2->setCurrentIndex(l->DBGrid2->model()->index(linha, 0));
            if (l->CodigoSelecionado() == v)
                return l;
        }
        l->close();
        return nullptr;
    }
    // Key `tecla` on sale v's row of tab `aba`; false when the row is not listed there.
    bool pressionar(int aba, int v, Qt::Key tecla)
    {
        QPointer<TFrmNotaFiscal> l = lista(aba, v);
        if (!l)
            return false;
        tela.clear();
        QTest::keyClick(l->edtLoc, tecla);
        if (l)
            l->close();
        return true;
    }
    // The "Pagamento" column of sale v's row on tab `aba`: what is left of its sale, and the key.
    QString pendencia(int aba, int v)
    {
        QPointer<TFrmNotaFiscal> l = lista(aba, v);
        if (!l)
            return QStringLiteral("<não listada>");
        const int linha = l->DBGrid2->currentIndex().row();
        const QString texto = l->DBGrid2->model()->index(linha, l->DBGrid2->model()->columnCount() - 1).data().toString();
        l->close();
        return texto;
    }
    // "Alterar | F3" opens the wizard on the row's NF-e, whose "F3 | Transmitir" is pressed.
    void transmitirPeloAssistente(TFimTransmissao& AFim)
    {
        TFrmNotaFiscal::AbrirCadNFe = [&AFim](QWidget*, const TAberturaCadNFe& a) {
            TFrmCadNFeLogica assistente(dmConexao->DBConexao);
            assistente.VerificarInternet = [] { return true; };
            assistente.AbrirNFe(a.Codigo);
            AFim = assistente.PodeTransmitir() ? assistente.Transmitir() : TFimTransmissao::Nada;
        };
    }
    int estornosAguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    int vigente(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}});
    }
    int quantasMostraram(const QString& trecho)
    {
        int n = 0;
        for (const QString& m : mostradas())
            n += m.contains(trecho) ? 1 : 0;
        return n;
    }
};

class VendaUmaSituacaoContingencia : public VendaUmaSituacaoBase
{
};

} // namespace

// A contingency NF-e closed with its cash in a register that has closed since is sent from the
// wizard; the authority denies it and the answer is lost. The next "F3 | Transmitir" is answered
// 205: the key's query tells the denial, which is stored as every denial is; the NF-e is no
// longer in force, not printable, and its cash waits to be handed back once.
TEST_F(VendaUmaSituacaoContingencia, ReenvioSemRespostaDepoisDaDenegacao)
{
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.AbrirNFe(v);
        assistente.VerificarInternet = [] { return false; };
        tela.answer(true);
        ASSERT_EQ(assistente.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    }
    ASSERT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|1"));
    ASSERT_EQ(caixaDaVenda(v).size(), 1);
    tela.answer(true);
    ASSERT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();
    const QStringList pago = caixaDaVenda(v);

    const auto enviar = [&] {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.VerificarInternet = [] { return true; };
        assistente.AbrirNFe(v);
        return assistente.PodeTransmitir() ? assistente.Transmitir() : Fim::Nada;
    };
    autoridade->roteirizarNumero(1, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    autoridade->quedaNaAutorizacao(A::TQueda::ConexaoDerrubada, 1);
    tela.clear();
    EXPECT_EQ(enviar(), Fim::Falhou);
    autoridade->restabelecer();
    ASSERT_EQ(doNumero(1).size(), 1);
    ASSERT_EQ(doNumero(1)[0].cStat, 302) << "denied before the answer was lost";
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|1")) << "nothing learnt yet";

    tela.clear();
    EXPECT_EQ(enviar(), Fim::Falhou);
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302"));
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), QString());
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLO_DENEGACAO")), doNumero(1)[0].nProt);
    EXPECT_TRUE(mostrou(QStringLiteral("NF-e denegada pela SEFAZ"))) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(vigente(v), 0);
    EXPECT_EQ(TDocumentoFiscal::Estado(TDocumentoFiscal::Ler(dm.DBConexao, v)), TDocumentoFiscal::TEstado::Denegado);
    EXPECT_EQ(caixaDaVenda(v), pago);
    EXPECT_EQ(estornosAguardando(v), 1);

    // On the list: under "Denegada" only, F10 names the waiting refund; F7 is no key of a denied
    // row (it does nothing there) and the print's action, run anyway, refuses it.
    entrarComoGerente();
    EXPECT_EQ(pendencia(AbaContingencia, v), QStringLiteral("<não listada>"));
    EXPECT_EQ(pendencia(AbaDenegada, v), QStringLiteral("ESTORNO AGUARDANDO CAIXA: Lançar no Caixa | F10"));
    {
        QPointer<TFrmNotaFiscal> l = lista(AbaDenegada, v);
        ASSERT_TRUE(l);
        EXPECT_FALSE(l->pnImprimir->isEnabled());
        EXPECT_TRUE(l->pnLancarCaixa->isEnabled());
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F7);
        EXPECT_TRUE(mostradas().isEmpty()) << mostradas().join(u'\n').toStdString();
        l->BtnImprimirClick();
        l->close();
    }
    EXPECT_TRUE(mostrou(QStringLiteral("A NF-e 1 foi denegada pela SEFAZ"))) << mostradas().join(u'\n').toStdString();
    // Sent again: refused, nothing sent, the refund still waits once.
    const int envios = doNumero(1).size();
    tela.clear();
    EXPECT_NE(enviar(), Fim::Concluida);
    EXPECT_EQ(doNumero(1).size(), envios);
    EXPECT_EQ(estornosAguardando(v), 1);

    // The user's next opening hands the cash back, once.
    usuario.EncerrarSessao();
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    const int aberto = abrirCaixa();
    ASSERT_GT(aberto, 0);
    EXPECT_EQ(movimentos(v, aberto), 1) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estornosAguardando(v), 0);
}

// The wizard's "F3 | Transmitir" of an NF-e from an order, without internet, in the driver,
// killed with SIGKILL once its contingency outcome is stored and before its closing commits. The
// order is held by that sale: this terminal (a second attachment) can import it neither at the
// counter nor into a new NF-e. The NF-e is sent from the "Contingência" tab even while its
// closing cannot commit (the order's row held by another terminal): the message names the key
// that closes it, and that key closes it, the order billed once.
TEST_F(VendaUmaSituacaoContingencia, MortaDepoisDaRespostaSeguraOPedido)
{
    relogio.set(QDateTime::currentDateTime());
    autoridade->setRelogio([] { return QDateTime::currentDateTime(); });
    int p = 0;
    const int v = rascunhoDoPedido(p);
    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    {
        ProgramaDriver driver(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                              {QStringLiteral("assistente"), QStringLiteral("7"), QString::number(v),
                               TestPki::instance().caPem(), QStringLiteral("CAIXA-01"), QStringLiteral("offline"),
                               QStringLiteral("--mensagens"), QStringLiteral("--parar-em"),
                               QStringLiteral("transmissaonfe.caixa")});
        ASSERT_TRUE(driver.esperarParada(QStringLiteral("transmissaonfe.caixa")))
            << driver.terminar().join(u'\n').toStdString();
        driver.matar();
    }
    dm.DBConexao.open(params);
    ASSERT_EQ(estado(v), QStringLiteral("CONTIGENCIA|7|NAO|1"));
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
    EXPECT_TRUE(autoridade->documentos().isEmpty());

    // The counter's F12: the order is not offered, and asked by its number it is refused.
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT COUNT(*) FROM VIEW_PEDIDOSVENDAS WHERE CODIGO = :C AND ")
                                  + TFrmPDVLogica::ConfigPedidoProcurar().Filtro);
        q.param(QStringLiteral("C")).setInteger(p);
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 0) << "not offered by F12";
        Transaction t(dm.DBConexao);
        t.start();
        // Named as what holds it: the NF-e's number, waiting for its closing; never an open sale.
        const QString recusa = TPedidoDaVenda::RecusaImportar(dm.DBConexao, &t, 1, p, 0);
        t.rollback();
        EXPECT_TRUE(recusa.contains(QStringLiteral("na NF-e 1 (venda %1)").arg(v))) << recusa.toStdString();
        EXPECT_TRUE(recusa.contains(QString::fromUtf8(
            TSituacaoVenda::Respostas(TSituacaoVenda::TSituacao::NFeContingenciaAFechar).Descricao)))
            << recusa.toStdString();
        EXPECT_FALSE(recusa.contains(QStringLiteral("venda aberta"))) << recusa.toStdString();
    }
    // The wizard's F6 into a new NF-e.
    {
        TFrmCadNFeLogica outra(dm.DBConexao);
        tela.clear();
        EXPECT_FALSE(outra.ImportarPedido(p));
        EXPECT_TRUE(mostrou(QStringLiteral("Pedido %1 já está na NF-e 1 (venda %2)").arg(p).arg(v)))
            << mostradas().join(u'\n').toStdString();
    }
    EXPECT_EQ(vendasDoPedido(p), 1);

    // "Contingência": the row names the key that closes it; "Alterar | F3" sends it while the
    // order's row is held by another terminal past the lock timeout.
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    EXPECT_EQ(pendencia(AbaContingencia, v), QStringLiteral("NÃO CONCLUÍDA: Concluir | F6"));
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
    TFimTransmissao enviada = Fim::Nada;
    transmitirPeloAssistente(enviada);
    ASSERT_TRUE(pressionar(AbaContingencia, v, Qt::Key_F3));
    Checkpoint::setHandler({});
    EXPECT_EQ(enviada, Fim::Falhou);
    ASSERT_EQ(doNumero(1).size(), 1) << "sent though its closing could not commit";
    EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|150|SIM|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("Conclua a venda com \"Concluir | F6\" na lista de NF-e")))
        << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    segura.rollback();
    outro.close();

    // The key the message names, where the row stands now.
    EXPECT_EQ(pendencia(AbaTransmitida, v), QStringLiteral("NÃO CONCLUÍDA: Concluir | F6"));
    ASSERT_TRUE(pressionar(AbaTransmitida, v, Qt::Key_F6));
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|150|SIM|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(vendasDoPedido(p), 1);
    EXPECT_EQ(documentosDoPedido(p), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    EXPECT_EQ(doNumero(1).size(), 1);
}

// A contingency NF-e from an order whose closing was stopped after its outcome was stored, later
// known denied by its denial's protocol only (the status still 'CONTIGENCIA', as a path of an
// earlier version left it): the sale is denied, not waiting for its closing. The list shows it
// under "Denegada" without "Concluir | F6", and F6 there closes nothing and posts nothing: the
// row, the order, the register and the receivables stay as they were.
TEST_F(VendaUmaSituacaoContingencia, DenegadaSoPeloProtocoloNaoEConcluidaPeloF6)
{
    int p = 0;
    const int v = rascunhoDoPedido(p);
    ASSERT_NO_FATAL_FAILURE(emitidaSemFechamento(v));
    SituacaoDeTeste::Levar(dm.DBConexao, v,
                           {{QStringLiteral("NFE_PROTOCOLO_DENEGACAO"), QStringLiteral("135260000000777"), {}}});
    const QString receber = QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V");
    const int titulos = valorInteiro(receber, {{"V", v}});

    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    const QString linha = pendencia(AbaDenegada, v);
    EXPECT_NE(linha, QStringLiteral("<não listada>"));
    EXPECT_FALSE(linha.contains(QStringLiteral("Concluir"))) << linha.toStdString();
    ASSERT_TRUE(pressionar(AbaDenegada, v, Qt::Key_F6));
    EXPECT_EQ(estado(v), QStringLiteral("CONTIGENCIA|7|NAO|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("ABERTO"));
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    EXPECT_EQ(valorInteiro(receber, {{"V", v}}), titulos);
    EXPECT_EQ(estornosAguardando(v), 0);
}

// An order an earlier version let another sale bill while a contingency NF-e of it waited for its
// closing: the NF-e is still sent from the "Contingência" tab, and its refused closing says what
// to do on the tab where the row stands then ("Transmitida": "Cancelar | F4"), which that tab
// offers: F4 there asks for the cancellation instead of answering that it was never sent.
TEST_F(VendaUmaSituacaoContingencia, PedidoFaturadoPorOutraVendaAEnviadaDizOQueFazer)
{
    int p = 0;
    const int v = rascunhoDoPedido(p);
    ASSERT_NO_FATAL_FAILURE(emitidaSemFechamento(v));
    // As an earlier version let it happen: another sale in force billed the order.
    const int outra = rascunho(QStringLiteral("FPDINHEIRO"));
    vigenteComOPedido(outra, p);
    executar(QStringLiteral("UPDATE PEDIDOS SET STATUS = 'FATURADO' WHERE CODIGO = :P"), {{"P", p}});

    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    TFimTransmissao enviada = Fim::Nada;
    transmitirPeloAssistente(enviada);
    ASSERT_TRUE(pressionar(AbaContingencia, v, Qt::Key_F3));
    EXPECT_EQ(enviada, Fim::Falhou);
    ASSERT_EQ(doNumero(1).size(), 1) << "the contingency document is sent";
    EXPECT_EQ(estado(v), QStringLiteral("TRANSMITIDO|150|SIM|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("Ela está na aba \"Transmitida\": \"Cancelar | F4\"")))
        << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());

    // The tab the message names lists the row, and its F4 is the cancellation's: the justification
    // dialog opens (left with Esc) instead of "não foi enviada para a SEFAZ".
    QPointer<TFrmNotaFiscal> l = lista(AbaTransmitida, v);
    ASSERT_TRUE(l);
    tela.clear();
    QTimer::singleShot(0, [] {
        if (QWidget* dialogo = QApplication::activeModalWidget())
            dialogo->close();
    });
    QTest::keyClick(l->edtLoc, Qt::Key_F4);
    EXPECT_FALSE(mostrou(QStringLiteral("não foi enviada para a SEFAZ"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("Desistiu de cancelar a NF-e numero: 1"))) << mostradas().join(u'\n').toStdString();

    // Done as the message says: the NF-e is cancelled, and the order stays billed by the other
    // sale, which still carries it.
    tela.clear();
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeCancelar"), [](QWidget* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>(QStringLiteral("dbMemoJustificar")),
                             QStringLiteral("pedido faturado por outra venda"));
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        roteiro.esperar(QStringLiteral("FrmNotaFiscalSituacaoSEFAZ"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        tela.answer(true);
        QTest::keyClick(l->edtLoc, Qt::Key_F4);
    }
    l->close();
    EXPECT_TRUE(mostrou(QStringLiteral("cancelada com sucesso"))) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("CANCELADO"));
    EXPECT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
    EXPECT_EQ(coluna(outra, QStringLiteral("ID_PEDIDO")), QString::number(p));
}

// A contingency NF-e of an order, closed (its order billed), then denied when sent: the denial
// opens the order again only when no other sale in force carries it. One an earlier version let
// bill the same order keeps it billed.
TEST_F(VendaUmaSituacaoContingencia, DenegacaoReabreOPedidoSoSemOutraVendaVigente)
{
    struct Caso
    {
        const char* nome;
        bool outraVigente;
        const char* pedido; // the order's STATUS after the denial
    };
    const Caso casos[] = {
        {"so a NF-e denegada", false, "ABERTO"},
        {"outra venda vigente com o pedido", true, "FATURADO"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        int p = 0;
        const int v = rascunhoDoPedido(p);
        {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.AbrirNFe(v);
            assistente.VerificarInternet = [] { return false; };
            tela.answer(true);
            ASSERT_EQ(assistente.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        }
        ASSERT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO"));
        ASSERT_EQ(situacaoDoPedido(p), QStringLiteral("FATURADO"));
        int outra = 0;
        if (caso.outraVigente) {
            outra = rascunho(QStringLiteral("FPDINHEIRO"));
            vigenteComOPedido(outra, p);
        }
        const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
        autoridade->roteirizarNumero(numero, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        tela.clear();
        // The closed NF-e's refund, once the denial committed: handed back into the register asked.
        tela.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
        {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.VerificarInternet = [] { return true; };
            assistente.AbrirNFe(v);
            ASSERT_TRUE(assistente.PodeTransmitir());
            EXPECT_EQ(assistente.Transmitir(), Fim::Falhou);
        }
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << mostradas().join(u'\n').toStdString();
        EXPECT_EQ(situacaoDoPedido(p), QLatin1String(caso.pedido));
        if (outra > 0)
            EXPECT_EQ(coluna(outra, QStringLiteral("ID_PEDIDO")), QString::number(p));
    }
}

namespace {

class VendaUmaSituacaoMensagens : public VendaUmaSituacaoBase
{
};

} // namespace

// F6 on a "Contingência" row from a computer without its XML closes the sale and says the NF-e was
// issued in contingency and is still to be sent, naming where ("Contingência": "Alterar | F3"),
// never that the authority authorised it. On the computer that has the file, that key sends it.
TEST_F(VendaUmaSituacaoMensagens, ContingenciaSemArquivoNomeiaOndeTransmitir)
{
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    ASSERT_NO_FATAL_FAILURE(emitidaSemFechamento(v));
    const QString arquivo = coluna(v, QStringLiteral("NFE_ARQUIVO"));
    ASSERT_TRUE(QFile::rename(arquivo, arquivo + QStringLiteral(".noutro")));

    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    ASSERT_TRUE(pressionar(AbaContingencia, v, Qt::Key_F6));
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("autorizada pela SEFAZ"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("foi emitida em contingência"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("na aba \"Contingência\" da lista de NF-e (\"Alterar | F3\"")));

    ASSERT_TRUE(QFile::rename(arquivo + QStringLiteral(".noutro"), arquivo));
    TFimTransmissao enviada = Fim::Nada;
    transmitirPeloAssistente(enviada);
    ASSERT_TRUE(pressionar(AbaContingencia, v, Qt::Key_F3));
    EXPECT_EQ(enviada, Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|150|SIM|1"));
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

namespace {

// A draft's pending key, with the mark an older version left on it, and the tab that lists it.
struct CasoAbaChavePendente
{
    const char* nome;
    const char* marca;  // NFE_SITUACAOCODIGO an older version wrote; null: as this version left it
    const char* aba;    // the tab's name, as the messages name it
    int indice;         // the tab, as the list shows it
};

void PrintTo(const CasoAbaChavePendente& c, std::ostream* os)
{
    *os << c.nome;
}

class ChavePendenteNaAbaDaMarca : public VendaUmaSituacaoBase,
                                  public testing::WithParamInterface<CasoAbaChavePendente>
{
};

} // namespace

// A draft whose send got no answer, while the authority cannot be asked: the wizard opens it
// read-only with F3 disabled, and its reason names the list's key that asks on the tab that lists
// the row ("Aberta", or "Duplicidade" for a draft an older version marked so): "Concluir | F6",
// never "Alterar" or "Transmitir". Pressed there once the authority answers, that key adopts the
// authorised NF-e and closes its sale.
TEST_P(ChavePendenteNaAbaDaMarca, NomeiaOF6DaLista)
{
    const CasoAbaChavePendente& caso = GetParam();
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    autoridade->quedaNaAutorizacao(A::TQueda::ConexaoDerrubada, 1);
    EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
    ASSERT_EQ(doNumero(1).size(), 1);
    if (caso.marca)
        SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
            executar(QStringLiteral("UPDATE VENDAS SET NFE_SITUACAOCODIGO = :M WHERE CODIGO = :V"),
                     {{"M", QString::fromLatin1(caso.marca)}, {"V", v}});
        });
    autoridade->queda(A::TQueda::ConexaoDerrubada, -1);
    const QString tecla = QStringLiteral("na aba \"%1\" da lista de NF-e, por \"Concluir | F6\"")
                              .arg(QString::fromLatin1(caso.aba));
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        tela.clear();
        assistente.AbrirNFe(v);
        EXPECT_FALSE(assistente.PodeTransmitir());
        EXPECT_TRUE(assistente.SomenteLeitura().contains(tecla)) << assistente.SomenteLeitura().toStdString();
        EXPECT_FALSE(assistente.SomenteLeitura().contains(QStringLiteral("\"Alterar\"")));
        EXPECT_FALSE(assistente.SomenteLeitura().contains(QStringLiteral("\"Transmitir\"")));
        EXPECT_TRUE(mostrou(QStringLiteral("na aba \"%1\" da ").arg(QString::fromLatin1(caso.aba))))
            << mostradas().join(u'\n').toStdString();
        EXPECT_TRUE(mostrou(QStringLiteral("por \"Concluir | F6\""))) << mostradas().join(u'\n').toStdString();
    }
    autoridade->restabelecer();
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    EXPECT_EQ(pendencia(caso.indice, v), QStringLiteral("SEM RESPOSTA DA SEFAZ: Concluir | F6"));
    ASSERT_TRUE(pressionar(caso.indice, v, Qt::Key_F6));
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(doNumero(1).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Marcas, ChavePendenteNaAbaDaMarca,
                         testing::Values(CasoAbaChavePendente{"sem_marca", nullptr, "Aberta", AbaAberta},
                                         CasoAbaChavePendente{"marcada_duplicidade", "4", "Duplicidade",
                                                              AbaDuplicidade}),
                         [](const testing::TestParamInfo<CasoAbaChavePendente>& p) { return std::string(p.param.nome); });

// An authorised NF-e adopted after a lost answer whose sale no longer gives that document: the
// refusal is shown once, whichever key asked; a closing refused because the NF-e was cancelled
// meanwhile says so, without sending the user to "Concluir | F6", which would close nothing.
TEST_F(VendaUmaSituacaoMensagens, RecusaDitaUmaVezEDoQueE)
{
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    autoridade->quedaNaAutorizacao(A::TQueda::ConexaoDerrubada, 1);
    EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
    autoridade->restabelecer();
    ASSERT_EQ(doNumero(1).size(), 1);
    // As another terminal of an earlier version left it: the item's quantity changed since.
    executar(QStringLiteral("UPDATE VENDAS_ITENS SET QUANTIDADE = 3 WHERE CODIGO = :V"), {{"V", v}});
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    ASSERT_TRUE(pressionar(AbaAberta, v, Qt::Key_F6));
    EXPECT_EQ(quantasMostraram(QStringLiteral("com valores diferentes dos da venda")), 1)
        << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("TRANSMITIDO"));
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());

    // Cancelled by another terminal between its authorisation's answer and its closing.
    const int w = rascunho(QStringLiteral("FPDINHEIRO"));
    Connection outro;
    outro.open(dm.DBConexao.params());
    Checkpoint::setHandler([&](const QString& passo) {
        if (passo != u"transmissaonfe.respondida")
            return;
        TTransicaoVenda::TEscrita cancelamento;
        cancelamento.Operacao = TTransicaoVenda::TOperacao::Cancelamento;
        cancelamento.Colunas = {{QStringLiteral("OPERACAO"), QStringLiteral("CANCELADO"), {}},
                                {QStringLiteral("STATUS"), QStringLiteral("CANCELADO"), {}}};
        ASSERT_TRUE(TTransicaoVenda::Escrever(outro, w, cancelamento));
    });
    tela.clear();
    EXPECT_EQ(transmitirRascunho(w), Fim::Falhou);
    Checkpoint::setHandler({});
    outro.close();
    EXPECT_TRUE(mostrou(QStringLiteral("foi cancelada em outro terminal"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("nada foi lançado")));
    EXPECT_FALSE(mostrou(QStringLiteral("Concluir | F6"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(caixaDaVenda(w).isEmpty());
}

namespace {

// Every message shown (and the DANFE), as the user reads it, with whether the sale's turn at its
// NF-e (TEnvioNFeEmCurso) was free then: another attachment takes it at once, or meets the lock.
class VigiaDaVez final : public MessagePresenter
{
public:
    VigiaDaVez(const ConnectionParams& AParams, int AVenda) : FVenda(AVenda)
    {
        ConnectionParams p = AParams;
        p.lockTimeoutSeconds = 1;
        FOutra.open(p);
        FAnterior = MessagePresenter::install(this);
    }
    ~VigiaDaVez() override { MessagePresenter::install(FAnterior); }
    VigiaDaVez(const VigiaDaVez&) = delete;
    VigiaDaVez& operator=(const VigiaDaVez&) = delete;

    // The texts shown while the turn was still held.
    [[nodiscard]] const QStringList& SobAVez() const { return FSobAVez; }
    void Ver(const QString& AO)
    {
        if (!AssistenteNFeTeste::vezLivre(FOutra, FVenda))
            FSobAVez << AO;
    }

    bool showDialog(const QString& AJanela, const QString& ATitulo, const QString& ATexto, const QString& AIcone,
                    const QString& ABotoes) override
    {
        Ver(ATexto);
        return FAnterior->showDialog(AJanela, ATitulo, ATexto, AIcone, ABotoes);
    }
    bool showStandardBox(StandardBox ATipo, const QString& ATitulo, const QString& ATexto,
                         StandardButtons ABotoes) override
    {
        Ver(ATexto);
        return FAnterior->showStandardBox(ATipo, ATitulo, ATexto, ABotoes);
    }
    void openWaitBox(const QString& ATitulo, const QString& ATexto) override { FAnterior->openWaitBox(ATitulo, ATexto); }
    void closeWaitBox() override { FAnterior->closeWaitBox(); }
    void setWaitProgress(int AValor, int AMaximo) override { FAnterior->setWaitProgress(AValor, AMaximo); }
    void processEvents() override { FAnterior->processEvents(); }

private:
    int FVenda = 0;
    Connection FOutra;
    MessagePresenter* FAnterior = nullptr;
    QStringList FSobAVez;
};

struct CasoSemEnvio
{
    const char* nome;
    bool semArquivo; // this computer lacks the document's file
};

void PrintTo(const CasoSemEnvio& c, std::ostream* os)
{
    *os << c.nome;
}

class VendaUmaSituacaoSemEnvio : public VendaUmaSituacaoBase, public testing::WithParamInterface<CasoSemEnvio>
{
};

} // namespace

// A contingency NF-e whose closing did not commit (the run stopped after its outcome was stored),
// sent again from the "Contingência" tab by another user with a register of his own, from a
// computer without its file or without internet: nothing is sent, and the closing does not wait
// for the send. It ends as every closing ends: the turn at the NF-e given back before anything is
// shown, the user told where the payment went, and the DANFE printed (or, without the file, told
// which computer has it).
TEST_P(VendaUmaSituacaoSemEnvio, FechaComoTodoFechamentoDepoisDeDevolverAVez)
{
    const CasoSemEnvio& caso = GetParam();
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    ASSERT_NO_FATAL_FAILURE(emitidaSemFechamento(v));
    const QString arquivo = coluna(v, QStringLiteral("NFE_ARQUIVO"));
    if (caso.semArquivo)
        ASSERT_TRUE(QFile::rename(arquivo, arquivo + QStringLiteral(".noutro")));

    entrarComoGerente();
    const int caixaGerente = abrirCaixa();
    ASSERT_GT(caixaGerente, 0);
    TFimTransmissao enviada = Fim::Nada;
    TFrmNotaFiscal::AbrirCadNFe = [&enviada](QWidget*, const TAberturaCadNFe& a) {
        TFrmCadNFeLogica assistente(dmConexao->DBConexao);
        assistente.VerificarInternet = [] { return false; };
        assistente.AbrirNFe(a.Codigo);
        enviada = assistente.PodeTransmitir() ? assistente.Transmitir() : TFimTransmissao::Nada;
    };
    QPointer<TFrmNotaFiscal> l = lista(AbaContingencia, v);
    ASSERT_TRUE(l);
    previa.clear();
    QStringList danfeSobAVez;
    {
        VigiaDaVez vigia(dm.DBConexao.params(), v);
        previa.onPreview([&](const ReportDocument&) {
            vigia.Ver(QStringLiteral("DANFE"));
        });
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F3);
        previa.onPreview({});
        danfeSobAVez = vigia.SobAVez();
    }
    l->close();
    if (caso.semArquivo)
        ASSERT_TRUE(QFile::rename(arquivo + QStringLiteral(".noutro"), arquivo));

    EXPECT_NE(enviada, Fim::Concluida);
    EXPECT_TRUE(autoridade->documentos().isEmpty()) << "nothing sent";
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
    EXPECT_TRUE(danfeSobAVez.isEmpty()) << danfeSobAVez.join(u'\n').toStdString();
    // Where the payment went: not into the register the draft names, for the user who sent it has
    // one of his own.
    EXPECT_TRUE(mostrou(QStringLiteral("agamento de R$ 20,00"))) << mostradas().join(u'\n').toStdString();
    if (caso.semArquivo) {
        EXPECT_TRUE(previa.shown().isEmpty());
        EXPECT_TRUE(mostrou(QStringLiteral("O arquivo XML da nota está no computador que a emitiu")))
            << mostradas().join(u'\n').toStdString();
    } else {
        EXPECT_EQ(previa.shown().size(), 1) << "the DANFE";
        EXPECT_TRUE(mostrou(QStringLiteral("Sem conexão com a internet: a NF-e continua em contingência.")))
            << mostradas().join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, VendaUmaSituacaoSemEnvio,
                         testing::Values(CasoSemEnvio{"sem_arquivo", true}, CasoSemEnvio{"sem_internet", false}),
                         [](const testing::TestParamInfo<CasoSemEnvio>& p) { return std::string(p.param.nome); });

namespace {

struct CasoRascunhoAntigo
{
    const char* nome;
    const char* status; // as an older version left them; null for NULL
    const char* codigo;
    const char* protocoloDenegacao = nullptr;
    int aba = AbaAberta; // the only tab that lists it
};

void PrintTo(const CasoRascunhoAntigo& c, std::ostream* os)
{
    *os << c.nome;
}

class VendaUmaSituacaoRascunhoAntigo : public VendaUmaSituacaoBase,
                                       public testing::WithParamInterface<CasoRascunhoAntigo>
{
};

} // namespace

// An NF-e draft an older version left without a situation code (and maybe without a status) is the
// draft it is: the NF-e list shows it on the tab where drafts are listed, "Aberta", and on no other,
// and "Alterar | F3" there opens it in the wizard to be changed. A denial an older version left
// with the contingency code (known by its state or its protocol) is listed on "Denegada" only.
TEST_P(VendaUmaSituacaoRascunhoAntigo, ListadoNaAbaAbertaEAbertoPeloF3)
{
    const CasoRascunhoAntigo& caso = GetParam();
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    const auto texto = [](const char* t) { return t ? QVariant(QString::fromLatin1(t)) : QVariant(); };
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = :S, NFE_SITUACAOCODIGO = :C, NFE_PROTOCOLO_DENEGACAO = :P "
                                "WHERE CODIGO = :V"),
                 {{"S", texto(caso.status)}, {"C", texto(caso.codigo)}, {"P", texto(caso.protocoloDenegacao)}, {"V", v}});
    });
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    for (int aba = 0; aba < NotaFiscalLista::Abas().size(); ++aba) {
        QPointer<TFrmNotaFiscal> l = lista(aba, v);
        EXPECT_EQ(!l.isNull(), aba == caso.aba) << NotaFiscalLista::Abas().at(aba).Caption;
        if (l)
            l->close();
    }
    if (caso.aba != AbaAberta)
        return;
    int aberta = 0;
    QString somenteLeitura = QStringLiteral("<não aberto>");
    TFrmNotaFiscal::AbrirCadNFe = [&](QWidget*, const TAberturaCadNFe& a) {
        TFrmCadNFeLogica assistente(dmConexao->DBConexao);
        assistente.AbrirNFe(a.Codigo);
        aberta = assistente.Venda();
        somenteLeitura = assistente.SomenteLeitura();
    };
    ASSERT_TRUE(pressionar(AbaAberta, v, Qt::Key_F3));
    EXPECT_EQ(aberta, v) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(somenteLeitura, QString());
}

INSTANTIATE_TEST_SUITE_P(Casos, VendaUmaSituacaoRascunhoAntigo,
                         testing::Values(CasoRascunhoAntigo{"codigo_nulo", "ABERTO", nullptr},
                                         CasoRascunhoAntigo{"codigo_e_status_nulos", nullptr, nullptr},
                                         CasoRascunhoAntigo{"codigo_vazio_status_nulo", nullptr, ""},
                                         CasoRascunhoAntigo{"denegada_com_codigo_de_contingencia", "DENEGADO", "7",
                                                            "135230000000001", AbaDenegada},
                                         CasoRascunhoAntigo{"denegada_so_pelo_protocolo", "FECHADO", "7",
                                                            "135230000000002", AbaDenegada}),
                         [](const testing::TestParamInfo<CasoRascunhoAntigo>& p) { return std::string(p.param.nome); });

namespace {

struct CasoChaveSemResposta
{
    const char* nome;
    const char* status; // as the version that sent it left it; null for NULL
};

void PrintTo(const CasoChaveSemResposta& c, std::ostream* os)
{
    *os << c.nome;
}

class TodaRespostaGravadaChavePendente : public VendaUmaSituacaoBase,
                                         public testing::WithParamInterface<CasoChaveSemResposta>
{
};

} // namespace

// A draft sent whose answer was lost, the authority holding it authorised, with the status each
// version left a draft in: the NF-e list names "Concluir | F6" on it, and that key records the
// authorisation the authority holds and closes the sale, no second document sent.
TEST_P(TodaRespostaGravadaChavePendente, RascunhoDeCadaVersaoConsultadoEGravadoPeloF6)
{
    const CasoChaveSemResposta& caso = GetParam();
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    autoridade->quedaNaAutorizacao(A::TQueda::ConexaoDerrubada, 1);
    EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
    autoridade->restabelecer();
    ASSERT_EQ(doNumero(1).size(), 1);
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = :S WHERE CODIGO = :V"),
                 {{"S", caso.status ? QVariant(QString::fromLatin1(caso.status)) : QVariant()}, {"V", v}});
    });
    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    EXPECT_EQ(pendencia(AbaAberta, v), QStringLiteral("SEM RESPOSTA DA SEFAZ: Concluir | F6"));
    ASSERT_TRUE(pressionar(AbaAberta, v, Qt::Key_F6));
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|100|SIM|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(caixaDaVenda(v).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Versoes, TodaRespostaGravadaChavePendente,
                         testing::Values(CasoChaveSemResposta{"aberto", "ABERTO"},
                                         CasoChaveSemResposta{"status_nulo", nullptr},
                                         CasoChaveSemResposta{"status_vazio", ""},
                                         CasoChaveSemResposta{"status_nao", "NAO"}),
                         [](const testing::TestParamInfo<CasoChaveSemResposta>& p) { return std::string(p.param.nome); });

// A draft the authority denied whose finishing step failed keeps its STATUS while that step waits:
// the NF-e list reads it as the denial it is, names the key that finishes it, and never offers to
// ask the authority about its key again; the wizard's closing refuses it in the denial's words.
TEST_F(VendaUmaSituacaoMensagens, TodaRespostaGravadaDenegadaAguardandoNaoEChavePendente)
{
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    executar(QStringLiteral("CREATE TRIGGER TESTE_DENEGACAO_CHAVE FOR VENDAS ACTIVE BEFORE UPDATE POSITION 30 AS\n"
                            "BEGIN\n"
                            "  IF (NEW.STATUS = 'DENEGADO') THEN EXCEPTION ZAVO_ERRO 'Venda em conferência.';\n"
                            "END"));
    autoridade->roteirizarNumero(1, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário"));
    EXPECT_EQ(transmitirRascunho(v), Fim::Falhou);
    executar(QStringLiteral("DROP TRIGGER TESTE_DENEGACAO_CHAVE"));
    ASSERT_EQ(coluna(v, QStringLiteral("NFE_SITUACAOCODIGO")), QStringLiteral("302")) << mostradas().join(u'\n').toStdString();
    ASSERT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("ABERTO"));
    const QString antes = estado(v);
    const int pedidos = autoridade->pedidosAtendidos();

    entrarComoGerente();
    ASSERT_GT(abrirCaixa(), 0);
    EXPECT_EQ(pendencia(AbaAberta, v), QStringLiteral("<não listada>"));
    EXPECT_EQ(pendencia(AbaDenegada, v), QStringLiteral("ESTORNO AGUARDANDO CAIXA: Lançar no Caixa | F10"));
    ASSERT_TRUE(pressionar(AbaDenegada, v, Qt::Key_F6));
    EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);
    EXPECT_EQ(estado(v), antes);
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        tela.clear();
        assistente.AbrirNFe(v);
        EXPECT_FALSE(assistente.PodeTransmitir());
        EXPECT_TRUE(assistente.SomenteLeitura().contains(QStringLiteral("foi denegada pela SEFAZ")))
            << assistente.SomenteLeitura().toStdString();
        EXPECT_FALSE(assistente.SomenteLeitura().contains(QStringLiteral("Concluir | F6")));
    }
    EXPECT_EQ(autoridade->pedidosAtendidos(), pedidos);
}

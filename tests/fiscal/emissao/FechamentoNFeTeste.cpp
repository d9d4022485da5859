/*
 * Test helpers for the NF-e list's actions on drafts the wizard imports from sales orders. A draft
 * is imported from a new order, given a payment kind and saved. The contingency helper then issues
 * it offline, and the denial helper builds on that: it closes the register, moves the clock a day
 * forward and logs in the manager. The manager then sends the draft from the list through the
 * static AbrirCadNFe hook while the authority is scripted to deny it. The remaining readers report
 * what is left of a sale: the list's last column, its register and bank entries, and its
 * receivables.
 */
#include "tests/fiscal/emissao/FechamentoNFeTeste.h"

#include <QTableView>
#include <QTabBar>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Checkpoint.h"
#include "tests/support/FechamentoCaixa.h"

void FechamentoNFeTeste::SetUp()
{
    // The base SetUp runs first because the inserts below read the payment-kinds map and the
    // database it prepares.
    AssistenteNFeTeste::SetUp();
    // Instalments in two, as the payment tab splits them.
    for (int dias : {0, 30})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                 {{"F", formas.value(QStringLiteral("FPCREDITOLOJA"))}, {"D", dias}});
    // The office's administrator, who may act on the list.
    inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
}

void FechamentoNFeTeste::TearDown()
{
    // Both hooks are static, so they are reset here so that no later test inherits a handler or a
    // lambda that refers to this test's objects.
    Checkpoint::setHandler({});
    TFrmNotaFiscal::AbrirCadNFe = {};
    AssistenteNFeTeste::TearDown();
}

int FechamentoNFeTeste::rascunhoDoPedido(const QString& tipo, int& p)
{
    p = pedido();
    // The wizard's logic is driven on the test connection without its form.
    TFrmCadNFeLogica l(dm.DBConexao);
    EXPECT_TRUE(l.ImportarPedido(p)) << mostradas().join(u'\n').toStdString();
    // The sale's code is read after the import, which creates the sale row.
    const int v = l.Venda();
    // The payment kind is stored by its id from the map, and is only persisted by the Salvar call
    // below.
    l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formas.value(tipo));
    // Card kinds also need the brand code, the acquirer's CNPJ and the authorisation, which the
    // generator carries into the payment group.
    if (tipo.startsWith(QLatin1String("FPCARTAO"))) {
        l.QryVenda().setValue(QStringLiteral("CARTAO_TPBANDEIRA"), QStringLiteral("06"));
        l.QryVenda().setValue(QStringLiteral("CARTAO_CNPJ"), QStringLiteral("01.425.787/0001-04"));
        l.QryVenda().setValue(QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("AUT777"));
    }
    EXPECT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
    // Only store credit creates titles. The payment tab is configured first, so that
    // GerarContasReceber uses SetUp's 0- and 30-day schedule, giving two receivables.
    if (tipo == u"FPCREDITOLOJA") {
        (void)l.ConfigurarAbaPagamento();
        const TResultadoGeracao r = l.Parcelas().GerarContasReceber(v);
        EXPECT_TRUE(r.Gerou) << r.Mensagem.toStdString();
    }
    return v;
}

void FechamentoNFeTeste::entrarComoGerente()
{
    // The current session is ended first, so the next login starts a new session for user 8.
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
}

void FechamentoNFeTeste::entrarComoAna()
{
    usuario.EncerrarSessao();
    usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
}

QPointer<TFrmNotaFiscal> FechamentoNFeTeste::lista(int aba, int v)
{
    QPointer<TFrmNotaFiscal> l = CriarFormulario<TFrmNotaFiscal>();
    l->show();
    // The tab is chosen before filtering, and the wide date range makes every issue date pass the
    // filter.
    l->TabSet1->setCurrentIndex(aba);
    l->maskInicio->setText(QStringLiteral("01/01/2000"));
    l->maskFim->setText(QStringLiteral("31/12/2099"));
    l->btnFiltrarClick();
    // Each row is made current in turn because CodigoSelecionado reads the selected row, so the
    // list is returned with sale v selected.
    for (int linha = 0; linha < l->Linhas(); ++linha) {
        l->DBGrid2->setCurrentIndex(l->DBGrid2->model()->index(linha, 0));
        if (l->CodigoSelecionado() == v)
            return l;
    }
    // When v is not listed, the form is closed and a null pointer is returned.
    l->close();
    return nullptr;
}

void FechamentoNFeTeste::emitirEmContingencia(int v)
{
    TFrmCadNFeLogica assistente(dm.DBConexao);
    assistente.AbrirNFe(v);
    // With the internet check answering false, Transmitir takes the contingency path. The wizard's
    // next question is answered yes.
    assistente.VerificarInternet = [] { return false; };
    tela.answer(true);
    ASSERT_EQ(assistente.Transmitir(), Fim::Concluida) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(estado(v), QStringLiteral("FECHADO|7|NAO|%1").arg(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL"))));
}

TFimTransmissao FechamentoNFeTeste::denegadaPeloEscritorio(int v)
{
    // The result stays Nada when the contingency step fails fatally or the hook never runs.
    TFimTransmissao enviada = Fim::Nada;
    emitirEmContingencia(v);
    // An ASSERT inside the helper only returns from the helper, so the fatal failure is checked
    // here before going on.
    if (HasFatalFailure())
        return enviada;
    EXPECT_EQ(movimentos(v, caixa()), 1);
    tela.answer(true);
    EXPECT_EQ(FecharCaixaDoOperador(dm), caixa()) << mostradas().join(u'\n').toStdString();
    relogio.set(relogio.now().addDays(1));
    entrarComoGerente();
    EXPECT_GT(abrirCaixa(), 0);
    // The authority answers this note's number with status 302 and the denial reason.
    autoridade->roteirizarNumero(coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt(), 302,
                                 QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    // The lambda captures `enviada` and the fixture by reference, which is why it is cleared
    // before this function returns.
    TFrmNotaFiscal::AbrirCadNFe = [&](QWidget*, const TAberturaCadNFe& a) {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.VerificarInternet = [] { return true; };
        assistente.AbrirNFe(a.Codigo);
        tela.answer(true);
        EXPECT_GT(FecharCaixaDoOperador(dm), 0) << mostradas().join(u'\n').toStdString();
        enviada = assistente.Transmitir();
    };
    QPointer<TFrmNotaFiscal> l = lista(6, v);
    EXPECT_TRUE(l);
    if (l) {
        // Earlier messages are dropped, so that only what the send shows remains to be read.
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F3);
        l->close();
    }
    TFrmNotaFiscal::AbrirCadNFe = {};
    return enviada;
}

QString FechamentoNFeTeste::pendencia(TFrmNotaFiscal& l)
{
    const int linha = l.DBGrid2->currentIndex().row();
    // The "Pagamento" column is read as the model's last column on the current row.
    return l.DBGrid2->model()->index(linha, l.DBGrid2->model()->columnCount() - 1).data().toString();
}

int FechamentoNFeTeste::lancamentos(int v)
{
    // Register movements and bank entries are added together.
    return static_cast<int>(caixaDaVenda(v).size() + bancoDaVenda(v).size());
}

int FechamentoNFeTeste::parcelas(int v)
{
    return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}});
}

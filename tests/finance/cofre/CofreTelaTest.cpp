// The safe window's logic (totals, acts, rights) and the safe window, its opening dialog and the
// moves dialog offscreen, driven by keys on widgets found by objectName.

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/FormulariosFinanceiro.h"
#include "finance/cofre/TFrmCofre.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/cofre/TModeloConferencia.h"
#include "platform/crypto/TSenhaUsuario.h"
#include "platform/db/QueryModel.h"
#include "tests/finance/cofre/CofreTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

// The fixture keeps the window it opens in a QPointer. TearDown deletes that window and flushes
// deferred deletes before the base fixture tears down.
class JanelaCofre : public CofreTeste
{
protected:
    void TearDown() override
    {
        delete FJanela.data();
        // Widgets scheduled with deleteLater are destroyed here, before CofreTeste::TearDown runs,
        // instead of at some later event loop pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CofreTeste::TearDown();
    }
    TFrmCofreLogica logica()
    {
        // A fresh logic object on the test connection and terminal, for company 1 and user 1,
        // returned by value so each test or block gets its own state.
        return TFrmCofreLogica(dm.DBConexao, 1, 1, QStringLiteral("DONO"), terminal);
    }
    TFrmCofre* abrirJanela()
    {
        // CriarFrmCofre returns a base pointer; the cast relies on it building a TFrmCofre.
        auto* j = static_cast<TFrmCofre*>(CriarFrmCofre(nullptr));
        FJanela = j;
        j->show();
        // The window is made active so QApplication::focusWidget and the key clicks sent to it
        // land inside it when offscreen.
        QApplication::setActiveWindow(j);
        j->activateWindow();
        return j;
    }
    template <class T>
    static T* em(QWidget* janela, const char* nome)
    {
        T* w = janela->findChild<T*>(QString::fromLatin1(nome));
        // A non-fatal check: a missing widget fails the test with its objectName and returns null.
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // Each key to the widget with the focus at that moment (the grid's first key opens its editor).
    static void teclar(const QString& texto)
    {
        for (QChar c : texto)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void clicar(QPushButton* b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        // Events queued by the click run before the caller checks anything.
        QCoreApplication::processEvents();
    }
    // "credit|debit" of the safe's conferred cash rows, summed here.
    QString somas(int cofre)
    {
        // Recomputes the totals in SQL as an independent check of the logic. The database renders
        // them with a dot, e.g. "150.00|30.25", while the logic's Texto gives "150,00|30,25".
        return valor(QStringLiteral("SELECT CAST(COALESCE(SUM(VL_CREDITO), 0) AS NUMERIC(18,2)) || '|' ||"
                                    " CAST(COALESCE(SUM(VL_DEBITO), 0) AS NUMERIC(18,2)) FROM COFRE_MOVIMENTO"
                                    " WHERE ID_COFRE = :C AND CONFERIDO = 'SIM' AND ESPECIE = 'DINHEIRO'"),
                     {{"C", cofre}});
    }

    // The QPointer becomes null if the window is deleted elsewhere, so TearDown deletes null
    // instead of a dangling pointer.
    QPointer<TFrmCofre> FJanela;
};

TEST_F(JanelaCofre, TotalsConferenceAndClosingThroughTheLogic)
{
    proximoCofre(7);
    const int cofre = abrirCofre(QStringLiteral("100"));
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("50"));
    movimentoCofre(cofre, QStringLiteral("DEBITO"), QStringLiteral("30,25"));
    // Neither a card row nor a pending conference row is money in the safe.
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("999"), QStringLiteral("CARTAO"));
    // A cash credit of 888 for register 40, not yet conferred ("NAO") and of type CONFERENCIA,
    // which the later close must name as pending.
    movimentoCofre(cofre, QStringLiteral("CREDITO"), QStringLiteral("888"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("NAO"), 40, QStringLiteral("CONFERENCIA"));
    // Closed register 11 with 80 in the first kind and 20 in the second, and the other kinds at 0.
    caixaFechado(11, QStringLiteral("80"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("0"));

    TFrmCofreLogica l = logica();
    // AtualizarBotoesCofre returns the open safe's code, which must be the one just opened.
    ASSERT_EQ(l.AtualizarBotoesCofre(), cofre);
    l.AtualizarCofre();
    // Credit is 150,00, the opening 100 plus the credit of 50. The card row and the pending 888
    // are left out.
    EXPECT_EQ(TFrmCofreLogica::Texto(l.Credito()) + u'|' + TFrmCofreLogica::Texto(l.Debito()),
              QStringLiteral("150,00|30,25"));
    EXPECT_EQ(somas(cofre), QStringLiteral("150.00|30.25"));
    // The balance is 150,00 minus 30,25, which gives 119,75.
    EXPECT_EQ(TFrmCofreLogica::Texto(l.Saldo()), QStringLiteral("119,75"));
    // Five move rows exist, but only the opening, the credit and the debit are listed.
    EXPECT_EQ(l.QryValoresCofre().rowCount(), 3);
    ASSERT_EQ(l.QryCaixaFechado().rowCount(), 1);
    EXPECT_EQ(l.Filiais().value(0).DADOS, QStringLiteral("(1) MATRIZ ()"));

    // The conference: one row per kind above 0; the counted amount typed, the difference follows.
    ASSERT_TRUE(l.ConferirCaixa(0));
    // ConferirCaixa(0) selects the first closed register, here register 11.
    EXPECT_EQ(l.IDCaixaConferencia(), 11);
    TModeloConferencia& m = l.QryConfereCofre();
    // Register 11 yields two rows, cash with 80 and card with 20, because only its kinds above 0
    // get a row.
    ASSERT_EQ(m.rowCount(), 2);
    const int cConferido = m.columnIndex(QStringLiteral("VL_CREDITO"));
    const int cDiferenca = m.columnIndex(QStringLiteral("DIFERENCA"));
    // In row 0 only the counted column is editable, and every other column is read-only.
    for (int c = 0; c < m.columnCount(); ++c)
        EXPECT_EQ(m.flags(m.index(0, c)).testFlag(Qt::ItemIsEditable), c == cConferido) << c;
    struct Caso
    {
        const char* digitado;
        bool aceito;
        const char* diferenca;
    };
    // The difference is expected minus counted: 80 − 75 = 5,00, and 80 − 1.080,50 = −1.000,50.
    // "abc" is rejected and leaves 5,00 in place, and the empty text is accepted and shows 0,00.
    for (const Caso& c : {Caso{"75", true, "5,00"}, Caso{"abc", false, "5,00"}, Caso{"", true, "0,00"},
                          Caso{"1.080,50", true, "-1.000,50"}, Caso{"75,5", true, "4,50"}}) {
        SCOPED_TRACE(c.digitado);
        EXPECT_EQ(m.setData(m.index(0, cConferido), QString::fromLatin1(c.digitado)), c.aceito);
        EXPECT_EQ(m.data(m.index(0, cDiferenca)).toString(), QString::fromUtf8(c.diferenca));
    }
    // The edit role gives the last accepted value with two decimals, so "75,5" reads "75,50".
    EXPECT_EQ(m.data(m.index(0, cConferido), Qt::EditRole).toString(), QStringLiteral("75,50"));

    // Confirming asks; No changes nothing.
    tela.answer(false);
    // tela.answer(false) makes the confirmation question return No. The register then stays
    // unconferred.
    EXPECT_FALSE(l.ConfirmarConferencia());
    EXPECT_EQ(valor(QStringLiteral("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = 11")), QStringLiteral("NAO"));
    tela.answer(true);
    ASSERT_TRUE(l.ConfirmarConferencia());
    EXPECT_TRUE(mensagens().last().contains(QStringLiteral("Está correto os valores conferido?")));
    EXPECT_EQ(valor(QStringLiteral("SELECT CONFERIDO_COFRE FROM CAIXA WHERE ID = 11")), QStringLiteral("SIM"));
    // The card row, never typed, is stored with 0 counted and the whole 20 as its difference. The
    // cash row keeps 75,5 and 4,5.
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, CONFERIDO, VL_CREDITO, DIFERENCA FROM COFRE_MOVIMENTO"
                                    " WHERE ID_CAIXA = 11 ORDER BY CODIGO")),
              (QStringList{QStringLiteral("DINHEIRO|SIM|75,5|4,5"), QStringLiteral("CARTAO|SIM|0|20")}));
    // The confirmed register leaves both the closed-register list and the counting grid.
    EXPECT_EQ(l.QryCaixaFechado().rowCount(), 0);
    EXPECT_EQ(l.QryConfereCofre().rowCount(), 0);
    // Credit rises by the counted cash only: 150,00 + 75,50 = 225,50.
    EXPECT_EQ(TFrmCofreLogica::Texto(l.Credito()), QStringLiteral("225,50"));
    EXPECT_EQ(somas(cofre), QStringLiteral("225.50|30.25"));

    // The conference of register 40 still waits in the safe: closing is refused, naming it, until
    // it is confirmed or left ("Voltar").
    tela.answer(true);
    EXPECT_FALSE(l.FecharCofre());
    // The refusal ends with TPostagemCofre's own text for register 40, so the message and the
    // check stay in step.
    EXPECT_TRUE(mensagens().last().endsWith(TPostagemCofre::TextoConferenciaPendente(40))) << mensagens().last().toStdString();
    EXPECT_EQ(l.Cofre(), cofre);
    // Removes register 40's pending conference, the same effect as "Voltar", so the close can
    // proceed.
    TPostagemCofre(dm.DBConexao).RemoverConferencia(40, 1);

    // Closing asks, carries the cash balance and tells it.
    tela.answer(true);
    ASSERT_TRUE(l.FecharCofre());
    // The carried balance is cash credit minus debit: 225,50 − 30,25 = 195,25. The new safe takes
    // the next number, 8.
    EXPECT_TRUE(mensagens().last().endsWith(
        QStringLiteral("COFRE Nº 7 foi fechado.\rNovo COFRE Nº 8 foi aberto com saldo de R$ 195,25")))
        << mensagens().last().toStdString();
    EXPECT_EQ(l.Cofre(), 8);
    EXPECT_EQ(TFrmCofreLogica::Texto(l.Saldo()), QStringLiteral("195,25"));
}

TEST_F(JanelaCofre, EveryActNeedsItsRightAndAnOpenSafe)
{
    caixaFechado(11, QStringLiteral("80"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("0"));
    // No open safe: the conference is refused with the Part's message and writes nothing.
    {
        TFrmCofreLogica l = logica();
        l.AtualizarBotoesCofre();
        l.AtualizarCofre();
        // With no safe open, the refusal comes before any permission question.
        EXPECT_FALSE(l.ConferirCaixa(0));
        ASSERT_FALSE(tela.messages().isEmpty());
        EXPECT_EQ(tela.messages().last().messageTitle + u'|' + mensagens().last().section(u'\n', -1),
                  QStringLiteral("Status do Cofre|Cofre está fechado: Abra o Cofre"));
        EXPECT_EQ(contar(QStringLiteral("COFRE_MOVIMENTO")), 0);
    }
    const int cofre = abrirCofre(QStringLiteral("10"));
    // A snapshot of every COFRE and COFRE_MOVIMENTO row, compared after the refused acts to prove
    // that none of them wrote anything.
    const QString antes = linhas(QStringLiteral("SELECT * FROM COFRE")).join(u'\n') +
        linhas(QStringLiteral("SELECT * FROM COFRE_MOVIMENTO")).join(u'\n');
    TFrmCofreLogica l = logica();
    QStringList pedidos;
    // Records each right asked for and denies every one.
    l.Permissao = [&pedidos](const QString& d) {
        pedidos << d;
        return false;
    };
    l.AtualizarBotoesCofre();
    l.AtualizarCofre();
    tela.clear();
    EXPECT_FALSE(l.PodeAbrirCofre());
    EXPECT_FALSE(l.PodeTransferir());
    EXPECT_FALSE(l.FecharCofre());
    EXPECT_FALSE(l.ConferirCaixa(0));
    EXPECT_FALSE(l.ConfirmarConferencia());
    EXPECT_FALSE(l.Voltar());
    // Each act asks once, in call order. Opening and transferring ask INCLUIR, and the four other
    // acts ask ALTERAR.
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("INCLUIR"), QStringLiteral("INCLUIR"), QStringLiteral("ALTERAR"),
                                    QStringLiteral("ALTERAR"), QStringLiteral("ALTERAR"), QStringLiteral("ALTERAR")}));
    QStringList finais;
    // Only the last line of each message is kept for the comparison.
    for (const QString& t : mensagens())
        finais << t.section(u'\n', -1);
    EXPECT_EQ(finais, (QStringList{QStringLiteral("Você não tem permissão para incluir registros."),
                                   QStringLiteral("Você não tem permissão para incluir registros."),
                                   QStringLiteral("Você não tem permissão para alterar registros."),
                                   QStringLiteral("Você não tem permissão para alterar registros."),
                                   QStringLiteral("Você não tem permissão para alterar registros."),
                                   QStringLiteral("Você não tem permissão para alterar registros.")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT * FROM COFRE")).join(u'\n') +
                  linhas(QStringLiteral("SELECT * FROM COFRE_MOVIMENTO")).join(u'\n'),
              antes);
    // The safe opened before the refused close is still open.
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM COFRE WHERE CODIGO = :C"), {{"C", cofre}}), QStringLiteral("ABERTO"));
}

TEST_F(JanelaCofre, OpeningDialogByKeyboard)
{
    // This fixture does not set the count, so the test sets it here and puts it back to 0 at the
    // end.
    TSenhaUsuario::DefinirIteracoes(1000);
    executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 1"),
             {{"S", TSenhaUsuario::GerarHashSenha(QStringLiteral("SEGREDO"))}});
    TFrmCofre* j = abrirJanela();
    // With no safe open, only the open button is visible. The values tab and company 1 are
    // selected.
    EXPECT_TRUE(j->SpeedButton2->isVisibleTo(j));
    EXPECT_FALSE(j->btnFechaCofre->isVisibleTo(j));
    EXPECT_EQ(j->PageControl->currentWidget(), j->TabValores);
    EXPECT_EQ(j->LbEmpresa->currentData().toInt(), 1);

    // Esc leaves the dialog and nothing is opened.
    {
        // The script waits for the modal with objectName FrmAbreCofre, runs the lambda inside it
        // while it is shown, and concluido() reports whether it ran.
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmAbreCofre"), [](QWidget* d) {
            EXPECT_TRUE(d->windowFlags().testFlag(Qt::FramelessWindowHint));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(d->isVisible());
        });
        clicar(j->SpeedButton2);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_EQ(contar(QStringLiteral("COFRE")), 0);

    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmAbreCofre"), [this](QWidget* d) {
            EXPECT_EQ(em<QLineEdit>(d, "EditOperador")->text(), QStringLiteral("1"));
            EXPECT_EQ(em<QLineEdit>(d, "EditNome")->text(), QStringLiteral("dono"));
            // The operator is fixed to the session's user and cannot be edited, which is why its
            // code and name are already filled.
            EXPECT_FALSE(em<QLineEdit>(d, "EditOperador")->isEnabled());
            // The button text is compared exactly as the dialog shows it.
            EXPECT_EQ(em<QPushButton>(d, "btnOK")->text(), QStringLiteral("F2 (Comcluir)"));
            auto* senha = em<QLineEdit>(d, "EditSenha");
            EXPECT_EQ(QApplication::focusWidget(), senha);
            EXPECT_EQ(senha->echoMode(), QLineEdit::Password);
            auto* valor = em<QLineEdit>(d, "EditValor");
            valor->setFocus();
            // Only digits and a comma get through: "a1.2x3,4" becomes "123,4", and the dot is
            // dropped too.
            QTest::keyClicks(valor, QStringLiteral("a1.2x3,4"));
            EXPECT_EQ(valor->text(), QStringLiteral("123,4"));
            // One Backspace empties the whole amount, not just its last character.
            QTest::keyClick(valor, Qt::Key_Backspace);
            EXPECT_EQ(valor->text(), QString());
            QTest::keyClicks(valor, QStringLiteral("10,50"));
            // A wrong password: told, the dialog stays with the focus on the password.
            senha->setFocus();
            QTest::keyClicks(senha, QStringLiteral("outra"));
            QTest::keyClick(senha, Qt::Key_F2);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(mensagens().last().section(u'\n', -1), QStringLiteral("Senha incorreta."));
            EXPECT_EQ(contar(QStringLiteral("COFRE")), 0);
            // The password as it was set: another case is another password, as at the login.
            senha->clear();
            QTest::keyClicks(senha, QStringLiteral("segredo"));
            QTest::keyClick(senha, Qt::Key_F2);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(mensagens().last().section(u'\n', -1), QStringLiteral("Senha incorreta."));
            senha->clear();
            QTest::keyClicks(senha, QStringLiteral("SEGREDO"));
            QTest::keyClick(senha, Qt::Key_F2);
            // The dialog closes only when the typed text matches the case the password was stored
            // with.
            EXPECT_FALSE(d->isVisible()) << mensagens().join(u'\n').toStdString();
        });
        clicar(j->SpeedButton2);
        EXPECT_TRUE(roteiro.concluido());
    }
    // After opening, the buttons swap, and the balance and the grid show the single opening move
    // of 10,50.
    EXPECT_FALSE(j->SpeedButton2->isVisibleTo(j));
    EXPECT_TRUE(j->btnFechaCofre->isVisibleTo(j));
    EXPECT_EQ(j->EdtSaldo->text(), QStringLiteral("10,50"));
    EXPECT_EQ(j->GridValores->model()->rowCount(), 1);
    TSenhaUsuario::DefinirIteracoes(0);
}

TEST_F(JanelaCofre, CountingGridByKeyboard)
{
    abrirCofre(QStringLiteral("10"));
    caixaFechado(11, QStringLiteral("80"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("0"));
    TFrmCofre* j = abrirJanela();
    // The conference button switches to the conference page with the register list in front.
    clicar(j->BtnConfereCofre);
    EXPECT_EQ(j->PageControl->currentWidget(), j->TabConferencia);
    EXPECT_EQ(j->PageConferencia->currentWidget(), j->TabCaixas);
    ASSERT_EQ(j->GridCaixas->model()->rowCount(), 1);
    j->GridCaixas->selectRow(0);
    // SpeedButton3 starts counting the selected register and shows the counting grid.
    clicar(j->SpeedButton3);
    ASSERT_EQ(j->PageConferencia->currentWidget(), j->TabContagem);
    QTableView* g = j->JvDBGrid1;
    ASSERT_EQ(g->model()->rowCount(), 2);
    const int cConferido = j->Logica().QryConfereCofre().columnIndex(QStringLiteral("VL_CREDITO"));
    const int cDiferenca = j->Logica().QryConfereCofre().columnIndex(QStringLiteral("DIFERENCA"));
    // The focus starts on the counted column, so the first key typed opens that cell's editor.
    EXPECT_EQ(g->currentIndex().column(), cConferido);
    // Typed into the cell and Enter: the difference follows.
    teclar(QStringLiteral("75"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // The cash expected in register 11 is 80, so 80 − 75 gives 5,00.
    EXPECT_EQ(g->model()->index(0, cDiferenca).data().toString(), QStringLiteral("5,00"));
    // The second row: typed and left by the confirmation button, which posts it first.
    g->setCurrentIndex(g->model()->index(1, cConferido));
    g->setFocus();
    teclar(QStringLiteral("18"));
    tela.answer(true);
    // The edit of the second row is still open. SpeedButton4 posts it and then confirms, so the
    // card row is stored with 18 and a difference of 20 − 18 = 2.
    clicar(j->SpeedButton4);
    EXPECT_EQ(j->PageConferencia->currentWidget(), j->TabCaixas);
    EXPECT_EQ(linhas(QStringLiteral("SELECT ESPECIE, VL_CREDITO, DIFERENCA, CONFERIDO FROM COFRE_MOVIMENTO"
                                    " WHERE ID_CAIXA = 11 ORDER BY CODIGO")),
              (QStringList{QStringLiteral("DINHEIRO|75|5|SIM"), QStringLiteral("CARTAO|18|2|SIM")}));
    EXPECT_EQ(j->GridCaixas->model()->rowCount(), 0);
    // The safe's balance is the opening 10 plus the 75 counted in cash, which gives 85,00.
    EXPECT_EQ(j->EdtSaldo->text(), QStringLiteral("85,00"));

    // "Voltar" of a second conference removes it and keeps the point of sale's withdrawal.
    caixaFechado(12, QStringLiteral("40"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                 QStringLiteral("0"));
    // A cash withdrawal of 5 already linked to register 12, which must survive leaving that
    // register's conference.
    movimentoCofre(j->Logica().Cofre(), QStringLiteral("CREDITO"), QStringLiteral("5"), QStringLiteral("DINHEIRO"),
                   QStringLiteral("SIM"), 12, QStringLiteral("SANGRIA"));
    clicar(j->BtnConfereCofre);
    j->GridCaixas->selectRow(0);
    clicar(j->SpeedButton3);
    // Starting the count writes register 12's conference row next to the withdrawal, which makes
    // two rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE ID_CAIXA = 12")), QStringLiteral("2"));
    // SpeedButton5 is the "Voltar" of the counting page. It removes the conference rows and
    // returns to the register list.
    clicar(j->SpeedButton5);
    EXPECT_EQ(j->PageConferencia->currentWidget(), j->TabCaixas);
    EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO_MOVIMENTO FROM COFRE_MOVIMENTO WHERE ID_CAIXA = 12")),
              QStringList{QStringLiteral("SANGRIA")});
}

TEST_F(JanelaCofre, MovesDialogFromTheSafe)
{
    proximoCofre(3);
    abrirCofre(QStringLiteral("50"));
    // An open register CX01 and an active account make two destinations. The register comes first
    // and the account second.
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA)"
                            " VALUES (3, 1, 1, 'CX01', 'ABERTO', 100)"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                            " NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (5, 1, 341, '0001', '12345',"
                            " 'LOJA', 200, 200, 'SIM')"));
    TFrmCofre* j = abrirJanela();
    EXPECT_EQ(j->EdtSaldo->text(), QStringLiteral("50,00"));
    auto roteiro = std::make_unique<RoteiroModal>();
    roteiro->esperar(QStringLiteral("frmMovimentacaoContas"), [this](QWidget* d) {
        EXPECT_EQ(em<QLabel>(d, "lblTitulo")->text(), QStringLiteral("MOVIMENTAÇÃO DE COFRE"));
        EXPECT_EQ(em<QLabel>(d, "lblOrigem")->text(), QStringLiteral("Cofre #3"));
        EXPECT_EQ(em<QLabel>(d, "lblSaldo")->text(), QStringLiteral("Saldo Atual: R$ 50,00"));
        auto* historico = em<QLineEdit>(d, "edtHistorico");
        EXPECT_TRUE(historico->isReadOnly());
        // The dialog starts on withdrawal to the first destination, and its history text is built
        // and read-only.
        EXPECT_EQ(historico->text(), QStringLiteral("SANGRIA DE COFRE #3 PARA Caixa: CX01"));
        QTest::mouseClick(em<QRadioButton>(d, "rbSuprimento"), Qt::LeftButton);
        EXPECT_EQ(historico->text(), QStringLiteral("SUPRIMENTO DE COFRE #3 PARA Caixa: CX01"));
        auto* destino = em<QComboBox>(d, "cmbDestino");
        destino->setFocus();
        // One Down in the destination box selects the account, and the history follows.
        QTest::keyClick(destino, Qt::Key_Down);
        EXPECT_EQ(historico->text(), QStringLiteral("SUPRIMENTO DE COFRE #3 PARA LOJA - Ag: 0001 Cc: 12345"));
        EXPECT_EQ(em<QComboBox>(d, "cmbEspecie")->currentText(), QStringLiteral("DINHEIRO"));
        auto* valor = em<QLineEdit>(d, "edtValor");
        valor->setFocus();
        // The amount box filters like the opening dialog: "x2a0,5" keeps "20,5".
        QTest::keyClicks(valor, QStringLiteral("x2a0,5"));
        EXPECT_EQ(valor->text(), QStringLiteral("20,5"));
        // Without a document: told, the dialog stays.
        QTest::mouseClick(em<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(mensagens().last(), QStringLiteral("Erro: Informe o número do documento!"));
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(em<QLineEdit>(d, "edtDocumento"), QStringLiteral("D1"));
        tela.answer(true);
        QTest::mouseClick(em<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(mensagens().last(), QStringLiteral("Movimentação realizada com sucesso!"));
        EXPECT_FALSE(d->isVisible());
    });
    clicar(j->SpeedButton6);
    EXPECT_TRUE(roteiro->concluido());
    roteiro.reset();
    // The move writes a debit of 20,5 on the current account, with its own history and document
    // D1.
    EXPECT_EQ(linhas(QStringLiteral("SELECT DC, VLR_DEBITO, HISTORICO, DOCUMENTO FROM CONTA_CORRENTE_MOVIMENTO")),
              QStringList{QStringLiteral("DEBITO|20,5|TRANSFERENCIA DE COFRE #3|D1")});
    // The window shows the balance read after the move of 20,50.
    EXPECT_EQ(j->EdtSaldo->text(), QStringLiteral("70,50"));

    // A failure inside the move: told with its reason, nothing written, the dialog stays until
    // the cancel is confirmed.
    executar(QStringLiteral("CREATE TRIGGER TESTE_FALHA_SALDO FOR CONTA_CORRENTE ACTIVE BEFORE UPDATE POSITION 10 AS\n"
                            "BEGIN\n"
                            "  EXCEPTION ZAVO_ERRO 'Falha simulada no saldo';\n"
                            "END"));
    {
        RoteiroModal falha;
        falha.esperar(QStringLiteral("frmMovimentacaoContas"), [this](QWidget* d) {
            // Index 1 is the account, the destination whose update the trigger breaks.
            em<QComboBox>(d, "cmbDestino")->setCurrentIndex(1);
            QTest::keyClicks(em<QLineEdit>(d, "edtValor"), QStringLiteral("5"));
            QTest::keyClicks(em<QLineEdit>(d, "edtDocumento"), QStringLiteral("D2"));
            tela.answer(true);
            QTest::mouseClick(em<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
            EXPECT_TRUE(mensagens().last().startsWith(QStringLiteral("Erro: Erro ao executar movimentação: ")))
                << mensagens().last().toStdString();
            EXPECT_TRUE(mensagens().last().contains(QStringLiteral("Falha simulada no saldo")));
            EXPECT_TRUE(d->isVisible());
            // The next question, whether to cancel, is answered No, so Esc leaves the dialog open.
            tela.answer(false);
            QTest::keyClick(em<QLineEdit>(d, "edtValor"), Qt::Key_Escape);
            EXPECT_EQ(mensagens().last(), QStringLiteral("Deseja cancelar a movimentação?"));
            EXPECT_TRUE(d->isVisible());
            tela.answer(true);
            QTest::mouseClick(em<QPushButton>(d, "btnCancelar"), Qt::LeftButton);
            EXPECT_FALSE(d->isVisible());
        });
        clicar(j->SpeedButton6);
        EXPECT_TRUE(falha.concluido());
    }
    // The failed move left no account row, and the balance is unchanged.
    EXPECT_EQ(contar(QStringLiteral("CONTA_CORRENTE_MOVIMENTO")), 1);
    EXPECT_EQ(j->EdtSaldo->text(), QStringLiteral("70,50"));
    // The trigger is dropped, so the following steps update accounts normally again.
    executar(QStringLiteral("DROP TRIGGER TESTE_FALHA_SALDO"));

    // A company with nothing to offer: told, and the dialog never opens.
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO'"));
    executar(QStringLiteral("UPDATE CONTA_CORRENTE SET ATIVO = 'NAO'"));
    clicar(j->SpeedButton6);
    // With the register closed and the account inactive, the window refuses before showing the
    // dialog.
    EXPECT_EQ(mensagens().last(), QStringLiteral("Nenhum destino disponível para movimentação!"));
}

} // namespace

namespace {

// The safe window acts on the company of its "Empresa" box, with the rights the user holds in
// that company: a cashier allowed the safe in company 1 only is offered company 1 only, and a
// company whose right was taken away after the box was filled is refused when picked.
TEST_F(JanelaCofre, DireitosDeAgora_EmpresaDaCaixaComOsDireitosDessaEmpresa)
{
    inserirEmpresa(2, QStringLiteral("FILIAL"), QStringLiteral("11222333000262"));
    inserirUsuario(5, QStringLiteral("BIA"), QStringLiteral("CAIXA"), 1);
    // Grants user 5 view, include and edit on the FrmCofre form in one company.
    const auto direito = [this](int empresa) {
        executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDEMPRESA, IDFORMULARIO, PERMISSAO_VISUALIZAR,"
                                " PERMISSAO_INCLUIR, PERMISSAO_EDITAR) SELECT 5, :E, IDFORMULARIO, 'SIM', 'SIM', 'SIM'"
                                " FROM FORMULARIO WHERE NOME_FORMULARIO = 'FrmCofre'"),
                 {{"E", empresa}});
    };
    direito(1);
    usuario.IniciarSessao(5, QStringLiteral("BIA"), QStringLiteral("bia"));
    // The safe of company 2 is opened directly, a company where user 5 has no right yet.
    const int cofre2 = abrirCofre(QStringLiteral("70"), 2);

    TFrmCofre* j = abrirJanela();
    // The company box offers only company 1, the one where the safe right exists.
    ASSERT_EQ(j->LbEmpresa->count(), 1);
    EXPECT_EQ(j->LbEmpresa->itemData(0).toInt(), 1);
    // Company 2's safe, reached however the window is asked to act on it: refused, unchanged.
    j->Logica().DefinirEmpresa(2);
    ASSERT_EQ(j->Logica().AtualizarBotoesCofre(), cofre2);
    tela.clear();
    EXPECT_FALSE(j->Logica().PodeAbrirCofre());
    EXPECT_FALSE(j->Logica().FecharCofre());
    EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM COFRE WHERE CODIGO = :C"), {{"C", cofre2}}), QStringLiteral("ABERTO"));
    // Each of the two refused acts leaves exactly one message.
    EXPECT_EQ(mensagens().size(), 2);
    // Closed here so the next window is built with the rights granted below. The QPointer then
    // nulls itself for TearDown.
    delete FJanela.data();

    // With the safe in both companies both are offered; the right in company 2 then taken away
    // at another terminal: picking company 2 is refused and the window stays on company 1.
    direito(2);
    j = abrirJanela();
    ASSERT_EQ(j->LbEmpresa->count(), 2);
    // The right is taken away after the box was filled, as another terminal would.
    executar(QStringLiteral("DELETE FROM PERMISSAO_USUARIO WHERE IDEMPRESA = 2"));
    tela.clear();
    j->LbEmpresa->setFocus();
    // Down tries to move to company 2, and the refusal keeps both the logic and the box on company
    // 1.
    QTest::keyClick(j->LbEmpresa, Qt::Key_Down);
    EXPECT_EQ(j->Logica().Empresa(), 1);
    EXPECT_EQ(j->LbEmpresa->currentData().toInt(), 1);
    EXPECT_EQ(mensagens().value(0).section(u'\n', -1),
              QStringLiteral("Você não tem permissão para acessar o cofre desta empresa."));
}

} // namespace

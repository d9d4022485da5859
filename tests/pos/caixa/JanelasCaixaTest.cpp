// The four cash-register windows offscreen, driven by their keys and found by objectName:
// F2 and Esc, the radio groups switching the lists, the focus after each refusal, and Executar
// True only after OK with the rows visible to a second attachment.

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "pos/caixa/TFrmFechamentoCaixa.h"
#include "pos/caixa/TFrmMovimentoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixa.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/JanelaTeste.h"

namespace {

// Gives the named field the focus and selects its whole text, so the typed keys replace whatever
// it held instead of being appended. Because the field keeps the focus, a later keyClick on
// janela->focusWidget() lands on it. QTest::keyClicks sends real key events, so the window's own
// key handling runs on every character.
void digitarEm(QWidget* janela, const char* nome, const QString& texto)
{
    auto* campo = filho<QLineEdit>(janela, nome);
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, texto);
}

// vistoPorOutro opens its own Connection with the test database's parameters. A value therefore
// counts only once the window's writes can be read outside the window's own connection, not merely
// from inside it.
class JanelasCaixa : public CaixaTeste
{
protected:
    // What a second attachment sees.
    QStringList vistoPorOutro(const QString& sql)
    {
        Connection outro;
        outro.open(banco.banco().params());
        QStringList r;
        {
            Query q(outro, sql);
            // Only column 0 of each row is read, as text. A check that needs several columns must
            // join them in the SQL itself, as the closing test does with ||.
            for (q.open(); !q.eof(); q.next())
                r << q.field(0).asString();
        }
        outro.close();
        return r;
    }
};

// The window starts with the bank radio checked, account 3 in the list and the focus on the
// balance. It refuses a negative balance, then opens from safe 5 once the safe radio is chosen.
// The opening of 100 leaves the safe with 500 - 100 = 400.
TEST_F(JanelasCaixa, OpeningByKeysFromTheSafe)
{
    cofre(5, "500");
    conta(3, "100");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [this](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Abertura de Caixa"));
        auto* combo = filho<QComboBox>(janela, "cmbOrigemSaldo");
        EXPECT_TRUE(filho<QRadioButton>(janela, "rbBanco")->isChecked());
        EXPECT_EQ(combo->currentText(),
                  QStringLiteral("BANCO: 341 -  / AGENCIA: 0001 / CONTA CORRENTE: 12345-6 / CORRENTISTA: LOJA"));
        EXPECT_EQ(janela->focusWidget(), filho<QLineEdit>(janela, "edtSaldoInicial"));

        // A negative balance: refused, the focus stays on the balance.
        digitarEm(janela, "edtSaldoInicial", QStringLiteral("-5"));
        // F2 is sent to whichever widget has the focus, so the window must react to it from any
        // field. Here it must refuse "-5".
        QTest::keyClick(janela->focusWidget(), Qt::Key_F2);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Saldo inicial inválido!"));
        EXPECT_EQ(janela->focusWidget(), filho<QLineEdit>(janela, "edtSaldoInicial"));

        // The keypad's decimal key types the comma.
        digitarEm(janela, "edtSaldoInicial", QStringLiteral("100"));
        // Typing "100", then the keypad's period, then "00" must give "100,00": the keypad key
        // becomes the decimal comma.
        QTest::keyClick(filho<QLineEdit>(janela, "edtSaldoInicial"), Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(filho<QLineEdit>(janela, "edtSaldoInicial"), QStringLiteral("00"));
        EXPECT_EQ(filho<QLineEdit>(janela, "edtSaldoInicial")->text(), QStringLiteral("100,00"));

        auto* cofre = filho<QRadioButton>(janela, "rbCofre");
        cofre->setFocus();
        // Space on the focused radio button checks it, as a keyboard user would. The group title
        // and the combo must then switch to the safe list.
        QTest::keyClick(cofre, Qt::Key_Space);
        EXPECT_EQ(filho<QGroupBox>(janela, "grpListaOrigem")->title(), QStringLiteral(" Cofre "));
        EXPECT_EQ(combo->currentText(), QStringLiteral("COFRE Nº: 5 - DATA: 01/07/2025"));
        // The answer is set before F2 because the confirmation comes up while the key press is
        // still being handled.
        tela.answer(true);
        QTest::keyClick(combo, Qt::Key_F2);
    });
    EXPECT_TRUE(TfrmAberturaCaixa::Executar());
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT VLR_ABRE_CAIXA FROM CAIXA WHERE STATUS = 'ABERTO'")),
              QStringList{QStringLiteral("100")});
    // The opening came out of safe 5: 500 - 100.
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT SALDO_FINAL FROM COFRE")), QStringList{QStringLiteral("400")});
}

// Opening the register names every off-line NFC-e of the company not yet sent, however old, once
// the shift is open; the other company's, sent and cancelled documents are left out.
TEST_F(JanelasCaixa, MorteEEntradaHostil_AberturaDoCaixaLembraNFCeOfflineDaEmpresa)
{
    // Only NFC-e 12 should be named. Number 13 was transmitted, 14 is cancelled and 15 belongs to
    // company 2, and the old date of 12 must not exclude it.
    conta(3, "100");
    inserirOutraEmpresa(2, {{"RAZAO_SOCIAL", QStringLiteral("Filial")}, {"CNPJ", QStringLiteral("11222333000262")}});
    // As the NFC-e service leaves a sale issued in contingency.
    const auto nfce = [this](int empresa, int numero, const char* transmitido, const char* operacao, const char* emissao) {
        executar(QStringLiteral("INSERT INTO VENDAS (EMPRESA, TIPO_NF, SERIE, NUMERO_NOTAFISCAL, NFE_SITUACAOCODIGO, "
                                "NFE_TRANSMITIDO, STATUS, OPERACAO, EMISSAO) VALUES (:E, 'NFCE', '1', :N, '0', :T, "
                                "'CONTIGENCIA', :O, :D)"),
                 {{"E", empresa}, {"N", numero}, {"T", QString::fromLatin1(transmitido)},
                  {"O", QString::fromLatin1(operacao)}, {"D", QString::fromLatin1(emissao)}});
    };
    nfce(1, 12, "OFFLINE", "SAIDA", "2024-11-05");  // months old
    nfce(1, 13, "SIM", "SAIDA", "2025-06-30");
    nfce(1, 14, "OFFLINE", "CANCELADO", "2025-06-30");
    nfce(2, 15, "OFFLINE", "SAIDA", "2025-06-30");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [this](QWidget* janela) {
        // While the window is still up, no reminder has been shown yet; it comes only after the
        // shift is open.
        EXPECT_FALSE(textosMensagens().join(u' ').contains(QStringLiteral("OFFline")));
        digitarEm(janela, "edtSaldoInicial", QStringLiteral("100"));
        tela.answer(true);
        QTest::keyClick(janela->focusWidget(), Qt::Key_F2);
    });
    EXPECT_TRUE(TfrmAberturaCaixa::Executar());
    EXPECT_TRUE(roteiro.concluido());
    // The reminder's preamble must be followed directly by number 12, zero-padded to six digits,
    // with its date as dd/MM/yyyy and nothing after it. That leaves no room for 13, 14 or 15.
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("NFC-e OFFline"));
    EXPECT_TRUE(ultimaMensagem().endsWith(QStringLiteral("em no máximo 24 horas após emissão.\r\n\r\n"
                                                         "Nº 000012 - série 1 - emitida em 05/11/2024")))
        << ultimaMensagem().toStdString();
}

// turno("80") leaves a shift already open. The window warns on showing, keeps the opening button
// disabled and ignores F2. Only Esc closes it, and then Executar returns false.
TEST_F(JanelasCaixa, ASecondShiftLeavesF2DisabledAndDoingNothing)
{
    cofre(5, "500");
    turno("80");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [this](QWidget* janela) {
        EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Você já possui um caixa aberto:")));
        EXPECT_FALSE(filho<QPushButton>(janela, "btnAbrirCaixa")->isEnabled());
        // The message count is taken before F2, so equal counts afterwards prove the key raised
        // nothing at all.
        const qsizetype antes = tela.messages().size();
        digitarEm(janela, "edtSaldoInicial", QStringLiteral("10,00"));
        QTest::keyClick(janela->focusWidget(), Qt::Key_F2);
        EXPECT_EQ(tela.messages().size(), antes);
        EXPECT_TRUE(janela->isVisible());
        QTest::keyClick(janela->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(TfrmAberturaCaixa::Executar());
    EXPECT_TRUE(roteiro.concluido());
    // The single row is the shift turno created; no second CAIXA row was added.
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT COUNT(*) FROM CAIXA")), QStringList{QStringLiteral("1")});
}

TEST_F(JanelasCaixa, EscLeavesEveryWindowWithNothingWritten)
{
    cofre(5, "500");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("frmAberturaCaixa"), [](QWidget* janela) {
        digitarEm(janela, "edtSaldoInicial", QStringLiteral("100,00"));
        QTest::keyClick(janela->focusWidget(), Qt::Key_Escape);
    });
    EXPECT_FALSE(TfrmAberturaCaixa::Executar());
    // Esc after typing a balance must leave no CAIXA row.
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT COUNT(*) FROM CAIXA")), QStringList{QStringLiteral("0")});

    turno("100");
    // Both scripts are queued in the same order as the Executar calls below: withdrawal, then
    // supply.
    for (const char* nome : {"FrmSangria", "FrmSuprimento"}) {
        roteiro.esperar(QString::fromLatin1(nome), [](QWidget* janela) {
            digitarEm(janela, "edtValor", QStringLiteral("10"));
            QTest::keyClick(janela->focusWidget(), Qt::Key_Escape);
        });
    }
    EXPECT_FALSE(TFrmSangria::Executar());
    EXPECT_FALSE(TFrmSuprimento::Executar());
    roteiro.esperar(QStringLiteral("FrmFechamentoCaixa"), [](QWidget* janela) {
        // The closing window may have no focused child, so Esc then goes to the window itself.
        QTest::keyClick(janela->focusWidget() ? janela->focusWidget() : janela, Qt::Key_Escape);
    });
    EXPECT_FALSE(TFrmFechamentoCaixa::Executar());
    EXPECT_TRUE(roteiro.concluido());
    // The one movement expected is the shift's own, so neither cancelled window added a row.
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT STATUS FROM CAIXA")), QStringList{QStringLiteral("ABERTO")});
    // No receipt was printed by any of the cancelled windows.
    EXPECT_TRUE(recibos.isEmpty());
}

// Each refusal must put the focus on the field at fault: the password twice, the value once.
// Switching to the bank radio must switch the list to account 4. The accepted withdrawal credits
// that account with 100 + 50 = 150.
TEST_F(JanelasCaixa, WithdrawalByKeysWithTheFocusOnEachRefusal)
{
    cofre(1, "1000");
    conta(4, "100");
    turno("200");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmSangria"), [this](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Retirada do Caixa"));
        EXPECT_EQ(filho<QLineEdit>(janela, "edtIDOperador")->text(), QStringLiteral("7"));
        EXPECT_EQ(filho<QLineEdit>(janela, "edtNomeOperador")->text(), QStringLiteral("ANA"));
        EXPECT_TRUE(filho<QRadioButton>(janela, "rbCofre")->isChecked());
        auto* combo = filho<QComboBox>(janela, "cmbCaixaBanco");
        EXPECT_EQ(combo->currentText(), QStringLiteral("1 - COFRE Nº 1"));
        auto* senha = filho<QLineEdit>(janela, "edtSenha");
        // The focus opens on the password, masked by its Password echo mode.
        EXPECT_EQ(janela->focusWidget(), senha);
        EXPECT_EQ(senha->echoMode(), QLineEdit::Password);

        QTest::keyClick(senha, Qt::Key_F2);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o campo Senha"));
        EXPECT_EQ(janela->focusWidget(), senha);
        QTest::keyClicks(senha, QStringLiteral("SEGREDO"));
        QTest::keyClick(senha, Qt::Key_F2);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o campo Valor"));
        EXPECT_EQ(janela->focusWidget(), filho<QLineEdit>(janela, "edtValor"));
        QTest::keyClicks(janela->focusWidget(), QStringLiteral("50,00"));

        auto* radioBanco = filho<QRadioButton>(janela, "rbBanco");
        radioBanco->setFocus();
        QTest::keyClick(radioBanco, Qt::Key_Space);
        EXPECT_EQ(combo->currentText(), QStringLiteral("4 - LOJA - Ag: 0001 Cc: 12345"));
        // The field is cleared first because keyClicks only appends to its text.
        senha->clear();
        QTest::keyClicks(senha, QStringLiteral("OUTRA"));
        // F2 is sent from the combo to show that the shortcut also works there.
        QTest::keyClick(combo, Qt::Key_F2);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Senha incorreta."));
        EXPECT_EQ(janela->focusWidget(), senha);
        senha->clear();
        QTest::keyClicks(senha, QStringLiteral("SEGREDO"));
        QTest::keyClick(senha, Qt::Key_F2);
    });
    EXPECT_TRUE(TFrmSangria::Executar());
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Sangria realizada com sucesso!"));
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE")), QStringList{QStringLiteral("150")});
    ASSERT_EQ(recibos.size(), 1);
    // The receipt names the bank chosen after the switch, not the safe it started with.
    EXPECT_TRUE(recibos.at(0).texto.contains(QStringLiteral("Destino: 4 - LOJA - Ag: 0001 Cc: 12345")));
}

TEST_F(JanelasCaixa, SupplyAndClosingByKeys)
{
    cofre(1, "1000");
    turno("100");
    RoteiroModal roteiro;
    roteiro.esperar(QStringLiteral("FrmSuprimento"), [](QWidget* janela) {
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Suprimento de Caixa"));
        // The supply window also opens on the password, and Tab moves on to the value.
        QTest::keyClicks(janela->focusWidget(), QStringLiteral("SEGREDO"));
        QTest::keyClick(janela->focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(janela->focusWidget(), QStringLiteral("25"));
        QTest::keyClick(janela->focusWidget(), Qt::Key_F2);
    });
    EXPECT_TRUE(TFrmSuprimento::Executar());

    roteiro.esperar(QStringLiteral("FrmFechamentoCaixa"), [this](QWidget* janela) {
        EXPECT_FALSE(filho<QComboBox>(janela, "cmbCaixa")->isEnabled());
        // Before "Carregar Dados" the cash field shows zero. Loading computes the expected cash as
        // the opening 100 plus the supply 25 = 125.
        EXPECT_EQ(filho<QLineEdit>(janela, "edtDinheiro")->text(), QStringLiteral("0,00"));
        QTest::keyClick(filho<QPushButton>(janela, "btnCarregarDados"), Qt::Key_Space);
        EXPECT_EQ(filho<QLineEdit>(janela, "edtSaldoCalculado")->text(), QStringLiteral("125,00"));
        // The counted amount waits empty for the operator: nothing counted yet is all missing.
        auto* informado = filho<QLineEdit>(janela, "edtSaldoInformado");
        EXPECT_EQ(janela->focusWidget(), informado);
        // The counted field is empty, so the difference is 0 - 125 = -125, shown in red.
        EXPECT_TRUE(informado->text().isEmpty());
        auto* diferenca = filho<QLineEdit>(janela, "edtDiferenca");
        EXPECT_EQ(diferenca->text(), QStringLiteral("-125,00"));
        EXPECT_TRUE(diferenca->styleSheet().contains(QStringLiteral("red")));
        informado->selectAll();
        QTest::keyClicks(informado, QStringLiteral("120,00"));
        // Tab leaves the field, and the difference is recomputed as 120 - 125 = -5.
        QTest::keyClick(informado, Qt::Key_Tab);
        EXPECT_EQ(diferenca->text(), QStringLiteral("-5,00"));
        EXPECT_TRUE(diferenca->styleSheet().contains(QStringLiteral("red")));
        EXPECT_TRUE(diferenca->styleSheet().contains(QStringLiteral("bold")));
        // A nonzero difference without a justification is refused, and the focus goes to
        // mmoJustificativa.
        QTest::keyClick(filho<QPushButton>(janela, "btnFecharCaixa"), Qt::Key_Space);
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Há diferença no caixa! Informe a justificativa."));
        EXPECT_EQ(janela->focusWidget(), filho<QPlainTextEdit>(janela, "mmoJustificativa"));
        QTest::keyClicks(janela->focusWidget(), QStringLiteral("Falta troco"));
        tela.answer(true);
        QTest::keyClick(filho<QPushButton>(janela, "btnFecharCaixa"), Qt::Key_Space);
    });
    EXPECT_TRUE(TFrmFechamentoCaixa::Executar());
    EXPECT_TRUE(roteiro.concluido());
    // The columns are joined in SQL because vistoPorOutro reads column 0 only. The database
    // renders VLR_DIFERENCA with four decimals.
    EXPECT_EQ(vistoPorOutro(QStringLiteral("SELECT STATUS || ' ' || VLR_DIFERENCA || ' ' || MOTIVO_DIFERENCA FROM CAIXA")),
              QStringList{QStringLiteral("FECHADO -5.0000 Falta troco")});
}

} // namespace

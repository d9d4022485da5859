#include <QGroupBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "finance/cadastros/TFrmCadContaCorrente.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/money/Currency.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"
#include "tests/support/RoteiroModal.h"

namespace {

class ContaCorrente : public CadastrosFinanceiros
{
protected:
    void SetUp() override
    {
        CadastrosFinanceiros::SetUp();
        executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (341, 'ITAU UNIBANCO')"));
        j = abrir<TFrmCadContaCorrente>();
        pesquisar(QString());
    }
    // A new account typed in the window, not yet saved.
    void novaConta(const QString& correntista = QStringLiteral("LOJA DO ZE"), const QVariant& codigoBanco = 341)
    {
        j->ExecutarNovo();
        EditBuffer* q = j->QryCadastro;
        q->setValue(QStringLiteral("NOME_CORRENTISTA"), correntista);
        q->setValue(QStringLiteral("BANCO"), codigoBanco);
        q->setValue(QStringLiteral("AGENCIA"), QStringLiteral("1234"));
        q->setValue(QStringLiteral("AGENCIA_DIG"), QStringLiteral("5"));
        q->setValue(QStringLiteral("CTA_CORRENTE"), QStringLiteral("98765"));
        q->setValue(QStringLiteral("CTA_CORRENTE_DIG"), QStringLiteral("0"));
    }
    QString conta(const char* colunas)
    {
        return valor(QStringLiteral("SELECT %1 FROM CONTA_CORRENTE").arg(QString::fromLatin1(colunas)));
    }
    QString boleto(const char* colunas)
    {
        return valor(QStringLiteral("SELECT %1 FROM CONTA_CORRENTE_BOLETO").arg(QString::fromLatin1(colunas)));
    }

    TFrmCadContaCorrente* j = nullptr;
};

} // namespace

// Validation in order: the holder, then the bank; the input stays for a correction.
TEST_F(ContaCorrente, HolderThenBankAreRequired)
{
    novaConta(QStringLiteral("   "), QVariant());
    j->btnSalvarClick();
    j->QryCadastro->setValue(QStringLiteral("NOME_CORRENTISTA"), QStringLiteral("LOJA"));
    j->btnSalvarClick();
    j->QryCadastro->setValue(QStringLiteral("BANCO"), 0);
    j->btnSalvarClick();
    EXPECT_EQ(textos(), (QStringList{"Erro ao salvar: O nome do correntista não pode estar vazio.",
                                     "Erro ao salvar: O código do banco não pode estar vazio.",
                                     "Erro ao salvar: O código do banco não pode estar vazio."}));
    EXPECT_EQ(tela.messages().last().iconKind, QStringLiteral("ERRO"));
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("NOME_CORRENTISTA")).asString(), QStringLiteral("LOJA"));
    EXPECT_EQ(conta("COUNT(*)"), QStringLiteral("0"));
}

// The opening balance starts the balance; a later change moves it in the database, keeping a
// movement another terminal posted meanwhile.
TEST_F(ContaCorrente, OpeningBalanceMovesTheStoredBalance)
{
    novaConta();
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("EMPRESA")).asInteger(), 1);
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("ATIVO")).asString(), QStringLiteral("SIM"));
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("DATA")).asDateTime().date(), QDate(2025, 7, 31));
    j->edtSaldoInicial->setFocus();
    j->edtSaldoInicial->clear();
    QTest::keyClicks(j->edtSaldoInicial, QStringLiteral("1.234,56"));
    j->btnSalvarClick();
    EXPECT_EQ(conta("SALDOINICIAL || '|' || SALDO || '|' || EMPRESA"), QStringLiteral("1234.5600|1234.5600|1"));

    pesquisar(QString());
    j->ExecutarEditar();
    {
        Connection outra;
        outra.open(banco.banco().params());
        Query(outra, QStringLiteral("UPDATE CONTA_CORRENTE SET SALDO = SALDO + 100")).execute();
        outra.close();
    }
    j->QryCadastro->setValue(QStringLiteral("SALDOINICIAL"), QStringLiteral("1.300,00"));
    // The balance the other terminal's movement rewrote is no column of the window: the save is
    // not refused for it, and the new opening balance moves the stored balance, the movement kept.
    j->btnSalvarClick();
    EXPECT_FALSE(disse(QStringLiteral("Registro alterado em outro terminal")));
    EXPECT_EQ(conta("SALDOINICIAL || '|' || SALDO"), QStringLiteral("1300.0000|1400.0000"));
}

// Entering the group of an account without settings stores the account and makes the settings
// from it; an edit with NULL CONVENIO and INSTRUCOES is stored by the key.
TEST_F(ContaCorrente, SlipSettingsAreMadeFromTheAccountAndSavedByKey)
{
    novaConta();
    j->AbrirBoletoConfigurar();
    const QString codigo = conta("CODIGO");
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(j->ID(), codigo.toInt());
    EXPECT_EQ(boleto("CODIGO || '|' || BANCO || '|' || BANCONOME || '|' || AGENCIA || '|' || AGENCIADIGITO || '|' || "
                     "CEDENTECODIGO || '|' || DIGITO || '|' || NOME_CEDENTE || '|' || TIPOINSCRICAO || '|' || "
                     "EXPORTAR || '|' || ATIVO || '|' || CARTEIRA || '|' || CNPJ_CEDENTE || '|' || EMPRESA || '|' || "
                     "COALESCE(CONVENIO, 'nulo') || '|' || COALESCE(INSTRUCOES, 'nulo')"),
              codigo + QStringLiteral("|341|ITAU UNIBANCO|1234|5|98765|0|LOJA DO ZE|CNPJ|pdf|SIM|0|11222333000181|1|nulo|nulo"));
    EXPECT_EQ(j->QryBoleto->state(), EditBuffer::State::Edit);

    j->QryBoleto->setValue(QStringLiteral("CARTEIRA"), QStringLiteral("109"));
    j->QryCadastro->setValue(QStringLiteral("CONTATO"), QStringLiteral("GERENTE"));
    j->btnSalvarClick();
    EXPECT_EQ(boleto("CARTEIRA || '|' || COALESCE(CONVENIO, 'nulo')"), QStringLiteral("109|nulo"));
    EXPECT_EQ(conta("CONTATO"), QStringLiteral("GERENTE"));
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);

    // Opened again: the row found is edited, its instructions too.
    pesquisar(QString());
    j->ExecutarEditar();
    j->AbrirBoletoConfigurar();
    j->memoInstrucoes->setPlainText(QStringLiteral("NAO RECEBER APOS O VENCIMENTO"));
    j->SairBoletoConfigurar();
    EXPECT_EQ(boleto("COUNT(*)"), QStringLiteral("1"));
    EXPECT_EQ(boleto("INSTRUCOES"), QStringLiteral("NAO RECEBER APOS O VENCIMENTO"));
}

// A settings row without an account is refused; a failing one shows "Erro ao salvar: " and
// cancels both rows' edits (the account was saved before it).
TEST_F(ContaCorrente, SlipSettingsFailures)
{
    j->QryBoleto->open();
    j->QryBoleto->insert();
    try {
        j->PostarBoletoConfigurar();
        ADD_FAILURE() << "posted without an account";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Erro ao gravar configurações de boleto");
    }
    j->QryBoleto->cancel();

    // The account last shown gives FID; a new one has no code yet.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) VALUES (4, 1, 341, 'A')"));
    pesquisar(QString());
    ASSERT_EQ(j->ID(), 4);
    novaConta();
    j->QryBoleto->open();
    j->QryBoleto->insert();
    try {
        j->PostarBoletoConfigurar();
        ADD_FAILURE() << "posted without the account's code";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Código do cadastro principal não disponível.");
    }
    j->QryBoleto->cancel();
}

TEST_F(ContaCorrente, FailingSlipSettingsCancelBothEdits)
{
    novaConta();
    j->AbrirBoletoConfigurar();
    j->QryBoleto->setValue(QStringLiteral("CARTEIRA"), QString(61, QLatin1Char('9')));
    j->QryCadastro->setValue(QStringLiteral("CONTATO"), QStringLiteral("GERENTE"));
    j->btnSalvarClick();
    ASSERT_FALSE(textos().isEmpty());
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Erro ao salvar: "))) << textos().last().toStdString();
    EXPECT_FALSE(j->QryCadastro->isEditing());
    EXPECT_FALSE(j->QryBoleto->isEditing());
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(boleto("CARTEIRA"), QStringLiteral("0"));
    EXPECT_EQ(conta("CONTATO"), QStringLiteral("GERENTE"));
}

// An account with movements is not deleted; one without goes to the framework's delete.
TEST_F(ContaCorrente, AccountWithMovementsIsNotDeleted)
{
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) VALUES (1, 1, 341, 'A')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) VALUES (2, 1, 341, 'B')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DC, VLR_CREDITO) "
                            "VALUES (1, 1, 'C', 10)"));
    pesquisar(QStringLiteral("a"));
    ASSERT_EQ(lista(QStringLiteral("CODIGO")), QStringList{"1"});
    j->btnExcluirClick();
    EXPECT_EQ(textos(), QStringList{"Esta conta possui movimentações e não pode ser excluída. Desative-a."});
    EXPECT_EQ(conta("COUNT(*)"), QStringLiteral("2"));

    pesquisar(QStringLiteral("b"));
    ASSERT_EQ(lista(QStringLiteral("CODIGO")), QStringList{"2"});
    tela.answer(true);
    j->btnExcluirClick();
    EXPECT_EQ(conta("LIST(CODIGO)"), QStringLiteral("1"));
}

// F8 on "Banco" opens "Pesquisa"; the bank chosen fills the code and its name beside it.
TEST_F(ContaCorrente, BankSearchByF8)
{
    executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME) VALUES (1, 'BANCO DO BRASIL')"));
    j->ExecutarNovo();
    j->edtBanco->CaixaCodigo()->setFocus();
    RoteiroModal roteiro;
    // The name column, "itau", Enter chooses.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* dialogo) {
        EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Pesquisa"));
        static_cast<TFrmPesquisa*>(dialogo)->cbCampo->setCurrentIndex(1);
        Digitar(QStringLiteral("itau"));
        Pressionar(Qt::Key_Return);
    });
    tecla(Qt::Key_F8);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("BANCO")).asInteger(), 341);
    EXPECT_EQ(j->edtBanco->CaixaNome()->text(), QStringLiteral("ITAU UNIBANCO"));

    // The holder typed, F5 saves with the balance at its opening value, Esc leaves.
    QApplication::setActiveWindow(j);
    j->edtCorrentista->setFocus();
    QTest::keyClicks(j->edtCorrentista, QStringLiteral("loja"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(conta("NOME_CORRENTISTA || BANCO || SALDO"), QStringLiteral("LOJA3410.0000")) << textos().join(u'\n').toStdString();
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
    tecla(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(janela.isNull() || !janela->isVisible());
}

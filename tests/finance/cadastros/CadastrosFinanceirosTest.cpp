/*
 * Drives the finance registers (banks, chart of accounts, payment methods and current accounts)
 * through their windows against the test database, checking what each search lists, what each save
 * stores or refuses and which message the user sees. Each test seeds rows with executar, opens a
 * window with the fixture's abrir or a factory, then calls the window's steps or sends keys at the
 * focus. It reads the outcome back with lista, textos and valor. janela holds one window at a
 * time, so each window made in a loop is deleted before the next.
 */
#include <functional>

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "catalogue/cadastro/TCampoLista.h"
#include "finance/FormulariosFinanceiro.h"
#include "finance/cadastros/TFrmCadContaCorrente.h"
#include "finance/cadastros/TFrmCadFormaPagto.h"
#include "finance/cadastros/TFrmCadPlanoContas.h"
#include "finance/cadastros/TTiposPagamento.h"
#include "finance/cadastros/TfrmCadBancos.h"
#include "platform/db/EditBuffer.h"
#include "tests/finance/cadastros/CadastrosFinanceirosTeste.h"

namespace {

// The view carries its own length and may not end in a terminator, so size() is passed explicitly
// rather than relying on a null-terminated read.
QString texto(std::u16string_view v)
{
    return QString::fromUtf16(v.data(), qsizetype(v.size()));
}

} // namespace

// Each register: its window from the main window's factory, caption, table, code, description
// and status columns, what its search text looks in, its order and the three status tabs.
TEST_F(CadastrosFinanceiros, EachRegisterSearchesItsTableByTextAndStatus)
{
    // Seeds one active and one inactive row per register, so every status tab has something to
    // list.
    executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME, ATIVO) VALUES (341, 'ITAU', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME, ATIVO) VALUES (1, 'BANCO DO BRASIL', 'NAO')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, ATIVO) VALUES ('PIX LOJA', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, ATIVO) VALUES ('CARTAO', 'NAO')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, ATIVO) VALUES ('BOLETO', 'SIM')"));
    // Marks two chart accounts inactive, so the chart's "1.2" case lists "1.2.01" and "1.2.03" as
    // active and "1.2" and "1.2.02" as inactive.
    executar(QStringLiteral("UPDATE PLANO_CONTAS_DETALHES SET ATIVO = 'NAO' WHERE CODIGO_PLANO IN ('1.2', '1.2.02')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA, "
                            "NOME_AGENCIA, ATIVO) VALUES (1, 341, '10', '200', 'LOJA', 'CENTRO', 'SIM')"));
    // The second account's agency name, LOJA NORTE, is what brings SOCIO into the "loja" search
    // below, though its holder is not LOJA.
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA, "
                            "NOME_AGENCIA, ATIVO) VALUES (1, 1, '20', '100', 'SOCIO', 'LOJA NORTE', 'NAO')"));

    // One row per window and search: the expected configuration of its logic object, plus the
    // lists expected on each of the three tabs.
    struct Caso
    {
        TfrmUniversal* (*fabrica)(QWidget*);
        const char* nome;
        const char* titulo;
        const char* tabela;
        const char* descricao;
        const char* pesquisa;
        const char* coluna;
        // The column read for each tab (active, inactive, all), rows in the list's order.
        QStringList ativos, inativos, todos;
    };
    // The chart appears twice: "1.2" matches account codes, while "multas" matches names. The
    // expected lists fix the order, e.g. the banks list 341 before 1.
    const Caso casos[] = {
        {CriarfrmCadBancos, "frmCadBancos", "Cadastro Bancos", "CAD_BANCOS", "NOME", "", "CODIGO",
         {"341"}, {"1"}, {"341", "1"}},
        {CriarFrmCadPlanoContas, "FrmCadPlanoContas", "Plano de Contas", "PLANO_CONTAS_DETALHES", "NOME", "1.2",
         "CODIGO_PLANO", {"1.2.01", "1.2.03"}, {"1.2", "1.2.02"}, {"1.2", "1.2.01", "1.2.02", "1.2.03"}},
        {CriarFrmCadPlanoContas, "FrmCadPlanoContas", "Plano de Contas", "PLANO_CONTAS_DETALHES", "NOME", "multas",
         "CODIGO_PLANO", {"2.2.02"}, {"1.2.02"}, {"1.2.02", "2.2.02"}},
        {CriarFrmCadFormaPagto, "FrmCadFormaPagto", "Cadastro Forma de Pagamento", "CAD_FORMAPAGTO", "NOME", "",
         "NOME", {"BOLETO", "PIX LOJA"}, {"CARTAO"}, {"BOLETO", "CARTAO", "PIX LOJA"}},
        {CriarFrmCadContaCorrente, "FrmCadContaCorrente", "Cadastro de Conta Corrente", "CONTA_CORRENTE",
         "NOME_CORRENTISTA", "loja", "NOME_CORRENTISTA", {"LOJA"}, {"SOCIO"}, {"LOJA", "SOCIO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // qobject_cast yields null when the factory's window is not a TfrmBaseCadastro, and the
        // ASSERT then stops the test before any dereference.
        janela = qobject_cast<TfrmBaseCadastro*>(c.fabrica(nullptr));
        ASSERT_NE(janela, nullptr);
        EXPECT_EQ(janela->objectName(), QString::fromLatin1(c.nome));
        EXPECT_EQ(janela->windowTitle(), QString::fromUtf8(c.titulo));
        TfrmBaseCadastroLogica& l = janela->Logica();
        EXPECT_EQ(l.FTabelaPrincipal, QString::fromLatin1(c.tabela));
        EXPECT_EQ(l.FCampoCodigo, QStringLiteral("CODIGO"));
        EXPECT_EQ(l.FCampoDescricao, QString::fromLatin1(c.descricao));
        EXPECT_EQ(l.FCampoStatus, QStringLiteral("ATIVO"));
        const QString coluna = QString::fromLatin1(c.coluna);
        // Tabs are 0 active, 1 inactive and 2 all, so the same text is searched three times
        // against one open window.
        pesquisar(QString::fromUtf8(c.pesquisa), 0);
        EXPECT_EQ(lista(coluna), c.ativos);
        pesquisar(QString::fromUtf8(c.pesquisa), 1);
        EXPECT_EQ(lista(coluna), c.inativos);
        pesquisar(QString::fromUtf8(c.pesquisa), 2);
        EXPECT_EQ(lista(coluna), c.todos);
        // Deleting through the QPointer nulls janela, so TearDown's later delete of the last
        // window acts on null instead of freeing it twice.
        delete janela.data();
    }
}

// Each register finds a name typed in lower case and without its accents, as the look-ups do:
// what the text as stored finds, the text as a new user types it finds.
TEST_F(CadastrosFinanceiros, BalcaoDoNovatoEachRegisterFindsNamesWithoutCaseOrAccents)
{
    // Stored names carry accents and capitals, while the typed searches in the cases below carry
    // neither.
    executar(QStringLiteral("INSERT INTO CAD_BANCOS (CODIGO, NOME, ATIVO) VALUES (104, 'CAIXA ECONÔMICA', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, ATIVO) VALUES ('CARTÃO DÉBITO', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA, "
                            "NOME_AGENCIA, ATIVO) VALUES (1, 104, '10', '200', 'JOSÉ', 'SÃO JOÃO', 'SIM')"));
    const struct
    {
        TfrmUniversal* (*fabrica)(QWidget*);
        const char* coluna;
        const char* guardado;
        const char* digitado;
    } casos[] = {
        {CriarfrmCadBancos, "NOME", "CAIXA ECONÔMICA", "economica"},
        {CriarFrmCadFormaPagto, "NOME", "CARTÃO DÉBITO", "cartao deb"},
        {CriarFrmCadContaCorrente, "NOME_AGENCIA", "SÃO JOÃO", "sao joao"},
        {CriarFrmCadContaCorrente, "NOME_CORRENTISTA", "JOSÉ", "jose"},
        {CriarFrmCadPlanoContas, "NOME", "COMISSÕES SOBRE VENDAS", "comissoes"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        janela = qobject_cast<TfrmBaseCadastro*>(c.fabrica(nullptr));
        ASSERT_NE(janela, nullptr);
        const QString coluna = QString::fromLatin1(c.coluna);
        // The stored text is searched first, and its result must be non-empty. Otherwise two empty
        // lists would compare equal and the test would pass without finding anything.
        pesquisar(QString::fromUtf8(c.guardado));
        const QStringList esperado = lista(coluna);
        EXPECT_FALSE(esperado.isEmpty());
        pesquisar(QString::fromUtf8(c.digitado));
        EXPECT_EQ(lista(coluna), esperado);
        delete janela.data();
    }
}

// The bank's number: 0 and empty refused with the focus on it; 341 stored with today's date;
// a second 341 refused by the database with the input kept.
TEST_F(CadastrosFinanceiros, BankNumberIsRequiredAndUniqueByTheDatabase)
{
    auto* j = abrir<TfrmCadBancos>();
    pesquisar(QString());
    // Both a zero and a null bank number must give the same refusal.
    const QVariant numeros[] = {0, QVariant()};
    for (const QVariant& numero : numeros) {
        j->ExecutarNovo();
        j->QryCadastro->setValue(QStringLiteral("CODIGO"), numero);
        j->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("ITAU"));
        j->ExecutarSalvar();
        EXPECT_EQ(textos().last(), QStringLiteral("Erro ao salvar registro: Necessário informar o Nº do Banco."));
        EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
        EXPECT_EQ(QApplication::focusWidget(), (QWidget*)j->edtCodigo);
        // Cancelling the buffer and returning the logic to navigation leaves the window ready for
        // the next ExecutarNovo.
        j->QryCadastro->cancel();
        j->Logica().VoltarNavegacao();
    }
    // The first pass stores bank 341. The second reuses 341 with another name, so only the
    // database's uniqueness can refuse it.
    for (int vez = 0; vez < 2; ++vez) {
        j->ExecutarNovo();
        // A new bank row's DATA starts on the test session's fixed day.
        EXPECT_EQ(j->QryCadastro->field(QStringLiteral("DATA")).asDateTime().date(), QDate(2025, 7, 31));
        j->QryCadastro->setValue(QStringLiteral("CODIGO"), 341);
        j->QryCadastro->setValue(QStringLiteral("NOME"), vez == 0 ? QStringLiteral("ITAU") : QStringLiteral("OUTRO"));
        j->ExecutarSalvar();
    }
    EXPECT_TRUE(textos().last().startsWith(QStringLiteral("Erro ao salvar registro: "))) << textos().last().toStdString();
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
    // After the refusal the window stays in insertion with the typed name, so the user can correct
    // it.
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("NOME")).asString(), QStringLiteral("OUTRO"));
    // LIST over the whole table shows that only the first row reached the database.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(NOME) FROM CAD_BANCOS")), QStringLiteral("ITAU"));
}

TEST_F(CadastrosFinanceiros, BankHelpButtonShowsTheNumbersExplained)
{
    auto* j = abrir<TfrmCadBancos>();
    QTest::mouseClick(achar<QPushButton>("btnAjuda"), Qt::LeftButton);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(textos().last(),
              QStringLiteral(" Nº do Banco se refere a identificação do banco. \r\n\r\nExemplos: \r\n"
                             "001 - BANCO DO BRASIL  \r\n341 - ITAU   \r\ne assim por diante...  "));
    // The help text is shown with the INFO icon, not as an error.
    EXPECT_EQ(tela.messages().last().iconKind, QStringLiteral("INFO"));
    (void)j;
}

// The chart: description required; DRE follows the DRE group at every save (F5 too); the parent
// list holds the active synthetic accounts only, never the account edited.
TEST_F(CadastrosFinanceiros, ChartAccountsKeepTheirDreFlagAndCannotBeTheirOwnParent)
{
    auto* j = abrir<TFrmCadPlanoContas>();
    pesquisar(QString());
    // The DRE groups: the lines that are no total.
    QStringList dre;
    for (int i = 0; i < j->cbGrupoDRE->count(); ++i)
        dre.append(j->cbGrupoDRE->itemData(i).toString());
    EXPECT_EQ(dre, (QStringList{"1", "2", "4", "6", "7", "8"}));

    j->ExecutarNovo();
    EXPECT_EQ(j->QryCadastro->field(QStringLiteral("ATIVO")).asString(), QStringLiteral("SIM"));
    // Saving a new account with no description is refused, and the focus is moved to the
    // description field.
    j->btnSalvarClick();
    EXPECT_EQ(textos().last(), QStringLiteral("Erro ao salvar registro: Descrição Obrigatorio!."));
    EXPECT_EQ(QApplication::focusWidget(), (QWidget*)j->edtDescricao);

    j->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("ALUGUEL"));
    j->QryCadastro->setValue(QStringLiteral("CODIGO_PLANO"), QStringLiteral("2.1.03"));
    j->QryCadastro->setValue(QStringLiteral("TIPO"), QStringLiteral("ANALITICA"));
    // No DRE group was chosen, so the stored DRE flag is NAO.
    j->btnSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT DRE FROM PLANO_CONTAS_DETALHES WHERE NOME = 'ALUGUEL'")),
              QStringLiteral("NAO"));

    // A DRE group chosen, saved by F5.
    pesquisar(QStringLiteral("aluguel"));
    j->ExecutarEditar();
    // With group 6 chosen and saved by F5, the concatenation reads SIM6: DRE became SIM and ID_DRE
    // kept 6.
    j->QryCadastro->setValue(QStringLiteral("ID_DRE"), 6);
    tecla(Qt::Key_F5);
    EXPECT_EQ(valor(QStringLiteral("SELECT DRE || ID_DRE FROM PLANO_CONTAS_DETALHES WHERE NOME = 'ALUGUEL'")),
              QStringLiteral("SIM6"));

    // The parents offered while editing the synthetic "1.2": active synthetic accounts but itself.
    executar(QStringLiteral("UPDATE PLANO_CONTAS_DETALHES SET ATIVO = 'NAO' WHERE CODIGO_PLANO = '2.2'"));
    pesquisar(QStringLiteral("1.2"));
    ASSERT_EQ(lista(QStringLiteral("NOME")).value(0), QStringLiteral("RECEITAS FINANCEIRAS"));
    j->ExecutarEditar();
    QStringList pais;
    for (int i = 0; i < j->cbGrupo->count(); ++i)
        pais.append(j->cbGrupo->itemText(i));
    // The list leaves out "2.2" (inactive), "1.2" (the account being edited) and the analytic
    // accounts under it.
    EXPECT_EQ(pais, (QStringList{"1 | RECEITAS", "1.1 | RECEITAS OPERACIONAIS", "2 | DESPESAS",
                                 "2.1 | CUSTOS E DESPESAS OPERACIONAIS"}));
    EXPECT_EQ(j->cbGrupo->currentText(), QStringLiteral("1 | RECEITAS"));
}

// Payment methods: a new row's defaults; each label of the kinds stores its value.
TEST_F(CadastrosFinanceiros, PaymentMethodDefaultsAndKinds)
{
    auto* j = abrir<TFrmCadFormaPagto>();
    pesquisar(QString());
    j->ExecutarNovo();
    EditBuffer* q = j->QryCadastro;
    // A new payment method starts with no surcharge, rounding code P, rounding off, active, and
    // the session's day as its date.
    EXPECT_EQ(q->field(QStringLiteral("ACRESCIMO")).asCurrency(), Currency(0));
    EXPECT_EQ(q->field(QStringLiteral("ARREDONDAR")).asString(), QStringLiteral("P"));
    EXPECT_EQ(q->field(QStringLiteral("ARRED_SN")).asString(), QStringLiteral("NAO"));
    EXPECT_EQ(q->field(QStringLiteral("ATIVO")).asString(), QStringLiteral("SIM"));
    EXPECT_EQ(q->field(QStringLiteral("DATA_CADASTRO")).asDateTime().date(), QDate(2025, 7, 31));
    j->ExecutarSalvar();
    EXPECT_EQ(textos().last(), QStringLiteral("Erro ao salvar registro: Descrição Obrigatorio!"));
    j->QryCadastro->cancel();
    j->Logica().VoltarNavegacao();

    // The combo must hold exactly one entry per element of kTiposPagamento, and the loop below
    // indexes both by the same i.
    ASSERT_EQ(j->cbTipoPagamento->count(), int(kTiposPagamento.size()));
    const char* const esperados[][2] = {{"Dinheiro", "FPDINHEIRO"},
                                        {"Cartão de Debito", "FPCARTAODEBITO"},
                                        {"Cartão de Credito", "FPCARTAOCREDITO"},
                                        {"Crédito Loja", "FPCREDITOLOJA"},
                                        {"Boleto Bancário", "FBOLETO"},
                                        {"Cheque", "FPCHEQUE"},
                                        {"PIX", "FPINSTANTANEO"}};
    for (int i = 0; i < j->cbTipoPagamento->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texto(kTiposPagamento[size_t(i)].Rotulo), QString::fromUtf8(esperados[i][0]));
        j->ExecutarNovo();
        j->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("FORMA %1").arg(i));
        // As the user's choice arrives.
        j->cbTipoPagamento->setCurrentIndex(i);
        // setCurrentIndex does not emit activated in Qt, so the signal is emitted by hand the way
        // a user's pick would emit it.
        Q_EMIT j->cbTipoPagamento->activated(i);
        ASSERT_EQ(j->cbTipoPagamento->currentText(), QString::fromUtf8(esperados[i][0]));
        j->ExecutarSalvar();
        // Each label's stored code is read back by its row's name; for example index 6, "PIX",
        // must store FPINSTANTANEO.
        EXPECT_EQ(valor(QStringLiteral("SELECT TIPO_PAGAMENTO FROM CAD_FORMAPAGTO WHERE NOME = :N"),
                        {{"N", QStringLiteral("FORMA %1").arg(i)}}),
                  QString::fromLatin1(esperados[i][1]));
    }
}

// The days: entering the grid stores a new method; day rows carry its CODIGO, listed by DIAS;
// the save posts a pending day, the cancel drops one (the method stays); deleting the method
// removes its days.
TEST_F(CadastrosFinanceiros, PaymentMethodDaysNeedTheStoredMethod)
{
    auto* j = abrir<TFrmCadFormaPagto>();
    pesquisar(QString());
    j->ExecutarNovo();
    j->QryCadastro->setValue(QStringLiteral("NOME"), QStringLiteral("CREDIARIO"));
    // Entering the days grid stores the new method first, so its CODIGO exists in the table before
    // any day refers to it.
    j->GradePrazosEnter();
    const QString codigo = valor(QStringLiteral("SELECT CODIGO FROM CAD_FORMAPAGTO WHERE NOME = 'CREDIARIO'"));
    ASSERT_FALSE(codigo.isEmpty());
    // Days 60 and 30 are posted out of order, and 90 is left pending for the save to post; the
    // listing ordered by DIAS then reads 30, 60, 90.
    for (int dias : {60, 30}) {
        j->DigitarDia(-1, dias);
        j->PostarDia();
    }
    j->DigitarDia(-1, 90);
    j->btnSalvarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(CODIGO || ':' || DIAS, ' ') FROM "
                                   "(SELECT CODIGO, DIAS FROM CAD_FORMAPAGTODIAS ORDER BY DIAS)")),
              QStringLiteral("%1:30 %1:60 %1:90").arg(codigo));
    EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);

    // The grid lists them by DIAS.
    pesquisar(QStringLiteral("crediario"));
    ASSERT_EQ(j->GridPrazos->rowCount(), 3);
    EXPECT_EQ(j->GridPrazos->item(0, 0)->text(), QStringLiteral("30"));
    EXPECT_EQ(j->GridPrazos->item(2, 0)->text(), QStringLiteral("90"));

    // A pending day is cancelled with the edit; the method stays.
    j->ExecutarEditar();
    j->GradePrazosEnter();
    j->DigitarDia(-1, 120);
    // The confirmation the cancel asks is answered yes in advance. The pending 120 is dropped, so
    // the count stays 3.
    tela.answer(true);
    j->btnCancelarClick();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORMAPAGTODIAS")), QStringLiteral("3"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORMAPAGTO WHERE NOME = 'CREDIARIO'")),
              QStringLiteral("1"));

    // Deleting the method removes its days.
    pesquisar(QStringLiteral("crediario"));
    // Answers yes to the delete confirmation. Afterwards no day rows are left, so the method's
    // days went with it.
    tela.answer(true);
    j->ExecutarExcluir();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAD_FORMAPAGTODIAS")), QStringLiteral("0"));
}

// The registers by keys, as a user with no mouse: F2 opens the edit page, F5 saves, F4 cancels,
// Esc leaves; the days grid takes a day by keyboard alone.
TEST_F(CadastrosFinanceiros, RegistersByKeys)
{
    {
        auto* j = abrir<TfrmCadBancos>();
        tecla(Qt::Key_F2);
        ASSERT_EQ(j->EstadoAtual(), TEstadoFormulario::efInclusao);
        ASSERT_EQ(QApplication::focusWidget(), (QWidget*)j->edtCodigo);
        // The code field has the focus after F2, so the typed digits land there.
        digitar(QStringLiteral("341"));
        j->edtNome->setFocus();
        digitar(QStringLiteral("itau"));
        tecla(Qt::Key_F5);
        // The name typed in lower case is stored as ITAU, and ATIVO defaults to SIM.
        EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO || NOME || ATIVO FROM CAD_BANCOS")), QStringLiteral("341ITAUSIM"));
        EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
        tecla(Qt::Key_F2);
        digitar(QStringLiteral("1"));
        // The cancel's confirmation is answered yes before F4, so the typed "1" is discarded and
        // the window returns to navigation.
        tela.answer(true);
        tecla(Qt::Key_F4);
        EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
        delete janela.data();
    }
    {
        auto* j = abrir<TFrmCadFormaPagto>();
        tecla(Qt::Key_F2);
        ASSERT_EQ(QApplication::focusWidget(), (QWidget*)j->edtNome);
        digitar(QStringLiteral("crediario"));
        EXPECT_EQ(j->edtNome->text(), QStringLiteral("CREDIARIO"));
        j->GridPrazos->setFocus();
        QApplication::processEvents();
        // Insert opens a new day row in the grid, Return commits the cell, and F5 then saves the
        // method together with its day.
        tecla(Qt::Key_Insert);
        digitar(QStringLiteral("30"));
        tecla(Qt::Key_Return);
        tecla(Qt::Key_F5);
        EXPECT_EQ(valor(QStringLiteral("SELECT F.NOME || ':' || D.DIAS FROM CAD_FORMAPAGTODIAS D "
                                       "JOIN CAD_FORMAPAGTO F ON F.CODIGO = D.CODIGO")),
                  QStringLiteral("CREDIARIO:30"));
        EXPECT_EQ(j->EstadoAtual(), TEstadoFormulario::efNavegacao);
        delete janela.data();
    }
    {
        auto* j = abrir<TFrmCadPlanoContas>();
        tecla(Qt::Key_F2);
        j->edtDescricao->setFocus();
        digitar(QStringLiteral("aluguel"));
        tecla(Qt::Key_F5);
        EXPECT_EQ(valor(QStringLiteral("SELECT NOME || DRE || ATIVO FROM PLANO_CONTAS_DETALHES WHERE NOME = 'ALUGUEL'")),
                  QStringLiteral("ALUGUELNAOSIM"));
        tecla(Qt::Key_Escape);
        // Esc may delete the window later, so deferred deletes are flushed; a window that is only
        // hidden also passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(janela.isNull() || !janela->isVisible());
    }
}

// The cash-register dialogs' banks and safes: every account of the company with its status, and
// only the open safe, as the default.
TEST_F(CadastrosFinanceiros, CashRegisterBanksAndSafesFollowTheRegisters)
{
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, "
                            "NOME_CORRENTISTA, ATIVO) VALUES (7, 1, 341, '1234', '56789', 'LOJA', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, "
                            "NOME_CORRENTISTA, ATIVO) VALUES (8, 1, 1, '1', '2', 'SOCIO', 'NAO')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA) "
                            "VALUES (9, 2, 1, 'FILIAL')"));
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (1, 1, 'FECHADO')"));
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (2, 1, 'ABERTO')"));
    // Reads company 1's rows from FIN_CAIXAS_BANCOS, banks before safes by TIPO, in one string.
    const QString sql = QStringLiteral(
        "SELECT LIST(ID_CAIXA_BANCO || '|' || DESCRICAO || '|' || TIPO || '|' || ATIVO || '|' || PADRAO, '; ') "
        "FROM (SELECT * FROM FIN_CAIXAS_BANCOS WHERE ID_EMPRESA = 1 ORDER BY TIPO, ID_CAIXA_BANCO)");
    // Account 9 belongs to company 2 and is absent. Bank descriptions join holder, agency and
    // account, e.g. "LOJA - Ag: 1234 Cc: 56789". Only the open safe 2 appears, as the default.
    EXPECT_EQ(valor(sql), QStringLiteral("7|LOJA - Ag: 1234 Cc: 56789|BANCO|SIM|NAO; 8|SOCIO - Ag: 1 Cc: 2|BANCO|NAO|NAO; "
                                         "2|COFRE Nº 2|COFRE|SIM|SIM"));
    executar(QStringLiteral("UPDATE COFRE SET STATUS = 'FECHADO' WHERE CODIGO = 2"));
    executar(QStringLiteral("INSERT INTO COFRE (CODIGO, ID_EMPRESA, STATUS) VALUES (3, 1, 'ABERTO')"));
    // Closing safe 2 and opening safe 3 leaves safe 3 as the only safe listed, marked default.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(ID_CAIXA_BANCO || PADRAO) FROM FIN_CAIXAS_BANCOS "
                                   "WHERE ID_EMPRESA = 1 AND TIPO = 'COFRE'")),
              QStringLiteral("3SIM"));
}

// The back-office cash book: its logic on registers written as the point of sale writes them,
// the point of sale's dialogs through the recorder, and the window offscreen driven by keys on
// widgets found by objectName.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/db/QueryModel.h"
#include "tests/finance/caixa/LivroCaixaTeste.h"
#include "tests/support/GravadorRecibo.h"
#include "tests/support/ReceptorAbaTeste.h"

using namespace Qt::StringLiterals;

namespace {

using TCampo = TFrmCaixaLogica::TCampo;
using TPagina = TFrmCaixaLogica::TPagina;

const QString kZeros = u"0,00|0,00|0,00|0,00|0,00|0,00"_s;

} // namespace

// The six boxes of a register, the user's own one chosen at creation or any other picked later.
TEST_F(LivroCaixa, TotalsOfTheChosenRegisterByKind)
{
    caixa(7, 1, 1, u"T1"_s);
    movimento(7, "ABERTURA", "DINHEIRO", "50,00", "0");
    movimento(7, "VENDA", "DINHEIRO", "100,00", "0");
    movimento(7, "SANGRIA", "DINHEIRO", "0", "30,00");
    caixa(8, 1, 2, u"T2"_s);
    movimento(8, "VENDA", "PRAZO", "80,00", "0");
    movimento(8, "VENDA", "PIX", "20,00", "0");
    movimento(8, "ESTORNO", "PIX", "0", "5,00");
    movimento(8, "VENDA", "C-CREDITO", "1.234,56", "0");
    movimento(8, "VENDA", "C-DEBITO", "10,00", "0");
    movimento(8, "VENDA", "CHEQUE", "7,5050", "0");

    TFrmCaixaLogica logica(dm.DBConexao);
    logica.FormCreate();
    logica.FormShow();
    EXPECT_EQ(logica.Caixa, 7);
    EXPECT_EQ(caixas(logica.TextosTotais()), u"0,00|0,00|120,00|150,00|30,00|120,00"_s);
    EXPECT_EQ(coluna(logica.QryValoresCaixa(), u"VLR_CREDITO"_s).size(), 3);

    struct Caso { int caixa; QString esperado; int movimentos; };
    const Caso casos[] = {
        // 'PRAZO' and 'PIX' stay out of the grid, the credits and the debits (the PIX refund of
        // 5,00 too): every box covers the grid's kinds.
        {8, u"1.244,56|7,51|0,00|1.252,07|0,00|1.252,07"_s, 3},
        {7, u"0,00|0,00|120,00|150,00|30,00|120,00"_s, 3},
        {99, kZeros, 0},
    };
    for (const Caso& c : casos) {
        logica.Caixa = c.caixa;
        logica.AtualizarValoresCaixa();
        EXPECT_EQ(caixas(logica.TextosTotais()), c.esperado) << c.caixa;
        EXPECT_EQ(logica.QryValoresCaixa().rowCount(), c.movimentos) << c.caixa;
    }

    // A user without a register: key 0, nothing listed, all six boxes "0,00".
    usuario.EncerrarSessao();
    usuario.IniciarSessao(3, u"OUTRO"_s, u"outro"_s);
    TFrmCaixaLogica semCaixa(dm.DBConexao);
    semCaixa.FormCreate();
    semCaixa.FormShow();
    EXPECT_EQ(semCaixa.Caixa, 0);
    EXPECT_TRUE(semCaixa.MostrarAbreCaixa());
    semCaixa.AtualizarValoresCaixa();
    EXPECT_EQ(caixas(semCaixa.TextosTotais()), kZeros);
    EXPECT_EQ(semCaixa.QryValoresCaixa().rowCount(), 0);
}

// The panels and the chooser's key follow the user's open register on this terminal in the
// chosen company.
TEST_F(LivroCaixa, PanelsFollowTheUsersRegisterOnThisTerminalAndCompany)
{
    caixa(7, 1, 1, u"T2"_s);
    caixa(8, 2, 1, u"T1"_s);
    caixa(9, 1, 2, u"T1"_s);
    caixa(10, 1, 1, u"T1"_s, u"FECHADO"_s);
    caixa(11, 1, 1, u"T1"_s, u"ABERTO"_s, QString());

    TFrmCaixaLogica logica(dm.DBConexao);
    logica.FormCreate();
    struct Caso { int empresa; const char16_t* terminal; int caixa; };
    const Caso casos[] = {{1, u"T1", 0}, {2, u"T1", 8}, {1, u"T2", 7}, {3, u"T2", 0}};
    for (const Caso& c : casos) {
        empresa.DefinirTerminalAtivo(QString::fromUtf16(c.terminal));
        logica.Empresa = c.empresa;
        logica.CaixaAbertoFechado();
        EXPECT_EQ(logica.Caixa, c.caixa) << c.empresa;
        EXPECT_EQ(logica.MostrarAbreCaixa(), c.caixa == 0) << c.empresa;
        EXPECT_EQ(logica.PossuiCaixaAberto(), c.caixa != 0) << c.empresa;
    }
}

// The four buttons through the recorder: refusals without a dialog, and what follows each answer.
TEST_F(LivroCaixa, ButtonsRunTheDialogsOnTheUsersRegister)
{
    TFrmCaixaLogica logica(dm.DBConexao);
    QList<TPagina> paginas;
    logica.AoMudarPagina = [&paginas](TPagina p) { paginas << p; };
    logica.FormCreate();
    logica.FormShow();
    ASSERT_FALSE(logica.PossuiCaixaAberto());

    tela.clear();
    logica.btnFecharCaixaClick(true);
    logica.btnSangriaClick(true);
    logica.btnSuprimentoClick(true);
    EXPECT_EQ(textos(), QStringList(3, u"Nenhum caixa aberto encontrado."_s));
    EXPECT_EQ(dialogosAbertos(), 0);

    // The opening dialog posts the shift; False would change nothing else.
    abrirCaixa.postar = [this] {
        caixa(20, 1, 1, u"T1"_s);
        movimento(20, "ABERTURA", "DINHEIRO", "50,00", "0");
    };
    paginas.clear();
    logica.btnAbreCaixaClick(true);
    EXPECT_EQ(abrirCaixa.vezes, 1);
    EXPECT_EQ(logica.Caixa, 20);
    EXPECT_FALSE(logica.MostrarAbreCaixa());
    EXPECT_EQ(logica.TextosTotais().Dinheiro, u"50,00"_s);
    EXPECT_EQ(paginas, QList<TPagina>{TPagina::Valores});

    tela.clear();
    logica.btnAbreCaixaClick(true);
    EXPECT_EQ(textos(), QStringList{u"Você já possui um caixa aberto!"_s});
    EXPECT_EQ(abrirCaixa.vezes, 1);

    // Withdrawal and supply: True refreshes the totals, False leaves them.
    sangria.postar = [this] { movimento(20, "SANGRIA", "DINHEIRO", "0", "30,00"); };
    logica.btnSangriaClick(true);
    EXPECT_EQ(logica.TextosTotais().Dinheiro, u"20,00"_s);
    suprimento.resposta = false;
    logica.btnSuprimentoClick(true);
    EXPECT_EQ(suprimento.vezes, 1);
    EXPECT_EQ(logica.TextosTotais().Saldo, u"20,00"_s);

    // Closing answered False: the panels only.
    fecharCaixa.resposta = false;
    tela.clear();
    logica.btnFecharCaixaClick(true);
    EXPECT_EQ(fecharCaixa.vezes, 1);
    EXPECT_FALSE(logica.MostrarAbreCaixa());
    EXPECT_TRUE(logica.QryTotaisValoresCaixa().isActive());
    EXPECT_TRUE(textos().isEmpty());

    // True: the register is gone from the panels and the values' queries are closed.
    fecharCaixa.resposta = true;
    fecharCaixa.postar = [this] { executar(u"UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 20"_s); };
    logica.btnFecharCaixaClick(true);
    EXPECT_EQ(textos(), QStringList{u"Caixa fechado com sucesso!"_s});
    EXPECT_TRUE(logica.MostrarAbreCaixa());
    EXPECT_EQ(logica.Caixa, 0);
    EXPECT_FALSE(logica.QryValoresCaixa().isActive());
    EXPECT_FALSE(logica.QryTotaisValoresCaixa().isActive());
    EXPECT_EQ(dialogosAbertos(), 5);

    // A dialog that is not installed is told as a failure, not as an empty result.
    DefinirDialogosCaixa({});
    tela.clear();
    logica.btnAbreCaixaClick(true);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().iconKind, u"ERRO"_s);
    EXPECT_TRUE(linhasMensagens().join(u'\n').contains(u"Erro ao abrir caixa"_s));
}

// The chooser: open registers newest first, the toggle's closed list with the previous
// selection kept, and back.
TEST_F(LivroCaixa, ChooserToggleListsClosedRegistersAndComesBack)
{
    inserirUsuario(2, u"ANA"_s, u"CAIXA"_s, 1);
    caixa(7, 1, 1, u"T1"_s, u"ABERTO"_s, u"2025-07-30"_s);
    caixa(12345, 1, 2, u"T2"_s, u"ABERTO"_s, u"2025-07-31"_s);
    caixa(10, 1, 1, u"T1"_s, u"FECHADO"_s, u"2025-07-01"_s);
    caixa(11, 2, 1, u"T1"_s, u"FECHADO"_s, u"2025-07-02"_s);
    movimento(7, "ABERTURA", "DINHEIRO", "50,00", "0");
    movimento(10, "ABERTURA", "DINHEIRO", "70,00", "0");

    TFrmCaixa* j = abrirJanela();
    auto itens = [j] {
        QStringList r;
        for (int i = 0; i < j->LbCaixa->count(); ++i)
            r << j->LbCaixa->itemText(i);
        return r;
    };
    EXPECT_EQ(itens(), (QStringList{u"Nº 12345 | 31/07/2025 | ANA | CAIXA: ABERTO"_s,
                                    u"Nº 7 | 30/07/2025 | DONO | CAIXA: ABERTO"_s}));
    EXPECT_EQ(j->LbCaixa->currentText(), u"Nº 7 | 30/07/2025 | DONO | CAIXA: ABERTO"_s);
    EXPECT_EQ(j->btnCaixaAbreFecha->text(), u"Mostrar Caixa Fechados"_s);
    EXPECT_EQ(j->EdtDinheiro->text(), u"50,00"_s);

    j->btnCaixaAbreFecha->setFocus();
    QTest::keyClick(j->btnCaixaAbreFecha, Qt::Key_Space);
    EXPECT_EQ(j->btnCaixaAbreFecha->text(), u"Mostrar Caixa Aberto"_s);
    EXPECT_EQ(itens(), QStringList{u"Nº 10 | 01/07/2025 | DONO | CAIXA: FECHADO"_s});
    EXPECT_EQ(j->Logica().Caixa, 7);
    EXPECT_EQ(j->EdtDinheiro->text(), u"50,00"_s);

    // Picking the closed register shows its values; the list keeps its status on refreshes.
    j->LbCaixa->setFocus();
    QTest::keyClick(j->LbCaixa, Qt::Key_Up);
    QTest::keyClick(j->LbCaixa, Qt::Key_Down);
    EXPECT_EQ(j->Logica().Caixa, 10);
    EXPECT_EQ(j->EdtDinheiro->text(), u"70,00"_s);
    j->Logica().CaixaAbertoFechado();
    EXPECT_EQ(coluna(j->Logica().QryCaixa(), u"STATUS"_s), QStringList{u"FECHADO"_s});

    QTest::keyClick(j->btnCaixaAbreFecha, Qt::Key_Space);
    EXPECT_EQ(j->btnCaixaAbreFecha->text(), u"Mostrar Caixa Fechados"_s);
    EXPECT_EQ(itens().size(), 2);
    EXPECT_EQ(j->Logica().Caixa, 7);
    EXPECT_EQ(j->LbCaixa->currentText(), u"Nº 7 | 30/07/2025 | DONO | CAIXA: ABERTO"_s);
}

// The sales page: the register's finished sales with an issue date, the items following the
// selected sale, "Visualizar Produtos" hiding and showing them.
TEST_F(LivroCaixa, SalesPageAndItemsFollowingTheSale)
{
    caixa(7, 1, 1, u"T1"_s);
    const int a = venda(7, u"FATURADO"_s, u"2025-07-31"_s, "10,00", {u"ARROZ"_s});
    const int b = venda(7, u"FECHADO"_s, u"2025-07-31"_s, "20,00", {u"FEIJAO"_s, u"SAL"_s});
    venda(7, u"ABERTO"_s, u"2025-07-31"_s, "30,00");
    venda(7, u"FECHADO"_s, QString(), "40,00");
    const int c = venda(7, u"TRANSMITIDO"_s, u"2025-07-31"_s, "50,00");
    venda(8, u"FECHADO"_s, u"2025-07-31"_s, "60,00");

    TFrmCaixa* j = abrirJanela();
    EXPECT_EQ(j->PageControl->currentWidget(), j->tsValoresCaixa);
    j->BtnVendasRealiza->setFocus();
    QTest::keyClick(j->BtnVendasRealiza, Qt::Key_Space);
    EXPECT_EQ(j->PageControl->currentWidget(), j->tsVendasRealizadas);
    EXPECT_EQ(coluna(j->Logica().QryVendasRealizadas(), u"CODIGO"_s),
              (QStringList{QString::number(a), QString::number(b), QString::number(c)}));
    EXPECT_EQ(coluna(j->Logica().QryItensVendasRealizadas(), u"DESCRICAO"_s), QStringList{u"ARROZ"_s});
    EXPECT_FALSE(j->GridVendas->isColumnHidden(j->Logica().QryVendasRealizadas().columnIndex(u"TOTAL_NF"_s)));
    EXPECT_TRUE(j->GridVendas->isColumnHidden(j->Logica().QryVendasRealizadas().columnIndex(u"TROCO"_s)));

    j->GridVendas->setFocus();
    QTest::keyClick(j->GridVendas, Qt::Key_Down);
    EXPECT_EQ(coluna(j->Logica().QryItensVendasRealizadas(), u"DESCRICAO"_s), (QStringList{u"FEIJAO"_s, u"SAL"_s}));
    QTest::keyClick(j->GridVendas, Qt::Key_Down);
    EXPECT_TRUE(coluna(j->Logica().QryItensVendasRealizadas(), u"DESCRICAO"_s).isEmpty());

    EXPECT_TRUE(j->GridItensVendas->isVisible());
    j->CheckBox1->setFocus();
    QTest::keyClick(j->CheckBox1, Qt::Key_Space);
    EXPECT_FALSE(j->GridItensVendas->isVisible());
    QTest::keyClick(j->CheckBox1, Qt::Key_Space);
    EXPECT_TRUE(j->GridItensVendas->isVisible());

    // Back to the values page by its button; Esc leaves through the main window's tab.
    ReceptorAbaTeste receptor;
    QWidget aba;
    j->DefinirAba(&aba);
    j->BtnValorCaixa->setFocus();
    QTest::keyClick(j->BtnValorCaixa, Qt::Key_Space);
    EXPECT_EQ(j->PageControl->currentWidget(), j->tsValoresCaixa);
    QTest::keyClick(j->BtnValorCaixa, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&receptor);
    ASSERT_EQ(receptor.abas.size(), 1);
    EXPECT_EQ(receptor.abas.first(), &aba);
}

// "Imprimir": the summary of the chosen register with the drawer's totals, at the clock's now.
TEST_F(LivroCaixa, PrintHandsTheRegistersSummaryToTheReceiptPreview)
{
    caixa(7, 1, 1, u"T1"_s);
    movimento(7, "ABERTURA", "DINHEIRO", "1.234,56", "0");
    movimento(7, "VENDA", "C-CREDITO", "1.234,56", "0");
    movimento(7, "SANGRIA", "DINHEIRO", "0", "34,56");
    venda(7, u"FECHADO"_s, u"2025-07-31"_s, "1.234,56");

    GravadorRecibo recibo;
    TFrmCaixa* j = abrirJanela();
    j->BtnImprimirCaixa->setFocus();
    QTest::keyClick(j->BtnImprimirCaixa, Qt::Key_Space);
    ASSERT_EQ(recibo.vezes(), 1);
    const QStringList linhas = recibo.recibos.constFirst().texto.join(u'\n').split(u'\n');
    EXPECT_TRUE(linhas.contains(u"MOVIMENTO DO DIA: 31/07/2025 10:20:30"_s));
    EXPECT_TRUE(linhas.contains(u"=Venda Liquida"_s.leftJustified(50) + u"   1.234,56"_s));
    EXPECT_TRUE(linhas.contains(u"Dinheiro"_s.leftJustified(50) + u"   1.200,00"_s));
    EXPECT_TRUE(linhas.contains(u"TOTAL DA GAVETA"_s.leftJustified(50) + u"   2.434,56"_s));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(u'\n').toStdString();
}

// Without its right each of the five actions is refused and opens nothing.
TEST_F(LivroCaixa, EachActionNeedsItsRight)
{
    for (const bool direito : {false, true}) {
        SCOPED_TRACE(direito);
        executar(u"DELETE FROM PERMISSAO_USUARIO"_s);
        executar(u"DELETE FROM CAD_USUARIO WHERE CODIGO = 5"_s);
        executar(u"DELETE FROM CAIXA"_s);
        entrarComoBalcao(direito);
        caixa(7, 1, 5, u"T1"_s);
        GravadorRecibo recibo;
        abrirCaixa = fecharCaixa = sangria = suprimento = Dialogo{0, false, {}};
        TFrmCaixa* j = abrirJanela();
        ASSERT_TRUE(j->PodeVisualizar());
        tela.clear();
        j->btnAbreCaixaClick();
        j->btnFecharCaixaClick();
        j->btnSangriaClick();
        j->btnSuprimentoClick();
        j->BtnImprimirCaixaClick();
        QStringList recusas;
        for (const auto& m : tela.messages())
            recusas << m.text.section(u'\n', -1);
        if (direito) {
            EXPECT_EQ(recusas, QStringList{u"Você já possui um caixa aberto!"_s});
            EXPECT_EQ(dialogosAbertos(), 3);
            EXPECT_EQ(recibo.vezes(), 1);
        } else {
            EXPECT_EQ(recusas, (QStringList{u"Você não tem permissão para incluir registros."_s,
                                            u"Você não tem permissão para incluir registros."_s,
                                            u"Você não tem permissão para incluir registros."_s,
                                            u"Você não tem permissão para incluir registros."_s,
                                            u"Você não tem permissão para imprimir."_s}));
            EXPECT_EQ(dialogosAbertos(), 0);
            EXPECT_TRUE(recibo.recibos.isEmpty());
        }
        delete livro.data();
    }
}

// A failing query in each refresh: its context is told through the error handler and logged
// where it belongs, the other query still runs, and the database is left as it was.
TEST_F(LivroCaixa, FailuresAreToldLoggedAndChangeNothing)
{
    caixa(7, 1, 1, u"T1"_s);
    movimento(7, "ABERTURA", "DINHEIRO", "50,00", "0");
    const QString antes = valor(u"SELECT (SELECT COUNT(*) FROM CAIXA) || '|' || (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) "
                                "|| '|' || (SELECT SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO) FROM RDB$DATABASE"_s);
    const QString quebrada = u"SELECT * FROM TABELA_INEXISTENTE WHERE ID = :ID_CAIXA"_s;
    const auto contextos = [this] { return linhasMensagens().join(u'\n'); };
    const auto erros = [this] {
        int n = 0;
        for (const auto& m : tela.messages())
            n += m.iconKind == u"ERRO" ? 1 : 0;
        return n;
    };

    // Creation: the user's register cannot be read.
    {
        TFrmCaixaLogica logica(dm.DBConexao);
        logica.QryCaixaUsuario().setQuery(quebrada);
        logica.FormCreate();
        EXPECT_EQ(erros(), 1);
        EXPECT_TRUE(contextos().contains(u"Erro ao inicializar o caixa"_s));
        ASSERT_FALSE(linhasLogSistema().isEmpty());
        EXPECT_TRUE(linhasLogSistema().constLast().startsWith(
            u"FINANCEIRO|CAIXA|ERRO_FORM_CREATE|Erro ao inicializar formulário de caixa: "_s));
        // Showing: the status cannot be checked.
        logica.FormShow();
        EXPECT_EQ(erros(), 2);
        EXPECT_TRUE(contextos().contains(u"Erro ao verificar status do caixa"_s));
    }

    // The values' refresh: the movements fail, the totals still come.
    TFrmCaixaLogica logica(dm.DBConexao);
    logica.FormCreate();
    logica.FormShow();
    tela.clear();
    logica.QryValoresCaixa().setQuery(quebrada + u" AND EMPRESA = :EMPRESA"_s);
    logica.AtualizarValoresCaixa();
    EXPECT_EQ(erros(), 1);
    EXPECT_FALSE(logica.QryValoresCaixa().isActive());
    EXPECT_EQ(logica.TextosTotais().Dinheiro, u"50,00"_s);
    EXPECT_TRUE(linhasLogSistema().constLast().startsWith(
        u"FINANCEIRO|CAIXA|ERRO_ATUALIZAR_VALORES|Erro ao atualizar valores do caixa: "_s));
    EXPECT_TRUE(contextos().contains(u"Erro ao atualizar valores do caixa"_s));

    // The sales' refresh.
    tela.clear();
    logica.QryVendasRealizadas().setQuery(u"SELECT * FROM TABELA_INEXISTENTE WHERE ID = :IDCAIXA AND EMPRESA = :EMPRESA"_s);
    logica.AtualizarVendasRealizada();
    EXPECT_EQ(erros(), 1);
    EXPECT_FALSE(logica.QryVendasRealizadas().isActive());
    EXPECT_TRUE(contextos().contains(u"Erro ao atualizar vendas realizadas"_s));

    // Without a register key the queries stay closed and the chooser is focused.
    QList<TCampo> focos;
    logica.AoFocar = [&focos](TCampo c) { focos << c; };
    logica.Caixa.reset();
    logica.AtualizarValoresCaixa();
    EXPECT_EQ(focos, (QList<TCampo>{TCampo::LbCaixa, TCampo::LbCaixa}));
    EXPECT_FALSE(logica.QryTotaisValoresCaixa().isActive());
    EXPECT_EQ(caixas(logica.TextosTotais()), kZeros);
    // Without a company the movements wait for it; the totals need only the register.
    logica.Caixa = 7;
    logica.Empresa.reset();
    focos.clear();
    logica.AtualizarValoresCaixa();
    EXPECT_EQ(focos, QList<TCampo>{TCampo::LbEmpresa});
    EXPECT_EQ(logica.TextosTotais().Dinheiro, u"50,00"_s);

    EXPECT_EQ(valor(u"SELECT (SELECT COUNT(*) FROM CAIXA) || '|' || (SELECT COUNT(*) FROM CAIXA_MOVIMENTO) "
                    "|| '|' || (SELECT SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO) FROM RDB$DATABASE"_s),
              antes);
}

/*
 * Tests the base register window through a test register: each test opens a window with
 * CriarFormulario, drives it with real key presses and mouse clicks at whichever widget has the
 * focus, and finds controls by objectName. It then checks the window's state, the focus, the
 * messages held by the fixture's recording presenter, and the rows in the test database. SetUp
 * logs in as administrator, and rights tests log in again as a clerk. Answers to questions are
 * queued with tela.answer before the key that raises them. Two local registers cover a register
 * that names no table and the least a register must configure.
 */
#include "catalogue/cadastro/TfrmBaseCadastro.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/ui/DesenharCelulaGrid.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReceptorAbaTeste.h"

namespace {

// A double click on a row, as the system delivers it: a click, then the double click.
void duploClique(QTableView* AGrade, int ALinha)
{
    // The cell is taken at the column shown first (visual position 0 mapped to its logical index),
    // so the click lands on the leftmost column even when columns were reordered.
    const QModelIndex celula = AGrade->model()->index(ALinha, AGrade->horizontalHeader()->logicalIndex(0));
    const QPoint ponto = AGrade->visualRect(celula).center();
    // The single click makes the row current and selected before the double click arrives, so a
    // handler that reads the current row sees this one.
    QTest::mouseClick(AGrade->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(AGrade->viewport(), Qt::LeftButton, {}, ponto);
}

// A register that forgets to name its table.
class TFrmCadSemTabela : public TFrmCadTeste
{
public:
    // The empty override leaves FTabelaPrincipal unset, which window creation reports as an error;
    // AMissingTableIsReportedAndTheWindowStillOpens checks this.
    void ConfigurarCamposTabela() override {}
};

// The least a register gives.
class TFrmCadMinimo : public TfrmBaseCadastro
{
    Q_OBJECT

public:
    // Only the shared test SQL is given, with no caption, editors or hooks, so the base's defaults
    // show through (the caption "Base para Cadastro" below).
    TFrmCadMinimo() { QryCadastro->setSql(QString::fromUtf8(kSqlCadastroTeste)); }
    void ConfigurarCamposTabela() override
    {
        // Main table, code field and status field are the only names this register supplies.
        FTabelaPrincipal = QStringLiteral("TESTE_PAI");
        FCampoCodigo = QStringLiteral("CODIGO");
        FCampoStatus = QStringLiteral("ATIVO");
    }
};

// The register window driven by keys, found by objectName, under the offscreen platform.
class CadastroJanela : public CadastroTesteBase
{
protected:
    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        // Administrator rights make every button and key available by default; the rights tests
        // log in again as a clerk after this.
        entrarComoAdministrador();
    }
    void TearDown() override
    {
        // data() is null when the window already deleted itself, as it does without the view
        // right, and deleting null does nothing.
        delete janela.data();
        // Runs pending deleteLater requests so objects scheduled for deletion are gone before the
        // next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TFrmCadTeste* abrir()
    {
        // Held in a QPointer so later checks and TearDown can see when the window destroys itself.
        janela = CriarFormulario<TFrmCadTeste>();
        janela->show();
        // Under the offscreen platform the window must be made active, or focusWidget() stays null
        // and key presses would only reach the window itself.
        QApplication::setActiveWindow(janela);
        janela->activateWindow();
        return janela;
    }
    template <class T>
    T* achar(const char* nome)
    {
        // A missing control is reported with its objectName as a non-fatal failure and null is
        // returned.
        T* w = janela->findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // Presses a key at the control that has the focus (the window when none has).
    void tecla(Qt::Key k)
    {
        QWidget* foco = QApplication::focusWidget();
        // Before any control has focus the key goes to the window, so window-level shortcuts still
        // receive it.
        QTest::keyClick(foco ? foco : janela.data(), k);
    }
    void pesquisarTudo()
    {
        auto* edit = achar<QLineEdit>("EditPesq");
        edit->setFocus();
        // Setting "%" first guarantees that clear() really changes the text and emits a change;
        // clearing a box that is already empty emits nothing. The final empty box lists every row,
        // as the one-row checks after this call show.
        edit->setText(QStringLiteral("%"));
        edit->clear();
    }
    QStringList textos() const
    {
        QStringList r;
        // Texts of the captured messages, in the order they were shown.
        for (const RecordingPresenter::Call& c : tela.messages())
            r.append(c.text);
        return r;
    }
    bool disse(const QString& texto) const
    {
        // Matching by suffix lets a message carry a prefix: a text "Erro: O campo \"Nome\" é
        // obrigatório" still satisfies disse("O campo \"Nome\" é obrigatório").
        for (const QString& t : textos())
            if (t.endsWith(texto))
                return true;
        return false;
    }

    // Turns null when the window is destroyed, which WithoutTheViewRightTheWindowCloses relies on.
    QPointer<TFrmCadTeste> janela;
};

TEST_F(CadastroJanela, ComponentsCaptionsAndGrid)
{
    TFrmCadTeste* j = abrir();
    struct Caso
    {
        const char* nome;
        const char* texto;
    };
    // btnImprimir and btnCancelar both show F4, because the key prints while navigating and
    // cancels while editing (see EscapeWhileEditingAsksAndNoKeepsPageAndWindow).
    const Caso botoes[] = {{"btnNovo", "F2 | Novo"},           {"btnEditar", "F3 | Editar"},
                           {"btnExcluir", "Del | Excluir"},    {"btnImprimir", "F4 | Imprimir"},
                           {"btnHistorico", "F7 | Historico"}, {"btnSair", "Esc | Sair"},
                           {"btnSalvar", "F5 | Salvar"},       {"btnCancelar", "F4 | Cancelar"}};
    for (const Caso& c : botoes)
        EXPECT_EQ(achar<QPushButton>(c.nome)->text(), QString::fromUtf8(c.texto));
    EXPECT_NE(achar<QStackedWidget>("PagePrincipal"), nullptr);
    EXPECT_NE(achar<QScrollArea>("ScrollBoxPrincipal"), nullptr);
    EXPECT_EQ(achar<QGroupBox>("GroupBoxPesquisa")->title(), QStringLiteral("F6 | Localizar "));
    auto* edit = achar<QLineEdit>("EditPesq");
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Digite aqui o que deseja pesquisar..."));
    // Masking checks only horizontal centring and leaves the vertical alignment bits free.
    EXPECT_EQ(edit->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    auto* abas = achar<QTabBar>("TabSet1");
    ASSERT_EQ(abas->count(), 3);
    EXPECT_EQ(abas->tabText(0), QStringLiteral("Ativos"));
    EXPECT_EQ(abas->tabText(1), QStringLiteral("Inativos"));
    EXPECT_EQ(abas->tabText(2), QStringLiteral("Todos"));
    EXPECT_EQ(abas->currentIndex(), 0);
    auto* grade = achar<QTableView>("JvDBGrid1");
    EXPECT_EQ(grade->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grade->selectionBehavior(), QAbstractItemView::SelectRows);
    // The delegate must be the custom cell-drawing one; any other delegate type yields null from
    // the cast.
    EXPECT_NE(dynamic_cast<TDelegadoCelulaGrid*>(grade->itemDelegate()), nullptr);
    EXPECT_EQ(achar<QStackedWidget>("PagePrincipal")->currentWidget(), achar<QWidget>("TabPesquisa"));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // This code also appears in system log lines as "|FrmCadTeste|", as the missing-table test
    // checks.
    EXPECT_EQ(j->CodigoFuncionalidade(), QStringLiteral("FrmCadTeste"));

    // The grid's columns and titles, and the caption of a register that gives none.
    inserirPai(QStringLiteral("ANA"), QStringLiteral("77"));
    pesquisarTudo();
    // One row was inserted, so the unfiltered search must list exactly one.
    ASSERT_EQ(j->QryCadastro->rowCount(), 1);
    const QueryModel& modelo = j->QryCadastro->model();
    EXPECT_EQ(modelo.headerData(modelo.columnIndex(QStringLiteral("NOME")), Qt::Horizontal).toString(),
              QStringLiteral("Nome"));
    // DOCUMENTO is shown and OBS hidden, so visibility is decided per column by the register's
    // field setup.
    EXPECT_FALSE(grade->isColumnHidden(modelo.columnIndex(QStringLiteral("DOCUMENTO"))));
    EXPECT_TRUE(grade->isColumnHidden(modelo.columnIndex(QStringLiteral("OBS"))));

    TFrmCadMinimo minimo;
    EXPECT_EQ(minimo.windowTitle(), QStringLiteral("Base para Cadastro"));
    // A caption of only spaces counts as none: FormCreate replaces it with the class name, here
    // "TFrmCadMinimo".
    minimo.setWindowTitle(QStringLiteral("  "));
    minimo.FormCreate();
    EXPECT_EQ(minimo.windowTitle(), QStringLiteral("TFrmCadMinimo"));
}

TEST_F(CadastroJanela, NewRecordByKeysThroughTheEditors)
{
    abrir();
    tecla(Qt::Key_F2);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(achar<QStackedWidget>("PagePrincipal")->currentWidget(), achar<QWidget>("TabCadastro"));
    EXPECT_EQ(QApplication::focusWidget(), janela->edtNome);
    // Item 1 is the default for a new record; the first radio button clicked below is stored as
    // JURIDICA.
    EXPECT_EQ(janela->rgTipo->ItemIndex(), 1);  // the new-record default 'FISICA'
    QTest::keyClicks(janela->edtNome, QStringLiteral("carla dias"));
    // The name editor upper-cases what is typed, so "carla dias" becomes "CARLA DIAS".
    EXPECT_EQ(janela->edtNome->text(), QStringLiteral("CARLA DIAS"));
    QTest::keyClicks(janela->edtDocumento, QStringLiteral("555"));
    QTest::mouseClick(janela->chkAtivo, Qt::LeftButton);
    janela->edtLimite->setFocus();
    // Brazilian format with "." for thousands and "," for decimals; "1.250,5" is stored as
    // 1250.5000.
    QTest::keyClicks(janela->edtLimite, QStringLiteral("1.250,5"));
    janela->edtNascimento->setFocus();
    // The cursor goes to the start so the date editor fills from its first position: "17051990"
    // becomes 1990-05-17.
    janela->edtNascimento->setCursorPosition(0);
    QTest::keyClicks(janela->edtNascimento, QStringLiteral("17051990"));
    janela->rgTipo->findChildren<QRadioButton*>().first()->click();
    janela->edtNome->setFocus();
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->SalvarProprio, 1);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_TRUE(disse(QStringLiteral("Registro incluído com sucesso!"))) << textos().join(u'\n').toStdString();
    // All fields are read in one string; COALESCE shows the city, left empty here, as 0.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME || '|' || DOCUMENTO || '|' || ATIVO || '|' || TIPO || '|' || LIMITE || "
                                   "'|' || NASCIMENTO || '|' || COALESCE(CIDADE, 0) FROM TESTE_PAI")),
              QStringLiteral("CARLA DIAS|555|SIM|JURIDICA|1250.5000|1990-05-17|0"));
    // The window's current code must be the code the database gave the new row.
    EXPECT_EQ(janela->CodigoAtual(), valor(QStringLiteral("SELECT CODIGO FROM TESTE_PAI")).toInt());
}

TEST_F(CadastroJanela, EscapeWhileEditingAsksAndNoKeepsPageAndWindow)
{
    ReceptorAbaTeste receptor;
    QWidget aba;
    abrir();
    // Ties the window to a tab; leaving the window posts an event that names this tab to the
    // receiver.
    janela->DefinirAba(&aba);
    tecla(Qt::Key_F2);
    QTest::keyClicks(janela->edtNome, QStringLiteral("X"));
    // The answer is queued before Esc because the question is asked while the key is handled.
    tela.answer(false);
    tecla(Qt::Key_Escape);
    ASSERT_FALSE(tela.messages().isEmpty());
    EXPECT_EQ(tela.messages().last().messageTitle, QStringLiteral("Confirmar Cancelamento"));
    EXPECT_TRUE(disse(QStringLiteral("Deseja realmente cancelar? As alterações serão perdidas.")));
    // Delivers anything posted to the receiver, so an empty list proves no request to close the
    // tab was made.
    QCoreApplication::sendPostedEvents(&receptor);
    EXPECT_TRUE(receptor.abas.isEmpty());
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(janela->edtNome->text(), QStringLiteral("X"));
    EXPECT_TRUE(janela->isVisible());

    // Yes: back to the search page; Esc there leaves through the main window's tab.
    tela.answer(true);
    // F4 while editing cancels through the same question, now answered yes.
    tecla(Qt::Key_F4);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(QApplication::focusWidget(), achar<QLineEdit>("EditPesq"));
    tecla(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&receptor);
    // Esc on the search page posts exactly one request, for the tab given to DefinirAba.
    ASSERT_EQ(receptor.abas.size(), 1);
    EXPECT_EQ(receptor.abas.first(), &aba);
    // The window itself is not destroyed; closing it is left to the main window's tab.
    EXPECT_TRUE(janela);
    // The cancelled record was never written.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI")), QStringLiteral("0"));
}

TEST_F(CadastroJanela, KeysByStateRunTheRegistersOwnSteps)
{
    inserirPai(QStringLiteral("ANA"), QStringLiteral("1"));
    abrir();
    pesquisarTudo();
    // F4 prints in navigation.
    tecla(Qt::Key_F4);
    EXPECT_TRUE(disse(QStringLiteral("Função de impressão não implementada.")));
    // F6 brings the focus back to the search box.
    achar<QTableView>("JvDBGrid1")->setFocus();
    tecla(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), achar<QLineEdit>("EditPesq"));
    // F3 edits through the register's own edit step; F5 saves through its own save step, as the
    // buttons do.
    tecla(Qt::Key_F3);
    EXPECT_EQ(janela->EditarProprio, 1);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
    // Selecting all makes the typed text replace the old name instead of joining it.
    janela->edtNome->selectAll();
    QTest::keyClicks(janela->edtNome, QStringLiteral("ANA LIMA"));
    tecla(Qt::Key_F5);
    EXPECT_EQ(janela->SalvarProprio, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME FROM TESTE_PAI")), QStringLiteral("ANA LIMA"));
    // The button runs the same own edit step as F3, so the counter reaches 2.
    QTest::mouseClick(achar<QPushButton>("btnEditar"), Qt::LeftButton);
    EXPECT_EQ(janela->EditarProprio, 2);
    // Clearing first makes the success message below come only from the button's save.
    tela.clear();
    QTest::mouseClick(achar<QPushButton>("btnSalvar"), Qt::LeftButton);
    EXPECT_EQ(janela->SalvarProprio, 2);
    EXPECT_TRUE(disse(QStringLiteral("Registro alterado com sucesso!")));

    // An emptied required editor names its field by its label.
    tecla(Qt::Key_F3);
    janela->edtNome->selectAll();
    // Backspace on the whole selection empties the required editor.
    QTest::keyClick(janela->edtNome, Qt::Key_Backspace);
    tecla(Qt::Key_F5);
    // The message names the field by its label "Nome", and the window stays in editing.
    EXPECT_TRUE(disse(QStringLiteral("O campo \"Nome\" é obrigatório")));
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efEdicao);
}

// A key the window acts on is consumed there: Del in the search box asks to delete the record
// and leaves the typed text alone.
TEST_F(CadastroJanela, DeleteInTheSearchBoxOnlyAsksToDeleteTheRecord)
{
    inserirPai(QStringLiteral("ANA"));
    inserirPai(QStringLiteral("BIA"));
    abrir();
    auto* edit = achar<QLineEdit>("EditPesq");
    // Typing filters as you type: "AN" keeps ANA and drops BIA.
    QTest::keyClicks(edit, QStringLiteral("AN"));
    ASSERT_EQ(janela->QryCadastro->rowCount(), 1);
    // With the cursor at 0, a Delete reaching the box would remove "A"; the text staying "AN"
    // shows the window consumed the key.
    edit->setCursorPosition(0);
    tela.answer(false);
    tecla(Qt::Key_Delete);
    // The question puts the record's name after a CRLF.
    EXPECT_TRUE(disse(QStringLiteral("Deseja realmente excluir o registro:\r\nANA?")));
    EXPECT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("AN"));
    // Answering no keeps both rows.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI")), QStringLiteral("2"));

    // Enter in the search box searches again.
    inserirPai(QStringLiteral("BANANA"));
    tecla(Qt::Key_Return);
    EXPECT_EQ(janela->QryCadastro->rowCount(), 2);
}

TEST_F(CadastroJanela, WithoutACurrentRowEditingDoesNothing)
{
    abrir();
    // With no rows there is no current record, so editing is disabled.
    EXPECT_FALSE(achar<QPushButton>("btnEditar")->isEnabled());
    tecla(Qt::Key_F3);
    achar<QTableView>("JvDBGrid1")->setFocus();
    tecla(Qt::Key_Return);
    // Neither F3 nor Enter on the grid reached the register's edit step or raised a message.
    EXPECT_EQ(janela->EditarProprio, 0);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_TRUE(tela.messages().isEmpty());
    // A search that finds a row enables editing at once.
    inserirPai(QStringLiteral("ANA"));
    pesquisarTudo();
    // The button is enabled by the search itself, with no other step.
    EXPECT_TRUE(achar<QPushButton>("btnEditar")->isEnabled());
}

TEST_F(CadastroJanela, EveryWayOfStartingARecordRunsTheEditStep)
{
    inserirPai(QStringLiteral("ANA"));
    abrir();
    pesquisarTudo();
    auto* grade = achar<QTableView>("JvDBGrid1");
    struct Caminho
    {
        const char* nome;
        std::function<void()> iniciar;
    };
    // Six ways of starting, two to insert and four to edit, each expected to run the hook
    // DepoisDeIniciarEdicao exactly once.
    const Caminho caminhos[] = {
        {"F2", [&] { tecla(Qt::Key_F2); }},
        {"F3", [&] { tecla(Qt::Key_F3); }},
        {"Enter na grade",
         [&] {
             grade->setFocus();
             tecla(Qt::Key_Return);
         }},
        {"duplo clique",
         [&] {
             duploClique(grade, 0);
         }},
        {"btnNovo", [&] { QTest::mouseClick(achar<QPushButton>("btnNovo"), Qt::LeftButton); }},
        {"btnEditar", [&] { QTest::mouseClick(achar<QPushButton>("btnEditar"), Qt::LeftButton); }},
    };
    for (const Caminho& c : caminhos) {
        // Cleared before each way so each one's hook calls are counted on their own.
        janela->Ganchos.Chamados.clear();
        c.iniciar();
        EXPECT_EQ(janela->Ganchos.Chamados, QStringList({"DepoisDeIniciarEdicao"})) << c.nome;
        EXPECT_NE(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << c.nome;
        // Yes is queued in case cancelling asks, so every way ends back in navigation.
        tela.answer(true);
        QTest::mouseClick(achar<QPushButton>("btnCancelar"), Qt::LeftButton);
        // ASSERT stops the loop, because the next way would start from an editing window.
        ASSERT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao) << c.nome;
    }
}

TEST_F(CadastroJanela, RightsOnButtonsKeysAndTheGrid)
{
    inserirPai(QStringLiteral("ANA"));
    // The rights given to the clerk are read from the checks below, not from the flags.
    entrarComoBalconista(true, false, false, true, false);
    abrir();
    pesquisarTudo();
    auto* novo = achar<QPushButton>("btnNovo");
    // Without the right, New is both hidden and disabled; Print is hidden while History and Delete
    // stay available.
    EXPECT_FALSE(novo->isVisible());
    EXPECT_FALSE(novo->isEnabled());
    EXPECT_FALSE(achar<QPushButton>("btnEditar")->isEnabled());
    EXPECT_FALSE(achar<QPushButton>("btnImprimir")->isVisible());
    EXPECT_TRUE(achar<QPushButton>("btnHistorico")->isVisible());
    EXPECT_TRUE(achar<QPushButton>("btnExcluir")->isEnabled());
    // The keys are ignored silently: no state change and no message.
    tecla(Qt::Key_F2);
    tecla(Qt::Key_F3);
    EXPECT_EQ(janela->EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_TRUE(tela.messages().isEmpty());
    // Enter or a double click on a row says why.
    auto* grade = achar<QTableView>("JvDBGrid1");
    grade->setFocus();
    // On the grid, Enter and the double click explain the refusal instead.
    tecla(Qt::Key_Return);
    EXPECT_TRUE(disse(QStringLiteral("Você não tem permissão para alterar registros.")));
    tela.clear();
    duploClique(grade, 0);
    EXPECT_TRUE(disse(QStringLiteral("Você não tem permissão para alterar registros.")));
    // A count of 2 is the Enter and the double click: both enter the register's edit step and are
    // refused there, while the earlier F3 stopped before it.
    EXPECT_EQ(janela->EditarProprio, 2);
    tecla(Qt::Key_F7);
    EXPECT_TRUE(disse(QStringLiteral("Função de histórico não implementada.")));
}

TEST_F(CadastroJanela, WithoutTheViewRightTheWindowCloses)
{
    // Every right but viewing.
    entrarComoBalconista(false, true, true, true, true);
    abrir();
    EXPECT_TRUE(disse(QStringLiteral("Você não tem permissão para acessar este cadastro.")));
    // Posted events first, then deferred deletes, so a window that closes itself on opening is
    // destroyed and its QPointer turns null.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(janela);
}

TEST_F(CadastroJanela, AMissingTableIsReportedAndTheWindowStillOpens)
{
    // The fixture's janela is not used, so this window is deleted at the end of the test.
    QPointer<TFrmCadTeste> semTabela = CriarFormulario<TFrmCadSemTabela>();
    semTabela->show();
    EXPECT_TRUE(disse(QStringLiteral("Erro ao inicializar formulário: TabelaPrincipal não foi configurada! "
                                     "Implemente ConfigurarCamposTabela.")));
    // The error is reported but the window still opens and shows.
    EXPECT_TRUE(semTabela->isVisible());
    bool logado = false;
    // Any system log line with the register's code, the ERRO_FORM_CREATE tag and the table message
    // counts.
    for (const QString& l : linhasLogSistema())
        logado = logado || l.contains(QStringLiteral("|FrmCadTeste|ERRO_FORM_CREATE|TabelaPrincipal"));
    EXPECT_TRUE(logado);
    delete semTabela.data();
}

} // namespace

#include "TfrmBaseCadastroTest.moc"

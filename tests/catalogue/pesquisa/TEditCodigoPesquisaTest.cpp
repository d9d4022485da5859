/*
 * Tests the code-and-name look-up edit and its search dialog against the seeded municipality view.
 * The fixture puts the edit and a plain line edit in one window, so Tab out of the code box moves
 * the focus to that line edit and runs the look-up by code. pesquisaMunicipios supplies the
 * dialog's columns and search kinds. Modal dialogs are driven by RoteiroModal scripts, queued
 * before the action that opens them. The last test checks the SQL built and the value bound by the
 * search logic, with no widget involved.
 */
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "platform/money/Errors.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestSessoes.h"

namespace {

// The city code edit of the registers, over the seeded municipalities.
TConfigPesquisa pesquisaMunicipios()
{
    TConfigPesquisa c;
    c.Sql = QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO");
    c.Ordem = QStringLiteral("NOME_MUNICIPIO");
    // Column 0 is the returned code and is compared for equality. Columns 1 and 2 search by
    // prefix. Column 3 is only shown and yields no criterion, which is why CamposPesquisaveis is
    // {0, 1, 2}.
    c.Campos = {{QStringLiteral("CODIGO_MUNICIPIO"), QStringLiteral("Código")},
                {QStringLiteral("NOME_MUNICIPIO"), QStringLiteral("Municipio"), TTipoBusca::tbComecaCom, true},
                {QStringLiteral("UF_SIGLA"), QStringLiteral("UF"), TTipoBusca::tbComecaCom, true},
                {QStringLiteral("CODIGO_UF"), QStringLiteral("Cód. UF"), TTipoBusca::tbSomenteExibir, false,
                 QStringLiteral("00")}};
    return c;
}

class CodigoPesquisa : public TestSessoes
{
protected:
    void SetUp() override
    {
        // The register's one address already holds a city code in CIDADE, so binding the edit in
        // the F8 test shows that city's name at once.
        executar(QStringLiteral("CREATE TABLE TESTE_ENDERECO (CODIGO INTEGER PRIMARY KEY, CIDADE INTEGER)"));
        executar(QStringLiteral("INSERT INTO TESTE_ENDERECO VALUES (1, 3550308)"));
        // DefinirBusca gives the parameterised statement for the look-up by code, with
        // NOME_MUNICIPIO as the name shown. DefinirPesquisa configures the dialog that F8 and the
        // button open.
        edit = new TEditCodigoPesquisa(dm.DBConexao, &janela);
        edit->setObjectName(QStringLiteral("IDBEditDialog1"));
        edit->DefinirBusca(QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO=:CODIGO_MUNICIPIO"),
                           QStringLiteral("NOME_MUNICIPIO"));
        edit->DefinirPesquisa(pesquisaMunicipios());
        // This widget exists only to take the focus when Tab leaves the code box; each look-up
        // case checks that the focus lands here.
        outro = new QLineEdit(&janela);
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela.show();
        QApplication::setActiveWindow(&janela);
    }

    // Types a code into the box and leaves it.
    void digitarESair(const QString& codigo)
    {
        QApplication::setActiveWindow(&janela);
        edit->CaixaCodigo()->setFocus();
        // Clearing first makes the typed code replace the previous one instead of appending to it.
        edit->CaixaCodigo()->clear();
        QTest::keyClicks(edit->CaixaCodigo(), codigo);
        // Leaving the box with Tab is what the tests expect to run the look-up and emit
        // Pesquisado.
        QTest::keyClick(edit->CaixaCodigo(), Qt::Key_Tab);
    }

    QWidget janela;
    TEditCodigoPesquisa* edit = nullptr;
    QLineEdit* outro = nullptr;
};

TEST_F(CodigoPesquisa, LeavingTheBoxLooksTheCodeUp)
{
    // The edit sets these itself: at most 10 characters, the F8 hint and tooltip, and a read-only
    // name box.
    EXPECT_EQ(edit->CaixaCodigo()->maxLength(), 10);
    EXPECT_EQ(edit->CaixaCodigo()->placeholderText(), QStringLiteral("Tecle F8"));
    EXPECT_EQ(edit->CaixaCodigo()->toolTip(), QStringLiteral("Clique no botão ou  tecle F8 para localizar"));
    EXPECT_EQ(edit->BotaoPesquisa()->text(), QStringLiteral("..."));
    EXPECT_TRUE(edit->CaixaNome()->isReadOnly());
    QSignalSpy pesquisas(edit, &TEditCodigoPesquisa::Pesquisado);

    struct Caso
    {
        const char* digitado;
        const char* nome;
    };
    // Unknown, empty and non-numeric codes all show the default not-found text "***". The last
    // case shows that a found code after a miss replaces that text.
    const Caso casos[] = {
        {"3550308", "São Paulo"}, {"9999999", "***"}, {"", "***"}, {"abc", "***"}, {"1100015", "Alta Floresta D'Oeste"},
    };
    for (const Caso& c : casos) {
        digitarESair(QString::fromUtf8(c.digitado));
        EXPECT_EQ(edit->Nome(), QString::fromUtf8(c.nome)) << c.digitado;
        EXPECT_EQ(QApplication::focusWidget(), outro);
    }
    // Five cases give five signals, so every leave emits Pesquisado, including the empty and the
    // letter cases.
    EXPECT_EQ(pesquisas.count(), 5);
    EXPECT_TRUE(tela.messages().isEmpty());  // letters for a number are no failure

    // Blanks around the code are trimmed; the found row is read by name.
    edit->CaixaCodigo()->setText(QStringLiteral("  3550308  "));
    // Pesquisar runs the look-up without any change of focus. The padded text still finds the row,
    // so the code is trimmed before it is searched.
    edit->Pesquisar();
    EXPECT_TRUE(edit->Encontrado());
    EXPECT_EQ(edit->Nome(), QStringLiteral("São Paulo"));
    // Campo reads any column of the found row. The lower-case "uf_sigla" still finds UF_SIGLA, so
    // the column name is matched without regard to case.
    EXPECT_EQ(edit->Campo(QStringLiteral("CODIGO_UF")).asInteger(), 35);
    EXPECT_EQ(edit->Campo(QStringLiteral("uf_sigla")).asString(), QStringLiteral("SP"));

    // A text of its own for nothing found.
    edit->DefinirTextoNaoEncontrado(QStringLiteral(" *** "));
    // Code 1 is not in the view, so the custom text is shown exactly as given, spaces included,
    // and every column of Campo is null.
    digitarESair(QStringLiteral("1"));
    EXPECT_EQ(edit->Nome(), QStringLiteral(" *** "));
    EXPECT_FALSE(edit->Encontrado());
    EXPECT_TRUE(edit->Campo(QStringLiteral("UF_SIGLA")).isNull());
}

TEST_F(CodigoPesquisa, F8AndTheButtonOpenTheSearchThatWritesTheBoundField)
{
    // Ligar binds the edit to CIDADE of this editable buffer, so the box shows the stored code and
    // a chosen row writes the field back.
    EditBuffer registro(dm.DBConexao);
    registro.setSql(QStringLiteral("SELECT * FROM TESTE_ENDERECO"));
    registro.setTable(QStringLiteral("TESTE_ENDERECO"), QStringLiteral("CODIGO"));
    registro.open();
    edit->Ligar(&registro, QStringLiteral("CIDADE"));
    EXPECT_EQ(edit->Codigo(), QStringLiteral("3550308"));
    EXPECT_EQ(edit->Nome(), QStringLiteral("São Paulo"));
    EXPECT_TRUE(edit->CaixaCodigo()->isReadOnly());  // not editing
    // edit() makes the box writable; the F8 choice below then writes CIDADE.
    registro.edit();
    EXPECT_FALSE(edit->CaixaCodigo()->isReadOnly());

    // Two scripts, in the order the dialogs open: the first for F8, the second for the "..."
    // button.
    RoteiroModal roteiro;
    // F8: "Municipio" beginning with the typed prefix, Enter chooses.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* aberta) {
        auto* dialogo = static_cast<TFrmPesquisa*>(aberta);
        EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Pesquisa"));
        // Index 1 is the Municipio column, searched by prefix; the lower-case text still finds the
        // capitalised stored name.
        dialogo->cbCampo->setCurrentIndex(1);
        EXPECT_EQ(dialogo->cbCampo->currentText(), QStringLiteral("Municipio"));
        Digitar(QStringLiteral("alta floresta d"));
        EXPECT_EQ(dialogo->Logica().QryPesquisa().rowCount(), 1);
        Pressionar(Qt::Key_Return);
    });
    // "...": Esc leaves and changes nothing.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) {
        Digitar(QStringLiteral("9"));
        Pressionar(Qt::Key_Escape);
    });
    edit->CaixaCodigo()->setFocus();
    QSignalSpy pesquisas(edit, &TEditCodigoPesquisa::Pesquisado);
    QTest::keyClick(edit->CaixaCodigo(), Qt::Key_F8);
    // One choice fills the code, the name, the bound field and the row's other columns, and emits
    // Pesquisado once.
    EXPECT_EQ(edit->Codigo(), QStringLiteral("1100015"));
    EXPECT_EQ(edit->Nome(), QStringLiteral("Alta Floresta D'Oeste"));
    EXPECT_EQ(registro.field(QStringLiteral("CIDADE")).asInteger(), 1100015);
    EXPECT_EQ(edit->Campo(QStringLiteral("UF_SIGLA")).asString(), QStringLiteral("RO"));
    EXPECT_EQ(pesquisas.count(), 1);

    // The button opens the second script, which presses Escape, so the code and the field keep the
    // F8 choice.
    QTest::mouseClick(edit->BotaoPesquisa(), Qt::LeftButton);
    EXPECT_TRUE(roteiro.concluido());
    EXPECT_EQ(edit->Codigo(), QStringLiteral("1100015"));
    EXPECT_EQ(registro.field(QStringLiteral("CIDADE")).asInteger(), 1100015);

    // Typing writes the field; the row then posts it.
    digitarESair(QStringLiteral("3550308"));
    EXPECT_EQ(edit->Nome(), QStringLiteral("São Paulo"));
    registro.post();
    EXPECT_EQ(valor(QStringLiteral("SELECT CIDADE FROM TESTE_ENDERECO")), QStringLiteral("3550308"));
}

TEST_F(CodigoPesquisa, TheDialogAloneReturnsTheChosenRowOrNothing)
{
    RoteiroModal roteiro;
    // There are three scripts for the three Executar calls below, in order: Enter on a chosen row,
    // a double click, then Escape.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget* aberta) {
        auto* dialogo = static_cast<TFrmPesquisa*>(aberta);
        dialogo->cbCampo->setCurrentIndex(1);
        // A quote is searched as typed.
        Digitar(QStringLiteral("Alta Floresta D'"));
        EXPECT_EQ(dialogo->Logica().QryPesquisa().rowCount(), 1);
        // The code field with letters: no rows, and why.
        dialogo->cbCampo->setCurrentIndex(0);
        EXPECT_EQ(dialogo->Logica().QryPesquisa().rowCount(), 0);
        EXPECT_EQ(dialogo->lblMensagem->text(), QStringLiteral("Valor inválido para este campo"));
        dialogo->cbCampo->setCurrentIndex(2);
        // Clearing leaves "rr" as the whole criterion for the UF column.
        dialogo->edtCriterio->clear();
        Digitar(QStringLiteral("rr"));
        const int roraima = dialogo->Logica().QryPesquisa().rowCount();
        EXPECT_GT(roraima, 10);
        // Down moves in the list, then Enter chooses.
        Pressionar(Qt::Key_Down);
        EXPECT_EQ(dialogo->Logica().QryPesquisa().currentRow(), 1);
        Pressionar(Qt::Key_Return);
    });
    // A double click on a row chooses it.
    QString clicado;
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [&clicado](QWidget* aberta) {
        auto* dialogo = static_cast<TFrmPesquisa*>(aberta);
        dialogo->cbCampo->setCurrentIndex(2);
        Digitar(QStringLiteral("ap"));
        QTableView* grade = dialogo->GridPesquisa;
        ASSERT_GT(grade->model()->rowCount(), 3);
        // This picks row 3 through the first visual column. The single click makes the row
        // current, so its name can be read before the double click closes the dialog.
        const QModelIndex celula = grade->model()->index(3, grade->horizontalHeader()->logicalIndex(0));
        const QPoint ponto = grade->visualRect(celula).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        clicado = dialogo->Logica().LinhaAtual().Campo(QStringLiteral("NOME_MUNICIPIO")).asString();
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        // Rejects only if the double click left the dialog open, so Executar always returns.
        if (dialogo->isVisible())
            dialogo->reject();
    });
    // Escape makes Executar return an empty optional.
    roteiro.esperar(QStringLiteral("FrmPesquisa"), [](QWidget*) { Pressionar(Qt::Key_Escape); });

    const std::optional<TLinhaPesquisa> linha = TFrmPesquisa::Executar(dm.DBConexao, pesquisaMunicipios(), &janela);
    ASSERT_TRUE(linha.has_value());
    EXPECT_EQ(linha->Campo(QStringLiteral("UF_SIGLA")).asString(), QStringLiteral("RR"));
    EXPECT_FALSE(linha->Campo(QStringLiteral("NOME_MUNICIPIO")).asString().isEmpty());
    const std::optional<TLinhaPesquisa> duplo = TFrmPesquisa::Executar(dm.DBConexao, pesquisaMunicipios(), &janela);
    ASSERT_TRUE(duplo.has_value());
    EXPECT_EQ(duplo->Campo(QStringLiteral("UF_SIGLA")).asString(), QStringLiteral("AP"));
    EXPECT_EQ(duplo->Campo(QStringLiteral("NOME_MUNICIPIO")).asString(), clicado);
    EXPECT_FALSE(TFrmPesquisa::Executar(dm.DBConexao, pesquisaMunicipios(), &janela).has_value());
    EXPECT_TRUE(roteiro.concluido());
}

// Every look-up finds text without regard to case or accents: a payment form typed in lower case
// ("din"), a city typed without its accent, a state's code in lower case, each finds what the text
// as stored finds.
TEST_F(CodigoPesquisa, BalcaoDoNovatoLowerCaseAndNoAccentsFindWhatTheStoredTextFinds)
{
    // The stored name is upper case, so "din" finds it only when case is ignored; column 1 of this
    // configuration is tbContem.
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (CODIGO, NOME) VALUES (901, 'DINHEIRO NOVO')"));
    TConfigPesquisa formas;
    formas.Sql = QStringLiteral("SELECT * FROM CAD_FORMAPAGTO");
    formas.Campos = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                     {QStringLiteral("NOME"), QStringLiteral("Nome"), TTipoBusca::tbContem}};
    const struct
    {
        TConfigPesquisa config;
        int campo;
        const char* guardado;
        const char* digitado;
    } casos[] = {
        {formas, 1, "DINHEIRO NOVO", "din"},
        {pesquisaMunicipios(), 1, "SÃO PAULO", "sao paul"},
        {pesquisaMunicipios(), 1, "SÃO PAULO", "São Paul"},
        {pesquisaMunicipios(), 2, "RR", "rr"},
    };
    // Each call builds a fresh search logic and counts the rows for one criterion, so the stored
    // and the typed text are compared on the same configuration.
    const auto achados = [this](const TConfigPesquisa& config, int campo, const QString& texto) {
        TFrmPesquisaLogica logica(dm.DBConexao, config);
        logica.Pesquisar(campo, texto);
        return logica.QryPesquisa().rowCount();
    };
    for (const auto& caso : casos) {
        // The stored text must find something; otherwise zero rows matching zero rows would pass
        // without testing anything.
        const int esperado = achados(caso.config, caso.campo, QString::fromUtf8(caso.guardado));
        EXPECT_GT(esperado, 0) << caso.guardado;
        EXPECT_EQ(achados(caso.config, caso.campo, QString::fromUtf8(caso.digitado)), esperado) << caso.digitado;
    }
}

TEST(PesquisaLogica, StatementsAndCriteria)
{
    TestDatabase banco;
    TConfigPesquisa c = pesquisaMunicipios();
    struct Caso
    {
        const char* sql;
        const char* filtro;
        const char* ordem;
        int campo;
        const char* criterio;
        const char* esperado;
        const char* valor;  // nullptr: no parameter
    };
    // Traced through the cases: column 0 compares for equality with the criterion unchanged.
    // Columns 1 and 2 cast to UTF8 with the case- and accent-insensitive collation, and their
    // value gets a trailing %. A blank criterion adds no condition. Filtro is wrapped in
    // parentheses. A %WHERE% marker is replaced by the condition, or by 1=1 when there is none.
    // Ordem becomes ORDER BY. The show-only column 3 adds nothing and binds nothing.
    const Caso casos[] = {
        {"SELECT * FROM V", "", "", 0, "35", "SELECT * FROM V WHERE CODIGO_MUNICIPIO = :CRITERIO", "35"},
        {"SELECT * FROM V", "", "NOME", 1, "são",
         "SELECT * FROM V WHERE CAST(NOME_MUNICIPIO AS VARCHAR(8191) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI LIKE "
         ":CRITERIO ORDER BY NOME",
         "são%"},
        {"SELECT * FROM V", "ATIVO = 'SIM'", "", 1, "  ", "SELECT * FROM V WHERE (ATIVO = 'SIM')", nullptr},
        {"SELECT * FROM V WHERE X = 1 AND %WHERE%", "", "", 2, "", "SELECT * FROM V WHERE X = 1 AND 1=1", nullptr},
        {"SELECT * FROM V WHERE %WHERE%", "Y > 0", "", 2, "s",
         "SELECT * FROM V WHERE (Y > 0) AND CAST(UF_SIGLA AS VARCHAR(8191) CHARACTER SET UTF8) COLLATE UNICODE_CI_AI "
         "LIKE :CRITERIO",
         "s%"},
        {"SELECT * FROM V", "", "", 3, "35", "SELECT * FROM V", nullptr},  // shown only
    };
    for (const Caso& k : casos) {
        c.Sql = QString::fromUtf8(k.sql);
        c.Filtro = QString::fromUtf8(k.filtro);
        c.Ordem = QString::fromUtf8(k.ordem);
        const TFrmPesquisaLogica logica(banco.connection(), c);
        EXPECT_EQ(logica.MontarSql(k.campo, QString::fromUtf8(k.criterio)), QString::fromUtf8(k.esperado)) << k.sql;
        const std::optional<QString> valor = logica.ValorCriterio(k.campo, QString::fromUtf8(k.criterio));
        EXPECT_EQ(valor.has_value(), k.valor != nullptr) << k.sql;
        if (valor && k.valor) {
            EXPECT_EQ(*valor, QString::fromUtf8(k.valor));
        }
    }
    c.Campos[1].Tipo = TTipoBusca::tbContem;
    c.Campos[1].Maiusculas = false;
    // With tbContem the value gets % on both sides. The quote stays as typed because the value is
    // bound to :CRITERIO rather than written into the statement.
    EXPECT_EQ(TFrmPesquisaLogica(banco.connection(), c).ValorCriterio(1, QStringLiteral("a'b")), QStringLiteral("%a'b%"));
    EXPECT_EQ(TFrmPesquisaLogica(banco.connection(), c).CampoRetorno(), QStringLiteral("CODIGO_MUNICIPIO"));
    EXPECT_EQ(TFrmPesquisaLogica(banco.connection(), c).CamposPesquisaveis(), QList<int>({0, 1, 2}));
    // A field name that is not a plain column name makes the constructor throw.
    c.Campos[0].Campo = QStringLiteral("CODIGO; DROP TABLE X");
    EXPECT_THROW(TFrmPesquisaLogica(banco.connection(), c), InvalidArgumentError);
}

} // namespace

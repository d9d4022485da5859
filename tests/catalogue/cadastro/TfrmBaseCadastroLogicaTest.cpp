/*
 * Tests the register logic TfrmBaseCadastroLogica against a real database, with no screen. A
 * fixture logs in as administrator and builds a fresh test window for each case. The window's
 * Logica is driven in the order a form would use it: FormCreate, then searches, Novo, Editar or
 * Excluir, then Salvar. The window's Mensagens, Erros and Ganchos record the messages, the log and
 * the hooks called, in order. Changes from "another terminal" are made with direct SQL or a second
 * connection between steps, and the recording presenter's queued answers stand in for the
 * confirmation questions.
 */
#include "catalogue/cadastro/TfrmBaseCadastroLogica.h"

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/catalogue/cadastro/CadastroTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

// The register's rules on a real database, without a screen, with the recording presenter for
// the questions.
class CadastroLogica : public CadastroTesteBase
{
protected:
    // The base SetUp must run before the login, because the login needs what the base prepares.
    // The administrator holds every right, so only tests that switch to entrarComoBalconista see
    // refusals.
    void SetUp() override
    {
        CadastroTesteBase::SetUp();
        entrarComoAdministrador();
    }

    // Each call replaces the window held in janela, which destroys the previous one. A reference
    // returned by an earlier call must not be used after a later call. Passing false builds a
    // window whose table is not configured, which is used to make FormCreate fail.
    CadastroTesteJanela& criar(bool configurarTabela = true)
    {
        janela = std::make_unique<CadastroTesteJanela>(dm.DBConexao, configurarTabela);
        return *janela;
    }
    // The names listed, in the list's order.
    QStringList nomes()
    {
        // Reads every row of the buffer's model instead of moving the current record, so the
        // selection is left as it was. Tests that do not depend on the search's order sort the
        // result first.
        EditBuffer& b = janela->Logica.QryCadastro();
        QStringList r;
        for (int i = 0; i < b.rowCount(); ++i)
            r.append(b.model().field(i, QStringLiteral("NOME")).asString());
        return r;
    }
    QString ultimaMensagem() const
    {
        // Returns an empty string when nothing was recorded, so comparing it with an expected
        // "Tipo|Texto" fails cleanly instead of calling last() on an empty list.
        return janela->Mensagens.isEmpty() ? QString()
                                           : janela->Mensagens.last().Tipo + QLatin1Char('|') + janela->Mensagens.last().Texto;
    }
    // Selects the row of a name in the list.
    void selecionar(const QString& nome)
    {
        // Visits every row and makes each match current, so with duplicate names the last match is
        // the one left selected. Because this helper returns void, a failed ASSERT_EQ stops only
        // the helper, and the test goes on.
        EditBuffer& b = janela->Logica.QryCadastro();
        for (int i = 0; i < b.rowCount(); ++i)
            if (b.model().field(i, QStringLiteral("NOME")).asString() == nome)
                b.setCurrentRow(i);
        ASSERT_EQ(b.field(QStringLiteral("NOME")).asString(), nome);
    }
    // DefinirPesquisa only sets the text and tab, and Localizar runs the query, so the two calls
    // must come in this order. The default tab 2 lists active and inactive rows together, which is
    // how most tests get every row.
    void pesquisar(const QString& texto, int aba = 2)
    {
        janela->Logica.DefinirPesquisa(texto, aba);
        janela->Logica.Localizar();
    }

    // nomes, selecionar, ultimaMensagem and pesquisar all read this window, so criar must be
    // called before any of them.
    std::unique_ptr<CadastroTesteJanela> janela;
};

TEST_F(CadastroLogica, SearchByTabsNamesAsTypedAndDocumentsByTheirDigits)
{
    inserirPai(QStringLiteral("JOAO SILVA"), QStringLiteral("1"));
    inserirPai(QStringLiteral("JOAOSILVA"), QStringLiteral("2"));
    // The third argument marks MARIA inactive ("NAO"), so she appears only under tabs 1 and 2.
    inserirPai(QStringLiteral("MARIA"), QStringLiteral("3"), QStringLiteral("NAO"));
    inserirPai(QStringLiteral("ANA"), QStringLiteral("123456"));
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    EXPECT_TRUE(j.Mensagens.isEmpty());
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_TRUE(j.Logica.DatasetAtivo());
    // The window opens on "Ativos": the active rows are listed before any search.
    QStringList abertos = nomes();
    abertos.sort();
    EXPECT_EQ(abertos, QStringList({"ANA", "JOAO SILVA", "JOAOSILVA"}));
    // The base SQL is still the configured text after the opening search, so each search's filters
    // are built apart from it.
    EXPECT_EQ(j.Logica.SqlBase(), QString::fromUtf8(kSqlCadastroTeste));

    struct Caso
    {
        const char* texto;
        int aba;
        QStringList esperados;
        const char* procurar;
    };
    // Tab 0 lists active rows, tab 1 inactive rows, and tab 2 all rows. procurar is the parameter
    // value: the text is trimmed, a blank result becomes "%", and anything else is wrapped in
    // percent signs. For example "  ana  " becomes "%ana%". Lowercase "joao" still finds both
    // uppercase names. MARIA on tab 0 finds nothing because she is inactive, not because her name
    // fails to match.
    const Caso casos[] = {
        {"", 0, {"JOAO SILVA", "JOAOSILVA", "ANA"}, "%"},
        {"", 1, {"MARIA"}, "%"},
        {"", 2, {"JOAO SILVA", "JOAOSILVA", "MARIA", "ANA"}, "%"},
        {" \t ", 0, {"JOAO SILVA", "JOAOSILVA", "ANA"}, "%"},
        {"JOAO SILVA", 0, {"JOAO SILVA"}, "%JOAO SILVA%"},  // a name keeps its blank
        {"joao", 0, {"JOAO SILVA", "JOAOSILVA"}, "%joao%"},
        {"1.234,56", 0, {"ANA"}, "%1.234,56%"},  // the document is compared by its digits
        {"123-456", 0, {"ANA"}, "%123-456%"},
        {"  ana  ", 0, {"ANA"}, "%ana%"},
        {"MARIA", 0, {}, "%MARIA%"},
        {"MARIA", 1, {"MARIA"}, "%MARIA%"},
        {"...", 2, {}, "%...%"},  // no name has it, and punctuation alone is no document
    };
    // Every case runs on the same window, so each result must depend only on its own text and tab,
    // never on the search before it.
    for (const Caso& c : casos) {
        pesquisar(QString::fromUtf8(c.texto), c.aba);
        EXPECT_EQ(j.Logica.ValorProcurar(), QString::fromUtf8(c.procurar)) << c.texto << " " << c.aba;
        QStringList obtidos = nomes();
        QStringList esperados = c.esperados;
        obtidos.sort();
        esperados.sort();
        EXPECT_EQ(obtidos, esperados) << c.texto << " " << c.aba;
    }
    EXPECT_TRUE(j.Mensagens.isEmpty());
    EXPECT_TRUE(j.Erros.isEmpty());
}

TEST_F(CadastroLogica, EveryPlaceholderIsReplacedCaseSensitively)
{
    inserirPai(QStringLiteral("ANA"));
    CadastroTesteJanela& j = criar();
    // The SQL is set before FormCreate so the opening search already uses it. It holds the
    // lowercase marker twice and the uppercase one once.
    j.Logica.QryCadastro().setSql(QStringLiteral(
        "SELECT * FROM TESTE_PAI WHERE UPPER(NOME) LIKE UPPER(:PROCURAR) /*where*/ /*WHERE*/ /*where*/"));
    j.Logica.FormCreate();
    j.Logica.DefinirPesquisa(QString(), 0);
    EXPECT_EQ(j.Logica.SqlDaPesquisa(),
              QStringLiteral("SELECT * FROM TESTE_PAI WHERE UPPER(NOME) LIKE UPPER(:PROCURAR)  AND ATIVO='SIM'  "
                             "/*WHERE*/  AND ATIVO='SIM' "));
    j.Logica.Localizar();
    EXPECT_EQ(nomes(), QStringList({"ANA"}));
    // SqlDaPesquisa reflects DefinirPesquisa without a Localizar: tab 1 turns the same markers
    // into ATIVO='NAO'.
    j.Logica.DefinirPesquisa(QString(), 1);
    EXPECT_TRUE(j.Logica.SqlDaPesquisa().endsWith(QStringLiteral("/*WHERE*/  AND ATIVO='NAO' ")));
}

TEST_F(CadastroLogica, SaveInsertsAuditsAndKeepsTheKey)
{
    inserirPai(QStringLiteral("ANA"), QStringLiteral("10"));
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    EditBuffer& b = j.Logica.QryCadastro();

    // During an inclusion the current key is 0, because the real key exists only after the
    // database assigns it on save.
    j.Logica.ExecutarNovo();
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(j.Logica.CodigoAtual(), 0);
    b.setValue(QStringLiteral("NOME"), QStringLiteral("BRUNO"));
    b.setValue(QStringLiteral("DOCUMENTO"), QStringLiteral("20"));
    // Clears the hooks recorded by FormCreate and ExecutarNovo, so only the save's sequence is
    // compared below.
    j.Ganchos.Chamados.clear();
    j.Logica.ExecutarSalvar();
    // The key is read back from the table by name, which proves that CodigoAtual took the value
    // the database generated.
    const int chave = valor(QStringLiteral("SELECT CODIGO FROM TESTE_PAI WHERE NOME = 'BRUNO'")).toInt();
    EXPECT_EQ(j.Logica.CodigoAtual(), chave);
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(j.Ganchos.Chamados,
              QStringList({"ValidarCampos", "AntesDeSalvar", "RegistrarOperacao", "DepoisDeSalvar"}));
    ASSERT_EQ(j.Ganchos.Operacoes.size(), 1);
    const OperacaoRegistrada& inclusao = j.Ganchos.Operacoes.last();
    EXPECT_EQ(inclusao.Tabela, QStringLiteral("TESTE_PAI"));
    EXPECT_EQ(inclusao.Operacao, QStringLiteral("INSERT"));
    EXPECT_EQ(inclusao.Registro, chave);
    EXPECT_EQ(inclusao.Antigos, QString());
    EXPECT_EQ(inclusao.Novos, QStringLiteral("Novo registro"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("SUCESSO|Registro incluído com sucesso!"));
    // The list is searched again with the search of the moment (none yet: "%", active).
    EXPECT_EQ(nomes().size(), 2);

    // An update of the current row.
    selecionar(QStringLiteral("ANA"));
    // The key is taken from the selected row before editing, because an edit must keep it and
    // audit under it.
    const int ana = b.field(QStringLiteral("CODIGO")).asInteger();
    j.Logica.ExecutarEditar();
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efEdicao);
    EXPECT_EQ(j.Logica.CodigoAtual(), ana);
    b.setValue(QStringLiteral("NOME"), QStringLiteral("ANA PAULA"));
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(j.Ganchos.Operacoes.last().Operacao, QStringLiteral("UPDATE"));
    EXPECT_EQ(j.Ganchos.Operacoes.last().Registro, ana);
    EXPECT_EQ(j.Ganchos.Operacoes.last().Novos, QStringLiteral("Registro alterado"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("SUCESSO|Registro alterado com sucesso!"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME FROM TESTE_PAI WHERE CODIGO = :C"), {{"C", ana}}),
              QStringLiteral("ANA PAULA"));

    // Nothing pending: a warning and the search page.
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("AVISO|Nenhuma alteração para salvar"));
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_TRUE(j.Erros.isEmpty());
}

TEST_F(CadastroLogica, SaveRefusalsKeepStateAndInput)
{
    inserirPai(QStringLiteral("ANA"), QStringLiteral("10"));
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    EditBuffer& b = j.Logica.QryCadastro();
    const QString contagem = QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI");

    // The register's validation says no.
    j.Logica.ExecutarNovo();
    b.setValue(QStringLiteral("NOME"), QStringLiteral("CARLA"));
    // With validation refused through the hook, the logic adds no message of its own: telling the
    // user is left to the hook. The state and the typed name stay as they were.
    j.Ganchos.Validar = false;
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(b.field(QStringLiteral("NOME")).asString(), QStringLiteral("CARLA"));
    EXPECT_TRUE(j.Mensagens.isEmpty());
    j.Ganchos.Validar = true;

    // A required field without a value: its display label.
    b.setNull(QStringLiteral("NOME"));
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("AVISO|O campo \"Nome\" é obrigatório"));
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efInclusao);
    EXPECT_EQ(valor(contagem), QStringLiteral("1"));

    // A unique key refused by the database: Firebird's text, the input kept, then corrected.
    b.setValue(QStringLiteral("NOME"), QStringLiteral("CARLA"));
    // DOCUMENTO 10 is ANA's, so the database refuses the insert. Its own text goes to the user
    // after the logic's prefix.
    b.setValue(QStringLiteral("DOCUMENTO"), QStringLiteral("10"));
    j.Logica.ExecutarSalvar();
    ASSERT_FALSE(j.Mensagens.isEmpty());
    EXPECT_EQ(j.Mensagens.last().Tipo, QStringLiteral("ERRO"));
    EXPECT_TRUE(j.Mensagens.last().Texto.startsWith(QStringLiteral("Erro ao salvar registro: violation of PRIMARY or UNIQUE KEY")))
        << j.Mensagens.last().Texto.toStdString();
    EXPECT_TRUE(j.Mensagens.last().Texto.contains(QStringLiteral("UNQ_TESTE_PAI_DOCUMENTO")));
    ASSERT_EQ(j.Erros.size(), 1);
    EXPECT_TRUE(j.Erros.first().startsWith(QStringLiteral("ERRO_EXECUTAR_SALVAR|violation of PRIMARY")));
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efInclusao);
    // The buffer stays in Insert with the input intact, so changing one field and saving again
    // retries the same insert.
    EXPECT_EQ(b.state(), EditBuffer::State::Insert);
    EXPECT_EQ(b.field(QStringLiteral("NOME")).asString(), QStringLiteral("CARLA"));
    b.setValue(QStringLiteral("DOCUMENTO"), QStringLiteral("11"));
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("SUCESSO|Registro incluído com sucesso!"));
    EXPECT_EQ(valor(contagem), QStringLiteral("2"));
}

TEST_F(CadastroLogica, AFailureAfterThePostNeverInsertsTwice)
{
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    j.Logica.ExecutarNovo();
    j.Logica.QryCadastro().setValue(QStringLiteral("NOME"), QStringLiteral("DANI"));
    // Makes the hook that runs after the post throw, so the failure comes after the row is already
    // written.
    j.Ganchos.FalharDepoisDeSalvar = true;
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("ERRO|Erro ao salvar registro: falha depois de salvar"));
    EXPECT_EQ(j.Erros.last(), QStringLiteral("ERRO_EXECUTAR_SALVAR|falha depois de salvar"));
    // The edit page stays up, the row is written once and the buffer browses it.
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efInclusao);
    // The post already happened, so the buffer no longer edits even though the form stays in
    // inclusion. The next save therefore finds nothing pending instead of inserting again, and the
    // count proves a single row.
    EXPECT_FALSE(j.Logica.QryCadastro().isEditing());
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("AVISO|Nenhuma alteração para salvar"));
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI WHERE NOME = 'DANI'")), QStringLiteral("1"));
}

// A save never overwrites what another terminal saved since the edit started, not even in other
// columns: it is refused, the other save stays whole and the record shows it, for the edit to be
// made again on it.
TEST_F(CadastroLogica, RegistroInteiroSaveRefusedWhenAnotherTerminalChangedTheRow)
{
    const int ana = inserirPai(QStringLiteral("ANA"), QStringLiteral("10"));
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    // An empty search on tab 2 lists the single row, which becomes the current one that is edited.
    pesquisar(QString());
    j.Logica.ExecutarEditar();
    j.Logica.QryCadastro().setValue(QStringLiteral("NOME"), QStringLiteral("ANA MARIA"));

    Connection outra;
    outra.open(banco.banco().params());
    // The second connection changes only columns the edit did not touch, yet the save below is
    // still refused.
    Query(outra, QStringLiteral("UPDATE TESTE_PAI SET OBS = 'ligou ontem', LIMITE = 300 WHERE CODIGO = ") +
                     QString::number(ana))
        .execute();
    outra.close();

    j.Logica.ExecutarSalvar();
    // NOME is still ANA, so the local edit was not written, while the other terminal's OBS and
    // LIMITE remain.
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME || '|' || OBS || '|' || LIMITE FROM TESTE_PAI")),
              QStringLiteral("ANA|ligou ontem|300.0000"));
    ASSERT_FALSE(j.Mensagens.isEmpty());
    EXPECT_EQ(j.Mensagens.last().Tipo, QStringLiteral("AVISO"));
    EXPECT_TRUE(j.Mensagens.last().Texto.startsWith(QStringLiteral("Registro alterado em outro terminal")));
    EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
    // The buffer was reloaded, so the record now shows the other terminal's values before the user
    // edits again.
    EXPECT_EQ(j.Logica.QryCadastro().field(QStringLiteral("OBS")).asString(), QStringLiteral("ligou ontem"));

    // Made again on the stored row, the edit saves and keeps the other terminal's columns.
    j.Logica.ExecutarEditar();
    j.Logica.QryCadastro().setValue(QStringLiteral("NOME"), QStringLiteral("ANA MARIA"));
    j.Logica.ExecutarSalvar();
    EXPECT_EQ(valor(QStringLiteral("SELECT NOME || '|' || OBS || '|' || LIMITE FROM TESTE_PAI")),
              QStringLiteral("ANA MARIA|ligou ontem|300.0000"));
}

TEST_F(CadastroLogica, DeleteConfirmsAuditsAndRefusesDependentRows)
{
    const int ana = inserirPai(QStringLiteral("ANA"));
    const int bia = inserirPai(QStringLiteral("BIA"));
    inserirFilho(bia);
    inserirPai(QStringLiteral("TRAVADO"));
    // A trigger refuses only the row named TRAVADO, giving a database refusal that is not a
    // foreign key.
    executar(QStringLiteral("CREATE TRIGGER TESTE_PAI_TRAVA FOR TESTE_PAI BEFORE DELETE AS BEGIN "
                            "IF (OLD.NOME = 'TRAVADO') THEN EXCEPTION ZAVO_ERRO 'registro travado'; END"));
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    pesquisar(QString());

    // "No" does nothing.
    selecionar(QStringLiteral("ANA"));
    // Queues the answer the presenter gives to the next confirmation question.
    tela.answer(false);
    j.Logica.ExecutarExcluir();
    ASSERT_FALSE(tela.messages().isEmpty());
    const RecordingPresenter::Call pergunta = tela.messages().last();
    EXPECT_EQ(pergunta.messageTitle, QStringLiteral("Confirmar Exclusão"));
    EXPECT_TRUE(pergunta.text.endsWith(QStringLiteral("Deseja realmente excluir o registro:\r\nANA?"))) << pergunta.text.toStdString();
    // Answering "No" runs no hook at all, and the list keeps its three rows.
    EXPECT_TRUE(j.Ganchos.Chamados.isEmpty());
    EXPECT_EQ(nomes().size(), 3);

    // "Yes": deleted, audited with the description as old values, searched again.
    tela.answer(true);
    j.Logica.ExecutarExcluir();
    EXPECT_EQ(j.Ganchos.Chamados, QStringList({"AntesDeExcluir", "RegistrarOperacao", "DepoisDeExcluir"}));
    ASSERT_EQ(j.Ganchos.Operacoes.size(), 1);
    EXPECT_EQ(j.Ganchos.Operacoes.first().Operacao, QStringLiteral("DELETE"));
    EXPECT_EQ(j.Ganchos.Operacoes.first().Registro, ana);
    // The audit's old values hold the row's description, which here is the name.
    EXPECT_EQ(j.Ganchos.Operacoes.first().Antigos, QStringLiteral("ANA"));
    EXPECT_EQ(j.Ganchos.Operacoes.first().Novos, QString());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("SUCESSO|Registro excluído com sucesso!"));
    EXPECT_EQ(nomes(), QStringList({"BIA", "TRAVADO"}));

    // A parent with children: refused, explained, logged, still listed.
    selecionar(QStringLiteral("BIA"));
    tela.answer(true);
    j.Logica.ExecutarExcluir();
    ASSERT_FALSE(j.Mensagens.isEmpty());
    // A dependency refusal is typed "ATENÇÃO" and explains the reason in full. The log line starts
    // with "ERRO_FK_EXCLUSAO|FK Constraint:" followed by the name.
    EXPECT_EQ(j.Mensagens.last().Tipo, QStringLiteral("ATENÇÃO"));
    EXPECT_EQ(j.Mensagens.last().Texto,
              QStringLiteral("Este registro não pode ser excluído!\r\n\r\nBIA\r\nMotivo: Existem registros "
                             "vinculados em outras tabelas que dependem deste registro.\r\n\r\nPara excluir, "
                             "primeiro remova as dependências."));
    ASSERT_FALSE(j.Erros.isEmpty());
    EXPECT_TRUE(j.Erros.last().startsWith(QStringLiteral("ERRO_FK_EXCLUSAO|FK Constraint: BIA - violation of FOREIGN KEY")))
        << j.Erros.last().toStdString();
    EXPECT_EQ(nomes(), QStringList({"BIA", "TRAVADO"}));
    EXPECT_EQ(j.Logica.QryCadastro().field(QStringLiteral("NOME")).asString(), QStringLiteral("BIA"));

    // A guard of the database refuses: its sentence alone under the window's refusal, the
    // engine's lines in the log only.
    selecionar(QStringLiteral("TRAVADO"));
    tela.answer(true);
    j.Logica.ExecutarExcluir();
    // The trigger's refusal is typed "AVISO" instead and shows only the trigger's sentence. The
    // log keeps the engine's details after the name and the sentence.
    EXPECT_EQ(j.Mensagens.last().Tipo, QStringLiteral("AVISO"));
    EXPECT_EQ(j.Mensagens.last().Texto,
              QStringLiteral("Este registro não pode ser excluído!\r\n\r\nTRAVADO\r\n\r\nregistro travado"));
    EXPECT_TRUE(j.Erros.last().startsWith(QStringLiteral("ERRO_FK_EXCLUSAO|TRAVADO - registro travado {")))
        << j.Erros.last().toStdString();
    EXPECT_EQ(nomes(), QStringList({"BIA", "TRAVADO"}));
    // Two rows remain, BIA and TRAVADO, so neither refused delete removed anything.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI")), QStringLiteral("2"));
}

TEST_F(CadastroLogica, DeleteNamesTheKeyWithoutADescriptionColumn)
{
    const int ana = inserirPai(QStringLiteral("ANA"));
    CadastroTesteJanela& j = criar();
    // With the hook's DescricaoVazia set, both the question and the audit fall back to "Código"
    // followed by the key.
    j.Ganchos.DescricaoVazia = QStringLiteral("x");
    j.Logica.FormCreate();
    pesquisar(QString());
    tela.answer(true);
    j.Logica.ExecutarExcluir();
    EXPECT_TRUE(tela.messages().first().text.endsWith(QStringLiteral("excluir o registro:\r\nCódigo %1?").arg(ana)));
    EXPECT_EQ(j.Ganchos.Operacoes.first().Antigos, QStringLiteral("Código %1").arg(ana));
}

TEST(CadastroLogicaChave, ForeignKeyRefusalsByTheirTextOrCode)
{
    struct Caso
    {
        const char* texto;
        bool esperado;
    };
    const Caso casos[] = {
        {"violation of FOREIGN KEY constraint \"FK_X\" on table \"T\"", true},
        {"CONSTRAINT", true},
        {"VIOLATION", true},
        {"REFERENCE", true},
        {"DEPENDENCIES", true},
        {"Falha de INTEGRIDADE", true},
        {"erro 335544466", true},
        {"erro 335544838", true},
        {"violation of foreign key", true},
        {"check constraint failed", true},  // kept: any constraint reads as a dependency
        {"lock conflict on no wait transaction", false},
        {"", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfrmBaseCadastroLogica::EhErroChaveEstrangeira(std::runtime_error(c.texto)), c.esperado) << c.texto;
    // Firebird's codes count even when its text says none of the words.
    EXPECT_TRUE(TfrmBaseCadastroLogica::EhErroChaveEstrangeira(DbError(QStringLiteral("recusado"), {335544466})));
    EXPECT_TRUE(TfrmBaseCadastroLogica::EhErroChaveEstrangeira(DbError(QStringLiteral("recusado"), {335544838})));
    EXPECT_FALSE(TfrmBaseCadastroLogica::EhErroChaveEstrangeira(DbError(QStringLiteral("recusado"), {335544345})));
}

TEST_F(CadastroLogica, RightsRefuseWithTheirMessages)
{
    inserirPai(QStringLiteral("ANA"));
    struct Caso
    {
        bool visualizar, incluir, alterar, excluir, imprimir;
        // A pointer to the operation under test, called on each case's fresh window. The five
        // flags are passed to entrarComoBalconista in the same order.
        void (TfrmBaseCadastroLogica::*operacao)();
        const char* mensagem;
    };
    const Caso casos[] = {
        {true, false, true, true, true, &TfrmBaseCadastroLogica::ExecutarNovo,
         "ERRO|Você não tem permissão para incluir registros."},
        {true, true, false, true, true, &TfrmBaseCadastroLogica::ExecutarEditar,
         "ERRO|Você não tem permissão para alterar registros."},
        {true, true, true, false, true, &TfrmBaseCadastroLogica::ExecutarExcluir,
         "ERRO|Você não tem permissão para excluir registros."},
        {true, true, true, true, true, &TfrmBaseCadastroLogica::Imprimir,
         "AVISO|Função de impressão não implementada."},
        {true, true, true, true, false, &TfrmBaseCadastroLogica::Imprimir, "ERRO|Você não tem permissão para imprimir."},
        {true, false, false, false, false, &TfrmBaseCadastroLogica::Historico,
         "AVISO|Função de histórico não implementada."},
        {false, true, true, true, true, &TfrmBaseCadastroLogica::Historico,
         "ERRO|Você não tem permissão para visualizar o histórico."},
    };
    for (const Caso& c : casos) {
        entrarComoBalconista(c.visualizar, c.incluir, c.alterar, c.excluir, c.imprimir);
        CadastroTesteJanela& j = criar();
        j.Logica.FormCreate();
        pesquisar(QString());
        (j.Logica.*c.operacao)();
        // Every refusal, and every "not implemented" warning, leaves the form in navigation.
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao) << c.mensagem;
        // BotoesPermitidos mirrors the rights one for one, and the Historico button follows the
        // view right.
        const TBotoesCadastro permitidos = j.Logica.BotoesPermitidos();
        EXPECT_EQ(permitidos.Novo, c.incluir);
        EXPECT_EQ(permitidos.Editar, c.alterar);
        EXPECT_EQ(permitidos.Excluir, c.excluir);
        EXPECT_EQ(permitidos.Imprimir, c.imprimir);
        EXPECT_EQ(permitidos.Historico, c.visualizar);
    }

    // Without the view right the register does not open.
    entrarComoBalconista(false, true, true, true, true);
    CadastroTesteJanela& sem = criar();
    sem.Logica.FormCreate();
    // Without the view right, FormShow returns false with an error. With only the view right, the
    // form opens and reports its rights as loaded.
    EXPECT_FALSE(sem.Logica.FormShow());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("ERRO|Você não tem permissão para acessar este cadastro."));
    entrarComoBalconista(true, false, false, false, false);
    CadastroTesteJanela& com = criar();
    com.Logica.FormCreate();
    EXPECT_TRUE(com.Logica.FormShow());
    EXPECT_TRUE(com.Logica.PermissaoCarregada());
}

// A right taken away at another terminal while a record is edited: the save reads it again and
// writes nothing, the edit page and the typed values stay; granted again, the same save writes.
TEST_F(CadastroLogica, MesmaVersao_SalvarConfereODireitoNaHora)
{
    const int ana = inserirPai(QStringLiteral("ANA"), QStringLiteral("10"));
    struct Caso
    {
        const char* nome;
        bool inclusao;
        const char* coluna;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"inclusão", true, "PERMISSAO_INCLUIR", "ERRO|Você não tem permissão para incluir registros."},
        {"alteração", false, "PERMISSAO_EDITAR", "ERRO|Você não tem permissão para alterar registros."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from a fresh login and window. The delete and print rights are off
        // because these cases do not use them.
        entrarComoBalconista(true, true, true, false, false);
        CadastroTesteJanela& j = criar();
        j.Logica.FormCreate();
        pesquisar(QString());
        EditBuffer& b = j.Logica.QryCadastro();
        if (c.inclusao) {
            j.Logica.ExecutarNovo();
            b.setValue(QStringLiteral("DOCUMENTO"), QStringLiteral("30"));
        } else {
            selecionar(QStringLiteral("ANA"));
            j.Logica.ExecutarEditar();
        }
        b.setValue(QStringLiteral("NOME"), QStringLiteral("CARLA"));
        // Revokes the right in the database after the edit has begun. The refusal at save shows
        // that the right is read again at that moment, not taken from what was loaded at opening.
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = 'NAO' WHERE IDUSUARIO = 5").arg(QLatin1String(c.coluna)));
        j.Logica.ExecutarSalvar();
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(c.mensagem));
        // The form stays in inclusion or edition, not navigation, and CARLA is not written.
        EXPECT_NE(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
        EXPECT_EQ(b.field(QStringLiteral("NOME")).asString(), QStringLiteral("CARLA"));
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI WHERE NOME = 'CARLA'")), QStringLiteral("0"));

        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET %1 = 'SIM' WHERE IDUSUARIO = 5").arg(QLatin1String(c.coluna)));
        j.Logica.ExecutarSalvar();
        EXPECT_EQ(j.Logica.EstadoAtual(), TEstadoFormulario::efNavegacao);
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI WHERE NOME = 'CARLA'")), QStringLiteral("1"));
        // Restores ANA's name and removes the inserted row, so the next case starts from the same
        // single row.
        executar(QStringLiteral("UPDATE TESTE_PAI SET NOME = 'ANA' WHERE CODIGO = :C"), {{"C", ana}});
        executar(QStringLiteral("DELETE FROM TESTE_PAI WHERE CODIGO <> :C"), {{"C", ana}});
    }
}

// The user deleted at another terminal while he edits a record: his save is told once that his
// user was deleted (and he is logged out), never also that he lacks the right; nothing is written.
TEST_F(CadastroLogica, NucleoSemPontaSolta_UsuarioExcluidoAoSalvarOuveUmaMensagem)
{
    inserirPai(QStringLiteral("ANA"));
    entrarComoBalconista(true, true, true, true, false);
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    pesquisar(QString());
    selecionar(QStringLiteral("ANA"));
    j.Logica.ExecutarEditar();
    j.Logica.QryCadastro().setValue(QStringLiteral("NOME"), QStringLiteral("CARLA"));
    // Deletes the logged-in user's row while the edit is pending.
    executar(QStringLiteral("DELETE FROM CAD_USUARIO WHERE CODIGO = 5"));
    // Clears the presenter so the count below sees only what the save shows.
    tela.clear();
    const qsizetype antes = j.Mensagens.size();

    j.Logica.ExecutarSalvar();

    // The deleted-user notice goes through the presenter, and the register's own message list gets
    // nothing.
    EXPECT_EQ(j.Mensagens.size(), antes) << ultimaMensagem().toStdString();
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().constFirst().text.contains(QStringLiteral("Seu usuário foi excluído.")))
        << tela.messages().constFirst().text.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI WHERE NOME = 'CARLA'")), QStringLiteral("0"));
}

// The right to delete taken away at another terminal while "Deseja realmente excluir" is on the
// screen: the answer "Sim" deletes nothing and says why; granted again, the same delete goes.
TEST_F(CadastroLogica, MesmaVersao_ExcluirConfereODireitoDepoisDaPergunta)
{
    inserirPai(QStringLiteral("ANA"));
    entrarComoBalconista(true, true, true, true, false);
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    pesquisar(QString());
    selecionar(QStringLiteral("ANA"));
    // The callback runs while the question is being answered, so the right is gone after the
    // confirmation and before the delete.
    tela.answer(true, [this] {
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5"));
    });
    j.Logica.ExecutarExcluir();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("ERRO|Você não tem permissão para excluir registros."));
    // No hook ran, and the row is still there.
    EXPECT_TRUE(j.Ganchos.Chamados.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI")), QStringLiteral("1"));

    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    tela.answer(true);
    j.Logica.ExecutarExcluir();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("SUCESSO|Registro excluído com sucesso!"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM TESTE_PAI")), QStringLiteral("0"));
}

TEST_F(CadastroLogica, NothingSelectedAndNoTableConfigured)
{
    CadastroTesteJanela& j = criar();
    j.Logica.FormCreate();
    // The table is empty, so there is no current row to edit or delete.
    j.Logica.ExecutarEditar();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("AVISO|Nenhum registro selecionado para edição."));
    j.Logica.ExecutarExcluir();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("AVISO|Nenhum registro selecionado para exclusão."));
    // BotoesHabilitados depends on the current row: Novo stays enabled while Editar and Excluir do
    // not.
    const TBotoesCadastro habilitados = j.Logica.BotoesHabilitados();
    EXPECT_TRUE(habilitados.Novo);
    EXPECT_FALSE(habilitados.Editar);
    EXPECT_FALSE(habilitados.Excluir);

    // Replaces the window with one whose table is not configured. FormCreate reports the error,
    // logs it under ERRO_FORM_CREATE, and leaves the dataset closed.
    CadastroTesteJanela& semTabela = criar(false);
    semTabela.Logica.FormCreate();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("ERRO|Erro ao inicializar formulário: TabelaPrincipal não foi "
                                               "configurada! Implemente ConfigurarCamposTabela."));
    ASSERT_EQ(semTabela.Erros.size(), 1);
    EXPECT_TRUE(semTabela.Erros.first().startsWith(QStringLiteral("ERRO_FORM_CREATE|TabelaPrincipal")));
    EXPECT_FALSE(semTabela.Logica.DatasetAtivo());
}

TEST(CadastroLogicaTeclas, OneTableByState)
{
    using A = TAcaoCadastro;
    struct Caso
    {
        TEstadoFormulario estado;
        int tecla;
        A acao;
        bool exigeBotao;
    };
    const auto nav = TEstadoFormulario::efNavegacao;
    const auto ins = TEstadoFormulario::efInclusao;
    const auto edi = TEstadoFormulario::efEdicao;
    // The same key can act differently by state. F4 is Imprimir in navigation but Cancelar in
    // inclusion, F5 does nothing in navigation but is Salvar while editing, and F2 and Delete do
    // nothing during edition.
    const Caso casos[] = {
        {nav, Qt::Key_Escape, A::acSair, false},    {nav, Qt::Key_F2, A::acNovo, true},
        {nav, Qt::Key_F3, A::acEditar, true},       {nav, Qt::Key_Delete, A::acExcluir, true},
        {nav, Qt::Key_F4, A::acImprimir, true},     {nav, Qt::Key_F6, A::acLocalizar, false},
        {nav, Qt::Key_F7, A::acHistorico, true},    {nav, Qt::Key_F5, A::acNenhuma, true},
        {ins, Qt::Key_Escape, A::acCancelar, false}, {ins, Qt::Key_F4, A::acCancelar, true},
        {ins, Qt::Key_F5, A::acSalvar, true},       {edi, Qt::Key_F5, A::acSalvar, true},
        {edi, Qt::Key_F2, A::acNenhuma, true},      {edi, Qt::Key_Delete, A::acNenhuma, true},
    };
    for (const Caso& c : casos) {
        const TTeclaCadastro t = TfrmBaseCadastroLogica::AcaoDaTecla(c.estado, c.tecla);
        EXPECT_EQ(t.Acao, c.acao) << static_cast<int>(c.estado) << " " << c.tecla;
        // ExigeBotaoHabilitado is checked only for keys with an action. Escape and F6 act whatever
        // the buttons show.
        if (c.acao != A::acNenhuma) {
            EXPECT_EQ(t.ExigeBotaoHabilitado, c.exigeBotao) << c.tecla;
        }
    }
}

} // namespace

/*
 * Runs the register rules without a screen: each operation checks the user's right through
 * ICadastroJanela, works on the single EditBuffer that holds both the search result and the record
 * being edited, and moves the state between navigation, inclusion and edition, with every change
 * of state redrawn by the window. FormCreate must run first: it reads the register's settings from
 * ConfigurarCamposTabela and keeps the search SQL as FSqlBase, which every later search is rebuilt
 * from. DefinirPesquisa stores the text and tab, and Localizar turns them into SQL and parameters.
 * Most failures go through Falha, which logs under a code and shows the message with a prefix; the
 * key and button tables depend only on the state and the rights.
 */
#include "catalogue/cadastro/TfrmBaseCadastroLogica.h"

#include <Qt>

#include "catalogue/cadastro/TTamanhoCampos.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/DbError.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"

namespace {

const QString kErro = QStringLiteral("ERRO");
const QString kAviso = QStringLiteral("AVISO");
const QString kSucesso = QStringLiteral("SUCESSO");
const QString kCrLf = QStringLiteral("\r\n");
// Each search replaces this placeholder, case-sensitively, in a copy of FSqlBase, so FSqlBase
// keeps it for the next search.
const QString kMarcador = QStringLiteral("/*where*/");
const QString kProcurarDocumento = QStringLiteral("PROCURAR_DOCUMENTO");
// What a document is written with besides its digits: CPF and CNPJ dots, slash and dash, a CEP's
// dash, a phone's brackets and blanks.
const QString kPontuacaoDocumento = QStringLiteral(".,/-() ");

// Every character up to code 32 (blanks and control characters) goes at both ends.
QString Aparar(const QString& ATexto)
{
    // Example: "  ARROZ\t" gives "ARROZ"; a text of blanks only gives an empty string, because
    // inicio reaches fim in the first loop.
    qsizetype inicio = 0;
    qsizetype fim = ATexto.size();
    while (inicio < fim && ATexto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && ATexto.at(fim - 1).unicode() <= 32)
        --fim;
    return ATexto.mid(inicio, fim - inicio);
}

// Upper case of the ASCII letters only, as the classification compares.
QString MaiusculasAscii(QString ATexto)
{
    // Only a to z shift by 32, so accented letters stay as typed; the marks compared against must
    // therefore be plain ASCII.
    for (QChar& c : ATexto)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return ATexto;
}

} // namespace

// The default write: post raises on failure, so reaching the return means the row was written. An
// override returns false to leave the record in edit.
bool ICadastroJanela::Gravar(EditBuffer& ARegistro)
{
    ARegistro.post();
    return true;
}

// The default delete, on the same terms: remove raises on failure, so true means the row went.
bool ICadastroJanela::Excluir(EditBuffer& ARegistro)
{
    ARegistro.remove();
    return true;
}

// Only stores the references and builds the buffer on the same connection; the window is first
// called from FormCreate.
TfrmBaseCadastroLogica::TfrmBaseCadastroLogica(Connection& AConexao, ICadastroJanela& AJanela)
    : FJanela(AJanela), FConexao(AConexao), FQryCadastro(AConexao)
{
}

QStringList TfrmBaseCadastroLogica::UsosDoRegistro(Connection& AConexao, const QString& ATabela, int AChave)
{
    // The database keeps the list of the columns that name each register's records, and its
    // delete guards ask this same procedure.
    Query q(AConexao, QStringLiteral("SELECT DISTINCT DESCRICAO FROM USOS_DO_REGISTRO(:TABELA, :CHAVE)"));
    // The key is bound as text. DISTINCT lists a description once, however many rows use the
    // record.
    q.param(QStringLiteral("TABELA")).setString(ATabela);
    q.param(QStringLiteral("CHAVE")).setString(QString::number(AChave));
    QStringList usos;
    for (q.open(); !q.eof(); q.next())
        usos.append(q.field(0).asString());
    return usos;
}

bool TfrmBaseCadastroLogica::RecusarSeEmUso(int AChave, const QString& ADescricao)
{
    // Example: usos {"Vendas", "Compras"} shows "...Ele está em uso em: Vendas, Compras." and
    // returns true. A database failure here raises to ExecutarExcluir's outer catch.
    const QStringList usos = UsosDoRegistro(FConexao, FTabelaPrincipal, AChave);
    if (usos.isEmpty())
        return false;
    Mensagem(kAviso, Format(u"Este registro não pode ser excluído!%s%s%s%sEle está em uso em: %s.%s%sDesative-o em vez "
                            u"de excluí-lo.",
                            {kCrLf, kCrLf, ADescricao, kCrLf, kCrLf, usos.join(QStringLiteral(", ")), kCrLf, kCrLf}));
    FJanela.RegistrarErro(QStringLiteral("ERRO_FK_EXCLUSAO"),
                          Format(u"Registro em uso: %s - %s", {ADescricao, usos.join(QStringLiteral(", "))}));
    return true;
}

void TfrmBaseCadastroLogica::FormCreate()
{
    try {
        // Runs before anything reads the settings; an empty table name throws before setTable, so
        // no search runs and DefinirEstado is skipped, and Falha reports it.
        FJanela.ConfigurarCamposTabela();
        if (FTabelaPrincipal.isEmpty())
            throw InvalidOperationError(
                QStringLiteral("TabelaPrincipal não foi configurada! Implemente ConfigurarCamposTabela."));
        FQryCadastro.setTable(FTabelaPrincipal, FCampoCodigo);
        // Several terminals edit the same registers: a save never overwrites another's.
        FQryCadastro.setCheckStoredRow(true);
        // Taken after setTable, with the placeholder still in it; SqlDaPesquisa always starts from
        // this copy, so a status condition is never added twice.
        FSqlBase = FQryCadastro.sql();
        // The window opens on the tab "Ativos", which lists the register's active rows from the
        // start, as every tab lists its rows: an empty list there would read as a register
        // without active rows, while "Todos" listed them.
        if (!FQryCadastro.isOpen())
            Localizar();
        // Through AtualizarInterface, this shows the search page with the buttons for navigation.
        DefinirEstado(TEstadoFormulario::efNavegacao);
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_FORM_CREATE"), QStringLiteral("Erro ao inicializar formulário: "), e);
    }
}

bool TfrmBaseCadastroLogica::FormShow()
{
    // The outer catch still returns true, so only a missing view right closes the window.
    try {
        if (!PodeVisualizar()) {
            Mensagem(kErro, QStringLiteral("Você não tem permissão para acessar este cadastro."));
            return false;
        }
        if (!FPermissaoCarregada) {
            try {
                FJanela.ConfigurarBotoes();
            } catch (const std::exception& e) {
                FJanela.RegistrarErro(QStringLiteral("ERRO_CONFIGURAR_BOTOES"), TClassificacaoErro::Mensagem(e));
            }
            // Set even when ConfigurarBotoes failed: a failed configuration is logged once and not
            // retried on the next show.
            FPermissaoCarregada = true;
        }
        FJanela.FocarPesquisa();
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_FORM_SHOW"), QStringLiteral("Erro ao exibir formulário: "), e);
    }
    return true;
}

void TfrmBaseCadastroLogica::DefinirPesquisa(const QString& ATexto, int AAbaStatus)
{
    // Only stores the values; nothing is searched until Localizar.
    FTextoPesquisa = ATexto;
    FAbaStatus = AAbaStatus;
}

QString TfrmBaseCadastroLogica::SqlDaPesquisa() const
{
    QString condicao;
    if (FAbaStatus == 0)
        condicao = Format(u" AND %s='SIM' ", {FCampoStatus});
    else if (FAbaStatus == 1)
        condicao = Format(u" AND %s='NAO' ", {FCampoStatus});
    // A copy, because replace changes the string in place and this method is const.
    QString sql = FSqlBase;
    return sql.replace(kMarcador, condicao, Qt::CaseSensitive);
}

QString TfrmBaseCadastroLogica::ValorProcurar() const
{
    // A name or description is looked for as typed, blanks and all: "ARROZ TIPO" finds
    // "ARROZ TIPO 1".
    const QString texto = Aparar(FTextoPesquisa);
    // An empty or all-blank text gives "%", which matches every row of the tab; "ARROZ" gives
    // "%ARROZ%".
    if (texto.isEmpty())
        return QStringLiteral("%");
    return QLatin1Char('%') + texto + QLatin1Char('%');
}

std::optional<QString> TfrmBaseCadastroLogica::ValorProcurarDocumento() const
{
    const QString texto = Aparar(FTextoPesquisa);
    if (texto.isEmpty())
        return QStringLiteral("%");
    QString limpo;
    // Example: " 123.456-7 " is trimmed, then stripped to "1234567" and returned as "%1234567%"; "
    // .-/ " strips to nothing and gives nullopt.
    for (const QChar c : texto)
        if (!kPontuacaoDocumento.contains(c))
            limpo += c;
    // Only punctuation typed: no document matches it.
    if (limpo.isEmpty())
        return std::nullopt;
    return QLatin1Char('%') + limpo + QLatin1Char('%');
}

QString TfrmBaseCadastroLogica::DocumentoSemPontuacao(const QString& AColuna)
{
    // COALESCE turns a NULL column into '' so the comparison still runs; then one REPLACE is
    // wrapped around it for each of the seven punctuation characters, '.' innermost. The column
    // name goes into the SQL as given.
    QString expressao = QStringLiteral("COALESCE(%1, '')").arg(AColuna);
    for (const QChar c : kPontuacaoDocumento)
        expressao = QStringLiteral("REPLACE(%1, '%2', '')").arg(expressao, QString(c));
    return expressao;
}

void TfrmBaseCadastroLogica::Localizar()
{
    try {
        const QString sql = SqlDaPesquisa();
        // The SQL is replaced only when the tab changed it; a new search text alone keeps the
        // statement and rebinds the parameters.
        if (FQryCadastro.sql() != sql)
            FQryCadastro.setSql(sql);
        // Each parameter is bound only when the register's SQL has it, so a register without
        // document columns needs no :PROCURAR_DOCUMENTO.
        if (FQryCadastro.hasParam(QStringLiteral("PROCURAR")))
            FQryCadastro.param(QStringLiteral("PROCURAR")).setString(ValorProcurar());
        if (FQryCadastro.hasParam(kProcurarDocumento)) {
            const std::optional<QString> documento = ValorProcurarDocumento();
            if (documento)
                FQryCadastro.param(kProcurarDocumento).setString(*documento);
            else
                FQryCadastro.param(kProcurarDocumento).setNull();
        }
        FQryCadastro.open();
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_LOCALIZA"), QStringLiteral("Erro ao pesquisar: "), e);
    }
}

void TfrmBaseCadastroLogica::ExecutarNovo()
{
    if (!PodeIncluir()) {
        Mensagem(kErro, QStringLiteral("Você não tem permissão para incluir registros."));
        return;
    }
    try {
        // The buffer is opened first when closed, so the insert starts on the register's query.
        if (!FQryCadastro.isOpen())
            FQryCadastro.open();
        // A new record has no key until it is saved; ExecutarSalvar reads the key back after the
        // write.
        FCodigoAtual = 0;
        FQryCadastro.insert();
        IniciarEdicao(TEstadoFormulario::efInclusao);
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_EXECUTAR_NOVO"), QStringLiteral("Erro ao iniciar novo registro: "), e);
    }
}

void TfrmBaseCadastroLogica::ExecutarEditar()
{
    if (!PodeAlterar()) {
        Mensagem(kErro, QStringLiteral("Você não tem permissão para alterar registros."));
        return;
    }
    try {
        if (!FQryCadastro.isOpen() || FQryCadastro.isEmpty()) {
            Mensagem(kAviso, QStringLiteral("Nenhum registro selecionado para edição."));
            return;
        }
        // The key is read before edit so the UPDATE audit of the save names this record.
        FCodigoAtual = FQryCadastro.field(FCampoCodigo).asInteger();
        FQryCadastro.edit();
        IniciarEdicao(TEstadoFormulario::efEdicao);
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_EXECUTAR_EDITAR"), QStringLiteral("Erro ao editar registro: "), e);
    }
}

void TfrmBaseCadastroLogica::IniciarEdicao(TEstadoFormulario AEstado)
{
    // The state comes first, because AtualizarInterface shows the edit page; focusing before that
    // would aim at editors on a hidden page, and the hook runs last on the shown page.
    DefinirEstado(AEstado);
    FJanela.FocarEdicao();
    FJanela.DepoisDeIniciarEdicao();
}

void TfrmBaseCadastroLogica::ExecutarSalvar()
{
    // Nothing in insert or edit: the window goes back to navigation and only warns.
    if (!FQryCadastro.isEditing()) {
        VoltarNavegacao();
        Mensagem(kAviso, QStringLiteral("Nenhuma alteração para salvar"));
        return;
    }
    // The right the save needs, as it stands now: one taken away while the record was edited
    // keeps the edit page and writes nothing.
    if (FQryCadastro.state() == EditBuffer::State::Insert ? !PodeIncluir() : !PodeAlterar()) {
        // A user deleted, made inactive or blocked meanwhile has been told so and logged out by
        // the check of the right: one message is enough.
        if (SessaoUsuario && !SessaoUsuario->EstaLogado())
            return;
        Mensagem(kErro, FQryCadastro.state() == EditBuffer::State::Insert
                            ? QStringLiteral("Você não tem permissão para incluir registros.")
                            : QStringLiteral("Você não tem permissão para alterar registros."));
        return;
    }
    try {
        if (!FJanela.ValidarCampos())
            return;
        // Taken before the write, because after the post the buffer browses and its state no
        // longer tells an insert from an update.
        const bool inserindo = FQryCadastro.state() == EditBuffer::State::Insert;
        FJanela.AntesDeSalvar();
        // A text longer than its column is told by its field, in the register's words.
        if (const QString excesso = TTamanhoCampos::Excesso(FQryCadastro); !excesso.isEmpty()) {
            Mensagem(kAviso, excesso);
            return;
        }
        // A false return means the register refused and told why; the edit page stays and nothing
        // is logged.
        if (!FJanela.Gravar(FQryCadastro))
            return;
        if (inserindo) {
            // Read after the write, when the posted row holds its key, so the audit names the new
            // record.
            FCodigoAtual = FQryCadastro.field(FCampoCodigo).asInteger();
            FJanela.RegistrarOperacao(FTabelaPrincipal, QStringLiteral("INSERT"), FCodigoAtual, QString(),
                                      QStringLiteral("Novo registro"));
            Mensagem(kSucesso, QStringLiteral("Registro incluído com sucesso!"));
        } else {
            FJanela.RegistrarOperacao(FTabelaPrincipal, QStringLiteral("UPDATE"), FCodigoAtual, QString(),
                                      QStringLiteral("Registro alterado"));
            Mensagem(kSucesso, QStringLiteral("Registro alterado com sucesso!"));
        }
        FJanela.DepoisDeSalvar();
        // The search runs again under the current tab, so a record saved with status 'NAO' while
        // "Ativos" is shown drops out of the grid.
        Localizar();
        VoltarNavegacao();
    } catch (const RowChangedError& e) {
        // Another terminal saved this record since the edit started: its save stays, the row
        // shown is the stored one, and this edit is made again on it.
        FJanela.RegistrarErro(QStringLiteral("ERRO_EXECUTAR_SALVAR"), e.mensagem());
        Mensagem(kAviso, e.mensagem());
        // When the buffer went back to browsing after the conflict, the screen follows it to
        // navigation; otherwise the edit page stays for the edit to be made again.
        if (!FQryCadastro.isEditing())
            VoltarNavegacao();
    } catch (const std::exception& e) {
        // The edit page stays: before the post the input is kept for a correction; after it the
        // row is written and the buffer browses, so a second save finds nothing to save.
        Falha(QStringLiteral("ERRO_EXECUTAR_SALVAR"), QStringLiteral("Erro ao salvar registro: "), e);
    }
}

bool TfrmBaseCadastroLogica::ValidarCamposObrigatorios()
{
    const QStringList campos = FQryCadastro.fieldNames();
    // Fields are checked in buffer order and the loop stops at the first gap: with NOME and CIDADE
    // both required and empty and NOME first, only NOME's label is named.
    for (const QString& campo : campos) {
        if (FQryCadastro.isRequired(campo) && FQryCadastro.field(campo).isNull()) {
            Mensagem(kAviso, Format(u"O campo \"%s\" é obrigatório", {FQryCadastro.displayLabel(campo)}));
            return false;
        }
    }
    return true;
}

void TfrmBaseCadastroLogica::ExecutarCancelar()
{
    try {
        // Nothing being edited: the window returns to navigation without a question.
        if (!FQryCadastro.isEditing()) {
            VoltarNavegacao();
            return;
        }
        // Answering no changes nothing: the record and the edit page stay.
        if (TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente cancelar? As alterações serão perdidas."),
                                         QStringLiteral("Confirmar Cancelamento"))) {
            FQryCadastro.cancel();
            VoltarNavegacao();
        }
    } catch (const std::exception& e) {
        FJanela.RegistrarErro(QStringLiteral("ERRO_EXECUTAR_CANCELAR"), TClassificacaoErro::Mensagem(e));
        try {
            // Guarded separately because it calls back into the window, which has just failed
            // once.
            VoltarNavegacao();
        } catch (...) {
            // Nothing more to do than report it.
            FailureLog::reportCurrent(QStringLiteral("ExecutarCancelar - VoltarNavegacao"));
        }
    }
}

void TfrmBaseCadastroLogica::ExecutarExcluir()
{
    if (!PodeExcluir()) {
        Mensagem(kErro, QStringLiteral("Você não tem permissão para excluir registros."));
        return;
    }
    try {
        if (!FQryCadastro.isOpen() || FQryCadastro.isEmpty()) {
            Mensagem(kAviso, QStringLiteral("Nenhum registro selecionado para exclusão."));
            return;
        }
        const int chave = FQryCadastro.field(FCampoCodigo).asInteger();
        // With no description column, key 42 is described as "Código 42" in the question and the
        // logs.
        const QString descricao = FCampoDescricao.isEmpty() ? Format(u"Código %d", {chave})
                                                            : FQryCadastro.field(FCampoDescricao).asString();
        // A record some sale, title, movement or setting names stays: asked before the question,
        // and again by the database's guard when the row goes.
        if (RecusarSeEmUso(chave, descricao))
            return;
        if (!TSistemaMensagens::Confirmar(Format(u"Deseja realmente excluir o registro:%s%s?", {kCrLf, descricao}),
                                          QStringLiteral("Confirmar Exclusão")))
            return;
        // Read again once answered: a right taken away while the question was on the screen
        // deletes nothing.
        if (!PodeExcluir()) {
            Mensagem(kErro, QStringLiteral("Você não tem permissão para excluir registros."));
            return;
        }
        // Order: right, use check, question, right again, hook, then the write; the hook runs only
        // once the delete is certain to be attempted.
        FJanela.AntesDeExcluir();
        try {
            if (!FJanela.Excluir(FQryCadastro))
                return;
            FJanela.RegistrarOperacao(FTabelaPrincipal, QStringLiteral("DELETE"), chave, descricao, QString());
            FJanela.DepoisDeExcluir();
            Mensagem(kSucesso, QStringLiteral("Registro excluído com sucesso!"));
            Localizar();
        } catch (const std::exception& e) {
            const QString mensagem = TClassificacaoErro::Mensagem(e);
            // The database's own refusal is tested first, then the foreign-key texts; any other
            // failure is reported as a plain delete error.
            if (TClassificacaoErro::Classificar(e) == TFamiliaErro::feRecusaBanco) {
                // The database's guard refused (another terminal used the record since the
                // question, or a rule of the schema): its sentence says why.
                Mensagem(kAviso, Format(u"Este registro não pode ser excluído!%s%s%s%s%s%s",
                                        {kCrLf, kCrLf, descricao, kCrLf, kCrLf, mensagem}));
                FJanela.RegistrarErro(QStringLiteral("ERRO_FK_EXCLUSAO"),
                                      Format(u"%s - %s", {descricao, TClassificacaoErro::MensagemLog(e)}));
            } else if (EhErroChaveEstrangeira(e)) {
                // "ATENÇÃO" with its accents is not "ATENCAO": the refusal shows as information.
                Mensagem(QStringLiteral("ATENÇÃO"),
                         Format(u"Este registro não pode ser excluído!%s%s%s%sMotivo: Existem registros vinculados "
                                u"em outras tabelas que dependem deste registro.%s%sPara excluir, primeiro remova as "
                                u"dependências.",
                                {kCrLf, kCrLf, descricao, kCrLf, kCrLf, kCrLf}));
                FJanela.RegistrarErro(QStringLiteral("ERRO_FK_EXCLUSAO"),
                                      Format(u"FK Constraint: %s - %s", {descricao, mensagem}));
            } else {
                FJanela.RegistrarErro(QStringLiteral("ERRO_EXECUTAR_EXCLUIR"), mensagem);
                Mensagem(kErro, QStringLiteral("Erro ao excluir registro: ") + mensagem);
            }
            try {
                // After any failure the pending change is dropped and the rows are read again, so
                // the grid shows what the database still holds.
                FQryCadastro.cancel();
                FQryCadastro.refresh();
            } catch (const std::exception& r) {
                FJanela.RegistrarErro(QStringLiteral("ERRO_EXECUTAR_EXCLUIR"), TClassificacaoErro::Mensagem(r));
            }
        }
    } catch (const std::exception& e) {
        // Catches what the inner block does not, such as the usage query or the confirmation
        // failing.
        Falha(QStringLiteral("ERRO_GERAL_EXCLUIR"), QStringLiteral("Erro inesperado ao excluir registro: "), e);
    }
}

void TfrmBaseCadastroLogica::Imprimir()
{
    try {
        if (PodeImprimir())
            Mensagem(kAviso, QStringLiteral("Função de impressão não implementada."));
        else
            Mensagem(kErro, QStringLiteral("Você não tem permissão para imprimir."));
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_IMPRIMIR"), QStringLiteral("Erro ao imprimir: "), e);
    }
}

void TfrmBaseCadastroLogica::Historico()
{
    try {
        if (PodeVisualizar())
            Mensagem(kAviso, QStringLiteral("Função de histórico não implementada."));
        else
            Mensagem(kErro, QStringLiteral("Você não tem permissão para visualizar o histórico."));
    } catch (const std::exception& e) {
        Falha(QStringLiteral("ERRO_HISTORICO"), QStringLiteral("Erro ao acessar histórico: "), e);
    }
}

bool TfrmBaseCadastroLogica::EhErroChaveEstrangeira(const std::exception& AErro)
{
    // The message, then each code of a DbError after a blank, all in one text; upper-cased so
    // "foreign key" matches "FOREIGN KEY", and "DEPENDENC" matches both the English and the
    // Portuguese word.
    QString texto = TClassificacaoErro::Mensagem(AErro);
    if (const auto* banco = dynamic_cast<const DbError*>(&AErro))
        for (const std::intptr_t codigo : banco->codes())
            texto += QLatin1Char(' ') + QString::number(codigo);
    texto = MaiusculasAscii(texto);
    static const char16_t* const marcas[] = {u"FOREIGN KEY", u"CONSTRAINT", u"VIOLATION", u"REFERENCE",
                                             u"DEPENDENC",   u"INTEGRIDADE", u"335544466", u"335544838"};
    for (const char16_t* marca : marcas)
        if (texto.contains(QStringView(marca)))
            return true;
    return false;
}

TTeclaCadastro TfrmBaseCadastroLogica::AcaoDaTecla(TEstadoFormulario AEstado, int ATecla)
{
    using A = TAcaoCadastro;
    // In navigation, Esc and F6 run whatever the buttons show; the other keys need their button
    // enabled.
    if (AEstado == TEstadoFormulario::efNavegacao) {
        switch (ATecla) {
        case Qt::Key_Escape:
            return {A::acSair, false};
        case Qt::Key_F2:
            return {A::acNovo, true};
        case Qt::Key_F3:
            return {A::acEditar, true};
        case Qt::Key_Delete:
            return {A::acExcluir, true};
        case Qt::Key_F4:
            return {A::acImprimir, true};
        case Qt::Key_F6:
            return {A::acLocalizar, false};
        case Qt::Key_F7:
            return {A::acHistorico, true};
        default:
            return {};
        }
    }
    // In insert or edit, F4 cancels (in navigation it prints), and Esc cancels without needing the
    // button. Any other key gives acNenhuma.
    switch (ATecla) {
    case Qt::Key_Escape:
        return {A::acCancelar, false};
    case Qt::Key_F4:
        return {A::acCancelar, true};
    case Qt::Key_F5:
        return {A::acSalvar, true};
    default:
        return {};
    }
}

TBotoesCadastro TfrmBaseCadastroLogica::BotoesPermitidos() const
{
    TBotoesCadastro b;
    // Salvar, Cancelar and the search are always allowed; the other buttons follow the rights.
    b.Novo = PodeIncluir();
    b.Editar = PodeAlterar();
    b.Excluir = PodeExcluir();
    b.Imprimir = PodeImprimir();
    b.Historico = PodeVisualizar();
    b.Salvar = true;
    b.Cancelar = true;
    b.Pesquisa = true;
    return b;
}

TBotoesCadastro TfrmBaseCadastroLogica::BotoesHabilitados() const
{
    TBotoesCadastro b;
    if (FEstadoAtual == TEstadoFormulario::efNavegacao) {
        // Without a current row (an empty tab, say), edit and delete stay disabled even when the
        // user has the right.
        const bool atual = FQryCadastro.isOpen() && FQryCadastro.hasCurrent();
        b.Novo = PodeIncluir();
        b.Editar = PodeAlterar() && atual;
        b.Excluir = PodeExcluir() && atual;
        b.Imprimir = PodeImprimir();
        b.Historico = PodeVisualizar();
        b.Pesquisa = true;
    } else {
        // While editing, only save and cancel are enabled; every other member keeps its false
        // default.
        b.Salvar = true;
        b.Cancelar = true;
    }
    return b;
}

void TfrmBaseCadastroLogica::DefinirEstado(TEstadoFormulario AEstado)
{
    // Each change of state redraws through the window, so the page and buttons never lag the
    // state.
    FEstadoAtual = AEstado;
    FJanela.AtualizarInterface();
}

void TfrmBaseCadastroLogica::VoltarNavegacao()
{
    DefinirEstado(TEstadoFormulario::efNavegacao);
    // Besides the state, the focus returns to the search box.
    FJanela.FocarPesquisa();
}

bool TfrmBaseCadastroLogica::PodeVisualizar() const
{
    // Each right is asked of the window at call time and never cached, so one taken away counts at
    // the next check, as ExecutarSalvar and ExecutarExcluir rely on.
    return FJanela.Permite(QStringLiteral("VISUALIZAR"));
}

bool TfrmBaseCadastroLogica::PodeIncluir() const
{
    return FJanela.Permite(QStringLiteral("INCLUIR"));
}

bool TfrmBaseCadastroLogica::PodeAlterar() const
{
    return FJanela.Permite(QStringLiteral("ALTERAR"));
}

bool TfrmBaseCadastroLogica::PodeExcluir() const
{
    return FJanela.Permite(QStringLiteral("EXCLUIR"));
}

bool TfrmBaseCadastroLogica::PodeImprimir() const
{
    return FJanela.Permite(QStringLiteral("IMPRIMIR"));
}

void TfrmBaseCadastroLogica::Mensagem(const QString& ATipo, const QString& ATexto) const
{
    // The window takes the text first and the kind second, the reverse of this method.
    FJanela.ExibirMensagem(ATexto, ATipo);
}

void TfrmBaseCadastroLogica::Falha(const QString& ACodigo, const QString& APrefixo, const std::exception& AErro)
{
    // The log gets the bare message; the user sees it after the prefix, as in "Erro ao pesquisar:
    // " followed by the message.
    const QString mensagem = TClassificacaoErro::Mensagem(AErro);
    FJanela.RegistrarErro(ACodigo, mensagem);
    Mensagem(kErro, APrefixo + mensagem);
}

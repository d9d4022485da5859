#pragma once

// The rules of every register window (customers, products, groups, suppliers, price tables,
// users, the finance registers), without a screen: the three states, the live search with its
// status tabs, the five operations new, edit, delete, save and cancel under the user's rights,
// their confirmations, messages, audit and error codes, the recognition of a delete refused by
// rows that depend on the record, and which key does what in which state.
//
// The rules keep the register's record in an EditBuffer (`QryCadastro`) and reach the window
// that holds them through ICadastroJanela: its rights, its messages and logs, the register's
// hooks and the few screen steps (pages and buttons, focus). Every operation catches its own
// failures, logs them under the Part's code and tells the user; nothing propagates.

#include <cstdint>
#include <exception>
#include <optional>

#include <QString>
#include <QStringList>

#include "platform/db/EditBuffer.h"

class Connection;

// The window's state; the page shown follows it (search page in navigation, edit page otherwise).
enum class TEstadoFormulario : std::uint8_t { efNavegacao = 0, efInclusao = 1, efEdicao = 2 };

// What the register rules ask of the window that holds them. TfrmBaseCadastro implements it;
// the hooks are the register's own virtual operations there.
class ICadastroJanela
{
public:
    virtual ~ICadastroJanela() = default;

    // The rights test of the window (TfrmUniversal::TemPermissao): "VISUALIZAR", "INCLUIR",
    // "ALTERAR", "EXCLUIR", "IMPRIMIR".
    [[nodiscard]] virtual bool Permite(const QString& ATipoPermissao) const = 0;
    // A message by its kind word: "ERRO", "AVISO", "SUCESSO", "ATENCAO", anything else information.
    virtual void ExibirMensagem(const QString& AMensagem, const QString& ATipo) const = 0;
    // Never raise.
    virtual void RegistrarOperacao(const QString& ATabela, const QString& AOperacao, int ARegistroID,
                                   const QString& AValoresAntigos, const QString& AValoresNovos) = 0;
    virtual void RegistrarErro(const QString& ACodigo, const QString& AMensagem) = 0;

    // The register's hooks.
    virtual void ConfigurarCamposTabela() = 0;
    [[nodiscard]] virtual bool ValidarCampos() = 0;
    virtual void AntesDeSalvar() = 0;
    virtual void DepoisDeSalvar() = 0;
    virtual void AntesDeExcluir() = 0;
    virtual void DepoisDeExcluir() = 0;
    // The write itself, after the checks: posts the record (deletes it). A register that must
    // check and write under one lock does both here; False when it refused (and told why), the
    // record then stays as it is.
    [[nodiscard]] virtual bool Gravar(EditBuffer& ARegistro);
    [[nodiscard]] virtual bool Excluir(EditBuffer& ARegistro);
    // After ExecutarNovo or ExecutarEditar has started a record (ours: the register's new and
    // edit steps, which then run on every path).
    virtual void DepoisDeIniciarEdicao() = 0;

    // The screen: buttons from the rights (enabled and visible), pages and buttons for the
    // state, the focus on the edit page or on the search box.
    virtual void ConfigurarBotoes() = 0;
    virtual void AtualizarInterface() = 0;
    virtual void FocarEdicao() = 0;
    virtual void FocarPesquisa() = 0;
};

// Which buttons are enabled (AtualizarInterface) or allowed (ConfigurarBotoes).
struct TBotoesCadastro
{
    bool Novo = false;
    bool Editar = false;
    bool Excluir = false;
    bool Imprimir = false;
    bool Historico = false;
    bool Salvar = false;
    bool Cancelar = false;
    // The search box, the grid and the status tabs.
    bool Pesquisa = false;
};

// What a key does in a state.
enum class TAcaoCadastro { acNenhuma, acSair, acNovo, acEditar, acExcluir, acImprimir, acLocalizar, acHistorico, acSalvar, acCancelar };

struct TTeclaCadastro
{
    TAcaoCadastro Acao = TAcaoCadastro::acNenhuma;
    // The action runs only while its button is enabled (Esc always runs).
    bool ExigeBotaoHabilitado = true;
};

class TfrmBaseCadastroLogica
{
public:
    TfrmBaseCadastroLogica(Connection& AConexao, ICadastroJanela& AJanela);
    TfrmBaseCadastroLogica(const TfrmBaseCadastroLogica&) = delete;
    TfrmBaseCadastroLogica& operator=(const TfrmBaseCadastroLogica&) = delete;

    // The register's settings, written by ConfigurarCamposTabela: the table ('CAD_CLIENTES'),
    // its integer key column ('CODIGO'), the column that names a record ('NOME'; may be empty)
    // and the 'SIM'/'NAO' status column of the tabs ('ATIVO').
    QString FTabelaPrincipal;
    QString FCampoCodigo;
    QString FCampoDescricao;
    QString FCampoStatus;

    // The register's record: its search SQL (with :PROCURAR and the "/*where*/" placeholder),
    // its session parameters (setBeforeOpen) and new-record defaults (setNewRecord).
    [[nodiscard]] EditBuffer& QryCadastro() { return FQryCadastro; }

    // Creation steps after the window's own: ConfigurarCamposTabela, the table check, FSqlBase,
    // the first search (the tab "Ativos" with no text: the active rows), navigation. A failure is
    // logged ("ERRO_FORM_CREATE", or the search's "ERRO_LOCALIZA") and shown; the window still
    // opens.
    void FormCreate();
    // False when the user may not view the register (the message is shown; the window closes).
    // The first time, the buttons are configured from the rights.
    [[nodiscard]] bool FormShow();

    // The search with the text and status tab last given (DefinirPesquisa).
    void Localizar();
    // The search box's text and the status tab (0 "Ativos", 1 "Inativos", 2 "Todos").
    void DefinirPesquisa(const QString& ATexto, int AAbaStatus);
    [[nodiscard]] const QString& TextoPesquisa() const { return FTextoPesquisa; }
    [[nodiscard]] int AbaStatus() const { return FAbaStatus; }
    // The SQL and PROCURAR value a search runs with: the trimmed text between "%", blanks and
    // punctuation kept, for names and descriptions.
    [[nodiscard]] QString SqlDaPesquisa() const;
    [[nodiscard]] QString ValorProcurar() const;
    // PROCURAR_DOCUMENTO, for the columns that hold documents (CPF, CNPJ, CEP, phone, codes
    // written with dots): the text without ".", ",", "/", "-", "(", ")" and blanks between "%";
    // nothing (bound NULL, which matches no row) when the text is only such characters.
    [[nodiscard]] std::optional<QString> ValorProcurarDocumento() const;
    // The SQL expression of a document column without that punctuation, to compare with
    // :PROCURAR_DOCUMENTO ("REPLACE(...(COALESCE(CPF_CNPJ, ''), '.', '')...)").
    [[nodiscard]] static QString DocumentoSemPontuacao(const QString& AColuna);

    void ExecutarNovo();
    void ExecutarEditar();
    void ExecutarExcluir();
    void ExecutarSalvar();
    void ExecutarCancelar();
    // The base's print and history steps (messages only).
    void Imprimir();
    void Historico();

    // The base's validation: the first required field (in field order) without a value is named
    // in a warning with its display label.
    [[nodiscard]] bool ValidarCamposObrigatorios();
    // A failed delete refused by a foreign key: Firebird's message followed by its error codes
    // (for a DbError), upper-cased, holds one of the Part's eight texts.
    [[nodiscard]] static bool EhErroChaveEstrangeira(const std::exception& AErro);
    // What names the record AChave of register ATabela (a sale, a title, a movement, a setting),
    // in the user's words; empty for a record nothing uses. Raises DbError.
    [[nodiscard]] static QStringList UsosDoRegistro(Connection& AConexao, const QString& ATabela, int AChave);
    // The key map of the window.
    [[nodiscard]] static TTeclaCadastro AcaoDaTecla(TEstadoFormulario AEstado, int ATecla);

    [[nodiscard]] TBotoesCadastro BotoesPermitidos() const;
    [[nodiscard]] TBotoesCadastro BotoesHabilitados() const;

    [[nodiscard]] TEstadoFormulario EstadoAtual() const { return FEstadoAtual; }
    [[nodiscard]] int CodigoAtual() const { return FCodigoAtual; }
    [[nodiscard]] const QString& SqlBase() const { return FSqlBase; }
    [[nodiscard]] bool PermissaoCarregada() const { return FPermissaoCarregada; }
    [[nodiscard]] bool DatasetAtivo() const { return FQryCadastro.isOpen(); }
    void DefinirEstado(TEstadoFormulario AEstado);
    void VoltarNavegacao();

    [[nodiscard]] bool PodeVisualizar() const;
    [[nodiscard]] bool PodeIncluir() const;
    [[nodiscard]] bool PodeAlterar() const;
    [[nodiscard]] bool PodeExcluir() const;
    [[nodiscard]] bool PodeImprimir() const;

private:
    void Mensagem(const QString& ATipo, const QString& ATexto) const;
    void Falha(const QString& ACodigo, const QString& APrefixo, const std::exception& AErro);
    void IniciarEdicao(TEstadoFormulario AEstado);
    // Tells the user what uses the record and True when something does.
    [[nodiscard]] bool RecusarSeEmUso(int AChave, const QString& ADescricao);

    ICadastroJanela& FJanela;
    Connection& FConexao;
    EditBuffer FQryCadastro;
    TEstadoFormulario FEstadoAtual = TEstadoFormulario::efNavegacao;
    int FCodigoAtual = 0;
    bool FPermissaoCarregada = false;
    QString FSqlBase;
    QString FTextoPesquisa;
    int FAbaStatus = 0;
};

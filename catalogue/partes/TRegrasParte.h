#pragma once

// What every register of a party (the company, customers, suppliers, carriers, collaborators)
// checks and fills, so that no window repeats it: the CPF or CNPJ (punctuation ".", "/", "-"
// ignored, written back formatted), the same document on another row of the register's own
// table (digits compared on both sides), the state registration against a state, the postal
// code's format, and the fills from the city code, the postal-code look-up and the
// company-registry look-up. Each window keeps its own wording of the messages it shows; the
// rules take the texts that differ.

#include <optional>

#include <QString>

class Connection;
class EditBuffer;
class QWidget;
class TEditCodigoPesquisa;
struct TCEPDados;
struct TCNPJDados;

enum class TTipoDocumento { CPF, CNPJ };

// The columns that differ between the party tables (the company calls them CNPJ, RAZAO_SOCIAL
// and TELEFONE).
struct TColunasParte
{
    QString Documento = QStringLiteral("CPF_CNPJ");
    QString Nome = QStringLiteral("NOME");
    QString Fone = QStringLiteral("FONE");
};

// Another row holding the same document.
struct TParteDuplicada
{
    int Codigo = 0;
    QString Nome;
};

// How a window shows the look-ups' outcomes that the registers word or show differently.
struct TAvisosConsulta
{
    // The postal-code look-up's unknown city: information (customers, suppliers) or warning.
    bool CidadeCEPComoAviso = false;
    // A failed look-up: the standard warning box titled "Atenção" (company) or the warning dialog.
    bool FalhaEmCaixaAtencao = false;
};

class TRegrasParte
{
public:
    // "CPF" or "CNPJ".
    [[nodiscard]] static QString Rotulo(TTipoDocumento ATipo);
    // The text without ".", "/" and "-".
    [[nodiscard]] static QString SemPontuacao(const QString& ADocumento);
    // Valid as the type's document once ".", "/" and "-" are taken out (any other character
    // makes it invalid).
    [[nodiscard]] static bool DocumentoValido(const QString& ADocumento, TTipoDocumento ATipo);
    // 000.000.000-00 from eleven digits, 00.000.000/0000-00 from fourteen (punctuation ignored);
    // any other text unchanged.
    [[nodiscard]] static QString FormatarDocumento(const QString& ADocumento, TTipoDocumento ATipo);

    // The party tables whose documents are compared: CAD_CLIENTES, CAD_FORNECEDOR,
    // CAD_TRANSPORTADORA, CAD_COLABORADOR.
    [[nodiscard]] static bool TabelaDePartes(const QString& ATabela);
    // The first row (lowest CODIGO) of the table, other than ACodigoAtual, whose CPF_CNPJ has
    // the same characters as the document once ".", "/" and "-" are taken out of both. None for
    // an empty document. Raises std::invalid_argument for a table outside the list, DbError.
    [[nodiscard]] static std::optional<TParteDuplicada> BuscarDuplicado(Connection& AConexao, const QString& ATabela,
                                                                      const QString& ADocumento, int ACodigoAtual);
    // The record's CPF_CNPJ against the other rows of ATabela: none gives true; a duplicate shows
    // TextoDuplicado titled ATitulo, clears the document, gives the focus to AEdit; a failed
    // look-up shows "Erro ao verificar " label ": " its text. False for both.
    static bool RecusarDuplicado(Connection& AConexao, EditBuffer& ABuffer, const QString& ATabela, TTipoDocumento ATipo,
                                 const QString& ATitulo, QWidget* AEdit);
    // label + " informado já está cadastrado." CR CR "Código: " code CR "Nome: " name.
    [[nodiscard]] static QString TextoDuplicado(const QString& ARotulo, const TParteDuplicada& ADuplicada);

    // Empty is valid; otherwise EhIEValida for the state ("ISENTO" accepted).
    [[nodiscard]] static bool InscricaoValida(const QString& AInscricao, const QString& AUF);
    // The registration as the NF-e takes it: its letters and digits, upper case ("ISENTO" kept).
    [[nodiscard]] static QString InscricaoSemPontuacao(const QString& AInscricao);

    // Why an e-mail address cannot be kept: a control character (CR, LF...) would reach the mail
    // protocol's lines. Empty when it may (blank included).
    [[nodiscard]] static QString RecusaEmail(const QString& AEmail);
    // The record's e-mail column before a save: a refused address shows its reason titled
    // ATitulo, gives the focus to AEdit and returns false.
    static bool VerificarEmail(const EditBuffer& ABuffer, const QString& AColuna, const QString& ATitulo, QWidget* AEdit);

    // 00000-000 from eight digits; any other text unchanged.
    [[nodiscard]] static QString FormatarCEP(const QString& ACEP);

    // The record's registration column against its END_UF, while editing: empty passes; invalid
    // shows AMensagem as an error, gives the focus to AEdit and returns false; a valid one is
    // written back as InscricaoSemPontuacao.
    static bool VerificarInscricao(EditBuffer& ABuffer, const QString& AColuna, const QString& AMensagem, QWidget* AEdit);
    // END_CEP written back formatted while editing (leaving the postal-code edit).
    static void FormatarCEPDoRegistro(EditBuffer& ABuffer);

    // A city code edit: looks the code up in VIEW_MUNICIPIO_ESTADO by CODIGO_MUNICIPIO, shows
    // NOME_MUNICIPIO, searches by code (equal), name and UF (begin with).
    static void ConfigurarCidade(TEditCodigoPesquisa& AEdit);
    // After the city code edit's look-up, while editing with a code typed: END_IDUF, END_UF,
    // END_CIDADE from the row found, or END_IDUF and END_UF cleared when its name box shows "***".
    static void PreencherMunicipio(EditBuffer& ABuffer, const TEditCodigoPesquisa& AEdit);
    // The same fill for a city id a look-up set: END_IDUF, END_UF, END_CIDADE of the city in
    // VIEW_MUNICIPIO_ESTADO; nothing when the code is not there. Raises DbError.
    static void PreencherMunicipioPorCodigo(Connection& AConexao, EditBuffer& ABuffer, int ACodigo);

    // The postal-code look-up of END_CEP (while editing, END_CEP not empty): hourglass cursor,
    // TCEPService::BuscarCEP, the address fields and, when the city is known, END_IDCIDADE and
    // the city's state; "Cidade não encontrada no cadastro: " city "/" UF otherwise; the
    // service's text on failure. True when an address was filled.
    static bool ConsultarCEP(Connection& AConexao, EditBuffer& ABuffer, const TAvisosConsulta& AAvisos);
    // The company-registry look-up of the document (while editing): "Informe o CNPJ para
    // consultar." / "CNPJ inválido!" (focus to AEdit), else hourglass cursor and ABotao disabled
    // (both restored on every path), TCNPJService::ConsultarCNPJ, the fields, the city's state,
    // "Cidade não encontrada: " city "/" UF, "CNPJ consultado com sucesso!". True when filled.
    static bool ConsultarCNPJ(Connection& AConexao, EditBuffer& ABuffer, const QString& ADocumento,
                              const TColunasParte& AColunas, const TAvisosConsulta& AAvisos, QWidget* AEdit,
                              QWidget* ABotao);

    // The fills alone (no service call, no message but the unknown city's).
    static void PreencherCEP(Connection& AConexao, EditBuffer& ABuffer, const TCEPDados& ADados,
                             const TAvisosConsulta& AAvisos);
    // A reply holding a control character in any text (its e-mail above all) is refused whole:
    // its message, nothing written, False.
    static bool PreencherCNPJ(Connection& AConexao, EditBuffer& ABuffer, const TCNPJDados& ADados,
                              const TColunasParte& AColunas);

private:
    static void MostrarFalha(const QString& AMensagem, const TAvisosConsulta& AAvisos);
};

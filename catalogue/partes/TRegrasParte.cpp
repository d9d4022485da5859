/*
 * Holds the rules shared by the people registers: cleaning, formatting and validating CPF and
 * CNPJ, the duplicate search over the four party tables, the state-registration and e-mail checks,
 * postal-code formatting, the city look-up setup, and the fills from the postal-code and
 * company-registry services. The functions work on an EditBuffer the window passes in and write
 * columns by name; several return early when that buffer is not editing. The user-facing functions
 * show their own messages through TSistemaMensagens, return false on a refusal and focus the given
 * edit when there is one. The CNPJ look-up also disables its button until it returns.
 */
#include "catalogue/partes/TRegrasParte.h"

#include <stdexcept>

#include <QApplication>
#include <QWidget>

#include "catalogue/consultas/TCEPService.h"
#include "catalogue/consultas/TCNPJService.h"
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TSistemaMensagens.h"
#include "nfe/model/util/ValidadorDocumentos.h"
#include "nfe/model/util/ValidadorIE.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/net/MailMessage.h"
#include "platform/ui/WaitCursor.h"

namespace {

// A button disabled for the length of a look-up, enabled again however it ends.
class TBotaoOcupado
{
public:
    // A null button is ignored, both here and in the destructor.
    explicit TBotaoOcupado(QWidget* ABotao) : FBotao(ABotao)
    {
        if (FBotao)
            FBotao->setEnabled(false);
    }
    // Runs on every way out of the enclosing scope, a thrown exception included, so the button
    // never stays disabled after a look-up.
    ~TBotaoOcupado()
    {
        if (FBotao)
            FBotao->setEnabled(true);
    }
    // Copying is deleted, so exactly one guard enables the button.
    TBotaoOcupado(const TBotaoOcupado&) = delete;
    TBotaoOcupado& operator=(const TBotaoOcupado&) = delete;

private:
    QWidget* FBotao;
};

// Only ASCII '0' to '9' count, and an empty text gives false, so a blank document is neither valid
// nor formatted.
bool SoDigitos(const QString& ATexto)
{
    for (const QChar c : ATexto)
        if (c < u'0' || c > u'9')
            return false;
    return !ATexto.isEmpty();
}

// The text, or NULL when it is empty.
QVariant TextoOuNulo(const QString& ATexto)
{
    return ATexto.isEmpty() ? QVariant() : QVariant(ATexto);
}

// The SQL expression of a document column without ".", "/" and "-".
const char* const kColunaSemPontuacao = "REPLACE(REPLACE(REPLACE(CPF_CNPJ, '.', ''), '/', ''), '-', '')";

} // namespace

// Any value other than CPF gives "CNPJ".
QString TRegrasParte::Rotulo(TTipoDocumento ATipo)
{
    return ATipo == TTipoDocumento::CPF ? QStringLiteral("CPF") : QStringLiteral("CNPJ");
}

// Removes only '.', '/' and '-'; spaces and other separators stay and later fail SoDigitos.
// Example: '123.456.789-01' gives '12345678901'.
QString TRegrasParte::SemPontuacao(const QString& ADocumento)
{
    QString r = ADocumento;
    r.remove(u'.').remove(u'/').remove(u'-');
    return r;
}

// Length is checked before the check digits: 11 digits for a CPF, 14 for a CNPJ. A CPF's digits
// checked as a CNPJ fail on length alone.
bool TRegrasParte::DocumentoValido(const QString& ADocumento, TTipoDocumento ATipo)
{
    const QString d = SemPontuacao(ADocumento);
    if (!SoDigitos(d))
        return false;
    return ATipo == TTipoDocumento::CPF ? d.size() == 11 && EhCPFValido(d) : d.size() == 14 && EhCNPJValido(d);
}

// Formats only the right number of digits for the kind; otherwise the input comes back unchanged
// and untrimmed. Example: CPF '12345678901' gives '123.456.789-01', while 13 digits checked as a
// CNPJ stay as they are.
QString TRegrasParte::FormatarDocumento(const QString& ADocumento, TTipoDocumento ATipo)
{
    const QString d = SemPontuacao(ADocumento.trimmed());
    if (!SoDigitos(d))
        return ADocumento;
    if (ATipo == TTipoDocumento::CPF && d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    if (ATipo == TTipoDocumento::CNPJ && d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    return ADocumento;
}

// The table name is spliced into the SQL text of BuscarDuplicado, so only these four names are
// accepted.
bool TRegrasParte::TabelaDePartes(const QString& ATabela)
{
    return ATabela == QLatin1String("CAD_CLIENTES") || ATabela == QLatin1String("CAD_FORNECEDOR")
        || ATabela == QLatin1String("CAD_TRANSPORTADORA") || ATabela == QLatin1String("CAD_COLABORADOR");
}

// An unknown table throws invalid_argument before any query runs. A document that is empty after
// stripping gives no result without querying.
std::optional<TParteDuplicada> TRegrasParte::BuscarDuplicado(Connection& AConexao, const QString& ATabela,
                                                             const QString& ADocumento, int ACodigoAtual)
{
    if (!TabelaDePartes(ATabela))
        throw std::invalid_argument("tabela sem documento de parte: " + ATabela.toStdString());
    const QString documento = SemPontuacao(ADocumento.trimmed());
    if (documento.isEmpty())
        return std::nullopt;
    // Both sides are compared without punctuation, so a stored '12.345.678/0001-99' matches a
    // typed '12345678000199'. The row's own code is excluded, and of several matches the lowest
    // code is returned.
    Query consulta(AConexao, QStringLiteral("SELECT FIRST 1 CODIGO, NOME FROM %1 WHERE %2 = :DOCUMENTO "
                                            "AND CODIGO <> :CODIGO ORDER BY CODIGO")
                                 .arg(ATabela, QLatin1String(kColunaSemPontuacao)));
    consulta.param(QStringLiteral("DOCUMENTO")).setString(documento);
    consulta.param(QStringLiteral("CODIGO")).setInteger(ACodigoAtual);
    consulta.open();
    if (consulta.eof())
        return std::nullopt;
    return TParteDuplicada {consulta.field(QStringLiteral("CODIGO")).asInteger(),
                            consulta.field(QStringLiteral("NOME")).asString()};
}

// True only when the search found nothing. On a duplicate, the message names the other row,
// CPF_CNPJ is set to null and the focus goes to the edit. On an exception, the error is shown and
// false is returned as well, so a failed search also refuses.
bool TRegrasParte::RecusarDuplicado(Connection& AConexao, EditBuffer& ABuffer, const QString& ATabela,
                                    TTipoDocumento ATipo, const QString& ATitulo, QWidget* AEdit)
{
    const QString rotulo = Rotulo(ATipo);
    try {
        const auto duplicada = BuscarDuplicado(AConexao, ATabela, ABuffer.field(QStringLiteral("CPF_CNPJ")).asString(),
                                               ABuffer.field(QStringLiteral("CODIGO")).asInteger());
        if (!duplicada)
            return true;
        TSistemaMensagens::Informar(TextoDuplicado(rotulo, *duplicada), ATitulo);
        ABuffer.setNull(QStringLiteral("CPF_CNPJ"));
        if (AEdit)
            AEdit->setFocus();
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao verificar ") + rotulo + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Lines are separated by '\r'. Example: the "já está cadastrado" sentence, a blank line, "Código:
// 12", then "Nome: " followed by the name.
QString TRegrasParte::TextoDuplicado(const QString& ARotulo, const TParteDuplicada& ADuplicada)
{
    return ARotulo + QStringLiteral(" informado já está cadastrado.\r\rCódigo: ") + QString::number(ADuplicada.Codigo)
        + QStringLiteral("\rNome: ") + ADuplicada.Nome;
}

// A blank registration is valid. Otherwise it is checked with the state trimmed and upper-cased,
// so ' sp' and 'SP' are treated the same.
bool TRegrasParte::InscricaoValida(const QString& AInscricao, const QString& AUF)
{
    const QString ie = AInscricao.trimmed();
    return ie.isEmpty() || EhIEValida(ie, AUF.trimmed().toUpper());
}

// Keeps only letters and digits, upper-cased. Example: '12.345.678-a' gives '12345678A'.
QString TRegrasParte::InscricaoSemPontuacao(const QString& AInscricao)
{
    QString r;
    for (const QChar c : AInscricao)
        if (c.isLetterOrNumber())
            r += c.toUpper();
    return r;
}

// Only eight digits left after removing '.', '/' and '-' go to the service's formatter; anything
// else is returned as given.
QString TRegrasParte::FormatarCEP(const QString& ACEP)
{
    const QString d = SemPontuacao(ACEP.trimmed());
    return SoDigitos(d) && d.size() == 8 ? TCEPService::FormatarCEP(d) : ACEP;
}

// A blank value passes without checks. The typed form is what gets validated. Only when it passes
// and the buffer is editing is the stripped form stored, and only if it differs.
bool TRegrasParte::VerificarInscricao(EditBuffer& ABuffer, const QString& AColuna, const QString& AMensagem,
                                      QWidget* AEdit)
{
    const QString ie = ABuffer.field(AColuna).asString();
    if (ie.trimmed().isEmpty())
        return true;
    if (!InscricaoValida(ie, ABuffer.field(QStringLiteral("END_UF")).asString())) {
        TSistemaMensagens::Erro(AMensagem);
        if (AEdit)
            AEdit->setFocus();
        return false;
    }
    const QString digitos = InscricaoSemPontuacao(ie);
    if (ABuffer.isEditing() && digitos != ie)
        ABuffer.setValue(AColuna, digitos);
    return true;
}

// Does nothing outside an edit or with a blank code, and writes only when formatting changed the
// text.
void TRegrasParte::FormatarCEPDoRegistro(EditBuffer& ABuffer)
{
    const QString cep = ABuffer.field(QStringLiteral("END_CEP")).asString();
    if (!ABuffer.isEditing() || cep.trimmed().isEmpty())
        return;
    const QString formatado = FormatarCEP(cep);
    if (formatado != cep)
        ABuffer.setValue(QStringLiteral("END_CEP"), formatado);
}

// The exit look-up finds the code in the municipality view and shows its name. The search grid
// lists code, name and state, with name and state searchable by prefix.
void TRegrasParte::ConfigurarCidade(TEditCodigoPesquisa& AEdit)
{
    AEdit.DefinirBusca(QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO WHERE CODIGO_MUNICIPIO=:CODIGO_MUNICIPIO"),
                       QStringLiteral("NOME_MUNICIPIO"));
    TConfigPesquisa pesquisa;
    pesquisa.Sql = QStringLiteral("SELECT * FROM VIEW_MUNICIPIO_ESTADO");
    pesquisa.Ordem = QStringLiteral("NOME_MUNICIPIO");
    pesquisa.Campos = {{QStringLiteral("CODIGO_MUNICIPIO"), QStringLiteral("Código")},
                       {QStringLiteral("NOME_MUNICIPIO"), QStringLiteral("Municipio"), TTipoBusca::tbComecaCom, true,
                        QString(), 300},
                       {QStringLiteral("UF_SIGLA"), QStringLiteral("UF"), TTipoBusca::tbComecaCom, true}};
    AEdit.DefinirPesquisa(pesquisa);
}

// Skips outside an edit or when no code was typed. A name of '***' or a code not found clears
// END_IDUF and END_UF but leaves END_CIDADE; otherwise all three columns come from the found row.
void TRegrasParte::PreencherMunicipio(EditBuffer& ABuffer, const TEditCodigoPesquisa& AEdit)
{
    if (!ABuffer.isEditing() || AEdit.Codigo().trimmed().isEmpty())
        return;
    if (AEdit.Nome().trimmed() == QLatin1String("***") || !AEdit.Encontrado()) {
        ABuffer.setNull(QStringLiteral("END_IDUF"));
        ABuffer.setNull(QStringLiteral("END_UF"));
        return;
    }
    ABuffer.setValue(QStringLiteral("END_IDUF"), AEdit.Campo(QStringLiteral("CODIGO_UF")).value());
    ABuffer.setValue(QStringLiteral("END_UF"), AEdit.Campo(QStringLiteral("UF_SIGLA")).value());
    ABuffer.setValue(QStringLiteral("END_CIDADE"), AEdit.Campo(QStringLiteral("NOME_MUNICIPIO")).value());
}

// A code of zero or less is ignored, and a code missing from the view leaves the columns as they
// were.
void TRegrasParte::PreencherMunicipioPorCodigo(Connection& AConexao, EditBuffer& ABuffer, int ACodigo)
{
    if (ACodigo <= 0)
        return;
    Query consulta(AConexao, QStringLiteral("SELECT CODIGO_UF, UF_SIGLA, NOME_MUNICIPIO FROM VIEW_MUNICIPIO_ESTADO "
                                            "WHERE CODIGO_MUNICIPIO = :CODIGO"));
    consulta.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    consulta.open();
    if (consulta.eof())
        return;
    ABuffer.setValue(QStringLiteral("END_IDUF"), consulta.field(QStringLiteral("CODIGO_UF")).asInteger());
    ABuffer.setValue(QStringLiteral("END_UF"), consulta.field(QStringLiteral("UF_SIGLA")).asString());
    ABuffer.setValue(QStringLiteral("END_CIDADE"), consulta.field(QStringLiteral("NOME_MUNICIPIO")).asString());
}

// The five reply columns are written first, with empty ones as NULL, whatever follows. With no
// city code, the message kind depends on AAvisos and END_IDCIDADE is not written, so an earlier
// city code stays. Otherwise the view's state and city name overwrite the reply's.
void TRegrasParte::PreencherCEP(Connection& AConexao, EditBuffer& ABuffer, const TCEPDados& ADados,
                                const TAvisosConsulta& AAvisos)
{
    ABuffer.setValue(QStringLiteral("END_CIDADE"), TextoOuNulo(ADados.Cidade));
    ABuffer.setValue(QStringLiteral("END_ENDERECO"), TextoOuNulo(ADados.Logradouro));
    ABuffer.setValue(QStringLiteral("END_BAIRRO"), TextoOuNulo(ADados.Bairro));
    ABuffer.setValue(QStringLiteral("END_UF"), TextoOuNulo(ADados.UF));
    ABuffer.setValue(QStringLiteral("END_CEP"), TextoOuNulo(ADados.CEP));
    if (ADados.IDCidade <= 0) {
        const QString texto = QStringLiteral("Cidade não encontrada no cadastro: ") + ADados.Cidade + u'/' + ADados.UF;
        if (AAvisos.CidadeCEPComoAviso)
            TSistemaMensagens::Avisar(texto);
        else
            TSistemaMensagens::Informar(texto);
        return;
    }
    ABuffer.setValue(QStringLiteral("END_IDCIDADE"), ADados.IDCidade);
    PreencherMunicipioPorCodigo(AConexao, ABuffer, ADados.IDCidade);
}

bool TRegrasParte::PreencherCNPJ(Connection& AConexao, EditBuffer& ABuffer, const TCNPJDados& ADados,
                                 const TColunasParte& AColunas)
{
    // The reply comes from outside: a line break in it would become a header or a command of the
    // shop's mail session once the e-mail is used.
    QString recusa = RecusaEmail(ADados.Email);
    // Only the first reason is kept: the e-mail's, or else the one for the first field found with
    // a control character.
    for (const QString* texto : {&ADados.CNPJ, &ADados.RazaoSocial, &ADados.NomeFantasia, &ADados.Cidade,
                                 &ADados.Logradouro, &ADados.Numero, &ADados.Complemento, &ADados.Bairro, &ADados.UF,
                                 &ADados.CEP, &ADados.Telefone})
        if (recusa.isEmpty() && MailMessage::hasControlCharacter(*texto))
            recusa = QStringLiteral("Um campo contém caractere de controle.");
    // The reply is refused before any column is written, so the row stays as it was.
    if (!recusa.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("A consulta do CNPJ devolveu dados inválidos; nada foi preenchido.\r")
                                  + recusa);
        return false;
    }
    ABuffer.setValue(AColunas.Documento, TextoOuNulo(ADados.CNPJ));
    ABuffer.setValue(AColunas.Nome, TextoOuNulo(ADados.RazaoSocial));
    ABuffer.setValue(QStringLiteral("NOME_FANTASIA"), TextoOuNulo(ADados.NomeFantasia));
    ABuffer.setValue(QStringLiteral("END_CIDADE"), TextoOuNulo(ADados.Cidade));
    // The city code is written even when it is zero or less, unlike in PreencherCEP.
    ABuffer.setValue(QStringLiteral("END_IDCIDADE"), ADados.IDCidade);
    ABuffer.setValue(QStringLiteral("END_ENDERECO"), TextoOuNulo(ADados.Logradouro));
    ABuffer.setValue(QStringLiteral("END_NUMERO"), TextoOuNulo(ADados.Numero));
    ABuffer.setValue(QStringLiteral("END_COMPLEMENTO"), TextoOuNulo(ADados.Complemento));
    ABuffer.setValue(QStringLiteral("END_BAIRRO"), TextoOuNulo(ADados.Bairro));
    ABuffer.setValue(QStringLiteral("END_UF"), TextoOuNulo(ADados.UF));
    ABuffer.setValue(QStringLiteral("END_CEP"), TextoOuNulo(ADados.CEP));
    // With a known code, the view's state code, state and city name replace what the reply gave.
    if (ADados.IDCidade <= 0)
        TSistemaMensagens::Avisar(QStringLiteral("Cidade não encontrada: ") + ADados.Cidade + u'/' + ADados.UF);
    else
        PreencherMunicipioPorCodigo(AConexao, ABuffer, ADados.IDCidade);
    ABuffer.setValue(AColunas.Fone, TextoOuNulo(ADados.Telefone));
    ABuffer.setValue(QStringLiteral("EMAIL"), TextoOuNulo(ADados.Email));
    return true;
}

// An empty result means the address is accepted. Otherwise each control character is shown as '?'
// in the message, testing one character at a time.
QString TRegrasParte::RecusaEmail(const QString& AEmail)
{
    if (!MailMessage::hasControlCharacter(AEmail))
        return QString();
    QString visivel = AEmail;
    for (QChar& c : visivel)
        if (MailMessage::hasControlCharacter(QString(c)))
            c = u'?';
    return QStringLiteral("O e-mail \"%1\" contém caractere de controle (quebra de linha) e não pode ser usado.")
        .arg(visivel);
}

// The focus moves only when the edit exists and is visible.
bool TRegrasParte::VerificarEmail(const EditBuffer& ABuffer, const QString& AColuna, const QString& ATitulo,
                                  QWidget* AEdit)
{
    const QString recusa = RecusaEmail(ABuffer.field(AColuna).asString());
    if (recusa.isEmpty())
        return true;
    TSistemaMensagens::Avisar(recusa, ATitulo);
    if (AEdit && AEdit->isVisible())
        AEdit->setFocus();
    return false;
}

// The flag chooses an attention box titled "Atenção" instead of Avisar.
void TRegrasParte::MostrarFalha(const QString& AMensagem, const TAvisosConsulta& AAvisos)
{
    if (AAvisos.FalhaEmCaixaAtencao)
        TSistemaMensagens::Atencao(AMensagem, QStringLiteral("Atenção"));
    else
        TSistemaMensagens::Avisar(AMensagem);
}

// Without an edit, or with a blank postal code, the function returns false with no message. A
// failed query shows the service's own message.
bool TRegrasParte::ConsultarCEP(Connection& AConexao, EditBuffer& ABuffer, const TAvisosConsulta& AAvisos)
{
    const QString cep = ABuffer.field(QStringLiteral("END_CEP")).asString().trimmed();
    if (!ABuffer.isEditing() || cep.isEmpty())
        return false;
    WaitCursor cursor;
    const TCEPDados dados = TCEPService::GetInstance().BuscarCEP(cep);
    if (!dados.Sucesso) {
        MostrarFalha(dados.MensagemErro, AAvisos);
        return false;
    }
    PreencherCEP(AConexao, ABuffer, dados, AAvisos);
    return true;
}

bool TRegrasParte::ConsultarCNPJ(Connection& AConexao, EditBuffer& ABuffer, const QString& ADocumento,
                                 const TColunasParte& AColunas, const TAvisosConsulta& AAvisos, QWidget* AEdit,
                                 QWidget* ABotao)
{
    // The order of checks is edit state, then blank document, then the CNPJ's own validity, all
    // before the service call. The blank and invalid cases move the focus to the edit.
    if (!ABuffer.isEditing())
        return false;
    if (ADocumento.trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Informe o CNPJ para consultar."));
        if (AEdit)
            AEdit->setFocus();
        return false;
    }
    if (!TCNPJService::ValidarCNPJ(ADocumento)) {
        TSistemaMensagens::Avisar(QStringLiteral("CNPJ inválido!"));
        if (AEdit)
            AEdit->setFocus();
        return false;
    }
    // The cursor object and the button guard live until return, and the guard is destroyed first,
    // which enables the button again.
    WaitCursor cursor;
    TBotaoOcupado botao(ABotao);
    const TCNPJDados dados = TCNPJService::GetInstance().ConsultarCNPJ(ADocumento);
    if (!dados.Sucesso) {
        MostrarFalha(dados.MensagemErro, AAvisos);
        return false;
    }
    if (!PreencherCNPJ(AConexao, ABuffer, dados, AColunas))
        return false;
    // Success is announced only after the fill accepted the reply.
    TSistemaMensagens::Sucesso(QStringLiteral("CNPJ consultado com sucesso!"));
    return true;
}

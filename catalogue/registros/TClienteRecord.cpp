/*
 * Loads a TClienteRecord from CAD_CLIENTES by CODIGO or by document. Both paths clear the record
 * first, then copy the shared columns through lerComuns. GetByID also takes the stored document,
 * while GetCliente adds the trade name and e-mail and matches the document in three forms.
 */
#include "catalogue/registros/TClienteRecord.h"

#include "catalogue/registros/CamposRegistro.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"

namespace Registros {

namespace {

QString texto(const Query& q, const char* coluna) { return q.field(QString::fromLatin1(coluna)).asString().trimmed(); }

// The fields both loads read; every text trimmed.
void lerComuns(TClienteRecord& r, const Query& q)
{
    r.IDCliente = q.field(QStringLiteral("CODIGO")).asInteger();
    r.Nome = texto(q, "NOME");
    r.Endereco = texto(q, "END_ENDERECO");
    r.Numero = texto(q, "END_NUMERO");
    r.Complemento = texto(q, "END_COMPLEMENTO");
    r.Referencia = texto(q, "END_REFERENCIA");
    r.Bairro = texto(q, "END_BAIRRO");
    r.IDCidade = q.field(QStringLiteral("END_IDCIDADE")).asInteger();
    r.Cidade = texto(q, "END_CIDADE");
    // Area code and number are joined before the digits are taken, so "(11)" and "3333-4444" give
    // "1133334444".
    r.Fone = Digitos(texto(q, "DDD_FONE") + texto(q, "FONE"));
    r.IDUF = q.field(QStringLiteral("END_IDUF")).asInteger();
    r.UF = texto(q, "END_UF");
    r.CEP = NumeroCEP(texto(q, "END_CEP"));
}

} // namespace

void TClienteRecord::Limpar() { *this = TClienteRecord(); }

void TClienteRecord::GetByID(int aCliente)
{
    Limpar();
    const auto q = AbrirPorCodigo(QStringLiteral("SELECT * FROM CAD_CLIENTES WHERE CODIGO = :CODIGO"), aCliente);
    if (q->isEmpty())
        return;
    lerComuns(*this, *q);
    Documento = texto(*q, "CPF_CNPJ");
}

void TClienteRecord::GetCliente(const QString& aDocumento)
{
    Limpar();
    // Set before the search, so the text passed survives even when no customer is found.
    Documento = aDocumento;
    const QString digitado = aDocumento.trimmed();
    // A document stored as bare digits is found too; without digits that comparison is left out.
    Query q(ConexaoDoPrograma(), QStringLiteral(
        "SELECT * FROM CAD_CLIENTES WHERE ((CAD_CLIENTES.CPF_CNPJ = :DOCUMENTO) OR "
        "(CAD_CLIENTES.CPF_CNPJ = :DOCUMENTO_LAYOUT) OR "
        "(CAST(:DIGITOS AS VARCHAR(60)) <> '' AND CAD_CLIENTES.CPF_CNPJ = :DIGITOS)) ORDER BY CAD_CLIENTES.CODIGO"));
    q.param(QStringLiteral("DOCUMENTO")).setString(digitado);
    // A typed "12345678901" also matches a row stored as "123.456.789-01".
    q.param(QStringLiteral("DOCUMENTO_LAYOUT")).setString(LayoutDocumento(digitado));
    q.param(QStringLiteral("DIGITOS")).setString(Digitos(digitado));
    q.open();
    // Several customers can share a document; ORDER BY CODIGO makes the lowest code the row that
    // is read.
    if (q.isEmpty())
        return;
    lerComuns(*this, q);
    NomeFantasia = texto(q, "NOME_FANTASIA");
    Email = texto(q, "EMAIL");
}

} // namespace Registros

/*
 * Finds a municipality's COD_MUNIC in MUNICIPIOS, by exact code or by name and state, through one
 * query kept for the object's whole life. Each look-up closes the query, sets its SQL and
 * parameters, and hands off to PrimeiroCodigo. PrimeiroCodigo opens the query, takes the first row
 * and closes it again. Database failures are rethrown as PlatformError with a Portuguese prefix.
 */
#include "catalogue/consultas/TBuscaCidade.h"

#include <exception>

#include "core/TClassificacaoErro.h"
#include "core/TdmConexao.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"

TBuscaCidade::TBuscaCidade() : FQuery(std::make_unique<Query>(ConexaoDoPrograma()))
{
}

TBuscaCidade::~TBuscaCidade() = default;

int TBuscaCidade::PrimeiroCodigo()
{
    FQuery->open();
    // eof right after open means the query returned no rows, and 0 is the "not found" value the
    // callers test for.
    const int resultado = FQuery->eof() ? 0 : FQuery->field(QStringLiteral("COD_MUNIC")).asInteger();
    FQuery->close();
    return resultado;
}

int TBuscaCidade::PorIBGE(const QString& AIBGE)
{
    const QString codigo = AIBGE.trimmed();
    if (codigo.isEmpty())
        return 0;
    try {
        bool ok = false;
        const int numero = codigo.toInt(&ok);
        // If PrimeiroCodigo throws between open and close, the query stays open, so it is closed
        // here before the statement is replaced.
        FQuery->close();
        FQuery->setSql(QStringLiteral("SELECT COD_MUNIC FROM MUNICIPIOS\n"
                                      "WHERE COD_MUNIC = :COD_MUNIC"));
        // A code that is not a number, such as "35A", asks for COD_MUNIC 0 instead of raising.
        FQuery->param(QStringLiteral("COD_MUNIC")).setInteger(ok ? numero : 0);
        return PrimeiroCodigo();
    } catch (const std::exception& e) {
        throw PlatformError(QStringLiteral("Erro ao buscar ID da cidade por IBGE: ") + TClassificacaoErro::Mensagem(e));
    }
}

int TBuscaCidade::PorNome(const QString& ACidade, const QString& AUF)
{
    try {
        FQuery->close();
        // UNICODE_CI_AI: the registry services write names in capitals without accents
        // ("SAO PAULO"), the table keeps them as IBGE writes them ("São Paulo").
        FQuery->setSql(QStringLiteral("SELECT COD_MUNIC FROM MUNICIPIOS\n"
                                      "WHERE NOME_MUNIC COLLATE UNICODE_CI_AI = :NOME_MUNIC\n"
                                      "  AND UF COLLATE UNICODE_CI_AI = :UF\n"
                                      "ORDER BY COD_MUNIC"));
        FQuery->param(QStringLiteral("NOME_MUNIC")).setString(ACidade.trimmed());
        FQuery->param(QStringLiteral("UF")).setString(AUF.trimmed());
        // When several rows share the name and state, ORDER BY COD_MUNIC makes PrimeiroCodigo
        // return the lowest code.
        return PrimeiroCodigo();
    } catch (const std::exception& e) {
        throw PlatformError(QStringLiteral("Erro ao buscar ID da cidade: ") + TClassificacaoErro::Mensagem(e));
    }
}

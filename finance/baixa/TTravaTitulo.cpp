#include "finance/baixa/TTravaTitulo.h"

#include "finance/baixa/TBaixaTitulo.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

const QString TTravaTitulo::CondicaoAberto = QStringLiteral("COALESCE(QUITADO, 'NAO') = 'NAO'");
const QString TTravaTitulo::MensagemNaoGravado =
    QStringLiteral("Este título mudou em outro terminal e a alteração não foi gravada. Atualize a lista.");

QString TTravaTitulo::MotivoFechado(const QString& AQuitado)
{
    const QString estado = AQuitado.trimmed().toUpper();
    if (estado.isEmpty() || estado == u"NAO")
        return {};
    if (estado == u"SIM")
        return QStringLiteral("Este título já foi baixado e não pode ser alterado. Para alterá-lo, estorne a baixa "
                              "primeiro.");
    // A receivable cancelled with its sale is marked 'CENCELADO'.
    if (estado == u"CENCELADO" || estado == u"CANCELADO")
        return QStringLiteral("Este título foi cancelado com a sua venda e não pode ser alterado.");
    return QStringLiteral("Este título não está em aberto (%1) e não pode ser alterado.").arg(estado);
}

void TTravaTitulo::TravarAberto(Connection& AConexao, const QString& ATabela, int ACodigo, int AEmpresa)
{
    Query q(AConexao, QStringLiteral("SELECT COALESCE(QUITADO, 'NAO') FROM %1\n"
                                     "WHERE CODIGO = :CODIGO AND EMPRESA = :EMPRESA\n"
                                     "WITH LOCK")
                          .arg(ATabela));
    q.param(QStringLiteral("CODIGO")).setInteger(ACodigo);
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    try {
        q.open();
    } catch (const DbError& e) {
        // Another terminal settles, reverses or edits it right now.
        if (e.isLockConflict())
            throw TErroBaixa(TBaixaTitulo::MensagemTituloEmUso);
        throw;
    }
    if (q.eof())
        throw TErroBaixa(QStringLiteral("Título %1 não encontrado.").arg(ACodigo));
    const QString motivo = MotivoFechado(q.field(0).asString());
    if (!motivo.isEmpty())
        throw TErroBaixa(motivo);
}

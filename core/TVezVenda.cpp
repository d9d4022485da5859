#include "core/TVezVenda.h"

#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/TDateTime.h"

void TVezVenda::CriarLinha(Connection& AConexao, int AVenda)
{
    Transaction t(AConexao);
    t.start();
    Query q(AConexao, QStringLiteral("INSERT INTO NFE_ENVIO_EM_CURSO (ID_VENDA) SELECT :V FROM RDB$DATABASE WHERE NOT "
                                     "EXISTS (SELECT 1 FROM NFE_ENVIO_EM_CURSO WHERE ID_VENDA = :V)"));
    q.setTransaction(&t);
    q.param(QStringLiteral("V")).setInteger(AVenda);
    try {
        q.execute();
        t.commit();
    } catch (const DbError& e) {
        // Another terminal made it at the same moment.
        t.rollback();
        if (!e.isUniqueKeyViolation() && !e.isLockConflict())
            throw;
    }
}

QString TVezVenda::Texto(TAcao AAcao)
{
    switch (AAcao) {
    case TAcao::Transmissao:
        return QStringLiteral("transmitida");
    case TAcao::Consulta:
        return QStringLiteral("consultada na SEFAZ");
    case TAcao::Resolucao:
        return QStringLiteral("resolvida na SEFAZ");
    case TAcao::Cancelamento:
        return QStringLiteral("cancelada");
    case TAcao::Inutilizacao:
        return QStringLiteral("inutilizada");
    case TAcao::CartaCorrecao:
        return QStringLiteral("corrigida (Carta de Correção)");
    }
    return QStringLiteral("transmitida");
}

QString TVezVenda::TerminalAtual()
{
    if (SessaoEmpresa && SessaoEmpresa->TerminalSelecionado())
        return SessaoEmpresa->TerminalAtual().NOME;
    return dmConexao ? dmConexao->NomeTerminal : QString();
}

TVezVenda::TVezVenda(Connection& AConexao, int AVenda, const QString& ATerminal, TAcao AAcao)
    : FTransacao(AConexao, Transaction::Mode::ReadWriteNoWait)
{
    CriarLinha(AConexao, AVenda);
    // Read committed without waiting: a turn given back before is free; only a turn held now
    // conflicts, at once.
    {
        FTransacao.start();
        try {
            Query q(AConexao, QStringLiteral("UPDATE NFE_ENVIO_EM_CURSO SET TERMINAL = :TERMINAL, INICIO = :INICIO "
                                             "WHERE ID_VENDA = :V"));
            q.setTransaction(&FTransacao);
            q.param(QStringLiteral("TERMINAL")).setString(ATerminal.left(60));
            q.param(QStringLiteral("INICIO")).setDateTime(TDateTime::fromDateTime(Clock::now()));
            q.param(QStringLiteral("V")).setInteger(AVenda);
            q.execute();
        } catch (const DbError& e) {
            FTransacao.rollback();
            if (!e.isLockConflict())
                throw;
            throw EVendaEmConversa(MensagemOcupada(AConexao, AVenda));
        }
    }
    RegistrarDono(AConexao, AVenda, ATerminal, AAcao);
}

QString TVezVenda::Ocupada(Connection& AConexao, int AVenda)
{
    Transaction t(AConexao, Transaction::Mode::ReadWriteNoWait);
    t.start();
    try {
        Query q(AConexao, QStringLiteral("SELECT ID_VENDA FROM NFE_ENVIO_EM_CURSO WHERE ID_VENDA = :V WITH LOCK"));
        q.setTransaction(&t);
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.open();
        q.close();
    } catch (const DbError& e) {
        t.rollback();
        if (!e.isLockConflict())
            throw;
        return MensagemOcupada(AConexao, AVenda);
    }
    t.rollback();
    return {};
}

TVezVenda::~TVezVenda()
{
    Devolver();
}

void TVezVenda::Devolver()
{
    if (!FTransacao.isActive())
        return;
    try {
        FTransacao.rollback();
    } catch (...) {
        // The attachment's end gives the turn back as well; the failure goes to the log.
        FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: devolver a vez"));
    }
}

void TVezVenda::RegistrarDono(Connection& AConexao, int AVenda, const QString& ATerminal, TAcao AAcao)
{
    try {
        Transaction t(AConexao);
        t.start();
        Query q(AConexao, QStringLiteral("UPDATE OR INSERT INTO VENDAS_EM_CONVERSA (ID_VENDA, TERMINAL, ACAO, INICIO) "
                                         "VALUES (:V, :TERMINAL, :ACAO, :INICIO) MATCHING (ID_VENDA)"));
        q.setTransaction(&t);
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.param(QStringLiteral("TERMINAL")).setString(ATerminal.left(60));
        q.param(QStringLiteral("ACAO")).setString(Texto(AAcao).left(60));
        q.param(QStringLiteral("INICIO")).setDateTime(TDateTime::fromDateTime(Clock::now()));
        q.execute();
        t.commit();
    } catch (const std::exception&) {
        // Only the name another terminal reads is missing: it reads "em outro terminal".
        FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: registrar o terminal"));
    }
}

QString TVezVenda::MensagemOcupada(Connection& AConexao, int AVenda)
{
    QString terminal;
    QString acao = Texto(TAcao::Transmissao);
    try {
        Query q(AConexao, QStringLiteral("SELECT TERMINAL, ACAO FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = :V"));
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.open();
        if (!q.isEmpty()) {
            terminal = q.field(QStringLiteral("TERMINAL")).asString().trimmed();
            if (const QString a = q.field(QStringLiteral("ACAO")).asString().trimmed(); !a.isEmpty())
                acao = a;
        }
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: ler o terminal"));
    }
    return QStringLiteral("A venda %1 está sendo %2 %3; aguarde o fim e tente de novo: nada foi feito por este "
                          "terminal.")
        .arg(AVenda)
        .arg(acao, terminal.isEmpty() ? QStringLiteral("em outro terminal")
                                      : QStringLiteral("no terminal %1").arg(terminal));
}

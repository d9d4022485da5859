#include "core/TVezVenda.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUuid>

#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"

namespace {

// A turn's row held by a holder that records no name (a draft's short write, a turn taken an
// instant ago) and a holder's record read by another terminal at this instant are asked again
// this many times, a little longer each time, before the request is told.
constexpr int TentativasVez = 5;
constexpr int TentativasRegistro = 10;

// When this run began, on the server's clock (ComecarExecucao); null until then.
QMutex g_travaInicioExecucao;
TDateTime g_inicioExecucao;

void esperarTentativa(int ATentativa)
{
    Checkpoint::reach(QString::fromLatin1(TVezVenda::PassoTentativa));
    QThread::msleep(static_cast<unsigned long>(40 * ATentativa));
}

} // namespace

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

QString TVezVenda::Execucao()
{
    static const QString execucao = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return execucao;
}

void TVezVenda::ComecarExecucao(Connection& AConexao)
{
    try {
        Transaction t(AConexao, Transaction::Mode::ReadOnly);
        t.start();
        Query q(AConexao, QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE"));
        q.setTransaction(&t);
        q.open();
        const TDateTime agora = q.field(0).asDateTime();
        q.close();
        t.rollback();
        const QMutexLocker trava(&g_travaInicioExecucao);
        g_inicioExecucao = agora;
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: início desta execução"));
    }
}

TVezVenda::TVezVenda(Connection& AConexao, int AVenda, const QString& ATerminal, TAcao AAcao)
    : FTransacao(AConexao, Transaction::Mode::ReadWriteNoWait)
{
    CriarLinha(AConexao, AVenda);
    // Read committed without waiting: a turn given back before is free; only a turn held now
    // conflicts, at once. A request holding it (its holder's record held with it) is told at once;
    // a holder that recorded nothing is a short write of the NF-e wizard's draft, or a turn taken
    // an instant ago: asked again a few times, briefly, before it is told.
    for (int tentativa = 1;; ++tentativa) {
        FTransacao.start();
        try {
            Query q(AConexao, QStringLiteral("UPDATE NFE_ENVIO_EM_CURSO SET TERMINAL = :TERMINAL, INICIO = :INICIO "
                                             "WHERE ID_VENDA = :V"));
            q.setTransaction(&FTransacao);
            q.param(QStringLiteral("TERMINAL")).setString(ATerminal.left(60));
            q.param(QStringLiteral("INICIO")).setDateTime(TDateTime::fromDateTime(Clock::now()));
            q.param(QStringLiteral("V")).setInteger(AVenda);
            q.execute();
            break;
        } catch (const DbError& e) {
            FTransacao.rollback();
            if (!e.isLockConflict())
                throw;
            if (tentativa >= TentativasVez || !EmConversa(AConexao, AVenda).isEmpty())
                throw EVendaEmConversa(MensagemOcupada(AConexao, AVenda));
            esperarTentativa(tentativa);
        }
    }
    RegistrarDono(AConexao, AVenda, ATerminal, AAcao);
    Checkpoint::reach(QString::fromLatin1(PassoRegistrada));
    // The record of who holds the turn is held with it: another terminal names this one only while
    // it holds the turn (a program killed lets both go; a stale name is never read as the holder).
    for (int tentativa = 1; tentativa <= TentativasRegistro; ++tentativa) {
        try {
            Query q(AConexao, QStringLiteral("SELECT ID_VENDA FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = :V WITH LOCK"));
            q.setTransaction(&FTransacao);
            q.param(QStringLiteral("V")).setInteger(AVenda);
            q.open();
            q.close();
            break;
        } catch (const DbError& e) {
            // Another terminal reading who holds it at this instant: asked again.
            if (!e.isLockConflict() || tentativa == TentativasRegistro) {
                FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: reter o registro do terminal"));
                break;
            }
            esperarTentativa(tentativa);
        }
    }
}

QString TVezVenda::Ocupada(Connection& AConexao, int AVenda)
{
    // As the turn itself is asked: a holder that records no name is asked again a few times, briefly.
    for (int tentativa = 1;; ++tentativa) {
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
            if (tentativa >= TentativasVez || !EmConversa(AConexao, AVenda).isEmpty())
                return MensagemOcupada(AConexao, AVenda);
            esperarTentativa(tentativa);
            continue;
        }
        t.rollback();
        return {};
    }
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
        // The server's clock: every terminal that reads "desde" reads one clock, and a restarted
        // terminal compares it with its own run's start (ComecarExecucao).
        Query q(AConexao, QStringLiteral("UPDATE OR INSERT INTO VENDAS_EM_CONVERSA (ID_VENDA, TERMINAL, ACAO, INICIO, "
                                         "EXECUCAO) VALUES (:V, :TERMINAL, :ACAO, CURRENT_TIMESTAMP, :EXECUCAO) "
                                         "MATCHING (ID_VENDA)"));
        q.setTransaction(&t);
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.param(QStringLiteral("TERMINAL")).setString(ATerminal.left(60));
        q.param(QStringLiteral("ACAO")).setString(Texto(AAcao).left(60));
        q.param(QStringLiteral("EXECUCAO")).setString(Execucao());
        q.execute();
        t.commit();
    } catch (const std::exception&) {
        // Only the name another terminal reads is missing: it reads "em outro terminal".
        FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: registrar o terminal"));
    }
}

namespace {

struct TDono
{
    QString Terminal;
    QString Acao;
    // When the holder took the turn (its record's INICIO); null when not recorded.
    TDateTime Inicio;
    bool Vivo = false; // its record held by the turn's holder now
    // Taken by another run of the program (its record names another run, or none: an older
    // version's) before this run began (ComecarExecucao; never when this run has not told when).
    bool AntesDestaExecucao = false;
};

TDono lerDono(Connection& AConexao, int AVenda)
{
    TDono dono;
    try {
        Transaction t(AConexao, Transaction::Mode::ReadWriteNoWait);
        t.start();
        Query q(AConexao, QStringLiteral("SELECT V.TERMINAL, V.ACAO, V.INICIO, V.EXECUCAO FROM VENDAS_EM_CONVERSA V "
                                         "WHERE V.ID_VENDA = :V"));
        q.setTransaction(&t);
        q.param(QStringLiteral("V")).setInteger(AVenda);
        q.open();
        const bool existe = !q.isEmpty();
        if (existe) {
            dono.Terminal = q.field(QStringLiteral("TERMINAL")).asString().trimmed();
            dono.Acao = q.field(QStringLiteral("ACAO")).asString().trimmed();
            dono.Inicio = q.field(QStringLiteral("INICIO")).asDateTime();
            TDateTime inicioExecucao;
            {
                const QMutexLocker trava(&g_travaInicioExecucao);
                inicioExecucao = g_inicioExecucao;
            }
            dono.AntesDestaExecucao = q.field(QStringLiteral("EXECUCAO")).asString().trimmed() != TVezVenda::Execucao()
                                      && !inicioExecucao.isNull() && !dono.Inicio.isNull()
                                      && dono.Inicio <= inicioExecucao;
        }
        q.close();
        if (existe) {
            // Held by the turn's holder: the name is the holder's now. Free: the terminal that
            // recorded it gave the turn back, or died, and another may hold the turn now.
            try {
                Query l(AConexao, QStringLiteral("SELECT ID_VENDA FROM VENDAS_EM_CONVERSA WHERE ID_VENDA = :V WITH LOCK"));
                l.setTransaction(&t);
                l.param(QStringLiteral("V")).setInteger(AVenda);
                l.open();
                l.close();
            } catch (const DbError& e) {
                if (!e.isLockConflict())
                    throw;
                dono.Vivo = true;
            }
        }
        t.rollback();
    } catch (const std::exception&) {
        FailureLog::reportCurrent(QStringLiteral("Vez da venda com a SEFAZ: ler o terminal"));
        dono.Vivo = false;
    }
    return dono;
}

} // namespace

QString TVezVenda::EmConversa(Connection& AConexao, int AVenda)
{
    return lerDono(AConexao, AVenda).Vivo ? MensagemOcupada(AConexao, AVenda) : QString();
}

QString TVezVenda::MensagemOcupada(Connection& AConexao, int AVenda)
{
    const TDono dono = lerDono(AConexao, AVenda);
    // Held by no request that recorded itself: a turn taken an instant ago, or a short write of
    // the NF-e wizard's draft.
    const QString acao = !dono.Vivo ? QStringLiteral("transmitida ou alterada")
        : dono.Acao.isEmpty()       ? Texto(TAcao::Transmissao)
                                    : dono.Acao;
    const QString onde = dono.Vivo && !dono.Terminal.isEmpty() ? QStringLiteral("no terminal %1").arg(dono.Terminal)
                                                               : QStringLiteral("em outro terminal");
    // Since when, and what frees a turn whose terminal died with it: its attachment's end, which
    // the server's keep-alive brings within minutes of a cut cable or power.
    const QString desde = dono.Vivo && !dono.Inicio.isNull()
                              ? QStringLiteral(" desde ") + FormatDateTime(u"dd/mm/yyyy hh:nn:ss", dono.Inicio)
                              : QString();
    const QString livre = dono.Vivo ? QStringLiteral("\r\nSe esse terminal foi desligado ou perdeu a rede no meio, o "
                                                     "servidor libera a venda em poucos minutos; fechar o Zavo naquele "
                                                     "terminal também a libera.")
                                    : QString();
    // This very terminal took it before this run began, and no attachment of this run holds it:
    // the run that died with a power cut or a lost cable still holds it on the server, and no one
    // here can give it back.
    const QString aqui = TerminalAtual().trimmed();
    if (dono.Vivo && dono.AntesDestaExecucao && !aqui.isEmpty() && dono.Terminal.compare(aqui, Qt::CaseInsensitive) == 0)
        return QStringLiteral("A venda %1 ainda está presa a este terminal (%2)%3, por uma execução do Zavo anterior a "
                              "esta, que foi desligada ou perdeu a rede; nada foi feito agora.\r\nO servidor a libera "
                              "em poucos minutos, quando perceber que aquela conexão caiu; reiniciar o serviço do "
                              "Firebird no servidor também a libera. Depois tente de novo.")
            .arg(AVenda)
            .arg(dono.Terminal, desde);
    return QStringLiteral("A venda %1 está sendo %2 %3%4; aguarde o fim e tente de novo: nada foi feito por este "
                          "terminal.%5")
        .arg(AVenda)
        .arg(acao, onde, desde, livre);
}

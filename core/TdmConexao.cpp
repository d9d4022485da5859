/*
 * Holds the program's single database attachment, DBConexao, together with its default transaction
 * and shared queries, reached through the global dmConexao and ConexaoDoPrograma. Conectar turns
 * saved settings into connection parameters, prepares and lock-guards an embedded database file,
 * opens the attachment and, on the first connection of the run, marks the run's start for
 * TVezVenda. InicializarTerminal then claims this computer's row of CONFIG_TERMINAIS for the
 * selected company, refreshes its IP or logs its creation, and makes it the session's active
 * terminal. The computer's name, identity and IP come from settable providers, else from the
 * system. Each step's failure is raised again with a prefix by relancar.
 */
#include "core/TdmConexao.h"

#include <exception>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QSysInfo>
#include <QUuid>

#include "core/CriarBancoNovo.h"
#include "core/TClassificacaoErro.h"
#include "core/TGerenciadorLog.h"
#include "core/TLembreteNFCeOffline.h"
#include "core/TMensagensAdiadas.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TVezVenda.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Format.h"
#include "platform/paths/DataRoot.h"

// The destructor clears this only while it points at that object; ConexaoDoPrograma raises while
// it is null.
TdmConexao* dmConexao = nullptr;

namespace {

// The failure of a step with the step's prefix; a DbError keeps its codes.
[[noreturn]] void relancar(const QString& prefixo)
{
    // Must run inside a catch block, since the bare throw raises the exception in flight again.
    // DbError is caught before PlatformError so it keeps its codes; any other std::exception
    // becomes a PlatformError, and an exception not derived from std::exception leaves unchanged.
    try {
        throw;
    } catch (const DbError& e) {
        throw DbError(prefixo + e.mensagem(), e);
    } catch (const PlatformError& e) {
        throw PlatformError(prefixo + e.mensagem());
    } catch (const std::exception& e) {
        throw PlatformError(prefixo + QString::fromLocal8Bit(e.what()));
    }
}

// The sessions' values that QryCaixaUsuario binds.
TParametrosCaixaUsuario parametrosDaSessao()
{
    TParametrosCaixaUsuario p;
    // A missing session leaves its field at the struct's default.
    if (SessaoEmpresa)
        p.EMPRESA = SessaoEmpresa->DadosEmpresa().EMPRESA;
    if (SessaoUsuario)
        p.ID_USUARIO = SessaoUsuario->UsuarioID();
    return p;
}

int usuarioDaSessao()
{
    // Zero when no user session exists.
    return SessaoUsuario ? SessaoUsuario->UsuarioID() : 0;
}

// The row of CONFIG_TERMINAIS that is this computer's in company AEmpresa, claimed in one
// transaction: its own row; else the rows an older version left under its short name (adopted,
// every company's of that name at once, where this computer has none yet); else a new row, with
// the first-start defaults, under the first free name. A computer of the same name claiming at the
// same instant is met by the row locks and the keys (a computer has one row per company): the
// claim is asked again and finds what the other left.
struct TTerminalReivindicado
{
    QString Nome;
    // True only when a new row was inserted; InicializarTerminal then logs a creation instead of
    // refreshing the row's IP.
    bool Criado = false;
};

QString nomeDoTerminalDoComputador(Connection& AConexao, Transaction& ATransacao, const QString& ASql,
                                   int AEmpresa, const QString& AIdentidade)
{
    Query q(AConexao, ASql);
    q.setTransaction(&ATransacao);
    q.param(QStringLiteral("ID")).setString(AIdentidade);
    // EMPRESA is bound only when AEmpresa is above zero, so a caller passing 0 must give SQL
    // without that parameter; the result is the first column of the first row, empty when there is
    // none.
    if (AEmpresa > 0)
        q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.open();
    const QString nome = q.isEmpty() ? QString() : q.field(0).asString();
    q.close();
    return nome;
}

TTerminalReivindicado reivindicarTerminalDoComputador(Connection& AConexao, int AEmpresa, const QString& AIdentidade,
                                                     const QString& ANomeCurto, const QString& AIp)
{
    // A lock conflict or key violation from a same-named computer claiming at once rolls back and
    // asks again, up to ten tries; any other error, or the tenth failure, goes up.
    constexpr int tentativas = 10;
    for (int tentativa = 1;; ++tentativa) {
        Transaction t(AConexao);
        t.start();
        try {
            const QString sqlDaEmpresa = QStringLiteral(
                "SELECT NOME FROM CONFIG_TERMINAIS WHERE EMPRESA = :EMPRESA AND ID_COMPUTADOR = :ID");
            QString nome = nomeDoTerminalDoComputador(AConexao, t, sqlDaEmpresa, AEmpresa, AIdentidade);
            // This computer already owns a row in this company: committed with nothing written.
            if (!nome.isEmpty()) {
                t.commit();
                return {nome, false};
            }
            // The name this computer has in another company, else its short name.
            nome = nomeDoTerminalDoComputador(
                AConexao, t,
                QStringLiteral("SELECT FIRST 1 NOME FROM CONFIG_TERMINAIS WHERE ID_COMPUTADOR = :ID ORDER BY EMPRESA"),
                0, AIdentidade);
            if (nome.isEmpty())
                nome = ANomeCurto;
            {
                // Gives this identity to every company's unowned row of that name, except in
                // companies where the computer already owns a row, so one statement adopts across
                // companies and keeps one row per computer per company.
                Query adota(AConexao, QStringLiteral(
                    "UPDATE CONFIG_TERMINAIS T SET T.ID_COMPUTADOR = :ID WHERE T.NOME = :NOME AND T.ID_COMPUTADOR IS "
                    "NULL AND NOT EXISTS (SELECT 1 FROM CONFIG_TERMINAIS O WHERE O.EMPRESA = T.EMPRESA AND "
                    "O.ID_COMPUTADOR = :ID)"));
                adota.setTransaction(&t);
                adota.param(QStringLiteral("ID")).setString(AIdentidade);
                adota.param(QStringLiteral("NOME")).setString(nome);
                adota.execute();
            }
            // Read again: adoption may have left nothing in this company (no unowned row of that
            // name there), and then a new row is made.
            const QString adotado = nomeDoTerminalDoComputador(AConexao, t, sqlDaEmpresa, AEmpresa, AIdentidade);
            if (!adotado.isEmpty()) {
                t.commit();
                return {adotado, false};
            }
            // A row of its own under the first name free in this company.
            QString livre;
            // Tries the name, then name-2, name-3 and so on, ignoring case, until one is unused in
            // this company; with CAIXA and CAIXA-2 taken, the new row is CAIXA-3.
            for (int n = 1; livre.isEmpty(); ++n) {
                const QString candidato = n == 1 ? nome : QStringLiteral("%1-%2").arg(nome).arg(n);
                Query q(AConexao, QStringLiteral(
                    "SELECT 1 FROM CONFIG_TERMINAIS WHERE EMPRESA = :EMPRESA AND UPPER(NOME) = UPPER(:NOME)"));
                q.setTransaction(&t);
                q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
                q.param(QStringLiteral("NOME")).setString(candidato);
                q.open();
                if (q.isEmpty())
                    livre = candidato;
                q.close();
            }
            // Inserted in the same transaction as the name search, so a claim racing for the same
            // name meets the lock or key and the loop asks again.
            Query ins(AConexao, QStringLiteral(
                "INSERT INTO CONFIG_TERMINAIS (NOME, ID_COMPUTADOR, IP, EMPRESA, IMPRIME, USAGAVETA, TIPOIMPRESSORA, "
                "SERIE, NVIAS, VERSAO, NUMERACAO_INICIAL, MODELO, PORTA, VELOCIDADE, EH_CAIXA, DT_ULTIMA_ATUALIZACAO, "
                "DATA_SISTEMA) VALUES (:NOME, :ID, :IP, :EMPRESA, 'NAO', 'NAO', '1', '1', 1, '001', 1, 'BEMATECH', "
                "'COM2', 115200, 'SIM', :DT_ATUALIZACAO, :DATA_SISTEMA)"));
            ins.setTransaction(&t);
            ins.param(QStringLiteral("NOME")).setString(livre);
            ins.param(QStringLiteral("ID")).setString(AIdentidade);
            ins.param(QStringLiteral("IP")).setString(AIp);
            ins.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
            ins.param(QStringLiteral("DT_ATUALIZACAO")).setDateTime(TDateTime::agora());
            ins.param(QStringLiteral("DATA_SISTEMA")).setDateTime(TDateTime::hoje());
            ins.execute();
            t.commit();
            return {livre, true};
        } catch (const DbError& e) {
            // Rolled back before deciding, so a retry starts with a fresh view of what the other
            // claim left.
            t.rollback();
            if ((!e.isLockConflict() && !e.isUniqueKeyViolation()) || tentativa >= tentativas)
                throw;
        }
    }
}

void logarTerminal(const QString& formulario, const QString& acao, const QString& detalhes,
                   TNivelLog nivel = TNivelLog::nlInfo)
{
    // Logged under the category TERMINAL with the session's user, or 0 when there is none.
    TGerenciadorLog::LogarSistema(usuarioDaSessao(), QStringLiteral("TERMINAL"), formulario, acao,
                                  detalhes, nivel);
}

} // namespace

Connection& ConexaoDoPrograma()
{
    if (!dmConexao)
        throw DbError(QStringLiteral("Sem conexão com o banco de dados"));
    return dmConexao->DBConexao;
}

TdmConexao::TdmConexao()
    : FDTransacao(DBConexao.defaultTransaction()),
      QryConsulta(DBConexao),
      QryExecute(DBConexao),
      QryNFCe_OFF(DBConexao, TLembreteNFCeOffline::Sql),
      QryTerminal(DBConexao, QStringLiteral("SELECT * FROM CONFIG_TERMINAIS ORDER BY NOME")),
      QryCaixaUsuario(DBConexao, QStringLiteral("SELECT \n"
                                                "  ID,\n"
                                                "  ID_USUARIO,\n"
                                                "  DATA_ABRE_CAIXA,\n"
                                                "  HORA_ABRE_CAIXA,\n"
                                                "  VLR_ABRE_CAIXA,\n"
                                                "  NOME_TERMINAL\n"
                                                "FROM CAIXA \n"
                                                "WHERE STATUS = 'ABERTO'\n"
                                                "  AND ID_USUARIO    = :ID_USUARIO\n"
                                                "  AND EMPRESA       = :EMPRESA\n"
                                                "  AND NOME_TERMINAL = :NOME_TERMINAL\n"
                                                "ORDER BY DATA_ABRE_CAIXA DESC, ID DESC\n"
                                                "ROWS 1;")),
      QryConfiguraPermissao(DBConexao, QStringLiteral("SELECT PERMISSAO_USUARIO.IDPERMISSAO_USUARIO,\n"
                                                      "  PERMISSAO_USUARIO.IDFORMULARIO,\n"
                                                      "  PERMISSAO_USUARIO.IDUSUARIO,\n"
                                                      "  PERMISSAO_USUARIO.IDEMPRESA,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_INCLUIR,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_EXCLUIR,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_EDITAR,\n"
                                                      "  PERMISSAO_USUARIO.PERMISSAO_VISUALIZAR,\n"
                                                      "  FORMULARIO.NOME_FORMULARIO,\n"
                                                      "  FORMULARIO.TITULO_FORMULARIO\n"
                                                      "FROM PERMISSAO_USUARIO\n"
                                                      "LEFT OUTER JOIN FORMULARIO\n"
                                                      "  ON FORMULARIO.IDFORMULARIO = PERMISSAO_USUARIO.IDFORMULARIO\n"
                                                      "WHERE PERMISSAO_USUARIO.IDUSUARIO = :IDUSUARIO")),
      QryFormularios(DBConexao, QStringLiteral("SELECT IDFORMULARIO, NOME_FORMULARIO, TITULO_FORMULARIO, CATEGORIA,\n"
                                               "  STATUS_FORMULARIO, ORDEM_EXIBICAO\n"
                                               "FROM FORMULARIO\n"
                                               "WHERE STATUS_FORMULARIO = 'ATIVO'\n"
                                               "ORDER BY CATEGORIA, ORDEM_EXIBICAO, TITULO_FORMULARIO"))
{
    // Parameters are bound just before each open, so the query uses the company, user and terminal
    // name of that moment.
    QryCaixaUsuario.setBeforeOpen([this](Query&) { QryCaixaUsuarioBeforeOpen(); });
    // No window waits for the user while a posting of this connection holds its locks.
    TMensagensAdiadas::InstalarNaConexao(DBConexao);
}

TdmConexao::~TdmConexao()
{
    if (dmConexao == this)
        dmConexao = nullptr;
}

ConnectionParams TdmConexao::ParametrosConexao(const TDadosBancoDados& ADados, const QString& ASenha)
{
    ConnectionParams p;
    p.server = ADados.Endereco.trimmed();
    p.database = ADados.BancoDados;
    // Firebird's usual port, 3050, when the settings give zero or less.
    p.port = ADados.Porta > 0 ? ADados.Porta : 3050;
    // The user the settings name (SYSDBA when none), with the settings' password.
    p.user = ADados.Usuario.trimmed().isEmpty() ? QStringLiteral("SYSDBA") : ADados.Usuario.trimmed();
    p.password = ASenha;
    // A relative path for an embedded database is resolved under the program's data folder, so the
    // same settings work from any working directory.
    if (p.isEmbedded() && QFileInfo(p.database).isRelative())
        p.database = QDir::cleanPath(DataRoot::path(p.database));
    return p;
}

void TdmConexao::Conectar(const TDadosBancoDados& ADados, const QString& ASenha)
{
    const ConnectionParams p = ParametrosConexao(ADados, ASenha);
    PrepararBancoEmbarcado(p);
    // Another program upgrading this database on a copy (AtualizarEmCopia) ends first: it must
    // not copy a file being attached to.
    Checkpoint::reach(QStringLiteral("conexao.travar"));
    // The lock file is taken only for an embedded database and is held only until this function
    // returns, covering the open against a copy being made elsewhere.
    const std::unique_ptr<QLockFile> trava = p.isEmbedded() ? TravarBancoEmbarcado(p.database) : nullptr;
    DBConexao.open(p);
    // The program's run begins with its first connection: a turn another run took before under
    // this terminal's name is an earlier run's.
    if (!FExecucaoMarcada) {
        FExecucaoMarcada = true;
        TVezVenda::ComecarExecucao(DBConexao);
    }
}

QString TdmConexao::ExplicarFalhaConexao(const QString& AErro, const QString& ABanco)
{
    // Matches two server messages by substring, ignoring case, and returns advice for the user;
    // empty for any other error, so the caller shows its own text.
    if (AErro.contains(QStringLiteral("already opened with engine instance"), Qt::CaseInsensitive))
        return QStringLiteral("O banco de dados %1 já está aberto por outro programa (outro Zavo, ou o isql-fb).\r\n"
                              "Feche o outro programa e abra o Zavo de novo.")
            .arg(ABanco);
    if (AErro.contains(QStringLiteral("no permission for read-write access"), Qt::CaseInsensitive))
        return QStringLiteral("Sem permissão para gravar no banco de dados %1.\r\n"
                              "Dê ao usuário que abre o Zavo permissão de leitura e escrita na pasta %2 e no "
                              "arquivo do banco, e abra o Zavo de novo.")
            .arg(ABanco, QFileInfo(ABanco).absolutePath());
    return {};
}

bool TdmConexao::EstaConectado() const
{
    return DBConexao.isOpen();
}

void TdmConexao::Desconectar()
{
    try {
        DBConexao.close();
    } catch (...) {
        relancar(QStringLiteral("Erro ao desconectar do banco: "));
    }
}

void TdmConexao::IniciarTransacao()
{
    try {
        // Starts only when inactive, so a second call does nothing; ConfirmarTransacao and
        // CancelarTransacao likewise do nothing when none is active.
        if (!FDTransacao.isActive())
            FDTransacao.start();
    } catch (...) {
        relancar(QStringLiteral("Erro ao iniciar transação: "));
    }
}

void TdmConexao::ConfirmarTransacao()
{
    try {
        if (FDTransacao.isActive())
            FDTransacao.commit();
    } catch (...) {
        relancar(QStringLiteral("Erro ao confirmar transação: "));
    }
}

void TdmConexao::CancelarTransacao()
{
    try {
        if (FDTransacao.isActive())
            FDTransacao.rollback();
    } catch (...) {
        relancar(QStringLiteral("Erro ao cancelar transação: "));
    }
}

bool TdmConexao::EmTransacao() const
{
    // Asks the connection, not FDTransacao alone.
    return DBConexao.inTransaction();
}

void TdmConexao::QryCaixaUsuarioBeforeOpen()
{
    // A provider set through DefinirProvedorCaixaUsuario wins over the sessions; NomeTerminal is
    // bound as it stands, so it names the claimed terminal only after InicializarTerminal ran.
    const TParametrosCaixaUsuario p = FProvedorCaixaUsuario ? FProvedorCaixaUsuario() : parametrosDaSessao();
    QryCaixaUsuario.param(QStringLiteral("EMPRESA")).setInteger(p.EMPRESA);
    QryCaixaUsuario.param(QStringLiteral("ID_USUARIO")).setInteger(p.ID_USUARIO);
    QryCaixaUsuario.param(QStringLiteral("NOME_TERMINAL")).setString(NomeTerminal);
}

void TdmConexao::DefinirProvedorCaixaUsuario(TProvedorCaixaUsuario AProvedor)
{
    FProvedorCaixaUsuario = std::move(AProvedor);
}

QString TdmConexao::Getcomputer() const
{
    if (FProvedorNomeComputador)
        return FProvedorNomeComputador();
    // The host name up to its first dot: caixa01.loja.local gives caixa01.
    return QSysInfo::machineHostName().section(u'.', 0, 0);
}

QString TdmConexao::EnderecoIPLocal() const
{
    if (FProvedorEnderecoIP)
        return FProvedorEnderecoIP();
    const auto exigidas = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if ((flags & exigidas) != exigidas || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entrada : interface.addressEntries())
            if (entrada.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entrada.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

void TdmConexao::DefinirProvedorNomeComputador(std::function<QString()> AProvedor)
{
    FProvedorNomeComputador = std::move(AProvedor);
}

QString TdmConexao::IdentidadeComputador() const
{
    if (FProvedorIdentidade)
        return FProvedorIdentidade();
    // The system's machine id when it gives one; otherwise an id read from, or first written to, a
    // file beside the program's data.
    QString maquina = QString::fromLatin1(QSysInfo::machineUniqueId()).trimmed();
    if (maquina.isEmpty()) {
        // No machine id from the system: one made once and kept beside the program's data.
        const QString arquivo = DataRoot::path(QStringLiteral("computador.id"));
        QFile lido(arquivo);
        if (lido.open(QIODevice::ReadOnly))
            maquina = QString::fromLatin1(lido.readAll()).trimmed();
        if (maquina.isEmpty()) {
            maquina = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // QSaveFile replaces the file only on commit. A failure raises, because an id not kept
            // would differ at the next start, and the terminal's row, found by this id, would not
            // be found again.
            QSaveFile gravado(arquivo);
            if (!gravado.open(QIODevice::WriteOnly) || gravado.write(maquina.toLatin1()) < 0 || !gravado.commit())
                throw PlatformError(QStringLiteral("Não foi possível gravar a identificação deste computador em %1.")
                                        .arg(arquivo));
        }
    }
    // The id plus '@' plus the full host name, cut to 120 characters, so two computers with the
    // same host name still differ.
    return (maquina + u'@' + QSysInfo::machineHostName()).left(120);
}

void TdmConexao::DefinirProvedorIdentidadeComputador(std::function<QString()> AProvedor)
{
    FProvedorIdentidade = std::move(AProvedor);
}

void TdmConexao::DefinirProvedorEnderecoIP(std::function<QString()> AProvedor)
{
    FProvedorEnderecoIP = std::move(AProvedor);
}

void TdmConexao::InicializarTerminal()
{
    // A company must be selected, since the claim and every row it touches belong to one company.
    if (!SessaoEmpresa || !SessaoEmpresa->EmpresaSelecionada())
        throw PlatformError(QStringLiteral(
            "Empresa não selecionada. Selecione uma empresa antes de inicializar o terminal."));
    // Set to the host name first, so the error log below names something even when the claim
    // fails.
    NomeTerminal = Getcomputer();
    const TDadosEmpresa& empresa = SessaoEmpresa->DadosEmpresa();
    const int codigoEmpresa = empresa.EMPRESA;
    try {
        const QString ip = EnderecoIPLocal();
        const TTerminalReivindicado terminal =
            reivindicarTerminalDoComputador(DBConexao, codigoEmpresa, IdentidadeComputador(), Getcomputer(), ip);
        NomeTerminal = terminal.Nome;

        // An existing row gets its IP and update time refreshed, matched by name and company; a
        // row made just now already has both.
        if (!terminal.Criado) {
            QryTerminal.setSql(QStringLiteral(
                "UPDATE CONFIG_TERMINAIS SET IP = :IP, DT_ULTIMA_ATUALIZACAO = :DT_ATUALIZACAO "
                "WHERE NOME = :NOME AND EMPRESA = :EMPRESA"));
            QryTerminal.param(QStringLiteral("IP")).setString(ip);
            QryTerminal.param(QStringLiteral("DT_ATUALIZACAO")).setDateTime(TDateTime::agora());
            QryTerminal.param(QStringLiteral("NOME")).setString(NomeTerminal);
            QryTerminal.param(QStringLiteral("EMPRESA")).setInteger(codigoEmpresa);
            QryTerminal.execute();
            // Commits with retaining, which keeps the default transaction open for the queries
            // that use it.
            if (FDTransacao.isActive())
                FDTransacao.commitRetaining();
            logarTerminal(QStringLiteral("ATUALIZACAO"), QStringLiteral("IP_ATUALIZADO"),
                          Format(u"Terminal: %s - IP: %s", {NomeTerminal, ip}));
        } else {
            logarTerminal(QStringLiteral("CRIACAO"), QStringLiteral("TERMINAL_CRIADO"),
                          Format(u"Terminal criado: %s - Empresa: %d - IP: %s", {NomeTerminal, codigoEmpresa, ip}));
        }
        // Reloaded before the active terminal is set, so a row created just now is among the
        // terminals.
        SessaoEmpresa->RecarregarTerminais();

        SessaoEmpresa->DefinirTerminalAtivo(NomeTerminal);
        logarTerminal(QStringLiteral("INICIALIZACAO"), QStringLiteral("TERMINAL_INICIALIZADO"),
                      Format(u"Terminal: %s - Empresa: %d (%s) - Usuário: %d",
                             {NomeTerminal, codigoEmpresa, empresa.RAZAO_SOCIAL, usuarioDaSessao()}));
    } catch (const std::exception& erro) {
        // Logged with the terminal name reached so far, then raised again with the prefix;
        // relancar must stay inside this catch.
        logarTerminal(QStringLiteral("INICIALIZACAO"), QStringLiteral("ERRO_INICIALIZAR_TERMINAL"),
                      Format(u"Erro: %s - Terminal: %s - Empresa: %d",
                             {TClassificacaoErro::Mensagem(erro), NomeTerminal, codigoEmpresa}),
                      TNivelLog::nlError);
        relancar(QStringLiteral("Erro ao inicializar terminal: "));
    }
}

/*
 * Implements the helpers of the TestSessoes fixture, all working on the data module's connection
 * dm.DBConexao. Statements run with values bound by name, and readers return the first value of a
 * query, the LOG_SISTEMA rows, or the lines of the system log and message files. Other helpers
 * insert company and user rows, and write a sale's payment rows while the sale briefly looks open.
 * ligarValor is the one place that maps a QVariant to a typed parameter, and both executar and
 * valor go through it.
 */
#include "tests/support/TestSessoes.h"

#include "tests/support/SituacaoDeTeste.h"

#include <QFile>

#include "core/TArquivoMensagens.h"
#include "core/TGerenciadorLog.h"
#include "platform/db/Query.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace {

QStringList linhasDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives an empty list, the same as an empty file; blank lines,
    // including the one after a trailing newline, are dropped.
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

void TestSessoes::ligarValor(Parameter& p, const QVariant& v)
{
    // The checks compare exact meta types, so a QVariant holding, say, a qint64 or a double falls
    // to the last branch and is bound as its text.
    if (!v.isValid())
        p.setNull();
    else if (v.metaType() == QMetaType::fromType<int>())
        p.setInteger(v.toInt());
    else if (v.metaType() == QMetaType::fromType<QByteArray>())
        p.setBytes(v.toByteArray());
    else if (v.metaType() == QMetaType::fromType<Currency>())
        p.setCurrency(v.value<Currency>());
    else if (v.metaType() == QMetaType::fromType<TDateTime>())
        p.setDateTime(v.value<TDateTime>());
    else
        p.setString(v.toString());
}

void TestSessoes::executar(const QString& sql, Valores valores)
{
    Query q(dm.DBConexao, sql);
    for (const auto& [nome, v] : valores)
        ligarValor(q.param(QString::fromLatin1(nome)), v);
    q.execute();
}

QString TestSessoes::valor(const QString& sql, Valores valores)
{
    Query q(dm.DBConexao, sql);
    for (const auto& [nome, v] : valores)
        ligarValor(q.param(QString::fromLatin1(nome)), v);
    q.open();
    // Reads field 0 of the row the query stands on right after open.
    return q.field(0).asString();
}

void TestSessoes::inserirEmpresa(int codigo, const QString& razao, const QString& cnpj)
{
    executar(QStringLiteral("INSERT INTO CONFIG_EMPRESAS (EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ) "
                            "VALUES (:E, :R, :F, :C)"),
             {{"E", codigo}, {"R", razao}, {"F", QStringLiteral("Fantasia ") + razao}, {"C", cnpj}});
}

void TestSessoes::inserirUsuario(int codigo, const QString& nome, const QString& nivel, int fkEmpresa,
                                 const QString& ativo)
{
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) "
                            "VALUES (:C, :N, :U, :L, :E, :A)"),
             {{"C", codigo}, {"N", nome}, {"U", nome.toLower()}, {"L", nivel}, {"E", fkEmpresa}, {"A", ativo}});
}

void TestSessoes::garantirUsuarioDaSessao()
{
    // The company falls back to 1 when no company is selected, and the login falls back to the
    // lowercased name when the session has none.
    const QString nome = usuario.NomeUsuario();
    // The SELECT from RDB$DATABASE yields its single row only when no user has the session's code,
    // so a second call, or a test that already inserted that user, inserts nothing.
    executar(QStringLiteral("INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) "
                            "SELECT :C, :N, :U, 'ADMIN', :E, 'SIM' FROM RDB$DATABASE "
                            "WHERE NOT EXISTS (SELECT 1 FROM CAD_USUARIO WHERE CODIGO = :C)"),
             {{"C", usuario.UsuarioID()},
              {"N", nome},
              {"U", usuario.LoginUsuario().isEmpty() ? nome.toLower() : usuario.LoginUsuario()},
              {"E", empresa.EmpresaSelecionada() ? empresa.DadosEmpresa().EMPRESA : 1}});
}

QStringList TestSessoes::linhasLogSistema()
{
    Query q(dm.DBConexao, QStringLiteral("SELECT MODULO, FORMULARIO, ACAO, DETALHES, ID_USUARIO FROM "
                                         "LOG_SISTEMA ORDER BY ID_LOG"));
    q.open();
    QStringList r;
    while (!q.eof()) {
        QStringList partes;
        for (int i = 0; i < q.fieldCount(); ++i)
            partes.append(q.field(i).asString());
        r.append(partes.join(u'|'));
        q.next();
    }
    return r;
}

QStringList TestSessoes::linhasArquivoSistema()
{
    // The buffer is flushed first; otherwise lines logged since the last flush would be missing
    // from the file read.
    TGerenciadorLog::FlushLogs();
    return linhasDoArquivo(TGerenciadorLog::CaminhoArquivoLog(QStringLiteral("sistema_")));
}

QStringList TestSessoes::linhasMensagens() const
{
    return linhasDoArquivo(TArquivoMensagens::Caminho());
}

void TestSessoes::comVendaAberta(int venda, const std::function<void()>& escrever)
{
    // The six columns saved and restored, in the same order as the SELECT below and as the
    // parameters :C0 to :C5.
    static const char* const colunas[] = {"STATUS", "OPERACAO", "NFE_TRANSMITIDO", "NFE_SITUACAOCODIGO",
                                          "NFE_PROTOCOLOUSO", "NFE_PROTOCOLO_DENEGACAO"};
    QList<QVariant> antes;
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT STATUS, OPERACAO, NFE_TRANSMITIDO, NFE_SITUACAOCODIGO, "
                                             "NFE_PROTOCOLOUSO, NFE_PROTOCOLO_DENEGACAO FROM VENDAS WHERE CODIGO = :V"));
        q.param(QStringLiteral("V")).setInteger(venda);
        q.open();
        // A missing sale (eof) or a NULL column is remembered as an invalid QVariant, and every
        // other value as its text.
        for (int i = 0; i < 6; ++i)
            antes << (q.eof() || q.field(i).isNull() ? QVariant() : QVariant(q.field(i).asString()));
    }
    // No move of the program reopens a sale: both writes go around the trigger of its moves.
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'ABERTO', OPERACAO = NULL, NFE_TRANSMITIDO = NULL, "
                                "NFE_SITUACAOCODIGO = NULL, NFE_PROTOCOLOUSO = NULL, NFE_PROTOCOLO_DENEGACAO = NULL "
                                "WHERE CODIGO = :V"),
                 {{"V", venda}});
    });
    // escrever runs outside ComoVersaoAntiga, so its writes meet the database's checks while the
    // sale holds the open state.
    escrever();
    QStringList sets;
    for (int i = 0; i < 6; ++i)
        sets << QStringLiteral("%1 = :C%2").arg(QString::fromLatin1(colunas[i])).arg(i);
    Query volta(dm.DBConexao, QStringLiteral("UPDATE VENDAS SET %1 WHERE CODIGO = :V").arg(sets.join(QStringLiteral(", "))));
    for (int i = 0; i < 6; ++i) {
        Parameter& p = volta.param(QStringLiteral("C%1").arg(i));
        // Each saved value is bound back as the text it was read as, and NULL stays NULL.
        if (antes.at(i).isNull())
            p.setNull();
        else
            p.setString(antes.at(i).toString());
    }
    volta.param(QStringLiteral("V")).setInteger(venda);
    // The restore also runs inside ComoVersaoAntiga, like the write that reopened the sale.
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] { volta.execute(); });
}

#include "tests/support/TestSessoes.h"

#include <QFile>

#include "core/TArquivoMensagens.h"
#include "core/TGerenciadorLog.h"
#include "platform/money/Currency.h"
#include "platform/money/TDateTime.h"

namespace {

QStringList linhasDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

void TestSessoes::ligarValor(Parameter& p, const QVariant& v)
{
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
    TGerenciadorLog::FlushLogs();
    return linhasDoArquivo(TGerenciadorLog::CaminhoArquivoLog(QStringLiteral("sistema_")));
}

QStringList TestSessoes::linhasMensagens() const
{
    return linhasDoArquivo(TArquivoMensagens::Caminho());
}

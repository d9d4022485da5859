#include "core/administracao/TfrmBackup.h"

#include <csignal>
#include <filesystem>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "core/administracao/EncerramentoPrograma.h"
#include "core/administracao/RestauracaoSegura.h"
#include "platform/db/Services.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/Gbak.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestSessoes.h"

namespace {

QStringList linhasDe(Connection& c)
{
    Query q(c, QStringLiteral("SELECT ID || ':' || NOME FROM T_BACKUP ORDER BY ID"));
    QStringList r;
    for (q.open(); !q.eof(); q.next())
        r.append(q.field(0).asString());
    return r;
}

QStringList linhasDoArquivo(const QString& caminho)
{
    ConnectionParams p;
    p.database = caminho;
    Connection c;
    c.open(p);
    QStringList r = linhasDe(c);
    c.close();
    return r;
}

// The window on the session fixture's database, with a small table of its own; the user logged in
// is the administrator unless a test logs another; the forced shut-down is counted.
class Backup : public TestSessoes
{
protected:
    void SetUp() override
    {
        executar(QStringLiteral("CREATE TABLE T_BACKUP (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))"));
        for (int i = 1; i <= 3; ++i)
            executar(QStringLiteral("INSERT INTO T_BACKUP VALUES (:I, :N)"), {{"I", i}, {"N", QStringLiteral("pão %1").arg(i)}});
        inserirEmpresa(1, QStringLiteral("MERCADO"));
        inserirUsuario(1, QStringLiteral("DONO"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
        DefinirForcarFechamento([this] { ++FFechamentos; });
    }
    void TearDown() override { DefinirForcarFechamento({}); }

    TfrmBackup& abrir()
    {
        FJanela.reset(CriarFormulario<TfrmBackup>(nullptr));
        FJanela->setAttribute(Qt::WA_DeleteOnClose, false);
        FJanela->show();
        return *FJanela;
    }
    void esperar()
    {
        QSignalSpy fim(FJanela.get(), &TfrmBackup::OperacaoConcluida);
        ASSERT_TRUE(fim.wait(180000));
    }
    // The texts shown, without the user's name in front.
    QStringList textos() const
    {
        QStringList r;
        for (const auto& m : tela.messages())
            r.append(m.text.startsWith(QStringLiteral("DONO, \r\n")) ? m.text.mid(8) : m.text);
        return r;
    }
    QString logBackup() const { return FJanela->memoLogBackup->toPlainText(); }
    QString logRestore() const { return FJanela->memoLogRestore->toPlainText(); }

    int FFechamentos = 0;
    std::unique_ptr<TfrmBackup> FJanela;
};

TEST(FormatarTamanho, BytesKbMbGb)
{
    const std::pair<qint64, const char*> casos[] = {{0, "0 bytes"},          {512, "512 bytes"},
                                                    {1023, "1023 bytes"},    {1024, "1,00 KB"},
                                                    {1536, "1,50 KB"},       {1048576, "1,00 MB"},
                                                    {1610612736, "1,50 GB"}, {5368709120, "5,00 GB"}};
    for (const auto& [bytes, texto] : casos)
        EXPECT_EQ(TfrmBackup::FormatarTamanho(bytes), QString::fromLatin1(texto)) << bytes;
}

TEST(CaminhoRestore, AntesDaExtensao)
{
    const std::pair<const char*, const char*> casos[] = {
        {"/home/loja/Zavo/DB/Zavo.FDB", "/home/loja/Zavo/DB/Zavo_restore.FDB"},
        {"C:\\Zavo\\DB\\Zavo.FDB", "C:\\Zavo\\DB\\Zavo_restore.FDB"},
        {"/dados.loja/Zavo", "/dados.loja/Zavo_restore"},
        {"Zavo.fdb", "Zavo_restore.fdb"}};
    for (const auto& [caminho, restore] : casos)
        EXPECT_EQ(TfrmBackup::CaminhoRestore(QString::fromLatin1(caminho)), QString::fromLatin1(restore)) << caminho;
}

TEST_F(Backup, IdaEVoltaEmbarcadaComHistoricoPeloNomeDoArquivo)
{
    IniFile(DataRoot::path(QStringLiteral("backup.ini"))).writeBool(QStringLiteral("Backup"), QStringLiteral("IgnoreChecksums"), true);
    TfrmBackup& janela = abrir();
    EXPECT_EQ(janela.CaminhoBanco(), banco.banco().path());
    EXPECT_EQ(janela.lblUltimoBackup->text(), QStringLiteral("Nenhum backup encontrado"));
    EXPECT_TRUE(janela.chkIgnoreChecksums->isChecked());
    EXPECT_FALSE(janela.chkIgnoreChecksums->isEnabled());
    EXPECT_EQ(janela.chkIgnoreChecksums->toolTip(), QStringLiteral("Opção não disponível"));
    const QString arquivo = janela.edtCaminhoBackup->text();
    EXPECT_EQ(arquivo, DataRoot::path(QStringLiteral("DB/Backups/Backup_20250731_102030.fbk")));

    janela.btnExecutarBackupClick();
    EXPECT_FALSE(dm.EstaConectado());
    esperar();
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Backup realizado com sucesso!\r\nArquivo: ") + arquivo});
    EXPECT_NE(janela.lblUltimoBackup->text(), QStringLiteral("Nenhum backup encontrado"));
    EXPECT_TRUE(janela.lblTamanho->text().endsWith(QStringLiteral(" MB"))) << janela.lblTamanho->text().toStdString();
    EXPECT_EQ(logBackup().split(u'\n'),
              (QStringList{QStringLiteral("=== INICIANDO PROCESSO DE BACKUP ==="),
                           QStringLiteral("[10:20:30] Banco: ") + banco.banco().path(),
                           QStringLiteral("[10:20:30] Destino: ") + arquivo,
                           QStringLiteral("[10:20:30] Opção: Compactação ativada"),
                           QStringLiteral("[10:20:30] Aviso: Opção \"Ignorar Checksums\" não disponível"),
                           QStringLiteral("[10:20:30] Desconectando banco de dados..."),
                           QStringLiteral("[10:20:30] Backup executado com sucesso"),
                           QStringLiteral("=== BACKUP CONCLUÍDO COM SUCESSO ==="),
                           QStringLiteral("[10:20:30] Reconectando banco de dados...")}));
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_EQ(QDir(janela.PastaBackup()).entryList(QDir::Files), QStringList{QFileInfo(arquivo).fileName()});
    EXPECT_EQ(restoreWithGbak(arquivo, banco.banco().folder() + QStringLiteral("/gbak.fdb")), QString());
    EXPECT_EQ(linhasDoArquivo(banco.banco().folder() + QStringLiteral("/gbak.fdb")),
              (QStringList{QStringLiteral("1:pão 1"), QStringLiteral("2:pão 2"), QStringLiteral("3:pão 3")}));

    // A name the history line cannot tell apart: the file's own name is restored.
    const QString segundo = janela.PastaBackup() + QStringLiteral("Backup (2).fbk");
    ASSERT_TRUE(QFile::copy(arquivo, segundo));
    QFile(segundo).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    janela.CarregarHistorico();
    ASSERT_EQ(janela.lstHistorico->count(), 2);
    EXPECT_TRUE(janela.lstHistorico->item(0)->text().contains(QStringLiteral(" - Backup (2).fbk (")))
        << janela.lstHistorico->item(0)->text().toStdString();
    janela.lstHistorico->setCurrentRow(0);
    janela.lstHistoricoClick();
    EXPECT_EQ(janela.edtArquivoRestore->text(), segundo);

    tela.clear();
    executar(QStringLiteral("INSERT INTO T_BACKUP VALUES (4, 'só no vivo')"));
    janela.btnExecutarRestoreClick();
    esperar();
    const QString restaurado = banco.banco().folder() + QLatin1Char('/') +
                               QFileInfo(banco.banco().path()).completeBaseName() + QStringLiteral("_restore.") +
                               QFileInfo(banco.banco().path()).suffix();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Restore realizado com sucesso!\r\nBanco: ") + restaurado});
    EXPECT_TRUE(logRestore().contains(QStringLiteral("] Destino: ") + restaurado));
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(linhasDoArquivo(restaurado).size(), 3);
    EXPECT_EQ(linhasDe(dm.DBConexao).size(), 4);
    EXPECT_EQ(FFechamentos, 0);

    // The same target again: the earlier restore is named; "Não" leaves it, "Sim" replaces it
    // (a row written into it since is gone); the connection comes back.
    {
        ConnectionParams anterior;
        anterior.database = restaurado;
        Connection c;
        c.open(anterior);
        Query q(c, QStringLiteral("INSERT INTO T_BACKUP VALUES (9, 'no restaurado')"));
        q.execute();
        c.close();
    }
    ASSERT_EQ(linhasDoArquivo(restaurado).size(), 4);
    tela.clear();
    tela.answer(false);
    janela.btnExecutarRestoreClick();
    EXPECT_FALSE(janela.RestoreEmAndamento());
    EXPECT_EQ(textos(), QStringList{TfrmBackup::MensagemRestauracaoAnterior(restaurado)});
    EXPECT_TRUE(textos().constFirst().contains(restaurado));
    EXPECT_EQ(linhasDoArquivo(restaurado).size(), 4);
    tela.clear();
    tela.answer(true);
    janela.btnExecutarRestoreClick();
    esperar();
    EXPECT_EQ(textos(), (QStringList{TfrmBackup::MensagemRestauracaoAnterior(restaurado),
                                     QStringLiteral("Restore realizado com sucesso!\r\nBanco: ") + restaurado}));
    EXPECT_EQ(linhasDoArquivo(restaurado).size(), 3);
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(linhasDe(dm.DBConexao).size(), 4);

    // Deleting by the file's own name.
    tela.clear();
    tela.answer(true);
    janela.lstHistorico->setCurrentRow(0);
    janela.btnExcluirBackupClick();
    EXPECT_FALSE(QFile::exists(segundo));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Deseja realmente excluir este backup?\r\nBackup (2).fbk"),
                                     QStringLiteral("Backup excluído com sucesso!")}));
    EXPECT_EQ(janela.lstHistorico->count(), 1);
}

TEST_F(Backup, UmaOperacaoPorVezEJanelaNaoFechaDuranteEla)
{
    TfrmBackup& janela = abrir();
    janela.btnExecutarBackupClick();
    ASSERT_TRUE(janela.BackupEmAndamento());
    janela.btnExecutarBackupClick();
    janela.btnExecutarRestoreClick();
    EXPECT_FALSE(janela.close());
    janela.reject();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(textos(), QStringList(3, QStringLiteral("Já existe um backup em andamento!")));
    esperar();
    EXPECT_FALSE(janela.BackupEmAndamento());
    EXPECT_TRUE(janela.close());
}

TEST_F(Backup, VerificarIntegridadeValidaDeVerdade)
{
    TfrmBackup& janela = abrir();
    janela.chkVerificar->setChecked(true);
    janela.btnExecutarBackupClick();
    esperar();
    EXPECT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().constFirst().startsWith(QStringLiteral("Backup realizado com sucesso!")));
    EXPECT_TRUE(logBackup().contains(QStringLiteral("[10:20:30] Opção: Verificação ativada")));
    EXPECT_TRUE(logBackup().contains(QStringLiteral("[10:20:30] Verificando integridade do banco...")));
    EXPECT_TRUE(logBackup().contains(QStringLiteral("Validation finished"))) << logBackup().toStdString();
    janela.close();
    FJanela.reset();

    // The index root page of T_BACKUP overwritten: the data still back up, the validation tells.
    Query q(dm.DBConexao, QStringLiteral("SELECT P.RDB$PAGE_NUMBER * (SELECT MON$PAGE_SIZE FROM MON$DATABASE) "
                                         "FROM RDB$PAGES P JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                                         "WHERE R.RDB$RELATION_NAME = 'T_BACKUP' AND P.RDB$PAGE_TYPE = 6"));
    q.open();
    const qint64 inicio = q.field(0).value().toLongLong();
    q.close();
    ASSERT_GT(inicio, 0);
    const ConnectionParams params = dm.DBConexao.params();
    dm.DBConexao.close();
    {
        QFile arquivo(params.database);
        ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(arquivo.seek(inicio));
        ASSERT_TRUE(arquivo.putChar(5));
    }
    dm.DBConexao.open(params);
    tela.clear();
    TfrmBackup& outra = abrir();
    outra.chkVerificar->setChecked(true);
    outra.edtCaminhoBackup->setText(outra.PastaBackup() + QStringLiteral("danificado.fbk"));
    outra.btnExecutarBackupClick();
    esperar();
    ASSERT_EQ(textos().size(), 1);
    EXPECT_TRUE(textos().constFirst().startsWith(
        QStringLiteral("Backup realizado, mas a verificação de integridade encontrou erros:\r\n")))
        << textos().constFirst().toStdString();
    EXPECT_TRUE(textos().constFirst().contains(QStringLiteral("ERRORS found")));
    EXPECT_TRUE(QFile::exists(outra.PastaBackup() + QStringLiteral("danificado.fbk")));
    EXPECT_TRUE(dm.EstaConectado());
}

TEST_F(Backup, SubstituirPedeODireitoDeExcluirEUmBancoSemOutrosUsuarios)
{
    TfrmBackup& janela = abrir();
    janela.btnExecutarBackupClick();
    esperar();
    const QString arquivo = janela.edtCaminhoBackup->text();
    executar(QStringLiteral("INSERT INTO T_BACKUP VALUES (4, 'depois do backup')"));

    // An operator who may only see the window.
    inserirUsuario(5, QStringLiteral("CAIXA"), QStringLiteral("OPERADOR"), 1);
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR) "
                            "SELECT 5, IDFORMULARIO, 1, 'SIM' FROM FORMULARIO WHERE NOME_FORMULARIO = 'frmBackup'"));
    usuario.IniciarSessao(5, QStringLiteral("CAIXA"), QStringLiteral("caixa"));
    FJanela.reset();
    TfrmBackup& operador = abrir();
    tela.clear();
    operador.edtArquivoRestore->setText(arquivo);
    operador.chkSubstituir->setChecked(true);
    operador.btnExecutarRestoreClick();
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().constFirst().text.endsWith(QStringLiteral("Você não tem permissão para excluir registros.")));
    EXPECT_EQ(tela.messages().constFirst().messageTitle, QStringLiteral("frmBackup"));
    EXPECT_FALSE(operador.RestoreEmAndamento());
    EXPECT_TRUE(dm.EstaConectado());

    // The operator given the right, taken away at another terminal while "O banco de dados atual
    // será SUBSTITUÍDO!" is on the screen: "Sim" replaces nothing.
    executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'SIM' WHERE IDUSUARIO = 5"));
    tela.clear();
    tela.answer(true, [this] {
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5"));
    });
    operador.btnExecutarRestoreClick();
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_TRUE(tela.messages().constFirst().text.contains(QStringLiteral("O banco de dados atual será SUBSTITUÍDO!")));
    EXPECT_TRUE(tela.messages().constLast().text.endsWith(QStringLiteral("Você não tem permissão para excluir registros.")));
    EXPECT_FALSE(operador.RestoreEmAndamento());
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(linhasDe(dm.DBConexao).size(), 4);

    // The administrator, while another terminal holds the database: Firebird refuses.
    usuario.IniciarSessao(1, QStringLiteral("DONO"), QStringLiteral("dono"));
    FJanela.reset();
    TfrmBackup& dono = abrir();
    dono.edtArquivoRestore->setText(arquivo);
    dono.chkSubstituir->setChecked(true);
    {
        Connection outroTerminal;
        outroTerminal.open(dm.DBConexao.params());
        tela.clear();
        tela.answer(true);
        dono.btnExecutarRestoreClick();
        esperar();
        ASSERT_EQ(textos().size(), 2);
        EXPECT_TRUE(textos().at(0).startsWith(QStringLiteral("ATENÇÃO!\r\n\r\nO banco de dados atual será SUBSTITUÍDO!")));
        EXPECT_TRUE(textos().at(1).startsWith(QStringLiteral("Erro ao executar restore:\r\n"))) << textos().at(1).toStdString();
        EXPECT_EQ(linhasDe(outroTerminal).size(), 4);
    }
    EXPECT_TRUE(dm.EstaConectado());
    EXPECT_EQ(linhasDe(dm.DBConexao).size(), 4);
    EXPECT_EQ(FFechamentos, 0);

    // Alone on the database: replaced, and the program ends.
    tela.clear();
    tela.answer(true);
    dono.btnExecutarRestoreClick();
    esperar();
    EXPECT_EQ(textos().mid(1), (QStringList{QStringLiteral("Restore realizado com sucesso!\r\nBanco: ") + banco.banco().path(),
                                            QStringLiteral("Execute-o novamente, para carregar as configurações adequadas.")}));
    EXPECT_EQ(tela.messages().constLast().messageTitle, QStringLiteral("O Sistema será fechado."));
    EXPECT_EQ(FFechamentos, 1);
    EXPECT_FALSE(dono.isVisible());
    EXPECT_EQ(linhasDe(dm.DBConexao).size(), 3);
}

TEST_F(Backup, OpcoesGuardadasNoBackupIni)
{
    TfrmBackup& janela = abrir();
    EXPECT_TRUE(janela.chkCompactar->isChecked());
    EXPECT_FALSE(janela.chkVerificar->isChecked());
    janela.chkCompactar->setChecked(false);
    janela.chkVerificar->setChecked(true);
    janela.chkIgnoreLimbo->setChecked(true);
    janela.edtCaminhoBackup->setText(QStringLiteral("/tmp/outro.fbk"));
    FJanela.reset();
    const IniFile ini(DataRoot::path(QStringLiteral("backup.ini")));
    const auto chave = [&](const char* nome) {
        return ini.readString(QStringLiteral("Backup"), QString::fromLatin1(nome), QStringLiteral("?"));
    };
    // "Apenas Metadados" is a choice of one backup: never kept.
    EXPECT_EQ((QStringList{chave("UltimoCaminho"), chave("Compactar"), chave("Verificar"), chave("Metadata"),
                           chave("IgnoreLimbo"), chave("IgnoreChecksums")}),
              (QStringList{QStringLiteral("/tmp/outro.fbk"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("?"),
                           QStringLiteral("1"), QStringLiteral("0")}));
    TfrmBackup& outra = abrir();
    EXPECT_FALSE(outra.chkCompactar->isChecked());
    EXPECT_TRUE(outra.chkVerificar->isChecked());
    EXPECT_TRUE(outra.chkIgnoreLimbo->isChecked());
    EXPECT_FALSE(outra.chkMetadata->isChecked());
}

// "Apenas Metadados" ticked once (and kept by an earlier version in backup.ini) holds for that
// backup only: its message says the file holds no data, the box is clear again, and the next
// backup holds the data.
TEST_F(Backup, MesmaVersao_SoMetadadosValeSoParaAqueleBackupEDizQueNaoTemDados)
{
    IniFile(DataRoot::path(QStringLiteral("backup.ini"))).writeBool(QStringLiteral("Backup"), QStringLiteral("Metadata"), true);
    TfrmBackup& janela = abrir();
    EXPECT_FALSE(janela.chkMetadata->isChecked());
    janela.chkMetadata->setChecked(true);
    const QString soEstrutura = janela.PastaBackup() + QStringLiteral("estrutura.fbk");
    janela.edtCaminhoBackup->setText(soEstrutura);
    janela.btnExecutarBackupClick();
    esperar();
    EXPECT_EQ(textos(), QStringList{TfrmBackup::MensagemSoMetadados(soEstrutura)});
    EXPECT_TRUE(textos().constFirst().contains(QStringLiteral("NÃO contém nenhum dado")));
    EXPECT_EQ(tela.messages().constFirst().iconKind, QStringLiteral("AVISO"));
    EXPECT_TRUE(logBackup().contains(QStringLiteral("[AVISO] Backup apenas de metadados: o arquivo não contém dados.")));
    EXPECT_FALSE(janela.chkMetadata->isChecked());

    tela.clear();
    const QString completo = janela.PastaBackup() + QStringLiteral("completo.fbk");
    janela.edtCaminhoBackup->setText(completo);
    janela.btnExecutarBackupClick();
    esperar();
    EXPECT_EQ(textos(), QStringList{QStringLiteral("Backup realizado com sucesso!\r\nArquivo: ") + completo});
    EXPECT_EQ(restoreWithGbak(completo, banco.banco().folder() + QStringLiteral("/completo.fdb")), QString());
    EXPECT_EQ(linhasDoArquivo(banco.banco().folder() + QStringLiteral("/completo.fdb")).size(), 3);
    EXPECT_EQ(restoreWithGbak(soEstrutura, banco.banco().folder() + QStringLiteral("/estrutura.fdb")), QString());
    EXPECT_TRUE(linhasDoArquivo(banco.banco().folder() + QStringLiteral("/estrutura.fdb")).isEmpty());
    FJanela.reset();
    EXPECT_FALSE(abrir().chkMetadata->isChecked());
}

// "Excluir Backup" deletes a file: the right to delete on this window, read when the file is
// deleted; one taken away while the question is on the screen deletes nothing.
TEST_F(Backup, MesmaVersao_ExcluirBackupConfereODireitoNaHora)
{
    TfrmBackup& janela = abrir();
    janela.btnExecutarBackupClick();
    esperar();
    const QString arquivo = janela.edtCaminhoBackup->text();
    inserirUsuario(5, QStringLiteral("CAIXA"), QStringLiteral("OPERADOR"), 1);
    executar(QStringLiteral("INSERT INTO PERMISSAO_USUARIO (IDUSUARIO, IDFORMULARIO, IDEMPRESA, PERMISSAO_VISUALIZAR,"
                            " PERMISSAO_EXCLUIR) SELECT 5, IDFORMULARIO, 1, 'SIM', 'SIM' FROM FORMULARIO"
                            " WHERE NOME_FORMULARIO = 'frmBackup'"));
    usuario.IniciarSessao(5, QStringLiteral("CAIXA"), QStringLiteral("caixa"));
    FJanela.reset();
    TfrmBackup& operador = abrir();
    operador.lstHistorico->setCurrentRow(0);
    tela.clear();
    tela.answer(true, [this] {
        executar(QStringLiteral("UPDATE PERMISSAO_USUARIO SET PERMISSAO_EXCLUIR = 'NAO' WHERE IDUSUARIO = 5"));
    });
    operador.btnExcluirBackupClick();
    EXPECT_TRUE(QFile::exists(arquivo));
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_TRUE(tela.messages().constLast().text.endsWith(QStringLiteral("Você não tem permissão para excluir registros.")));

    // Without the right the question is not even asked.
    tela.clear();
    operador.btnExcluirBackupClick();
    EXPECT_TRUE(QFile::exists(arquivo));
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_TRUE(tela.messages().constFirst().text.endsWith(QStringLiteral("Você não tem permissão para excluir registros.")));
}

// "Substituir" restores into a file of its own, checks it and only then swaps it in: a truncated
// backup and a metadata-only one leave the database in use as it was, and say so; a good one
// replaces it and the log shows the server's report.
using NFeEBancoInteirosRestore = Backup;

TEST_F(NFeEBancoInteirosRestore, SubstituirNuncaDestroiOBancoEmUso)
{
    TfrmBackup& janela = abrir();
    janela.btnExecutarBackupClick();
    esperar();
    const QString bom = janela.edtCaminhoBackup->text();
    const QString estrutura = janela.PastaBackup() + QStringLiteral("estrutura.fbk");
    janela.edtCaminhoBackup->setText(estrutura);
    janela.chkMetadata->setChecked(true);
    janela.btnExecutarBackupClick();
    esperar();
    janela.chkMetadata->setChecked(false);
    ASSERT_TRUE(QFile::exists(estrutura));
    const QString truncado = janela.PastaBackup() + QStringLiteral("truncado.fbk");
    {
        QFile inteiro(bom);
        ASSERT_TRUE(inteiro.open(QIODevice::ReadOnly));
        QFile metade(truncado);
        ASSERT_TRUE(metade.open(QIODevice::WriteOnly));
        metade.write(inteiro.read(inteiro.size() / 2));
    }
    executar(QStringLiteral("INSERT INTO T_BACKUP VALUES (4, 'depois do backup')"));
    const QString copia = banco.banco().path() + QStringLiteral(".restaurando");

    const struct
    {
        const char* nome;
        QString arquivo;
        QString motivo;
    } recusados[] = {{"truncado", truncado, QString()},
                     {"apenas metadados", estrutura, QStringLiteral("apenas a estrutura do banco (metadados)")}};
    for (const auto& caso : recusados) {
        SCOPED_TRACE(caso.nome);
        tela.clear();
        tela.answer(true);
        janela.edtArquivoRestore->setText(caso.arquivo);
        janela.chkSubstituir->setChecked(true);
        janela.btnExecutarRestoreClick();
        esperar();
        ASSERT_EQ(textos().size(), 2);
        EXPECT_TRUE(textos().at(1).startsWith(QStringLiteral("Erro ao executar restore:\r\n"))) << textos().at(1).toStdString();
        EXPECT_TRUE(textos().at(1).contains(caso.motivo)) << textos().at(1).toStdString();
        EXPECT_TRUE(textos().at(1).endsWith(QStringLiteral("O banco de dados em uso não foi alterado.")))
            << textos().at(1).toStdString();
        EXPECT_TRUE(dm.EstaConectado());
        EXPECT_EQ(linhasDe(dm.DBConexao).size(), 4);
        EXPECT_EQ(FFechamentos, 0);
        EXPECT_FALSE(QFile::exists(copia));
    }

    tela.clear();
    tela.answer(true);
    janela.edtArquivoRestore->setText(bom);
    janela.btnExecutarRestoreClick();
    esperar();
    EXPECT_EQ(textos().mid(1), (QStringList{QStringLiteral("Restore realizado com sucesso!\r\nBanco: ") + banco.banco().path(),
                                            QStringLiteral("Execute-o novamente, para carregar as configurações adequadas.")}));
    EXPECT_TRUE(logRestore().contains(QStringLiteral("T_BACKUP"))) << logRestore().toStdString();
    EXPECT_EQ(FFechamentos, 1);
    EXPECT_EQ(linhasDe(dm.DBConexao).size(), 3);
    EXPECT_FALSE(QFile::exists(copia));
}

// The restore of "Substituir" killed with SIGKILL while the server writes the copy, once the copy
// is whole and once it is checked: the database in use opens unchanged; run again to its end, it
// is replaced.
TEST_F(NFeEBancoInteirosRestore, MortoNoMeioDoRestoreOBancoAbreComoEstava)
{
    TfrmBackup& janela = abrir();
    janela.btnExecutarBackupClick();
    esperar();
    const QString arquivo = janela.edtCaminhoBackup->text();
    FJanela.reset();
    executar(QStringLiteral("INSERT INTO T_BACKUP VALUES (4, 'depois do backup')"));
    const ConnectionParams params = dm.DBConexao.params();
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    const QStringList argumentos{QStringLiteral("restaurar"), arquivo};
    for (const char* passo : {"restauracao.linha", "restauracao.copia", "restauracao.conferida"}) {
        SCOPED_TRACE(passo);
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), params,
                                  argumentos + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
            ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(passo)));
            driver.matar();
        }
        EXPECT_EQ(linhasDoArquivo(params.database).size(), 4);
    }
    ProgramaDriver driver(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), params, argumentos);
    EXPECT_EQ(driver.terminar(), QStringList{QStringLiteral("RESTAURADO")}) << driver.erros().toStdString();
    EXPECT_EQ(linhasDoArquivo(params.database).size(), 3);
    EXPECT_FALSE(QFile::exists(params.database + QStringLiteral(".restaurando")));
    dm.DBConexao.open(params);
}

// A backup whose destination is a database Zavo knows (the one in use, by its name or a link to
// it, the "_restore" one) or a database file is refused before anything runs.
TEST_F(NFeEBancoInteirosRestore, BackupSobreUmBancoERecusado)
{
    TfrmBackup& janela = abrir();
    const QString vivo = banco.banco().path();
    const QString atalho = banco.banco().folder() + QStringLiteral("/atalho.fbk");
    ASSERT_TRUE(QFile::link(vivo, atalho));
    const QString destinos[] = {vivo, atalho, TfrmBackup::CaminhoRestore(vivo),
                                banco.banco().folder() + QStringLiteral("/outro.fdb")};
    for (const QString& destino : destinos) {
        SCOPED_TRACE(destino.toStdString());
        tela.clear();
        janela.edtCaminhoBackup->setText(destino);
        janela.btnExecutarBackupClick();
        EXPECT_FALSE(janela.BackupEmAndamento());
        ASSERT_EQ(textos().size(), 1);
        EXPECT_TRUE(textos().at(0).startsWith(QStringLiteral("O destino do backup é"))) << textos().at(0).toStdString();
        EXPECT_TRUE(dm.EstaConectado());
        EXPECT_EQ(linhasDe(dm.DBConexao).size(), 3);
    }
    EXPECT_EQ(linhasDoArquivo(vivo).size(), 3);
}

// On the server fixture the file travels through the service: it lands in this terminal's data
// root, and comes back from it.
class ServidorBackup : public TestSessoes
{
protected:
    void SetUp() override
    {
        const auto p = TestServer::params(QStringLiteral("ServidorBackup.fdb"));
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FServidor = *p;
        QFile::remove(FServidor.database);
        QFile::remove(TfrmBackup::CaminhoRestore(FServidor.database));
        dm.DBConexao.createDatabase(FServidor);
        Query(dm.DBConexao, QStringLiteral("CREATE TABLE T_BACKUP (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))")).execute();
        Query(dm.DBConexao, QStringLiteral("INSERT INTO T_BACKUP VALUES (1, 'no servidor')")).execute();
    }
    void TearDown() override
    {
        FJanela.reset();
        if (!FServidor.database.isEmpty()) {
            dm.DBConexao.close();
            QFile::remove(FServidor.database);
            QFile::remove(TfrmBackup::CaminhoRestore(FServidor.database));
        }
    }

    ConnectionParams FServidor;
    std::unique_ptr<TfrmBackup> FJanela;
};

TEST_F(ServidorBackup, PeloFluxoParaARaizDeDadosEDeVolta)
{
    FJanela.reset(CriarFormulario<TfrmBackup>(nullptr));
    FJanela->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(FJanela->CaminhoBanco(), QStringLiteral("127.0.0.1/%1:").arg(FServidor.port) + FServidor.database);
    const QString arquivo = FJanela->edtCaminhoBackup->text();
    ASSERT_TRUE(arquivo.startsWith(raiz.path()));
    QSignalSpy fim(FJanela.get(), &TfrmBackup::OperacaoConcluida);
    FJanela->btnExecutarBackupClick();
    ASSERT_TRUE(fim.wait(180000));
    ASSERT_TRUE(QFile::exists(arquivo)) << FJanela->memoLogBackup->toPlainText().toStdString();
    const QString local = raiz.path() + QStringLiteral("/gbak.fdb");
    EXPECT_EQ(restoreWithGbak(arquivo, local), QString());
    EXPECT_EQ(linhasDoArquivo(local), QStringList{QStringLiteral("1:no servidor")});

    FJanela->edtArquivoRestore->setText(arquivo);
    FJanela->btnExecutarRestoreClick();
    ASSERT_TRUE(fim.wait(180000));
    ASSERT_TRUE(tela.messages().size() >= 2);
    EXPECT_EQ(tela.messages().constLast().text,
              QStringLiteral("Restore realizado com sucesso!\r\nBanco: 127.0.0.1/%1:").arg(FServidor.port) +
                  TfrmBackup::CaminhoRestore(FServidor.database));
    ConnectionParams restaurado = FServidor;
    restaurado.database = TfrmBackup::CaminhoRestore(FServidor.database);
    Connection c;
    c.open(restaurado);
    EXPECT_EQ(linhasDe(c), QStringList{QStringLiteral("1:no servidor")});
    c.close();
    EXPECT_TRUE(dm.EstaConectado());
}

// --- "Substituir" on the shop's server, killed and cut in each phase ---------------------------

// A relay between a driver and the server, as a network link that can be cut: socat on a port of
// its own, each connection forwarded by a process of the relay's process group; cut() kills the
// whole group, every forwarded connection with it.
class EnlaceCortavel
{
public:
    explicit EnlaceCortavel(int portaServidor)
    {
        FPorta = portaLivre();
        FProcesso.setChildProcessModifier([] { ::setpgid(0, 0); });
        FProcesso.start(QStringLiteral("socat"),
                        {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(FPorta),
                         QStringLiteral("TCP:127.0.0.1:%1").arg(portaServidor)});
        EXPECT_TRUE(FProcesso.waitForStarted()) << "socat (scripts/install-deps.sh instala)";
        for (int i = 0; i < 400; ++i) {
            if (conecta(FPorta))
                return;
            QThread::msleep(25);
        }
        ADD_FAILURE() << "socat não escutou a porta " << FPorta;
    }
    ~EnlaceCortavel() { cortar(); }
    EnlaceCortavel(const EnlaceCortavel&) = delete;
    EnlaceCortavel& operator=(const EnlaceCortavel&) = delete;

    [[nodiscard]] int porta() const { return FPorta; }
    void cortar()
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return;
        ::kill(-static_cast<pid_t>(FProcesso.processId()), SIGKILL);
        FProcesso.waitForFinished(-1);
    }

private:
    static sockaddr_in endereco(int porta)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(porta));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    // A port of 127.0.0.1 the system gives out free.
    static int portaLivre()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = endereco(0);
        socklen_t tamanho = sizeof a;
        int porta = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
            && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &tamanho) == 0)
            porta = ntohs(a.sin_port);
        ::close(s);
        return porta;
    }
    static bool conecta(int porta)
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = endereco(porta);
        const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    QProcess FProcesso;
    int FPorta = 0;
};

// A copy of the full schema on the server with a table of marks: one row when the backup was made,
// a second one written after it. The database "as before" has two marks, "as restored" one.
class RecusaComoEServidorRestauracao : public TestSessoes
{
protected:
    void SetUp() override
    {
        const auto p = TestServer::templateCopy(
            QStringLiteral("recusa-restauracao-%1.fdb")
                .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        if (!p)
            GTEST_SKIP() << TestServer::motivo().toStdString();
        FServidor = *p;
        FCopia = FServidor;
        FCopia.database = ArquivoDaRestauracao(FServidor.database);
        remover();
        Connection c;
        c.open(FServidor);
        Query(c, QStringLiteral("CREATE TABLE T_MARCA (ID INTEGER NOT NULL PRIMARY KEY)")).execute();
        Query(c, QStringLiteral("INSERT INTO T_MARCA VALUES (1)")).execute();
        c.close();
        FBackup = raiz.path() + QStringLiteral("/loja.fbk");
        Services(FServidor).backupToLocalFile(FBackup);
        marcarDepoisDoBackup();
    }
    void TearDown() override
    {
        if (!FServidor.database.isEmpty()) {
            QFile::remove(FServidor.database);
            remover();
        }
    }
    void remover()
    {
        QFile::remove(FCopia.database);
        QFile::remove(BackupDaRestauracao(FServidor.database));
    }
    void marcarDepoisDoBackup()
    {
        Connection c;
        c.open(FServidor);
        Query(c, QStringLiteral("INSERT INTO T_MARCA VALUES (2)")).execute();
        c.close();
    }
    // True while the server's restore over the database in use runs: from before its report's
    // first line until its last data is read, the server holds open the backup it restores from.
    // A restore nobody waits for (its program was killed) may take its turn after a reading of
    // the database as it was, which it then drops.
    [[nodiscard]] bool restauracaoNoServidor() const
    {
        namespace fs = std::filesystem;
        const fs::path guardado(BackupDaRestauracao(FServidor.database).toStdString());
        std::error_code erro;
        for (const fs::directory_entry& processo : fs::directory_iterator("/proc", erro)) {
            std::error_code e;
            for (const fs::directory_entry& fd : fs::directory_iterator(processo.path() / "fd", e)) {
                std::error_code l;
                if (fs::read_symlink(fd.path(), l) == guardado)
                    return true;
            }
        }
        return false;
    }
    // The marks of the database once it opens again and no restore of the server is still under
    // way; -1 when it never opens.
    int marcasQuandoAbrir()
    {
        FUltimoErro.clear();
        for (int i = 0; i < 6000; ++i) {
            if (!restauracaoNoServidor()) {
                try {
                    Connection c;
                    c.open(FServidor);
                    Query q(c, QStringLiteral("SELECT COUNT(*) FROM T_MARCA"));
                    q.open();
                    const int n = q.field(0).asInteger();
                    q.close();
                    c.close();
                    if (!restauracaoNoServidor())
                        return n;
                } catch (const DbError& e) {
                    FUltimoErro = e.mensagem();
                }
            }
            QThread::msleep(100);
        }
        return -1;
    }
    [[nodiscard]] QStringList argumentos() const { return {QStringLiteral("restaurar"), FBackup}; }
    // The next start of the program, on the database that opened, drops the copy a cut run left
    // (once the server ended the restore into it, which a start during it leaves alone); true
    // when it is gone.
    bool copiaRemovidaNaPartida()
    {
        for (int i = 0; i < 6000 && QFile::exists(FCopia.database); ++i) {
            RemoverRestauracaoDeixada(FServidor);
            if (QFile::exists(FCopia.database))
                QThread::msleep(100);
        }
        return !QFile::exists(FCopia.database);
    }

    ConnectionParams FServidor;
    ConnectionParams FCopia;
    QString FBackup;
    QString FUltimoErro;   // why the database last refused to open, for a failure's report
};

struct FaseRestauracao
{
    const char* passo;
    // The marks of the database the server ends with: 2 as before, 1 as restored, 0 either (the
    // server's restore has started but not yet dropped the database in use, and a terminal that
    // attaches first keeps it as it was).
    int marcas;
};

// Killed with SIGKILL at each phase, and once at a timed instant inside the server's restore: the
// database opens afterwards, as before until the server's own restore dropped it and as restored
// from then on (the server finishes it without the program); the next start drops the copy the
// run left. Run to its end, the restore is whole and leaves no copy.
TEST_F(RecusaComoEServidorRestauracao, KilledAtEachPhaseTheDatabaseOpensWhole)
{
    const FaseRestauracao fases[] = {
        {"restauracao.linha", 2},           {"restauracao.copia", 2},
        {"restauracao.conferida", 2},       {"restauracao.guardada", 2},
        {"restauracao.substituindo", 2},    {"restauracao.substituindo.linha", 0},
        {"restauracao.substituida", 1},
    };
    for (const FaseRestauracao& f : fases) {
        SCOPED_TRACE(f.passo);
        {
            ProgramaDriver driver(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), FServidor,
                                  argumentos() + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(f.passo)});
            ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(f.passo)));
            driver.matar();
        }
        const int marcas = marcasQuandoAbrir();
        if (f.marcas == 0)
            EXPECT_TRUE(marcas == 1 || marcas == 2) << marcas << " " << FUltimoErro.toStdString();
        else
            EXPECT_EQ(marcas, f.marcas) << FUltimoErro.toStdString();
        EXPECT_TRUE(copiaRemovidaNaPartida());
        if (marcas == 1)
            marcarDepoisDoBackup();
    }
    {
        ProgramaDriver driver(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), FServidor,
                              argumentos() + QStringList{QStringLiteral("--matar-apos"),
                                                         QStringLiteral("restauracao.substituindo.linha"), QStringLiteral("300000")});
        (void)driver.terminar();
    }
    const int marcas = marcasQuandoAbrir();
    EXPECT_TRUE(marcas == 1 || marcas == 2) << marcas << " " << FUltimoErro.toStdString();
    EXPECT_TRUE(copiaRemovidaNaPartida());
    if (marcas == 1)
        marcarDepoisDoBackup();

    ProgramaDriver driver(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), FServidor, argumentos());
    EXPECT_EQ(driver.terminar(), QStringList{QStringLiteral("RESTAURADO")}) << driver.erros().toStdString();
    EXPECT_EQ(marcasQuandoAbrir(), 1);
    EXPECT_FALSE(QFile::exists(FCopia.database));
}

// The network cut while the backup travels to the server: nothing changed, said so. Cut once the
// server's restore from its own file has replaced the database: the server finishes alone, the
// program says so and names the checked copy.
TEST_F(RecusaComoEServidorRestauracao, ConnectionCutNeverLeavesTheShopWithoutItsDatabase)
{
    const struct
    {
        const char* passo;
        const char* dito;
        int marcas;
    } cortes[] = {
        {"restauracao.linha", "O banco de dados em uso não foi alterado.", 2},
        {"restauracao.substituida", "A conexão com o servidor caiu durante a substituição do banco de dados.", 1},
    };
    for (const auto& c : cortes) {
        SCOPED_TRACE(c.passo);
        EnlaceCortavel enlace(FServidor.effectivePort());
        ConnectionParams pelaRede = FServidor;
        pelaRede.port = enlace.porta();
        ProgramaDriver driver(QStringLiteral(ZAVO_CARGA_LANCAMENTOS), pelaRede,
                              argumentos() + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(c.passo)});
        ASSERT_TRUE(driver.esperarParada(QString::fromLatin1(c.passo)));
        enlace.cortar();
        driver.continuar();
        EXPECT_TRUE(driver.terminar().isEmpty());
        EXPECT_EQ(driver.codigoSaida(), 1);
        const QString erros = driver.erros();
        EXPECT_TRUE(erros.contains(QString::fromUtf8(c.dito))) << erros.toStdString();
        EXPECT_EQ(marcasQuandoAbrir(), c.marcas);
        EXPECT_TRUE(copiaRemovidaNaPartida());
        if (c.marcas == 1)
            marcarDepoisDoBackup();
    }
}

} // namespace

// The device helpers of TUtilitarios: the receipt printer's model by name, the internet check
// against local sockets, and the receipt preview through an installed recorder.

#include <chrono>
#include <thread>

#include <QFile>

#include <gtest/gtest.h>

#include "core/TGerenciadorLog.h"
#include "core/TUtilitarios.h"
#include "core/VerificacaoInternet.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Errors.h"
#include "platform/net/TcpProbe.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/GravadorRecibo.h"
#include "tests/support/LocalDns.h"
#include "tests/support/LocalListener.h"
#include "tests/support/TestSessoes.h"

namespace {

using M = TFisPosPrinterModelo;

TEST(ModeloPosPrinter, ByNameWithoutRegardToCase)
{
    const std::pair<const char*, M> casos[] = {
        {"", M::ppTexto},
        {"ppTexto", M::ppTexto},
        {"ppEscPosEpson", M::ppEscPosEpson},
        {"PPESCBEMATECH", M::ppEscBematech},
        {"ppescdaruma", M::ppEscDaruma},
        {"ppEscVox", M::ppEscVox},
        {"ppEscDiebold", M::ppEscDiebold},
        {"ppEscEpsonP2", M::ppEscEpsonP2},
        {"ppCustomPos", M::ppCustomPos},
        {"ppEscElgin", M::ppTexto},
        {" ppEscVox", M::ppTexto},
    };
    for (const auto& [nome, modelo] : casos)
        EXPECT_EQ(TUtilitarios::StrToModeloPosPrinter(QString::fromUtf8(nome)), modelo) << nome;
    EXPECT_EQ(static_cast<int>(M::ppCustomPos), 7);
}

TEST(VerificarInternet, ConnectsToTheHostOfTheSettings)
{
    TempDataRoot raiz;
    LocalListener ouvinte;
    IniFile ini(DataRoot::path(QStringLiteral("config.ini")));
    ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), QStringLiteral("127.0.0.1"));
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), ouvinte.port());
    EXPECT_TRUE(TUtilitarios::CheckInternet());
    EXPECT_TRUE(ouvinte.anyoneConnected());

    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), LocalListener::closedPort());
    EXPECT_FALSE(TUtilitarios::CheckInternet());
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), 0);
    EXPECT_FALSE(TUtilitarios::CheckInternet());
    ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), QStringLiteral(" "));
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), ouvinte.port());
    EXPECT_FALSE(TUtilitarios::CheckInternet());
}

// The name is resolved within the check's one limit too: with a resolver that never answers the
// check says "no internet" while the resolution is still waiting, instead of waiting with it.
TEST(VerificarInternet, BalcaoExatoNameResolutionEndsWithinTheLimit)
{
    TempDataRoot raiz;
    LocalListener ouvinte;
    IniFile ini(DataRoot::path(QStringLiteral("config.ini")));
    ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), QStringLiteral("sefaz.zavo.test"));
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), ouvinte.port());
    const int antes = TcpProbe::pendingResolutions();
    {
        // A resolver that answers: the name reaches the listener through it.
        LocalDns dns(LocalDns::Mode::Answer);
        ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetDNS"), dns.address());
        EXPECT_TRUE(TUtilitarios::CheckInternet());
        EXPECT_TRUE(ouvinte.anyoneConnected());
        EXPECT_GE(dns.queries(), 1);
    }
    {
        LocalDns mudo(LocalDns::Mode::Silent);
        ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetDNS"), mudo.address());
        EXPECT_FALSE(TUtilitarios::CheckInternet());
        // The check returned while its resolution still waits for the silent server.
        EXPECT_EQ(TcpProbe::pendingResolutions(), antes + 1);
        EXPECT_TRUE(mudo.waitForQuery());
        // The resolution ends on the resolver's own limit and leaves nothing behind.
        for (int i = 0; i < 1200 && TcpProbe::pendingResolutions() > antes; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(TcpProbe::pendingResolutions(), antes);
    }
    // A setting that names no server: no check at all.
    ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetDNS"), QStringLiteral("resolver"));
    EXPECT_FALSE(TUtilitarios::CheckInternet());
}

// A failed check is a line of the system log naming the service that goes off-line, the host and
// the cause; a check that connects writes nothing.
TEST(VerificarInternet, BalcaoDoNovatoAFailedCheckLogsTheServiceTheHostAndTheCause)
{
    TempDataRoot raiz;
    LocalListener ouvinte;
    IniFile ini(DataRoot::path(QStringLiteral("config.ini")));
    ini.writeString(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetHost"), QStringLiteral("127.0.0.1"));
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), ouvinte.port());
    const auto linhas = [] {
        TGerenciadorLog::FlushLogs();
        QFile arquivo(TGerenciadorLog::CaminhoArquivoLog(QStringLiteral("sistema_")));
        if (!arquivo.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(arquivo.readAll()).split(u'\n').filter(QStringLiteral("SEM_INTERNET"));
    };
    ASSERT_TRUE(VerificacaoInternet::Conectado(QStringLiteral("NFC-e venda")));
    EXPECT_EQ(linhas(), QStringList());

    const quint16 fechada = LocalListener::closedPort();
    ini.writeInteger(QStringLiteral("PARAMETROS"), QStringLiteral("VerificarInternetPorta"), fechada);
    ASSERT_FALSE(VerificacaoInternet::Conectado(QStringLiteral("NFC-e venda")));
    const QStringList registradas = linhas();
    ASSERT_EQ(registradas.size(), 1) << registradas.join(u'\n').toStdString();
    const QString linha = registradas.first();
    EXPECT_TRUE(linha.contains(QStringLiteral("Form:NFC-e venda"))) << linha.toStdString();
    EXPECT_TRUE(linha.contains(QStringLiteral("Host: 127.0.0.1:%1 - Causa: ").arg(fechada))) << linha.toStdString();
    EXPECT_FALSE(linha.section(QStringLiteral("Causa: "), 1).trimmed().isEmpty()) << linha.toStdString();
}

class PreviaRecibo : public TestSessoes
{
};

TEST_F(PreviaRecibo, ImprimirDiversosHandsTheLinesWithTheTerminalsPrinter)
{
    inserirEmpresa(1, QStringLiteral("Mercado Bom Preço Ltda"), QStringLiteral("11222333000181"));
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET INSC_ESTADUAL = '110042490114', END_ENDERECO = 'Rua A, 10',"
                            " END_BAIRRO = 'Centro', END_CIDADE = 'São Paulo', END_UF = 'SP'"));
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, MODELOESCPOS, PORTAESCPOS) VALUES"
                            " (1, 'CAIXA01', 'ppEscBematech', '/dev/usb/lp0')"));
    empresa.DefinirEmpresaAtiva(1);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA01"));
    ASSERT_TRUE(empresa.TerminalSelecionado());

    EXPECT_THROW(TUtilitarios::ImprimirDiversos(QStringLiteral("VALE"), QStringLiteral("x")), InvalidOperationError);
    GravadorRecibo gravador;
    TUtilitarios::ImprimirDiversos(QStringLiteral("COMPROVANTE DE TROCA"), QStringLiteral("Troca do item 3\r\nsem custo"));
    EXPECT_EQ(gravador.vezes(), 1);
    const GravadorRecibo::Recibo recibo = gravador.ultimo();
    EXPECT_EQ(recibo.modelo, TFisPosPrinterModelo::ppEscBematech);
    EXPECT_EQ(recibo.porta, QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(recibo.texto, (QStringList{QString(), QStringLiteral("Mercado Bom Preço Ltda"),
                                         QStringLiteral("CNPJ: 11222333000181 - IE: 110042490114"),
                                         QStringLiteral("Rua A, 10 - Centro - São Paulo - SP"), QString(),
                                         QStringLiteral("COMPROVANTE DE TROCA"), QString(), QString(),
                                         QStringLiteral("Troca do item 3\r\nsem custo"), QStringLiteral(" "),
                                         QStringLiteral(" ")}));
}

} // namespace

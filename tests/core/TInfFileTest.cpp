/*
 * Tests of TInfFile, which reads and writes INI settings under a temporary data root. They cover
 * the default database path worked out from a build folder, database and last-company settings
 * with defaults for missing keys, the database password and cipher key read from the file, scale
 * settings read from Binarios/Zavo.ini with trimming, and typed items read back as the type of
 * their default. ArquivoIni gives each test a fresh root, a config.ini path and a helper that
 * writes raw bytes. Two parameterised suites list the path cases and the type cases.
 */
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "core/TParametrosBalanca.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Currency.h"
#include "platform/money/Errors.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/TempDataRoot.h"

namespace {

class ArquivoIni : public ::testing::Test
{
protected:
    // Creates the parent folders, then replaces the file with exactly these bytes, CRLF line ends
    // included.
    void gravar(const QString& relativo, const QByteArray& conteudo)
    {
        QDir().mkpath(QFileInfo(FRaiz.file(relativo)).absolutePath());
        QFile f(FRaiz.file(relativo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }

    TempDataRoot FRaiz;
    // Declared after FRaiz, so it is built once the temporary root exists.
    QString FConfig = FRaiz.file(QStringLiteral("config.ini"));
};

struct CasoCaminho
{
    const char* nome;
    const char* pasta;
    const char* esperado;  // empty: the data root's DB/Zavo.FDB
};

class CaminhoPadrao : public ArquivoIni, public ::testing::WithParamInterface<CasoCaminho>
{
};

TEST_P(CaminhoPadrao, PastaDeCompilacaoOuRaizDeDados)
{
    const CasoCaminho& c = GetParam();
    // A non-empty expectation is compared as given; otherwise the data root's DB/Zavo.FDB is
    // expected.
    const QString esperado = *c.esperado ? QString::fromUtf8(c.esperado) : FRaiz.file(QStringLiteral("DB/Zavo.FDB"));
    EXPECT_EQ(TInfFile::ObterCaminhoBancoPadrao(QString::fromUtf8(c.pasta)), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Pastas, CaminhoPadrao,
    ::testing::Values(CasoCaminho{"debug", "/src/proj/Executavel/Debug", "/src/proj/BancoDados/Zavo.FDB"},
                      CasoCaminho{"release", "/src/proj/Executavel/Release/", "/src/proj/BancoDados/Zavo.FDB"},
                      CasoCaminho{"subpasta", "/src/proj/Executavel/Debug/bin", "/src/proj/bin/BancoDados/Zavo.FDB"},
                      CasoCaminho{"outra_caixa", "/src/proj/executavel/debug", ""},
                      CasoCaminho{"outra_pasta", "/opt/zavo/bin", ""}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ArquivoIni, CriaAPastaEUsaOsPadroesQuandoFaltamChaves)
{
    const QString caminho = FRaiz.file(QStringLiteral("novo/sub/config.ini"));
    // Building a TInfFile creates the missing folders but not the file itself.
    const TInfFile ini(caminho);
    EXPECT_TRUE(QDir(FRaiz.file(QStringLiteral("novo/sub"))).exists());
    EXPECT_FALSE(ini.ArquivoINIExiste());

    const TDadosBancoDados d = ini.CarregarConfigBancoDados();
    EXPECT_EQ(d.Endereco, QString());
    EXPECT_EQ(d.BancoDados, FRaiz.file(QStringLiteral("DB/Zavo.FDB")));
    EXPECT_EQ(d.Porta, 3050);
    EXPECT_EQ(d.TipoConexao, QStringLiteral("LOCAL"));
    // Unlike BancoDados, which defaults to a full path under the data root, this reader returns
    // just the file name.
    EXPECT_EQ(ini.LerCaminhoDatabase(), QStringLiteral("Zavo.FDB"));
    EXPECT_EQ(ini.LerServidorDatabase(), QString());
    // With no SenhaBanco key, a built-in password is returned.
    EXPECT_EQ(ini.LerSenhaBancoDados(), QStringLiteral("Tquvx@4820"));
    const TInfFile::TDadosEmpresa e = ini.CarregarUltimaEmpresa();
    EXPECT_EQ(e.CodigoEmpresa, 1);
    EXPECT_EQ(e.NomeEmpresa, QString());
    EXPECT_FALSE(ini.ArquivoINIExiste());  // reading writes nothing
}

TEST_F(ArquivoIni, GravaELeConfiguracaoEEmpresa)
{
    const TInfFile ini(FConfig);
    // Fields in order: database path, address, port, connection type, then an empty fifth value;
    // saving writes no SenhaBanco key, as checked below through IniFile.
    ini.GravarConfigBancoDados({QStringLiteral("/dados/Loja.FDB"), QStringLiteral("servidor"), 3051, QStringLiteral("REDE"), QString()});
    // An unrelated INI in the same folder must not affect what is read from config.ini.
    gravar(QStringLiteral("outro.ini"), "");
    const TDadosBancoDados d = ini.CarregarConfigBancoDados();
    EXPECT_EQ(d.BancoDados, QStringLiteral("/dados/Loja.FDB"));
    EXPECT_EQ(d.Endereco, QStringLiteral("servidor"));
    EXPECT_EQ(d.Porta, 3051);
    EXPECT_EQ(d.TipoConexao, QStringLiteral("REDE"));
    EXPECT_EQ(ini.LerCaminhoDatabase(), QStringLiteral("/dados/Loja.FDB"));
    EXPECT_FALSE(IniFile(FConfig).valueExists(QStringLiteral("PARAMETROS"), QStringLiteral("SenhaBanco")));

    ini.GravarUltimaEmpresa(3, QStringLiteral("Padaria Pão Quente"));
    // An empty name updates the code but keeps the stored name, so 3 then 4 with no name reads
    // back as 4 with the first name.
    ini.GravarUltimaEmpresa(4, QString());
    const TInfFile::TDadosEmpresa e = ini.CarregarUltimaEmpresa();
    EXPECT_EQ(e.CodigoEmpresa, 4);
    EXPECT_EQ(e.NomeEmpresa, QStringLiteral("Padaria Pão Quente"));
}

TEST_F(ArquivoIni, SenhaDoBancoVemDoArquivo)
{
    gravar(QStringLiteral("config.ini"), "[PARAMETROS]\r\nSenhaBanco=outra\r\n");
    EXPECT_EQ(TInfFile(FConfig).LerSenhaBancoDados(), QStringLiteral("outra"));
}

TEST_F(ArquivoIni, ChaveDaCifraVemDoArquivo)
{
    const TInfFile ini(FConfig);
    // With no ChaveCriptografia key, a built-in key is returned.
    EXPECT_EQ(ini.LerChaveCriptografia(), QStringLiteral("Tq3#Wm8!Lc2$Hv6*Rb9&Nx4@Fj7%Kd1Z"));
    // An empty key argument makes Criptografar use the current default key, as the final check
    // with the configured key shows.
    const QString comOriginal = TCriptografia::Criptografar(QStringLiteral("senha do certificado"), QString());

    gravar(QStringLiteral("config.ini"), "[PARAMETROS]\r\nChaveCriptografia=chave da loja 2025\r\n");
    TCriptografia::DefinirChavePadrao(ini.LerChaveCriptografia());
    const QString comConfigurada = TCriptografia::Criptografar(QStringLiteral("senha do certificado"), QString());
    const QString decifrada = TCriptografia::Descriptografar(comConfigurada, QString());
    // The process-wide default key is changed and set back before any assertion runs.
    TCriptografia::DefinirChavePadrao(QString());

    EXPECT_NE(comConfigurada, comOriginal);
    EXPECT_EQ(decifrada, QStringLiteral("senha do certificado"));
    EXPECT_EQ(comConfigurada, TCriptografia::Criptografar(QStringLiteral("senha do certificado"),
                                                          QStringLiteral("chave da loja 2025")));
}

TEST_F(ArquivoIni, BalancaComPadroesEAparas)
{
    TParametrosBalanca p;
    // With no scale file, every field gets its default.
    TInfFile(FConfig).GetConfigBalanca(p);
    EXPECT_EQ(p.BalancaModelo(), QStringLiteral("balNenhum"));
    EXPECT_EQ(p.BalancaPorta(), QStringLiteral("COM1"));
    EXPECT_EQ(p.BalancaTimeOut(), 2000);
    EXPECT_EQ(p.BalancaVelocidade(), 4800);
    EXPECT_EQ(p.BalancaMascara(), QStringLiteral("2CCCC0TTTTTTDV"));

    // Scale settings come from Binarios/Zavo.ini, not config.ini; spaces and surrounding quotes
    // are stripped, and Mascara, absent from the file, keeps its default.
    gravar(QStringLiteral("Binarios/Zavo.ini"),
           "[BALANCA]\r\nModelo=  balToledo  \r\nPorta=\" /dev/ttyS0 \"\r\nTimeOut=500\r\nBaudrate=9600\r\n");
    TInfFile(FConfig).GetConfigBalanca(p);
    EXPECT_EQ(p.BalancaModelo(), QStringLiteral("balToledo"));
    EXPECT_EQ(p.BalancaPorta(), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(p.BalancaTimeOut(), 500);
    EXPECT_EQ(p.BalancaVelocidade(), 9600);
    EXPECT_EQ(p.BalancaMascara(), QStringLiteral("2CCCC0TTTTTTDV"));
}

struct CasoItem
{
    const char* nome;
    QVariant padrao;
    const char* tipo;
    QByteArray gravado;  // the key's text in the file; empty: key missing
    QVariant esperado;
};

class ItensTipados : public ArquivoIni, public ::testing::WithParamInterface<CasoItem>
{
};

TEST_P(ItensTipados, LidosPeloTipoDoPadrao)
{
    const CasoItem& c = GetParam();
    // TipoDoValor names the kind from the default's type: int and qint64 give Integer, double and
    // Currency give Float, signed char gives String.
    EXPECT_EQ(TInfFile::TipoDoValor(c.padrao), QString::fromLatin1(c.tipo));
    // With no text, no file is written, so the default must come back.
    if (!c.gravado.isEmpty())
        gravar(QStringLiteral("config.ini"), "[PARAMETROS]\r\nChave=" + c.gravado + "\r\n");
    const QVariant lido = TInfFile(FConfig).LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("Chave"), c.padrao);
    EXPECT_EQ(lido, c.esperado) << lido.toString().toStdString();
}

const TDateTime GDia = TDateTime::fromDateTime(QDate(2024, 5, 17), QTime(8, 30));

// Floats use a decimal comma ("2,25" is 2.25), a Currency default reads back as a plain double,
// dates use dd/MM/yyyy HH:mm:ss, booleans use 1 and 0, and a null default reads as an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Tipos, ItensTipados,
    ::testing::Values(
        CasoItem{"inteiro_lido", QVariant(7), "Integer", "42", QVariant(42)},
        CasoItem{"inteiro_padrao", QVariant(7), "Integer", {}, QVariant(7)},
        CasoItem{"inteiro64", QVariant::fromValue<qint64>(7), "Integer", "12", QVariant(12)},
        CasoItem{"real_lido", QVariant(1.5), "Float", "2,25", QVariant(2.25)},
        CasoItem{"real_padrao", QVariant(1.5), "Float", {}, QVariant(1.5)},
        CasoItem{"moeda", QVariant::fromValue(Currency(3)), "Float", "4,5", QVariant(4.5)},
        CasoItem{"data_lida", QVariant::fromValue(TDateTime()), "DateTime", "17/05/2024 08:30:00", QVariant::fromValue(GDia)},
        CasoItem{"data_padrao", QVariant::fromValue(GDia), "DateTime", {}, QVariant::fromValue(GDia)},
        CasoItem{"booleano_lido", QVariant(false), "Boolean", "1", QVariant(true)},
        CasoItem{"booleano_zero", QVariant(true), "Boolean", "0", QVariant(false)},
        CasoItem{"booleano_padrao", QVariant(true), "Boolean", {}, QVariant(true)},
        CasoItem{"texto_lido", QVariant(QStringLiteral("x")), "String", "servidor", QVariant(QStringLiteral("servidor"))},
        CasoItem{"texto_padrao", QVariant(QStringLiteral("x")), "String", {}, QVariant(QStringLiteral("x"))},
        CasoItem{"nulo_vira_texto", QVariant(), "String", {}, QVariant(QString())},
        CasoItem{"byte_assinado_e_texto", QVariant::fromValue<signed char>(5), "String", {}, QVariant(QStringLiteral("5"))}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ArquivoIni, GravarItemTipadoVoltaComOMesmoTipo)
{
    const TInfFile ini(FConfig);
    // Each value is written with its own type and read back with a default of the same kind.
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("N"), 12);
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("F"), 0.5);
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("D"), QVariant::fromValue(GDia));
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("B"), true);
    ini.GravarItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("T"), QStringLiteral("olá"));
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("N"), 0), QVariant(12));
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("F"), 0.0), QVariant(0.5));
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("D"), QVariant::fromValue(TDateTime())),
              QVariant::fromValue(GDia));
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("B"), false), QVariant(true));
    EXPECT_EQ(ini.LerItemINI(QStringLiteral("PARAMETROS"), QStringLiteral("T"), QString()), QVariant(QStringLiteral("olá")));
}

TEST_F(ArquivoIni, ArquivoIlegivelSobeParaQuemChamou)
{
    const QString pasta = FRaiz.file(QStringLiteral("pasta.ini"));
    // A folder at the file's path makes writing fail, and the failure must reach the caller as
    // InputOutputError, while constructing the TInfFile does not throw.
    QDir().mkpath(pasta);  // a folder where the file should be
    const TInfFile ini(pasta);
    EXPECT_THROW(ini.GravarUltimaEmpresa(1, QStringLiteral("X")), InputOutputError);
}

} // namespace

/*
 * Tests the NFe configuration groups (web services, general, certificates, files, technical
 * responsible) and their INI storage. The early tests show how setters clamp or normalize values,
 * how the SSL library choice stays in step with its crypto, HTTP and XML-signing parts, and that
 * values set on the engine's configuration reach its TDFeSSL, also through Assign. The INI tests
 * share a fixture with a temporary data root: without a key, passwords, CSC and CSRT are left out;
 * with setChaveCryptINI they are scrambled by EmbaralharTexto and stored as base64; older files
 * written without a key are still read. LerParams is checked on a missing and a present services
 * file.
 */
#include "nfe/transmission/TConfiguracoesNFe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/EmbaralharTexto.h"
#include "nfe/transmission/TCertificadosConf.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TRespTecConf.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/ProgramFiles.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"

namespace {

TEST(TConfiguracoes, UFTentativasEIntervalo)
{
    TConfiguracoesNFe c;
    TWebServicesConf& ws = c.WebServices();
    // Default state is SP, code 35.
    EXPECT_EQ(ws.UF(), QStringLiteral("SP"));
    EXPECT_EQ(ws.UFCodigo(), 35);
    // Lower case is raised ("sp" gives SP), while an unknown UF ("XX") or an empty one keeps the
    // previous value.
    struct { const char* uf; const char* esperado; int codigo; } casos[] = {
        {"sp", "SP", 35}, {"XX", "SP", 35}, {"MA", "MA", 21}, {"", "MA", 21}, {"TO", "TO", 17}, {"AC", "AC", 12},
    };
    for (const auto& caso : casos) {
        ws.setUF(QString::fromLatin1(caso.uf));
        EXPECT_EQ(ws.UF(), QString::fromLatin1(caso.esperado)) << caso.uf;
        EXPECT_EQ(ws.UFCodigo(), caso.codigo) << caso.uf;
    }
    // Attempts at zero or below fall back to 5; the interval never drops below 1000, so 0, -3, 7,
    // 500 and 999 all give 1000 while 2500 is kept.
    struct { int valor; int tentativas; int intervalo; } limites[] = {{0, 5, 1000}, {-3, 5, 1000}, {500, 500, 1000},
                                                                      {999, 999, 1000}, {1000, 1000, 1000}, {7, 7, 1000},
                                                                      {2500, 2500, 2500}};
    for (const auto& l : limites) {
        ws.setTentativas(l.valor);
        ws.setIntervaloTentativas(l.valor);
        EXPECT_EQ(ws.Tentativas(), l.tentativas) << l.valor;
        EXPECT_EQ(ws.IntervaloTentativas(), l.intervalo) << l.valor;
    }
    // Default environment is homologação, code 2; production is code 1.
    EXPECT_EQ(ws.AmbienteCodigo(), 2);
    ws.setAmbiente(TFisTipoAmbiente::taProducao);
    EXPECT_EQ(ws.AmbienteCodigo(), 1);
    EXPECT_EQ(ws.ResourceName(), QStringLiteral("FisNFeServicos"));
    // The base configuration has its own resource name, distinct from the NFe one.
    EXPECT_EQ(TConfiguracoes().WebServices().ResourceName(), QStringLiteral("FisServicos"));
}

TEST(TConfiguracoes, BibliotecasSSL)
{
    TConfiguracoesNFe c;
    TGeralConf& g = c.Geral();
    // All three parts none gives libNone; setting one part alone makes the combination libCustom.
    EXPECT_EQ(g.SSLLib(), TSSLLib::libNone);
    g.setSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
    g.setSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    g.setSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    // Once all three parts match the OpenSSL set, the library reads back as libOpenSSL; changing
    // the HTTP part breaks the match again.
    EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);
    g.setSSLHttpLib(TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);

    // Each named library expands into its three parts; libWinCrypt pairs WinHttp with the LibXml2
    // signer.
    struct { TSSLLib lib; TSSLCryptLib c; TSSLHttpLib h; TSSLXmlSignLib x; } linhas[] = {
        {TSSLLib::libNone, TSSLCryptLib::cryNone, TSSLHttpLib::httpNone, TSSLXmlSignLib::xsNone},
        {TSSLLib::libOpenSSL, TSSLCryptLib::cryOpenSSL, TSSLHttpLib::httpOpenSSL, TSSLXmlSignLib::xsLibXml2},
        {TSSLLib::libCapicom, TSSLCryptLib::cryCapicom, TSSLHttpLib::httpWinINet, TSSLXmlSignLib::xsMsXmlCapicom},
        {TSSLLib::libWinCrypt, TSSLCryptLib::cryWinCrypt, TSSLHttpLib::httpWinHttp, TSSLXmlSignLib::xsLibXml2},
    };
    for (const auto& l : linhas) {
        g.setSSLLib(l.lib);
        EXPECT_EQ(g.SSLLib(), l.lib);
        EXPECT_EQ(g.SSLCryptLib(), l.c);
        EXPECT_EQ(g.SSLHttpLib(), l.h);
        EXPECT_EQ(g.SSLXmlSignLib(), l.x);
    }
    // Setting libCustom after libWinCrypt leaves the WinCrypt parts in place and still reads back
    // libCustom.
    g.setSSLLib(TSSLLib::libCustom); // keeps the three
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
    EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
}

TEST(TConfiguracoes, IdCSCFormatoAlertaEModelo)
{
    TConfiguracoesNFe c;
    TGeralConfNFe& g = c.Geral();
    // The id is left-padded with zeros to six digits; text without digits ("abc") gives "000000".
    struct { const char* valor; const char* esperado; } ids[] = {{"12", "000012"}, {"abc", "000000"}, {"1", "000001"},
                                                                 {"123456", "123456"}};
    for (const auto& i : ids) {
        g.setIdCSC(QString::fromLatin1(i.valor));
        EXPECT_EQ(g.IdCSC(), QString::fromLatin1(i.esperado)) << i.valor;
    }
    g.setCSC(QStringLiteral("  ABC-123  "));
    // Surrounding spaces are trimmed from the CSC.
    EXPECT_EQ(g.CSC(), QStringLiteral("ABC-123"));

    EXPECT_EQ(g.FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
    g.setFormatoAlerta(QStringLiteral("sem marcadores"));
    // A format without a marker, or an empty one, resets to the default; "%MSG%" alone is
    // accepted.
    EXPECT_EQ(g.FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
    g.setFormatoAlerta(QStringLiteral("%MSG%"));
    EXPECT_EQ(g.FormatoAlerta(), QStringLiteral("%MSG%"));
    g.setFormatoAlerta(QString());
    EXPECT_EQ(g.FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);

    // Model NF-e is 55 by default and NFC-e 65; emission form normal is 1 and offline 9.
    EXPECT_EQ(g.ModeloDFCodigo(), 55);
    g.setModeloDF(TnfModeloDF::moNFCe);
    EXPECT_EQ(g.ModeloDFCodigo(), 65);
    EXPECT_EQ(g.FormaEmissaoCodigo(), 1);
    g.setFormaEmissao(TFisTipoEmissao::teOffLine);
    EXPECT_EQ(g.FormaEmissaoCodigo(), 9);
}

TEST(TConfiguracoes, SenhaEmbaralhadaComChaveAleatoria)
{
    // The same instant for both: a key taken from the clock would repeat.
    ScopedClock relogio(QDateTime(QDate(2025, 3, 14), QTime(9, 8, 7, 65)));
    TFisNFe engine;
    TCertificadosConf& cert = engine.Configuracoes().Certificados();
    cert.setSenha(QStringLiteral("Sênha-1"));
    const QByteArray chave = cert.ChaveSenha();
    // The key is sixteen bytes and does not equal the fixed instant's time digits.
    EXPECT_EQ(chave.size(), 16);
    EXPECT_NE(chave, QByteArray("090807065"));
    EXPECT_NE(cert.SenhaEmbaralhada(), QStringLiteral("Sênha-1").toUtf8());
    // The password is kept scrambled with that key, and Senha() returns the original text.
    EXPECT_EQ(cert.SenhaEmbaralhada(), EmbaralharTexto(QStringLiteral("Sênha-1").toUtf8(), chave));
    EXPECT_EQ(cert.Senha(), QStringLiteral("Sênha-1"));

    cert.setSenha(QStringLiteral("Sênha-1")); // same value: the key stays
    EXPECT_EQ(cert.ChaveSenha(), chave);
    cert.setSenha(QStringLiteral("outra"));
    // A new password draws a new key.
    EXPECT_NE(cert.ChaveSenha(), chave);
    EXPECT_EQ(cert.Senha(), QStringLiteral("outra"));
    TFisNFe outro;
    outro.Configuracoes().Certificados().setSenha(QStringLiteral("Sênha-1"));
    // Another engine at the same instant, with the same password, still gets a different key.
    EXPECT_NE(outro.Configuracoes().Certificados().ChaveSenha(), chave);

    // The scrambling leaves a byte equal to its key byte as it is, and undoes itself.
    EXPECT_EQ(EmbaralharTexto("0a0", "01"), QByteArray("0") + char('a' ^ '1') + "0");
    EXPECT_EQ(EmbaralharTexto(EmbaralharTexto("segredo", "k"), "k"), QByteArray("segredo"));
    // An empty key leaves the text unchanged.
    EXPECT_EQ(EmbaralharTexto("segredo", ""), QByteArray("segredo"));
}

TEST(TConfiguracoes, SeparacaoPorDiaEMes)
{
    TConfiguracoesNFe c;
    TArquivosConf& a = c.Arquivos();
    // Switching day on also switches month on.
    a.setSepararPorDia(true);
    EXPECT_TRUE(a.SepararPorMes());
    EXPECT_TRUE(a.SepararPorDia());
    // Switching month off also switches day off.
    a.setSepararPorMes(false);
    EXPECT_FALSE(a.SepararPorMes());
    EXPECT_FALSE(a.SepararPorDia());
}

TEST(TConfiguracoes, ValoresChegamAoSSL)
{
    TFisNFe engine;
    TConfiguracoesNFe& c = engine.Configuracoes();
    TDFeSSL& ssl = engine.SSL();
    // SSL defaults: the NFe namespace, a 5000 ms timeout, TLS 1.2 and the certificate used over
    // HTTP.
    EXPECT_EQ(ssl.NameSpaceURI(), QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    EXPECT_EQ(ssl.TimeOut(), 5000);
    EXPECT_EQ(ssl.SSLType(), TSSLType::LT_TLSv1_2);
    EXPECT_TRUE(ssl.UseCertificateHTTP());

    c.Certificados().setArquivoPFX(QStringLiteral("/certs/loja.pfx"));
    c.Certificados().setDadosPFX("PFX");
    c.Certificados().setURLPFX(QStringLiteral("https://exemplo/cert"));
    // The serial number has its spaces removed and is upper-cased, both in the configuration and
    // in the SSL.
    c.Certificados().setNumeroSerie(QStringLiteral(" 1a 2b 3c "));
    c.Certificados().setVerificarValidade(false);
    c.WebServices().setProxyHost(QStringLiteral("proxy.local"));
    c.WebServices().setProxyPort(QStringLiteral("3128"));
    c.WebServices().setProxyUser(QStringLiteral("loja"));
    c.WebServices().setTimeOut(9000);
    c.WebServices().setTimeOutPorThread(true);
    c.WebServices().setSSLType(TSSLType::LT_TLSv1_3);
    c.WebServices().setArquivoCA(QStringLiteral("/certs/icp.pem"));
    // libOpenSSL reaches the SSL as its three parts, checked just below.
    c.Geral().setSSLLib(TSSLLib::libOpenSSL);

    EXPECT_EQ(ssl.ArquivoPFX(), QStringLiteral("/certs/loja.pfx"));
    EXPECT_EQ(ssl.DadosPFX(), QByteArray("PFX"));
    EXPECT_EQ(ssl.URLPFX(), QStringLiteral("https://exemplo/cert"));
    EXPECT_EQ(c.Certificados().NumeroSerie(), QStringLiteral("1A2B3C"));
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("1A2B3C"));
    EXPECT_FALSE(ssl.VerificarValidade());
    EXPECT_EQ(ssl.ProxyHost(), QStringLiteral("proxy.local"));
    EXPECT_EQ(ssl.ProxyPort(), QStringLiteral("3128"));
    EXPECT_EQ(ssl.ProxyUser(), QStringLiteral("loja"));
    EXPECT_EQ(ssl.TimeOut(), 9000);
    EXPECT_TRUE(ssl.TimeOutPorThread());
    EXPECT_EQ(ssl.SSLType(), TSSLType::LT_TLSv1_3);
    EXPECT_EQ(ssl.ArquivoCA(), QStringLiteral("/certs/icp.pem"));
    EXPECT_EQ(ssl.SSLCryptLib(), TSSLCryptLib::cryOpenSSL);
    EXPECT_EQ(ssl.SSLHttpLib(), TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(ssl.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);

    // Assign goes through the setters of the receiving engine.
    TFisNFe outro;
    // Set on the receiving engine before Assign and still true afterwards, since IdentarXML is not
    // copied.
    outro.Configuracoes().Geral().setIdentarXML(true);
    // "nada" has no marker, so the source already holds the default format and that is what the
    // copy gets.
    c.Geral().setFormatoAlerta(QStringLiteral("nada"));
    outro.Configuracoes().Assign(c);
    EXPECT_EQ(outro.SSL().ArquivoPFX(), QStringLiteral("/certs/loja.pfx"));
    EXPECT_EQ(outro.SSL().TimeOut(), 9000);
    EXPECT_EQ(outro.SSL().ArquivoCA(), QStringLiteral("/certs/icp.pem"));
    EXPECT_EQ(outro.Configuracoes().Geral().FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
    EXPECT_TRUE(outro.Configuracoes().Geral().IdentarXML()); // not copied
    // The model name follows the receiving engine's own ModeloDF after the copy.
    EXPECT_EQ(outro.GetNomeModeloDFe(), QStringLiteral("NFe"));
    outro.Configuracoes().Geral().setModeloDF(TnfModeloDF::moNFCe);
    EXPECT_EQ(outro.GetNomeModeloDFe(), QStringLiteral("NFCe"));
}

class ConfiguracoesIni : public ::testing::Test
{
protected:
    TempDataRoot FRaiz;
    // Members initialize in declaration order, so FRaiz exists before its path is used here.
    QString FArquivo = FRaiz.file(QStringLiteral("fisnfe.ini"));
};

TEST_F(ConfiguracoesIni, IdaEVoltaSemChaveNaoGravaSenhas)
{
    TFisNFe origem;
    TConfiguracoesNFe& c = origem.Configuracoes();
    // Binary PFX data with a zero byte; the explicit length of 7 keeps the bytes after it.
    c.Certificados().setDadosPFX(QByteArray("\x30\x82\x01\x00pfx", 7));
    c.Certificados().setSenha(QStringLiteral("senha-do-pfx"));
    c.WebServices().setProxyHost(QStringLiteral("proxy.local"));
    c.WebServices().setProxyPass(QStringLiteral("senha-do-proxy"));
    c.WebServices().setUF(QStringLiteral("MG"));
    c.WebServices().setTimeZoneConf({TFisModoDeteccaoFuso::tzManual, QStringLiteral("-04:00")});
    c.WebServices().setArquivoCA(QStringLiteral("/certs/icp.pem"));
    c.Geral().setIdCSC(QStringLiteral("2"));
    c.Geral().setCSC(QStringLiteral("CSCDALOJA0123456789"));
    c.Geral().setForcarGerarTagRejeicao938(TForcarGeracaoTag::fgtSempre);
    c.Arquivos().setSepararPorCNPJ(true);
    c.Arquivos().setPathNFe(QStringLiteral("/fiscal/nfe"));
    c.RespTec().setIdCSRT(3);
    c.RespTec().setCSRT(QStringLiteral("CSRTDOTECNICO42"));
    {
        IniFile ini(FArquivo);
        // Left by a write of an earlier version: removed, not kept beside the new settings.
        ini.writeString(QStringLiteral("NFe"), QStringLiteral("CSC"), QStringLiteral("CSCDALOJA0123456789"));
        c.GravarIni(ini);
    }
    IniFile ini(FArquivo);
    EXPECT_EQ(ini.readString(QStringLiteral("DFe"), QStringLiteral("DadosPFX"), {}),
              QString::fromLatin1(QByteArray("\x30\x82\x01\x00pfx", 7).toBase64()));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("DFe"), QStringLiteral("Senha")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Proxy"), QStringLiteral("Senha")));
    // fgtSempre is written under TagNT2018005 as 3.
    EXPECT_EQ(ini.readInteger(QStringLiteral("NFe"), QStringLiteral("TagNT2018005"), -1), 3);
    // PathSalvar is written even though never set: the engine's default Docs folder under the data
    // root, with its slash.
    EXPECT_EQ(ini.readString(QStringLiteral("NFe"), QStringLiteral("PathSalvar"), {}), FRaiz.path() + QStringLiteral("/Docs/"));
    QFile bruto(FArquivo);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    const QByteArray texto = bruto.readAll();
    // No trace of either password anywhere in the raw file.
    EXPECT_FALSE(texto.contains("senha-do"));
    // Neither the CSC nor the CSRT, in any form.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("NFe"), QStringLiteral("CSC")));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("NFe"), QStringLiteral("CSRT")));
    // The CSC is absent as plain text and as base64.
    EXPECT_FALSE(texto.contains("CSCDALOJA") || texto.contains(QByteArray("CSCDALOJA").toBase64()));
    EXPECT_FALSE(texto.contains("CSRTDOTECNICO"));

    TFisNFe destino;
    destino.Configuracoes().LerIni(ini);
    const TConfiguracoesNFe& d = destino.Configuracoes();
    EXPECT_EQ(d.Certificados().DadosPFX(), QByteArray("\x30\x82\x01\x00pfx", 7));
    EXPECT_EQ(destino.SSL().DadosPFX(), QByteArray("\x30\x82\x01\x00pfx", 7));
    // With no password in the file, the read password is empty.
    EXPECT_EQ(d.Certificados().Senha(), QString());
    EXPECT_EQ(d.WebServices().UF(), QStringLiteral("MG"));
    // MG reads back with code 31.
    EXPECT_EQ(d.WebServices().UFCodigo(), 31);
    EXPECT_EQ(d.WebServices().TimeZoneConf().ModoDeteccao, TFisModoDeteccaoFuso::tzManual);
    EXPECT_EQ(d.WebServices().TimeZoneConf().TimeZoneStr, QStringLiteral("-04:00"));
    EXPECT_EQ(destino.SSL().ArquivoCA(), QStringLiteral("/certs/icp.pem"));
    // "2" comes back padded to "000002".
    EXPECT_EQ(d.Geral().IdCSC(), QStringLiteral("000002"));
    EXPECT_EQ(d.Geral().ForcarGerarTagRejeicao938(), TForcarGeracaoTag::fgtSempre);
    EXPECT_TRUE(d.Arquivos().SepararPorCNPJ());
    EXPECT_EQ(d.Arquivos().PathNFe(), QStringLiteral("/fiscal/nfe"));
    EXPECT_EQ(d.RespTec().IdCSRT(), 3);
}

TEST_F(ConfiguracoesIni, ComChaveAsSenhasVaoEmbaralhadas)
{
    TFisNFe origem;
    TConfiguracoesNFe& c = origem.Configuracoes();
    // With a key, secrets are written scrambled instead of being dropped.
    c.setChaveCryptINI("chave-da-loja");
    c.Certificados().setSenha(QStringLiteral("Sênha-do-pfx"));
    c.WebServices().setProxyHost(QStringLiteral("proxy.local"));
    c.WebServices().setProxyPass(QStringLiteral("senha-do-proxy"));
    c.Geral().setCSC(QStringLiteral("CSCDALOJA0123456789"));
    c.RespTec().setCSRT(QStringLiteral("CSRTDOTECNICO42"));
    {
        IniFile ini(FArquivo);
        c.GravarIni(ini);
    }
    IniFile ini(FArquivo);
    EXPECT_EQ(ini.readString(QStringLiteral("DFe"), QStringLiteral("Senha"), {}),
              QString::fromLatin1(EmbaralharTexto(QStringLiteral("Sênha-do-pfx").toUtf8(), "chave-da-loja").toBase64()));
    EXPECT_EQ(ini.readString(QStringLiteral("NFe"), QStringLiteral("CSC"), {}),
              QStringLiteral("embaralhado:")
                  + QString::fromLatin1(EmbaralharTexto("CSCDALOJA0123456789", "chave-da-loja").toBase64()));
    QFile bruto(FArquivo);
    ASSERT_TRUE(bruto.open(QIODevice::ReadOnly));
    const QByteArray texto = bruto.readAll();
    // Each secret is absent both in plain form and as plain base64.
    for (const QByteArray& claro : {QByteArray("CSCDALOJA"), QByteArray("CSRTDOTECNICO"), QByteArray("senha-do")})
        EXPECT_FALSE(texto.contains(claro) || texto.contains(claro.toBase64())) << claro.constData();

    TFisNFe destino;
    // The reader needs the same key to get the secrets back.
    destino.Configuracoes().setChaveCryptINI("chave-da-loja");
    destino.Configuracoes().LerIni(ini);
    EXPECT_EQ(destino.Configuracoes().Certificados().Senha(), QStringLiteral("Sênha-do-pfx"));
    EXPECT_EQ(destino.Configuracoes().WebServices().ProxyPass(), QStringLiteral("senha-do-proxy"));
    EXPECT_EQ(destino.Configuracoes().Geral().CSC(), QStringLiteral("CSCDALOJA0123456789"));
    EXPECT_EQ(destino.Configuracoes().RespTec().CSRT(), QStringLiteral("CSRTDOTECNICO42"));
}

TEST_F(ConfiguracoesIni, ArquivosAntigosSemChaveAindaSaoLidos)
{
    {
        IniFile ini(FArquivo);
        // Older layout: the PFX password as plain base64, without scrambling.
        ini.writeString(QStringLiteral("DFe"), QStringLiteral("Senha"), QString::fromLatin1(QByteArray("antiga").toBase64()));
        ini.writeString(QStringLiteral("Proxy"), QStringLiteral("Servidor"), QStringLiteral("proxy.local"));
        ini.writeString(QStringLiteral("Proxy"), QStringLiteral("Senha"),
                        QString::fromLatin1(EmbaralharTexto("do-proxy", "proxy.local").toBase64()));
        ini.writeString(QStringLiteral("NFe"), QStringLiteral("CSC"), QStringLiteral("CSCANTIGO123"));
        // Older layout: CSC and CSRT as plain text under NFe.
        ini.writeString(QStringLiteral("NFe"), QStringLiteral("CSRT"), QStringLiteral("CSRTANTIGO"));
    }
    TFisNFe engine;
    engine.Configuracoes().LerIni(IniFile(FArquivo));
    EXPECT_EQ(engine.Configuracoes().Certificados().Senha(), QStringLiteral("antiga"));
    EXPECT_EQ(engine.Configuracoes().WebServices().ProxyPass(), QStringLiteral("do-proxy"));
    EXPECT_EQ(engine.Configuracoes().Geral().CSC(), QStringLiteral("CSCANTIGO123"));
    EXPECT_EQ(engine.Configuracoes().RespTec().CSRT(), QStringLiteral("CSRTANTIGO"));
}

TEST_F(ConfiguracoesIni, SessaoVaziaGravaSoDFeEProxy)
{
    // A base configuration without an engine.
    TConfiguracoes c(nullptr);
    {
        IniFile ini(FArquivo);
        c.GravarIni(ini);
    }
    const IniFile ini(FArquivo);
    // Only the DFe and Proxy sections are written, and only in that order.
    EXPECT_EQ(ini.sections(), (QStringList {QStringLiteral("DFe"), QStringLiteral("Proxy")}));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("DFe"), QStringLiteral("SSLCryptLib")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("DFe"), QStringLiteral("UF")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("Proxy"), QStringLiteral("Servidor")));
}

TEST_F(ConfiguracoesIni, PastasPadraoNaRaizDeDadosELerParams)
{
    TFisNFe engine;
    const TArquivosConf& a = engine.Configuracoes().Arquivos();
    // With an engine, the save folder defaults to Docs under the data root, with a trailing slash.
    EXPECT_EQ(a.PathSalvar(), FRaiz.path() + QStringLiteral("/Docs/"));
    EXPECT_EQ(a.PathSchemas(), ProgramFiles::nfeSchemas() + u'/');
    EXPECT_EQ(a.IniServicos(), FRaiz.path() + QStringLiteral("/FisNFeServicos.ini"));
    TConfiguracoesNFe semEngine;
    // Without an engine there is no default save folder.
    EXPECT_EQ(semEngine.Arquivos().PathSalvar(), QString());
    semEngine.Arquivos().setPathSalvar(QStringLiteral("  /fiscal/docs "));
    // The setter trims spaces and adds a trailing slash.
    EXPECT_EQ(semEngine.Arquivos().PathSalvar(), QStringLiteral("/fiscal/docs/"));

    const QString faltando = FRaiz.file(QStringLiteral("nao-existe.ini"));
    try {
        engine.Configuracoes().LerParams(faltando);
        // Reached only if LerParams does not throw for a missing file.
        FAIL();
    } catch (const EFisDFeException& e) {
        // The message ends with the full path that was not found.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Arquivo de Parâmetro não encontrado: ") + faltando);
    }
    QFile f(FRaiz.file(QStringLiteral("servicos.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written with CRLF line ends and an empty "Usar=" value.
    f.write("[NFe_SP_H]\r\nUsar=\r\nStatusServico_4.00=https://exemplo/ws\r\n");
    f.close();
    engine.Configuracoes().LerParams(f.fileName());
    // Params holds each line without its CR, and the empty "Usar=" line is kept.
    EXPECT_EQ(engine.Configuracoes().WebServices().Params(),
              (QStringList {QStringLiteral("[NFe_SP_H]"), QStringLiteral("Usar="), QStringLiteral("StatusServico_4.00=https://exemplo/ws")}));
}

} // namespace

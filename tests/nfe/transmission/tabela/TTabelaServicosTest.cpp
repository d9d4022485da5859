// The services table's lookup on small fixture tables (tests/data/nfe/servicos): best key,
// redirections, WSDL and SOAP sections, the schema file's version and every message; then how
// the table is loaded, the schema list per folder, the SVRS host and the test table.

#include "nfe/transmission/tabela/TTabelaServicos.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "nfe/model/codes/EFisException.h"
#include "nfe/transmission/TFisNFe.h"
#include "nfe/transmission/TWebServicesConf.h"
#include "tests/support/FakeSefazServer.h"
#include "tests/support/PastaEsquemasVazios.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TabelaServicosTeste.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestPki.h"

namespace {

using A = TFisTipoAmbiente;

// The ZAVO_SOURCE_DIR macro and the relative path are adjacent string literals, so they are joined
// at compile time into the path of the fixture table that every parameterized row reads.
const QString CASOS = QStringLiteral(ZAVO_SOURCE_DIR "/tests/data/nfe/servicos/casos.ini");
// This is the namespace prefix of the WSDL and SOAP action values. The expected strings below, and
// the action sent in the TLS test, append the service name and operation to it.
const QString NS = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");

// Writes a services file at the given path. Because the ASSERT_TRUE is inside a void helper, a
// failed open marks the test failed but returns only from this helper, and the caller goes on.
void gravar(const QString& arquivo, const QByteArray& bytes)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Runs f and returns the message of any EFisDFeException it throws, or the marker text when
// nothing is thrown. Success and each error can then be compared with one EXPECT_EQ. Exceptions of
// other types pass through uncaught.
QString msgErro(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EFisDFeException& e) {
        return e.mensagem();
    }
    return QStringLiteral("<nenhum erro>");
}

// One row of the lookup suite. It holds the request (model, state, service, wanted version, schema
// files placed in the folder and emission form) and then either the expected address, final
// version, WSDL and action, or the expected message.
struct Caso
{
    const char* nome;
    QString modelo;
    QString uf;
    QString servico;
    // This is the requested version. It is passed by reference and comes back as the version the
    // lookup settled on. For example, Pede300Entre200E310 sends 3.00 and expects 2.00 back with
    // the 2.00 address.
    double versao = 4.00;
    // An empty list leaves the folder with no files. PastaSemEsquemasBarraOsServicos then expects
    // the no-schema message, while the QR-code row still resolves with the same empty folder.
    QStringList esquemas = {QStringLiteral("outro_v1.00.xsd")};
    // Any value other than teNormal sends the row through the layout overload. That overload reads
    // the form, model and state from the configuration instead of taking them as arguments.
    TFisTipoEmissao forma = TFisTipoEmissao::teNormal;
    // Expected: the address, the version, the WSDL namespace and SOAP action, or the message
    // ("{pasta}" stands for the schema folder).
    QString url = {};
    // The final version is compared as TextoVersao text, so 3.1 and 3.10 count as equal.
    double versaoFinal = 0;
    QString wsdl = {};
    QString acao = {};
    QString erro = {};
};

// gtest uses this to print a row by its name in failure output instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Caso& c)
{
    return os << c.nome;
}

const QString NFe = QStringLiteral("NFe");

// Rows use designated initializers, and fields left out keep the defaults above. Most rows
// therefore ask for version 4.00 with one unrelated schema file in the folder and normal emission.
std::vector<Caso> casos()
{
    return {
        {.nome = "CearaUsaSvrsComChaveEmOutraCaixa", .modelo = NFe, .uf = u"CE"_qs, .servico = u"NfeAutorizacao"_qs,
         .url = u"https://svrs.teste/autorizacao4"_qs, .versaoFinal = 4.00},
        {.nome = "UsarDeSiMesmaFalhaNaSegundaPassada", .modelo = NFe, .uf = u"AC"_qs, .servico = u"NfeStatusServico"_qs,
         .erro = u"Redirecionamento circular detectado: Sessão \"nfe_ac_p\" no arquivo \"FisNFeServicos\""_qs},
        {.nome = "Pede400SoHa310", .modelo = NFe, .uf = u"AL"_qs, .servico = u"NfeStatusServico"_qs,
         .url = u"https://al.teste/status310"_qs, .versaoFinal = 3.10},
        {.nome = "Pede300Entre200E310", .modelo = NFe, .uf = u"AP"_qs, .servico = u"NfeStatusServico"_qs, .versao = 3.00,
         .url = u"https://ap.teste/status200"_qs, .versaoFinal = 2.00},
        {.nome = "VersaoZeroLeAChaveSemVersao", .modelo = NFe, .uf = u"DF"_qs, .servico = u"NfeStatusServico"_qs,
         .versao = 0, .url = u"https://df.teste/status"_qs, .versaoFinal = 0},
        {.nome = "QrCode200ComChaveSemVersaoEDe100NumaPastaVazia", .modelo = u"NFCe"_qs, .uf = u"AM"_qs,
         .servico = u"URL-QRCode"_qs, .versao = 2.00, .esquemas = {}, .url = u"https://am.teste/qrcode100"_qs,
         .versaoFinal = 1.00},
        {.nome = "ContingenciaSvcanLeASecaoSvcan", .modelo = NFe, .uf = u"SP"_qs, .servico = u"NfeStatusServico"_qs,
         .forma = TFisTipoEmissao::teSVCAN, .url = u"https://svcan.teste/status4"_qs, .versaoFinal = 4.00},
        {.nome = "SoNfe400MantemA400", .modelo = NFe, .uf = u"CE"_qs, .servico = u"NfeAutorizacao"_qs,
         .esquemas = {u"Nfe_v4.00.xsd"_qs}, .url = u"https://svrs.teste/autorizacao4"_qs, .versaoFinal = 4.00},
        {.nome = "SoNfe310LevaA310ComOEnderecoDe400", .modelo = NFe, .uf = u"CE"_qs, .servico = u"NfeAutorizacao"_qs,
         .esquemas = {u"Nfe_v3.10.xsd"_qs}, .url = u"https://svrs.teste/autorizacao4"_qs, .versaoFinal = 3.10},
        {.nome = "EnvEvento100DaAVersaoDoEvento", .modelo = NFe, .uf = u"GO"_qs, .servico = u"RecepcaoEvento"_qs,
         .esquemas = {u"envEvento_v1.00.xsd"_qs}, .url = u"https://go.teste/evento4"_qs, .versaoFinal = 1.00},
        {.nome = "PastaSemEsquemasBarraOsServicos", .modelo = NFe, .uf = u"CE"_qs, .servico = u"NfeAutorizacao"_qs,
         .esquemas = {}, .erro = u"Nenhum arquivo de Schema encontrado na pasta: \r\n{pasta}"_qs},
        {.nome = "SecaoSoapSemAChaveDeixaAVersaoPedida", .modelo = NFe, .uf = u"ES"_qs, .servico = u"NfeStatusServico"_qs,
         .url = u"https://es.teste/status310"_qs, .versaoFinal = 4.00},
        {.nome = "WsdlESoapDasSecoesNomeadas", .modelo = NFe, .uf = u"GO"_qs, .servico = u"NfeStatusServico"_qs,
         .url = u"https://go.teste/status4"_qs, .versaoFinal = 4.00, .wsdl = NS + u"NFeStatusServico4"_qs,
         .acao = NS + u"NFeStatusServico4/nfeStatusServicoNF"_qs},
        {.nome = "RedirecionamentoParaSecaoAusente", .modelo = NFe, .uf = u"PB"_qs, .servico = u"NfeStatusServico"_qs,
         .erro = u"Sessão \"NFe_XX_P\", não encontrada no arquivo \"FisNFeServicos\""_qs},
        {.nome = "SecaoInicialAusente", .modelo = u"NFCe"_qs, .uf = u"SVC-AN"_qs, .servico = u"NfeStatusServico"_qs,
         .erro = u"Sessão \"NFCe_SVC-AN_P\", não encontrada no arquivo \"FisNFeServicos\""_qs},
        {.nome = "SemEnderecoNemRedirecionamento", .modelo = NFe, .uf = u"PA"_qs, .servico = u"NfeStatusServico"_qs,
         .erro = u"URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_PA_P\" no arquivo \"FisNFeServicos\""_qs},
        {.nome = "NomeContidoEmOutroNaoEhCircular", .modelo = NFe, .uf = u"TO"_qs, .servico = u"NfeStatusServico"_qs,
         .url = u"https://svrs.teste/status4"_qs, .versaoFinal = 4.00},
        {.nome = "ModeloVazio", .modelo = {}, .uf = u"SP"_qs, .servico = u"NfeStatusServico"_qs,
         .erro = u"ModeloDFe não pode ser vazio"_qs},
        {.nome = "UFVazia", .modelo = NFe, .uf = {}, .servico = u"NfeStatusServico"_qs, .erro = u"UF não pode ser vazia"_qs},
    };
}

// The fixture is empty: each row builds its own data root, schema folder and TFisNFe inside the
// test body.
class CasosDaTabela : public ::testing::TestWithParam<Caso>
{
};

TEST_P(CasosDaTabela, Resolve)
{
    const Caso& c = GetParam();
    TempDataRoot raiz;
    PastaEsquemasVazios pasta(c.esquemas);
    TFisNFe nfe;
    // The configuration points at the fixture table and the row's own schema folder. The
    // production environment is why the expected messages name _P sections.
    nfe.Configuracoes().Arquivos().setIniServicos(CASOS);
    nfe.Configuracoes().Arquivos().setPathSchemas(pasta.path());
    nfe.Configuracoes().WebServices().setAmbiente(A::taProducao);

    double versao = c.versao;
    QString url;
    QString wsdl;
    QString acao;
    // Version, URL, WSDL and action are captured by reference, so the values the lookup writes
    // survive the lambda and can be checked below.
    const QString erro = msgErro([&] {
        // Contingency rows turn the service name into a TLayOut. Model, state and environment then
        // come from the configuration, and the emission form is set on the line just before the
        // call.
        if (c.forma != TFisTipoEmissao::teNormal) {
            bool ok = false;
            nfe.Configuracoes().Geral().setFormaEmissao(c.forma);
            nfe.LerServicoDeParams(ServicoToLayOut(ok, c.servico), versao, url, wsdl, acao);
        } else {
            // Normal rows pass model, state and environment explicitly.
            nfe.LerServicoDeParams(c.modelo, c.uf, A::taProducao, c.servico, versao, url, wsdl, acao);
        }
    });
    // Error rows stop after the message check, and their URL, version, WSDL and action are not
    // examined.
    if (!c.erro.isEmpty()) {
        // The folder path is only known at run time, so the {pasta} marker in the expected text is
        // filled in here before comparing.
        EXPECT_EQ(erro, QString(c.erro).replace(u"{pasta}"_qs, pasta.path()));
        return;
    }
    EXPECT_EQ(erro, u"<nenhum erro>"_qs);
    EXPECT_EQ(url, c.url);
    // Both sides are compared as two-decimal text rather than as doubles, so a value such as 3.1
    // needs no exact floating-point match.
    EXPECT_EQ(TTabelaServicos::TextoVersao(versao), TTabelaServicos::TextoVersao(c.versaoFinal));
    EXPECT_EQ(wsdl, c.wsdl);
    EXPECT_EQ(acao, c.acao);
}

// The generator makes each row's nome the test name. Each name must therefore be unique and made
// only of letters, digits or underscores, or gtest rejects it.
INSTANTIATE_TEST_SUITE_P(Tabela, CasosDaTabela, ::testing::ValuesIn(casos()),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// These conversions are used across the table. Version text always has two decimals, including
// 0.00. Hundredths give 101 for 1.01 and 310 for 3.1. Parsing accepts only a dot, so "4,00" and
// "x" both give 0. The version in a file name is what follows the marker without the extension in
// any letter case, or empty when there is no marker.
TEST(VersoesDaTabela, TextoENumeroSemDependerDoIdioma)
{
    EXPECT_EQ(TTabelaServicos::TextoVersao(4.0), u"4.00");
    EXPECT_EQ(TTabelaServicos::TextoVersao(1.01), u"1.01");
    EXPECT_EQ(TTabelaServicos::TextoVersao(0), u"0.00");
    EXPECT_EQ(TTabelaServicos::Centesimos(1.01), 101);
    EXPECT_EQ(TTabelaServicos::Centesimos(3.1), 310);
    EXPECT_EQ(TTabelaServicos::NumeroVersao(u"3.10"_qs), 3.1);
    EXPECT_EQ(TTabelaServicos::NumeroVersao(u"4,00"_qs), 0);
    EXPECT_EQ(TTabelaServicos::NumeroVersao(u"x"_qs), 0);
    EXPECT_EQ(TTabelaServicos::VersaoNoNome(u"consCad_v2.00.xsd"_qs, u"_v"_qs), u"2.00");
    EXPECT_EQ(TTabelaServicos::VersaoNoNome(u"envCancelPProrrogNFe_v1.0.XSD"_qs, u"_v"_qs), u"1.0");
    EXPECT_EQ(TTabelaServicos::VersaoNoNome(u"tiposBasico.xsd"_qs, u"_v"_qs), u"");
}

// Without a schema setting (and with an empty schema folder in the data root) the lookups use the
// official package shipped with the program.
TEST(EsquemasPadrao, PacoteDoProgramaDaAVersaoDosServicos)
{
    TempDataRoot raiz;
    ASSERT_TRUE(QDir().mkpath(raiz.file(u"Schemas"_qs)));
    TFisNFe nfe;
    EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNFeEvento), u"1.00");
    EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNfeCadastro), u"2.00");
    // The result is a full path. Only its tail is fixed here, plus the check that the file exists.
    const QString arquivo = nfe.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00);
    EXPECT_TRUE(arquivo.endsWith(u"/nfe_v4.00.xsd"_qs)) << arquivo.toStdString();
    EXPECT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
}

// Each test gets its own data root, a schema folder made by PastaEsquemasVazios and a TFisNFe with
// no services file set. IniServicos then defaults to FisNFeServicos.ini inside the data root, as
// the first test checks.
class CarregarTabela : public ::testing::Test
{
protected:
    // The schema path is set before any lookup, so GerarNomeArqSchema below returns names inside
    // this folder.
    CarregarTabela() { nfe.Configuracoes().Arquivos().setPathSchemas(esquemas.path()); }

    // This asks for the homologation status address of NFe in SP at 4.00. Each file the tests
    // write gives this key a different URL, so the result shows which table is loaded.
    QString statusSP()
    {
        double versao = 4.00;
        QString url;
        nfe.LerServicoDeParams(u"NFe"_qs, u"SP"_qs, A::taHomologacao, u"NfeStatusServico"_qs, versao, url);
        return url;
    }
    // This is the default services file path. Writing here is what the next load of the table
    // picks up.
    [[nodiscard]] QString arquivo() const { return raiz.file(u"FisNFeServicos.ini"_qs); }

    TempDataRoot raiz;
    PastaEsquemasVazios esquemas;
    TFisNFe nfe;
};

// No file exists at arquivo(), so the table comes from the built-in resource, and Params holds its
// text starting with the header comment.
TEST_F(CarregarTabela, SemArquivoUsaOsRecursoEmbutido)
{
    EXPECT_EQ(nfe.Configuracoes().Arquivos().IniServicos(), arquivo());
    EXPECT_EQ(statusSP(), u"https://homologacao.nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx");
    EXPECT_TRUE(nfe.Configuracoes().WebServices().Params().first().startsWith(u"; Services table"_qs));
}

// A file at the default path replaces the built-in table as a whole, not section by section. A
// lookup in RJ, a section found only in the built-in table, therefore fails.
TEST_F(CarregarTabela, ArquivoPresenteSubstituiATabelaInteira)
{
    gravar(arquivo(), "[NFe_SP_H]\r\nNfeStatusServico_4.00=https://arquivo.teste/status\r\n");
    EXPECT_EQ(statusSP(), u"https://arquivo.teste/status");
    // A section only the built-in table has is not there.
    double versao = 4.00;
    QString url;
    EXPECT_EQ(msgErro([&] { nfe.LerServicoDeParams(u"NFe"_qs, u"RJ"_qs, A::taHomologacao, u"NfeStatusServico"_qs, versao, url); }),
              u"Sessão \"NFe_RJ_H\", não encontrada no arquivo \"FisNFeServicos\""_qs);
}

// Caching order: the first lookup fills Params and loads the table. CarregarTabelaServicos(false)
// rebuilds the table from Params as it is, and CarregarTabelaServicos(true) does nothing once a
// table is loaded. A changed file is read only after Params is cleared and a reload is forced.
TEST_F(CarregarTabela, ParamsLidoUmaVezAteSerEsvaziado)
{
    gravar(arquivo(), "[NFe_SP_H]\r\nNfeStatusServico_4.00=https://primeiro.teste/status\r\n");
    EXPECT_EQ(statusSP(), u"https://primeiro.teste/status");
    gravar(arquivo(), "[NFe_SP_H]\r\nNfeStatusServico_4.00=https://segundo.teste/status\r\n");
    // The file changed on disk, but the table loaded by the first lookup is still used.
    EXPECT_EQ(statusSP(), u"https://primeiro.teste/status");
    nfe.CarregarTabelaServicos(false); // reads the INI again from Params, which is still filled
    EXPECT_EQ(statusSP(), u"https://primeiro.teste/status");
    nfe.Configuracoes().WebServices().setParams({});
    nfe.CarregarTabelaServicos(true); // loaded: nothing happens
    EXPECT_EQ(statusSP(), u"https://primeiro.teste/status");
    // With Params empty and the reload forced, the file is read again and now gives the second
    // address.
    nfe.CarregarTabelaServicos(false);
    EXPECT_EQ(statusSP(), u"https://segundo.teste/status");
    // A named file that does not exist leaves the built-in table.
    nfe.Configuracoes().Arquivos().setIniServicos(raiz.file(u"nao-existe.ini"_qs));
    // Params is cleared again; otherwise the reload would reuse the second file's text instead of
    // looking at the new path.
    nfe.Configuracoes().WebServices().setParams({});
    nfe.CarregarTabelaServicos(false);
    EXPECT_EQ(statusSP(), u"https://homologacao.nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx");
}

// The schema list is rebuilt when PathSchemas changes. The authorization version then follows
// whichever nfe file the current folder holds: 4.00 in one folder, 3.10 in the other.
TEST_F(CarregarTabela, NovaPastaDeEsquemasRefazALista)
{
    PastaEsquemasVazios so400({u"Nfe_v4.00.xsd"_qs});
    PastaEsquemasVazios so310({u"nfe_v3.10.xsd"_qs});
    const auto versaoAutorizacao = [&] {
        // The layout overload starts from version 0, and the value it writes back shows which
        // schema file it found.
        double versao = 0;
        QString url;
        QString wsdl;
        QString acao;
        nfe.LerServicoDeParams(TLayOut::LayNfeAutorizacao, versao, url, wsdl, acao);
        return TTabelaServicos::TextoVersao(versao);
    };
    nfe.Configuracoes().Arquivos().setPathSchemas(so400.path());
    EXPECT_EQ(versaoAutorizacao(), u"4.00");
    nfe.Configuracoes().Arquivos().setPathSchemas(so310.path());
    EXPECT_EQ(versaoAutorizacao(), u"3.10");
    // The file's own spelling, found without letter case.
    EXPECT_EQ(nfe.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00), so310.path() + u"nfe_v3.10.xsd"_qs);
    // The folder has no schema file for 3.00, so the name is empty.
    EXPECT_EQ(nfe.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 3.00), u"");
    nfe.Configuracoes().Arquivos().setPathSchemas(esquemas.path());
    EXPECT_EQ(nfe.GerarNomeArqSchema(TLayOut::LayNfeAutorizacao, 4.00), esquemas.path() + u"nfe_v4.00.xsd"_qs);
    // The version in the name comes from the folder's own file, not from the 4.00 passed in:
    // distribution resolves to its 1.01 file.
    EXPECT_EQ(nfe.GerarNomeArqSchema(TLayOut::LayDistDFeInt, 4.00), esquemas.path() + u"distDFeInt_v1.01.xsd"_qs);
    // The QR-code layout has no schema file, so the result is empty even with a folder full of
    // schemas.
    EXPECT_EQ(nfe.GerarNomeArqSchema(TLayOut::LayNFeURLQRCode, 4.00), u"");
}

// Event schema names depend on the model only for EPEC, which gets an NFe or NFCe suffix. A
// version of 0 yields an empty name.
TEST_F(CarregarTabela, NomeDoEsquemaDeEvento)
{
    nfe.Configuracoes().Geral().setModeloDF(TnfModeloDF::moNFe);
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.00), esquemas.path() + u"e110140NFe_v1.00.xsd"_qs);
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 0), u"");
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvCCe, 1.00), esquemas.path() + u"e110110_v1.00.xsd"_qs);
    nfe.Configuracoes().Geral().setModeloDF(TnfModeloDF::moNFCe);
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schEnvEPEC, 1.00), esquemas.path() + u"e110140NFCe_v1.00.xsd"_qs);
    // No test that the file exists.
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(TSchemaNFe::schcancNFe, 9.00), esquemas.path() + u"e110111_v9.00.xsd"_qs);
}

TEST_F(CarregarTabela, VersaoDoServicoEmTextoSemContingencia)
{
    // The layout overloads read the state and the contingency form from the configuration. The
    // explicit overloads below name MG and production themselves.
    nfe.Configuracoes().WebServices().setUF(u"MG"_qs);
    nfe.Configuracoes().Geral().setFormaEmissao(TFisTipoEmissao::teSVCAN);
    EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNfeStatusServico), u"4.00");
    EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNFeEvento), u"1.00");
    // MG has a register query of its own; SVC-AN has none, so the state was asked.
    EXPECT_EQ(nfe.LerVersaoDeParams(TLayOut::LayNfeCadastro), u"2.00");
    // The explicit overload returns the version as a number; asked for 4.00, MG's register query
    // answers 2.00.
    EXPECT_EQ(nfe.LerVersaoDeParams(u"NFe"_qs, u"MG"_qs, A::taProducao, u"NfeConsultaCadastro"_qs, 4.00), 2.00);
    EXPECT_EQ(nfe.LerURLDeParams(u"NFe"_qs, u"MG"_qs, A::taProducao, u"NfeConsultaCadastro"_qs, 4.00),
              u"https://nfe.fazenda.mg.gov.br/nfe2/services/CadConsultaCadastro4");
}

// SVRS hosts are read from the loaded table. The built-in table gives all four hosts, while a file
// without SVRS sections gives an empty host.
TEST_F(CarregarTabela, HostDaSvrsNaTabelaCarregada)
{
    EXPECT_EQ(nfe.HostSVRS(TnfModeloDF::moNFe, A::taProducao), u"nfe.svrs.rs.gov.br");
    EXPECT_EQ(nfe.HostSVRS(TnfModeloDF::moNFe, A::taHomologacao), u"nfe-homologacao.svrs.rs.gov.br");
    EXPECT_EQ(nfe.HostSVRS(TnfModeloDF::moNFCe, A::taProducao), u"nfce.svrs.rs.gov.br");
    EXPECT_EQ(nfe.HostSVRS(TnfModeloDF::moNFCe, A::taHomologacao), u"nfce-homologacao.svrs.rs.gov.br");

    // Replacing the table takes three steps together: write the file, clear Params and force the
    // reload.
    gravar(arquivo(), "[NFe_SP_H]\r\nNfeStatusServico_4.00=https://arquivo.teste/status\r\n");
    nfe.Configuracoes().WebServices().setParams({});
    nfe.CarregarTabelaServicos(false);
    EXPECT_EQ(nfe.HostSVRS(TnfModeloDF::moNFe, A::taProducao), u"");
}

// TabelaServicosTeste is built from the data root and the fake server's port. The lookups below
// resolve through the table it provides, which points at that server.
TEST_F(CarregarTabela, TabelaDeTesteApontaParaOServidorLocal)
{
    TestPki& pki = TestPki::instance();
    FakeSefazServer servidor(pki);
    TabelaServicosTeste tabela(raiz, servidor.port());
    // Once the test table exists, the SVRS homologation host is localhost.
    EXPECT_EQ(nfe.HostSVRS(TnfModeloDF::moNFe, A::taHomologacao), u"localhost");

    nfe.Configuracoes().Geral().setModeloDF(TnfModeloDF::moNFe);
    nfe.Configuracoes().WebServices().setUF(u"CE"_qs);
    double versao = 0;
    QString url;
    QString wsdl;
    QString acao;
    // CE resolves to the address the test table gives for the NFe_SVRS_H section and the status
    // key.
    nfe.LerServicoDeParams(TLayOut::LayNfeStatusServico, versao, url, wsdl, acao);
    const QString esperada = tabela.url(u"NFe_SVRS_H"_qs, u"NfeStatusServico_4.00"_qs);
    EXPECT_EQ(url, esperada);
    EXPECT_TRUE(esperada.startsWith(QStringLiteral("https://localhost:%1/").arg(servidor.port())));
    double v = 4.00;
    EXPECT_EQ(nfe.LerURLDeParams(u"NFe"_qs, u"SP"_qs, A::taHomologacao, u"RecepcaoEvento"_qs, v),
              QStringLiteral("https://127.0.0.1:%1/NFe_SP_H/RecepcaoEvento_4.00").arg(servidor.port()));
    // The QR-code address is not pointed at the local server and keeps its public value.
    EXPECT_EQ(nfe.LerURLDeParams(u"NFCe"_qs, u"SP"_qs, A::taHomologacao, u"URL-QRCode"_qs, 2.00),
              u"https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode");

    // The request reaches the server on the section's path, over TLS to "localhost".
    nfe.SSL().setArquivoPFX(pki.pfx(TestPki::Titular::ECnpj));
    nfe.SSL().setSenha(TestPki::SENHA);
    nfe.SSL().setArquivoCA(pki.caPem());
    // The reply is queued under the path caminho builds for this section and key. Getting exactly
    // that body back from Enviar ties the looked-up URL to that path.
    servidor.enqueue(TabelaServicosTeste::caminho(u"NFe_SVRS_H"_qs, u"NfeStatusServico_4.00"_qs).toUtf8(),
                     FakeSefazServer::Reply {.body = "<cStat>107</cStat>"});
    EXPECT_EQ(nfe.SSL().Enviar(u"<x/>"_qs, url, NS + u"NFeStatusServico4/nfeStatusServicoNF"_qs, {}, {}, true),
              u"<cStat>107</cStat>");
}

} // namespace

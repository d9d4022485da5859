/*
 * Tests how TArquivosConfNFe builds and creates the folders documents are saved in, and how it
 * picks the schema folder. A table of CasoPasta rows drives one parameterized test: each row
 * switches options on the engine's file settings (and its SSL for the certificate row), calls one
 * path getter, and compares the result with a path under a temporary data root, which the getter
 * must also have created. Further tests show that the order of folder levels is kept from an
 * earlier call, that an empty date means today by the overridden clock, and that the schema folder
 * falls back to the shipped package, is written to the INI as the data root's folder, and is
 * resolved again after Assign.
 */
#include "nfe/transmission/TArquivosConfNFe.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "nfe/transmission/TFisNFe.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/ProgramFiles.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestPki.h"

namespace {

// Fixed date for the table, so the year, month and day levels come out as 2025, 03 and 14.
const TDateTime DIA_14_03_2025 = TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(10, 0));

// One row of the folder table; nome also becomes the gtest test name, so it must stay a valid
// identifier.
struct CasoPasta
{
    const char* nome;
    // Receives the engine's own SSL object, so a row can give it a certificate to take the CNPJ
    // from.
    std::function<void(TArquivosConfNFe&, TDFeSSL&)> preparar;
    std::function<QString(TArquivosConfNFe&)> chamar;
    const char* esperado; // relative to the data root; "" is the root itself
};

// Found by gtest through argument lookup, so failure messages show the row name instead of the raw
// bytes of the std::function members.
void PrintTo(const CasoPasta& c, std::ostream* os)
{
    *os << c.nome;
}

// Switches nothing on, so the getter returns the base folder alone.
void nada(TArquivosConfNFe&, TDFeSSL&) {}

// CNPJ and IE are passed with punctuation; the expected "NFe/11222333000181/2025/03" shows that
// only the digits are used for the CNPJ folder.
QString nfe(TArquivosConfNFe& a)
{
    return a.GetPathNFe(DIA_14_03_2025, QStringLiteral("11.222.333/0001-81"), QStringLiteral("111.111.111.111"), 55);
}

// Rows show, for example, that month without year gives one joined folder "202503", and that a
// literal equal to the base folder's last name ("NFe") is not added again.
const CasoPasta casos[] = {
    {"SemNivelEhABase", nada, nfe, "NFe"},
    {"ExemploCnpjAnoMes",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setSepararPorCNPJ(true);
         a.setSepararPorAno(true);
         a.setSepararPorMes(true);
     },
     nfe, "NFe/11222333000181/2025/03"},
    {"MesSemAno", [](TArquivosConfNFe& a, TDFeSSL&) { a.setSepararPorMes(true); }, nfe, "NFe/202503"},
    {"DiaComAno",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setSepararPorAno(true);
         a.setSepararPorDia(true);
     },
     nfe, "NFe/2025/03/14"},
    {"LiteralIgualAoFimNaoSeRepete", [](TArquivosConfNFe& a, TDFeSSL&) { a.setAdicionarLiteral(true); }, nfe, "NFe"},
    {"LiteralNoutraBase",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setAdicionarLiteral(true);
         // An absolute base under the current folder that does not end in "NFe", so the literal is
         // added: "Fiscal/NFe".
         a.setPathNFe(QDir::currentPath() + QStringLiteral("/Fiscal"));
     },
     nfe, "Fiscal/NFe"},
    {"OrdemCnpjIeModeloDataLiteral",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setAdicionarLiteral(true);
         a.setSepararPorModelo(true);
         a.setSepararPorIE(true);
         a.setSepararPorCNPJ(true);
         a.setSepararPorAno(true);
         // Switched on in a mixed order, yet the result follows CNPJ, IE, model, date, literal;
         // model 65 gives the "NFCe" folder and the literal also becomes "NFCe".
         a.setPathNFe(QDir::currentPath() + QStringLiteral("/Fiscal"));
     },
     [](TArquivosConfNFe& a) { return a.GetPathNFe(DIA_14_03_2025, QStringLiteral("11222333000181"), QStringLiteral("111111111111"), 65); },
     "Fiscal/11222333000181/111111111111/NFCe/2025/NFCe"},
    {"CnpjVazioUsaOCertificado",
     [](TArquivosConfNFe& a, TDFeSSL& s) {
         a.setSepararPorCNPJ(true);
         // The CNPJ argument is left empty, and the expected "NFe/11222333000181" comes from this
         // test certificate.
         s.setArquivoPFX(TestPki::instance().pfx(TestPki::Titular::ECnpj));
         s.setSenha(TestPki::SENHA);
     },
     [](TArquivosConfNFe& a) { return a.GetPathNFe(DIA_14_03_2025, {}, {}, 55); }, "NFe/11222333000181"},
    {"SemCnpjESemCertificado", [](TArquivosConfNFe& a, TDFeSSL&) { a.setSepararPorCNPJ(true); },
     [](TArquivosConfNFe& a) { return a.GetPathNFe(DIA_14_03_2025, {}, {}, 55); }, "NFe"},
    {"ModeloDaEngineComZero",
     [](TArquivosConfNFe& a, TDFeSSL&) { a.setSepararPorModelo(true); },
     [](TArquivosConfNFe& a) { return a.GetPathNFe(DIA_14_03_2025, {}, {}, 0); }, "NFe/NFe"},
    {"ModeloDesconhecidoUsaODaEngine", [](TArquivosConfNFe& a, TDFeSSL&) { a.setSepararPorModelo(true); },
     [](TArquivosConfNFe& a) { return a.GetPathNFe(DIA_14_03_2025, {}, {}, 59); }, "NFe/NFe"},
    {"Inutilizacao",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setAdicionarLiteral(true);
         // GetPathInu is given the model name "NFCe" directly, and the literal for inutilizações
         // is "Inu"; the CNPJ passed is ignored because the CNPJ level is off.
         a.setSepararPorModelo(true);
     },
     [](TArquivosConfNFe& a) { return a.GetPathInu(QStringLiteral("11222333000181"), {}, QStringLiteral("NFCe")); },
     "NFe/NFCe/Inu"},
    {"EventoComLiteral",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setAdicionarLiteral(true);
         // With the literal on, an event goes under "Evento" and then a folder named for its type,
         // here "Cancelamento".
         a.setPathEvento(QDir::currentPath() + QStringLiteral("/Eventos"));
     },
     [](TArquivosConfNFe& a) { return a.GetPathEvento(TFisTipoEvento::teCancelamento, {}, {}, DIA_14_03_2025); },
     "Eventos/Evento/Cancelamento"},
    {"DownloadPorNome",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         // The name level drops spaces and punctuation: "Fornecedor & Cia. Ltda" becomes
         // "FornecedorCiaLtda"; downloads sit under Docs with the literal "Down".
         a.DownloadDFe().SepararPorNome = true;
         a.setAdicionarLiteral(true);
     },
     [](TArquivosConfNFe& a) { return a.GetPathDownload(QStringLiteral("Fornecedor & Cia. Ltda"), {}, {}, DIA_14_03_2025); },
     "Docs/FornecedorCiaLtda/Down"},
    {"DownloadEvento",
     [](TArquivosConfNFe& a, TDFeSSL&) { a.setAdicionarLiteral(true); },
     [](TArquivosConfNFe& a) { return a.GetPathDownloadEvento(TFisTipoEvento::teCCe, {}, {}, {}, DIA_14_03_2025); },
     "Docs/Evento/CCe"},
};

class Pastas : public ::testing::TestWithParam<CasoPasta>
{
};

// Each case runs with the current folder at the temporary data root, so relative and absolute
// expectations meet.
TEST_P(Pastas, MontaECriaAPasta)
{
    TempDataRoot raiz;
    const QString anterior = QDir::currentPath();
    // The current folder is moved to the data root so rows that set relative-looking bases with
    // QDir::currentPath() land under the root as well.
    QDir::setCurrent(raiz.path());
    TFisNFe engine;
    TArquivosConfNFe& a = engine.Configuracoes().Arquivos();
    a.setPathNFe(raiz.path() + QStringLiteral("/NFe"));
    // Events default to the data root itself; rows that expect an event folder set their own base.
    a.setPathEvento(raiz.path());
    a.setPathInu(raiz.path() + QStringLiteral("/NFe"));
    GetParam().preparar(a, engine.SSL());
    const QString pasta = GetParam().chamar(a);
    // Restored before the checks so a failing expectation cannot leave later tests in the
    // temporary folder.
    QDir::setCurrent(anterior);
    const QString esperado = raiz.path() + u'/' + QString::fromLatin1(GetParam().esperado);
    EXPECT_EQ(pasta, esperado);
    // The getters create the folder they return, not only build its name.
    EXPECT_TRUE(QDir(pasta).exists());
}

INSTANTIATE_TEST_SUITE_P(Casos, Pastas, ::testing::ValuesIn(casos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(TArquivosConf, OrdemFicaDepoisDaPrimeiraChamadaEDataZeroEhHoje)
{
    TempDataRoot raiz;
    // The clock is fixed at 5 January 2026, so a call without a date gives "2026/01" below.
    ScopedClock relogio(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    TFisNFe engine;
    TArquivosConfNFe& a = engine.Configuracoes().Arquivos();
    a.setPathNFe(raiz.path() + QStringLiteral("/NFe"));
    EXPECT_EQ(a.GetPathNFe(), raiz.path() + QStringLiteral("/NFe"));
    // No level was switched on at the first call, so the kept order is still empty.
    EXPECT_TRUE(a.OrdenacaoPath().isEmpty());

    a.setSepararPorCNPJ(true);
    EXPECT_EQ(a.GetPathNFe({}, QStringLiteral("11222333000181")), raiz.path() + QStringLiteral("/NFe/11222333000181"));
    a.setSepararPorModelo(true);
    // The model level is now on, yet no model folder appears: the order kept from the previous
    // call decides until OrdenacaoPath is replaced.
    EXPECT_EQ(a.GetPathNFe({}, QStringLiteral("11222333000181")), raiz.path() + QStringLiteral("/NFe/11222333000181"));

    // Replacing the order with the date alone hides the CNPJ and model levels, though both are
    // still switched on.
    a.OrdenacaoPath() = {TTagOrdenacaoPath::opData};
    a.setSepararPorAno(true);
    a.setSepararPorMes(true);
    EXPECT_EQ(a.GetPathNFe(), raiz.path() + QStringLiteral("/NFe/2026/01"));

    // Download without a folder of its own keeps PathSalvar.
    EXPECT_EQ(a.GetPathDownload({}, {}, {}, {}), raiz.path() + QStringLiteral("/Docs/2026/01"));
    // The stored PathDownload is left as PathSalvar, which ends with a slash, while the returned
    // folder does not.
    EXPECT_EQ(a.DownloadDFe().PathDownload, raiz.path() + QStringLiteral("/Docs/"));
}

// The schema folder: the shop's own package under the data root when it put one there, else the
// package shipped with the program; a folder outside the data root is used as configured.
struct CasoSchemas
{
    const char* nome;
    const char* configurada; // "" keeps the default; "@/" stands for the data root
    const char* pastaCriada; // under the data root; nullptr: none
    bool comXsd;             // the created folder holds a schema file
    const char* esperada;    // "@/" the data root, "*" the shipped package
};

void PrintTo(const CasoSchemas& c, std::ostream* os)
{
    *os << c.nome;
}

// Rows show that an empty Schemas/NFe folder, or a package one level above the configured folder,
// does not count, and that a folder outside the root is kept with a slash added.
const CasoSchemas casosSchemas[] = {
    {"PadraoSemPacoteDaLojaEhOEmbarcado", "", nullptr, false, "*"},
    {"PadraoComPacoteEmSchemas", "", "Schemas", true, "@/Schemas/"},
    {"SchemasNFeVaziaNaoEscondeOEmbarcado", "@/Schemas/NFe", "Schemas/NFe", false, "*"},
    {"SchemasNFeComPacote", "@/Schemas/NFe", "Schemas/NFe", true, "@/Schemas/NFe/"},
    {"PacoteNoutraPastaDaRaizNaoConta", "@/Schemas/NFe", "Schemas", true, "*"},
    {"PastaForaDaRaizFicaComoConfigurada", "/opt/esquemas-da-loja", nullptr, false, "/opt/esquemas-da-loja/"},
};

class PastaSchemas : public ::testing::TestWithParam<CasoSchemas>
{
};

TEST_P(PastaSchemas, PacoteDaLojaOuOEmbarcado)
{
    TempDataRoot raiz;
    const auto& c = GetParam();
    // Takes the text by value so replace works on a copy; each "@/" becomes the root path plus a
    // slash.
    auto naRaiz = [&](QString t) { return t.replace(QStringLiteral("@/"), raiz.path() + u'/'); };
    if (c.pastaCriada != nullptr) {
        const QString pasta = raiz.file(QString::fromLatin1(c.pastaCriada));
        ASSERT_TRUE(QDir().mkpath(pasta));
        QFile xsd(pasta + QStringLiteral("/nfe_v4.00.xsd"));
        if (c.comXsd) {
            // Opening for writing creates an empty nfe_v4.00.xsd; its presence alone is what the
            // expectations depend on.
            ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
        }
    }
    TFisNFe engine;
    TArquivosConfNFe& a = engine.Configuracoes().Arquivos();
    a.setPathSchemas(naRaiz(QString::fromLatin1(c.configurada)));
    // "*" stands for the shipped package, which the getter returns with a trailing slash.
    const QString esperada = std::string(c.esperada) == "*" ? ProgramFiles::nfeSchemas() + u'/'
                                                            : naRaiz(QString::fromLatin1(c.esperada));
    EXPECT_EQ(a.PathSchemas(), esperada);
}

INSTANTIATE_TEST_SUITE_P(Casos, PastaSchemas, ::testing::ValuesIn(casosSchemas),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(TArquivosConf, PacoteEmbarcadoCompletoEIniGuardaAPastaConfigurada)
{
    TempDataRoot raiz;
    // The shipped package must hold both the main and the proc schema; the message shows where it
    // was looked for.
    EXPECT_TRUE(QFileInfo::exists(ProgramFiles::nfeSchemas() + QStringLiteral("/nfe_v4.00.xsd")))
        << ProgramFiles::nfeSchemas().toStdString();
    EXPECT_TRUE(QFileInfo::exists(ProgramFiles::nfeSchemas() + QStringLiteral("/procNFe_v4.00.xsd")));

    TFisNFe engine;
    TArquivosConfNFe& a = engine.Configuracoes().Arquivos();
    // No package under the data root yet, so the shipped one is returned.
    EXPECT_EQ(a.PathSchemas(), ProgramFiles::nfeSchemas() + u'/');
    const QString arquivo = raiz.file(QStringLiteral("fisnfe.ini"));
    {
        IniFile ini(arquivo);
        engine.Configuracoes().GravarIni(ini);
    }
    // The INI names the data root's folder, so a package the shop adds later is found.
    EXPECT_EQ(IniFile(arquivo).readString(QStringLiteral("NFe"), QStringLiteral("PathSchemas"), {}),
              raiz.path() + QStringLiteral("/Schemas/"));
    TFisNFe copia;
    copia.Configuracoes().Arquivos().Assign(a);
    // The package is created only after Assign, and the copy still finds it, so the folder is
    // resolved when PathSchemas is read rather than when settings are copied.
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Schemas"))));
    QFile xsd(raiz.file(QStringLiteral("Schemas/nfe_v4.00.xsd")));
    ASSERT_TRUE(xsd.open(QIODevice::WriteOnly));
    EXPECT_EQ(copia.Configuracoes().Arquivos().PathSchemas(), raiz.path() + QStringLiteral("/Schemas/"));
}

} // namespace

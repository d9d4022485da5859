#include "nfe/transmission/TArquivosConfNFe.h"

#include <functional>

#include <QDir>

#include <gtest/gtest.h>

#include "nfe/transmission/TFisNFe.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"
#include "tests/support/TestPki.h"

namespace {

const TDateTime DIA_14_03_2025 = TDateTime::fromDateTime(QDate(2025, 3, 14), QTime(10, 0));

struct CasoPasta
{
    const char* nome;
    std::function<void(TArquivosConfNFe&, TDFeSSL&)> preparar;
    std::function<QString(TArquivosConfNFe&)> chamar;
    const char* esperado; // relative to the data root; "" is the root itself
};

void PrintTo(const CasoPasta& c, std::ostream* os)
{
    *os << c.nome;
}

void nada(TArquivosConfNFe&, TDFeSSL&) {}

QString nfe(TArquivosConfNFe& a)
{
    return a.GetPathNFe(DIA_14_03_2025, QStringLiteral("11.222.333/0001-81"), QStringLiteral("111.111.111.111"), 55);
}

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
         a.setPathNFe(QDir::currentPath() + QStringLiteral("/Fiscal"));
     },
     [](TArquivosConfNFe& a) { return a.GetPathNFe(DIA_14_03_2025, QStringLiteral("11222333000181"), QStringLiteral("111111111111"), 65); },
     "Fiscal/11222333000181/111111111111/NFCe/2025/NFCe"},
    {"CnpjVazioUsaOCertificado",
     [](TArquivosConfNFe& a, TDFeSSL& s) {
         a.setSepararPorCNPJ(true);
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
         a.setSepararPorModelo(true);
     },
     [](TArquivosConfNFe& a) { return a.GetPathInu(QStringLiteral("11222333000181"), {}, QStringLiteral("NFCe")); },
     "NFe/NFCe/Inu"},
    {"EventoComLiteral",
     [](TArquivosConfNFe& a, TDFeSSL&) {
         a.setAdicionarLiteral(true);
         a.setPathEvento(QDir::currentPath() + QStringLiteral("/Eventos"));
     },
     [](TArquivosConfNFe& a) { return a.GetPathEvento(TFisTipoEvento::teCancelamento, {}, {}, DIA_14_03_2025); },
     "Eventos/Evento/Cancelamento"},
    {"DownloadPorNome",
     [](TArquivosConfNFe& a, TDFeSSL&) {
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
    QDir::setCurrent(raiz.path());
    TFisNFe engine;
    TArquivosConfNFe& a = engine.Configuracoes().Arquivos();
    a.setPathNFe(raiz.path() + QStringLiteral("/NFe"));
    a.setPathEvento(raiz.path());
    a.setPathInu(raiz.path() + QStringLiteral("/NFe"));
    GetParam().preparar(a, engine.SSL());
    const QString pasta = GetParam().chamar(a);
    QDir::setCurrent(anterior);
    const QString esperado = raiz.path() + u'/' + QString::fromLatin1(GetParam().esperado);
    EXPECT_EQ(pasta, esperado);
    EXPECT_TRUE(QDir(pasta).exists());
}

INSTANTIATE_TEST_SUITE_P(Casos, Pastas, ::testing::ValuesIn(casos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST(TArquivosConf, OrdemFicaDepoisDaPrimeiraChamadaEDataZeroEhHoje)
{
    TempDataRoot raiz;
    ScopedClock relogio(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    TFisNFe engine;
    TArquivosConfNFe& a = engine.Configuracoes().Arquivos();
    a.setPathNFe(raiz.path() + QStringLiteral("/NFe"));
    EXPECT_EQ(a.GetPathNFe(), raiz.path() + QStringLiteral("/NFe"));
    EXPECT_TRUE(a.OrdenacaoPath().isEmpty());

    a.setSepararPorCNPJ(true);
    EXPECT_EQ(a.GetPathNFe({}, QStringLiteral("11222333000181")), raiz.path() + QStringLiteral("/NFe/11222333000181"));
    a.setSepararPorModelo(true);
    EXPECT_EQ(a.GetPathNFe({}, QStringLiteral("11222333000181")), raiz.path() + QStringLiteral("/NFe/11222333000181"));

    a.OrdenacaoPath() = {TTagOrdenacaoPath::opData};
    a.setSepararPorAno(true);
    a.setSepararPorMes(true);
    EXPECT_EQ(a.GetPathNFe(), raiz.path() + QStringLiteral("/NFe/2026/01"));

    // Download without a folder of its own keeps PathSalvar.
    EXPECT_EQ(a.GetPathDownload({}, {}, {}, {}), raiz.path() + QStringLiteral("/Docs/2026/01"));
    EXPECT_EQ(a.DownloadDFe().PathDownload, raiz.path() + QStringLiteral("/Docs/"));
}

} // namespace

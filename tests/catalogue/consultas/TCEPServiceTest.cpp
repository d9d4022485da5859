// The postal-code look-up: the CEP helpers, and BuscarCEP against the local HTTPS server on a
// real database (the request, the address, the city code by IBGE code or by name, the failures).

#include <functional>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/consultas/TCEPService.h"
#include "tests/catalogue/consultas/ConsultasTeste.h"
#include "tests/support/ProxyAmbienteFechado.h"
#include "tests/support/QtPrinters.h"

namespace {

using Reply = FakeSefazServer::Reply;

// The default CEP "01310-100" with its hyphen removed, as the request path carries it.
const QByteArray PATH = "/ws/01310100/json/";

struct CasoTexto
{
    const char* entrada;
    bool valido;
    const char* formatado;
    const char* limpo;
};

TEST(CEPFormatos, ValidarFormatarELimpar)
{
    // Non-digits are dropped before checking: "CEP 01.310 100 SP" keeps 8 digits and is valid.
    // With 7 or 9 digits the CEP is invalid and FormatarCEP returns the input unchanged, while
    // LimparCEP still strips it, so "01310-10" becomes "0131010".
    const CasoTexto casos[] = {
        {"01310-100", true, "01310-100", "01310100"},
        {"01310100", true, "01310-100", "01310100"},
        {"CEP 01.310 100 SP", true, "01310-100", "01310100"},
        {"0131010", false, "0131010", "0131010"},
        {"01310-10", false, "01310-10", "0131010"},
        {"013101000", false, "013101000", "013101000"},
        {"", false, "", ""},
    };
    for (const CasoTexto& c : casos) {
        const QString entrada = QString::fromUtf8(c.entrada);
        EXPECT_EQ(TCEPService::ValidarCEP(entrada), c.valido) << c.entrada;
        EXPECT_EQ(TCEPService::FormatarCEP(entrada), QString::fromUtf8(c.formatado)) << c.entrada;
        EXPECT_EQ(TCEPService::LimparCEP(entrada), QString::fromUtf8(c.limpo)) << c.entrada;
    }
}

class ConsultaCEP : public ConsultasTeste
{
protected:
    TCEPDados buscar(const QString& cep = QStringLiteral("01310-100"))
    {
        // Goes through the singleton, so the settings used are those read when it was made.
        return TCEPService::GetInstance().BuscarCEP(cep);
    }

    // The recorded answer with some members changed (a null value removes the member).
    static QByteArray alterado(const nlohmann::json& mudancas)
    {
        nlohmann::json j = nlohmann::json::parse(RespostaGravada("viacep-encontrado.json").toStdString());
        for (const auto& [chave, valor] : mudancas.items()) {
            // A null value erases the member, so {"ibge", nullptr} yields an answer with no ibge
            // at all.
            if (valor.is_null())
                j.erase(chave);
            else
                j[chave] = valor;
        }
        return QByteArray::fromStdString(j.dump());
    }
};

TEST_F(ConsultaCEP, EncontradoPreencheCadaCampo)
{
    FServidor.enqueue(PATH, RespostaJson(RespostaGravada("viacep-encontrado.json")));
    const TCEPDados r = buscar(QStringLiteral("01310100"));
    EXPECT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
    EXPECT_EQ(r.MensagemErro, QString());
    EXPECT_EQ(r.CEP, QStringLiteral("01310-100"));
    EXPECT_EQ(r.Logradouro, QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(r.Complemento, QStringLiteral("de 612 a 1510 - lado par"));
    EXPECT_EQ(r.Bairro, QStringLiteral("Bela Vista"));
    EXPECT_EQ(r.Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(r.UF, QStringLiteral("SP"));
    EXPECT_EQ(r.IBGE, QStringLiteral("3550308"));
    // The city id is found by the IBGE code in the city table, here 3550308.
    EXPECT_EQ(r.IDCidade, 3550308);
    ASSERT_EQ(FServidor.requests().size(), 1);
    EXPECT_EQ(FServidor.requests().first().method, "GET");
    // One GET to the path with the hyphen removed.
    EXPECT_EQ(FServidor.requests().first().path, PATH);
}

struct CasoCidade
{
    const char* nome;
    nlohmann::json mudancas;
    int idCidade;
};

void PrintTo(const CasoCidade& c, std::ostream* os)
{
    *os << c.nome;
}

class CidadeDoCEP : public ConsultaCEP, public ::testing::WithParamInterface<CasoCidade>
{
};

TEST_P(CidadeDoCEP, PeloCodigoIBGEOuPeloNome)
{
    // When the IBGE code is unknown, empty, absent or not numeric, the city is found by name
    // within the UF, ignoring accents, case and surrounding spaces. A name unknown in the table,
    // or a name under another UF (São Paulo under RJ), gives 0.
    FServidor.enqueue(PATH, RespostaJson(alterado(GetParam().mudancas)));
    const TCEPDados r = buscar();
    EXPECT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
    EXPECT_EQ(r.IDCidade, GetParam().idCidade);
}

// 9999999 is no municipality of the table.
const CasoCidade casosCidade[] = {
    {"IbgeAusenteNomeAcentuado", {{"ibge", "9999999"}}, 3550308},
    {"IbgeAusenteNomeSemAcento", {{"ibge", "9999999"}, {"localidade", "SAO PAULO"}}, 3550308},
    {"IbgeAusenteNomeMinusculoUfMinuscula", {{"ibge", "9999999"}, {"localidade", " são paulo "}, {"uf", "sp"}}, 3550308},
    {"SemIbgeNomeDeOutroEstado", {{"ibge", nullptr}, {"localidade", "São José dos Campos"}}, 3549904},
    {"IbgeNaoNumerico", {{"ibge", "abc"}, {"localidade", "SAO JOSE DOS CAMPOS"}}, 3549904},
    {"NemIbgeNemNome", {{"ibge", "9999999"}, {"localidade", "Cidade Que Não Existe"}}, 0},
    {"NomeDeOutraUf", {{"ibge", ""}, {"uf", "RJ"}}, 0},
};

// Each case's nome becomes its test name.
INSTANTIATE_TEST_SUITE_P(Casos, CidadeDoCEP, ::testing::ValuesIn(casosCidade),
                         [](const auto& caso) { return std::string(caso.param.nome); });

struct CasoFalhaCEP
{
    const char* nome;
    std::function<void(FakeSefazServer&)> preparar;
    const char* mensagem; // the whole text, or what comes before the URL when it ends with " " or "("
    int tempoLimite = 0;  // [CONSULTAS] TempoLimite when not the fixture's
};

void PrintTo(const CasoFalhaCEP& c, std::ostream* os)
{
    *os << c.nome;
}

class FalhaCEP : public ConsultaCEP, public ::testing::WithParamInterface<CasoFalhaCEP>
{
};

TEST_P(FalhaCEP, DizOQueAconteceuSemLevantar)
{
    // Only TempoEsgotado sets a limit, 1000 ms, so the server's delay outlasts it without waiting
    // for the fixture's 10000.
    if (GetParam().tempoLimite > 0)
        Configurar(QStringLiteral("TempoLimite"), GetParam().tempoLimite);
    GetParam().preparar(FServidor);
    const TCEPDados r = buscar();
    const QString esperado = QString::fromUtf8(GetParam().mensagem);
    EXPECT_FALSE(r.Sucesso);
    // A message ending in " " or "(" is followed by the server's URL for PATH, e.g. "Erro HTTP 500
    // em " plus that URL.
    if (esperado.endsWith(u' ') || esperado.endsWith(u'('))
        EXPECT_TRUE(r.MensagemErro.startsWith(esperado + FServidor.url(QString::fromLatin1(PATH))))
            << r.MensagemErro.toStdString();
    else
        EXPECT_EQ(r.MensagemErro, esperado);
    // A failure never leaves a city id.
    EXPECT_EQ(r.IDCidade, 0);
}

// Two recorded shapes of the service's own error answer both give "CEP não encontrado"; the rest
// are HTTP errors, a dropped connection, a timeout, an untrusted CA and truncated JSON, each
// reported with the URL.
const CasoFalhaCEP casosFalhaCEP[] = {
    {"ErroVerdadeiro", [](FakeSefazServer& s) { s.enqueue(PATH, RespostaJson(RespostaGravada("viacep-nao-encontrado.json"))); },
     "CEP não encontrado"},
    {"ErroTexto",
     [](FakeSefazServer& s) { s.enqueue(PATH, RespostaJson(RespostaGravada("viacep-nao-encontrado-texto.json"))); },
     "CEP não encontrado"},
    {"Status500", [](FakeSefazServer& s) { s.enqueue(PATH, RespostaJson("{}", 500)); }, "Erro ao buscar CEP: Erro HTTP 500 em "},
    {"Status400", [](FakeSefazServer& s) { s.enqueue(PATH, RespostaJson("", 400)); }, "Erro ao buscar CEP: Erro HTTP 400 em "},
    {"ConexaoCortada", [](FakeSefazServer& s) { s.enqueue(PATH, Reply {.drop = true}); },
     "Erro ao buscar CEP: Falha de comunicação com "},
    {"TempoEsgotado", [](FakeSefazServer& s) { s.enqueue(PATH, Reply {.delayMs = FakeSefazServer::maxDelayMs}); },
     "Erro ao buscar CEP: Tempo limite de conexão esgotado: ", 1000},
    {"CertificadoDeAcNaoConfiavel", [](FakeSefazServer& s) { s.setUntrustedCa(true); },
     "Erro ao buscar CEP: Falha de comunicação com "},
    {"JsonMalformado", [](FakeSefazServer& s) { s.enqueue(PATH, RespostaJson("{\"cep\": \"01310-100\",")); },
     "Erro ao buscar CEP: Resposta inválida do serviço de CEP ("},
};

INSTANTIATE_TEST_SUITE_P(Casos, FalhaCEP, ::testing::ValuesIn(casosFalhaCEP),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(ConsultaCEP, CepInvalidoNaoFazPedido)
{
    // Seven digits, empty, and nine digits are each refused before any request.
    for (const char* cep : {"0131010", "", "01310-1000"}) {
        const TCEPDados r = buscar(QString::fromLatin1(cep));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.MensagemErro, QStringLiteral("CEP inválido. Formato esperado: 00000-000 ou 00000000")) << cep;
    }
    EXPECT_TRUE(FServidor.requests().isEmpty());
}

TEST_F(ConsultaCEP, UmaInstanciaQueLeAsConfiguracoesAoNascer)
{
    TCEPService& primeira = TCEPService::GetInstance();
    EXPECT_EQ(&TCEPService::GetInstance(), &primeira);
    // The new URL is written after the instance was made, so this search still uses the old one.
    Configurar(QStringLiteral("UrlViaCEP"), FServidor.url(QStringLiteral("/outro/")));
    FServidor.enqueue(PATH, RespostaJson(RespostaGravada("viacep-encontrado.json")));
    EXPECT_TRUE(buscar().Sucesso);

    // After release the next call makes a new instance, which reads the new URL.
    TCEPService::ReleaseInstance();
    FServidor.enqueue("/outro/01310100/json/", RespostaJson(RespostaGravada("viacep-encontrado.json")));
    EXPECT_TRUE(buscar().Sucesso);
    // One request per search, the second at the new path.
    ASSERT_EQ(FServidor.requests().size(), 2);
    EXPECT_EQ(FServidor.requests()[1].path, "/outro/01310100/json/");
}

TEST_F(ConsultaCEP, EnderecoVazioNaoLevanta)
{
    // An empty URL ends as a communication failure message, not an exception.
    Configurar(QStringLiteral("UrlViaCEP"), QString());
    const TCEPDados r = buscar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(r.MensagemErro.startsWith(QStringLiteral("Erro ao buscar CEP: Falha de comunicação com "))) << r.MensagemErro.toStdString();
}

TEST_F(ConsultaCEP, BancoFechadoViraMensagem)
{
    FServidor.enqueue(PATH, RespostaJson(RespostaGravada("viacep-encontrado.json")));
    (void)TCEPService::GetInstance(); // made while the connection is open
    FTeste.dm().Desconectar();
    const TCEPDados r = buscar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(r.MensagemErro.startsWith(QStringLiteral("Erro ao buscar CEP: Erro ao buscar ID da cidade por IBGE: ")))
        << r.MensagemErro.toStdString();
}

TEST_F(ConsultaCEP, IgnoraOProxyDoAmbiente)
{
    // While proxy is in scope the search must still reach the local server and succeed.
    ProxyAmbienteFechado proxy;
    FServidor.enqueue(PATH, RespostaJson(RespostaGravada("viacep-encontrado.json")));
    const TCEPDados r = buscar();
    EXPECT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
}

} // namespace

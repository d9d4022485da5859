// The company-registry look-up: the CNPJ helpers, and ConsultarCNPJ against the local HTTPS server
// on a real database (each provider's answer, the order of the providers, their failures, the
// fill failures, the messages).

#include <functional>

#include <gtest/gtest.h>

#include "catalogue/consultas/TCNPJService.h"
#include "tests/catalogue/consultas/ConsultasTeste.h"
#include "tests/support/ProxyAmbienteFechado.h"
#include "tests/support/QtPrinters.h"

namespace {

using Reply = FakeSefazServer::Reply;

const QString CNPJ = QStringLiteral("11.222.333/0001-81");
const QByteArray RECEITAWS = "/receitaws/11222333000181";
const QByteArray BRASILAPI = "/brasilapi/11222333000181";
const QByteArray MINHARECEITA = "/minhareceita/11222333000181";

const QString NAO_FOI_POSSIVEL = QStringLiteral(
    "Não foi possível consultar o CNPJ. Todos os serviços estão indisponíveis no momento. Tente novamente em "
    "alguns instantes.");

// Each input goes through all three helpers. Spaces are stripped before validation, so the third
// row is valid. A wrong check digit (…82) or all zeros fails validation but is still punctuated.
// Input that is not 14 digits (13 or 15 digits, or one with letters) comes back from FormatarCNPJ
// unchanged. LimparCNPJ keeps only the digits, so "12.ABC.345/01DE-35" becomes the nine digits
// "123450135". The empty input gives empty results and is invalid.
TEST(CNPJFormatos, LimparFormatarEValidar)
{
    struct Caso
    {
        const char* entrada;
        bool valido;
        const char* formatado;
        const char* limpo;
    };
    const Caso casos[] = {
        {"11.222.333/0001-81", true, "11.222.333/0001-81", "11222333000181"},
        {"11222333000181", true, "11.222.333/0001-81", "11222333000181"},
        {" 11 222 333 0001 81 ", true, "11.222.333/0001-81", "11222333000181"},
        {"11222333000182", false, "11.222.333/0001-82", "11222333000182"},
        {"00000000000000", false, "00.000.000/0000-00", "00000000000000"},
        {"1122233300018", false, "1122233300018", "1122233300018"},
        {"112223330001811", false, "112223330001811", "112223330001811"},
        {"12.ABC.345/01DE-35", false, "12.ABC.345/01DE-35", "1234501" "35"},
        {"", false, "", ""},
    };
    for (const Caso& c : casos) {
        const QString entrada = QString::fromUtf8(c.entrada);
        EXPECT_EQ(TCNPJService::ValidarCNPJ(entrada), c.valido) << c.entrada;
        EXPECT_EQ(TCNPJService::FormatarCNPJ(entrada), QString::fromUtf8(c.formatado)) << c.entrada;
        EXPECT_EQ(TCNPJService::LimparCNPJ(entrada), QString::fromUtf8(c.limpo)) << c.entrada;
    }
    // Fourteen copies of the same digit are refused for each of 1 to 9. The all-zero string is
    // already in the table, so the loop starts at '1'.
    for (char d = '1'; d <= '9'; ++d)
        EXPECT_FALSE(TCNPJService::ValidarCNPJ(QString(14, QChar::fromLatin1(d)))) << d;
}

// Fixture for the look-up tests. consultar always goes through the shared instance, and responder
// queues one recorded JSON body on one path of the local server.
class ConsultaCNPJ : public ConsultasTeste
{
protected:
    // By default the formatted CNPJ is sent. Requests are still checked against the digits-only
    // paths, so the service must strip the punctuation before it builds each provider's address.
    TCNPJDados consultar(const QString& cnpj = CNPJ) { return TCNPJService::GetInstance().ConsultarCNPJ(cnpj); }

    void responder(const QByteArray& path, const char* gravada, int status = 200)
    {
        // Replies are queued per path. A provider whose path has nothing queued gets a 404, and
        // that is how single-provider tests make the others fail.
        FServidor.enqueue(path, RespostaJson(RespostaGravada(gravada), status));
    }
};

// The company of the recorded "encontrado" answers, as every provider gives it.
TCNPJDados LojaModelo()
{
    TCNPJDados d;
    d.CNPJ = CNPJ;
    d.RazaoSocial = QStringLiteral("LOJA MODELO COMÉRCIO DE PRESENTES LTDA");
    d.NomeFantasia = QStringLiteral("LOJA MODELO");
    d.DataAbertura = TDateTime::fromDate(QDate(2005, 3, 15));
    d.Situacao = QStringLiteral("ATIVA");
    d.DataSituacao = TDateTime::fromDate(QDate(2005, 3, 15));
    d.Logradouro = QStringLiteral("AVENIDA PAULISTA");
    d.Numero = QStringLiteral("1000");
    d.Complemento = QStringLiteral("LOJA 2");
    d.Bairro = QStringLiteral("BELA VISTA");
    d.Cidade = QStringLiteral("SAO PAULO");
    d.UF = QStringLiteral("SP");
    d.CEP = QStringLiteral("01310100");
    d.IBGE_Municipio = QStringLiteral("3550308");
    // The service takes IDCidade from the database's city lookup. The failure message in
    // PreenchimentoQueFalhaEmTodosOsProvedores ("Erro ao buscar ID da cidade") shows this. For
    // this company it equals the IBGE code.
    d.IDCidade = 3550308;
    d.Telefone = QStringLiteral("1133334444");
    d.Email = QStringLiteral("contato@lojamodelo.com.br");
    d.CodigoAtividadePrincipal = QStringLiteral("Comércio varejista de outros produtos não especificados anteriormente");
    // AtividadePrincipal is the main activity's text followed by " | Secundários: " and the
    // secondary activities joined with ", ". CodigoAtividadePrincipal holds the main text alone.
    // With no secondaries the two are equal (see SemAtividadesSecundariasDataRuimENomeAcentuado).
    d.AtividadePrincipal = d.CodigoAtividadePrincipal
        + QStringLiteral(" | Secundários: Comércio varejista de artigos de cama, mesa e banho, Comércio varejista de "
                         "brinquedos e artigos recreativos");
    d.NaturezaJuridica = QStringLiteral("Sociedade Empresária Limitada");
    // MensagemErro is left empty and ProvedorUtilizado unset. Each test fills in the provider it
    // expects.
    d.Sucesso = true;
    return d;
}

// Fields are compared one by one, so a failure names the field that differs. Dates are compared
// through value().
void ExpectIguais(const TCNPJDados& obtido, const TCNPJDados& esperado)
{
    EXPECT_EQ(obtido.CNPJ, esperado.CNPJ);
    EXPECT_EQ(obtido.RazaoSocial, esperado.RazaoSocial);
    EXPECT_EQ(obtido.NomeFantasia, esperado.NomeFantasia);
    EXPECT_EQ(obtido.DataAbertura.value(), esperado.DataAbertura.value());
    EXPECT_EQ(obtido.Situacao, esperado.Situacao);
    EXPECT_EQ(obtido.DataSituacao.value(), esperado.DataSituacao.value());
    EXPECT_EQ(obtido.Logradouro, esperado.Logradouro);
    EXPECT_EQ(obtido.Numero, esperado.Numero);
    EXPECT_EQ(obtido.Complemento, esperado.Complemento);
    EXPECT_EQ(obtido.Bairro, esperado.Bairro);
    EXPECT_EQ(obtido.Cidade, esperado.Cidade);
    EXPECT_EQ(obtido.UF, esperado.UF);
    EXPECT_EQ(obtido.CEP, esperado.CEP);
    EXPECT_EQ(obtido.IBGE_Municipio, esperado.IBGE_Municipio);
    EXPECT_EQ(obtido.IDCidade, esperado.IDCidade);
    EXPECT_EQ(obtido.Telefone, esperado.Telefone);
    EXPECT_EQ(obtido.Email, esperado.Email);
    EXPECT_EQ(obtido.AtividadePrincipal, esperado.AtividadePrincipal);
    EXPECT_EQ(obtido.CodigoAtividadePrincipal, esperado.CodigoAtividadePrincipal);
    EXPECT_EQ(obtido.NaturezaJuridica, esperado.NaturezaJuridica);
    EXPECT_EQ(obtido.Sucesso, esperado.Sucesso);
    EXPECT_EQ(obtido.MensagemErro, esperado.MensagemErro);
    EXPECT_EQ(obtido.ProvedorUtilizado, esperado.ProvedorUtilizado);
}

// nome is the expected ProvedorUtilizado and also the test's name. diferencas edits the LojaModelo
// record into what this provider's recording yields.
struct CasoProvedor
{
    const char* nome;
    QByteArray path;
    const char* gravada;
    std::function<void(TCNPJDados&)> diferencas; // what this provider gives otherwise
};

// Lets gtest print a case by its name rather than dumping the bytes of the std::function member.
void PrintTo(const CasoProvedor& c, std::ostream* os)
{
    *os << c.nome;
}

class ProvedorSozinho : public ConsultaCNPJ, public ::testing::WithParamInterface<CasoProvedor>
{
};

// The query uses the bare digits. The last recorded request must be a GET to this provider's path,
// which shows that the first provider to answer with the company ends the query.
TEST_P(ProvedorSozinho, PreencheOMesmoRegistroEDizSeuNome)
{
    // The others answer 404 (nothing queued for them).
    responder(GetParam().path, GetParam().gravada);
    TCNPJDados esperado = LojaModelo();
    esperado.ProvedorUtilizado = QString::fromLatin1(GetParam().nome);
    GetParam().diferencas(esperado);
    ExpectIguais(consultar(QStringLiteral("11222333000181")), esperado);
    EXPECT_EQ(FServidor.requests().last().path, GetParam().path);
    EXPECT_EQ(FServidor.requests().last().method, "GET");
}

// ReceitaWS keeps the punctuation of the CEP and telephone, prefixes the legal nature with its
// code and has no IBGE code. BrasilAPI and MinhaReceita fill exactly the LojaModelo record.
const CasoProvedor casosProvedor[] = {
    // ReceitaWS: dates dd/mm/yyyy, no IBGE code (the city is found by its unaccented name).
    {"ReceitaWS", RECEITAWS, "receitaws-encontrado.json",
     [](TCNPJDados& d) {
         d.CEP = QStringLiteral("01.310-100");
         d.IBGE_Municipio.clear();
         d.Telefone = QStringLiteral("(11) 3333-4444");
         d.NaturezaJuridica = QStringLiteral("206-2 - Sociedade Empresária Limitada");
     }},
    {"BrasilAPI", BRASILAPI, "brasilapi-encontrado.json", [](TCNPJDados&) {}},
    {"MinhaReceita", MINHARECEITA, "minhareceita-encontrado.json", [](TCNPJDados&) {}},
};

INSTANTIATE_TEST_SUITE_P(Casos, ProvedorSozinho, ::testing::ValuesIn(casosProvedor),
                         [](const auto& caso) { return std::string(caso.param.nome); });

struct CasoFalhaReceitaWS
{
    const char* nome;
    Reply resposta;
};

void PrintTo(const CasoFalhaReceitaWS& c, std::ostream* os)
{
    *os << c.nome;
}

class ReceitaWSFalha : public ConsultaCNPJ, public ::testing::WithParamInterface<CasoFalhaReceitaWS>
{
};

// Any of these ReceitaWS failures leads to BrasilAPI. Exactly two requests, with ReceitaWS first,
// show the order of the providers and that MinhaReceita is not asked once BrasilAPI answers.
TEST_P(ReceitaWSFalha, BrasilAPIResponde)
{
    // A reply held back must outlast the time limit, which BrasilAPI's answer must not reach.
    if (GetParam().resposta.delayMs > 0)
        Configurar(QStringLiteral("TempoLimite"), 3000);
    // The failing reply is queued on ReceitaWS's path as given, without going through the
    // recorded-file helper.
    FServidor.enqueue(RECEITAWS, GetParam().resposta);
    responder(BRASILAPI, "brasilapi-encontrado.json");
    const TCNPJDados r = consultar();
    EXPECT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
    EXPECT_EQ(r.ProvedorUtilizado, QStringLiteral("BrasilAPI"));
    EXPECT_EQ(r.RazaoSocial, LojaModelo().RazaoSocial);
    ASSERT_EQ(FServidor.requests().size(), 2);
    EXPECT_EQ(FServidor.requests()[0].path, RECEITAWS);
}

// These count as failures: error statuses; a 200 whose body reports an error; truncated JSON; a
// JSON array instead of an object; a dropped connection; a reply held for maxDelayMs; a 301
// pointing outside the local server. In the last case only two requests are recorded.
const CasoFalhaReceitaWS casosFalhaReceitaWS[] = {
    {"Status503", RespostaJson("{\"status\": \"ERROR\"}", 503)},
    {"Status429", RespostaJson("{\"status\": \"ERROR\", \"message\": \"Too many requests, please try again later.\"}", 429)},
    {"StatusErroCom200", RespostaJson(RespostaGravada("receitaws-erro.json"))},
    {"JsonMalformado", RespostaJson("{\"nome\": \"LOJA MODELO\", \"status\": \"OK\"")},
    {"JsonQueNaoEObjeto", RespostaJson("[\"LOJA MODELO\"]")},
    {"ConexaoCortada", Reply {.drop = true}},
    {"TempoEsgotado", Reply {.delayMs = FakeSefazServer::maxDelayMs}},
    {"Redirecionamento", Reply {.status = 301, .headers = {{"Location", "https://127.0.0.1:1/"}}}},
};

INSTANTIATE_TEST_SUITE_P(Casos, ReceitaWSFalha, ::testing::ValuesIn(casosFalhaReceitaWS),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ReceitaWS fails with a 503 and an empty body, BrasilAPI with its 404 not-found body. The third
// provider answers, and three requests were made in total.
TEST_F(ConsultaCNPJ, OsDoisPrimeirosFalhamMinhaReceitaResponde)
{
    FServidor.enqueue(RECEITAWS, RespostaJson("", 503));
    responder(BRASILAPI, "brasilapi-nao-encontrado.json", 404);
    responder(MINHARECEITA, "minhareceita-encontrado.json");
    const TCNPJDados r = consultar();
    EXPECT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
    EXPECT_EQ(r.ProvedorUtilizado, QStringLiteral("MinhaReceita"));
    EXPECT_EQ(FServidor.requests().size(), 3);
}

// Every provider says it does not know the CNPJ, and each does so in its own format. The result
// carries the generic message, no company and no provider name.
TEST_F(ConsultaCNPJ, TodosFalhamOuNinguemConhece)
{
    // Not known anywhere: each gives its own not-found shape.
    responder(RECEITAWS, "receitaws-erro.json");
    responder(BRASILAPI, "brasilapi-nao-encontrado.json", 404);
    responder(MINHARECEITA, "minhareceita-nao-encontrado.json", 404);
    TCNPJDados r = consultar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.MensagemErro, NAO_FOI_POSSIVEL);
    EXPECT_TRUE(r.RazaoSocial.isEmpty());
    EXPECT_TRUE(r.ProvedorUtilizado.isEmpty());

    // A 2xx answer without the company is no answer either.
    FServidor.enqueue(RECEITAWS, RespostaJson("{}"));
    FServidor.enqueue(BRASILAPI, RespostaJson(RespostaGravada("brasilapi-nao-encontrado.json")));
    FServidor.enqueue(MINHARECEITA, Reply {.status = 500});
    r = consultar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.MensagemErro, NAO_FOI_POSSIVEL);
    // Six requests means each of the two rounds asked every provider once. A 2xx answer without
    // the company is passed over just like an error status.
    EXPECT_EQ(FServidor.requests().size(), 6);
}

// An invalid CNPJ is refused before any request, with one fixed message. The inputs are the same
// invalid ones as in the format table.
TEST_F(ConsultaCNPJ, CnpjInvalidoNaoFazPedido)
{
    for (const char* cnpj : {"11.222.333/0001-82", "00000000000000", "1122233300018", "12.ABC.345/01DE-35", ""}) {
        const TCNPJDados r = consultar(QString::fromLatin1(cnpj));
        EXPECT_FALSE(r.Sucesso);
        EXPECT_EQ(r.MensagemErro, QStringLiteral("CNPJ inválido. Formato esperado: 00.000.000/0000-00")) << cnpj;
    }
    EXPECT_TRUE(FServidor.requests().isEmpty());
}

TEST_F(ConsultaCNPJ, PreenchimentoQueFalhaEmTodosOsProvedores)
{
    responder(RECEITAWS, "receitaws-encontrado.json");
    responder(BRASILAPI, "brasilapi-encontrado.json");
    responder(MINHARECEITA, "minhareceita-encontrado.json");
    (void)TCNPJService::GetInstance(); // made while the connection is open
    FTeste.dm().Desconectar();
    const TCNPJDados r = consultar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_TRUE(r.MensagemErro.startsWith(QStringLiteral("Falha em todos os provedores. Último erro: Erro ao buscar ID da cidade")))
        << r.MensagemErro.toStdString();
    EXPECT_TRUE(r.RazaoSocial.isEmpty());
    EXPECT_EQ(FServidor.requests().size(), 3);
}

// This ReceitaWS recording has no secondary activities, an opening date that can be read and a
// situation date that cannot. A date that cannot be read becomes null rather than failing the
// query. "S/N" is kept as the number.
TEST_F(ConsultaCNPJ, SemAtividadesSecundariasDataRuimENomeAcentuado)
{
    responder(RECEITAWS, "receitaws-sem-secundarias.json");
    const TCNPJDados r = consultar();
    ASSERT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
    EXPECT_EQ(r.RazaoSocial, QStringLiteral("PADARIA PÃO DOURADO LTDA"));
    EXPECT_EQ(r.AtividadePrincipal,
              QStringLiteral("Fabricação de produtos de padaria e confeitaria com predominância de produção própria"));
    EXPECT_EQ(r.CodigoAtividadePrincipal, r.AtividadePrincipal);
    EXPECT_EQ(r.DataAbertura.date(), QDate(2019, 8, 2));
    EXPECT_TRUE(r.DataSituacao.isNull());
    EXPECT_EQ(r.Logradouro, QStringLiteral("RUA DAS ACÁCIAS"));
    EXPECT_EQ(r.Numero, QStringLiteral("S/N"));
    // "SÃO JOSÉ DOS CAMPOS" in capitals with accents is the table's "São José dos Campos".
    EXPECT_EQ(r.IDCidade, 3549904);
}

// ReceitaWS's 404 with an empty body hands over to BrasilAPI. In BrasilAPI's recording, JSON nulls
// become empty texts and null dates, and a number where text is expected (the street number)
// becomes its decimal text "250".
TEST_F(ConsultaCNPJ, NulosENumerosNoLugarDeTexto)
{
    FServidor.enqueue(RECEITAWS, RespostaJson("", 404));
    responder(BRASILAPI, "brasilapi-nulos.json");
    const TCNPJDados r = consultar();
    ASSERT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
    EXPECT_EQ(r.ProvedorUtilizado, QStringLiteral("BrasilAPI"));
    EXPECT_EQ(r.Numero, QStringLiteral("250"));
    EXPECT_EQ(r.Logradouro, QStringLiteral("XV DE NOVEMBRO"));
    for (const QString* vazio : {&r.CEP, &r.Email, &r.Bairro, &r.Complemento, &r.NomeFantasia, &r.Telefone,
                                 &r.NaturezaJuridica, &r.Situacao, &r.IBGE_Municipio})
        EXPECT_TRUE(vazio->isEmpty()) << vazio->toStdString();
    EXPECT_TRUE(r.DataAbertura.isNull());
    EXPECT_TRUE(r.DataSituacao.isNull());
    // No IBGE code, and the Revenue's own city code (7107) is not one: found by name.
    EXPECT_EQ(r.IDCidade, 3550308);
    EXPECT_EQ(r.AtividadePrincipal, QStringLiteral("Comércio varejista de outros produtos não especificados anteriormente"));
}

// With every provider's URL configured empty, the query returns the generic failure rather than
// throwing.
TEST_F(ConsultaCNPJ, EnderecosVaziosNaoLevantam)
{
    for (const char* chave : {"UrlReceitaWS", "UrlBrasilAPI", "UrlMinhaReceita"})
        Configurar(QString::fromLatin1(chave), QString());
    const TCNPJDados r = consultar();
    EXPECT_FALSE(r.Sucesso);
    EXPECT_EQ(r.MensagemErro, NAO_FOI_POSSIVEL);
}

// GetInstance returns one object, and that object keeps the settings it read when it was created.
// A URL changed afterwards is ignored until ReleaseInstance, after which the next GetInstance
// reads it. The new URL ends in "/" and the digits are appended to it.
TEST_F(ConsultaCNPJ, UmaInstanciaQueLeAsConfiguracoesAoNascer)
{
    TCNPJService& primeira = TCNPJService::GetInstance();
    EXPECT_EQ(&TCNPJService::GetInstance(), &primeira);
    Configurar(QStringLiteral("UrlReceitaWS"), FServidor.url(QStringLiteral("/outro/")));
    responder(RECEITAWS, "receitaws-encontrado.json");
    EXPECT_EQ(consultar().ProvedorUtilizado, QStringLiteral("ReceitaWS"));

    TCNPJService::ReleaseInstance();
    responder("/outro/11222333000181", "receitaws-encontrado.json");
    EXPECT_EQ(consultar().ProvedorUtilizado, QStringLiteral("ReceitaWS"));
    EXPECT_EQ(FServidor.requests().last().path, "/outro/11222333000181");
}

// ProxyAmbienteFechado stays alive for the whole query. The answer still arriving from the local
// server shows that the service's requests do not go through the environment's proxy.
TEST_F(ConsultaCNPJ, IgnoraOProxyDoAmbiente)
{
    ProxyAmbienteFechado proxy;
    responder(RECEITAWS, "receitaws-encontrado.json");
    const TCNPJDados r = consultar();
    EXPECT_TRUE(r.Sucesso) << r.MensagemErro.toStdString();
}

} // namespace
